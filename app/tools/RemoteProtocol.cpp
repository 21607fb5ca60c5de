#include "app/tools/RemoteProtocol.h"

#include "app/dialogs/DesktopLauncher.h"
#include "app/files/GraphicBuffers.h"
#include "app/model/LanguageTable.h"
#include "app/model/PrmList.h"
#include "platform/CodePage.h"
#include "platform/NumberText.h"

#include <QProcess>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

char HexDigitUpper(int value) {
    return "0123456789ABCDEF"[value & 0x0F];
}

QByteArray Text(const QString& text) {
    return EncodeCp1252(text);
}

void Append(QByteArray& reply, std::uint8_t tag, const QString& text) {
    reply += BuildTelegram(tag, Text(text));
}

QByteArray EndText(QByteArray reply) {
    reply += BuildTelegram(RemoteTag::EndText, "EndText");
    return reply;
}

QByteArray SingleTextReply(std::uint8_t tag, const QString& text) {
    QByteArray reply;
    Append(reply, tag, text);
    return EndText(std::move(reply));
}

std::optional<std::int32_t> ReadInt(QStringView text) {
    const auto parsed = ParseInt32(text);
    if (!parsed.ok())
        return std::nullopt;
    return parsed.Value;
}

// The "Key=value" fields of an argument list separated by ","; blanks around a field do not
// count. A key given twice makes the list ambiguous: empty result.
std::optional<QList<std::pair<QString, QString>>> Fields(QStringView arguments) {
    QList<std::pair<QString, QString>> fields;
    for (QStringView field : arguments.split(u',')) {
        field = field.trimmed();
        const qsizetype equals = field.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString key = field.left(equals + 1).toString();
        for (const auto& known : fields)
            if (known.first == key)
                return std::nullopt;
        fields.append({key, field.mid(equals + 1).toString()});
    }
    return fields;
}

std::optional<QString> Field(const QList<std::pair<QString, QString>>& fields, QStringView key) {
    for (const auto& field : fields)
        if (field.first == key)
            return field.second;
    return std::nullopt;
}

// The arguments behind a command word that may be followed by ":" or blanks.
QStringView ArgumentsAfter(QStringView text, QStringView word) {
    const qsizetype at = text.indexOf(word);
    if (at < 0)
        return {};
    QStringView rest = text.mid(at + word.size());
    while (!rest.isEmpty() && (rest.front() == u':' || rest.front() == u' '))
        rest = rest.mid(1);
    return rest;
}

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value >= low && value <= high;
}

QString TypeWord(std::uint8_t code) {
    switch (code) {
    case PrmType::Byte:
        return QStringLiteral(" (BYTE)");
    case PrmType::Word:
        return QStringLiteral(" (WORD)");
    case PrmType::DWord:
        return QStringLiteral(" (DWORD)");
    case PrmType::Char:
        return QStringLiteral(" (CHAR)");
    case PrmType::Short:
        return QStringLiteral(" (SHORT)");
    case PrmType::Long:
        return QStringLiteral(" (LONG)");
    case PrmType::Large:
        return QStringLiteral(" (LARGE)");
    case PrmType::Huge:
        return QStringLiteral(" (HUGE)");
    case PrmType::Float:
        return QStringLiteral(" (FLOAT)");
    case PrmType::String:
        return QStringLiteral(" (STRING)");
    default:
        return QStringLiteral(" (unknown)");
    }
}

QString ProgressText(int linkState, int position) {
    return (linkState == kRemoteFirmwareReadState ? QStringLiteral("Read FW-Block - Nr : ")
                                                  : QStringLiteral("Write FW-Block - Nr : ")) +
           QString::number(position);
}

