// The firmware window as the remote client drives it: the client's write, read and read range go
// to the program's `TFirmUpdForm` through the handlers its buttons use, and the window is shown
// modally in remote mode with the main window hidden, as the firmware button shows it.
#pragma once

#include "app/tools/RemoteForm.h"

class TFirmUpdRemoteWindow : public TRemoteFirmwareWindow {
public:
    // A transfer of the window runs (its step is not idle).
    bool TransferRunning() const override;
    // The client's write and read run only in the shown window, which is the client's from then
    // on (remote mode): its steps ask nobody and its end closes it, as for a window the client
    // opened. The read is a read of the range in the read fields, also when the read button
    // offers the view of a read shown before.
    void StartWrite() override;
    void StartRead() override;
    int Progress() const override;
    // "0x" and at least four hexadecimal digits in the window's read fields.
    void SetReadRange(std::int32_t start, std::int32_t length) override;
    // Shows the window in remote mode and returns once it has closed. A window that is already
    // shown takes remote mode and its activation runs again, as a modal window cannot be shown
    // a second time.
    // No modal window but this one is shown.
    bool CanOpenNow() const override;
    bool IsShown() const override;
    bool OpenRemote() override;
};

// The program's one instance, working on the window `FirmUpdForm` holds at the time of each call.
TFirmUpdRemoteWindow& ProgramFirmwareWindow();
