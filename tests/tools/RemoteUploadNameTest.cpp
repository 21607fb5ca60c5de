// An image uploaded by a remote client under the name of another file of the device folder: the
// whole program (main window, firmware window, remote server), the real device-link library and
// the device simulator over TCP, and the client on a thread of its own with a plain socket.
#include "app/model/LanguageTable.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/Trace.h"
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
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

const QByteArray kHandshake = "upload-name-handshake-0815";
constexpr std::uint32_t kImageStart = 0x6000;
constexpr int kImageLength = 64;

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A type file without the counter of its security copies, which each update's copy may count on
// when no serial number names the copy.
QByteArray WithoutCopyCounter(QByteArray typeFile) {
    static const QRegularExpression counter(QStringLiteral("LastFile=[0-9]*"));
    return QString::fromLatin1(typeFile).replace(counter, QStringLiteral("LastFile=")).toLatin1();
}

class RemoteUploadNameTest : public RemoteSimulatorTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWindowOverTcp(kHandshake));
        if (IsSkipped())
            return;
        // Another device's type file beside the loaded one.
        ASSERT_TRUE(QFile::copy(QStringLiteral(QNTL_FIXTURE_DIR "/devices/CamSwitch.ZQ"),
                                Config.DevicePath + QStringLiteral("CamSwitch.ZQ")));
    }
};

// Online, a client uploads an image named like another device's type file, then one named like
// the loaded type file in other letter case, and starts the write after each: both type files stay
// byte for byte as they were, no other file appears, the trace says why nothing was stored, and
// each image is written into the device all the same.
TEST_F(RemoteUploadNameTest, UploadNamedLikeATypeFileReplacesNoFileAndIsStillWritten) {
    const quint16 port = RemoteForm->Server().Port();
    const QString loaded = Config.DevicePath + QStringLiteral("SingleTurn.ZQ");
    const QString other = Config.DevicePath + QStringLiteral("CamSwitch.ZQ");
    const QByteArray loadedBefore = ReadFile(loaded);
    const QByteArray otherBefore = ReadFile(other);
    ASSERT_FALSE(loadedBefore.isEmpty());
    ASSERT_FALSE(otherBefore.isEmpty());
    const QStringList entriesBefore = QDir(Config.DevicePath).entryList(QDir::Files);
    const QList<QByteArray> names = {"CamSwitch.ZQ", "singleturn.zq"};
    QList<QByteArray> images;
    for (int k = 0; k < names.size(); ++k) {
        QByteArray image(kImageLength, '\0');
        for (int i = 0; i < image.size(); ++i)
            image[i] = static_cast<char>((i * 11 + 5 + 70 * k) % 251);
        images.append(image);
    }
    TOnlineMachine& machine = Window->OnlineMachine();
    QList<QByteArray> written;

    const auto script = [&] {
        WireClient client(port);
        ASSERT_TRUE(client.Connected);
        client.Send(kHandshake);
        ASSERT_EQ(client.Take(15), kRemoteConnectionOk);
        for (int k = 0; k < names.size(); ++k) {
            SCOPED_TRACE(names[k].constData());
            client.Send("GoOnline");
            client.Reply();
            ClientScript.Checkpoint(2 * k + 1);
            int sum = 0;
            for (const char byte : images[k])
                sum += static_cast<quint8>(byte);
            client.Send("SendStream:File=" + names[k] + ",StartAdr=0x6000,Length=" +
                        QByteArray::number(kImageLength) + ",CheckSum=" + QByteArray::number(sum));
            EXPECT_EQ(TextOf(client.Reply(), RemoteTag::Stream), "StreamHeader");
            client.SendRaw(images[k]);
            EXPECT_EQ(TextOf(client.Reply(), RemoteTag::Stream), "StreamReady");
            client.Send("StartFirmware");
            bool offline = false;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!offline && std::chrono::steady_clock::now() < deadline) {
                client.Send("SendStatus");
                offline = TextOf(client.Reply(), RemoteTag::OnlineState) == "Offline";
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ASSERT_TRUE(offline) << "the write did not end";
            ClientScript.Checkpoint(2 * k + 2);
        }
    };
    const auto checkpoint = [&](int n) {
        if (n % 2 == 1) {
            // The window opens for an upload on the identified device.
            ASSERT_TRUE(
                RunEventsUntil([&] { return machine.LinkStatus == LinkState::Cyclic; }, 60));
            return;
        }
        // The write has ended: what the device holds now.
        written.append(SimulatorMemory(Simulator, kImageStart, static_cast<int>(kImageLength)));
    };
    ClientScript.Run(script, checkpoint);

    EXPECT_TRUE(WithoutCopyCounter(ReadFile(loaded)) == WithoutCopyCounter(loadedBefore))
        << "the loaded type file is unchanged";
    EXPECT_TRUE(ReadFile(other) == otherBefore) << "the other type file is unchanged";
    EXPECT_EQ(QDir(Config.DevicePath).entryList(QDir::Files), entriesBefore);
    ASSERT_EQ(written.size(), names.size());
    for (int k = 0; k < names.size(); ++k)
        EXPECT_TRUE(written[k] == images[k]) << names[k].constData() << " was written";
    QStringList traces;
    for (const QString& line : TraceList())
        if (line.contains(QLatin1String("Remote image not stored")))
            traces.append(line);
    ASSERT_EQ(traces.size(), 2) << TraceList().join('\n').toStdString();
    EXPECT_TRUE(traces[0].contains(QLatin1String("CamSwitch.ZQ")));
    EXPECT_TRUE(traces[1].contains(QLatin1String("singleturn.zq")));
    EXPECT_FALSE(Dialogs.MessageTexts().contains(LanguageText(140)))
        << Dialogs.MessageTexts().join('|').toStdString();
}

} // namespace
