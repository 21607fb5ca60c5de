// A remote firmware write and the link it runs on: the real main window with its firmware window
// and remote server, the real device-link library, the device simulator over TCP answering late,
// and a client with a plain socket on a thread of its own. The client cannot take the link away
// under a transfer, so the device always gets the whole image; where the link goes all the same,
// the window leaves its write and the client's later transfers are answered.
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/tools/FirmUpdForm.h"
#include "app/tools/RemoteForm.h"
#include "tests/common/SimulatedDevice.h"
#include "tests/online/PassProbe.h"
#include "tests/tools/RemoteWindow.h"
#include "tests/tools/WireClient.h"

#include <QFileInfo>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

const QByteArray kHandshake = "write-link-handshake-0042";
constexpr quint32 kImageStart = 0x4000;
constexpr int kImageLength = 4096;
// New delays and every enable word: a going offline that ran would leave them behind.
const QByteArray kGoOffline = "GoOffline:4321,4321-GrafEna,TabsEna,HexEna";

QByteArray Image(int seed) {
    QByteArray image(kImageLength, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = static_cast<char>((i * 13 + seed) % 251);
    return image;
}

// A client's script on a thread of its own while the program's event loop runs on the test's
// thread. `Step`(n) waits on the client's thread until `onStep`(n) has run on the program's
// thread, also while the firmware window's modal loop runs there.
class StepScript {
public:
    void Run(const std::function<void()>& script, const std::function<void(int)>& onStep) {
        std::atomic<bool> done{false};
        std::thread client([&] {
            script();
            done = true;
        });
        bool stepping = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const int requested = Requested;
            if (stepping || requested == Acknowledged)
                return;
            stepping = true;
            onStep(requested);
            stepping = false;
            Acknowledged = requested;
        });
        poll.start(20);
        // Should the script end early, a window it left open is closed so that the loop ends.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (done && FirmUpdForm && FirmUpdForm->isVisible())
                FirmUpdForm->done(0);
        });
        guard.start(100);
        RunEventsUntil([&] { return done.load(); }, 600);
        client.join();
    }
    // On the client's thread.
    void Step(int n) {
        Requested = n;
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (Acknowledged != n && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(5ms);
    }

private:
    std::atomic<int> Requested{0};
    std::atomic<int> Acknowledged{0};
};

