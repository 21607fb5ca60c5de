// A remote client that sent its commands and closed its side while the server could not read them
// at once, and the next client that came meanwhile: the real remote server on loopback, clients
// with plain sockets on the test's thread, and a program side that records what the commands did.
// On every path the first client's complete commands run, in order, before the next one is
// served, and the next one is served.
#include "app/tools/RemoteProtocol.h"
#include "app/tools/RemoteServer.h"
#include "app/tools/RemoteSession.h"
#include "tests/tools/WireClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

const QString kHandshake = QStringLiteral("departed-client-handshake-4242");
constexpr std::int32_t kDefaultDelay = 500;
constexpr std::int32_t kFirstClientsDelay = 1234;
const QByteArray kGoOffline = "GoOffline:1234,800-";

// The program as the commands reach it: online, with a command delay that the first client's
// "GoOffline:" changes, so that the next client's status shows whether it ran.
class RecordingActions : public TRemoteActions {
public:
    bool Online = true;
    std::int32_t CmdDelayUs = kDefaultDelay;
    QStringList Log;
    std::vector<TRemoteParameter> Rows;
    // Runs inside the online button, once: an event loop there, as the program's boxes run one.
    std::function<void()> InsideOnlineButton;

    bool IsOnline() const override { return Online; }
    int LinkState() const override { return Online ? kRemoteCyclicState : 0; }
    bool TransferRunning() const override { return false; }
    void ShowStatus(const QString&) override {}
    void ShowError(const QString& text) override { Log << QStringLiteral("box ") + text; }
    void OnlineButtonClick() override {
        Online = !Online;
        Log << (Online ? QStringLiteral("online") : QStringLiteral("offline"));
        if (const auto inside = std::exchange(InsideOnlineButton, nullptr))
            inside();
    }
    void SetEnableFlags(int) override {}
    void SetLinkDelays(std::int32_t cmdDelayUs, std::int32_t) override {
        CmdDelayUs = cmdDelayUs;
        Log << QStringLiteral("delay %1").arg(cmdDelayUs);
    }
    bool SetParameterFromRemote(std::uint16_t, std::int32_t) override { return false; }
    void WriteAllButtonClick() override {}
    QString StartExternalCommand(const QString&, const QStringList&) override { return {}; }
    void StartFirmwareWrite() override {}
    void StartMemoryRead() override {}
    void ReleaseFirmwareImage() override {}
    void BeginImageUpload(const TRemoteStreamHeader&) override {}
    void ImageReceived(QByteArray) override {}
    void PrepareMemoryRead(const TRemoteMemoryRequest&) override {}
    void OpenFirmwareWindow() override {}
    std::vector<TRemoteParameter> Parameters() const override { return Rows; }
    TRemoteStatus Status() const override {
        TRemoteStatus status;
        status.Online = Online;
        status.LinkState = LinkState();
        status.CmdDelayUs = CmdDelayUs;
        return status;
    }
    int FirmwareProgress() const override { return 0; }
    QByteArrayView DeviceReadBytes() const override { return {}; }
    std::int32_t ReadLength() const override { return 0; }
    TRemoteGraphicsInfo GraphicsInfo() const override { return {}; }
    std::span<const std::int32_t> GraphicSamples(int) const override { return {}; }
};

// Runs the event loop until `done` holds; false after 20 s.
bool PumpUntil(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::usleep(200);
    }
    return true;
}

// A client's connection with blocking calls on the test's thread: what it sends and closes
// reaches the server's socket whether or not the program's event loop runs.
class Connection {
public:
    explicit Connection(quint16 port) { Socket = ConnectLoopback(port, Connected); }
    ~Connection() { Close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Send(const QByteArray& bytes) const {
        ASSERT_EQ(
            ::send(Socket, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL),
            bytes.size());
    }
    void Close() {
        if (Socket >= 0)
            ::close(Socket);
        Socket = -1;
    }
    // Takes what has come, without waiting.
    void Collect() {
        char chunk[65536];
        for (;;) {
            const ssize_t n = ::recv(Socket, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n <= 0)
                return;
            Received.append(chunk, n);
        }
    }

    int Socket = -1;
    bool Connected = false;
    QByteArray Received;
};

class RemoteDepartedClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        TRemoteSettings settings;
        settings.Handshake = kHandshake;
        Server = std::make_unique<TRemoteServer>(settings, Actions);
        Server->SetOwnSubnets(
            {{QHostAddress(QHostAddress::LocalHost), QHostAddress(QStringLiteral("255.0.0.0"))}});
        ASSERT_TRUE(Server->Start(TRemoteMode::Lan, 0));
        Server->SetTimes({10s, 200ms});
        Port = Server->Port();
    }

    // The first client connected, past its handshake, as the server sees it.
    std::unique_ptr<Connection> ConnectFirst() {
        auto first = std::make_unique<Connection>(Port);
        EXPECT_TRUE(first->Connected);
        first->Send(RemoteCommand(kHandshake.toLatin1()));
        EXPECT_TRUE(PumpUntil([&] {
            first->Collect();
            return first->Received == kRemoteConnectionOk;
        }));
        first->Received.clear();
        return first;
    }

    // The next client: connects, sends its handshake and "SendStatus" at once, and gets the
    // handshake's answer and the status from the program's event loop.
    void StartNext() {
        Next = std::make_unique<Connection>(Port);
        ASSERT_TRUE(Next->Connected);
        Next->Send(RemoteCommand(kHandshake.toLatin1()) + RemoteCommand("SendStatus"));
    }
    // The next client's status, once it has come (and its commands have run).
    std::vector<Frame> NextStatus() {
        const QByteArray end = BuildTelegram(RemoteTag::EndText, "EndText");
        EXPECT_TRUE(PumpUntil([&] {
            Next->Collect();
            return Next->Received.endsWith(end);
        })) << Next->Received.toHex().constData();
        if (!Next->Received.startsWith(kRemoteConnectionOk))
            return {};
        std::vector<Frame> frames;
        const QByteArray bytes = Next->Received.mid(QByteArray(kRemoteConnectionOk).size());
        for (qsizetype p = 0; p + 2 < bytes.size();) {
            const qsizetype zero = bytes.indexOf('\0', p + 2);
            if (zero < 0)
                break;
            frames.push_back({static_cast<quint8>(bytes[p + 1]), bytes.mid(p + 2, zero - p - 2)});
            p = zero + 4;
        }
        return frames;
    }
    // The sockets the server has taken: the clients it serves or lets wait.
    qsizetype ServerSockets() const { return Server->findChildren<QTcpSocket*>().size(); }

    RecordingActions Actions;
    std::unique_ptr<TRemoteServer> Server;
    quint16 Port = 0;
    std::unique_ptr<Connection> Next;
};

