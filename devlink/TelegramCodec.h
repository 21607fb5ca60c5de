// The telegram codec: builds request frames and judges answer frames. Pure functions over byte
// buffers; sending, reading, logging and counting belong to TCommThread.
#pragma once

#include <array>
#include <cstdint>

// 8-bit device checksum: start 0xAA, x = ((x ^ b) * 2) mod 256 for every covered byte.
uint8_t TelegramChecksum(const uint8_t* bytes, int count);

namespace telegram {

// Each builder writes the frame to out (at least protocol::kMaxFrame bytes) and returns its length,
// or 0 when the frame would not fit the request buffer (value longer than the frame can announce).
int BuildReadRequest(uint8_t deviceNumber, uint16_t number, uint16_t index, uint8_t* out);
int BuildWriteRequest(uint8_t deviceNumber, uint16_t number, uint16_t index, const uint8_t* value,
                      int valueLength, uint8_t* out);
int BuildProbeRequest(uint8_t deviceNumber, uint8_t* out);

// Outcome of the answer checks, in the order the checks are made.
enum class AnswerCheck {
    Ok,
    DevAdrFailed, // byte 1 is not 0xFF
    PcAdrFailed,  // byte 0 is not our device number
    RdCmdFailed,  // answer type outside 0x40..0x5F for a read
    WrCmdFailed,  // answer type outside 0x20..0x3F for a write
    CrcFailed,    // wrong checksum, or fewer bytes than the answer announced
    Stray,        // checksum right, but it echoes another number: the answer to another request
    Refused,      // checksum right, but the device timed out or n is out of range: no answer
};

// Checks a whole received answer (header, value, checksum; count bytes) against the request for
// number. An answer that carries a number echo (n of 2 or more) must echo exactly that number;
// only a write answer may come without one.
AnswerCheck CheckAnswer(const uint8_t* answer, int count, uint8_t deviceNumber, bool isRead,
                        uint16_t number);

// The number an answer echoes (bytes 4 and 5, high byte first); its n must be 2 or more.
inline uint16_t EchoedNumber(const uint8_t* answer) {
    return static_cast<uint16_t>(answer[4] << 8 | answer[5]);
}

// True when the answer's checksum was right, which is what the valid-answer count counts.
inline bool HasValidChecksum(AnswerCheck check) {
    return check == AnswerCheck::Ok || check == AnswerCheck::Refused || check == AnswerCheck::Stray;
}

// The log word of a failed check; Refused is logged like a missing answer.
const char* FailureWord(AnswerCheck check);

// n of an answer header (its byte 3).
inline int AnnouncedLength(const uint8_t* header) {
    return header[3];
}

// What a probe answer of count bytes means.
struct ProbeOutcome {
    uint8_t Result = 0;     // 1 device, 72 hash device, 0 nothing usable
    bool Mirror = false;    // the adapter echoes every request
    bool Logged = false;    // the line is stored (with the bytes unless Word is " No response ")
    bool WithBytes = false; // the received bytes go into the line before the word
    const char* Word = nullptr;
};
ProbeOutcome EvaluateProbeAnswer(const uint8_t* answer, int count);

// Bytes an I2C answer to this request has: writes 8, reads c + 7 with c from the device's table;
// registeredLength is the length the parameter list holds for a number outside the table.
int I2CAnswerByteCount(const uint8_t* request, int registeredLength);
// c of the table, or -1 when the number is not in it.
int I2CSystemValueLength(uint16_t number);

// The 32-byte info block sent after a firmware image (big-endian fields).
struct FirmwareInfo {
    const char* ArticleText = ""; // as read at identification; 0 goes out as FF FF FF FF
    const char* SerialText = "";  // as read at identification; 0 goes out as FF FF
    int Day = 1, Month = 1, Year = 2000;
    int32_t StartAddress = 0;
    int32_t SizeValue = 0;
    int32_t Checksum = 0;
    const uint8_t* InfoBytes = nullptr; // ten bytes given with the firmware, or none
};
std::array<uint8_t, 32> BuildFirmwareInfoBlock(const FirmwareInfo& info);

} // namespace telegram
