// The barcode label window: opened from the main window's ZQIC button with its code, the encoding
// list and the label, the key filter of the size edits, the unlock by eleven double-clicks, the
// clipboard picture and the print centred on a PDF page.
#include "app/tools/BarCodeForm.h"

#include "app/model/LanguageTable.h"
#include "app/program/Main.h"
#include "app/tools/Barcode.h"
#include "platform/Dialogs.h"
#include "tests/common/StartupTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace {

const QColor kBlack(Qt::black);

// One scan line of `image` at `y` as '1' for black and '0' for other pixels.
std::string ScanLine(const QImage& image, int y) {
    std::string line;
    for (int x = 0; x < image.width(); ++x)
        line += image.pixelColor(x, y).rgb() == kBlack.rgb() ? '1' : '0';
    return line;
}

void Type(QWidget* widget, const QString& keys) {
    for (const QChar c : keys) {
        const int key = c == u'\b' ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void DoubleClick(QWidget* widget) {
    const QPointF at(2, 2);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

class BarCodeFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetLanguage(QStringLiteral("ENG"));
        LabelClickCount = 0;
        Form = std::make_unique<TBarCodeForm>();
        Form->show();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    ScriptedDialogs Dialogs;
    std::unique_ptr<TBarCodeForm> Form;
};

TEST_F(BarCodeFormTest, ZQICButtonOpensTheWindowWithTheCodeAndTheTableCaptions) {
    ProgramDirScope dir;
    ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
    Form.reset();
    auto window = std::make_unique<TMain>();
    SetLanguage(QStringLiteral("ENG"));
    window->ZQICValue->setText("QA765432");
    window->ZQICButton->setEnabled(true);
    QString code, label, title, encoding;
    bool listEnabled = true;
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TBarCodeForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        code = form->ZQICVal->text();
        label = form->lblCode->text();
        title = form->windowTitle();
        encoding = form->cmbEncoding->currentText();
        listEnabled = form->cmbEncoding->isEnabled();
        form->close();
    });
    window->ZQICButton->click();
    EXPECT_EQ(code, "QA765432");
    EXPECT_EQ(label, "CODE 128-B : QA765432");
    EXPECT_EQ(title, "ZQ-Identification-Code");
    EXPECT_EQ(encoding, BarcodeEncodingItemText(kBarcode128B));
    EXPECT_FALSE(listEnabled);

    // A language change reaches the window with the main window's captions.
    ASSERT_NE(BarCodeForm, nullptr);
    SetLanguage(QStringLiteral("GER"));
    window->ApplyLanguageTexts();
    EXPECT_EQ(BarCodeForm->windowTitle(), LanguageText(211));
    EXPECT_EQ(BarCodeForm->PrintButton->text(), LanguageText(212));
    EXPECT_EQ(BarCodeForm->LineLabel->text(), LanguageText(213));
    EXPECT_EQ(BarCodeForm->Label5->text(), LanguageText(213) + "[mm]");
    EXPECT_EQ(BarCodeForm->ClipboardButton->text(), LanguageText(214));
    EXPECT_EQ(BarCodeForm->Label6->text(), LanguageText(215));
    EXPECT_EQ(BarCodeForm->Label2->text(), LanguageText(217));
    EXPECT_NE(LanguageText(212), "Print");
    window.reset();
    EXPECT_EQ(BarCodeForm, nullptr) << "the window went with its owner";
}

