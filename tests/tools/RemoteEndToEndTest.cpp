// A remote client against the whole program: the real main window with its pages and its firmware
// window, the real device-link library and the device simulator over TCP. The client runs on a
// thread of its own with a plain socket, as a second program would, while the program's thread
// runs its event loop, the online timer and the firmware window's modal loop.
#include "app/files/GraphicBuffers.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"
#include "app/tools/FirmUpdForm.h"
#include "app/tools/FirmwareImage.h"
#include "app/tools/RemoteFirmwareWindow.h"
#include "app/tools/RemoteForm.h"
#include "platform/Dialogs.h"
#include "tests/common/SimulatedDevice.h"
#include "tests/common/StartupTestSupport.h"
#include "tests/tools/RemoteWindow.h"
#include "tests/tools/WireClient.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const QByteArray kHandshake = "end-to-end-handshake-4711";
constexpr std::int32_t kImageStart = 0x2000;
constexpr int kImageLength = 6000;
constexpr int kGraphSamples = 4500;

// The value text reply 1 gives for a parameter number.
QString ParameterValue(const std::vector<Frame>& frames, int number) {
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].Tag == RemoteTag::PrmNumber && frames[i].Text == QByteArray::number(number))
            for (std::size_t j = i + 1; j < frames.size() && frames[j].Tag != RemoteTag::PrmNumber;
                 ++j)
                if (frames[j].Tag == RemoteTag::PrmValue)
                    return QString::fromLatin1(frames[j].Text);
    return QStringLiteral("<missing>");
}

std::int32_t BigEndianValue(const QByteArray& bytes, int index) {
    const auto* b = reinterpret_cast<const quint8*>(bytes.constData()) + 4 * index;
    return static_cast<std::int32_t>(quint32(b[0]) << 24 | quint32(b[1]) << 16 |
                                     quint32(b[2]) << 8 | quint32(b[3]));
}

class RemoteEndToEndTest : public RemoteSimulatorTest {
protected:
    void SetUp() override { StartWindowOverTcp(kHandshake); }
};

