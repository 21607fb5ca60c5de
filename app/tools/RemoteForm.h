// The remote-control window: switches the server off, to "LAN" or to "Internet" and shows the
// PC's address. The server itself is `TRemoteServer`; what it does in the program goes through
// the main window's `TRemoteActions` (MainRemote.cpp).
#pragma once

#include "app/tools/RemoteServer.h"

#include <QDialog>
#include <cstdint>
#include <memory>

class GraphicBuffers;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// What the remote client needs of the firmware window. The window installs its own; without
// one, nothing that needs it is started and the window does not open.
class TRemoteFirmwareWindow {
public:
    virtual ~TRemoteFirmwareWindow() = default;
    // A write or read of the window is under way.
    virtual bool TransferRunning() const { return false; }
    virtual void StartWrite() {}
    virtual void StartRead() {}
    virtual int Progress() const { return 0; }
    // The window's read fields take the client's range.
    virtual void SetReadRange(std::int32_t start, std::int32_t length) {
        (void)start;
        (void)length;
    }
    // The window may be shown now: no other modal window of the program waits for the user.
    virtual bool CanOpenNow() const { return true; }
    // The window is shown (by the client or by the user).
    virtual bool IsShown() const { return false; }
    // Shows the window modally in remote mode, hiding the main window meanwhile; false when
    // there is no window.
    virtual bool OpenRemote() { return false; }
};
// Installs the firmware window's side (not owned); null: none.
void SetRemoteFirmwareWindow(TRemoteFirmwareWindow* window);
TRemoteFirmwareWindow& RemoteFirmwareWindow();

// The program's graph buffers (not owned): those installed, else the main window's.
void SetProgramGraphicBuffers(GraphicBuffers* buffers);
GraphicBuffers* ProgramGraphicBuffers();

// The server's settings from the configuration: handshake, outside programs, limits.
TRemoteSettings RemoteSettingsFromConfig();

// The "Internet" label of the connection-state flags (0x01 modem, 0x02 LAN, 0x04 proxy, 0x40
// configured); "(not configured)" when 0x40 is clear.
QString InternetLabelText(unsigned flags);
// The flags of the PC's running interfaces in the same form.
unsigned ConnectedStateFlags();

class TRemoteForm : public QDialog {
public:
    // `port` is where the server listens while on; tests pass 0 for a free one.
    TRemoteForm(TRemoteActions& actions, TRemoteSettings settings, quint16 port = kRemotePort,
                QWidget* parent = nullptr);
    ~TRemoteForm() override;

    // "OK": switches the server to the selected mode and closes the form.
    void Button1Click();
    void SetServerActive(bool on);
    int32_t RemoteFlags() const;
    void ShowRemoteButton();
    // The selected mode; the start switches select before they press "OK".
    TRemoteMode SelectedMode() const;
    void SelectMode(TRemoteMode mode);

    TRemoteServer& Server() { return *Server_; }
    bool RemoteServerActive = false;

    QRadioButton* NoRemoteButton = nullptr;
    QRadioButton* LanButton = nullptr;
    QRadioButton* InternetButton = nullptr;
    QLabel* INetLabel = nullptr;
    QGroupBox* IpInfo = nullptr;
    QLabel* IP_Adr = nullptr;
    QLabel* Host_Name = nullptr;
    QPushButton* OkButton = nullptr;

protected:
    void showEvent(class QShowEvent* event) override;

private:
    void FormActivate();

    TRemoteActions& Actions_;
    quint16 Port_;
    std::unique_ptr<TRemoteServer> Server_;
};

// The program's remote-control window, created with the other forms; null before.
extern TRemoteForm* RemoteForm;