TEST_F(BarCodeFormTest, EncodingListAndLabel) {
    // Every encoding but raw Code 128, which libzint cannot draw, in number order; each item
    // carries its encoding number.
    QList<int> listed;
    for (int i = 0; i < Form->cmbEncoding->count(); ++i) {
        const int encoding = Form->cmbEncoding->itemData(i).toInt();
        listed << encoding;
        EXPECT_EQ(Form->cmbEncoding->itemText(i), BarcodeEncodingItemText(encoding));
    }
    EXPECT_EQ(listed, (QList<int>{kBarcodeAny, kBarcodeEan, kBarcodeUpc, kBarcodeIsbn, kBarcode39,
                                  kBarcode128, kBarcode128C, kBarcode128B, kBarcodeI25,
                                  kBarcodeCodabar, kBarcodeMsi, kBarcodePlessey, kBarcode93}));
    EXPECT_EQ(Form->cmbEncoding->findText(BarcodeEncodingItemText(kBarcode128Raw)), -1);
    EXPECT_EQ(Form->SelectedEncoding(), kBarcode128B);
    EXPECT_EQ(Form->cmbEncoding->currentText(), BarcodeEncodingItemText(kBarcode128B));
    EXPECT_EQ(Form->ZQICVal->text(), "EB123456");
    EXPECT_FALSE(Form->ZQICVal->isEnabled());
    EXPECT_EQ(Form->lblCode->text(), "CODE 128-B : EB123456");
    // The picture fills the box less 4, with the bars from one pixel left of x = 10.
    EXPECT_EQ(Form->Picture.size(), Form->ScrollBox->size() - QSize(4, 4));
    EXPECT_EQ(ScanLine(Form->Picture, 20).find('1'), 9u);

    const struct {
        int Encoding;
        const char* Label;
    } cases[] = {
        {kBarcode39, "CODE 39 : "},           {kBarcode93, "CODE 93 : "},
        {kBarcode128, "CODE 128 : EB123456"}, {kBarcodeEan, "Failure "}, // letters
        {kBarcodeCodabar, "Failure "},
    };
    for (const auto& c : cases) {
        Form->cmbEncoding->setCurrentIndex(Form->cmbEncoding->findData(c.Encoding));
        ASSERT_EQ(Form->SelectedEncoding(), c.Encoding);
        Form->cmbEncodingChange();
        EXPECT_TRUE(Form->lblCode->text().startsWith(c.Label))
            << Form->lblCode->text().toStdString();
        const bool failed = QLatin1String(c.Label) == QLatin1String("Failure ");
        EXPECT_EQ(ScanLine(Form->Picture, 20).find('1') == std::string::npos, failed) << c.Encoding;
    }
}

TEST_F(BarCodeFormTest, KeyFilterOfTheSizeEdits) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Pixels: no decimal marks and no letters, in all three edits (each text a screen width that
    // fits the label).
    for (QLineEdit* edit : {Form->editBarWidth, Form->editPrnBarWidth, Form->editBarcodeHeight}) {
        edit->clear();
        Type(edit, "0.5,x-2");
        EXPECT_EQ(edit->text(), "05-2") << edit->objectName().toStdString();
        Type(edit, "\b\b");
        EXPECT_EQ(edit->text(), "05");
    }
    EXPECT_TRUE(Dialogs.History.isEmpty());
    // Millimetres: '.' and ',' become the system's separator, once. (5 mm would not fit the
    // label.)
    Form->editBarWidth->clear();
    Type(Form->editBarWidth, "1");
    Form->rbMm->click();
    ASSERT_TRUE(Form->rbMm->isChecked());
    Form->editPrnBarWidth->clear();
    Type(Form->editPrnBarWidth, "0.2.5");
    EXPECT_EQ(Form->editPrnBarWidth->text(), "0,25");

    // A screen width of 0,3 mm: whole pixels rounded up, twice the 1-pixel bars.
    const int onePixel = Form->ScreenBarWidth();
    Form->editBarWidth->clear();
    Type(Form->editBarWidth, "0.3");
    EXPECT_EQ(Form->editBarWidth->text(), "0,3");
    const int expected = MmToPixels(QImage(1, 1, QImage::Format_RGB32).logicalDpiX(), 0.3);
    EXPECT_EQ(Form->ScreenBarWidth(), expected);
    Form->rbPixel->click();
    EXPECT_EQ(Form->ScreenBarWidth(), 1) << "0,3 pixels fall back to 1";
    Form->rbMm->click();
    // Start B begins with a bar of two modules.
    const std::string line = ScanLine(Form->Picture, 20);
    EXPECT_EQ(line.substr(9, 2 * expected + 1), std::string(2 * expected, '1') + '0')
        << "one pixel: " << onePixel;
}

