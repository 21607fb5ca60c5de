// The remote-control server inside the program: a loopback client drives the real server, the
// main window and the fake device-link library, and reads the frames the program answers with.
#include "app/files/GraphicBuffers.h"
#include "app/model/LanguageTable.h"
#include "app/model/ModelLists.h"
#include "app/model/PrmList.h"
#include "app/online/DeviceLinkApi.h"
#include "app/online/OnlineState.h"
#include "app/program/Configuration.h"
#include "app/program/Main.h"
#include "app/program/ProgramVersion.h"
#include "app/program/StartSwitches.h"
#include "app/program/Trace.h"
#include "app/tools/FirmwareImage.h"
#include "app/tools/RemoteForm.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "tests/common/FakeLibrary.h"
#include "tests/common/StartupTestSupport.h"
#include "tests/fakelink/FakeLinkControl.h"
#include "tests/fakelink/FakeProgramDir.h"

#include "tests/common/ProgramFolders.h"
#include "tests/common/SimulatedDevice.h"
#include "tests/tools/LoopbackSocket.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QToolButton>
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
#include <utility>
#include <vector>

namespace {

const QString kHandshake = QStringLiteral("loopback-handshake-0123");

// Runs the event loop until `done` holds or a generous deadline passes.
bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

// Runs the event loop until `done` holds or `ms` pass; false when it did not hold.
bool WaitForMs(int ms, const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

struct Frame {
    int Tag = 0;
    QByteArray Text;
};

// Splits a text reply into its frames, checking each frame's layout and checksum.
std::vector<Frame> SplitFrames(const QByteArray& bytes) {
    std::vector<Frame> frames;
    qsizetype p = 0;
    while (p < bytes.size()) {
        EXPECT_EQ(static_cast<quint8>(bytes[p]), 0x80) << "frame start at " << p;
        const qsizetype zero = bytes.indexOf('\0', p + 2);
        if (zero < 0 || zero + 3 >= bytes.size()) {
            ADD_FAILURE() << "truncated frame at " << p;
            break;
        }
        quint8 sum = 0;
        for (qsizetype i = p; i <= zero; ++i)
            sum += static_cast<quint8>(bytes[i]);
        EXPECT_EQ(bytes.mid(zero + 1, 2),
                  QByteArray::number(sum, 16).toUpper().rightJustified(2, '0'));
        EXPECT_EQ(static_cast<quint8>(bytes[zero + 3]), 0xF5);
        frames.push_back({static_cast<quint8>(bytes[p + 1]), bytes.mid(p + 2, zero - p - 2)});
        p = zero + 4;
    }
    return frames;
}

QByteArray EndTextFrame() {
    return BuildTelegram(RemoteTag::EndText, "EndText");
}

// A remote client on loopback.
class Client {
public:
    explicit Client(quint16 port) { Socket.connectToHost(QHostAddress::LocalHost, port); }

    bool Connected() {
        return WaitFor([&] { return Socket.state() == QAbstractSocket::ConnectedState; });
    }
    // Waits until the server has closed the connection.
    bool Closed() {
        return WaitFor([&] {
            Collect();
            return Socket.state() == QAbstractSocket::UnconnectedState;
        });
    }
    void SendRaw(const QByteArray& bytes) {
        Socket.write(bytes);
        Socket.flush();
    }
    static QByteArray Command(const QByteArray& text) {
        return BuildTelegram(0x81, text) + char(kRemoteClientEnd);
    }
    void Send(const QByteArray& text) { SendRaw(Command(text)); }

    // Exactly `count` bytes (more would stay for the next call).
    QByteArray Take(qsizetype count) {
        WaitFor([&] {
            Collect();
            return Received.size() >= count;
        });
        QByteArray bytes = Received.left(count);
        Received.remove(0, bytes.size());
        return bytes;
    }
    // One text reply up to and including its "EndText" frame.
    std::vector<Frame> Reply() {
        const QByteArray end = EndTextFrame();
        WaitFor([&] {
            Collect();
            return Received.contains(end);
        });
        const qsizetype at = Received.indexOf(end);
        if (at < 0) {
            ADD_FAILURE() << "no EndText; got " << Received.toHex().constData();
            return {};
        }
        const QByteArray bytes = Received.left(at + end.size());
        Received.remove(0, bytes.size());
        return SplitFrames(bytes);
    }
    bool Handshake(const QString& text = kHandshake) {
        Send(text.toLatin1());
        return Take(15) == kRemoteConnectionOk;
    }
    // Bytes that came without being taken.
    QByteArray Pending() {
        QCoreApplication::processEvents();
        Collect();
        return Received;
    }

    QTcpSocket Socket;

private:
    void Collect() { Received += Socket.readAll(); }
    QByteArray Received;
};

// A trace line (behind its time) reads `text`.
bool TraceHas(const QString& text) {
    for (const QString& line : TraceList())
        if (line.endsWith(QStringLiteral("= ") + text))
            return true;
    return false;
}

QString TextOf(const std::vector<Frame>& frames, int tag) {
    for (const Frame& frame : frames)
        if (frame.Tag == tag)
            return QString::fromLatin1(frame.Text);
    return QStringLiteral("<missing>");
}

// The size of one whole text reply.
qsizetype ReplyBytes(Client& client) {
    qsizetype size = 0;
    for (const Frame& frame : client.Reply())
        size += frame.Text.size() + 6;
    return size;
}

// The firmware window as the remote client sees it: records what it was asked and whether it was
// opened while the server was still handling the client's bytes.
class FirmwareWindowDouble : public TRemoteFirmwareWindow {
public:
    bool TransferRunning() const override { return Running; }
    void StartWrite() override {
        WriteStarted = true;
        WriteStartedInWindow = Opened > 0;
        StartedInsideRead = StartedInsideRead || InsideRead();
        StartedAttended = StartedAttended || !Unattended();
        Running = StartsTransfer;
    }
    void StartRead() override {
        ReadStarted = true;
        ReadStartedInWindow = Opened > 0;
        StartedInsideRead = StartedInsideRead || InsideRead();
        StartedAttended = StartedAttended || !Unattended();
        Running = StartsTransfer;
    }
    // The server is handling the client's bytes.
    static bool InsideRead() { return RemoteForm && RemoteForm->Server().Session().Feeding(); }
    int Progress() const override { return 42; }
    void SetReadRange(std::int32_t start, std::int32_t length) override {
        ReadStart = start;
        ReadLength = length;
    }
    bool CanOpenNow() const override { return Free; }
    bool IsShown() const override { return Opened > 0; }
    bool OpenRemote() override {
        ++Opened;
        // The reply that announced the window has gone out before it opens.
        OpenedWithReplySent = RemoteForm && RemoteForm->Server().HasClient() &&
                              !RemoteForm->Server().Session().StreamMode();
        return true;
    }

    bool Free = true;
    // A start puts the window's transfer under way (until the test ends it).
    bool StartsTransfer = false;
    bool Running = false;
    int Opened = 0;
    bool WriteStarted = false;
    bool WriteStartedInWindow = false;
    bool ReadStarted = false;
    bool ReadStartedInWindow = false;
    std::int32_t ReadStart = -1;
    std::int32_t ReadLength = -1;
    bool OpenedWithReplySent = false;
    bool StartedInsideRead = false; // a start ran inside the receive handler
    bool StartedAttended = false;   // a start ran where a box would wait for a person
};

// Scripted answers; `WhileShown` runs while a message box is open, before it is answered, as the
// event loop of a real box runs.
class OpenBoxDialogs : public ScriptedDialogs {
public:
    DialogButton Message(DialogKind kind, const QString& text, DialogButtons buttons,
                         const QString& caption) override {
        if (const auto hook = std::exchange(WhileShown, nullptr))
            hook(text);
        return ScriptedDialogs::Message(kind, text, buttons, caption);
    }
    std::function<void(const QString&)> WhileShown; // once
};

// A second program's connection with blocking POSIX calls, for clients on a thread of their own
// and for closes and connects that the program's thread has not seen yet.
class WireClient {
public:
    explicit WireClient(quint16 port) { Socket = ConnectLoopback(port, Connected); }
    ~WireClient() { Close(); }
    WireClient(const WireClient&) = delete;
    WireClient& operator=(const WireClient&) = delete;

    void Close() {
        if (Socket >= 0)
            ::close(Socket);
        Socket = -1;
    }
    bool Send(const QByteArray& text) {
        const QByteArray bytes = Client::Command(text);
        return ::send(Socket, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) ==
               bytes.size();
    }
    // Receives until `received` ends with `end`; false on a close, a reset or after `waitMs`.
    // `pump` runs between the polls (the program's event loop when both share a thread).
    bool ReceiveUntil(const QByteArray& end, int waitMs = 10000,
                      const std::function<void()>& pump = {}) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        while (!Received.endsWith(end)) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            if (pump)
                pump();
            pollfd wait{Socket, POLLIN, 0};
            if (::poll(&wait, 1, pump ? 1 : 100) <= 0)
                continue;
            char chunk[4096];
            const ssize_t n = ::recv(Socket, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            Received.append(chunk, n);
        }
        return true;
    }

    int Socket = -1;
    bool Connected = false;
    QByteArray Received;
};

class RemoteServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Fakes.IsValid());
        ASSERT_TRUE(Fakes.CopyFake("QNTLREMOTE"));
        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        Window = std::make_unique<TMain>();
        ::Main = Window.get();
        SetLanguage(QStringLiteral("ENG"));
        ASSERT_TRUE(LoadFakeLibrary(Fakes, Fake, "QNTLREMOTE"));
        DllLoaded = true;
        Window->CreateOnlineControls();
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = QStringLiteral("127.0.0.1:4000");
        Config.ProgramQuitAcknowledge = false;
        Config.RemoteHandshake = kHandshake;
        FirmwareImage.Release();
        FirmwareImage.FirmwareLoadState = 0;
        Dialogs.History.clear();
    }
    void TearDown() override {
        SetRemoteFirmwareWindow(nullptr);
        SetProgramGraphicBuffers(nullptr);
        Window.reset();
        ::Main = nullptr;
        DeviceLinkApi().Unload();
        DllLoaded = false;
    }

    // The remote form with the settings of this test, switched on in `mode` on a free port.
    quint16 StartServer(TRemoteMode mode = TRemoteMode::Lan) {
        Window->CreateRemoteForm(0);
        RemoteForm->SelectMode(mode);
        RemoteForm->Button1Click();
        return RemoteForm->Server().Port();
    }
    // A client connected and past the handshake.
    std::unique_ptr<Client> Connect(quint16 port) {
        auto client = std::make_unique<Client>(port);
        EXPECT_TRUE(client->Connected());
        EXPECT_TRUE(client->Handshake());
        return client;
    }
    QString Panel0() const { return Window->StatusPanels[0]->text(); }
    // The fake library has identified the device and rests in a done state (the serial number
    // written), as the online timer sees it: a transfer may start.
    void Rest() {
        Fake.SetStatus(LinkState::SerialWritten);
        ASSERT_TRUE(WaitFor([&] {
            return Window->OnlineMachine().LastLinkStatus == LinkState::SerialWritten &&
                   !Window->Timer1Busy;
        }));
    }

    TFakeProgramDir Fakes;
    ProgramDirScope Dir;
    OpenBoxDialogs Dialogs;
    TFakeLinkControl Fake;
    std::unique_ptr<TMain> Window;
};

