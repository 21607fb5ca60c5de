// A remote client whose commands arrive while the program reads or writes all parameters: the
// real main window with its firmware window, the real device-link library, the device simulator
// over TCP and a client with a plain socket on a thread of its own. Nothing of the client runs
// inside the pass: its commands run after it, the pass is never broken off, and a firmware update
// started meanwhile writes every block once the read is done.
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmCombo.h"
#include "app/model/PrmList.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "app/tools/FirmUpdForm.h"
#include "app/tools/FirmwareImage.h"
#include "app/tools/RemoteFirmwareWindow.h"
#include "app/tools/RemoteForm.h"
#include "platform/Dialogs.h"
#include "tests/common/SimulatedDevice.h"
#include "tests/common/StartupTestSupport.h"
#include "tests/online/PassProbe.h"
#include "tests/tools/RemoteWindow.h"
#include "tests/tools/WireClient.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

const QByteArray kHandshake = "pass-wait-handshake-0815";
constexpr std::uint16_t kPreset = 0x0202; // LONG

// Scripted answers that note every box shown while a pass waited. A box can be kept open, its
// event loop running as a real box's does, until a condition holds (a user who answers late).
class PassDialogs : public ScriptedDialogs {
public:
    DialogButton Message(DialogKind kind, const QString& text, DialogButtons buttons,
                         const QString& caption) override {
        if (Recorder && Recorder->InPass)
            InsidePass << text;
        if (text == KeepOpen && OpenUntil) {
            QEventLoop loop;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                if (OpenUntil())
                    loop.quit();
            });
            poll.start(10);
            QTimer::singleShot(30000, &loop, &QEventLoop::quit);
            loop.exec();
            OpenUntil = nullptr;
        }
        return ScriptedDialogs::Message(kind, text, buttons, caption);
    }
    TPassRecorder* Recorder = nullptr;
    QStringList InsidePass;
    QString KeepOpen;
    std::function<bool()> OpenUntil;
};

