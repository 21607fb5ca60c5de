// The choice of how a block read from the device memory is charted: the data type of its values
// (width and sign), the byte order and the title of the graphic. "OK" hands the choice to the
// firmware window, which fills graphic 1 of the main window's graphics with the values.
#pragma once

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QRadioButton;
class TFirmUpdForm;

class TGrafSelectFrm : public QDialog {
public:
    // `target` takes the choice at "OK" (not owned; also the parent).
    explicit TGrafSelectFrm(TFirmUpdForm* target);

    // The default title: "GrafTest_" and today's date as file names carry it.
    void FormCreate();
    // "OK": the data type, its width and the byte order into the firmware window; the window
    // closes with the result OK.
    void Button1Click();

    QRadioButton* ByteButton = nullptr;
    QRadioButton* WordButton = nullptr;
    QRadioButton* DWordButton = nullptr;
    QRadioButton* CharButton = nullptr;
    QRadioButton* ShortButton = nullptr;
    QRadioButton* LongButton = nullptr;
    QLineEdit* GrafTitle = nullptr;
    QRadioButton* MsbFirstButton = nullptr;
    QRadioButton* LsbFirstButton = nullptr;
    class QPushButton* Button1 = nullptr;

private:
    TFirmUpdForm* Target;
};

// The program's instance, made with the firmware window; null before.
extern TGrafSelectFrm* GrafSelectFrm;