TEST_F(RemoteServerTest, NothingIsAnsweredBeforeTheHandshakeAndTheStatusAfterIt) {
    const quint16 port = StartServer();
    ASSERT_NE(port, 0);
    Client client(port);
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(WaitFor([&] { return Panel0() == "Connect to: 127.0.0.1"; }))
        << Panel0().toStdString();
    client.Send("SendStatus");
    // The first bytes the client gets answer the handshake: the status before it went unanswered.
    ASSERT_TRUE(client.Handshake());
    EXPECT_EQ(Panel0(), LanguageText(146));
    client.Send("SendStatus");
    const std::vector<Frame> status = client.Reply();
    ASSERT_EQ(status.size(), 22u);
    EXPECT_EQ(TextOf(status, RemoteTag::OnlineState), "Offline");
    EXPECT_EQ(TextOf(status, RemoteTag::ProgVersion), ProgVersion);
    EXPECT_EQ(TextOf(status, RemoteTag::Port), "127.0.0.1:4000,ZQ TCP/IP");
    EXPECT_EQ(TextOf(status, RemoteTag::Grafic), "Grafic disabled");
    EXPECT_TRUE(Dialogs.History.isEmpty());
}

TEST_F(RemoteServerTest, GoOnlineAndGoOfflineRunTheOnlineButtonAndSetDelaysAndEnableFlags) {
    auto client = Connect(StartServer());
    client->Send("GoOnline");
    // The link has just been opened: the library is searching the baud rate.
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::OnlineState), "Search Baud");
    EXPECT_TRUE(Window->OnlineActive);
    EXPECT_TRUE(FakeCalled(Fake.Calls(), "DLLOpenComm(127.0.0.1:4000,10,"));

    client->Send("GoOffline:500,800-GrafEna,HexEna");
    const std::vector<Frame> reply = client->Reply();
    EXPECT_EQ(TextOf(reply, RemoteTag::OnlineState), "Offline");
    EXPECT_EQ(TextOf(reply, RemoteTag::CmdDelay), "500");
    EXPECT_EQ(TextOf(reply, RemoteTag::CharDelay), "800");
    EXPECT_EQ(TextOf(reply, RemoteTag::Hexa), "Hexa enabled");
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_EQ(Config.CmdDelayUs, 500);
    EXPECT_EQ(Config.CharDelayUs, 800);
    EXPECT_EQ(RemoteEnableFlags, 5);
    EXPECT_EQ(RemoteForm->RemoteFlags(), 5);
    EXPECT_EQ(StartPrmFlags & (kSwitchGraf | kSwitchHex | kSwitchTab), kSwitchGraf | kSwitchHex);
    EXPECT_TRUE(Window->Graphic1->isVisible());

    // The next client's flags replace the earlier ones in the start switches.
    client->Send("GoOffline:1000,1000-TabsEna");
    client->Reply();
    EXPECT_EQ(StartPrmFlags & (kSwitchGraf | kSwitchHex | kSwitchTab), kSwitchTab);
}

TEST_F(RemoteServerTest, EveryCommandOfOneReadIsAnsweredInOrder) {
    auto client = Connect(StartServer());
    client->SendRaw(Client::Command("SendFWStatus") + Client::Command("SendStatus") +
                    Client::Command("SendMemStatus"));
    EXPECT_EQ(client->Reply().front().Tag, RemoteTag::FirmwareWrite);
    EXPECT_EQ(client->Reply().size(), 22u);
    EXPECT_EQ(client->Reply().front().Tag, RemoteTag::MemoryWrite);
    // A command split over several reads is put together.
    const QByteArray status = Client::Command("SendStatus");
    client->SendRaw(status.left(5));
    QCoreApplication::processEvents();
    client->SendRaw(status.mid(5));
    EXPECT_EQ(client->Reply().size(), 22u);
}