class RemoteDuringPassTest : public ::testing::Test {
protected:
    // The simulator with `options`, the window online with its remote server and firmware window.
    void Start(const QStringList& options = {}) {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTL DLL are not built";
        const QString port = Simulator.StartOverTcp(
            QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"), options);
        ASSERT_FALSE(port.isEmpty()) << "the simulator named no link";
        // After a wrong handshake the server reads nothing for 0.3 s.
        ASSERT_NO_FATAL_FAILURE(OpenRemoteWindow(Window, Dir, Firmware, port, kHandshake, 300ms));
        Recorder = std::make_unique<TPassRecorder>(*Window);
        Boxes.Recorder = Recorder.get();
    }
    void TearDown() override {
        Boxes.Recorder = nullptr;
        Recorder.reset();
        CloseRemoteWindow(Window, Firmware);
        Simulator.Stop();
    }

    bool Cyclic() const {
        return Window->OnlineActive && !Window->Timer1Busy && !Window->ReadAllRequest &&
               !Window->WriteAllRequest && Window->OnlineMachine().LinkStatus == LinkState::Cyclic;
    }
    void GoOnline() {
        Window->OnlineButtonClick();
        ASSERT_TRUE(RunEventsUntil([&] { return Cyclic(); }, 60))
            << "state " << Window->OnlineMachine().LinkStatus;
        Boxes.History.clear();
        Recorder->PassLog.clear();
    }

    // Runs the program's event loop until `done` holds, while `client` runs on a thread of its
    // own. A pass that is still waiting 20 s after `client` has sent everything is ended by
    // closing the link (the test then fails on `Rescued`).
    void RunClient(const std::function<void()>& client, const std::function<bool()>& done,
                   int seconds) {
        std::atomic<bool> clientDone{false};
        std::atomic<bool> stop{false};
        std::thread clientThread([&] {
            client();
            clientDone = true;
        });
        std::thread watchdog([&] {
            while (!stop && !(Sent && Recorder->InPass))
                std::this_thread::sleep_for(5ms);
            const auto rescue = std::chrono::steady_clock::now() + 20s;
            while (!stop && Recorder->InPass && std::chrono::steady_clock::now() < rescue)
                std::this_thread::sleep_for(5ms);
            if (!stop && Recorder->InPass) {
                Rescued = true;
                DeviceLinkApi().DLLCloseComm();
            }
        });
        // Should the client give up, a firmware window it left open is closed, so that the
        // program's loop ends.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (clientDone && FirmUpdForm && FirmUpdForm->isVisible())
                FirmUpdForm->done(0);
        });
        guard.start(100);
        EXPECT_TRUE(RunEventsUntil(
            [&] {
                const bool finished = done();
                return clientDone && finished;
            },
            seconds))
            << Recorder->PassLog.join('|').toStdString() << " / "
            << Boxes.MessageTexts().join('|').toStdString();
        stop = true;
        watchdog.join();
        clientThread.join();
    }

    // On the client's thread: waits until the program's pass runs and the library is in `state`.
    bool WaitForPass(int state) const {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (Recorder->InPass && (DeviceLinkApi().DLLGetStatus() & 0xFF) == state)
                return true;
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }

    // The client's commands during a pass whose library state is `state`: a wrong handshake,
    // and 0.1 s later, in one write, the handshake, going offline with new delays and online
    // again. What came back: the handshake's answer and the two status replies.
    void WrongHandshakeThenOfflineAndOnline(int state, QStringList& answers) {
        WireClient client(RemoteForm->Server().Port());
        ASSERT_TRUE(client.Connected);
        Connected = true;
        ASSERT_TRUE(WaitForPass(state));
        client.Send("this-is-not-the-handshake");
        std::this_thread::sleep_for(100ms);
        client.SendRaw(RemoteCommand(kHandshake) + RemoteCommand("GoOffline:1000,1000-") +
                       RemoteCommand("GoOnline"));
        Sent = true;
        answers << QString::fromLatin1(client.Take(15));
        answers << TextOf(client.Reply(), RemoteTag::OnlineState);
        answers << TextOf(client.Reply(), RemoteTag::OnlineState);
    }

    // The client of WrongHandshakeThenOfflineAndOnline while `button` starts a pass as soon as
    // the client is connected; runs until the new link reads cyclically after two passes.
    void ClientDuringPass(QToolButton* button, int state, QStringList& answers) {
        bool clicked = false;
        RunClient([&] { WrongHandshakeThenOfflineAndOnline(state, answers); },
                  [&] {
                      if (Connected && RemoteForm->Server().HasClient() && !clicked) {
                          clicked = true;
                          button->click();
                      }
                      return Recorder->Passes().size() >= 4 && Cyclic();
                  },
                  90);
    }

    // `first` stands before `second` in the pass log.
    ::testing::AssertionResult Before(const QString& first, const QString& second) const {
        const qsizetype a = Recorder->PassLog.indexOf(first);
        const qsizetype b = Recorder->PassLog.indexOf(second, a < 0 ? 0 : a);
        if (a >= 0 && b > a)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << first.toStdString() << " before " << second.toStdString() << " in "
               << Recorder->PassLog.join('|').toStdString();
    }

    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    PassDialogs Boxes;
    std::unique_ptr<TMain> Window;
    std::unique_ptr<TFirmUpdForm> Firmware;
    std::unique_ptr<TPassRecorder> Recorder;
    std::atomic<bool> Connected{false};
    std::atomic<bool> Sent{false};
    std::atomic<bool> Rescued{false};
};

TEST_F(RemoteDuringPassTest, CommandsDuringASlowReadAllRunAfterItAndTheProgramComesBackOnline) {
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    const std::uint32_t links = Window->OnlineMachine().LinkChanges;
    // About four seconds for the read of all parameters.
    ASSERT_TRUE(SetSimulatorFaults(Simulator, "late:120*45"));
    QStringList answers;
    ASSERT_NO_FATAL_FAILURE(ClientDuringPass(Window->ReadAllButton, LinkState::ListRead, answers));

    EXPECT_FALSE(Rescued) << "the read of all parameters never ended";
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers.mid(0, 2), (QStringList{kRemoteConnectionOk, "Offline"}))
        << answers.join('|').toStdString();
    EXPECT_NE(answers[2], "Offline") << "the new link was opened";
    // The read ran to its end; the client's commands ran after it; the new link was read.
    EXPECT_TRUE(
        Before(QStringLiteral("read-all ended in 6"), QStringLiteral("Press Button OFFLINE")));
    EXPECT_TRUE(
        Before(QStringLiteral("Press Button OFFLINE"), QStringLiteral("Press Button ONLINE")));
    EXPECT_EQ(Recorder->PassText(),
              "read-all | read-all ended in 6 | read-all | read-all ended in 6");
    EXPECT_EQ(Window->OnlineMachine().LinkChanges, links + 2);
    EXPECT_EQ(Config.CmdDelayUs, 1000);
    EXPECT_TRUE(Boxes.History.isEmpty()) << Boxes.MessageTexts().join('|').toStdString();
}