// The ways a first client's commands wait when it leaves: each sets the scene, in which the first
// client sends "GoOffline:" last and closes, and the next client connects with its status request.
TEST_F(RemoteDepartedClientTest, TheCommandsOfAClientThatLeftRunBeforeTheNextIsServed) {
    struct Case {
        const char* Name;
        std::function<void()> Scene;
        QStringList Log; // what the program did, in order
    };
    const Case cases[] = {
        {"the program's thread was busy while the client left and the next came",
         [this] {
             auto first = ConnectFirst();
             first->Send(RemoteCommand(kGoOffline));
             first->Close();
             StartNext();
         },
         {"delay 1234", "offline"}},
        {"the next came while a command of the first ran an event loop",
         [this] {
             auto first = ConnectFirst();
             Actions.Online = false;
             Actions.InsideOnlineButton = [&] {
                 first->Send(RemoteCommand(kGoOffline));
                 first->Close();
                 StartNext();
                 // Until the server has taken the next connection, inside the command.
                 EXPECT_TRUE(PumpUntil([&] { return ServerSockets() >= 2; }));
             };
             first->Send(RemoteCommand("GoOnline"));
             ASSERT_TRUE(PumpUntil([&] { return !Actions.InsideOnlineButton; }));
         },
         {"online", "delay 1234", "offline"}},
        {"the client left during the pause after a wrong handshake",
         [this] {
             auto first = std::make_unique<Connection>(Port);
             ASSERT_TRUE(first->Connected);
             ASSERT_TRUE(PumpUntil([&] { return Server->HasClient(); }));
             first->Send(RemoteCommand("not-the-handshake") + RemoteCommand(kHandshake.toLatin1()) +
                         RemoteCommand(kGoOffline));
             ASSERT_TRUE(PumpUntil([&] { return Server->WrongHandshakes() == 1; }));
             first->Close();
             StartNext();
         },
         {"delay 1234", "offline"}},
        {"the client left while its replies filled the room and it read none",
         [this] {
             for (int number = 1; number <= 300; ++number)
                 Actions.Rows.push_back(
                     {static_cast<std::uint16_t>(number),
                      QStringLiteral("A parameter with a long name %1").arg(number), 4,
                      QStringLiteral("7 (LONG)"), -100000, 100000, QStringLiteral("rw"), 0,
                      QStringLiteral("12345")});
             auto first = ConnectFirst();
             QByteArray commands;
             for (int i = 0; i < 400; ++i)
                 commands += RemoteCommand("SendParams");
             first->Send(commands + RemoteCommand(kGoOffline));
             // The replies have filled the room: the rest waits in the server.
             ASSERT_TRUE(PumpUntil([&] { return Server->Session().HasHeldBytes(); }));
             first->Close();
             StartNext();
         },
         {"delay 1234", "offline"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        ASSERT_NO_FATAL_FAILURE(c.Scene());
        const std::vector<Frame> status = NextStatus();
        EXPECT_EQ(TextOf(status, RemoteTag::OnlineState), "Offline");
        EXPECT_EQ(TextOf(status, RemoteTag::CmdDelay), QString::number(kFirstClientsDelay));
        EXPECT_EQ(Actions.Log, c.Log);
        EXPECT_TRUE(Server->HasClient()) << "the next client is served";
        Next.reset();
        ASSERT_TRUE(PumpUntil([&] { return !Server->HasClient(); }));
        Server.reset();
        Actions = RecordingActions();
    }
}

} // namespace
