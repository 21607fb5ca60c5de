// Fuzz target of the remote control protocol: any bytes from a client, cut into reads of any size,
// must be handled or refused without a crash, a hang, an exception or an image larger than
// announced. The first byte chooses whether the handshake comes first and the size of the reads;
// the remaining bytes go through the frame parser, the command parser and one session.
#include "app/model/LanguageTable.h"
#include "app/tools/RemoteProtocol.h"
#include "app/tools/RemoteSession.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

const QString kFuzzHandshake = QStringLiteral("fuzz-handshake-0123");

class QuietActions : public TRemoteActions {
public:
    QuietActions() {
        for (auto& graph : Samples)
            graph.assign(2100, -7);
        Info.Names[1] = QStringLiteral("graph");
        Info.SampleCount = 2100;
        Memory = QByteArray(5000, 'm');
        Rows.resize(2);
    }
    bool Online = true;
    int State = kRemoteCyclicState;

    bool IsOnline() const override { return Online; }
    int LinkState() const override { return State; }
    bool TransferRunning() const override { return false; }
    void ShowStatus(const QString&) override {}
    void ShowError(const QString&) override {}
    void OnlineButtonClick() override { Online = !Online; }
    void SetEnableFlags(int) override {}
    void SetLinkDelays(std::int32_t, std::int32_t) override {}
    bool SetParameterFromRemote(std::uint16_t, std::int32_t) override { return true; }
    void WriteAllButtonClick() override {}
    QString StartExternalCommand(const QString&, const QStringList&) override {
        return QStringLiteral("No Error");
    }
    void StartFirmwareWrite() override { State = kRemoteFirmwareReadState; }
    void StartMemoryRead() override { State = kRemoteCyclicState; }
    void ReleaseFirmwareImage() override {}
    void BeginImageUpload(const TRemoteStreamHeader& header) override { Announced = header.Length; }
    void ImageReceived(QByteArray image) override {
        if (image.size() != Announced)
            std::abort();
    }
    void PrepareMemoryRead(const TRemoteMemoryRequest&) override {}
    void OpenFirmwareWindow() override {}
    std::vector<TRemoteParameter> Parameters() const override { return Rows; }
    TRemoteStatus Status() const override { return {}; }
    int FirmwareProgress() const override { return 3; }
    QByteArrayView DeviceReadBytes() const override { return Memory; }
    std::int32_t ReadLength() const override { return 4500; }
    TRemoteGraphicsInfo GraphicsInfo() const override { return Info; }
    std::span<const std::int32_t> GraphicSamples(int graphIndex) const override {
        return Samples[graphIndex];
    }

    std::int32_t Announced = -1;
    QByteArray Memory;
    TRemoteGraphicsInfo Info;
    std::vector<TRemoteParameter> Rows;
    std::vector<std::int32_t> Samples[kRemoteGraphicCount];
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool language = [] {
        SetLanguage(QStringLiteral("ENG"));
        return true;
    }();
    (void)language;
    if (size == 0)
        return 0;
    const std::uint8_t control = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(size - 1));

    ParseTelegram(bytes);
    ParseRemoteCommand(bytes);

    QuietActions actions;
    TRemoteSettings settings;
    settings.Handshake = kFuzzHandshake;
    settings.ExternalCommands.Enabled = true;
    settings.ExternalCommands.Programs = {QStringLiteral("/bin/true")};
    settings.Limits.MaxLength = 0x4000;
    TRemoteSession session(settings, actions);
    if (control & 1) {
        const QByteArray hello =
            BuildTelegram(0x81, kFuzzHandshake.toLatin1()) + static_cast<char>(kRemoteClientEnd);
        session.Feed(hello);
    }
    // Read sizes 1 to 127 bytes, or everything at once.
    const qsizetype chunk = (control >> 1) == 0 ? bytes.size() : (control >> 1);
    // The room for replies is small, so that the handling also stops and resumes on it.
    constexpr qsizetype kRoom = 4096;
    bool closed = false;
    for (qsizetype p = 0; p < bytes.size() && !closed; p += chunk) {
        const TRemoteOutput out =
            session.Feed(QByteArrayView(bytes).sliced(p, std::min(chunk, bytes.size() - p)), kRoom);
        if (session.StreamCount() > settings.Limits.MaxLength)
            std::abort();
        closed = out.Close;
    }
    // What waits behind a wrong handshake or a full room is handled by the next feeds.
    for (int feeds = 0; !closed && session.HasHeldBytes(); ++feeds) {
        if (feeds > bytes.size())
            std::abort(); // a feed that handles nothing would never end
        closed = session.Feed({}, kRoom).Close;
    }
    session.Disconnect();
    if (session.StreamMode() || session.StreamCount() != 0)
        std::abort();
    return 0;
}
