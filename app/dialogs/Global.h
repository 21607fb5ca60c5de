// The settings dialog: port, link option, language and automatic loading of the last parameter
// file, the summary of the other settings with its option flags, and the survey of the serial
// ports and USB-HID devices present. Language, port and link option wait for the save button;
// everything else is written to the configuration file at once. The rules live in
// SettingsSummary and SerialPorts; the handlers here read the controls and show the result.
#pragma once

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

class TGlobal : public QDialog {
    Q_OBJECT
public:
    // Runs `FormCreate`: the serial ports are listed now (message 166 when there is none).
    explicit TGlobal(QWidget* parent = nullptr);
    ~TGlobal() override;

    void FormCreate();
    // On a screen of more than 96 pixels per inch the form's text is scaled by 96/dpi, so that the
    // form keeps its proportions as the system enlarges it.
    void ScaleForDpi(int dpi);
    // Shows the dialog's current state; runs whenever the dialog is shown.
    void FormActivate();
    void ComboBox1Change();
    void ComboBox2Change();
    void ComboBox3Change();
    void SpeichernClick();
    // False keeps the dialog open (unsaved changes, and the user did not answer Yes).
    bool FormClose();
    void AutoLoadCheckBoxClick();
    void SpeedButton2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void SpeedButton1Click();
    void ListBox1DblClick();
    void CheckListBox1Click();

    // Clears both lists and fills them with the summary's number lines and option flags.
    void BuildSettingsSummary();
    void ToggleInfoView();
    void UpdateCommPortList();
    // Adapter check with the dialog's side of taking the adapter's port (true: go on).
    bool CheckUsbAdapterPort();
    void SelectComPort(const QString& port);
    void SelectListedComPort(const QString& port);
    void SetHidAddress(const QString& address);
    // The current parameter file in `ActOptionFile`: the full name shortened to the field's width
    // less `margin` pixels, the full name as hint. The field has its final width only once the
    // dialog is shown, so the name is shortened again then.
    void ShowOptionFile(const QString& fullName, int margin);
    // The last file chosen was not for the current device: "---".
    void ShowNoOptionFile();

    // What the buttons lead to outside this dialog. The open-file button runs the main window's
    // open button when nothing else is set; a button without a target is hidden (the type-file
    // viewer's button, which carries the brand logo, is disabled instead).
    std::function<void()> ShowDirectories;    // BitBtn1: the directories dialog
    std::function<void()> OpenParameterFile;  // SpeedButton2
    std::function<void()> ShowTypeFileViewer; // BitBtn3, service mode only

    bool SettingsChanged = false;
    int32_t InfoViewMode = 0; // 1 port and HID survey, 2 settings summary

    QGroupBox* GroupBox3 = nullptr; // port
    QComboBox* ComboBox1 = nullptr;
    QLabel* COMPortLabel = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QLineEdit* EditTCPIP = nullptr;
    QGroupBox* GroupBox2 = nullptr; // language
    QComboBox* ComboBox2 = nullptr;
    QLabel* LanguageLabel = nullptr;
    QLabel* Image2 = nullptr;
    QGroupBox* GroupBox1 = nullptr; // link option
    QComboBox* ComboBox3 = nullptr;
    QLabel* DLLOptionLabel = nullptr;
    QGroupBox* GroupBox4 = nullptr; // parameter file
    QCheckBox* AutoLoadCheckBox = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* ActOptionFile = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QPushButton* Speichern = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QListWidget* CheckListBox1 = nullptr;
    QList<QPixmap> ImageList1; // language flags in the order of ComboBox2
    QList<QPixmap> ImageList3; // brand logos by brand row

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    // The port, address or survey controls for link option `index` (-1: none selected).
    void ShowPortControls(int index);
    void ShowLanguageFlag(const QString& code);
    void ApplyLanguageCaptions();
    void MarkChanged();
    void FollowZQICReading();
    bool InSettingsView() const;
    void ShowSettingsView();
    void ElideOptionFile();

    QString OptionFileFullName; // empty while the field shows "---" or nothing
    int OptionFileMargin = 0;
    QSize SettingsViewSize; // the settings view's size when the lists last replaced it
};

// The dialog, created with the forms at start-up.
extern TGlobal* Global;

// Brand row `row`'s logo: its title in a coloured badge of 110 by 34 pixels, drawn with `scale`
// device pixels per pixel (a print wants more than a screen).
QPixmap BrandLogo(int row, qreal scale = 1);

// Logo `BrandIndex` of the dialog's brand logos (`ImageList3`), which the program-information box
// and the firmware window show; an empty picture without the dialog.
QPixmap SettingsBrandLogo();

// What going online and the main window's menu ask of the dialog. Without a dialog the adapter
// check still runs against the configuration.
bool CheckUsbAdapterPortForOnline();
void ShowSettingsDialog();
