// The parameter print and the graph print through the main window, offscreen: printed to PDF and
// read back with poppler's tools, saved as a report file and shown again, and the real print
// preview answered by the test.
#include "app/files/ParameterReport.h"
#include "app/files/ChartReport.h"
#include "app/files/GrafProgFrm.h"
#include "app/files/GraphicBuffers.h"
#include "app/model/ModelLists.h"
#include "app/program/Brands.h"
#include "tests/files/PrintFixture.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace printfixture;

namespace {

class ParameterReportTest : public PrintWindowTest {
protected:
    void LoadAndDescribe() {
        LoadDevice();
        FillCams();
        Window->EditProjectText->setText(QStringLiteral("Hall 3 Conveyor"));
        Window->EditOwnerText->setText(QStringLiteral("J. Weber"));
        Window->Memo1->setPlainText(QStringLiteral("Replaced after bearing damage\nChecked by QA"));
        Window->ArtLabel->setText(QStringLiteral("123-45"));
        Window->SerLabel->setText(QStringLiteral("678"));
        Window->ArtLabel->show();
        Window->SerLabel->show();
    }

    // The parameter print as the user's print command makes it.
    TPreparedReport PrintParameters() {
        Preview.Shown.clear();
        Window->PrintButton->click();
        EXPECT_EQ(Preview.Shown.size(), 1) << Dialogs.MessageTexts().join('|').toStdString();
        return Preview.Shown.isEmpty() ? TPreparedReport() : Preview.Shown.last();
    }

    // The text of the PDF, or nothing (test skipped) without poppler's tools.
    std::optional<QString> PdfText(const TPreparedReport& report, const QString& name) {
        const QString pdf = Out.filePath(name);
        EXPECT_TRUE(PrintReportToPdf(report, pdf));
        const auto text = RunPoppler("pdftotext", {"-layout", pdf, "-"});
        if (!text)
            return std::nullopt;
        return QString::fromUtf8(*text);
    }

    // QNTL_PRINT_OUT names a folder that keeps the PDFs and page pictures for a look.
    struct OutputFolder {
        OutputFolder() {
            if (const QByteArray keep = qgetenv("QNTL_PRINT_OUT"); !keep.isEmpty()) {
                Kept = QString::fromLocal8Bit(keep);
                QDir().mkpath(Kept);
            }
        }
        QString filePath(const QString& name) const {
            return Kept.isEmpty() ? Temporary.filePath(name) : QDir(Kept).filePath(name);
        }
        QTemporaryDir Temporary;
        QString Kept;
    } Out;
};

#define SKIP_WITHOUT_POPPLER(text)                                                                 \
    if (!(text))                                                                                   \
    GTEST_SKIP() << "poppler-utils (pdftotext, pdftoppm) not installed"

TEST_F(ParameterReportTest, ThePdfHoldsEveryPrintedParameterWithItsValueAndTheTitle) {
    LoadAndDescribe();
    const TPreparedReport report = PrintParameters();
    const auto text = PdfText(report, "parameters.pdf");
    SKIP_WITHOUT_POPPLER(text);
    // One line per record: name, value and unit side by side.
    const TPrintTable table =
        BuildPrintTable(CollectPrintPages(*Window->PageControl1, *PrmComboList),
                        FindCamNames(*PrmComboList), std::span<const TCamRow>(CamTable));
    ASSERT_FALSE(table.Records.isEmpty());
    const QStringList lines = text->split('\n');
    for (const TPrintRecord& record : table.Records) {
        const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString& line) {
            const QString simple = line.simplified();
            return simple.contains(record.PRMNAME + " " + record.PRMTEXT.simplified()) &&
                   simple.contains(record.PRMUNIT);
        });
        EXPECT_TRUE(found) << record.PRMNAME.toStdString() << " = " << record.PRMTEXT.toStdString();
    }
    for (const char* expected :
         {"Parameter-Print QPR 12 Print Test", "14.03.2025", "Hall 3 Conveyor", "J. Weber",
          "Art.-No : 123-45", "Ser.-No : 678", "Replaced after bearing damage", "Checked by QA",
          "CamList", "Track1", "Track2", "Output", "Input", "ZQIC : ---"})
        EXPECT_TRUE(text->simplified().contains(QLatin1String(expected))) << expected;
    EXPECT_TRUE(text->contains(QRegularExpression("\\b1 ?/ ?1\\b"))) << "the page footer";
    EXPECT_FALSE(text->contains("Logged In User")) << "not a hash device";

    // The pictures of the pages: one per page, with something drawn on it.
    const QString pdf = Out.filePath("parameters.pdf");
    ASSERT_TRUE(RunPoppler("pdftoppm", {"-r", "40", "-png", pdf, Out.filePath("page")}));
    const QImage page(Out.filePath("page-1.png"));
    ASSERT_FALSE(page.isNull());
    EXPECT_NEAR(double(page.height()) / page.width(), 297.0 / 210.0, 0.01) << "A4 portrait";
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 500);
}