TEST_F(RemoteServerTest, ASecondClientIsRefusedWhileTheFirstIsServed) {
    const quint16 port = StartServer();
    auto first = Connect(port);
    Client second(port);
    EXPECT_TRUE(second.Closed());
    EXPECT_TRUE(second.Pending().isEmpty());
    first->Send("SendFWStatus");
    EXPECT_EQ(first->Reply().size(), 2u);

    // Once the first has gone, the next one is served, and needs the handshake of its own.
    first->Socket.disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !RemoteForm->Server().HasClient(); }));
    EXPECT_EQ(Panel0(), LanguageText(147));
    Client third(port);
    ASSERT_TRUE(third.Connected());
    ASSERT_TRUE(third.Handshake());
}

TEST_F(RemoteServerTest, ThreeWrongHandshakesCloseTheConnection) {
    const quint16 port = StartServer();
    RemoteForm->Server().SetTimes({std::chrono::seconds(10), std::chrono::milliseconds(10)});
    Client client(port);
    ASSERT_TRUE(client.Connected());
    // A handshake that differs only in its last character, a prefix, and one with more after it.
    client.Send(kHandshake.chopped(1).toLatin1() + 'X');
    client.Send(kHandshake.left(8).toLatin1());
    client.Send(kHandshake.toLatin1() + "Z");
    EXPECT_TRUE(client.Closed());
    EXPECT_TRUE(client.Pending().isEmpty());
    EXPECT_TRUE(Dialogs.History.isEmpty());
    // Overlong commands before the handshake count as wrong ones, without a box.
    Client flood(port);
    ASSERT_TRUE(flood.Connected());
    for (int i = 0; i < 3; ++i)
        flood.SendRaw(QByteArray(kRemoteReceiveMax + 10, 'A') + char(kRemoteClientEnd));
    EXPECT_TRUE(flood.Closed());
    EXPECT_TRUE(Dialogs.History.isEmpty());
}

TEST_F(RemoteServerTest, TheServerDoesNotStartWithoutAUsableHandshakeSetting) {
    struct Case {
        QString Handshake;
        bool Starts;
    };
    const Case cases[] = {
        {QString(), false},
        {QStringLiteral("fifteen-chars!!"), false},
        {QStringLiteral("sixteen-chars!!!"), true},
    };
    Window->show();
    for (const Case& c : cases) {
        Config.RemoteHandshake = c.Handshake;
        const quint16 port = StartServer(TRemoteMode::Internet);
        EXPECT_EQ(RemoteForm->RemoteServerActive, c.Starts) << c.Handshake.toStdString();
        EXPECT_EQ(port != 0, c.Starts);
        QCoreApplication::processEvents();
        EXPECT_EQ(Window->RemoteFrmButton->isVisible(), c.Starts);
        if (!c.Starts) {
            EXPECT_EQ(Panel0(), LanguageText(162));
        }
    }
    // Switching off stops listening.
    RemoteForm->SelectMode(TRemoteMode::Off);
    RemoteForm->Button1Click();
    EXPECT_FALSE(RemoteForm->Server().Active());
    EXPECT_EQ(Panel0(), LanguageText(162));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Window->RemoteFrmButton->isVisible());
}

TEST_F(RemoteServerTest, LanTakesPeersOfTheOwnSubnetsOnly) {
    // The loopback interface is one of the PC's own subnets.
    const QList<TRemoteSubnet> own = OwnSubnets();
    EXPECT_TRUE(RemotePeerAllowed(TRemoteMode::Lan, QHostAddress::LocalHost, own));
    EXPECT_FALSE(RemotePeerAllowed(TRemoteMode::Lan, QHostAddress(QStringLiteral("192.0.2.77")),
                                   {{QHostAddress(QStringLiteral("10.1.2.3")),
                                     QHostAddress(QStringLiteral("255.255.255.0"))}}));

    const quint16 port = StartServer(TRemoteMode::Lan);
    auto local = Connect(port);
    RemoteForm->Server().SetOwnSubnets({{QHostAddress(QStringLiteral("10.1.2.3")),
                                         QHostAddress(QStringLiteral("255.255.255.0"))}});
    RemoteForm->SetServerActive(false);
    ASSERT_TRUE(RemoteForm->Server().Start(TRemoteMode::Lan, 0));
    Client outsider(RemoteForm->Server().Port());
    EXPECT_TRUE(outsider.Closed());
    EXPECT_TRUE(outsider.Pending().isEmpty());
    // "Internet" takes the same peer.
    ASSERT_TRUE(RemoteForm->Server().Start(TRemoteMode::Internet, 0));
    auto any = Connect(RemoteForm->Server().Port());
}

TEST_F(RemoteServerTest, StartSwitchesAndTheOptionsDialogReachTheForm) {
    Window->CreateRemoteForm(0);
    bool found = false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        found = found || widget == RemoteForm;
    EXPECT_TRUE(found);
    EXPECT_EQ(RemoteForm->objectName(), "RemoteForm");

    Window->OnlineMachine().Hooks().StartRemote(true);
    EXPECT_TRUE(RemoteForm->InternetButton->isChecked());
    EXPECT_EQ(RemoteForm->Server().Mode(), TRemoteMode::Internet);
    EXPECT_EQ(Window->RemoteFrmButton->toolTip(), "RemoteControl by Internet");
    Window->OnlineMachine().Hooks().StartRemote(false);
    EXPECT_EQ(RemoteForm->Server().Mode(), TRemoteMode::Lan);
    EXPECT_EQ(Window->RemoteFrmButton->toolTip(), "RemoteControl by LAN");
    Window->OnlineMachine().Hooks().CloseRemoteServer();
    EXPECT_FALSE(RemoteForm->Server().Active());
}

TEST_F(RemoteServerTest, AnUploadedImageBecomesTheImageAndTheWindowOpensAfterTheHandler) {
    FirmwareWindowDouble firmware;
    SetRemoteFirmwareWindow(&firmware);
    auto client = Connect(StartServer());
    client->Send("GoOnline");
    client->Reply();
    ASSERT_NO_FATAL_FAILURE(Rest());

    QByteArray image(3000, '\0');
    int sum = 0;
    for (int i = 0; i < image.size(); ++i) {
        image[i] = static_cast<char>(i * 7);
        sum += static_cast<quint8>(image[i]);
    }
    client->Send("SendStream:File=..\\..\\etc/evil.bin,StartAdr=0x4000,Length=3000,CheckSum=" +
                 QByteArray::number(sum & 0xFFFF));
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::Stream), "StreamHeader");
    // The image and a command behind it in one write: the image takes its announced bytes only.
    client->SendRaw(image + Client::Command("SendFWStatus"));
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::Stream), "StreamReady");
    // No write of this image has started yet.
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::FirmwareWrite), "Write FW-Block - Nr : 0");
    EXPECT_TRUE(FirmwareImage.Loaded());
    EXPECT_EQ(FirmwareImage.FirmFileName, "evil.bin");
    EXPECT_EQ(FirmwareImage.FirmFilePath, "Remote!");
    EXPECT_EQ(FirmwareImage.FirmwareStartAddress, 0x4000);
    ASSERT_EQ(FirmwareImage.Bytes().size(), 3000u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(),
                           reinterpret_cast<const char*>(FirmwareImage.Bytes().data())));

    // The window opens from the event loop, once; "StartFirmware" starts the write.
    ASSERT_TRUE(WaitFor([&] { return firmware.Opened == 1; }));
    EXPECT_TRUE(firmware.OpenedWithReplySent);
    client->Send("StartFirmware");
    client->Send("SendFWStatus");
    EXPECT_EQ(client->Reply().size(), 2u);
    ASSERT_TRUE(WaitFor([&] { return firmware.WriteStarted; }));
    EXPECT_EQ(firmware.Opened, 1);
    // The start ran once the receive handler had returned, with nobody at the PC to ask.
    EXPECT_FALSE(firmware.StartedInsideRead);
    EXPECT_FALSE(firmware.StartedAttended);
}