TEST_F(RemoteDuringPassTest, CommandsDuringASlowWriteOpenNoBoxInsideItAndDoNotBreakItOff) {
    // The device takes three seconds to save.
    Start({QStringLiteral("--save-delay"), QStringLiteral("3000")});
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    const std::uint32_t links = Window->OnlineMachine().LinkChanges;
    TPrmCombo* row = PrmComboList->FindByPrmNo(kPreset);
    ASSERT_TRUE(row && row->ValueBox && row->ValueBox->lineEdit());
    row->ValueBox->lineEdit()->selectAll();
    for (const QChar ch : QStringLiteral("4711")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(row->ValueBox->lineEdit(), &press);
    }
    ASSERT_EQ(Window->ParameterState, 3) << "an edited value, not stored";
    // The user reads the success message until the client's commands have come: they run in
    // its event loop, inside the tick that wrote.
    Boxes.KeepOpen = LanguageText(171);
    Boxes.OpenUntil = [&] { return Window->OnlineMachine().LinkChanges >= links + 2; };
    QStringList answers;
    ASSERT_NO_FATAL_FAILURE(
        ClientDuringPass(Window->WriteAllButton, LinkState::ListWrite, answers));

    EXPECT_FALSE(Rescued) << "the write never ended";
    EXPECT_TRUE(Boxes.InsidePass.isEmpty()) << Boxes.InsidePass.join('|').toStdString();
    EXPECT_EQ(Boxes.MessageTexts(), QStringList{LanguageText(171)})
        << "the write was saved; going offline after it asks nothing: "
        << Boxes.MessageTexts().join('|').toStdString();
    ASSERT_EQ(answers.size(), 3);
    EXPECT_EQ(answers.mid(0, 2), (QStringList{kRemoteConnectionOk, "Offline"}))
        << answers.join('|').toStdString();
    EXPECT_NE(answers[2], "Offline") << "the new link was opened";
    EXPECT_TRUE(Before(QStringLiteral("write-all ended"), QStringLiteral("Press Button OFFLINE")));
    // The new link's first read of all parameters was not dropped by the tick that wrote.
    EXPECT_EQ(Recorder->PassText(), "write-all | write-all ended | read-all | read-all ended in 6");
    EXPECT_EQ(ReadIntegerValue(row->Item->DeviceValue, PrmType::Long), 4711);
    EXPECT_EQ(ReadIntegerValue(row->Item->PcValue, PrmType::Long), 4711);
    EXPECT_NE(Window->ParameterState, 3);
}

TEST_F(RemoteDuringPassTest, AFirmwareUpdateStartedDuringTheFirstReadAllWritesEveryBlock) {
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    constexpr quint32 kStart = 0x2000;
    QByteArray image(6000, '\0');
    int sum = 0;
    for (int i = 0; i < image.size(); ++i) {
        image[i] = static_cast<char>((i * 29 + 11) % 253);
        sum += static_cast<quint8>(image[i]);
    }
    // The link's search, identification and first read of all parameters answered late: the
    // first read takes about four seconds.
    ASSERT_TRUE(SetSimulatorFaults(Simulator, "late:120*60"));
    std::atomic<bool> duringReadAll{false};
    QString stream;
    QString ready;
    int lastBlock = -1;
    bool offline = false;
    const auto client = [&] {
        WireClient client(RemoteForm->Server().Port());
        ASSERT_TRUE(client.Connected);
        client.Send(kHandshake);
        ASSERT_EQ(client.Take(15), kRemoteConnectionOk);
        client.Send("GoOnline");
        client.Reply();
        std::this_thread::sleep_for(2s);
        ASSERT_TRUE(WaitForPass(LinkState::ListRead)) << "the first read of all did not come";
        duringReadAll = true;
        Sent = true;
        client.Send("SendStream:File=QSE58_R.bin,StartAdr=0x2000,Length=6000,CheckSum=" +
                    QByteArray::number(sum & 0xFFFF));
        stream = TextOf(client.Reply(), RemoteTag::Stream);
        client.SendRaw(image);
        ready = TextOf(client.Reply(), RemoteTag::Stream);
        client.Send("StartFirmware");
        offline = FirmwareWriteUntilOffline(client, 90, lastBlock);
    };
    RunClient(
        client, [&] { return !Window->Timer1Busy; }, 180);

    EXPECT_FALSE(Rescued) << "the read of all parameters never ended";
    EXPECT_TRUE(duringReadAll);
    EXPECT_EQ(stream, QStringLiteral("StreamHeader")) << stream.toStdString();
    EXPECT_EQ(ready, QStringLiteral("StreamReady")) << ready.toStdString();
    ASSERT_TRUE(offline) << "the write did not end; last block " << lastBlock;
    EXPECT_GT(lastBlock, 0) << "the client saw the write go on";
    EXPECT_TRUE(SimulatorMemory(Simulator, kStart, static_cast<int>(image.size())) == image)
        << "the device did not get every block";
    EXPECT_TRUE(Recorder->PassText().starts_with("read-all | read-all ended in 6"))
        << Recorder->PassText();
    EXPECT_FALSE(Boxes.MessageTexts().contains("Communication-Failure !!"))
        << Boxes.MessageTexts().join('|').toStdString();
    EXPECT_FALSE(FirmUpdForm->isVisible());
    EXPECT_TRUE(Window->isVisible());
}

