#include "app/online/MainLibraryHost.h"

#include "app/program/Brands.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/ProgramVersion.h"
#include "app/program/Trace.h"

#include <QAction>
#include <QToolButton>

TMainLibraryHost* MainLibraryHost = nullptr;

void TMainLibraryHost::SetOnlineControlsEnabled(bool enabled) {
    // While the link is open they stay the user's way offline; going offline applies the state.
    if (Window.OnlineActive)
        enabled = true;
    if (Window.Online1)
        Window.Online1->setEnabled(enabled);
    if (Window.OnlineButton)
        Window.OnlineButton->setEnabled(enabled);
}

void TMainLibraryHost::TraceStep(const QString& text) {
    ::TraceStep(text);
}

bool TMainLibraryHost::IsOnline() const {
    return Window.OnlineActive;
}

TLoadDLLSettings TMainLibraryHost::LoadDLLSettings() const {
    TLoadDLLSettings settings;
    settings.ProgramDir = Config.ProgramDir;
    settings.DllName = Config.DllName;
    settings.BrandIndex = BrandIndex;
    settings.BrandTitle = BrandTitle;
    settings.ProgVersion = ProgVersion;
    settings.LinkOption = Config.LinkOption;
    settings.PortName = Config.PortName;
    settings.LanguageCode = Config.LanguageCode;
    return settings;
}

void TMainLibraryHost::DllNameChanged(const QString& name) {
    Config.DllName = name;
}
