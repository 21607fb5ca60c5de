// The device's telegram protocol: frame bytes, telegram types, system command numbers and the words
// of the telegram log. Every constant the device defines lives here and nowhere else.
#pragma once

#include <cstdint>

namespace protocol {

// Request frame: FF, device number, type, n, number (2, big-endian), [cam index (2)], [value],
// checksum. Answer frame: device number, FF, type, n, number echo (2), [value], checksum.
constexpr uint8_t kFrameStart = 0xFF;
constexpr int kHeaderSize = 4;      // start/device, type and n
constexpr int kRequestOverhead = 5; // header and checksum around the n counted bytes
// The longest value a read answer carries: n = 252 (number echo and 250 value bytes).
constexpr int kMaxValueLength = 250;
// The request buffer: a write request of the longest value (250 bytes behind the number) fits; a
// longer one is refused.
constexpr int kMaxFrame = kRequestOverhead + 2 + kMaxValueLength;
// The receive buffer holds the longest answer a header can announce (n = 255), so that even an
// answer that is refused afterwards is read off the line whole.
constexpr int kMaxAnswerFrame = kRequestOverhead + 255;
constexpr int kDataAreaSize = 512; // value bytes of the last good read answer plus a zero
constexpr uint16_t kStartChecksum = 0xAA;

// Telegram types of the request (byte 2).
constexpr uint8_t kReadTelegram = 0x40;
constexpr uint8_t kWriteTelegram = 0x20;
constexpr uint8_t kAdapterProbe =
    0x80; // "PC-Cmd": finds out whether an adapter, a device or both answer

// Answer types (byte 2 of the answer): the range tells read from write answers.
constexpr uint8_t kReadAnswerFirst = 0x40;
constexpr uint8_t kReadAnswerLast = 0x5F;
constexpr uint8_t kWriteAnswerFirst = 0x20;
constexpr uint8_t kWriteAnswerLast = 0x3F;
constexpr uint8_t kAnswerTimeoutBit =
    0x10; // the device reports that it ran out of time on the command

// n of a usable answer: a read answer echoes the number (2 bytes) and carries at most 250 value
// bytes; a write answer carries the echo and at most four bytes the library ignores.
constexpr int kReadAnswerMinN = 2;
constexpr int kReadAnswerMaxN = 252;
constexpr int kWriteAnswerMaxN = 6;

// The probe: FF, device number, 80, 08 and eight zero bytes; its checksum is 0 for every device.
constexpr int kProbeSize = 13;
constexpr int kProbeDeviceAnswerSize = 7; // the device's own answer; byte 5 is the probe result
constexpr int kProbeEchoAndAnswerSize = kProbeSize + kProbeDeviceAnswerSize;
constexpr int kProbeReadSize = 20;
constexpr uint8_t kProbeResultDevice = 1;
constexpr uint8_t kProbeResultHashDevice = 72; // parameter files of this device must carry a hash

// Cam values carry a 16-bit index (cam number * 256 + track number) after the number.
constexpr uint16_t kCamStart = 0x6001;
constexpr uint16_t kCamEnd = 0x6002;
constexpr bool IsCamNumber(uint16_t number) {
    return number == kCamStart || number == kCamEnd;
}

// System commands of the device (numbers from 0x8000 upwards).
constexpr uint16_t kSystemFirst = 0x8000;
constexpr uint16_t kDeviceId = 0x8000;         // r text: names the device type
constexpr uint16_t kSoftwareVersion = 0x8001;  // r text
constexpr uint16_t kSoftwareDate = 0x8002;     // r text
constexpr uint16_t kZqic = 0x8003;             // r 8 bytes: device identification code
constexpr uint16_t kBuildNumber = 0x8004;      // r 4 bytes little-endian
constexpr uint16_t kLoaderReady = 0x8008;      // r text: "START" when the firmware loader is ready
constexpr uint16_t kSaveParameters = 0x8011;   // r 2 bytes: save result, 0 = success
constexpr uint16_t kArticleNumber = 0x8030;    // r 4 bytes little-endian
constexpr uint16_t kSerialNumber = 0x8031;     // r 2 bytes little-endian
constexpr uint16_t kFirmwareAddress = 0x8040;  // w 4: start of a firmware write or memory read
constexpr uint16_t kFirmwareSize = 0x8041;     // w 4: firmware size value
constexpr uint16_t kFirmwareData = 0x8042;     // w 32 (240 on TCP): one firmware block
constexpr uint16_t kFirmwareInfo = 0x8043;     // w 32: firmware info block
constexpr uint16_t kMemoryBlock = 0x8044;      // r 32: memory block
constexpr uint16_t kDeviceBlock = 0x8045;      // r 32: device block
constexpr uint16_t kNewArticleNumber = 0x8046; // w 4
constexpr uint16_t kNewSerialNumber = 0x8047;  // w 2
constexpr uint16_t kNewZqic = 0x8048;          // w 8
constexpr uint16_t kDeviceReset = 0x8060;      // w 1 (value 1)

constexpr int kZqicAnswerN = 10; // number echo and the eight code bytes
constexpr const char* kLoaderReadyText = "START";

// After this many ordinary telegrams in a row without an answer header the link is lost.
constexpr int kMissingAnswerLimit = 5;

// I2C: the board addresses the device with one address byte for writing and the next for reading.
constexpr uint8_t kI2CWriteAddress = 0x30;
constexpr uint8_t kI2CReadAddress = 0x31;
constexpr int kI2CWriteAnswerSize = 8;
constexpr int kI2CReadAnswerOverhead = 7;

// Words of the telegram log.
namespace logword {
constexpr const char* kPcCmd = " PC-Cmd : ";
constexpr const char* kDevice = " Device : ";
constexpr const char* kMirror = " Mirror : ";
constexpr const char* kOk = " OK ";
constexpr const char* kEchoOk = " OK";
constexpr const char* kNoValidZqic = " no valid ZQIC ";
constexpr const char* kDevAdrFailed = " Dev-Adr.Failed ";
constexpr const char* kPcAdrFailed = " PC-Adr. Failed ";
constexpr const char* kRdCmdFailed = " RD-Cmd. Failed ";
constexpr const char* kWrCmdFailed = " WR-Cmd. Failed ";
constexpr const char* kCrcFailed = " CRC Failed ";
// A sound answer that echoes another number than the one asked for: it is dropped and the wait
// for the right answer goes on.
constexpr const char* kPrmNoFailed = " Prm-No. Failed ";
// Bytes that were waiting on the link before a request went out; they are thrown away.
constexpr const char* kDiscarded = " Discarded ";
constexpr const char* kCmdTimeOut = " CMD TimeOut ";
constexpr const char* kNoResponse = " No response ";
constexpr const char* kOnlyDevice = " OK, Only Device found";
constexpr const char* kAdapterOnly = " PC-Adapter found";
constexpr const char* kAdapterAndDevice = " OK, PC-Adapter + Device found";
constexpr const char* kUndefinedResponse = " Undefined Response ";
} // namespace logword

} // namespace protocol