bool SameSubnet(const QHostAddress& peer, const TRemoteSubnet& subnet) {
    const QHostAddress own = PlainAddress(subnet.Address);
    const QHostAddress mask = PlainAddress(subnet.Netmask);
    if (peer.protocol() != own.protocol() || mask.protocol() != own.protocol())
        return false;
    if (own.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 bits = mask.toIPv4Address();
        // A mask without bits would make every address a neighbour.
        return bits != 0 && (peer.toIPv4Address() & bits) == (own.toIPv4Address() & bits);
    }
    if (own.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    const Q_IPV6ADDR a = peer.toIPv6Address();
    const Q_IPV6ADDR b = own.toIPv6Address();
    const Q_IPV6ADDR m = mask.toIPv6Address();
    bool anyBit = false;
    for (int i = 0; i < 16; ++i) {
        anyBit = anyBit || m[i] != 0;
        if ((a[i] & m[i]) != (b[i] & m[i]))
            return false;
    }
    return anyBit;
}

} // namespace

// ---- Frames -----------------------------------------------------------------------------------

QByteArray BuildTelegram(std::uint8_t tag, QByteArrayView text) {
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text = text.first(zero);
    if (text.size() > kRemoteTextMax)
        text = text.first(kRemoteTextMax);
    QByteArray frame;
    frame.reserve(text.size() + 6);
    frame += static_cast<char>(kRemoteFrameStart);
    frame += static_cast<char>(tag);
    frame += text;
    frame += '\0';
    unsigned sum = 0;
    for (const char byte : frame)
        sum += static_cast<std::uint8_t>(byte);
    frame += HexDigitUpper(static_cast<int>(sum >> 4));
    frame += HexDigitUpper(static_cast<int>(sum));
    frame += static_cast<char>(kRemoteFrameEnd);
    return frame;
}

QByteArray ParseTelegram(QByteArrayView bytes) {
    if (bytes.size() < 2 || static_cast<std::uint8_t>(bytes[0]) != kRemoteFrameStart ||
        !(static_cast<std::uint8_t>(bytes[1]) & kRemoteTagBit))
        return {};
    QByteArrayView body = bytes.sliced(2);
    const qsizetype end = body.indexOf(static_cast<char>(kRemoteFrameEnd));
    if (end >= 0)
        body = body.first(end);
    const qsizetype zero = body.indexOf('\0');
    if (zero >= 0)
        body = body.first(zero);
    // A longer text is no frame of this protocol; cutting it could change a number in it.
    if (body.size() > kRemoteTextMax)
        return {};
    return body.toByteArray();
}

// ---- Commands ---------------------------------------------------------------------------------

QString CleanRemoteFileName(const QString& name) {
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    const QString base = name.mid(slash + 1);
    if (base.isEmpty() || base == u"." || base == u"..")
        return {};
    for (const QChar ch : base)
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F)
            return {};
    return base;
}

std::optional<TRemoteStreamHeader> ParseStreamHeader(const QString& text,
                                                     const TRemoteLimits& limits) {
    if (!text.contains(u"SendStream"))
        return std::nullopt;
    const auto fields = Fields(ArgumentsAfter(text, u"SendStream"));
    if (!fields)
        return std::nullopt;
    const auto file = Field(*fields, u"File=");
    const auto start = Field(*fields, u"StartAdr=");
    const auto length = Field(*fields, u"Length=");
    const auto checkSum = Field(*fields, u"CheckSum=");
    if (!file || !start || !length || !checkSum)
        return std::nullopt;
    TRemoteStreamHeader header;
    header.FileName = CleanRemoteFileName(*file);
    const auto startValue = ReadInt(*start);
    const auto lengthValue = ReadInt(*length);
    const auto checkSumValue = ReadInt(*checkSum);
    if (header.FileName.isEmpty() || !startValue || !lengthValue || !checkSumValue ||
        !InRange(*startValue, 0, limits.MaxAddress) || !InRange(*lengthValue, 1, limits.MaxLength))
        return std::nullopt;
    header.StartAddress = *startValue;
    header.Length = *lengthValue;
    header.CheckSum = *checkSumValue;
    return header;
}

std::optional<TRemoteMemoryRequest> ParseMemoryRequest(const QString& text,
                                                       const TRemoteLimits& limits) {
    const qsizetype at = text.indexOf(u"SendMemory:");
    if (at < 0)
        return std::nullopt;
    const auto fields = Fields(QStringView(text).mid(at + 11));
    if (!fields)
        return std::nullopt;
    const auto start = Field(*fields, u"StartAdr=");
    const auto length = Field(*fields, u"Length=");
    if (!start || !length)
        return std::nullopt;
    const auto startValue = ReadInt(*start);
    const auto lengthValue = ReadInt(*length);
    if (!startValue || !lengthValue || !InRange(*startValue, 0, limits.MaxAddress) ||
        !InRange(*lengthValue, 1, limits.MaxLength))
        return std::nullopt;
    return TRemoteMemoryRequest{*startValue, *lengthValue};
}

