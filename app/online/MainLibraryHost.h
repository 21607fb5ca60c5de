// The main window's side of the library binding, for the library-loading forms: the online
// controls, the trace list, the online flag and the configuration values they show.
#pragma once

#include "app/program/LoadDLL.h"

class TMain;

class TMainLibraryHost : public LoadDLLHost {
public:
    explicit TMainLibraryHost(TMain& window) : Window(window) {}

    // The online controls (`Online1`, `OnlineButton`) are found by name: they belong to the part
    // of the main window that goes online, and one not created yet is passed over. While the link
    // is open they stay enabled, so that the user can always go offline.
    void EnableOnlineFunctions() override { SetOnlineControlsEnabled(true); }
    void DisableOnlineFunctions() override { SetOnlineControlsEnabled(false); }
    void TraceStep(const QString& text) override;
    bool IsOnline() const override;
    TLoadDLLSettings LoadDLLSettings() const override;
    void DllNameChanged(const QString& name) override;

private:
    void SetOnlineControlsEnabled(bool enabled);
    TMain& Window;
};

// The host of the forms created at start-up; lives as long as the main window.
extern TMainLibraryHost* MainLibraryHost;
