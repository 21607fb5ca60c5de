// Fetching five full graphics (500,001 samples each) from the remote-control server over loopback,
// against the same requests answered with the same bytes by a plain socket server that only slices
// a ready buffer. Reported as the ratio of the two times (counter "ratio"); both run in one run.
#include "app/files/GraphicBuffers.h"
#include "app/tools/RemoteServer.h"
#include "bench/OffscreenApplication.h"
#include "platform/Dialogs.h"

#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kRecorded = 500001; // samples stored per graphic: a full buffer
constexpr int kGraphs = kRemoteGraphicCount;
// Values per graphic the transfer sends: the count the buffers report once full.
int SampleCount = 0;

// The program side the server needs for graphics: the recorded buffers, taken as a snapshot when
// the header is asked for, as the main window does.
class GraphActions : public TRemoteActions {
public:
    explicit GraphActions(const GraphicBuffers& buffers) : Buffers(buffers) {}

    bool IsOnline() const override { return false; }
    int LinkState() const override { return 0; }
    bool TransferRunning() const override { return false; }
    void ShowStatus(const QString&) override {}
    void ShowError(const QString&) override {}
    void OnlineButtonClick() override {}
    void SetEnableFlags(int) override {}
    void SetLinkDelays(std::int32_t, std::int32_t) override {}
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
    std::vector<TRemoteParameter> Parameters() const override { return {}; }
    TRemoteStatus Status() const override { return {}; }
    int FirmwareProgress() const override { return 0; }
    QByteArrayView DeviceReadBytes() const override { return {}; }
    std::int32_t ReadLength() const override { return 0; }
    TRemoteGraphicsInfo GraphicsInfo() const override {
        return TakeRemoteGraphics(&Buffers, Samples);
    }
    std::span<const std::int32_t> GraphicSamples(int index) const override {
        return Samples[static_cast<std::size_t>(index)];
    }

private:
    const GraphicBuffers& Buffers;
    mutable TRemoteGraphicSamples Samples;
};

QByteArray Command(const char* text) {
    return BuildTelegram(0x81, text) + char(kRemoteClientEnd);
}

// The client: the graphics header, then "TransferGrafics" until every value of the five graphs
// has come. Returns the seconds taken, or a negative number when the bytes did not all come.
double FetchGraphics(quint16 port, bool withHandshake, const QByteArray& handshake) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return -1;
    const qint64 total = qint64(kGraphs) * SampleCount * 4;
    qint64 received = 0;
    qint64 expected = 0; // bytes the current request answers with
    qint64 graphLeft = qint64(SampleCount) * 4;
    int stage = withHandshake ? 0 : 1; // 0 handshake, 1 header, 2 values
    QByteArray pending;
    QEventLoop loop;
    auto next = [&] {
        const qint64 chunk = std::min<qint64>(graphLeft, qint64(kRemoteChunk) * 4);
        expected = chunk;
        graphLeft -= chunk;
        if (chunk < qint64(kRemoteChunk) * 4)
            graphLeft = qint64(SampleCount) * 4;
        socket.write(Command("TransferGrafics"));
    };
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] {
        pending += socket.readAll();
        if (stage == 0 && pending.size() >= 15) {
            pending.remove(0, 15);
            stage = 1;
            socket.write(Command("StartGrafics"));
        }
        const QByteArray end = BuildTelegram(RemoteTag::EndText, "EndText");
        if (stage == 1 && pending.contains(end)) {
            pending.clear();
            stage = 2;
            next();
            return;
        }
        while (stage == 2 && pending.size() >= expected) {
            pending.remove(0, expected);
            received += expected;
            if (received >= total) {
                loop.quit();
                return;
            }
            next();
        }
    });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    const auto start = std::chrono::steady_clock::now();
    socket.write(withHandshake ? BuildTelegram(0x81, handshake) + char(kRemoteClientEnd)
                               : Command("StartGrafics"));
    loop.exec();
    const auto stop = std::chrono::steady_clock::now();
    socket.abort();
    return received == total ? std::chrono::duration<double>(stop - start).count() : -1;
}