// A parameter change and a memory read in one write of the client: the change raises a write for
// the next tick. The firmware window and its read wait for that write, so the value reaches the
// device before the read takes the link (and the window, once closed, the program offline).
TEST_F(RemoteDuringPassTest, ATransferAskedWhileAWriteIsPendingWaitsForTheWrite) {
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    QString header;
    bool offline = false;
    const auto client = [&] {
        WireClient client(RemoteForm->Server().Port());
        ASSERT_TRUE(client.Connected);
        client.Send(kHandshake);
        ASSERT_EQ(client.Take(15), kRemoteConnectionOk);
        Sent = true;
        client.SendRaw(RemoteCommand("PrmChange:514,4711") +
                       RemoteCommand("SendMemory:StartAdr=0x2000,Length=64") +
                       RemoteCommand("StartMemory"));
        client.Reply();
        header = TextOf(client.Reply(), RemoteTag::Memory);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!offline && std::chrono::steady_clock::now() < deadline) {
            client.Send("SendStatus");
            offline = TextOf(client.Reply(), RemoteTag::OnlineState) == "Offline";
            std::this_thread::sleep_for(20ms);
        }
    };
    RunClient(
        client, [&] { return !Window->Timer1Busy && !Window->OnlineActive; }, 90);

    EXPECT_FALSE(Rescued);
    EXPECT_EQ(header, QStringLiteral("MemoryHeader")) << header.toStdString();
    EXPECT_TRUE(offline) << "the read did not end";
    EXPECT_TRUE(Before(QStringLiteral("write-all ended"), QStringLiteral("Show FW-Update-Form")));
    const TPrmCombo* row = PrmComboList->FindByPrmNo(kPreset);
    ASSERT_TRUE(row && row->Item);
    EXPECT_EQ(ReadIntegerValue(row->Item->DeviceValue, PrmType::Long), 4711)
        << "the device was read back with the new value";
    EXPECT_FALSE(FirmUpdForm->isVisible());
}

// A client that sent its commands and closed while a slow read of all parameters held the
// program, and the next client who came meanwhile: once the pass is over the first one's commands
// run, in order, and then the next one is served.
TEST_F(RemoteDuringPassTest, AClientThatLeftDuringASlowReadAllLeavesTheSlotToTheNext) {
    Start();
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_NO_FATAL_FAILURE(GoOnline());
    // Every answer 0.2 s late: the read of all parameters takes several seconds.
    ASSERT_TRUE(SetSimulatorFaults(Simulator, "late:200"));
    const quint16 port = RemoteForm->Server().Port();
    QByteArray connection;
    QString state;
    bool clicked = false;
    RunClient(
        [&] {
            ASSERT_TRUE(WaitForPass(LinkState::ListRead));
            {
                WireClient first(port);
                ASSERT_TRUE(first.Connected);
                Connected = true;
                first.SendRaw(RemoteCommand(kHandshake) + RemoteCommand("GoOffline:1234,1000-"));
                std::this_thread::sleep_for(200ms);
            }
            std::this_thread::sleep_for(500ms);
            WireClient next(port);
            ASSERT_TRUE(next.Connected);
            next.SendRaw(RemoteCommand(kHandshake) + RemoteCommand("SendStatus"));
            Sent = true;
            connection = next.Take(15);
            state = TextOf(next.Reply(), RemoteTag::OnlineState);
        },
        [&] {
            if (!clicked) {
                clicked = true;
                Window->ReadAllButton->click();
            }
            return Recorder->Ended >= 1 && !Window->Timer1Busy;
        },
        90);

    EXPECT_FALSE(Rescued) << "the read of all parameters never ended";
    EXPECT_EQ(Recorder->Passes().value(0), QStringLiteral("read-all"));
    EXPECT_EQ(connection, QByteArray(kRemoteConnectionOk)) << connection.toHex().constData();
    // The first client's going offline ran, with its delays, before the next client's status.
    EXPECT_EQ(state, "Offline");
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_EQ(Config.CmdDelayUs, 1234);
    EXPECT_TRUE(
        Before(QStringLiteral("read-all ended in 6"), QStringLiteral("Press Button OFFLINE")));
}

} // namespace
