// The remote client's wire format and the pure rules around it: frames, the commands a frame's
// text carries, the reply frames, the peer check and the check of outside commands. Nothing here
// touches a socket or a widget; RemoteSession.h drives these rules for one connection.
//
// A frame (both directions): 0x80, tag, text (8-bit characters, at most 195), 0x00, two upper-case
// hexadecimal digits of the 8-bit sum of the bytes before them, 0xF5. The client ends what it
// sends with one more byte 0xEE.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

class GraphicBuffers;
class TPrmItem;

inline constexpr std::uint16_t kRemotePort = 1024;
inline constexpr std::uint8_t kRemoteFrameStart = 0x80;
inline constexpr std::uint8_t kRemoteFrameEnd = 0xF5;
inline constexpr std::uint8_t kRemoteClientEnd = 0xEE;
inline constexpr std::uint8_t kRemoteTagBit = 0x80; // set in every tag the server reads
inline constexpr int kRemoteTextMax = 195;
// Bytes of one command collected while its end byte has not come.
inline constexpr int kRemoteReceiveMax = 100000;
// Raw transfers (device memory, graph values) go out in chunks of this many items.
inline constexpr int kRemoteChunk = 2000;
inline constexpr int kRemoteHandshakeMinLength = 16;
inline constexpr int kRemoteHandshakeTries = 3;
inline constexpr int kRemoteGraphicCount = 5;
// The link state of a firmware read; any other state reports a write.
inline constexpr int kRemoteFirmwareReadState = 15;
// The link state in which a parameter may be changed (cyclic reading).
inline constexpr int kRemoteCyclicState = 6;

// Unframed answer to an accepted handshake.
inline constexpr char kRemoteConnectionOk[] = "CONNECTION ok !";

// Tags of the reply frames.
namespace RemoteTag {
inline constexpr std::uint8_t ExtCmdReady = 11;
inline constexpr std::uint8_t PrmNumber = 144;
inline constexpr std::uint8_t PrmName = 145;
inline constexpr std::uint8_t PrmType = 146;
inline constexpr std::uint8_t PrmMin = 147;
inline constexpr std::uint8_t PrmMax = 148;
inline constexpr std::uint8_t PrmLength = 149;
inline constexpr std::uint8_t PrmValue = 150;
inline constexpr std::uint8_t PrmAccess = 151;
inline constexpr std::uint8_t PrmSelectCount = 152;
inline constexpr std::uint8_t Stream = 153;
inline constexpr std::uint8_t FirmwareRead = 154;
inline constexpr std::uint8_t FirmwareWrite = 155;
inline constexpr std::uint8_t Memory = 156;
inline constexpr std::uint8_t MemoryRead = 157;
inline constexpr std::uint8_t MemoryWrite = 158;
inline constexpr std::uint8_t DeviceName = 160;
inline constexpr std::uint8_t FirmwareVersion = 161;
inline constexpr std::uint8_t FirmwareDate = 162;
inline constexpr std::uint8_t BaudRate = 163;
inline constexpr std::uint8_t SerialNumber = 164;
inline constexpr std::uint8_t DeviceType = 165;
inline constexpr std::uint8_t TypeFileDate = 166;
inline constexpr std::uint8_t ProgVersion = 167;
inline constexpr std::uint8_t LibraryVersion = 168;
inline constexpr std::uint8_t LibraryName = 169;
inline constexpr std::uint8_t OnlineState = 171;
inline constexpr std::uint8_t Grafic = 172;
inline constexpr std::uint8_t Hexa = 173;
inline constexpr std::uint8_t OnlineSeconds = 174;
inline constexpr std::uint8_t ArticleNumber = 175;
inline constexpr std::uint8_t CmdDelay = 176;
inline constexpr std::uint8_t CharDelay = 177;
inline constexpr std::uint8_t OsVersion = 178;
inline constexpr std::uint8_t GoodTelegrams = 179;
inline constexpr std::uint8_t FailedTelegrams = 180;
inline constexpr std::uint8_t Port = 181;
inline constexpr std::uint8_t GraficsHeader = 182;
inline constexpr std::uint8_t EndText = 238;
} // namespace RemoteTag

// Bits of `RemoteEnableFlags`, set by the client's "GoOffline:" command.
inline constexpr int kRemoteGrafEna = 1;
inline constexpr int kRemoteTabsEna = 2;
inline constexpr int kRemoteHexEna = 4;