// The plain server: answers the header request with the header frames and every following
// request with the next slice of the same bytes the remote server sends.
class PlainServer {
public:
    explicit PlainServer(QByteArray header, QByteArray values)
        : Header(std::move(header)), Values(std::move(values)) {
        Listener.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&Listener, &QTcpServer::newConnection, [this] {
            Client = Listener.nextPendingConnection();
            QObject::connect(Client, &QTcpSocket::readyRead, [this] { Serve(); });
        });
    }
    quint16 Port() const { return Listener.serverPort(); }

private:
    void Serve() {
        Pending += Client->readAll();
        qsizetype end;
        while ((end = Pending.indexOf(char(kRemoteClientEnd))) >= 0) {
            const bool header = Pending.left(end).contains("StartGrafics");
            Pending.remove(0, end + 1);
            if (header) {
                Client->write(Header);
                Graph = 0;
                Index = 0;
                continue;
            }
            const qsizetype chunk = std::min<qsizetype>(kRemoteChunk, SampleCount - Index);
            Client->write(Values.constData() + (qsizetype(Graph) * SampleCount + Index) * 4,
                          chunk * 4);
            Index += chunk;
            if (chunk != kRemoteChunk) {
                ++Graph;
                Index = 0;
            }
        }
    }

    QTcpServer Listener;
    QTcpSocket* Client = nullptr;
    QByteArray Header;
    QByteArray Values;
    QByteArray Pending;
    int Graph = 0;
    qsizetype Index = 0;
};

void BM_RemoteTransferGrafics(benchmark::State& state) {
    EnsureOffscreenApplication();
    ScriptedDialogs quiet;
    GraphicBuffers buffers;
    buffers.SetGraphModeOffered(true);
    for (int g = 0; g < kGraphs; ++g)
        buffers.AddGraphic(QStringLiteral("Graph %1").arg(g + 1), 0x100 + g);
    for (int i = 0; i < kRecorded; ++i) {
        for (int g = 0; g < kGraphs; ++g)
            buffers.StoreGraphicSample(i * (g + 1) - 1000, 0x100 + g);
        buffers.NextGraphicSample(20);
    }
    GraphActions actions(buffers);
    const QByteArray handshake("benchmark-handshake-text");
    TRemoteSettings settings;
    settings.Handshake = QString::fromLatin1(handshake);
    TRemoteServer server(settings, actions);
    if (!server.Start(TRemoteMode::Internet, 0)) {
        state.SkipWithError("remote server did not start");
        return;
    }
    const TRemoteGraphicsInfo info = actions.GraphicsInfo();
    SampleCount = info.SampleCount;
    if (SampleCount < kRecorded - 1) {
        state.SkipWithError("the graph buffers are not full");
        return;
    }
    QByteArray values;
    values.reserve(qsizetype(kGraphs) * SampleCount * 4);
    for (int g = 0; g < kGraphs; ++g) {
        int graph = g;
        std::int32_t position = 0;
        while (graph == g)
            values += NextGraphicChunk(actions.GraphicSamples(g), SampleCount, graph, position);
    }
    PlainServer plain(BuildGraphicsHeaderReply(info), values);

    double remoteSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        const double remote = FetchGraphics(server.Port(), true, handshake);
        const double direct = FetchGraphics(plain.Port(), false, handshake);
        if (remote < 0 || direct < 0) {
            state.SkipWithError("a transfer did not complete");
            return;
        }
        remoteSeconds += remote;
        plainSeconds += direct;
        // The server notices the client's end before the next round.
        QEventLoop settle;
        QTimer::singleShot(0, &settle, &QEventLoop::quit);
        settle.exec();
    }
    state.counters["remote_ms"] = 1000 * remoteSeconds / state.iterations();
    state.counters["plain_ms"] = 1000 * plainSeconds / state.iterations();
    state.counters["ratio"] = remoteSeconds / plainSeconds;
}
BENCHMARK(BM_RemoteTransferGrafics)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