namespace {

struct CommandRule {
    const char16_t* Word;
    bool WholeText;
    TRemoteCommandKind Kind;
};

// In the order in which the rules are tried: the first match wins.
constexpr CommandRule kCommandRules[] = {
    {u"GoOnline", true, TRemoteCommandKind::GoOnline},
    {u"GoOffline:", false, TRemoteCommandKind::GoOffline},
    {u"PrmChange:", false, TRemoteCommandKind::PrmChange},
    {u"StartExtCmd:", false, TRemoteCommandKind::StartExtCmd},
    {u"SendParams", true, TRemoteCommandKind::SendParams},
    {u"SendStatus", true, TRemoteCommandKind::SendStatus},
    {u"StartFirmware", true, TRemoteCommandKind::StartFirmware},
    {u"SendFWStatus", true, TRemoteCommandKind::SendFWStatus},
    {u"SendMemStatus", true, TRemoteCommandKind::SendMemStatus},
    {u"TransferMemory", true, TRemoteCommandKind::TransferMemory},
    {u"StartGrafics", true, TRemoteCommandKind::StartGrafics},
    {u"TransferGrafics", true, TRemoteCommandKind::TransferGrafics},
    {u"SendStream", false, TRemoteCommandKind::SendStream},
    {u"SendMemory", false, TRemoteCommandKind::SendMemory},
    {u"StartMemory", true, TRemoteCommandKind::StartMemory},
};

void ReadGoOffline(QStringView args, TRemoteCommand& command) {
    if (args.contains(u"GrafEna"))
        command.EnableFlags |= kRemoteGrafEna;
    if (args.contains(u"TabsEna"))
        command.EnableFlags |= kRemoteTabsEna;
    if (args.contains(u"HexEna"))
        command.EnableFlags |= kRemoteHexEna;
    const qsizetype comma = args.indexOf(u',');
    const qsizetype dash = comma < 0 ? -1 : args.indexOf(u'-', comma + 1);
    const auto cmdDelay = comma < 0 ? std::nullopt : ReadInt(args.first(comma));
    const auto charDelay = dash < 0 ? std::nullopt : ReadInt(args.mid(comma + 1, dash - comma - 1));
    command.Valid = cmdDelay && charDelay;
    if (command.Valid) {
        command.CmdDelayUs = *cmdDelay;
        command.CharDelayUs = *charDelay;
    }
}

void ReadPrmChange(QStringView args, TRemoteCommand& command) {
    const qsizetype comma = args.indexOf(u',');
    const auto number = comma < 0 ? std::nullopt : ReadInt(args.first(comma));
    const auto value = comma < 0 ? std::nullopt : ReadInt(args.mid(comma + 1));
    // Parameter numbers are 16-bit: a larger number names no parameter, and cutting it would
    // name another one.
    command.Valid = number && value && InRange(*number, 0, 0xFFFF);
    if (command.Valid) {
        command.PrmNumber = static_cast<std::uint16_t>(*number);
        command.PrmValue = *value;
    }
}

} // namespace

TRemoteCommand ParseRemoteCommand(QByteArrayView bytes, const TRemoteLimits& limits) {
    const QString text = DecodeCp1252(bytes);
    TRemoteCommand command;
    qsizetype at = -1;
    for (const CommandRule& rule : kCommandRules) {
        const QStringView word(rule.Word);
        at = rule.WholeText ? (text == word ? 0 : -1) : text.indexOf(word);
        if (at >= 0) {
            command.Kind = rule.Kind;
            at += word.size();
            break;
        }
    }
    const QStringView args = QStringView(text).mid(std::max<qsizetype>(at, 0));
    switch (command.Kind) {
    case TRemoteCommandKind::GoOffline:
        ReadGoOffline(args, command);
        break;
    case TRemoteCommandKind::PrmChange:
        ReadPrmChange(args, command);
        break;
    case TRemoteCommandKind::StartExtCmd:
        command.CommandLine = args.toString();
        break;
    case TRemoteCommandKind::SendStream:
        if (const auto header = ParseStreamHeader(text, limits))
            command.Stream = *header;
        else
            command.Valid = false;
        break;
    case TRemoteCommandKind::SendMemory:
        if (const auto request = ParseMemoryRequest(text, limits))
            command.Memory = *request;
        else
            command.Valid = false;
        break;
    default:
        break;
    }
    return command;
}