// ---- Frames -----------------------------------------------------------------------------------

// One frame. A text is sent up to its first 0x00 and at most kRemoteTextMax bytes.
QByteArray BuildTelegram(std::uint8_t tag, QByteArrayView text);
// The text of the frame at the start of `bytes`: empty when the first byte is not 0x80, the tag
// lacks bit 7, or the text is longer than a frame may carry. The frame ends at its first 0xF5 (or
// with the bytes), the text at its first 0x00. The checksum is not checked.
QByteArray ParseTelegram(QByteArrayView bytes);

// ---- Commands ---------------------------------------------------------------------------------

enum class TRemoteCommandKind {
    None, // matches no command: discarded
    GoOnline,
    GoOffline,
    PrmChange,
    StartExtCmd,
    SendParams,
    SendStatus,
    StartFirmware,
    SendFWStatus,
    SendMemStatus,
    TransferMemory,
    StartGrafics,
    TransferGrafics,
    SendStream,
    SendMemory,
    StartMemory,
};

// Bounds of what a client may announce. An image or memory read may not be longer than
// MaxLength bytes, nor start above MaxAddress.
struct TRemoteLimits {
    std::int32_t MaxLength = 0x20000; // the longest firmware image a file may hold
    std::int32_t MaxAddress = 0xFFFFFF;
};

struct TRemoteStreamHeader {
    QString FileName; // a bare file name, never a path
    std::int32_t StartAddress = 0;
    std::int32_t Length = 0; // image bytes that follow the reply
    std::int32_t CheckSum = 0;
};

struct TRemoteMemoryRequest {
    std::int32_t StartAddress = 0;
    std::int32_t Length = 0;
};

struct TRemoteCommand {
    TRemoteCommandKind Kind = TRemoteCommandKind::None;
    // False when the command was recognised but its arguments are missing, unreadable or out of
    // bounds; such a command changes nothing.
    bool Valid = true;
    // GoOffline
    int EnableFlags = 0;
    std::int32_t CmdDelayUs = 0;
    std::int32_t CharDelayUs = 0;
    // PrmChange
    std::uint16_t PrmNumber = 0;
    std::int32_t PrmValue = 0;
    // StartExtCmd: the text after the colon
    QString CommandLine;
    TRemoteStreamHeader Stream;
    TRemoteMemoryRequest Memory;
};

// The first rule of the command table that the text matches (whole text, or the command word
// anywhere in it), with its arguments read. Numbers are read like StrToInt (decimal, "0x" or "$").
TRemoteCommand ParseRemoteCommand(QByteArrayView text, const TRemoteLimits& limits = {});

// "SendStream" header: the fields "File=", "StartAdr=", "Length=", "CheckSum=" separated by ",",
// in any order, each exactly once; a value never reaches into another field.
std::optional<TRemoteStreamHeader> ParseStreamHeader(const QString& text,
                                                     const TRemoteLimits& limits = {});
// "SendMemory:StartAdr=<start>,Length=<count>".
std::optional<TRemoteMemoryRequest> ParseMemoryRequest(const QString& text,
                                                       const TRemoteLimits& limits = {});
// The bare file name of an uploaded image: the part behind the last "/" or "\"; empty (refused)
// when nothing usable is left ("", ".", "..", control characters).
QString CleanRemoteFileName(const QString& name);

// ---- Replies ----------------------------------------------------------------------------------

// One parameter as reply 1 lists it.
struct TRemoteParameter {
    std::uint16_t Number = 0;
    QString Name;
    int Length = 0;
    QString Type; // data type code, type word and, unless 'D', "," and the display format
    std::int32_t Minimum = 0;
    std::int32_t Maximum = 0;
    QString Access;
    std::int32_t SelectCount = 0;
    QString Value;
};
TRemoteParameter RemoteParameterRow(const TPrmItem& item);
// The item's PC value as a signed 64-bit number: unsigned types zero-extended, signed ones
// sign-extended, FLOAT truncated toward zero, STRING 0.
std::int64_t RemotePcValue(const TPrmItem& item);

