// The program as a remote client meets it: the main window with the single-turn type file, bound
// to the real device-link library for the device simulator, with its firmware window and its
// remote server listening on the LAN, as the start-up creates them.
#pragma once

#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "app/tools/FirmUpdForm.h"
#include "app/tools/FirmwareImage.h"
#include "app/tools/RemoteFirmwareWindow.h"
#include "app/tools/RemoteForm.h"
#include "tests/common/SimulatedDevice.h"
#include "tests/common/StartupTestSupport.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>

// Opens `window` for the simulator at `port`: the firmware window, then the remote form with its
// server started for `handshake`; after a wrong handshake the server reads nothing for `pause`.
inline void OpenRemoteWindow(std::unique_ptr<TMain>& window, ProgramDirScope& dir,
                             std::unique_ptr<TFirmUpdForm>& firmware, const QString& port,
                             const QByteArray& handshake, std::chrono::milliseconds pause) {
    CreateWindowWithTypeFile(window, dir,
                             QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"));
    ::Main = window.get();
    StartPrmFlags = 0;
    FirmwareImage = TFirmwareImage();
    ASSERT_TRUE(LoadLinkLibrary());
    Config.LinkOption = QStringLiteral("ZQ TCP/IP");
    Config.PortName = port;
    Config.RemoteHandshake = QString::fromLatin1(handshake);
    Config.ProgramQuitAcknowledge = false;
    firmware = std::make_unique<TFirmUpdForm>();
    FirmUpdForm = firmware.get();
    SetRemoteFirmwareWindow(&ProgramFirmwareWindow());
    window->CreateRemoteForm(0);
    RemoteForm->SelectMode(TRemoteMode::Lan);
    RemoteForm->Button1Click();
    ASSERT_TRUE(RemoteForm->Server().Active());
    RemoteForm->Server().SetTimes({std::chrono::seconds(10), pause});
    window->show();
}

// Offline, then the firmware window, the window and the library go, and the globals they set are
// reset.
inline void CloseRemoteWindow(std::unique_ptr<TMain>& window,
                              std::unique_ptr<TFirmUpdForm>& firmware) {
    SetRemoteFirmwareWindow(nullptr);
    if (window && window->OnlineActive)
        window->GoOffline();
    firmware.reset();
    FirmUpdForm = nullptr;
    CloseWindowAndLibrary(window);
    ::Main = nullptr;
    StartPrmFlags = 0;
    FirmwareImage = TFirmwareImage();
}
