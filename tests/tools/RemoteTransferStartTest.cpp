// When a remote client's transfer starts: the real main window with its firmware window, the real
// device-link library against the device simulator and a client with a plain socket on a thread
// of its own. A start runs once the library has identified the device and rests (cyclic reading
// or the done state of the user's own transfer); during the link search it waits and the search
// goes on; offline nothing starts and nothing stays marked running.
#include "app/model/LanguageTable.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/tools/FirmUpdForm.h"
#include "app/tools/FirmwareImage.h"
#include "app/tools/RemoteForm.h"
#include "platform/Dialogs.h"
#include "tests/common/SimulatedDevice.h"
#include "tests/common/StartupTestSupport.h"
#include "tests/online/PassProbe.h"
#include "tests/tools/RemoteWindow.h"
#include "tests/tools/WireClient.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QByteArray kHandshake = "transfer-start-handshake-42";
// The read the client asks for: the device memory's event records and what follows them.
constexpr int kReadLength = 256;
const QByteArray kMemoryRequest = "SendMemory:StartAdr=0,Length=256";

class RemoteTransferStartTest : public RemoteSimulatorTest {
protected:
    // The simulator with `arguments` after its type file, the window with its remote server and
    // firmware window for the link the simulator names.
    void Start(const QStringList& arguments, const QString& linkOption) {
        ASSERT_NO_FATAL_FAILURE(StartWindow(
            QStringList{QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ")} + arguments,
            kHandshake));
        Config.LinkOption = linkOption;
    }

    void GoOnlineUntilCyclic() {
        Window->OnlineButtonClick();
        ASSERT_TRUE(RunEventsUntil([&] { return Resting(LinkState::Cyclic); }, 60))
            << "state " << LibraryState() << " / "
            << Dialogs.MessageTexts().join('|').toStdString();
    }

    // On the client's thread: asks for the status until it reads `state` (tag 171); false after
    // `seconds`. Every state read on the way is noted in `seen`.
    static bool StatusUntil(WireClient& client, const QString& state, int seconds,
                            QStringList* seen = nullptr) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            client.Send("SendStatus");
            const QString now = TextOf(client.Reply(), RemoteTag::OnlineState);
            if (seen && (seen->isEmpty() || seen->back() != now))
                *seen << now;
            if (now == state)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // On the client's thread: the memory the client asked for, once the read has ended the link.
    static QByteArray FetchMemory(WireClient& client) {
        client.Send("SendMemStatus");
        client.Reply();
        client.Send("TransferMemory");
        return client.Take(kReadLength);
    }
};

// The user's own step in the firmware window leaves the library in a done state; a remote memory
// read then runs on that link and is answered.
TEST_F(RemoteTransferStartTest, AMemoryReadAfterTheUsersOwnStepInTheWindowRunsAndIsAnswered) {
    Start(SimulatorLinkArguments(false), SimulatorLinkOption(false));
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case {
        const char* Name;
        std::function<void(TFirmUpdForm&)> Step;
        int DoneState;
    };
    const Case cases[] = {
        {"device block read", [](TFirmUpdForm& form) { form.DeviceBlockButtonClick(); },
         LinkState::ReadDone},
        {"article and serial number write",
         [](TFirmUpdForm& form) {
             form.ArticleNoEdit->setText(QStringLiteral("12345-678"));
             form.SerialNoEdit->setText(QStringLiteral("42"));
             form.WriteSNoButtonClick();
         },
         LinkState::SerialWritten},
    };
    const QByteArray device = SimulatorMemory(Simulator, 0, kReadLength);
    ASSERT_EQ(device.size(), kReadLength);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(GoOnlineUntilCyclic());
        c.Step(*Firmware);
        ASSERT_TRUE(RunEventsUntil([&] { return Resting(c.DoneState); }, 60))
            << "state " << LibraryState() << " / "
            << Dialogs.MessageTexts().join('|').toStdString();

        QString header;
        bool offline = false;
        QByteArray memory;
        ClientScript.Run([&] {
            WireClient client(RemoteForm->Server().Port());
            ASSERT_TRUE(client.Connected);
            client.Send(kHandshake);
            ASSERT_EQ(client.Take(15), kRemoteConnectionOk);
            client.Send(kMemoryRequest);
            header = TextOf(client.Reply(), RemoteTag::Memory);
            client.Send("StartMemory");
            // The read ends the link when it is done (the window closes).
            offline = StatusUntil(client, QStringLiteral("Offline"), 60);
            if (offline)
                memory = FetchMemory(client);
        });
        EXPECT_EQ(header, QStringLiteral("MemoryHeader"));
        ASSERT_TRUE(offline) << "the read did not run; state " << LibraryState();
        EXPECT_TRUE(memory == device) << memory.toHex().constData();
        EXPECT_FALSE(FirmUpdForm->isVisible());
        EXPECT_FALSE(Dialogs.MessageTexts().contains(QStringLiteral("Firmware-Read ready !!")));
        // Nothing of the client's is left waiting.
        EXPECT_FALSE(RemoteForm->Server().Session().StreamMode());
    }
}

