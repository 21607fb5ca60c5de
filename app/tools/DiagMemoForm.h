// The diagnostic-memory window: reads the device's record of events (32-byte blocks at memory
// address 0, their count in parameter 0x8070) with the library's memory read, then offers the hex
// view and the save as a diagnostic-memory file (".DMF").
#pragma once

#include "app/files/ParameterFile.h"
#include "app/tools/FirmwareImage.h"
#include "app/tools/HexLines.h"

#include <QByteArrayView>
#include <QDialog>
#include <cstdint>
#include <functional>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;

inline constexpr std::uint16_t kDiagMemoryLengthParameter = 0x8070;
inline constexpr std::int32_t kDiagMemoryBlockBytes = 32;

class TDiagMemoForm : public QDialog {
    Q_OBJECT
public:
    explicit TDiagMemoForm(QWidget* owner = nullptr);
    ~TDiagMemoForm() override;

    void FormActivate();
    // Reads the memory and waits for the end, with the message loop running. The read counts as
    // done only when the library reached its end: the read-done state, or every block counted.
    void StartButtonClick();
    void ShowHexButtonClick();
    void SaveButtonClick();

    // The bytes of the memory read last: blocks x 32.
    std::int32_t MemoryLength() const;
    std::uint8_t MemoryByte(std::int32_t i) const;
    QByteArrayView Memory() const;
    // A read is running. Closing the window meanwhile gives the read up: the link is taken
    // offline, so that the library writes nothing more into the buffer.
    bool Reading() const { return ReadRunning; }
    // The last read reached its end.
    bool ReadComplete() const { return Complete; }

    // The memory read last, with room for the library's whole blocks.
    TDeviceReadBuffer DiagMemoryBuffer;

    // The hex view of the memory, modal; by default `ShowHexEditView`.
    std::function<void(QWidget* owner, const THexRange& range)> ShowHexView;

    QProgressBar* ProgressBar = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr; // "Length Diagnostic-Memory :", the result after a read
    QLabel* DiagMemoLength = nullptr;
    QLabel* Label2 = nullptr; // "( x 32 Byte )"
    QPushButton* StartButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* ShowHexButton = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Ends the link of a read that is given up; the library's thread has ended on return.
    void GiveUpRead();

    bool ReadRunning = false;
    bool Complete = false;
    bool CloseRequested = false; // Escape or the close box while a read runs
};

// The instance the start-up form list creates.
extern TDiagMemoForm* DiagMemoForm;

// The diagnostic-memory window is the active form: a parameter-file save writes a ".DMF".
bool DiagMemoWindowActive();
// Appends the memory block of the window's last complete read to the saved file.
void WriteDiagMemoFile(const QString& fileName);

// The parameter-file hooks of the diagnostic memory; blocks that other parts install derive from
// this class to keep the ".DMF" save.
class TDiagMemoryFileBlocks : public TParameterFileBlocks {
public:
    void WriteDiagMemory(const QString& fileName) override { WriteDiagMemoFile(fileName); }
    bool DiagMemoryWindowActive() const override { return DiagMemoWindowActive(); }
};
