#include "app/tools/BarCodeForm.h"

#include "app/model/LanguageTable.h"
#include "app/program/Configuration.h"
#include "app/program/Named.h"
#include "app/tools/Barcode.h"
#include "platform/Dialogs.h"
#include "platform/Paths.h"

#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

std::int32_t LabelClickCount = 0;
TBarCodeForm* BarCodeForm = nullptr;

namespace {

constexpr int kMsgInvalidValue = 39;
constexpr int kMsgFailure = 210;
constexpr int kMsgWindow = 211;
constexpr int kMsgPrint = 212;
constexpr int kMsgLineWidth = 213;
constexpr int kMsgClipboard = 214;
constexpr int kMsgHeight = 215;
constexpr int kMsgPrinterBusy = 216;
constexpr int kMsgEncoding = 217;

constexpr double kScreenDefault = 1.0;
constexpr int kClipboardHeight = 100;
constexpr std::int32_t kUnlockClicks = 11;
constexpr int kBoxInset = 4;

QChar DecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

// The pixel density of a new picture, which the screen's millimetres are measured in.
double PictureDpi() {
    return QImage(1, 1, QImage::Format_RGB32).logicalDpiX();
}

// A caption as a refusal names it: without its colons.
QString CaptionName(const QLabel* label) {
    return QString(label->text()).remove(u':').simplified();
}

// A print size of `mm` millimetres in whole pixels at `dotsPerInch`: at least 1, and the largest
// 32-bit number for a size beyond the drawing's coordinates, which no page holds.
std::int32_t PrintPixels(double dotsPerInch, double mm) {
    constexpr double kMmPerInch = 25.4;
    if (!(mm * dotsPerInch / kMmPerInch < std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return std::max(1, MmToPixels(dotsPerInch, mm));
}

} // namespace

TBarCodeForm::TBarCodeForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("BarCodeForm"));
    setModal(true);

    ZQICVal = Named(new QLineEdit(QStringLiteral("EB123456"), this), "ZQICVal");
    ZQICVal->setReadOnly(true);
    ZQICVal->setEnabled(false);
    Label2 = Named(new QLabel(this), "Label2");
    cmbEncoding = Named(new QComboBox(this), "cmbEncoding");
    // Each item carries its encoding number, which the drawing takes.
    for (std::int32_t encoding = 0; encoding < kBarcodeEncodingCount; ++encoding)
        if (BarcodeEncodingOffered(encoding))
            cmbEncoding->addItem(BarcodeEncodingItemText(encoding), encoding);
    cmbEncoding->setCurrentIndex(cmbEncoding->findData(kBarcode128B));
    cmbEncoding->setEnabled(false);
    lblCode = Named(new QLabel(this), "lblCode");

    LineLabel = Named(new QLabel(this), "LineLabel");
    editBarWidth = Named(new QLineEdit(QStringLiteral("1"), this), "editBarWidth");
    rbPixel = Named(new QRadioButton(QStringLiteral("Pixel"), this), "rbPixel");
    rbMm = Named(new QRadioButton(QStringLiteral("mm"), this), "rbMm");
    rbPixel->setChecked(true);

    ScrollBox = Named(new QScrollArea(this), "ScrollBox");
    ScrollBox->setMinimumSize(480, 150);
    ScrollBox->setWidgetResizable(false);
    Image = Named(new QLabel, "Image");
    Image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ScrollBox->setWidget(Image);

