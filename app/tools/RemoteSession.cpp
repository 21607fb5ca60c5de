#include "app/tools/RemoteSession.h"

#include "app/model/LanguageTable.h"
#include "app/tools/FirmwareImage.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <utility>

namespace {
constexpr int kMsgStartCommunicationFirst = 18; // "Please start communication first !"
} // namespace

TRemoteSession::TRemoteSession(TRemoteSettings settings, TRemoteActions& actions)
    : Settings_(std::move(settings)), Actions_(actions) {
    // Without a usable handshake nobody gets in: the secret stays empty and is never compared.
    if (RemoteHandshakeUsable(Settings_.Handshake))
        Secret_ = EncodeCp1252(Settings_.Handshake);
}

TRemoteOutput TRemoteSession::Feed(QByteArrayView bytes, qsizetype room) {
    // An action that runs an event loop (a box of the program) may bring the next bytes: they
    // wait behind the ones being handled, so that the order stays.
    Held_.append(bytes);
    if (Feeding_)
        return {};
    Feeding_ = true;
    Refused_ = false;
    // Nobody sits at the PC for what the client's commands run: no box, no question waits.
    const UnattendedScope nobodyAtThePc;
    const unsigned connection = Connection_;
    TRemoteOutput out;
    while (!Held_.isEmpty() && !Closed_ && !Refused_ && out.Send.size() < room) {
        QByteArray work = std::exchange(Held_, QByteArray());
        const qsizetype used = Consume(work, out, room);
        if (Connection_ != connection)
            break;
        if (used < work.size())
            Held_.prepend(QByteArrayView(work).sliced(used));
    }
    Feeding_ = false;
    if (Connection_ != connection)
        return {}; // the client left meanwhile: nothing goes to the next one
    if (Closed_)
        Held_ = QByteArray();
    out.Close = Closed_;
    out.WrongHandshake = Refused_;
    return out;
}

qsizetype TRemoteSession::Consume(QByteArrayView bytes, TRemoteOutput& out, qsizetype room) {
    const unsigned connection = Connection_;
    qsizetype pos = 0;
    while (!Closed_ && !Refused_ && Connection_ == connection && pos < bytes.size() &&
           out.Send.size() < room) {
        if (StreamMode_) {
            pos += FeedStream(bytes.sliced(pos), out);
            continue;
        }
        const QByteArrayView rest = bytes.sliced(pos);
        const qsizetype end = rest.indexOf(static_cast<char>(kRemoteClientEnd));
        const qsizetype take = end < 0 ? rest.size() : end;
        if (!Discarding_ && Received_.size() + take > kRemoteReceiveMax) {
            Received_ = QByteArray();
            Discarding_ = true;
            if (HandshakeDone_)
                out.Errors.append(QStringLiteral("BufferSize too small !!"));
            else
                RefuseHandshake();
        }
        if (end < 0) {
            if (!Discarding_)
                Received_ += rest;
            return bytes.size();
        }
        pos += end + 1;
        if (Discarding_) {
            Discarding_ = false;
            continue;
        }
        if (Received_.isEmpty()) {
            HandleFrame(rest.first(end), out);
        } else {
            QByteArray frame = std::exchange(Received_, QByteArray());
            frame.append(rest.first(end));
            HandleFrame(frame, out);
        }
    }
    return pos;
}

void TRemoteSession::Disconnect() {
    const UnattendedScope nobodyAtThePc;
    ++Connection_;
    Held_ = QByteArray();
    HandshakeDone_ = false;
    FailedHandshakes_ = 0;
    Closed_ = false;
    Refused_ = false;
    Received_ = QByteArray();
    Discarding_ = false;
    if (StreamMode_) {
        EndStream();
        Actions_.ReleaseFirmwareImage();
    }
    TransferPos_ = 0;
    GraphicIndex_ = 0;
    GraphicCount_ = 0;
    Actions_.ShowStatus(LanguageText(147));
}

void TRemoteSession::HandleFrame(QByteArrayView frame, TRemoteOutput& out) {
    const QByteArray text = ParseTelegram(frame);
    if (!Secret_.isEmpty() && ConstantTimeEquals(text, Secret_)) {
        HandshakeDone_ = true;
        FailedHandshakes_ = 0;
        Actions_.ShowStatus(LanguageText(146));
        out.Send += kRemoteConnectionOk;
        return;
    }
    if (!HandshakeDone_) {
        RefuseHandshake();
        return;
    }
    Execute(ParseRemoteCommand(text, Settings_.Limits), out);
}

void TRemoteSession::RefuseHandshake() {
    Refused_ = true;
    if (++FailedHandshakes_ >= kRemoteHandshakeTries)
        Closed_ = true;
}

