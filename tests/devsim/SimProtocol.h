#pragma once

// The device's side of the telegram protocol: frames as the device receives and sends them.
// Written apart from the library's codec on purpose, so that the two check each other.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qntlsim {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kFrameStart = 0xFF;    // byte 0 of a request, byte 1 of an answer
constexpr std::uint8_t kReadTelegram = 0x40;  // answers a read: 0x40..0x5F
constexpr std::uint8_t kWriteTelegram = 0x20; // answers a write: 0x20..0x3F
constexpr std::uint8_t kProbeTelegram = 0x80; // the PC adapter probe ("PC-Cmd")
constexpr std::uint8_t kTimeOutBit = 0x10;    // set in the answer type: the device could not do it
constexpr std::size_t kProbeLength = 13;
constexpr std::size_t kMaxFrame = 260;

// Numbers with a 16-bit cam index (cam number * 256 + track) behind the number.
constexpr std::uint16_t kCamStart = 0x6001;
constexpr std::uint16_t kCamEnd = 0x6002;

// System commands.
constexpr std::uint16_t kDeviceId = 0x8000;
constexpr std::uint16_t kSoftwareVersion = 0x8001;
constexpr std::uint16_t kSoftwareDate = 0x8002;
constexpr std::uint16_t kZqic = 0x8003;
constexpr std::uint16_t kBuildNumber = 0x8004;
constexpr std::uint16_t kLoaderReady = 0x8008;
constexpr std::uint16_t kSaveAll = 0x8011;
constexpr std::uint16_t kArticleNumber = 0x8030;
constexpr std::uint16_t kSerialNumber = 0x8031;
constexpr std::uint16_t kStartAddress = 0x8040;
constexpr std::uint16_t kFirmwareSize = 0x8041;
constexpr std::uint16_t kFirmwareData = 0x8042;
constexpr std::uint16_t kFirmwareInfo = 0x8043;
constexpr std::uint16_t kMemoryBlock = 0x8044;
constexpr std::uint16_t kDeviceBlock = 0x8045;
constexpr std::uint16_t kNewArticleNumber = 0x8046;
constexpr std::uint16_t kNewSerialNumber = 0x8047;
constexpr std::uint16_t kNewZqic = 0x8048;
constexpr std::uint16_t kDeviceReset = 0x8060;
// Read like a parameter: the number of 32-byte blocks in the diagnostic memory at address 0.
constexpr std::uint16_t kDiagnosticLength = 0x8070;

// Start 0xAA; per byte x = ((x ^ b) * 2) mod 256.
std::uint8_t frameChecksum(const std::uint8_t* bytes, std::size_t count);
inline std::uint8_t frameChecksum(const Bytes& bytes) {
    return frameChecksum(bytes.data(), bytes.size());
}

bool hasCamIndex(std::uint16_t number);

// One request as the device understood it.
struct Request {
    std::uint8_t deviceNumber = 0;
    std::uint8_t type = 0;
    std::uint16_t number = 0;
    bool hasIndex = false;
    std::uint16_t index = 0;
    Bytes data; // value bytes of a write; the eight bytes of a probe
    Bytes raw;  // the whole frame as received
    // When the read that completed the frame returned (the simulator's lines set it), so that
    // tests can check the pauses between requests.
    std::chrono::steady_clock::time_point receivedAt{};

    bool isRead() const { return type == kReadTelegram; }
    bool isWrite() const { return type == kWriteTelegram; }
    bool isProbe() const { return type == kProbeTelegram; }
};

// Builds requests the way the PC sends them (for tests and for the adapter echo of a probe).
Bytes encodeReadRequest(std::uint8_t device, std::uint16_t number, std::uint16_t index = 0);
Bytes encodeWriteRequest(std::uint8_t device, std::uint16_t number, const Bytes& value,
                         std::uint16_t index = 0);
Bytes encodeProbeRequest(std::uint8_t device);

// Decodes one complete frame (n + 5 bytes, checksum right); nothing otherwise.
std::optional<Request> decodeRequest(const Bytes& frame);

// Answer frames: device number, 0xFF, type, n, number echo, value, checksum.
Bytes encodeAnswer(std::uint8_t device, std::uint8_t type, std::uint16_t number,
                   const Bytes& value);
// The device's 7-byte answer to the probe; byte 5 is the result (1, or 72 for a hash device).
Bytes encodeProbeAnswer(std::uint8_t device, std::uint8_t result);
// Puts a correct checksum into the last byte.
void refreshChecksum(Bytes& frame);

// Cuts a byte stream into requests. Bytes before a 0xFF and frames with a wrong checksum are
// skipped one byte at a time, so the parser finds the next frame start by itself.
class RequestParser {
public:
    std::vector<Request> feed(const std::uint8_t* bytes, std::size_t count);
    void reset() { buffer_.clear(); }
    bool pending() const { return !buffer_.empty(); }
    std::size_t skippedBytes() const { return skipped_; }

private:
    Bytes buffer_;
    std::size_t skipped_ = 0;
};

} // namespace qntlsim