// The screen width is bounded by a label, an A4 sheet's long side: 1123 pixels at 96 dpi, which
// "EB123456" in Code 128B (123 modules) fills with bars of at most 9 pixels.
TEST_F(BarCodeFormTest, ScreenWidthWiderThanALabelIsRefused) {
    ASSERT_EQ(QImage(1, 1, QImage::Format_RGB32).logicalDpiX(), 96);
    const QString pixelRefusal = LabelTooNarrowText("9 Pixel");
    const QString mmRefusal = LabelTooNarrowText("2.38 mm");
    // The widest width is taken.
    Form->editBarWidth->selectAll();
    Type(Form->editBarWidth, "9");
    EXPECT_EQ(Form->ScreenBarWidth(), 9);
    EXPECT_EQ(Form->Picture.width(), 123 * 9 - 1 + 20);
    EXPECT_TRUE(Dialogs.History.isEmpty());
    // One more digit is refused with the widest width; the edit and the picture keep the 9.
    Type(Form->editBarWidth, "0");
    ASSERT_EQ(Dialogs.MessageTexts(), QStringList{pixelRefusal});
    EXPECT_EQ(Dialogs.History[0].Kind, DialogKind::Plain);
    EXPECT_EQ(Form->editBarWidth->text(), "9");
    EXPECT_EQ(Form->editBarWidth->cursorPosition(), 1);
    EXPECT_EQ(Form->Picture.width(), 123 * 9 - 1 + 20);
    EXPECT_EQ(Form->lblCode->text(), "CODE 128-B : EB123456");

    // 9 millimetres are far wider: the unit stays pixels.
    Form->rbMm->click();
    EXPECT_EQ(Dialogs.MessageTexts(), (QStringList{pixelRefusal, mmRefusal}));
    EXPECT_TRUE(Form->rbPixel->isChecked());
    EXPECT_EQ(Form->ScreenBarWidth(), 9);

    // In millimetres: 2 fit (8 pixels), 2,5 do not (10 pixels).
    Form->editBarWidth->selectAll();
    Type(Form->editBarWidth, "1");
    Form->rbMm->click();
    EXPECT_TRUE(Form->rbMm->isChecked());
    Form->editBarWidth->selectAll();
    Type(Form->editBarWidth, "2.5");
    EXPECT_EQ(Dialogs.MessageTexts(), (QStringList{pixelRefusal, mmRefusal, mmRefusal}));
    EXPECT_EQ(Form->editBarWidth->text(), "2.");
    EXPECT_EQ(Form->ScreenBarWidth(), 8);
    EXPECT_EQ(Form->Picture.width(), 123 * 8 - 1 + 20);

    // A pasted width of ten metres is refused before anything is drawn.
    Form->editBarWidth->selectAll();
    Form->editBarWidth->insert("9999");
    EXPECT_EQ(Dialogs.MessageTexts().size(), 4);
    EXPECT_EQ(Form->editBarWidth->text(), "2.");
    EXPECT_EQ(Form->Picture.width(), 123 * 8 - 1 + 20);
}

// A width taken for one code can be too wide for another encoding or code: nothing is drawn then,
// neither in the window, nor for the clipboard, nor for the parameter print.
TEST_F(BarCodeFormTest, BarsThatNoLongerFitTheLabelAreNotDrawn) {
    ASSERT_EQ(QImage(1, 1, QImage::Format_RGB32).logicalDpiX(), 96);
    Form->editBarWidth->selectAll();
    Type(Form->editBarWidth, "9");
    ASSERT_EQ(Form->lblCode->text(), "CODE 128-B : EB123456");
    // Code 39 of the same text needs more modules.
    ASSERT_LT(BarWidthLimit("EB123456", kBarcode39, 1123), 9);
    Form->cmbEncoding->setCurrentIndex(Form->cmbEncoding->findData(kBarcode39));
    Form->cmbEncodingChange();
    EXPECT_EQ(Form->lblCode->text(), "Failure ");
    EXPECT_EQ(Form->Picture.size(), Form->ScrollBox->size() - QSize(4, 4));
    EXPECT_EQ(ScanLine(Form->Picture, 20).find('1'), std::string::npos);
    const QImage clipboard = Form->ClipboardPicture();
    EXPECT_EQ(clipboard.width(), 1);
    EXPECT_EQ(ScanLine(clipboard, 50).find('1'), std::string::npos);
    EXPECT_EQ(Form->lblCode->text(), "Failure ");

    Form->cmbEncoding->setCurrentIndex(Form->cmbEncoding->findData(kBarcode128B));
    Form->cmbEncodingChange();
    EXPECT_EQ(Form->lblCode->text(), "CODE 128-B : EB123456");
    BarCodeForm = Form.get();
    const QImage longer = BarcodePictureForPrint("EB1234567890");
    BarCodeForm = nullptr;
    EXPECT_EQ(Form->lblCode->text(), "Failure ");
    EXPECT_EQ(ScanLine(longer, 20).find('1'), std::string::npos);
    EXPECT_TRUE(Dialogs.History.isEmpty()) << "no box opens in the middle of a print";
}