    Label5 = Named(new QLabel(this), "Label5");
    editPrnBarWidth = Named(new QLineEdit(QStringLiteral("0,3"), this), "editPrnBarWidth");
    Label6 = Named(new QLabel(this), "Label6");
    editBarcodeHeight = Named(new QLineEdit(QStringLiteral("10,8"), this), "editBarcodeHeight");
    PrintButton = Named(new QPushButton(this), "PrintButton");
    ClipboardButton = Named(new QPushButton(this), "ClipboardButton");
    PrintButton->setAutoDefault(false);
    ClipboardButton->setAutoDefault(false);

    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(ZQICVal);
    codeRow->addWidget(Label2);
    codeRow->addWidget(cmbEncoding, 1);
    auto* screenRow = new QHBoxLayout;
    screenRow->addWidget(LineLabel);
    screenRow->addWidget(editBarWidth);
    screenRow->addWidget(rbPixel);
    screenRow->addWidget(rbMm);
    screenRow->addStretch(1);
    screenRow->addWidget(ClipboardButton);
    auto* printGrid = new QGridLayout;
    printGrid->addWidget(Label5, 0, 0);
    printGrid->addWidget(editPrnBarWidth, 0, 1);
    printGrid->addWidget(Label6, 1, 0);
    printGrid->addWidget(editBarcodeHeight, 1, 1);
    printGrid->addWidget(PrintButton, 0, 3, 2, 1);
    printGrid->setColumnStretch(2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(codeRow);
    layout->addWidget(lblCode);
    layout->addLayout(screenRow);
    layout->addWidget(ScrollBox, 1);
    layout->addLayout(printGrid);

    for (QLineEdit* edit : {editBarWidth, editPrnBarWidth, editBarcodeHeight})
        edit->installEventFilter(this);
    lblCode->installEventFilter(this);

    connect(ZQICVal, &QLineEdit::textEdited, this, [this] { ZQICValChange(); });
    connect(editBarWidth, &QLineEdit::textEdited, this, [this] { ScreenBarWidthChange(); });
    connect(rbPixel, &QRadioButton::clicked, this, [this] { ScreenBarWidthChange(); });
    connect(rbMm, &QRadioButton::clicked, this, [this] { ScreenBarWidthChange(); });
    connect(cmbEncoding, &QComboBox::activated, this, [this] { cmbEncodingChange(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    connect(ClipboardButton, &QPushButton::clicked, this, [this] { ClipboardButtonClick(); });

    ApplyLanguageTexts();
}

TBarCodeForm::~TBarCodeForm() {
    if (BarCodeForm == this)
        BarCodeForm = nullptr;
}

void TBarCodeForm::ApplyLanguageTexts() {
    setWindowTitle(LanguageText(kMsgWindow));
    PrintButton->setText(LanguageText(kMsgPrint));
    LineLabel->setText(LanguageText(kMsgLineWidth));
    Label5->setText(LanguageText(kMsgLineWidth) + QStringLiteral("[mm]"));
    ClipboardButton->setText(LanguageText(kMsgClipboard));
    Label6->setText(LanguageText(kMsgHeight));
    Label2->setText(LanguageText(kMsgEncoding));
}

void TBarCodeForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TBarCodeForm::FormShow() {
    DrawBarcode();
}

void TBarCodeForm::ZQICValChange() {
    DrawBarcode();
}

std::int32_t TBarCodeForm::SelectedEncoding() const {
    return cmbEncoding->currentData().toInt();
}

void TBarCodeForm::cmbEncodingChange() {
    DrawBarcode();
}

std::int32_t TBarCodeForm::ScreenBarWidth() const {
    return BarWidthPixels(editBarWidth->text(), kScreenDefault, rbMm->isChecked(), PictureDpi(),
                          DecimalSeparator());
}

void TBarCodeForm::ScreenBarWidthChange() {
    const double dotsPerInch = PictureDpi();
    const std::int32_t limit =
        BarWidthLimit(ZQICVal->text(), SelectedEncoding(), LabelWidthPixels(dotsPerInch));
    // A code that cannot be drawn at all shows the failure whatever the width.
    if (limit < 1 || ScreenBarWidth() <= limit) {
        AcceptedBarWidth = editBarWidth->text();
        AcceptedMm = rbMm->isChecked();
        DrawBarcode();
        return;
    }
    // The widest width in the unit the user chose.
    const QString widest = rbMm->isChecked()
                               ? MillimetreLimitText(limit, dotsPerInch, DecimalSeparator())
                               : QString::number(limit) + QStringLiteral(" Pixel");
    const QString refused = editBarWidth->text();
    const int cursor = editBarWidth->cursorPosition() - (refused.size() - AcceptedBarWidth.size());
    editBarWidth->setText(AcceptedBarWidth);
    editBarWidth->setCursorPosition(std::clamp(cursor, 0, int(AcceptedBarWidth.size())));
    (AcceptedMm ? rbMm : rbPixel)->setChecked(true);
    AppDialogs().Message(DialogKind::Plain, LabelTooNarrowText(widest), Ok);
    DrawBarcode();
}

void TBarCodeForm::DrawBarcode() {
    const BarcodePicture picture =
        ::DrawBarcode(ZQICVal->text(), SelectedEncoding(), ScrollBox->size(), ScreenBarWidth());
    Picture = picture.Image;
    lblCode->setText(picture.Label);
    Image->setPixmap(QPixmap::fromImage(Picture));
    Image->resize(Picture.size());
}

std::optional<double> TBarCodeForm::PositiveSize(const QLineEdit* edit, const QString& caption) {
    const std::optional<double> size = ReadSizeNumber(edit->text(), DecimalSeparator());
    if (size && *size > 0)
        return size;
    AppDialogs().Message(DialogKind::Error,
                         LanguageText(kMsgInvalidValue) + caption + u'\n' + edit->text(), Ok);
    return std::nullopt;
}

std::optional<TBarCodeForm::PrintSizes> TBarCodeForm::ReadPrintSizes() {
    const std::optional<double> width = PositiveSize(editPrnBarWidth, CaptionName(Label5));
    if (!width)
        return std::nullopt;
    const std::optional<double> height = PositiveSize(editBarcodeHeight, CaptionName(Label6));
    if (!height)
        return std::nullopt;
    return PrintSizes{*width, *height};
}

bool TBarCodeForm::SizesFitPage(QPrinter& printer, const PrintSizes& sizes) {
    // Coordinates from the paper's corner, so that the bars sit in the middle of the sheet and not
    // of its printable area.
    printer.setFullPage(true);
    const QRect page = printer.paperRect(QPrinter::DevicePixel).toRect();
    const double dotsPerInch = printer.logicalDpiX();
    // The printed label is the page: bars wider than it are refused, nothing is printed.
    const std::int32_t limit = BarWidthLimit(ZQICVal->text(), SelectedEncoding(), page.width());
    if (limit >= 0 && PrintPixels(dotsPerInch, sizes.BarWidthMm) > limit) {
        AppDialogs().Message(
            DialogKind::Plain,
            LabelTooNarrowText(MillimetreLimitText(limit, dotsPerInch, DecimalSeparator())), Ok);
        return false;
    }
    if (PrintPixels(printer.logicalDpiY(), sizes.HeightMm) > page.height()) {
        AppDialogs().Message(DialogKind::Error,
                             LanguageText(kMsgInvalidValue) + CaptionName(Label6) + u'\n' +
                                 editBarcodeHeight->text(),
                             Ok);
        return false;
    }
    return true;
}

bool TBarCodeForm::PrintTo(QPrinter& printer) {
    if (printer.printerState() == QPrinter::Active) {
        AppDialogs().Message(DialogKind::Plain, LanguageText(kMsgPrinterBusy), Ok);
        return false;
    }
    const std::optional<PrintSizes> sizes = ReadPrintSizes();
    if (!sizes || !SizesFitPage(printer, *sizes))
        return false;
    const QRect page = printer.paperRect(QPrinter::DevicePixel).toRect();
    const std::int32_t W = page.width();
    const std::int32_t H = page.height();
    const QString code = ZQICVal->text();
    const std::int32_t encoding = SelectedEncoding();
    const std::int32_t barWidth = PrintPixels(printer.logicalDpiX(), sizes->BarWidthMm);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    painter.setBrush(Qt::black);
    const std::int32_t w = DrawBars(code, encoding, nullptr, 0, 0, 0, barWidth);
    const std::int32_t height = PrintPixels(printer.logicalDpiY(), sizes->HeightMm);
    const std::int32_t half = MmToPixelsY(printer, sizes->HeightMm * 0.5);
    DrawBars(code, encoding, &painter, W / 2 - w / 2, H / 2 - half, height, barWidth);
    return painter.end();
}

void TBarCodeForm::PrintButtonClick() {
    // The sizes and the page are checked before anything is asked or printed.
    const std::optional<PrintSizes> sizes = ReadPrintSizes();
    if (!sizes)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Without a system printer the label goes to a PDF file of the user's choice.
    const bool toFile = QPrinterInfo::defaultPrinter().isNull();
    if (toFile)
        printer.setOutputFormat(QPrinter::PdfFormat);
    if (!SizesFitPage(printer, *sizes))
        return;
    if (toFile) {
        const QString folder = Config.DataPath.isEmpty()
                                   ? Config.ProgramDir + QStringLiteral("Data")
                                   : Config.DataPath;
        const QString file = AppDialogs().SaveFileName(
            LanguageText(kMsgPrint), JoinPath(folder, QStringLiteral("Barcode.pdf")),
            QStringLiteral("PDF (*.pdf)"));
        if (file.isEmpty())
            return;
        printer.setOutputFileName(file);
    }
    PrintTo(printer);
}

QImage TBarCodeForm::ClipboardPicture() {
    const QString code = ZQICVal->text();
    const std::int32_t encoding = SelectedEncoding();
    const std::int32_t barWidth = ScreenBarWidth();
    std::int32_t w = DrawBars(code, encoding, nullptr, 0, 0, 0, barWidth);
    // Bars wider than a label are not drawn, as in the window's picture.
    const bool fits = w + 1 <= LabelWidthPixels(PictureDpi());
    if (!fits)
        w = -1;
    // The first bar begins one pixel left of the x it is drawn at: drawn at 1 in a picture one
    // wider than the measure, every bar keeps all of its columns.
    QImage picture(std::max(w + 1, 1), kClipboardHeight, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QString codeText;
    std::int32_t drawn = -1;
    if (fits) {
        QPainter painter(&picture);
        painter.setBrush(Qt::black);
        drawn = DrawBars(code, encoding, &painter, 1, 0, kClipboardHeight, barWidth, &codeText);
    }
    lblCode->setText(drawn < 1 ? LanguageText(kMsgFailure) : codeText);
    return picture;
}

void TBarCodeForm::ClipboardButtonClick() {
    // The width the picture takes must be one the user typed, never a default put in its place.
    const QString unit = (rbMm->isChecked() ? rbMm : rbPixel)->text();
    if (!PositiveSize(editBarWidth,
                      CaptionName(LineLabel) + QStringLiteral(" [") + unit + QLatin1Char(']')))
        return;
    QGuiApplication::clipboard()->setImage(ClipboardPicture());
}

void TBarCodeForm::lblCodeDblClick() {
    ++LabelClickCount;
    if (LabelClickCount >= kUnlockClicks)
        cmbEncoding->setEnabled(true);
}

bool TBarCodeForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lblCode && event->type() == QEvent::MouseButtonDblClick) {
        lblCodeDblClick();
        return true;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Only typed characters pass the filter; cursor and delete keys are no characters.
    if (text.size() != 1 || text.at(0) == QChar(0x7F))
        return QDialog::eventFilter(watched, event);
    const QChar entered =
        FilterSizeKey(text.at(0), edit->text(), rbMm->isChecked(), DecimalSeparator());
    if (entered.isNull())
        return true;
    if (entered != text.at(0)) {
        edit->insert(QString(entered));
        if (edit == editBarWidth)
            DrawBarcode();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ApplyBarCodeLanguageTexts() {
    if (BarCodeForm)
        BarCodeForm->ApplyLanguageTexts();
}

QImage BarcodePictureForPrint(const QString& code) {
    if (!BarCodeForm)
        BarCodeForm = new TBarCodeForm;
    BarCodeForm->ZQICVal->setText(code);
    BarCodeForm->DrawBarcode();
    return BarCodeForm->Picture;
}