struct TRemoteStatus {
    bool Online = false;
    int LinkState = 0; // low byte of the library status
    std::int64_t OnlineSeconds = 0;
    QString DeviceName;
    QString FirmwareVersion;
    QString FirmwareDate;
    QString BaudRate;
    std::optional<QString> ArticleNumber; // none while its label is hidden
    std::optional<QString> SerialNumber;
    QString DeviceType;
    QString TypeFileDate;
    QString ProgVersion;
    QString LibraryName;
    QString LibraryVersion;
    bool GraficEnabled = false;
    bool HexaEnabled = false;
    QString PortName;
    QString LinkOption;
    std::int32_t CharDelayUs = 0;
    std::int32_t CmdDelayUs = 0;
    QString OsVersionText;
    std::int64_t GoodTelegrams = 0;
    std::int64_t FailedTelegrams = 0;
};

struct TRemoteGraphicsInfo {
    // The name of each graph whose button is visible; none for a graph that is not active.
    std::optional<QString> Names[kRemoteGraphicCount];
    std::int32_t SampleCount = 0;
};

// The values of each graph that a graphics transfer sends.
using TRemoteGraphicSamples = std::array<std::vector<std::int32_t>, kRemoteGraphicCount>;
// The graphics as recorded when the client asks for the header: the sample count, the name of
// each graph with a parameter, and `SampleCount` values of every graph (an inactive graph's zeros)
// copied into `samples`, so that the transfer sends that moment's values while the recording goes
// on. Without buffers nothing is recorded.
TRemoteGraphicsInfo TakeRemoteGraphics(const GraphicBuffers* buffers,
                                       TRemoteGraphicSamples& samples);

// Text replies; each ends with the frame "EndText".
QByteArray BuildParameterReply(const std::vector<TRemoteParameter>& parameters); // 1
QByteArray BuildStatusReply(const TRemoteStatus& status);                        // 2
QByteArray BuildStreamHeaderReply();                                             // 3
QByteArray BuildStreamReadyReply();                                              // 4
QByteArray BuildFirmwareStatusReply(int linkState, int position);                // 5
QByteArray BuildMemoryHeaderReply();                                             // 6
QByteArray BuildMemoryStatusReply(int linkState, int position);                  // 7
QByteArray BuildGraphicsHeaderReply(const TRemoteGraphicsInfo& graphics);        // 9
QByteArray BuildExtCmdReply(const QString& shellResult);                         // 11

// Raw reply 8: the next chunk of the first `length` bytes of `memory` from `position`, which
// advances by what is sent.
QByteArray NextMemoryChunk(QByteArrayView memory, std::int32_t length, std::int32_t& position);

// Raw reply 10: the next chunk of the graph at `graphIndex` (0..4), each value 4 bytes
// big-endian. A chunk shorter than kRemoteChunk ends the graph: the index moves on and the
// position starts again. Past the last graph nothing is sent. `samples` is the graph's recorded
// values; `count` the count taken with the header.
QByteArray NextGraphicChunk(std::span<const std::int32_t> samples, std::int32_t count,
                            int& graphIndex, std::int32_t& position);

// ---- Handshake, peers, outside commands ---------------------------------------------------------

// A handshake text the server may run with.
bool RemoteHandshakeUsable(const QString& handshake);
// Equal texts; the time taken depends on the length of `secret` only.
bool ConstantTimeEquals(QByteArrayView received, QByteArrayView secret);

enum class TRemoteMode { Off = 0, Lan = 1, Internet = 2 };

struct TRemoteSubnet {
    QHostAddress Address;
    QHostAddress Netmask;
};
// An IPv4 address seen through an IPv6 socket ("::ffff:a.b.c.d") as the IPv4 address; any other
// as it is.
QHostAddress PlainAddress(const QHostAddress& address);
// "LAN" takes peers inside one of the PC's own subnets; "Internet" any peer; off none. An IPv4
// peer seen through an IPv6 socket counts as the IPv4 address.
bool RemotePeerAllowed(TRemoteMode mode, const QHostAddress& peer,
                       const QList<TRemoteSubnet>& ownSubnets);

struct TExternalCommandPolicy {
    bool Enabled = false;
    QStringList Programs; // programs that may be started, each as the client names it
};

struct TExternalCommandCheck {
    bool Allowed = false;
    QString Program;
    QStringList Arguments;
    QString Refusal; // the shell result text of a refused command
};

// Windows' "access denied", the number a refused outside command answers with.
inline constexpr int kExternalCommandRefused = 5;

// The client's command line: a listed program named as a whole, or a program and its arguments
// split like a command line (quotes group, nothing is expanded). Only listed programs pass, and
// only while the policy is enabled.
TExternalCommandCheck CheckExternalCommand(const QString& commandLine,
                                           const TExternalCommandPolicy& policy);