TEST_F(BarCodeFormTest, EleventhDoubleClickOnTheLabelUnlocksTheEncodingList) {
    for (int click = 1; click <= 10; ++click)
        DoubleClick(Form->lblCode);
    EXPECT_FALSE(Form->cmbEncoding->isEnabled());
    DoubleClick(Form->lblCode);
    EXPECT_EQ(LabelClickCount, 11);
    EXPECT_TRUE(Form->cmbEncoding->isEnabled());

    // The count is kept for the program's run: a new window unlocks on the next double-click.
    Form = std::make_unique<TBarCodeForm>();
    EXPECT_FALSE(Form->cmbEncoding->isEnabled());
    DoubleClick(Form->lblCode);
    EXPECT_TRUE(Form->cmbEncoding->isEnabled());
}

TEST_F(BarCodeFormTest, ClipboardPictureKeepsEveryColumnOfTheBars) {
    for (const char* width : {"1", "3"}) {
        Form->editBarWidth->setText(width);
        Form->DrawBarcode();
        const int barWidth = Form->ScreenBarWidth();
        Form->lblCode->clear();
        Form->ClipboardButton->click();
        const QImage picture = QGuiApplication::clipboard()->image();
        ASSERT_FALSE(picture.isNull());
        // 123 modules, the first bar (two modules) from the first column, the last bar (two
        // modules) up to the last.
        EXPECT_EQ(picture.size(), QSize(123 * barWidth, 100));
        const std::string line = ScanLine(picture, 50);
        EXPECT_EQ(line.substr(0, 2 * barWidth + 1), std::string(2 * barWidth, '1') + '0');
        EXPECT_EQ(line.substr(line.size() - 2 * barWidth), std::string(2 * barWidth, '1'));
        // The same bars as in the window.
        EXPECT_EQ(line, ScanLine(Form->Picture, 20).substr(9, line.size()));
        EXPECT_EQ(Form->lblCode->text(), "CODE 128-B : EB123456");
    }
    Form->cmbEncoding->setCurrentIndex(Form->cmbEncoding->findData(kBarcodeUpc));
    Form->ClipboardButtonClick();
    EXPECT_EQ(Form->lblCode->text(), "Failure ");
    EXPECT_EQ(ScanLine(QGuiApplication::clipboard()->image(), 50).find('1'), std::string::npos);
}

// The page rendered by poppler-utils: the black box of the bars in page pixels.
struct RenderedPage {
    QSize Page;
    QRect Bars;
    QString Text;
};
std::optional<RenderedPage> RenderPdf(const QString& pdf, int dpi) {
    QProcess render;
    render.start(QStandardPaths::findExecutable("pdftoppm"),
                 {"-r", QString::number(dpi), "-gray", "-singlefile", pdf, pdf + "-page"});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        return std::nullopt;
    const QImage image(pdf + "-page.pgm");
    if (image.isNull())
        return std::nullopt;
    RenderedPage page;
    page.Page = image.size();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                page.Bars |= QRect(x, y, 1, 1);
    QProcess text;
    text.start(QStandardPaths::findExecutable("pdftotext"), {pdf, "-"});
    if (!text.waitForFinished(60000))
        return std::nullopt;
    page.Text = QString::fromUtf8(text.readAllStandardOutput()).trimmed();
    return page;
}

TEST_F(BarCodeFormTest, PrintIsCentredOnThePage) {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty() ||
        QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftoppm and pdftotext (package poppler-utils) are not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("label.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        ASSERT_TRUE(Form->PrintTo(printer));
    }
    constexpr int kDpi = 150;
    const auto page = RenderPdf(pdf, kDpi);
    ASSERT_TRUE(page.has_value());
    EXPECT_TRUE(page->Text.isEmpty()) << "only the bars: " << page->Text.toStdString();
    // A4 at 150 dpi.
    EXPECT_NEAR(page->Page.width(), 1240, 1);
    EXPECT_NEAR(page->Page.height(), 1754, 1);
    // 123 modules of 0,3 mm (15 pixels at 1200 dpi), 10,8 mm high.
    EXPECT_NEAR(page->Bars.width(), 123 * 15 * kDpi / 1200.0, 2);
    EXPECT_NEAR(page->Bars.height(), 10.8 / 25.4 * kDpi, 2);
    EXPECT_NEAR(page->Bars.center().x(), page->Page.width() / 2.0, 2);
    EXPECT_NEAR(page->Bars.center().y(), page->Page.height() / 2.0, 2);
}