// After a finished transfer, a new memory request or upload shows progress 0 until its own start
// runs, never the block count of the transfer before.
TEST_F(RemoteServerTest, ANewRequestShowsNoProgressUntilItsOwnStartRuns) {
    FirmwareWindowDouble firmware; // the window's bar shows 42 once a transfer ran
    firmware.StartsTransfer = true;
    SetRemoteFirmwareWindow(&firmware);
    auto client = Connect(StartServer());
    client->Send("GoOnline");
    client->Reply();
    ASSERT_NO_FATAL_FAILURE(Rest());
    const auto progress = [&](const QByteArray& command, int tag) {
        client->Send(command);
        return TextOf(client->Reply(), tag);
    };
    const auto readRuns = [&] {
        firmware.ReadStarted = false;
        client->Send("StartMemory");
        EXPECT_TRUE(WaitFor([&] { return firmware.ReadStarted; }));
        firmware.Running = false; // the read has ended
    };
    client->Send("SendMemory:StartAdr=0,Length=64");
    client->Reply();
    ASSERT_TRUE(WaitFor([&] { return firmware.Opened == 1; }));
    readRuns();
    ASSERT_EQ(progress("SendMemStatus", RemoteTag::MemoryWrite), "Write FW-Block - Nr : 42");

    client->Send("SendMemory:StartAdr=0x40,Length=64");
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::Memory), "MemoryHeader");
    EXPECT_EQ(progress("SendMemStatus", RemoteTag::MemoryWrite), "Write FW-Block - Nr : 0");
    EXPECT_EQ(progress("SendFWStatus", RemoteTag::FirmwareWrite), "Write FW-Block - Nr : 0");
    readRuns();
    EXPECT_EQ(progress("SendMemStatus", RemoteTag::MemoryWrite), "Write FW-Block - Nr : 42");

    client->Send("SendStream:File=a.bin,StartAdr=0,Length=4,CheckSum=10");
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::Stream), "StreamHeader");
    client->SendRaw(QByteArray("\x01\x02\x03\x04", 4));
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::Stream), "StreamReady");
    EXPECT_EQ(progress("SendFWStatus", RemoteTag::FirmwareWrite), "Write FW-Block - Nr : 0");
    EXPECT_EQ(progress("SendMemStatus", RemoteTag::MemoryWrite), "Write FW-Block - Nr : 0");
    client->Send("StartFirmware");
    ASSERT_TRUE(WaitFor([&] { return firmware.WriteStarted; }));
    EXPECT_EQ(progress("SendFWStatus", RemoteTag::FirmwareWrite), "Write FW-Block - Nr : 42");
}

TEST_F(RemoteServerTest, AStartThatComesWithTheImageActsOnTheOpenedWindow) {
    FirmwareWindowDouble firmware;
    SetRemoteFirmwareWindow(&firmware);
    auto client = Connect(StartServer());
    client->Send("GoOnline");
    client->Reply();
    ASSERT_NO_FATAL_FAILURE(Rest());
    client->Send("SendStream:File=a.bin,StartAdr=0,Length=4,CheckSum=10");
    client->Reply();
    // The image and the start in one write: the start waits for the window.
    client->SendRaw(QByteArray("\x01\x02\x03\x04", 4) + Client::Command("StartFirmware"));
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::Stream), "StreamReady");
    ASSERT_TRUE(WaitFor([&] { return firmware.WriteStarted; }));
    EXPECT_TRUE(firmware.WriteStartedInWindow);
    EXPECT_EQ(firmware.Opened, 1);

    firmware.Opened = 0;
    client->SendRaw(Client::Command("SendMemory:StartAdr=0,Length=64") +
                    Client::Command("StartMemory"));
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::Memory), "MemoryHeader");
    ASSERT_TRUE(WaitFor([&] { return firmware.ReadStarted; }));
    EXPECT_TRUE(firmware.ReadStartedInWindow);
}

TEST_F(RemoteServerTest, TheWindowWaitsUntilTheProgramsBoxIsAnswered) {
    FirmwareWindowDouble firmware;
    SetRemoteFirmwareWindow(&firmware);
    auto client = Connect(StartServer());
    client->Send("GoOnline");
    client->Reply();
    ASSERT_NO_FATAL_FAILURE(Rest());
    firmware.Free = false; // a box of the program waits for the user
    client->Send("SendMemory:StartAdr=0,Length=64");
    client->Send("StartMemory");
    client->Send("SendMemStatus");
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::Memory), "MemoryHeader");
    // The server goes on answering meanwhile; the window and its read wait.
    EXPECT_EQ(client->Reply().front().Tag, RemoteTag::MemoryWrite);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents();
    EXPECT_EQ(firmware.Opened, 0);
    EXPECT_FALSE(firmware.ReadStarted);
    firmware.Free = true;
    ASSERT_TRUE(WaitFor([&] { return firmware.ReadStarted; }));
    EXPECT_EQ(firmware.Opened, 1);
    EXPECT_TRUE(firmware.ReadStartedInWindow);
}

TEST_F(RemoteServerTest, TheWindowDoesNotOpenWhenTheLinkWentMeanwhile) {
    FirmwareWindowDouble firmware;
    SetRemoteFirmwareWindow(&firmware);
    auto client = Connect(StartServer());
    client->Send("GoOnline");
    client->Reply();
    ASSERT_NO_FATAL_FAILURE(Rest());
    client->SendRaw(Client::Command("SendMemory:StartAdr=0,Length=64") +
                    Client::Command("GoOffline:1000,1000-"));
    client->Reply();
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::OnlineState), "Offline");
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(firmware.Opened, 0);
}

TEST_F(RemoteServerTest, TheRemoteButtonShowsOnlyWhileTheServerRuns) {
    Window->show();
    Window->CreateRemoteForm(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Window->RemoteFrmButton->isVisible());
    RemoteForm->SelectMode(TRemoteMode::Lan);
    RemoteForm->Button1Click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Window->RemoteFrmButton->isVisible());
    RemoteForm->SelectMode(TRemoteMode::Off);
    RemoteForm->Button1Click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Window->RemoteFrmButton->isVisible());
    // A server that cannot start (no usable handshake) shows no button either.
    Config.RemoteHandshake = QStringLiteral("short");
    Window->CreateRemoteForm(0);
    RemoteForm->SelectMode(TRemoteMode::Internet);
    RemoteForm->Button1Click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Window->RemoteFrmButton->isVisible());
}