// ---- Replies ----------------------------------------------------------------------------------

std::int64_t RemotePcValue(const TPrmItem& item) {
    if (item.PrmDataType != PrmType::Float)
        return ReadIntegerValue(item.PcValue, item.PrmDataType);
    const double real = std::trunc(static_cast<double>(ReadValueFloat(item.PcValue)));
    // Out-of-range and undefined values have no integer; take the nearest end.
    if (std::isnan(real))
        return 0;
    if (real >= 9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::max();
    if (real <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(real);
}

TRemoteGraphicsInfo TakeRemoteGraphics(const GraphicBuffers* buffers,
                                       TRemoteGraphicSamples& samples) {
    TRemoteGraphicsInfo info;
    if (buffers)
        info.SampleCount = buffers->GraphicSampleCount();
    for (int slot = 1; slot <= kRemoteGraphicCount; ++slot) {
        auto& values = samples[static_cast<std::size_t>(slot - 1)];
        values.resize(static_cast<std::size_t>(std::max(info.SampleCount, 0)));
        if (!buffers)
            continue;
        if (slot <= buffers->GraphicCount() && buffers->GraphicPrmNo(slot) != 0)
            info.Names[slot - 1] = buffers->GraphicName(slot);
        for (std::int32_t i = 0; i < info.SampleCount; ++i)
            values[static_cast<std::size_t>(i)] = buffers->GraphicSample(slot, i);
    }
    return info;
}

TRemoteParameter RemoteParameterRow(const TPrmItem& item) {
    TRemoteParameter row;
    row.Number = item.PrmNo;
    row.Name = item.Name;
    row.Length = item.Length;
    row.Type = QString::number(item.PrmDataType) + TypeWord(item.PrmDataType);
    if (item.DisplayFormat != 'D' && item.DisplayFormat != '\0')
        row.Type += u',' + QChar::fromLatin1(item.DisplayFormat);
    row.Minimum = item.Min;
    row.Maximum = item.Max;
    row.Access = item.AccessType;
    row.SelectCount = item.SelectCount;
    const std::int64_t value = RemotePcValue(item);
    if (item.SelectCount < 2 || item.SelectCount > 999) {
        row.Value = QString::number(value);
        return row;
    }
    row.Value = LanguageText(129);
    const qsizetype entries = std::min(item.SelectTexts.size(), item.SelectValues.size());
    for (qsizetype i = 0; i < entries; ++i) {
        const auto selection = ReadInt(item.SelectValues[i]);
        if (selection && static_cast<std::int64_t>(*selection) == value) {
            row.Value = item.SelectTexts[i];
            break;
        }
    }
    return row;
}

QByteArray BuildParameterReply(const std::vector<TRemoteParameter>& parameters) {
    QByteArray reply;
    for (const TRemoteParameter& p : parameters) {
        Append(reply, RemoteTag::PrmNumber, QString::number(p.Number));
        Append(reply, RemoteTag::PrmName, p.Name);
        Append(reply, RemoteTag::PrmLength, QString::number(p.Length));
        Append(reply, RemoteTag::PrmType, p.Type);
        Append(reply, RemoteTag::PrmMin, QString::number(p.Minimum));
        Append(reply, RemoteTag::PrmMax, QString::number(p.Maximum));
        Append(reply, RemoteTag::PrmAccess, p.Access);
        Append(reply, RemoteTag::PrmSelectCount, QString::number(p.SelectCount));
        Append(reply, RemoteTag::PrmValue, p.Value);
    }
    return EndText(std::move(reply));
}

QByteArray BuildStatusReply(const TRemoteStatus& s) {
    const QString notUsed = QStringLiteral("not used");
    QByteArray reply;
    Append(reply, RemoteTag::OnlineState,
           !s.Online          ? QStringLiteral("Offline")
           : s.LinkState == 1 ? QStringLiteral("Search Baud")
                              : QStringLiteral("Online"));
    Append(reply, RemoteTag::OnlineSeconds, QString::number(s.OnlineSeconds));
    Append(reply, RemoteTag::DeviceName, s.DeviceName);
    Append(reply, RemoteTag::FirmwareVersion, s.FirmwareVersion);
    Append(reply, RemoteTag::FirmwareDate, s.FirmwareDate);
    Append(reply, RemoteTag::BaudRate, s.BaudRate);
    Append(reply, RemoteTag::ArticleNumber, s.ArticleNumber.value_or(notUsed));
    Append(reply, RemoteTag::SerialNumber, s.SerialNumber.value_or(notUsed));
    Append(reply, RemoteTag::DeviceType, s.DeviceType);
    Append(reply, RemoteTag::TypeFileDate, s.TypeFileDate);
    Append(reply, RemoteTag::ProgVersion, s.ProgVersion);
    Append(reply, RemoteTag::LibraryName, s.LibraryName);
    Append(reply, RemoteTag::LibraryVersion, s.LibraryVersion);
    Append(reply, RemoteTag::Grafic,
           s.GraficEnabled ? QStringLiteral("Grafic enabled") : QStringLiteral("Grafic disabled"));
    Append(reply, RemoteTag::Hexa,
           s.HexaEnabled ? QStringLiteral("Hexa enabled") : QStringLiteral("Hexa disabled"));
    Append(reply, RemoteTag::Port, s.PortName + u',' + s.LinkOption);
    Append(reply, RemoteTag::CharDelay, QString::number(s.CharDelayUs));
    Append(reply, RemoteTag::CmdDelay, QString::number(s.CmdDelayUs));
    Append(reply, RemoteTag::OsVersion, s.OsVersionText);
    Append(reply, RemoteTag::GoodTelegrams, QString::number(s.GoodTelegrams));
    Append(reply, RemoteTag::FailedTelegrams, QString::number(s.FailedTelegrams));
    return EndText(std::move(reply));
}

QByteArray BuildStreamHeaderReply() {
    return SingleTextReply(RemoteTag::Stream, QStringLiteral("StreamHeader"));
}

QByteArray BuildStreamReadyReply() {
    return SingleTextReply(RemoteTag::Stream, QStringLiteral("StreamReady"));
}

QByteArray BuildFirmwareStatusReply(int linkState, int position) {
    return SingleTextReply(linkState == kRemoteFirmwareReadState ? RemoteTag::FirmwareRead
                                                                 : RemoteTag::FirmwareWrite,
                           ProgressText(linkState, position));
}

QByteArray BuildMemoryHeaderReply() {
    return SingleTextReply(RemoteTag::Memory, QStringLiteral("MemoryHeader"));
}

QByteArray BuildMemoryStatusReply(int linkState, int position) {
    return SingleTextReply(linkState == kRemoteFirmwareReadState ? RemoteTag::MemoryRead
                                                                 : RemoteTag::MemoryWrite,
                           ProgressText(linkState, position));
}

QByteArray BuildGraphicsHeaderReply(const TRemoteGraphicsInfo& graphics) {
    const auto compose = [&](qsizetype nameMax) {
        QString text = QStringLiteral("GraficsHeader,");
        for (int g = 0; g < kRemoteGraphicCount; ++g) {
            text += QStringLiteral("GR0%1=").arg(g + 1);
            const auto& name = graphics.Names[g];
            text += name ? name->left(nameMax) + u',' : QStringLiteral("not active,");
        }
        return text + QStringLiteral("GraficsCount =") + QString::number(graphics.SampleCount);
    };
    QString text = compose(kRemoteTextMax);
    if (text.size() > kRemoteTextMax) {
        // Long names would push the count out of the frame: they give up their ends instead,
        // each the same share of what is left.
        qsizetype fixed = compose(0).size();
        text = compose((kRemoteTextMax - fixed) / kRemoteGraphicCount);
    }
    return SingleTextReply(RemoteTag::GraficsHeader, text);
}

QByteArray BuildExtCmdReply(const QString& shellResult) {
    return SingleTextReply(RemoteTag::ExtCmdReady,
                           QStringLiteral("StartExtCmdReady,") + shellResult);
}

QByteArray NextMemoryChunk(QByteArrayView memory, std::int32_t length, std::int32_t& position) {
    const qsizetype total = std::clamp<qsizetype>(length, 0, memory.size());
    const qsizetype count =
        position + kRemoteChunk < total ? kRemoteChunk : total - static_cast<qsizetype>(position);
    if (count <= 0 || position < 0)
        return {};
    const QByteArray chunk = memory.sliced(position, count).toByteArray();
    position += static_cast<std::int32_t>(count);
    return chunk;
}

QByteArray NextGraphicChunk(std::span<const std::int32_t> samples, std::int32_t count,
                            int& graphIndex, std::int32_t& position) {
    if (graphIndex < 0 || graphIndex >= kRemoteGraphicCount || position < 0)
        return {};
    qsizetype chunk = position + kRemoteChunk < count ? kRemoteChunk : count - position;
    // The recorded values bound the chunk even when the count taken with the header is larger.
    chunk = std::clamp<qsizetype>(
        chunk, 0, std::max<qsizetype>(0, static_cast<qsizetype>(samples.size()) - position));
    // Written in place: half a million values per graph go out this way.
    QByteArray bytes(chunk * 4, Qt::Uninitialized);
    char* out = bytes.data();
    for (qsizetype i = 0; i < chunk; ++i, out += 4) {
        const auto value = static_cast<std::uint32_t>(samples[static_cast<size_t>(position + i)]);
        out[0] = static_cast<char>(value >> 24);
        out[1] = static_cast<char>(value >> 16);
        out[2] = static_cast<char>(value >> 8);
        out[3] = static_cast<char>(value);
    }
    position += static_cast<std::int32_t>(chunk);
    if (chunk != kRemoteChunk) {
        ++graphIndex;
        position = 0;
    }
    return bytes;
}

// ---- Handshake, peers, outside commands ---------------------------------------------------------

bool RemoteHandshakeUsable(const QString& handshake) {
    return handshake.size() >= kRemoteHandshakeMinLength;
}

bool ConstantTimeEquals(QByteArrayView received, QByteArrayView secret) {
    unsigned difference = received.size() == secret.size() ? 0 : 1;
    for (qsizetype i = 0; i < secret.size(); ++i) {
        const char other = i < received.size() ? received[i] : '\0';
        difference |= static_cast<std::uint8_t>(other ^ secret[i]);
    }
    return difference == 0;
}

QHostAddress PlainAddress(const QHostAddress& address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

bool RemotePeerAllowed(TRemoteMode mode, const QHostAddress& peer,
                       const QList<TRemoteSubnet>& ownSubnets) {
    if (peer.isNull())
        return false;
    switch (mode) {
    case TRemoteMode::Internet:
        return true;
    case TRemoteMode::Lan: {
        const QHostAddress plain = PlainAddress(peer);
        return std::any_of(ownSubnets.begin(), ownSubnets.end(),
                           [&](const TRemoteSubnet& subnet) { return SameSubnet(plain, subnet); });
    }
    default:
        return false;
    }
}

TExternalCommandCheck CheckExternalCommand(const QString& commandLine,
                                           const TExternalCommandPolicy& policy) {
    TExternalCommandCheck check;
    check.Refusal = LaunchErrorText(kExternalCommandRefused);
    if (!policy.Enabled || commandLine.trimmed().isEmpty())
        return check;
    if (policy.Programs.contains(commandLine)) {
        check.Allowed = true;
        check.Program = commandLine;
        return check;
    }
    QStringList parts = QProcess::splitCommand(commandLine);
    if (parts.isEmpty() || !policy.Programs.contains(parts.front()))
        return check;
    check.Allowed = true;
    check.Program = parts.takeFirst();
    check.Arguments = parts;
    return check;
}