TEST_F(ParameterReportTest, AHashDevicePrintsTheLogInLinesAndTheBarcode) {
    LoadAndDescribe();
    // First a plain device, then a hash device: the lines appear only for the second print.
    Window->QuickReport2->LogIn = [] {
        return TPrintLogIn{QStringLiteral("meier"), QStringLiteral("M-07")};
    };
    QStringList codes;
    Window->QuickReport2->BarcodePicture = [&codes](const QString& code) {
        codes.append(code);
        QImage bars(120, 30, QImage::Format_RGB32);
        bars.fill(Qt::white);
        for (int x = 0; x < 120; x += 6)
            for (int y = 0; y < 30; ++y)
                bars.setPixel(x, y, qRgb(0, 0, 0));
        return bars;
    };
    const auto plain = PdfText(PrintParameters(), "plain.pdf");
    SKIP_WITHOUT_POPPLER(plain);
    EXPECT_FALSE(plain->contains("Logged In User"));
    EXPECT_TRUE(codes.isEmpty()) << "no barcode for \"---\"";

    Window->HashDevice = true;
    Window->ZQICValue->setText(QStringLiteral("ZQ4711"));
    const TPreparedReport report = PrintParameters();
    const auto hashed = PdfText(report, "hashed.pdf");
    EXPECT_TRUE(hashed->simplified().contains("Logged In User meier"));
    EXPECT_TRUE(hashed->simplified().contains("Masch.No M-07"));
    EXPECT_TRUE(hashed->contains("ZQIC : ZQ4711"));
    EXPECT_EQ(codes, QStringList{"ZQ4711"});
    const auto pictures = std::count_if(
        report.Pages[0].Steps.begin(), report.Pages[0].Steps.end(),
        [](const TReportStep& step) { return step.StepKind == TReportStep::Kind::Picture; });
    EXPECT_EQ(pictures, 2) << "the brand logo and the barcode";
}

TEST_F(ParameterReportTest, TheTitleCarriesTheSelectedBrandsLogo) {
    LoadAndDescribe();
    const int savedBrand = BrandIndex;
    const auto logoOf = [this](int brand) {
        BrandIndex = brand;
        const TPreparedReport report = PrintParameters();
        QList<QImage> pictures;
        for (const TReportStep& step : report.Pages.value(0).Steps)
            if (step.StepKind == TReportStep::Kind::Picture)
                pictures.append(step.Image);
        EXPECT_EQ(pictures.size(), 1) << "no barcode for \"---\"";
        return pictures.value(0);
    };
    const QImage first = logoOf(0);
    const QImage second = logoOf(2);
    const QImage last = logoOf(5);
    BrandIndex = savedBrand;
    ASSERT_FALSE(first.isNull());
    // Sharp on paper: far more pixels than the badge has on screen.
    EXPECT_GE(first.width(), 4 * 110);
    EXPECT_NE(first, second) << "each brand its own logo";
    EXPECT_EQ(last, first) << "the last brand keeps the form's own picture";
}

TEST_F(ParameterReportTest, ASavedReportIsNamedByTheRuleAndShowsTheSamePagesAgain) {
    LoadAndDescribe();
    // Enough cams for several pages.
    for (int row = 0; row < kCamTableRows; ++row)
        CamTable[row] = {1, row % 8, row / 8, row * 10, row * 10 + 5, 0, 0, 0, 0};
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Window->QuickReport2->Now = [] { return QDateTime(QDate(2024, 2, 1), QTime(10, 11, 12)); };
    Window->QuickReport2->BuildParameterPrint(true);
    QLocale::setDefault(before);
    const QString name = QStringLiteral("123-45_678_01_02_24_10_11_12.qrp");
    const QString file = Dir.File("Data/") + name;
    EXPECT_EQ(Window->QuickReport2->SavedFileName, file);
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(228) + name + LanguageText(229) +
                                                  Dir.File("Data/") + LanguageText(230)});
    EXPECT_TRUE(Preview.Shown.isEmpty()) << "saved, not previewed";
    const TPreparedReport& prepared = Window->QuickReport2->Prepared;
    ASSERT_GE(prepared.Pages.size(), 4);

    // Loaded back it is the same report, and the open dialog's pick of it shows it.
    const std::optional<TPreparedReport> loaded = LoadReportFile(file);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Pages.size(), prepared.Pages.size());
    for (qsizetype page = 0; page < prepared.Pages.size(); ++page)
        EXPECT_TRUE(loaded->Pages[page].Steps == prepared.Pages[page].Steps) << page;
    Dialogs.AnswerFile(file);
    EXPECT_TRUE(Window->LoadParameterFile(true, false, false));
    ASSERT_EQ(Preview.Shown.size(), 1);
    EXPECT_EQ(Preview.Shown[0].Pages.size(), prepared.Pages.size());
    // Every page but the last is filled to its footer, and the footer counts the pages.
    const auto text = PdfText(*loaded, "saved.pdf");
    SKIP_WITHOUT_POPPLER(text);
    const QString compact = QString(*text).remove(' ');
    EXPECT_TRUE(compact.contains(QStringLiteral("%1/%1").arg(prepared.Pages.size())));
    EXPECT_TRUE(compact.contains("01.02.2410:11:12"));
}