TEST_F(RemoteServerTest, AnUploadWithAWrongChecksumOrAnOfflineProgramGivesNoImage) {
    FirmwareWindowDouble firmware;
    SetRemoteFirmwareWindow(&firmware);
    const quint16 port = StartServer();
    auto client = Connect(port);
    client->Send("SendStream:File=a.bin,StartAdr=0,Length=4,CheckSum=0x1000A");
    client->Reply();
    client->SendRaw(QByteArray("\x01\x02\x03\x04", 4) + Client::Command("SendFWStatus"));
    EXPECT_EQ(client->Reply().size(), 2u);
    EXPECT_FALSE(FirmwareImage.Loaded());
    EXPECT_EQ(Panel0(), LanguageText(144));

    // Offline: the image is kept, but the window does not open. Nothing follows the image (the
    // next reply is the next command's); message 18 goes to the status bar and the trace, and
    // nobody is asked at the program.
    client->Send("SendStream:File=a.bin,StartAdr=0,Length=4,CheckSum=10");
    client->Reply();
    client->SendRaw(QByteArray("\x01\x02\x03\x04", 4) + Client::Command("SendFWStatus"));
    EXPECT_EQ(client->Reply().front().Tag, RemoteTag::FirmwareWrite);
    EXPECT_TRUE(FirmwareImage.Loaded());
    EXPECT_EQ(Panel0(), LanguageText(18));
    EXPECT_TRUE(TraceHas(QStringLiteral("Remote: ") + LanguageText(18)));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Dialogs.History.isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
    EXPECT_EQ(firmware.Opened, 0);

    // A client that leaves in the middle of an image ends the upload: the next one starts in
    // command mode.
    client->Send("SendStream:File=b.bin,StartAdr=0,Length=100,CheckSum=0");
    client->Reply();
    client->SendRaw(QByteArray(10, '\0'));
    client->Socket.disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return !RemoteForm->Server().HasClient(); }));
    EXPECT_FALSE(RemoteForm->Server().Session().StreamMode());
    EXPECT_FALSE(FirmwareImage.Loaded());
    auto next = Connect(port);
    next->Send("SendFWStatus");
    EXPECT_EQ(next->Reply().size(), 2u);
}

TEST_F(RemoteServerTest, AMemoryReadIsFetchedInChunksAndRestartedByTheStatus) {
    FirmwareWindowDouble firmware;
    firmware.StartsTransfer = true;
    SetRemoteFirmwareWindow(&firmware);
    auto client = Connect(StartServer());
    client->Send("GoOnline");
    client->Reply();
    ASSERT_NO_FATAL_FAILURE(Rest());

    client->Send("SendMemory:StartAdr=0x100,Length=4500");
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::Memory), "MemoryHeader");
    EXPECT_EQ(firmware.ReadStart, 0x100);
    EXPECT_EQ(firmware.ReadLength, 4500);
    ASSERT_TRUE(WaitFor([&] { return firmware.Opened == 1; }));
    client->Send("StartMemory");
    ASSERT_TRUE(WaitFor([&] { return firmware.ReadStarted; }));
    // The read has filled the buffer and ended.
    DeviceReadBuffer.Allocate(0, 4500);
    auto* data = const_cast<std::uint8_t*>(DeviceReadBuffer.ViewBytes().data());
    for (int i = 0; i <= 4500; ++i)
        data[i] = static_cast<std::uint8_t>(i % 251);
    firmware.Running = false;
    client->Send("SendMemStatus");
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::MemoryWrite), "Write FW-Block - Nr : 42");
    QByteArray all;
    for (int chunk = 0; chunk < 3; ++chunk) {
        client->Send("TransferMemory");
        all += client->Take(chunk < 2 ? 2000 : 500);
    }
    ASSERT_EQ(all.size(), 4500);
    for (int i = 0; i < all.size(); ++i)
        ASSERT_EQ(static_cast<quint8>(all[i]), i % 251) << i;
    // After the last chunk nothing comes; the status starts again from byte 0.
    client->Send("TransferMemory");
    client->Send("SendMemStatus");
    EXPECT_EQ(client->Reply().front().Tag, RemoteTag::MemoryWrite);
    client->Send("TransferMemory");
    EXPECT_EQ(client->Take(2000), all.left(2000));
    DeviceReadBuffer.Release();
}

// A start asked during the link search waits for the identified device: meanwhile the status
// shows no progress of an earlier transfer as this one's, and nothing is started.
TEST_F(RemoteServerTest, AStartDuringTheLinkSearchWaitsAndShowsNoEarlierProgress) {
    FirmwareWindowDouble firmware; // its progress bar holds 42 from an earlier transfer
    firmware.StartsTransfer = true;
    SetRemoteFirmwareWindow(&firmware);
    auto client = Connect(StartServer());
    client->Send("GoOnline");
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::OnlineState), "Search Baud");
    client->Send("StartMemory");
    client->Send("SendMemStatus");
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::MemoryWrite), "Write FW-Block - Nr : 0");
    WaitForMs(300, [] { return false; });
    EXPECT_FALSE(firmware.ReadStarted);
    // A second start while the first waits is refused.
    client->Send("StartFirmware");
    client->Send("SendFWStatus");
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::FirmwareWrite), "Write FW-Block - Nr : 0");

    ASSERT_NO_FATAL_FAILURE(Rest());
    ASSERT_TRUE(WaitFor([&] { return firmware.ReadStarted; }));
    // A start without a memory request before it runs in the window as well, opened for it.
    EXPECT_TRUE(firmware.ReadStartedInWindow);
    EXPECT_EQ(firmware.Opened, 1);
    EXPECT_FALSE(firmware.WriteStarted);
    client->Send("SendMemStatus");
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::MemoryWrite), "Write FW-Block - Nr : 42");
}

TEST_F(RemoteServerTest, GraphsAreSentAsTheHeaderSaysThenChunkByChunk) {
    GraphicBuffers graphs;
    graphs.SetGraphModeOffered(true);
    ASSERT_EQ(graphs.AddGraphic(QStringLiteral("Position"), 0x1234), 1);
    ASSERT_EQ(graphs.AddGraphic(QStringLiteral("Speed"), 0x1235), 2);
    for (int i = 0; i < 4000; ++i) {
        graphs.StoreGraphicSample(i - 2000, 0x1234);
        graphs.StoreGraphicSample(i * 3, 0x1235);
        graphs.NextGraphicSample(Config.GraphSampleTime);
    }
    SetProgramGraphicBuffers(&graphs);
    auto client = Connect(StartServer());
    client->Send("StartGrafics");
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::GraficsHeader),
              "GraficsHeader,GR01=Position,GR02=Speed,GR03=not active,GR04=not active,"
              "GR05=not active,GraficsCount =4000");
    auto value = [](const QByteArray& bytes, int i) {
        const auto* b = reinterpret_cast<const quint8*>(bytes.constData()) + 4 * i;
        return static_cast<std::int32_t>(quint32(b[0]) << 24 | quint32(b[1]) << 16 |
                                         quint32(b[2]) << 8 | quint32(b[3]));
    };
    client->Send("TransferGrafics");
    const QByteArray first = client->Take(8000);
    EXPECT_EQ(value(first, 0), -2000);
    EXPECT_EQ(value(first, 1999), -1);
    client->Send("TransferGrafics");
    EXPECT_EQ(value(client->Take(8000), 1999), 1999);
    // The third request ends graph 1 without bytes; graph 2 follows.
    client->Send("TransferGrafics");
    client->Send("TransferGrafics");
    const QByteArray second = client->Take(8000);
    EXPECT_EQ(value(second, 0), 0);
    EXPECT_EQ(value(second, 1999), 5997);
    // Past the last graph nothing is sent.
    for (int i = 0; i < 1 + 1 + 3 * 3 + 1; ++i)
        client->Send("TransferGrafics");
    client->Send("SendFWStatus");
    EXPECT_EQ(client->Take(8000 + 3 * 2 * 8000).size(), 8000 + 3 * 2 * 8000);
    EXPECT_EQ(client->Reply().size(), 2u);
    EXPECT_TRUE(client->Pending().isEmpty());
}