// A memory read asked while the library searches a serial port nobody answers: the read waits,
// the search goes on, and the device that answers later is found; then the read runs.
TEST_F(RemoteTransferStartTest, AMemoryReadAskedDuringTheLinkSearchWaitsAndTheSearchGoesOn) {
    Start(SimulatorLinkArguments(true) +
              QStringList{QStringLiteral("--fault"), QStringLiteral("silence@probe")},
          SimulatorLinkOption(true));
    if (IsSkipped() || HasFatalFailure())
        return;
    Window->OnlineButtonClick();
    ASSERT_TRUE(Window->OnlineActive);
    ASSERT_TRUE(RunEventsUntil([&] { return LibraryState() == LinkState::Search; }, 10));
    const QByteArray device = SimulatorMemory(Simulator, 0, kReadLength);

    QString header;
    QString waitingStatus;
    QString progressWhileWaiting;
    QStringList states;
    bool offline = false;
    QByteArray memory;
    bool searchWentOn = false;
    ClientScript.Run(
        [&] {
            WireClient client(RemoteForm->Server().Port());
            ASSERT_TRUE(client.Connected);
            client.Send(kHandshake);
            ASSERT_EQ(client.Take(15), kRemoteConnectionOk);
            client.Send(kMemoryRequest);
            header = TextOf(client.Reply(), RemoteTag::Memory);
            client.Send("StartMemory");
            client.Send("SendStatus");
            waitingStatus = TextOf(client.Reply(), RemoteTag::OnlineState);
            client.Send("SendMemStatus");
            progressWhileWaiting = TextOf(client.Reply(), RemoteTag::MemoryWrite);
            // A while of the search with the start waiting, then the device answers.
            ClientScript.Checkpoint(1);
            offline = StatusUntil(client, QStringLiteral("Offline"), 90, &states);
            if (offline)
                memory = FetchMemory(client);
        },
        [&](int) {
            // The library goes on probing: it is still searching a second later.
            QElapsedTimer searched;
            searched.start();
            searchWentOn = RunEventsUntil(
                [&] { return LibraryState() != LinkState::Search || searched.elapsed() > 1000; },
                10);
            searchWentOn = searchWentOn && LibraryState() == LinkState::Search;
            ASSERT_TRUE(SetSimulatorFaults(Simulator, ""));
        });

    EXPECT_EQ(header, QStringLiteral("MemoryHeader"));
    EXPECT_EQ(waitingStatus, QStringLiteral("Search Baud"));
    EXPECT_EQ(progressWhileWaiting, QStringLiteral("Write FW-Block - Nr : 0"));
    EXPECT_TRUE(searchWentOn) << "the start was handed to the library during the search";
    ASSERT_TRUE(offline) << "the device was not found or the read did not run; state "
                         << LibraryState() << "; " << states.join('|').toStdString();
    EXPECT_TRUE(states.contains(QStringLiteral("Online"))) << states.join('|').toStdString();
    EXPECT_TRUE(memory == device) << memory.toHex().constData();
    EXPECT_FALSE(FirmUpdForm->isVisible());
}