// The printed label is the page: "EB123456" (123 modules) on A4 (9921 pixels across at 1200 dpi)
// takes bars of at most 80 pixels, 1,69 mm.
TEST_F(BarCodeFormTest, PrintWiderThanThePageIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("wide.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_EQ(printer.logicalDpiX(), 1200);
    Form->editPrnBarWidth->setText("10");
    EXPECT_FALSE(Form->PrintTo(printer));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LabelTooNarrowText("1.69 mm")});
    EXPECT_FALSE(QFile::exists(pdf)) << "nothing printed";

    Dialogs.History.clear();
    Form->editPrnBarWidth->setText("1.69");
    EXPECT_TRUE(Form->PrintTo(printer));
    EXPECT_TRUE(Dialogs.History.isEmpty());
    EXPECT_TRUE(QFile::exists(pdf));
}

// The refusal of a size edit's text: message 39, the edit's caption without its colons and the
// text as it stands.
QString RefusedSize(const char* caption, const QString& text) {
    return LanguageText(39) + QLatin1String(caption) + u'\n' + text;
}

// The print sizes are numbers of millimetres above 0, with "," or "." before the fraction; any
// other text is refused by its edit's name, and nothing is printed.
TEST_F(BarCodeFormTest, PrintRefusesSizesThatAreNotNumbers) {
    QLocale::setDefault(QLocale::c());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("label.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));

    // Typed in millimetres after the default "0,3": the key filter lets a second decimal mark
    // and a '-' through.
    Form->rbMm->click();
    Form->editPrnBarWidth->end(false);
    Type(Form->editPrnBarWidth, "00.00005-59999");
    ASSERT_EQ(Form->editPrnBarWidth->text(), "0,300.00005-59999");
    EXPECT_FALSE(Form->PrintTo(printer));
    ASSERT_EQ(Dialogs.MessageTexts(),
              QStringList{RefusedSize("Single LineWidth [mm]", "0,300.00005-59999")});
    EXPECT_EQ(Dialogs.History[0].Kind, DialogKind::Error);
    EXPECT_FALSE(QFile::exists(pdf)) << "nothing printed";

    const struct {
        QLineEdit* Edit;
        const char* Caption;
    } edits[] = {{Form->editPrnBarWidth, "Single LineWidth [mm]"},
                 {Form->editBarcodeHeight, "Barcode-Heigth [mm]"}};
    const char* const refused[] = {"1,2,3", "0.3mm", "abc", "",    "-",
                                   "-0,5",  "0",     "0,0", "1e3", "0x10"};
    for (const auto& e : edits) {
        for (const char* text : refused) {
            SCOPED_TRACE(::testing::Message() << e.Caption << " \"" << text << '"');
            Form->editPrnBarWidth->setText("0,3");
            Form->editBarcodeHeight->setText("10,8");
            e.Edit->setText(QString::fromLatin1(text));
            Dialogs.History.clear();
            EXPECT_FALSE(Form->PrintTo(printer));
            EXPECT_EQ(Dialogs.MessageTexts(),
                      QStringList{RefusedSize(e.Caption, QString::fromLatin1(text))});
            EXPECT_FALSE(QFile::exists(pdf));
        }
    }

    // A height above the page's (297 mm) is refused the same way.
    Form->editPrnBarWidth->setText("0,3");
    Form->editBarcodeHeight->setText("400");
    Dialogs.History.clear();
    EXPECT_FALSE(Form->PrintTo(printer));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{RefusedSize("Barcode-Heigth [mm]", "400")});
    EXPECT_FALSE(QFile::exists(pdf));

    // Either mark before the fraction, blanks around the number: printed.
    const struct {
        const char* Width;
        const char* Height;
    } taken[] = {{"0.3", "10,8"}, {" 0,25 ", "12.5"}, {"+1", "290"}};
    for (const auto& t : taken) {
        SCOPED_TRACE(::testing::Message() << t.Width << " x " << t.Height);
        QFile::remove(pdf);
        Form->editPrnBarWidth->setText(QString::fromLatin1(t.Width));
        Form->editBarcodeHeight->setText(QString::fromLatin1(t.Height));
        Dialogs.History.clear();
        EXPECT_TRUE(Form->PrintTo(printer));
        EXPECT_TRUE(Dialogs.History.isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
        EXPECT_TRUE(QFile::exists(pdf));
    }
}

// The print button checks the sizes and the page before it asks for the PDF file.
TEST_F(BarCodeFormTest, PrintButtonRefusesBeforeItAsksForTheFile) {
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a system printer is installed; the button would print on it";
    QLocale::setDefault(QLocale::c());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("button.pdf");
    // Answered only when asked.
    Dialogs.AnswerFile(pdf);

    Form->editPrnBarWidth->setText("0,300.00005-59999");
    Form->PrintButton->click();
    ASSERT_EQ(Dialogs.History.size(), 1);
    EXPECT_EQ(Dialogs.History[0].Call, "Message");
    EXPECT_EQ(Dialogs.History[0].Text, RefusedSize("Single LineWidth [mm]", "0,300.00005-59999"));

    // Bars wider than the page the PDF gets: refused with the widest width of that page.
    QPrinter page(QPrinter::HighResolution);
    page.setOutputFormat(QPrinter::PdfFormat);
    page.setFullPage(true);
    const int limit = BarWidthLimit("EB123456", kBarcode128B,
                                    page.paperRect(QPrinter::DevicePixel).toRect().width());
    ASSERT_GT(limit, 0);
    Form->editPrnBarWidth->setText("10");
    Dialogs.History.clear();
    Form->PrintButton->click();
    ASSERT_EQ(Dialogs.History.size(), 1);
    EXPECT_EQ(Dialogs.History[0].Call, "Message");
    EXPECT_EQ(Dialogs.History[0].Text,
              LabelTooNarrowText(MillimetreLimitText(limit, page.logicalDpiX(), u'.')));
    EXPECT_FALSE(QFile::exists(pdf));

    // Sizes that fit: the file is asked for and printed.
    Form->editPrnBarWidth->setText("0,3");
    Dialogs.History.clear();
    Form->PrintButton->click();
    ASSERT_EQ(Dialogs.History.size(), 1);
    EXPECT_EQ(Dialogs.History[0].Call, "SaveFileName");
    EXPECT_TRUE(QFile::exists(pdf));
}

TEST_F(BarCodeFormTest, ClipboardRefusesAScreenWidthThatIsNotANumber) {
    QLocale::setDefault(QLocale::c());
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");
    Form->rbMm->click();
    ASSERT_TRUE(Form->rbMm->isChecked());
    Form->editBarWidth->setText("0,5.5");
    Form->ClipboardButton->click();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{RefusedSize("Single LineWidth [mm]", "0,5.5")});
    EXPECT_EQ(clipboard->text(), "before");
    EXPECT_TRUE(clipboard->image().isNull());

    Form->rbPixel->click();
    Form->editBarWidth->setText("2-");
    Dialogs.History.clear();
    Form->ClipboardButton->click();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{RefusedSize("Single LineWidth [Pixel]", "2-")});
    EXPECT_EQ(clipboard->text(), "before");

    Form->editBarWidth->setText("2");
    Dialogs.History.clear();
    Form->ClipboardButton->click();
    EXPECT_TRUE(Dialogs.History.isEmpty());
    EXPECT_EQ(clipboard->image().size(), QSize(123 * 2, 100));
}