TEST_F(RemoteServerTest, OutsideCommandsRunOnlyWhenEnabledAndListed) {
    struct Case {
        bool Enabled;
        const char* Programs;
        const char* Command;
        const char* Reply;
    };
    const Case cases[] = {
        {false, "/bin/true", "/bin/true", "StartExtCmdReady,Error-No 5"},
        {true, "/bin/true", "/bin/true", "StartExtCmdReady,No Error"},
        {true, "/bin/true", "/bin/sh -c true", "StartExtCmdReady,Error-No 5"},
        {true, "/bin/true", "/bin/true;/bin/false", "StartExtCmdReady,Error-No 5"},
        {true, "/no/such/program", "/no/such/program", "StartExtCmdReady,Error-No 2"},
    };
    for (const Case& c : cases) {
        Config.RemoteExtCmdEnabled = c.Enabled;
        Config.RemoteExtCmdPrograms = QString::fromLatin1(c.Programs);
        auto client = Connect(StartServer());
        client->Send(QByteArray("StartExtCmd:") + c.Command);
        EXPECT_EQ(TextOf(client->Reply(), RemoteTag::ExtCmdReady), c.Reply) << c.Command;
        EXPECT_EQ(Panel0(), c.Command);
    }
}

TEST_F(RemoteServerTest, PrmChangeOfflineChangesNothingAndSendParamsListsTheParameters) {
    auto client = Connect(StartServer());
    Fake.ClearCalls();
    client->Send("PrmChange:257,5");
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::OnlineState), "Offline");
    EXPECT_FALSE(FakeCalled(Fake.Calls(), "DLLWrite"));
    client->Send("SendParams");
    const std::vector<Frame> none = client->Reply();
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none.front().Tag, RemoteTag::EndText);

    // The program's parameter list, in list order, nine frames each.
    ASSERT_NE(PrmList, nullptr);
    for (const auto& [number, name] : {std::pair{0x0101, "Resolution"}, {0x0202, "Direction"}}) {
        auto* item = new TPrmItem;
        item->PrmNo = static_cast<std::uint16_t>(number);
        item->Name = QString::fromLatin1(name);
        item->AccessType = QStringLiteral("rw");
        item->PrmDataType = PrmType::Word;
        item->DisplayFormat = 'D';
        PrmList->Add(item);
    }
    client->Send("SendParams");
    const std::vector<Frame> params = client->Reply();
    ASSERT_EQ(params.size(), 2u * 9 + 1);
    EXPECT_EQ(params[0].Tag, RemoteTag::PrmNumber);
    EXPECT_EQ(params[0].Text, "257");
    EXPECT_EQ(TextOf(params, RemoteTag::PrmName), "Resolution");
    EXPECT_EQ(params[9].Text, "514");
    EXPECT_EQ(params[10].Text, "Direction");
    PrmList->Clear();
}

TEST_F(RemoteServerTest, APrmChangeWithANumberBeyond16BitsIsRefusedButAnswered) {
    auto client = Connect(StartServer());
    client->Send("GoOnline");
    client->Reply();
    Fake.SetStatus(6); // cyclic reading: a change would be written
    Fake.ClearCalls();
    // The number is refused, not cut to 0x0201; the client hears the status as for any refused
    // change.
    client->Send("PrmChange:0x10201,5");
    const std::vector<Frame> reply = client->Reply();
    EXPECT_EQ(reply.size(), 22u);
    EXPECT_EQ(TextOf(reply, RemoteTag::OnlineState), "Online");
    EXPECT_FALSE(FakeCalled(Fake.Calls(), "DLLWrite"));
    client->Send("SendFWStatus");
    EXPECT_EQ(client->Reply().front().Tag, RemoteTag::FirmwareWrite);
}