// A firmware update asked offline: no box at the program, nothing answers the image (the client
// learns "Offline" from the status), and the start leaves nothing running. Online, the next
// upload is answered and written.
TEST_F(RemoteTransferStartTest, AnUpdateAskedOfflineStartsNothingAndTheNextUploadOnlineIsAnswered) {
    Start(SimulatorLinkArguments(false), SimulatorLinkOption(false));
    if (IsSkipped() || HasFatalFailure())
        return;
    constexpr quint32 kStart = 0x2000;
    QByteArray image(512, '\0');
    int sum = 0;
    for (int i = 0; i < image.size(); ++i) {
        image[i] = static_cast<char>((i * 37 + 5) % 251);
        sum += static_cast<quint8>(image[i]);
    }
    const QByteArray stream = "SendStream:File=QSE58_R.bin,StartAdr=0x2000,Length=512,CheckSum=" +
                              QByteArray::number(sum & 0xFFFF);

    std::vector<Frame> offlineUpload;
    QString offlineProgress;
    bool runningAfterOfflineStart = true;
    QString header;
    QString ready;
    bool offline = false;
    int lastBlock = -1;
    ClientScript.Run(
        [&] {
            WireClient client(RemoteForm->Server().Port());
            ASSERT_TRUE(client.Connected);
            client.Send(kHandshake);
            ASSERT_EQ(client.Take(15), kRemoteConnectionOk);
            client.Send(stream);
            client.Reply();
            client.SendRaw(image);
            // Nothing answers the image offline: the next reply is the status asked for.
            client.Send("SendStatus");
            offlineUpload = client.Reply();
            client.Send("StartFirmware");
            client.Send("SendFWStatus");
            offlineProgress = TextOf(client.Reply(), RemoteTag::FirmwareWrite);
            ClientScript.Checkpoint(1);

            client.Send("GoOnline");
            client.Reply();
            client.Send(stream);
            header = TextOf(client.Reply(), RemoteTag::Stream);
            client.SendRaw(image);
            ready = TextOf(client.Reply(), RemoteTag::Stream);
            client.Send("StartFirmware");
            offline = FirmwareWriteUntilOffline(client, 120, lastBlock);
        },
        [&](int) {
            QCoreApplication::processEvents();
            runningAfterOfflineStart =
                Firmware->GetFirmwareState() != FirmwareStep::Idle || Firmware->isVisible();
        });

    EXPECT_EQ(offlineUpload.size(), 22u);
    EXPECT_EQ(TextOf(offlineUpload, RemoteTag::Stream), QStringLiteral("<missing>"));
    EXPECT_EQ(TextOf(offlineUpload, RemoteTag::OnlineState), QStringLiteral("Offline"));
    EXPECT_EQ(offlineProgress, QStringLiteral("Write FW-Block - Nr : 0"));
    EXPECT_FALSE(runningAfterOfflineStart);
    EXPECT_FALSE(Dialogs.MessageTexts().contains(LanguageText(18)))
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_EQ(header, QStringLiteral("StreamHeader"));
    EXPECT_EQ(ready, QStringLiteral("StreamReady"));
    ASSERT_TRUE(offline) << "the write did not end; last block " << lastBlock;
    EXPECT_GT(lastBlock, 0);
    EXPECT_TRUE(SimulatorMemory(Simulator, kStart, static_cast<int>(image.size())) == image)
        << "the device did not get the image";
    EXPECT_FALSE(FirmUpdForm->isVisible());
}

} // namespace
