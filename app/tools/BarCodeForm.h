// The barcode label window: the device's identification code as a one-dimensional barcode, shown,
// printed centred on a page and copied to the clipboard. The encoding and drawing rules live in
// Barcode.h; this window reads its edits, calls them and shows the result.
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QPrinter;
class QPushButton;
class QRadioButton;
class QScrollArea;

class TBarCodeForm : public QDialog {
    Q_OBJECT
public:
    explicit TBarCodeForm(QWidget* owner = nullptr);
    ~TBarCodeForm() override;

    // Draws the code into `Image` and sets `lblCode`.
    void DrawBarcode();
    // The encoding number of the selected item of `cmbEncoding`.
    std::int32_t SelectedEncoding() const;
    // The width of the narrowest bar on screen in pixels, from `editBarWidth` and the unit.
    std::int32_t ScreenBarWidth() const;
    // A new screen width or unit: refused with a message, and the last width and unit taken
    // back, when the bars would be wider than a label; the picture is drawn either way.
    void ScreenBarWidthChange();
    // The print sizes of the two print edits in millimetres.
    struct PrintSizes {
        double BarWidthMm = 0;
        double HeightMm = 0;
    };
    // The print sizes, each a number above 0; an edit that holds anything else is refused with
    // message 39, its caption and its text, and nothing is returned.
    std::optional<PrintSizes> ReadPrintSizes();
    // Whether bars of `sizes` fit the page of `printer` (the whole sheet): wider bars are refused
    // with a message naming the widest print width, a height above the page's with message 39.
    bool SizesFitPage(QPrinter& printer, const PrintSizes& sizes);
    // Prints the bars centred on the page of `printer`, which must not be printing yet; message
    // 216 when it is. Sizes that are no numbers and bars that do not fit the page are refused as
    // above. False when nothing was printed.
    bool PrintTo(QPrinter& printer);
    // The picture the clipboard takes: the bars only, 100 pixels high, as wide as the bars; bars
    // wider than a label are not drawn.
    QImage ClipboardPicture();
    // The captions of the message table.
    void ApplyLanguageTexts();

    void FormShow();
    void ZQICValChange();
    void cmbEncodingChange();
    void PrintButtonClick();
    void ClipboardButtonClick();
    void lblCodeDblClick();

    QLineEdit* ZQICVal = nullptr;
    QComboBox* cmbEncoding = nullptr;
    QLabel* lblCode = nullptr;
    QLineEdit* editBarWidth = nullptr;
    QRadioButton* rbPixel = nullptr;
    QRadioButton* rbMm = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QLabel* Image = nullptr;
    QLineEdit* editPrnBarWidth = nullptr;
    QLineEdit* editBarcodeHeight = nullptr;
    QPushButton* PrintButton = nullptr;
    QPushButton* ClipboardButton = nullptr;
    // Captions: the screen and print line widths, the height and the encoding.
    QLabel* LineLabel = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label2 = nullptr;

    // The picture `Image` shows.
    QImage Picture;
    // The screen width and unit last taken, which a refused width returns to.
    QString AcceptedBarWidth = QStringLiteral("1");
    bool AcceptedMm = false;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The number in `edit` when it is one above 0; otherwise message 39 with `caption` and the
    // edit's text, and nothing.
    std::optional<double> PositiveSize(const QLineEdit* edit, const QString& caption);
};

// Double-clicks on the code label since program start; from the eleventh on the encoding list is
// enabled.
extern std::int32_t LabelClickCount;

// The instance the start-up form list creates.
extern TBarCodeForm* BarCodeForm;
// The window's captions of the message table, when it exists; the main window calls this with its
// own.
void ApplyBarCodeLanguageTexts();
// The barcode of `code` as the parameter print takes it: the window's picture after its code text
// became `code` and the picture was drawn. The window is created when it does not exist yet.
QImage BarcodePictureForPrint(const QString& code);