TEST_F(ParameterReportTest, ReportFilesThatAreNotWholeLoadAsNothing) {
    LoadAndDescribe();
    const QString good = Out.filePath("good.qrp");
    ASSERT_TRUE(SaveReportFile(PrintParameters(), good));
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    QByteArray newer = bytes;
    newer[9] = char(9); // the format version's low byte
    struct Case {
        const char* Name;
        QByteArray Bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"a parameter file", QByteArray("[FileInfo]\r\nFileType=Quantrel Data File\r\n")},
        {"cut short", bytes.left(bytes.size() / 2)},
        {"a newer format", newer},
    };
    for (const Case& c : cases) {
        const QString file = Out.filePath(QString::fromLatin1(c.Name) + ".qrp");
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(c.Bytes);
        out.close();
        EXPECT_FALSE(LoadReportFile(file)) << c.Name;
        Dialogs.History.clear();
        Preview.Shown.clear();
        PreviewSavedReport(file);
        EXPECT_TRUE(Preview.Shown.isEmpty()) << c.Name;
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(108)}) << c.Name;
    }
}

TEST_F(ParameterReportTest, PrintingNeedsParametersAndAPrinter) {
    // No type file: message 18, nothing printed.
    Window->Drucken1->trigger();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(18)});
    EXPECT_TRUE(Preview.Shown.isEmpty());

    // The window starts with both print controls disabled; the report forms, made once a
    // printer was found, enable them.
    EXPECT_FALSE(PrintEnabledBeforeSearch);
    EXPECT_TRUE(Window->PrintButton->isEnabled() && Window->Drucken1->isEnabled());
    EXPECT_EQ(Window->Drucken1->text(), LanguageText(80));
    EXPECT_EQ(Window->PrintButton->toolTip(), LanguageText(71));
    EXPECT_TRUE(Window->Datei1->actions().contains(Window->Drucken1));

    // The print needs no database engine: making the form asks nothing and is ready at once.
    Dialogs.History.clear();
    TQuickReport2 another(*Window);
    EXPECT_TRUE(another.CheckBde());
    EXPECT_TRUE(Dialogs.History.isEmpty());
}

TEST_F(ParameterReportTest, ThePrintPreviewShowsEveryPage) {
    LoadAndDescribe();
    for (int row = 0; row < kCamTableRows; ++row)
        CamTable[row] = {1, row % 8, row / 8, row, row + 1, 0, 0, 0, 0};
    SetReportPreview(nullptr); // the real dialog
    int pages = -1;
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, &pages] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer->stop();
        timer->deleteLater();
        if (auto* view = dialog->findChild<QPrintPreviewWidget*>()) {
            view->updatePreview();
            pages = view->pageCount();
        }
        dialog->reject();
    });
    timer->start();
    Window->QuickReport2->BuildParameterPrint(false);
    SetReportPreview(&Preview);
    EXPECT_EQ(pages, Window->QuickReport2->Prepared.Pages.size());
    EXPECT_GE(pages, 4);
    // The pages were drawn under the progress form of long transfers, which is gone again.
    ASSERT_NE(GrafProgFrm, nullptr);
    EXPECT_EQ(GrafProgFrm->windowTitle(), "Parameter-Print");
    EXPECT_EQ(GrafProgFrm->Label1->text(), "Please wait ...");
    EXPECT_EQ(GrafProgFrm->ProgressBar1->maximum(), pages);
    EXPECT_EQ(GrafProgFrm->ProgressBar1->value(), pages);
    EXPECT_FALSE(GrafProgFrm->isVisible());
}

// ---- Graph print -------------------------------------------------------------------------