class RemoteWriteLinkTest : public RemoteSimulatorTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartWindowOverTcp(kHandshake)); }

    // On the program's thread: the device identified and read cyclically, every answer late.
    void CyclicAndLate() {
        ASSERT_TRUE(RunEventsUntil(
            [&] { return Window->OnlineMachine().LinkStatus == LinkState::Cyclic; }, 60));
        ASSERT_TRUE(SetSimulatorFaults(Simulator, "late:100"));
    }

    // On the client's thread: the image uploaded; the program shows the firmware window.
    static void Upload(WireClient& client, const QByteArray& image) {
        int sum = 0;
        for (const char byte : image)
            sum += static_cast<quint8>(byte);
        client.Send("SendStream:File=Remote4k.bin,StartAdr=0x4000,Length=" +
                    QByteArray::number(image.size()) +
                    ",CheckSum=" + QByteArray::number(sum & 0xFFFF));
        EXPECT_EQ(TextOf(client.Reply(), RemoteTag::Stream), "StreamHeader");
        client.SendRaw(image);
        EXPECT_EQ(TextOf(client.Reply(), RemoteTag::Stream), "StreamReady");
    }
    // On the client's thread: asks for the firmware status until the library is in `state` and
    // the status names at least block `block` under `tag`; false after a minute.
    static bool ProgressUntil(WireClient& client, int state, int tag, int block) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            client.Send("SendFWStatus");
            const QString progress = TextOf(client.Reply(), tag);
            const qsizetype colon = progress.lastIndexOf(QLatin1String(": "));
            if (LibraryState() == state && colon > 0 && progress.mid(colon + 2).toInt() >= block)
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    // On the client's thread: asks for the status until it says offline; false after 2 minutes.
    static bool StatusUntilOffline(WireClient& client) {
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (std::chrono::steady_clock::now() < deadline) {
            client.Send("SendStatus");
            if (TextOf(client.Reply(), RemoteTag::OnlineState) == "Offline")
                return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    StepScript Steps;
};

// While the security copy is read and while the blocks go out, the client's "GoOffline:" is
// refused as a whole (the status says online, no delay or enable word is taken) and "GoOnline"
// changes nothing; the write ends with the whole image in the device, the window closes, and the
// client's next transfer, a read of that memory, is answered with every byte.
TEST_F(RemoteWriteLinkTest, GoOfflineDuringARemoteFirmwareWriteIsRefusedAndTheWholeImageIsWritten) {
    if (IsSkipped() || HasFatalFailure())
        return;
    const quint16 port = RemoteForm->Server().Port();
    const std::int32_t cmdDelay = Config.CmdDelayUs;
    const QByteArray image = Image(7);
    QStringList answers;
    bool writeEnded = false;
    int lastBlock = -1;
    QByteArray written;
    QByteArray readBack;

    const auto script = [&] {
        WireClient client(port);
        ASSERT_TRUE(client.Connected);
        client.Send(kHandshake);
        ASSERT_EQ(client.Take(15), kRemoteConnectionOk);
        client.Send("GoOnline");
        client.Reply();
        Steps.Step(1);
        Upload(client, image);
        client.Send("StartFirmware");

        // The security copy of the device's old firmware is being read.
        ASSERT_TRUE(ProgressUntil(client, LinkState::ReadRunning, RemoteTag::FirmwareRead, 1));
        client.Send(kGoOffline);
        answers << TextOf(client.Reply(), RemoteTag::OnlineState);
        client.Send("GoOnline");
        answers << TextOf(client.Reply(), RemoteTag::OnlineState);
        // The blocks of the new image go out.
        ASSERT_TRUE(
            ProgressUntil(client, LinkState::FirmwareWriteRunning, RemoteTag::FirmwareWrite, 2));
        client.Send(kGoOffline);
        answers << TextOf(client.Reply(), RemoteTag::OnlineState);
        writeEnded = FirmwareWriteUntilOffline(client, 120, lastBlock);
        ASSERT_TRUE(writeEnded);
        Steps.Step(2);

        // The next transfer: the memory just written, read through the window and fetched.
        client.Send("GoOnline");
        client.Reply();
        Steps.Step(3);
        client.Send("SendMemory:StartAdr=0x4000,Length=4096");
        EXPECT_EQ(TextOf(client.Reply(), RemoteTag::Memory), "MemoryHeader");
        client.Send("StartMemory");
        ASSERT_TRUE(StatusUntilOffline(client)) << "the read did not end";
        client.Send("SendMemStatus");
        client.Reply();
        for (const int chunk : {2000, 2000, 96}) {
            client.Send("TransferMemory");
            readBack += client.Take(chunk);
        }
    };
    const auto onStep = [&](int n) {
        switch (n) {
        case 1:
            ASSERT_NO_FATAL_FAILURE(CyclicAndLate());
            break;
        case 2:
            written = SimulatorMemory(Simulator, kImageStart, kImageLength);
            ASSERT_TRUE(SetSimulatorFaults(Simulator, ""));
            break;
        case 3:
            ASSERT_TRUE(RunEventsUntil(
                [&] { return Window->OnlineMachine().LinkStatus == LinkState::Cyclic; }, 60));
            break;
        default:
            break;
        }
    };
    Steps.Run(script, onStep);

    EXPECT_EQ(answers, (QStringList{"Online", "Online", "Online"}));
    EXPECT_EQ(Config.CmdDelayUs, cmdDelay) << "the refused going offline took its delays";
    EXPECT_EQ(RemoteEnableFlags, 0);
    EXPECT_TRUE(writeEnded) << "last block " << lastBlock;
    EXPECT_TRUE(written == image) << "the device holds the whole new image";
    EXPECT_TRUE(readBack == image)
        << "the later read was answered with " << readBack.size() << " bytes";
    // The copy of the old firmware is named after the name the image was stored under.
    EXPECT_TRUE(QFileInfo::exists(Config.DevicePath + QStringLiteral("BackUps/Remote4k-4711.sec")));
    EXPECT_FALSE(FirmUpdForm->isVisible());
    EXPECT_TRUE(Window->isVisible());
}

// The link goes while the blocks go out, once lost by the device and once taken by the program:
// the window leaves its write and closes, the main window shows again, and the client's next
// upload and write are answered and reach the device whole.
TEST_F(RemoteWriteLinkTest, ALinkThatGoesDuringARemoteWriteEndsTheWriteAndLaterTransfersRun) {
    if (IsSkipped() || HasFatalFailure())
        return;
    struct Case {
        const char* Name;
        std::function<void()> Cut; // on the program's thread, while the blocks go out
    };
    const Case cases[] = {
        {"the device's connection drops",
         [&] { ASSERT_TRUE(SetSimulatorFaults(Simulator, "drop")); }},
        {"the program goes offline", [&] { Window->GoOffline(); }},
    };
    constexpr int kCases = static_cast<int>(std::size(cases));
    const quint16 port = RemoteForm->Server().Port();
    struct Seen {
        bool Offline = false;
        std::uint8_t State = 0xFF;
        bool WindowShown = true;
        bool MainShown = false;
        bool Rewritten = false;
        QByteArray Written;
    } seen[kCases];

    const auto script = [&] {
        WireClient client(port);
        ASSERT_TRUE(client.Connected);
        client.Send(kHandshake);
        ASSERT_EQ(client.Take(15), kRemoteConnectionOk);
        for (int k = 0; k < kCases; ++k) {
            client.Send("GoOnline");
            client.Reply();
            Steps.Step(10 * k + 1);
            Upload(client, Image(k));
            client.Send("StartFirmware");
            ASSERT_TRUE(ProgressUntil(client, LinkState::FirmwareWriteRunning,
                                      RemoteTag::FirmwareWrite, 2));
            Steps.Step(10 * k + 2);
            seen[k].Offline = StatusUntilOffline(client);
            Steps.Step(10 * k + 3);
            // The next upload and write, on a new link.
            client.Send("GoOnline");
            client.Reply();
            Steps.Step(10 * k + 4);
            Upload(client, Image(100 + k));
            client.Send("StartFirmware");
            int lastBlock = -1;
            seen[k].Rewritten = FirmwareWriteUntilOffline(client, 120, lastBlock);
            Steps.Step(10 * k + 5);
        }
    };
    const auto onStep = [&](int n) {
        const int k = n / 10;
        switch (n % 10) {
        case 1:
            ASSERT_NO_FATAL_FAILURE(CyclicAndLate());
            break;
        case 2:
            cases[k].Cut();
            break;
        case 3:
            seen[k].State = Firmware->GetFirmwareState();
            seen[k].WindowShown = Firmware->isVisible();
            seen[k].MainShown = Window->isVisible();
            ASSERT_TRUE(SetSimulatorFaults(Simulator, ""));
            break;
        case 4:
            ASSERT_TRUE(RunEventsUntil(
                [&] { return Window->OnlineMachine().LinkStatus == LinkState::Cyclic; }, 60));
            break;
        case 5:
            seen[k].Written = SimulatorMemory(Simulator, kImageStart, kImageLength);
            break;
        default:
            break;
        }
    };
    Steps.Run(script, onStep);

    for (int k = 0; k < kCases; ++k) {
        SCOPED_TRACE(cases[k].Name);
        EXPECT_TRUE(seen[k].Offline) << "the client saw the link go";
        EXPECT_EQ(seen[k].State, FirmwareStep::Idle) << "the window left its write";
        EXPECT_FALSE(seen[k].WindowShown);
        EXPECT_TRUE(seen[k].MainShown);
        EXPECT_TRUE(seen[k].Rewritten) << "the next write was answered and ended";
        EXPECT_TRUE(seen[k].Written == Image(100 + k)) << "the device got the next image whole";
    }
}

} // namespace