TEST_F(RemoteEndToEndTest, AClientWithTheHandshakeRunsTheDeviceAndNobodyElseGetsAnything) {
    const quint16 port = RemoteForm->Server().Port();
    QByteArray image(kImageLength, '\0');
    int sum = 0;
    for (int i = 0; i < image.size(); ++i) {
        image[i] = static_cast<char>((i * 13 + 7) % 251);
        sum += static_cast<quint8>(image[i]);
    }
    TOnlineMachine& machine = Window->OnlineMachine();
    bool deviceValueWritten = false;
    int maxWriteBlock = -1;

    const auto script = [&] {
        // Without the handshake: commands, an upload and three wrong handshakes get no byte, and
        // the third closes the connection.
        {
            WireClient intruder(port);
            ASSERT_TRUE(intruder.Connected);
            for (const char* command : {"GoOnline", "SendStatus", "PrmChange:514,1", "SendParams",
                                        "SendStream:File=x.bin,StartAdr=0,Length=4,CheckSum=0",
                                        "StartGrafics", "TransferGrafics"})
                intruder.Send(command);
            intruder.Send(kHandshake.chopped(1));
            intruder.Send(kHandshake.left(16));
            intruder.Send(kHandshake + "!");
            EXPECT_TRUE(intruder.PeerClosed());
            EXPECT_TRUE(intruder.Received.isEmpty()) << intruder.Received.toHex().constData();
        }

        WireClient client(port);
        ASSERT_TRUE(client.Connected);
        client.Send(kHandshake);
        ASSERT_EQ(client.Take(15), kRemoteConnectionOk);
        {
            // One client at a time: a second one, even with the handshake, is turned away.
            WireClient second(port);
            second.Send(kHandshake);
            EXPECT_TRUE(second.PeerClosed());
            EXPECT_TRUE(second.Received.isEmpty());
        }

        // The client's delays and enable words; the intruder's "GoOnline" did nothing.
        client.Send("GoOffline:1000,1000-GrafEna,HexEna");
        std::vector<Frame> status = client.Reply();
        EXPECT_EQ(TextOf(status, RemoteTag::OnlineState), "Offline");
        EXPECT_EQ(TextOf(status, RemoteTag::Grafic), "Grafic enabled");
        EXPECT_EQ(TextOf(status, RemoteTag::Hexa), "Hexa enabled");

        // Online, then one parameter changed as soon as the device is read cyclically (before
        // that the change is not taken, so the client repeats it).
        client.Send("GoOnline");
        client.Reply();
        bool changed = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!changed && std::chrono::steady_clock::now() < deadline) {
            client.Send("PrmChange:514,4711");
            client.Reply();
            client.Send("SendParams");
            changed = ParameterValue(client.Reply(), 0x0202) == "4711";
            if (!changed)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(changed);
        client.Send("SendStatus");
        status = client.Reply();
        EXPECT_EQ(TextOf(status, RemoteTag::OnlineState), "Online");
        EXPECT_EQ(TextOf(status, RemoteTag::DeviceName), "QSE 58 Singleturn");
        ClientScript.Checkpoint(1);

        // An image uploaded and flashed; the window closes when the write is done, offline.
        client.Send("SendStream:File=../Firmware/QSE58_R.bin,StartAdr=0x2000,Length=6000,"
                    "CheckSum=" +
                    QByteArray::number(sum & 0xFFFF));
        EXPECT_EQ(TextOf(client.Reply(), RemoteTag::Stream), "StreamHeader");
        client.SendRaw(image);
        EXPECT_EQ(TextOf(client.Reply(), RemoteTag::Stream), "StreamReady");
        client.Send("StartFirmware");
        bool offline = false;
        const auto writeDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!offline && std::chrono::steady_clock::now() < writeDeadline) {
            client.Send("SendFWStatus");
            const QString progress = TextOf(client.Reply(), RemoteTag::FirmwareWrite);
            if (progress.startsWith(QLatin1String("Write FW-Block - Nr : ")))
                maxWriteBlock = std::max(maxWriteBlock, progress.mid(22).toInt());
            client.Send("SendStatus");
            offline = TextOf(client.Reply(), RemoteTag::OnlineState) == "Offline";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(offline) << "the write did not end";

        // The device memory read back through the window and fetched in chunks.
        client.Send("GoOnline");
        client.Reply();
        ClientScript.Checkpoint(2);
        client.Send("SendMemory:StartAdr=0x2000,Length=6000");
        EXPECT_EQ(TextOf(client.Reply(), RemoteTag::Memory), "MemoryHeader");
        client.Send("StartMemory");
        offline = false;
        const auto readDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!offline && std::chrono::steady_clock::now() < readDeadline) {
            client.Send("SendMemStatus");
            client.Reply();
            client.Send("SendStatus");
            offline = TextOf(client.Reply(), RemoteTag::OnlineState) == "Offline";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(offline) << "the read did not end";
        client.Send("SendMemStatus");
        client.Reply();
        QByteArray memory;
        for (int chunk = 0; chunk < 3; ++chunk) {
            client.Send("TransferMemory");
            memory += client.Take(2000);
        }
        EXPECT_TRUE(memory == image) << "read back " << memory.size() << " bytes";
        client.Send("TransferMemory"); // past the end: nothing
        client.Send("SendFWStatus");
        EXPECT_EQ(client.Reply().size(), 2u);

        // The recorded graphs.
        ClientScript.Checkpoint(3);
        client.Send("StartGrafics");
        EXPECT_EQ(TextOf(client.Reply(), RemoteTag::GraficsHeader),
                  "GraficsHeader,GR01=Position,GR02=Speed,GR03=not active,GR04=not active,"
                  "GR05=not active,GraficsCount =4500");
        for (int graph = 0; graph < 2; ++graph) {
            QByteArray values;
            for (int chunk = 0; chunk < 3; ++chunk) {
                client.Send("TransferGrafics");
                values += client.Take(chunk < 2 ? 8000 : 2000);
            }
            ASSERT_EQ(values.size(), 4 * kGraphSamples);
            for (int i = 0; i < kGraphSamples; i += 499)
                EXPECT_EQ(BigEndianValue(values, i), graph == 0 ? i - 2000 : 3 * i) << i;
        }
        client.Send("GoOffline:1000,1000-");
        EXPECT_EQ(TextOf(client.Reply(), RemoteTag::OnlineState), "Offline");
    };

    const auto checkpoint = [&](int n) {
        switch (n) {
        case 1: {
            // The change went to the device: the write pass ends with a read of every row.
            ASSERT_TRUE(RunEventsUntil(
                [&] {
                    return !Window->WriteAllRequest && !Window->ReadAllRequest &&
                           machine.LinkStatus == LinkState::Cyclic;
                },
                60));
            const TPrmItem* item = nullptr;
            for (const TPrmItem* row : *PrmList)
                if (row->PrmNo == 0x0202)
                    item = row;
            ASSERT_NE(item, nullptr);
            deviceValueWritten = ReadIntegerValue(item->DeviceValue, item->PrmDataType) == 4711;
            break;
        }
        case 2:
            // A device read needs the identified device; a client would wait as well.
            ASSERT_TRUE(
                RunEventsUntil([&] { return machine.LinkStatus == LinkState::Cyclic; }, 60));
            break;
        case 3:
            Window->Graphics.SetGraphModeOffered(true);
            ASSERT_EQ(Window->Graphics.AddGraphic(QStringLiteral("Position"), 0x0205), 1);
            ASSERT_EQ(Window->Graphics.AddGraphic(QStringLiteral("Speed"), 0x0206), 2);
            for (int i = 0; i < kGraphSamples; ++i) {
                Window->Graphics.StoreGraphicSample(i - 2000, 0x0205);
                Window->Graphics.StoreGraphicSample(3 * i, 0x0206);
                Window->Graphics.NextGraphicSample(Config.GraphSampleTime);
            }
            break;
        default:
            break;
        }
    };
    ClientScript.Run(script, checkpoint);

    EXPECT_TRUE(deviceValueWritten);
    EXPECT_GT(maxWriteBlock, -1);
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_FALSE(FirmUpdForm->isVisible());
    EXPECT_TRUE(Window->isVisible()) << "the main window is shown again";
    // The upload's "../" reached no folder outside the device folder.
    EXPECT_FALSE(QFile::exists(Dir.File(QStringLiteral("Firmware/QSE58_R.bin"))));
    EXPECT_FALSE(Dialogs.MessageTexts().contains(LanguageText(18)));
    // Nobody sits at a remote-controlled program: the write and the read end without a box.
    EXPECT_FALSE(Dialogs.MessageTexts().contains("Firmware-Download ready !!"))
        << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_FALSE(Dialogs.MessageTexts().contains("Firmware-Read ready !!"));
    // The handshake, right or wrong, is nowhere in the trace or the status bar.
    for (const QString& line : TraceList())
        EXPECT_FALSE(line.contains(QLatin1String(kHandshake.left(16)))) << line.toStdString();
    EXPECT_FALSE(Window->StatusPanels[0]->text().contains(QLatin1String(kHandshake.left(16))));
}

} // namespace