// Where a command would ask or tell at the PC, nobody is there to answer: no box opens, the command
// takes the answer that changes nothing (the program stays offline with the user's edits kept), the
// status bar and the trace say what happened, the client is answered at once and, once it has
// left, the next client is served.
TEST_F(RemoteServerTest, ACommandThatWouldAskAtThePcWaitsForNobody) {
    FirmwareWindowDouble firmware;
    SetRemoteFirmwareWindow(&firmware);
    const quint16 port = StartServer();
    constexpr uint8_t kParametersChanged = 3; // the window's parameter state for unsaved edits
    struct Case {
        const char* Name;
        QByteArray Bytes; // sent after the handshake, then "SendStatus"
        QString Told;     // what the status bar says
        QString Traced;   // the trace's line
        bool ParametersChanged = false;
    };
    const Case cases[] = {
        {"a frame longer than the receive buffer",
         QByteArray(kRemoteReceiveMax + 10, 'A') + char(kRemoteClientEnd),
         QStringLiteral("BufferSize too small !!"),
         QStringLiteral("Remote: BufferSize too small !!")},
        // Parameters changed and not stored: the online button asks before it goes on, and the
        // answer that loses nothing is No.
        {"going online with changed parameters", Client::Command("GoOnline"),
         LanguageText(5).replace(u'\n', u' '),
         QStringLiteral("Remote: ") + LanguageText(5).replace(u'\n', u' ') +
             QStringLiteral(" -> No"),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Window->ShowParameterState(c.ParametersChanged ? kParametersChanged : 0);
        auto client = Connect(port);
        Dialogs.WhileShown = [&](const QString& text) {
            ADD_FAILURE() << "a box waits at the PC: " << text.toStdString();
        };
        client->SendRaw(c.Bytes + Client::Command("SendStatus"));
        const std::vector<Frame> status = client->Reply();
        ASSERT_EQ(status.size(), 22u);
        if (c.ParametersChanged) {
            // The answer to "GoOnline" itself, then the status asked after it.
            EXPECT_EQ(TextOf(status, RemoteTag::OnlineState), "Offline");
            EXPECT_EQ(TextOf(client->Reply(), RemoteTag::OnlineState), "Offline");
            EXPECT_EQ(Window->ParameterState, kParametersChanged) << "the edits are kept";
        }
        ASSERT_TRUE(WaitFor([&] { return Panel0() == c.Told; })) << Panel0().toStdString();
        EXPECT_TRUE(TraceHas(c.Traced)) << TraceList().join('\n').toStdString();
        EXPECT_FALSE(Window->OnlineActive);
        EXPECT_TRUE(Dialogs.History.isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
        Dialogs.WhileShown = nullptr;

        client->Socket.disconnectFromHost();
        ASSERT_TRUE(WaitFor([&] { return !RemoteForm->Server().HasClient(); }));
        Window->ShowParameterState(0);
        auto next = Connect(port);
        next->Send("SendFWStatus");
        EXPECT_EQ(next->Reply().size(), 2u);
        next->Socket.disconnectFromHost();
        ASSERT_TRUE(WaitFor([] { return !RemoteForm->Server().HasClient(); }));
    }
}

// Offline the request that parses is answered with its header; message 18 goes to the status bar
// and the trace, as nobody sits at the program to answer a box; the client learns "Offline" from
// the status, and a read that never ran sends none of an earlier read's bytes.
TEST_F(RemoteServerTest, AnOfflineMemoryRequestGetsItsHeaderAndSendsNoEarlierBytes) {
    FirmwareWindowDouble firmware;
    SetRemoteFirmwareWindow(&firmware);
    // What an earlier read left in the buffer.
    DeviceReadBuffer.Allocate(0, 64);
    auto client = Connect(StartServer());
    client->Send("SendMemory:StartAdr=0,Length=64");
    client->Send("SendStatus");
    const std::vector<Frame> header = client->Reply();
    ASSERT_EQ(header.size(), 2u);
    EXPECT_EQ(TextOf(header, RemoteTag::Memory), "MemoryHeader");
    EXPECT_EQ(TextOf(client->Reply(), RemoteTag::OnlineState), "Offline");
    EXPECT_EQ(Panel0(), LanguageText(18));
    EXPECT_TRUE(TraceHas(QStringLiteral("Remote: ") + LanguageText(18)));
    client->Send("StartMemory");
    client->Send("TransferMemory");
    client->Send("SendMemStatus");
    const QByteArray status = BuildMemoryStatusReply(0, 0);
    EXPECT_EQ(client->Take(status.size()), status);
    EXPECT_FALSE(firmware.ReadStarted);
    EXPECT_EQ(firmware.Opened, 0);
    EXPECT_TRUE(Dialogs.History.isEmpty());
    DeviceReadBuffer.Release();
}

TEST_F(RemoteServerTest, AClientThatHasJustLeftDoesNotBlockTheNext) {
    const quint16 port = StartServer();
    // The program's thread was busy: the first client's close and the next one's connect and
    // handshake wait together.
    for (int round = 0; round < 20; ++round) {
        WireClient first(port);
        ASSERT_TRUE(first.Connected);
        first.Send(kHandshake.toLatin1());
        ASSERT_TRUE(first.ReceiveUntil(kRemoteConnectionOk, 10000,
                                       [] { QCoreApplication::processEvents(); }));
        first.Close();
        WireClient next(port);
        ASSERT_TRUE(next.Connected);
        next.Send(kHandshake.toLatin1());
        next.Send("SendFWStatus");
        EXPECT_TRUE(
            next.ReceiveUntil(EndTextFrame(), 10000, [] { QCoreApplication::processEvents(); }))
            << "round " << round << ": " << next.Received.toHex().constData();
        next.Close();
        ASSERT_TRUE(WaitFor([] { return !RemoteForm->Server().HasClient(); }));
    }

    // A second program runs sessions back to back without a pause: none is turned away.
    constexpr int kSessions = 1000;
    std::atomic<int> done{0};
    std::atomic<int> failed{0};
    std::thread sessions([&] {
        for (int i = 0; i < kSessions; ++i) {
            WireClient client(port);
            const bool served = client.Connected && client.Send(kHandshake.toLatin1()) &&
                                client.ReceiveUntil(kRemoteConnectionOk) &&
                                client.Send("SendStatus") && client.ReceiveUntil(EndTextFrame());
            if (!served)
                ++failed;
            ++done;
        }
    });
    QElapsedTimer clock;
    clock.start();
    while (done < kSessions && clock.elapsed() < 300000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sessions.join();
    EXPECT_EQ(failed, 0);
}

TEST_F(RemoteServerTest, ASilentConnectionIsClosedAtItsDeadlineAndTheRealClientIsServed) {
    const quint16 port = StartServer();
    constexpr int kDeadline = 300;
    RemoteForm->Server().SetTimes({std::chrono::milliseconds(kDeadline), std::chrono::seconds(1)});
    // The clock starts before the connection: the server's deadline starts only once it has
    // taken the connection, so the close comes at least the whole deadline later, however slow
    // the machine.
    QElapsedTimer clock;
    clock.start();
    Client silent(port);
    ASSERT_TRUE(silent.Connected());
    ASSERT_TRUE(WaitFor([] { return RemoteForm->Server().HasClient(); }));
    EXPECT_TRUE(silent.Closed());
    EXPECT_GE(clock.elapsed(), kDeadline);
    EXPECT_TRUE(silent.Pending().isEmpty());
    auto real = Connect(port);
    real->Send("SendFWStatus");
    EXPECT_EQ(real->Reply().size(), 2u);
    // Past the handshake the deadline is over: the client stays as long as it likes.
    WaitForMs(500, [] { return false; });
    real->Send("SendFWStatus");
    EXPECT_EQ(real->Reply().size(), 2u);
}

TEST_F(RemoteServerTest, AfterAWrongHandshakeTheServerPausesBeforeItReadsOn) {
    const quint16 port = StartServer();
    constexpr int kPause = 200;
    RemoteForm->Server().SetTimes({std::chrono::seconds(10), std::chrono::milliseconds(kPause)});
    // Two wrong tries and the right one in one write: the pauses (200 ms, then 400 ms) come
    // before the right one is read.
    {
        Client client(port);
        ASSERT_TRUE(client.Connected());
        QElapsedTimer clock;
        clock.start();
        client.SendRaw(Client::Command("wrong-1") + Client::Command("wrong-2") +
                       Client::Command(kHandshake.toLatin1()));
        EXPECT_EQ(client.Take(15), kRemoteConnectionOk);
        EXPECT_GE(clock.elapsed(), 3 * kPause);
        client.Socket.disconnectFromHost();
        ASSERT_TRUE(WaitFor([] { return !RemoteForm->Server().HasClient(); }));
    }
    // The right handshake started again. A client that leaves after each wrong try and comes
    // back waits the same: the pauses are the server's, not the connection's.
    EXPECT_EQ(RemoteForm->Server().WrongHandshakes(), 0);
    QElapsedTimer clock;
    clock.start();
    int wrongs = 0;
    for (const char* wrong : {"wrong-3", "wrong-4"}) {
        Client client(port);
        ASSERT_TRUE(client.Connected());
        client.Send(wrong);
        ++wrongs;
        ASSERT_TRUE(WaitFor([&] { return RemoteForm->Server().WrongHandshakes() == wrongs; }));
        client.Socket.disconnectFromHost();
        ASSERT_TRUE(WaitFor([] { return !RemoteForm->Server().HasClient(); }));
    }
    auto client = Connect(port);
    EXPECT_GE(clock.elapsed(), 3 * kPause);
    client->Send("SendFWStatus");
    EXPECT_EQ(client->Reply().size(), 2u);
}

TEST_F(RemoteServerTest, RepliesAClientDoesNotTakeAreBoundedAndAllComeWhenItReads) {
    ASSERT_NE(PrmList, nullptr);
    for (int number = 1; number <= 100; ++number) {
        auto* item = new TPrmItem;
        item->PrmNo = static_cast<std::uint16_t>(number);
        item->Name = QStringLiteral("Parameter with a long name %1").arg(number);
        item->AccessType = QStringLiteral("rw");
        item->PrmDataType = PrmType::Word;
        item->DisplayFormat = 'D';
        PrmList->Add(item);
    }
    auto client = Connect(StartServer());
    client->Send("SendParams");
    const qsizetype reply = ReplyBytes(*client);
    ASSERT_GT(reply, 5000);

    // Thousands of commands whose replies the client does not take: its socket keeps a few KB,
    // the rest waits at the server, which stops reading once the bound is reached.
    client->Socket.setReadBufferSize(4096);
    constexpr int kCommands = 4000;
    QByteArray commands;
    for (int i = 0; i < kCommands; ++i)
        commands += Client::Command("SendParams");
    client->SendRaw(commands);
    qsizetype most = 0;
    const auto watch = [&] {
        most = std::max(most, RemoteForm->Server().Unsent());
        return false;
    };
    WaitForMs(500, watch);
    ASSERT_TRUE(WaitForMs(10000, [&] {
        watch();
        return RemoteForm->Server().Unsent() >= kRemoteUnsentMax / 2;
    }));
    WaitForMs(500, watch);
    EXPECT_LE(most, kRemoteUnsentMax + reply);

    // Once the client reads, every reply comes, in full and in order.
    client->Socket.setReadBufferSize(0);
    qsizetype received = 0;
    const QByteArray end = EndTextFrame();
    QByteArray tail;
    int ends = 0;
    ASSERT_TRUE(WaitForMs(60000,
                          [&] {
                              const QByteArray bytes = client->Socket.readAll();
                              received += bytes.size();
                              const QByteArray window = tail + bytes;
                              ends += static_cast<int>(window.count(end)) -
                                      static_cast<int>(tail.count(end));
                              tail = window.right(end.size() - 1);
                              most = std::max(most, RemoteForm->Server().Unsent());
                              return received >= kCommands * reply;
                          }))
        << received << " of " << kCommands * reply;
    EXPECT_EQ(received, kCommands * reply);
    EXPECT_EQ(ends, kCommands);
    EXPECT_LE(most, kRemoteUnsentMax + reply);
    client->Send("SendFWStatus");
    EXPECT_EQ(client->Reply().size(), 2u);
    PrmList->Clear();
}

// The real library against the device simulator over TCP, driven by a remote client.
class RemoteServerLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!SimulatorAndLibraryBuilt())
            GTEST_SKIP() << "qntlsim and QNTLDLL.so are not built";
        const QString port =
            Simulator.StartOverTcp(QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ"));
        ASSERT_FALSE(port.isEmpty()) << "the simulator named no link";

        ResetStartupGlobals({QStringLiteral("/opt/zq/Quantrel")});
        Window = std::make_unique<TMain>();
        ::Main = Window.get();
        SetLanguage(QStringLiteral("ENG"));
        ASSERT_NO_FATAL_FAILURE(
            ListTypeFile(*Window, Dir, QStringLiteral(QNTL_FIXTURE_DIR "/devices/SingleTurn.ZQ")));
        ASSERT_TRUE(LoadLinkLibrary());
        Window->CreateOnlineControls();
        Config.LinkOption = QStringLiteral("ZQ TCP/IP");
        Config.PortName = port;
        Config.RemoteHandshake = kHandshake;
        FirmwareImage.Release();
        FirmwareImage.FirmwareLoadState = 0;
        SetRemoteFirmwareWindow(&Firmware);
        Window->CreateRemoteForm(0);
        RemoteForm->SelectMode(TRemoteMode::Lan);
        RemoteForm->Button1Click();
        Dialogs.History.clear();
    }
    void TearDown() override {
        SetRemoteFirmwareWindow(nullptr);
        if (Window && Window->OnlineActive)
            Window->GoOffline();
        Window.reset();
        ::Main = nullptr;
        DeviceLinkApi().Unload();
        DllLoaded = false;
        Simulator.Stop();
    }

    TSimulatorProcess Simulator;
    ProgramDirScope Dir;
    ScriptedDialogs Dialogs;
    FirmwareWindowDouble Firmware;
    std::unique_ptr<TMain> Window;
};

TEST_F(RemoteServerLinkTest, AClientTakesTheProgramOnlineUploadsAnImageAndTakesItOffline) {
    Client client(RemoteForm->Server().Port());
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Handshake());
    client.Send("GoOnline");
    client.Reply();
    ASSERT_TRUE(Window->OnlineActive);
    // The program's own timer runs the link up to cyclic reading while the client waits.
    TOnlineMachine& machine = Window->OnlineMachine();
    ASSERT_TRUE(WaitFor([&] { return machine.LinkStatus == LinkState::Cyclic; }))
        << "state " << machine.LinkStatus;
    Dialogs.History.clear(); // the type file's load tells that the fixture has no picture
    client.Send("SendStatus");
    const std::vector<Frame> status = client.Reply();
    EXPECT_EQ(TextOf(status, RemoteTag::OnlineState), "Online");
    EXPECT_EQ(TextOf(status, RemoteTag::DeviceName), "QSE 58 Singleturn");
    EXPECT_EQ(TextOf(status, RemoteTag::DeviceType), "QSE 58 Singleturn");
    EXPECT_EQ(TextOf(status, RemoteTag::LibraryName),
              QString::fromLatin1(DeviceLinkApi().DLLGetName()));

    QByteArray image(40000, '\0');
    int sum = 0;
    for (int i = 0; i < image.size(); ++i) {
        image[i] = static_cast<char>(i % 253);
        sum += static_cast<quint8>(image[i]);
    }
    client.Send("SendStream:File=QSE58.hex,StartAdr=0x8000,Length=40000,CheckSum=" +
                QByteArray::number(sum & 0xFFFF));
    EXPECT_EQ(TextOf(client.Reply(), RemoteTag::Stream), "StreamHeader");
    // The image in pieces of every size, as a network delivers it.
    for (qsizetype at = 0, step = 1; at < image.size(); at += step, step *= 3)
        client.SendRaw(image.mid(at, step));
    EXPECT_EQ(TextOf(client.Reply(), RemoteTag::Stream), "StreamReady");
    EXPECT_TRUE(FirmwareImage.Loaded());
    EXPECT_EQ(FirmwareImage.FirmwareLastOffset, 39999);
    ASSERT_TRUE(WaitFor([&] { return Firmware.Opened == 1; }));

    client.Send("GoOffline:1000,1000-");
    EXPECT_EQ(TextOf(client.Reply(), RemoteTag::OnlineState), "Offline");
    EXPECT_FALSE(Window->OnlineActive);
    EXPECT_TRUE(Dialogs.History.isEmpty()) << Dialogs.MessageTexts().join('|').toStdString();
}