TEST(ChartReduction, KeepsTheExtremesOfEveryColumnInTheirOrder) {
    const QList<double> values = {5, 1, 9, 4, /* column 2 */ 3, 3, /* column 3 */ 7};
    // The points stand at x = 10 * index, so the printed points must carry the curve's own x.
    const TChartCurve curve{QString(), values.size(),
                            [&values](qint64 i) { return QPointF(10.0 * i, values[i]); }};
    const QPolygonF reduced = ChartPrintPoints(curve, values.size(), 0, 60, 3);
    EXPECT_EQ(reduced, (QPolygonF{{0, 5}, {10, 1}, {20, 9}, {30, 4}, {40, 3}, {60, 7}}));
    // Points outside the bottom axis are not drawn; none at all gives no line.
    EXPECT_EQ(ChartPrintPoints(curve, values.size(), 35, 55, 1), (QPolygonF{{40, 3}, {50, 3}}));
    EXPECT_TRUE(ChartPrintPoints(curve, 0, 0, 60, 3).isEmpty());
    EXPECT_TRUE(ChartPrintPoints(curve, values.size(), 61, 70, 3).isEmpty());
}

class ChartReportTest : public ParameterReportTest {
protected:
    void Record(GraphicBuffers& buffers) {
        buffers.SetGraphModeOffered(true);
        ASSERT_EQ(buffers.AddGraphic(QStringLiteral("Speed"), 0x1001), 1);
        ASSERT_EQ(buffers.AddGraphic(QStringLiteral("Position"), 0x1000), 2);
        for (int32_t i = 0; i < kGraphicBufferLength; ++i) {
            buffers.SetGraphicSample1(i, int32_t(2000 * std::sin(i / 20000.0)));
            buffers.SetGraphicSample2(i, i / 500);
        }
        // One sample in half a million: the print must still show it.
        buffers.SetGraphicSample1(250000, 9000);
    }
};

TEST_F(ChartReportTest, HalfAMillionSamplesPrintAsASmallPdfThatKeepsThePeak) {
    LoadAndDescribe();
    auto buffers = std::make_unique<GraphicBuffers>();
    Record(*buffers);
    Window->QuickReport1->ChartSource = [&buffers] {
        TChartPrintSource source;
        source.Series1 =
            GraphicCurve(*buffers, 1, 0, kGraphicBufferLength, QStringLiteral("Speed"));
        source.Series2 = GraphicCurve2(*buffers, 2, 2.0, false, 0, kGraphicBufferLength,
                                       QStringLiteral("Position"));
        source.LeftMin = -2500;
        source.LeftMax = 10000;
        source.BottomMin = 0;
        source.BottomMax = kGraphicLastIndex;
        return source;
    };
    Window->PageControl1->hide(); // the graph view
    Window->Drucken1->trigger();
    ASSERT_EQ(Preview.Shown.size(), 1);
    const TPreparedReport report = Preview.Shown[0];
    ASSERT_EQ(report.Pages.size(), 1);
    double top = 1e9;
    qsizetype points = 0;
    for (const TReportStep& step : report.Pages[0].Steps) {
        if (step.StepKind != TReportStep::Kind::Curve)
            continue;
        points += step.Points.size();
        if (step.Colour == QColor(Qt::red))
            for (const QPointF& point : step.Points)
                top = std::min(top, point.y());
    }
    EXPECT_LT(points, 10000) << "at most two points per column";
    // 9000 on an axis from -2500 to 10000 lies 1000/12500 of the plot below its top.
    const auto frame = std::find_if(
        report.Pages[0].Steps.rbegin(), report.Pages[0].Steps.rend(),
        [](const TReportStep& step) { return step.StepKind == TReportStep::Kind::Frame; });
    ASSERT_NE(frame, report.Pages[0].Steps.rend());
    EXPECT_NEAR(top, frame->Rect.top() + frame->Rect.height() * 1000 / 12500, 1.0);

    const auto text = PdfText(report, "chart.pdf");
    EXPECT_LT(QFileInfo(Out.filePath("chart.pdf")).size(), 3 * 1024 * 1024);
    SKIP_WITHOUT_POPPLER(text);
    for (const char* expected : {"Graphic-Print : Speed Position", "Hall 3 Conveyor", "J. Weber",
                                 "Replaced after bearing damage"})
        EXPECT_TRUE(text->simplified().contains(QLatin1String(expected))) << expected;
    // The axes' value labels, with or without the locale's group separators.
    const QString digits = QString(*text).remove(QLocale().groupSeparator());
    for (const char* expected : {"10000", "-2000", "500000"})
        EXPECT_TRUE(digits.contains(QLatin1String(expected))) << expected;
    ASSERT_TRUE(RunPoppler("pdftoppm",
                           {"-r", "40", "-png", Out.filePath("chart.pdf"), Out.filePath("chart")}));
    EXPECT_FALSE(QImage(Out.filePath("chart-1.png")).isNull());
}

TEST_F(ChartReportTest, AChartWithoutPointsIsNotPrinted) {
    LoadAndDescribe();
    Window->PageControl1->hide();
    Window->Drucken1->trigger();
    EXPECT_TRUE(Preview.Shown.isEmpty());
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{LanguageText(113)});
}

} // namespace