TEST_F(BarCodeFormTest, PrintButtonAndABusyPrinter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A printer that is printing already refuses the label.
    QPrinter busy(QPrinter::HighResolution);
    busy.setOutputFormat(QPrinter::PdfFormat);
    busy.setOutputFileName(dir.filePath("busy.pdf"));
    QPainter painter(&busy);
    EXPECT_FALSE(Form->PrintTo(busy));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"Printer is already printing"});
    painter.end();

    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "a system printer is installed; the button would print on it";
    // Without a system printer the button prints into the PDF file the user names.
    const QString pdf = dir.filePath("button.pdf");
    Dialogs.AnswerFile(pdf);
    Form->PrintButton->click();
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5) == "%PDF-");
    // Cancelled: nothing.
    Form->PrintButton->click();
    EXPECT_EQ(Dialogs.History.size(), 3);
}

TEST_F(BarCodeFormTest, PictureForThePrintIsTheWindowsPictureOfTheCode) {
    Form.reset();
    ASSERT_EQ(BarCodeForm, nullptr);
    const QImage picture = BarcodePictureForPrint("AB000042");
    ASSERT_NE(BarCodeForm, nullptr);
    EXPECT_EQ(BarCodeForm->ZQICVal->text(), "AB000042");
    EXPECT_EQ(BarCodeForm->lblCode->text(), "CODE 128-B : AB000042");
    EXPECT_EQ(picture, BarCodeForm->Picture);
    EXPECT_NE(ScanLine(picture, 20).find('1'), std::string::npos);
    delete BarCodeForm;
    EXPECT_EQ(BarCodeForm, nullptr);
}

} // namespace