TEST(RemoteSettings, TheRemoteKeysAreReadButNeverWrittenWithDefaults) {
    struct Case {
        const char* File;
        const char* Handshake;
        bool Enabled;
        QStringList Programs;
    };
    const Case cases[] = {
        // A first start writes the section without the keys: no handshake, no outside commands.
        {nullptr, "", false, {}},
        {"[Remote]\r\nState=1\r\nHandshake=a-long-enough-secret\r\nExtCmdEnabled=1\r\n"
         "ExtCmdPrograms=/bin/true; /usr/bin/env ;;\r\n",
         "a-long-enough-secret",
         true,
         {QStringLiteral("/bin/true"), QStringLiteral("/usr/bin/env")}},
    };
    for (const Case& c : cases) {
        const ProgramDirScope dir;
        ScriptedDialogs dialogs;
        if (c.File)
            dir.Write(QStringLiteral("Quantrel.ini"), c.File);
        TConfiguration config;
        config.ProgramDir = dir.Path();
        {
            IniFile ini(dir.File(QStringLiteral("Quantrel.ini")));
            ReadProgramSection(ini, config);
            ReadOtherSections(ini, config, true);
            UpdateConfigFile(ini);
        }
        Config = config;
        const TRemoteSettings settings = RemoteSettingsFromConfig();
        EXPECT_EQ(settings.Handshake, c.Handshake);
        EXPECT_EQ(settings.ExternalCommands.Enabled, c.Enabled);
        EXPECT_EQ(settings.ExternalCommands.Programs, c.Programs);
        const QByteArray written = dir.Read(QStringLiteral("Quantrel.ini"));
        EXPECT_EQ(written.contains("Handshake="), c.File != nullptr) << written.constData();
        EXPECT_EQ(written.contains("ExtCmd"), c.File != nullptr);
    }
    Config = TConfiguration();
}

TEST(RemoteFormTexts, InternetLabelFollowsTheConnectionFlags) {
    struct Case {
        unsigned Flags;
        const char* Text;
    };
    const Case cases[] = {
        {0x40 | 0x02, "(LAN)"},   {0x40 | 0x06, "(LAN/PROXY)"}, {0x40 | 0x01, "(Modem)"},
        {0x40 | 0x04, "(PROXY)"}, {0x02, "(not configured)"},   {0, "(not configured)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InternetLabelText(c.Flags), c.Text) << c.Flags;
}

} // namespace
