// The program as a remote client meets it: the main window with the single-turn type file, bound
// to the real device-link library for the device simulator, with its firmware window and its
// remote server listening on the LAN, as the start-up creates them.
#pragma once

#include "app/online/DeviceLinkApi.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "app/tools/FirmUpdForm.h"
#include "app/tools/FirmwareImage.h"
#include "app/tools/RemoteFirmwareWindow.h"
#include "app/tools/RemoteForm.h"
#include "tests/common/SimulatedDevice.h"
#include "tests/common/StartupTestSupport.h"
#include "tests/tools/WireClient.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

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

// A remote client's script on a thread of its own while the program's event loop runs on the
// test's thread. The script stops at `Checkpoint`(n) until `onCheckpoint`(n) has run on the
// program's thread.
class TClientScript {
public:
    void Run(const std::function<void()>& script,
             const std::function<void(int)>& onCheckpoint = {}) {
        std::atomic<bool> done{false};
        std::thread client([&] {
            script();
            done = true;
        });
        // Should the script end early, a window it left open is closed so that the loop ends.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (done && FirmUpdForm && FirmUpdForm->isVisible())
                FirmUpdForm->done(0);
        });
        guard.start(100);
        while (!done) {
            RunEventsUntil([&] { return done || Requested != Acknowledged; }, 600);
            const int requested = Requested;
            if (requested != Acknowledged) {
                if (onCheckpoint)
                    onCheckpoint(requested);
                Acknowledged = requested;
            }
        }
        client.join();
    }
    // On the client's thread: waits until the program's thread has handled checkpoint `n`.
    void Checkpoint(int n) {
        Requested = n;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (Acknowledged != n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

private:
    std::atomic<int> Requested{0};
    std::atomic<int> Acknowledged{0};
};

// The window with its remote server and firmware window for the device simulator, which a test
// starts with `StartWindow`; both go at the end of the test.
class RemoteSimulatorTest : public ::testing::Test {
protected:
    // The simulator with `arguments` (its type file first), then the window for the link it
    // names, with the remote server for `handshake`. Skips the test when they are not built.
    void StartWindow(const QStringList& arguments, const QByteArray& handshake) {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        const QString port = Simulator.Start(arguments);
        ASSERT_FALSE(port.isEmpty()) << "the simulator named no link";
        // The pauses after a wrong handshake are short for the tests.
        ASSERT_NO_FATAL_FAILURE(OpenRemoteWindow(Window, Dir, Firmware, port, handshake,
                                                 std::chrono::milliseconds(50)));
    }
    // The simulator of the single-turn type file over TCP.
    void StartWindowOverTcp(const QByteArray& handshake) {
        StartWindow(QStringList{QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ")} +
                        SimulatorLinkArguments(false),
                    handshake);
    }
    void TearDown() override {
        CloseRemoteWindow(Window, Firmware);
        Simulator.Stop();
    }

    static int LibraryState() { return DeviceLinkApi().DLLGetStatus() & 0xFF; }
    // The program rests in `state` as the online timer has seen it, outside its ticks.
    bool Resting(int state) const {
        return Window->OnlineActive && !Window->Timer1Busy && !Window->ReadAllRequest &&
               !Window->WriteAllRequest && LibraryState() == state &&
               Window->OnlineMachine().LastLinkStatus == state &&
               Firmware->GetFirmwareState() == FirmwareStep::Idle;
    }

    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    std::unique_ptr<TMain> Window;
    std::unique_ptr<TFirmUpdForm> Firmware;
    TClientScript ClientScript;
};

// On the client's thread, after "StartFirmware": asks for the write's progress and the status
// until the program is offline (the window closes when the write is done) or `seconds` have
// passed. The highest block number the progress named is kept in `lastBlock`.
inline bool FirmwareWriteUntilOffline(WireClient& client, int seconds, int& lastBlock) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        client.Send("SendFWStatus");
        const QString progress = TextOf(client.Reply(), RemoteTag::FirmwareWrite);
        if (progress.startsWith(QLatin1String("Write FW-Block - Nr : ")))
            lastBlock = std::max(lastBlock, progress.mid(22).toInt());
        client.Send("SendStatus");
        if (TextOf(client.Reply(), RemoteTag::OnlineState) == "Offline")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