void TRemoteSession::Execute(const TRemoteCommand& command, TRemoteOutput& out) {
    // A parameter change is answered with the status also when its arguments are refused.
    if (!command.Valid && command.Kind != TRemoteCommandKind::PrmChange)
        return;
    switch (command.Kind) {
    case TRemoteCommandKind::None:
        return;
    case TRemoteCommandKind::GoOnline:
        if (!Actions_.IsOnline())
            Actions_.OnlineButtonClick();
        out.Send += BuildStatusReply(Actions_.Status());
        return;
    case TRemoteCommandKind::GoOffline:
        // Going offline would cut a transfer under way (the device left with half an image): the
        // command is refused as a whole, and the status says the link is still there.
        if (Actions_.IsOnline() && Actions_.TransferRunning()) {
            out.Send += BuildStatusReply(Actions_.Status());
            return;
        }
        Actions_.SetEnableFlags(command.EnableFlags);
        Actions_.SetLinkDelays(command.CmdDelayUs, command.CharDelayUs);
        if (Actions_.IsOnline())
            Actions_.OnlineButtonClick();
        out.Send += BuildStatusReply(Actions_.Status());
        return;
    case TRemoteCommandKind::PrmChange:
        if (command.Valid && Actions_.IsOnline() && Actions_.LinkState() == kRemoteCyclicState &&
            Actions_.SetParameterFromRemote(command.PrmNumber, command.PrmValue))
            Actions_.WriteAllButtonClick();
        out.Send += BuildStatusReply(Actions_.Status());
        return;
    case TRemoteCommandKind::StartExtCmd: {
        Actions_.ShowStatus(command.CommandLine);
        const TExternalCommandCheck check =
            CheckExternalCommand(command.CommandLine, Settings_.ExternalCommands);
        out.Send += BuildExtCmdReply(
            check.Allowed ? Actions_.StartExternalCommand(check.Program, check.Arguments)
                          : check.Refusal);
        return;
    }
    case TRemoteCommandKind::SendParams:
        out.Send += BuildParameterReply(Actions_.Parameters());
        return;
    case TRemoteCommandKind::SendStatus:
        out.Send += BuildStatusReply(Actions_.Status());
        return;
    case TRemoteCommandKind::StartFirmware:
        if (!Actions_.TransferRunning())
            Actions_.StartFirmwareWrite();
        return;
    case TRemoteCommandKind::SendFWStatus:
        out.Send += BuildFirmwareStatusReply(Actions_.LinkState(), Actions_.FirmwareProgress());
        return;
    case TRemoteCommandKind::SendMemStatus:
        TransferPos_ = 0;
        out.Send += BuildMemoryStatusReply(Actions_.LinkState(), Actions_.FirmwareProgress());
        return;
    case TRemoteCommandKind::TransferMemory:
        out.Send +=
            NextMemoryChunk(Actions_.DeviceReadBytes(), Actions_.ReadLength(), TransferPos_);
        return;
    case TRemoteCommandKind::StartGrafics: {
        TransferPos_ = 0;
        GraphicIndex_ = 0;
        const TRemoteGraphicsInfo info = Actions_.GraphicsInfo();
        GraphicCount_ = info.SampleCount;
        out.Send += BuildGraphicsHeaderReply(info);
        return;
    }
    case TRemoteCommandKind::TransferGrafics:
        if (GraphicIndex_ < kRemoteGraphicCount)
            out.Send += NextGraphicChunk(Actions_.GraphicSamples(GraphicIndex_), GraphicCount_,
                                         GraphicIndex_, TransferPos_);
        return;
    case TRemoteCommandKind::SendStream:
        if (Actions_.TransferRunning())
            return;
        // Stream mode starts before the actions run, so that a disconnect meanwhile ends it.
        Upload_ = command.Stream;
        Image_ = QByteArray();
        Image_.reserve(Upload_.Length);
        StreamMode_ = true;
        Actions_.ReleaseFirmwareImage();
        Actions_.BeginImageUpload(Upload_);
        out.Send += BuildStreamHeaderReply();
        return;
    case TRemoteCommandKind::SendMemory:
        if (Actions_.TransferRunning())
            return;
        Actions_.ReleaseFirmwareImage();
        Actions_.PrepareMemoryRead(command.Memory);
        out.Send += BuildMemoryHeaderReply();
        Actions_.ShowStatus(QString());
        if (Actions_.IsOnline())
            Actions_.OpenFirmwareWindow();
        else
            Actions_.ShowError(LanguageText(kMsgStartCommunicationFirst));
        return;
    case TRemoteCommandKind::StartMemory:
        if (!Actions_.TransferRunning())
            Actions_.StartMemoryRead();
        return;
    }
}

qsizetype TRemoteSession::FeedStream(QByteArrayView bytes, TRemoteOutput& out) {
    Actions_.ShowStatus(LanguageText(136) + QString::number(Image_.size() / 32));
    const qsizetype take = std::min<qsizetype>(bytes.size(), Upload_.Length - Image_.size());
    Image_ += bytes.first(take);
    if (Image_.size() >= Upload_.Length)
        FinishStream(out);
    return take;
}

void TRemoteSession::FinishStream(TRemoteOutput& out) {
    const std::uint32_t sum = ByteSum({reinterpret_cast<const std::uint8_t*>(Image_.constData()),
                                       static_cast<std::size_t>(Image_.size())});
    const bool valid = static_cast<std::int64_t>(sum & 0xFFFF) == Upload_.CheckSum;
    QByteArray image = std::exchange(Image_, QByteArray());
    EndStream();
    if (!valid) {
        Actions_.ReleaseFirmwareImage();
        Actions_.ShowStatus(LanguageText(144));
        return;
    }
    Actions_.ImageReceived(std::move(image));
    if (!Actions_.IsOnline()) {
        Actions_.ShowError(LanguageText(kMsgStartCommunicationFirst));
        return;
    }
    Actions_.ShowStatus(QString());
    out.Send += BuildStreamReadyReply();
    Actions_.OpenFirmwareWindow();
}

void TRemoteSession::EndStream() {
    StreamMode_ = false;
    Image_ = QByteArray();
}
