// The firmware window: writes a connected device's firmware (after a security copy of the old
// one), reads it back, verifies it and writes the device's article, serial and ZQIC numbers.
// Every long operation is one library call started here; the main window's online timer polls
// the link and calls the completion steps below by `FirmwareState`. The image, the read buffer
// and the device block are the globals of FirmwareImage.h; the library keeps pointers into them
// until the transfer is done, so nothing here reallocates them while `FirmwareState` is not 0.
#pragma once

#include "app/program/PageBuilder.h"

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

// `FirmwareState`: the step of the running operation.
namespace FirmwareStep {
inline constexpr std::uint8_t Idle = 0;
inline constexpr std::uint8_t BlockRead = 1;
inline constexpr std::uint8_t DeviceBlockRead = 2;
inline constexpr std::uint8_t DeviceBlockBeforeWrite = 3;
inline constexpr std::uint8_t SecurityCopyRead = 4;
inline constexpr std::uint8_t FirmwareWrite = 5;
inline constexpr std::uint8_t DeviceBlockBeforeVerify = 6;
inline constexpr std::uint8_t VerifyRead = 7;
} // namespace FirmwareStep

// The remark handed to the library: at most this many Windows-1252 bytes.
inline constexpr int kMaxRemarkBytes = 10;

class TFirmUpdForm : public QDialog, public TPageViews {
public:
    explicit TFirmUpdForm(QWidget* parent = nullptr);
    ~TFirmUpdForm() override;

    // Online timer side
    std::uint8_t GetFirmwareState() const { return FirmwareState; }
    void SetFirmwareState(std::uint8_t state) { FirmwareState = state; }
    void ClearFirmwareState() { FirmwareState = FirmwareStep::Idle; }
    // Start, length, checksum and date of `DeviceBlock` into the read fields; the information box
    // only when the user asked for the block.
    void ShowDeviceBlock(bool tellUser = false);
    void StartSecurityCopyRead();
    void StartFirmwareWrite();
    void StartVerifyRead();
    // The device block of a write has arrived: show it and read the security copy.
    void ShowDeviceBlockThenSecurityCopyRead();
    void CompareFirmware(bool showList);
    bool IsRemoteMode() const { return FirmwareRemoteMode; }
    void SetRemoteMode(bool remote) { FirmwareRemoteMode = remote; }
    bool IsBinImage() const;
    void SetBinImage(bool bin);
    // Completions by link status (see the online timer).
    void HideTransferDisplay();
    void LinkFailure();
    // The program has gone offline, whatever took it there: a transfer under way has lost its
    // link, so the window leaves its step and closes as after a lost link.
    void LinkGone();
    void WriteDone();
    void VerifyReadDone();
    void BlockReadDone();
    void DeviceBlockDone();
    void SetProgress(std::int32_t position);
    std::int32_t SerialNumberToWrite() const;
    void ArticleSerialWriteDone();
    void ZqicWriteDone();

    // Published handlers
    void FormActivate();
    // False keeps the window open.
    bool FormClose();
    void WriteFWButtonClick();
    void ReadFWButtonClick();
    void ReadFieldChange();
    void DeviceBlockButtonClick();
    void VerifyFWButtonClick();
    void VerifyWithFileButtonClick();
    void HideButtonClick();
    void ListBox1DblClick();
    void HexButtonClick();
    void Image2Click();
    void WriteSNoButtonClick();
    void SetZQICButtonClick();
    void SaveOptionsButtonClick();
    void UseSecCopyCheckBoxClick();
    // A security copy picked from the list the check box showed.
    void ListBox1Click();
    void Timer1Timer();
    // "Open File": a "*.BIN" or "*.TAB" image chosen and loaded.
    void OpenLinTabButtonClick();
    // "Save Selected Blocks": the bytes of the last read into a file.
    void SaveButtonClick();
    // A new start address for the image, while the start label offers it ("Edit").
    void StartLabelDblClick();
    // "Select GraficOptions": the bytes of the last read charted as graphic 1 of the main window.
    void GrafSelButtonClick();

    // The graphic export's choice (data type code 2..7, bytes per value, byte order).
    std::int32_t GraphicExportType = 2;
    std::int32_t GraphicExportWidth = 1;
    bool GraphicExportMsbFirst = true;

    // TPageViews: the type file's firmware steps.
    void ShowFirmwareFileNotLoaded(const QString& text) override;
    void ShowFirmwareStartAddress(const QString& text) override;
    bool LoadFirmwareImage(const TTypeFileSettings& settings) override;

    // Controls (object names as the fields)
    QLabel* ZQPicture = nullptr;
    QLabel* Image2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QPushButton* HideButton = nullptr;
    QWidget* Panel2 = nullptr;
    QLineEdit* StartReadAdr = nullptr;
    QLineEdit* ReadLength = nullptr;
    QPushButton* ReadFWButton = nullptr;
    QPushButton* DeviceBlockButton = nullptr;
    QPushButton* VerifyFWButton = nullptr;
    QPushButton* VerifyWithFileButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* GrafSelButton = nullptr;
    QWidget* Panel1 = nullptr;
    QCheckBox* UseSecCopyCheckBox = nullptr;
    QLineEdit* StartLabel = nullptr;
    QLabel* EndLabel = nullptr;
    QLabel* CheckSumLabel = nullptr;
    QPushButton* HexButton = nullptr;
    QPushButton* OpenLinTabButton = nullptr;
    QPushButton* SaveOptionsButton = nullptr;
    QLabel* FileCaption = nullptr;
    QLabel* FileNameLabel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* StatusText = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Image5 = nullptr;
    QLabel* RemarksLabel = nullptr;
    QLineEdit* EditRemark = nullptr;
    QPushButton* WriteFWButton = nullptr;
    QWidget* Panel3 = nullptr;
    QLineEdit* ArticleNoEdit = nullptr;
    QLineEdit* SerialNoEdit = nullptr;
    QPushButton* WriteSNoButton = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLineEdit* EditZQIC = nullptr;
    QPushButton* SetZQICButton = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void CreateControls();
    void StartBlockRead();
    void StartDeviceBlockRead();
    void ShowProgress(std::int32_t maximum);
    void EnableReadButtons(bool withFileVerify);
    void ShowImageLabels();
    // The device's security copies into the list (shown only for a choice); true when one of
    // them can be used.
    bool ListCopies();
    // The file label after a load from a file: the path, shortened in its middle to fit.
    void ShowImagePath();
    // An image received from the remote client, kept as a file of the device directory that the
    // type file names from now on.
    void StoreRemoteFirmware();
    // Closes the window from a completion step (no question: the operation is over).
    void CloseWindow();
    std::int32_t BlockSize() const;

    std::uint8_t FirmwareState = FirmwareStep::Idle;
    bool FirmwareRemoteMode = false;
    // Kept for the library from the start of a write until it reports the write done.
    std::array<std::uint8_t, kMaxRemarkBytes + 1> FirmwareRemark{};
    bool Closing = false;
};

extern TFirmUpdForm* FirmUpdForm;
// Shows `FirmUpdForm` modally with `main` hidden meanwhile, and `main` again once the window has
// closed; either may be gone by then.
void ShowFirmwareWindowModal(QWidget* main);
// Clicks on the brand picture since start (the service view from the sixth on).
extern std::int32_t ImageClickCount;
