#include "devlink/TelegramCodec.h"

#include "devlink/Protocol.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace protocol;

uint8_t TelegramChecksum(const uint8_t* bytes, int count) {
    unsigned x = kStartChecksum;
    for (int i = 0; i < count; ++i)
        x = ((x ^ bytes[i]) << 1) & 0xFF;
    return static_cast<uint8_t>(x);
}

namespace telegram {

namespace {

int FinishRequest(uint8_t* out, int n) {
    out[3] = static_cast<uint8_t>(n);
    out[4 + n] = TelegramChecksum(out, 4 + n);
    return n + kRequestOverhead;
}

// Header and number (and index for cams); returns n so far.
int StartRequest(uint8_t deviceNumber, uint8_t type, uint16_t number, uint16_t index,
                 uint8_t* out) {
    out[0] = kFrameStart;
    out[1] = deviceNumber;
    out[2] = type;
    out[4] = static_cast<uint8_t>(number >> 8);
    out[5] = static_cast<uint8_t>(number);
    if (!IsCamNumber(number))
        return 2;
    out[6] = static_cast<uint8_t>(index >> 8);
    out[7] = static_cast<uint8_t>(index);
    return 4;
}

} // namespace

int BuildReadRequest(uint8_t deviceNumber, uint16_t number, uint16_t index, uint8_t* out) {
    return FinishRequest(out, StartRequest(deviceNumber, kReadTelegram, number, index, out));
}

int BuildWriteRequest(uint8_t deviceNumber, uint16_t number, uint16_t index, const uint8_t* value,
                      int valueLength, uint8_t* out) {
    const int head = IsCamNumber(number) ? 4 : 2;
    // n must fit its byte and the whole frame the request buffer.
    if (valueLength < 0 || head + valueLength + kRequestOverhead > kMaxFrame)
        return 0;
    const int n = StartRequest(deviceNumber, kWriteTelegram, number, index, out);
    if (valueLength > 0)
        std::memcpy(out + 4 + n, value, static_cast<size_t>(valueLength));
    return FinishRequest(out, n + valueLength);
}

int BuildProbeRequest(uint8_t deviceNumber, uint8_t* out) {
    out[0] = kFrameStart;
    out[1] = deviceNumber;
    out[2] = kAdapterProbe;
    std::memset(out + 4, 0, 8);
    return FinishRequest(out, 8);
}

AnswerCheck CheckAnswer(const uint8_t* answer, int count, uint8_t deviceNumber, bool isRead,
                        uint16_t number) {
    if (count < kHeaderSize)
        return AnswerCheck::CrcFailed;
    if (answer[1] != kFrameStart)
        return AnswerCheck::DevAdrFailed;
    if (answer[0] != deviceNumber)
        return AnswerCheck::PcAdrFailed;
    const uint8_t type = answer[2];
    if (isRead && (type < kReadAnswerFirst || type > kReadAnswerLast))
        return AnswerCheck::RdCmdFailed;
    if (!isRead && (type < kWriteAnswerFirst || type > kWriteAnswerLast))
        return AnswerCheck::WrCmdFailed;
    // A short answer must not pass on a checksum that happens to match its last byte.
    const int n = AnnouncedLength(answer);
    if (count != n + kRequestOverhead || TelegramChecksum(answer, count - 1) != answer[count - 1])
        return AnswerCheck::CrcFailed;
    // Only the answer to this request is its answer: one that echoes another number came late
    // for an earlier request or was never asked for, and must not put its value on this one.
    if (n >= kReadAnswerMinN && EchoedNumber(answer) != number)
        return AnswerCheck::Stray;
    if (type & kAnswerTimeoutBit)
        return AnswerCheck::Refused;
    if (isRead && (n < kReadAnswerMinN || n > kReadAnswerMaxN))
        return AnswerCheck::Refused;
    if (!isRead && n > kWriteAnswerMaxN)
        return AnswerCheck::Refused;
    return AnswerCheck::Ok;
}

const char* FailureWord(AnswerCheck check) {
    switch (check) {
    case AnswerCheck::DevAdrFailed:
        return logword::kDevAdrFailed;
    case AnswerCheck::PcAdrFailed:
        return logword::kPcAdrFailed;
    case AnswerCheck::RdCmdFailed:
        return logword::kRdCmdFailed;
    case AnswerCheck::WrCmdFailed:
        return logword::kWrCmdFailed;
    case AnswerCheck::CrcFailed:
        return logword::kCrcFailed;
    case AnswerCheck::Stray:
        return logword::kPrmNoFailed;
    case AnswerCheck::Refused:
        return logword::kCmdTimeOut;
    case AnswerCheck::Ok:
        break;
    }
    return logword::kOk;
}

ProbeOutcome EvaluateProbeAnswer(const uint8_t* answer, int count) {
    ProbeOutcome outcome;
    if (count == 0) {
        outcome.Logged = true;
        outcome.Word = logword::kNoResponse;
    } else if (count == kProbeDeviceAnswerSize) {
        if (TelegramChecksum(answer, 6) == answer[6]) {
            outcome = {answer[5], false, true, true, logword::kOnlyDevice};
        }
    } else if (count == kProbeSize) {
        outcome = {0, true, true, true, logword::kAdapterOnly};
    } else if (count == kProbeEchoAndAnswerSize) {
        if (TelegramChecksum(answer + kProbeSize, 6) == answer[kProbeSize + 6]) {
            outcome = {answer[kProbeSize + 5], true, true, true, logword::kAdapterAndDevice};
        }
    } else {
        outcome = {0, false, true, true, logword::kUndefinedResponse};
    }
    return outcome;
}

int I2CSystemValueLength(uint16_t number) {
    switch (number) {
    case kDeviceId:
        return 20;
    case kSoftwareVersion:
    case kLoaderReady:
        return 6;
    case kSoftwareDate:
        return 12;
    case kZqic:
        return 8;
    case kBuildNumber:
    case kArticleNumber:
        return 4;
    case kSaveParameters:
    case kSerialNumber:
    case kFirmwareAddress:
    case kFirmwareSize:
    case kFirmwareData:
    case kFirmwareInfo:
    case kNewArticleNumber:
    case kNewSerialNumber:
    case kDeviceReset:
        return 2;
    case kMemoryBlock:
    case kDeviceBlock:
        return 32;
    default:
        return -1;
    }
}

int I2CAnswerByteCount(const uint8_t* request, int registeredLength) {
    if (request[2] == kWriteTelegram)
        return kI2CWriteAnswerSize;
    const uint16_t number = static_cast<uint16_t>(request[4] << 8 | request[5]);
    const int fromTable = I2CSystemValueLength(number);
    return (fromTable >= 0 ? fromTable : registeredLength) + kI2CReadAnswerOverhead;
}

std::array<uint8_t, 32> BuildFirmwareInfoBlock(const FirmwareInfo& info) {
    std::array<uint8_t, 32> block{};
    auto putBig = [&block](int offset, uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            block[static_cast<size_t>(offset + i)] =
                static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
    };
    const auto article =
        static_cast<uint32_t>(static_cast<int32_t>(std::strtol(info.ArticleText, nullptr, 10)));
    putBig(0, article == 0 ? 0xFFFFFFFFu : article, 4);

    char date[32];
    // Always two digits of the year: the eight characters must hold the whole date, also in 2000.
    std::snprintf(date, sizeof date, "%02d.%02d.%02d", std::abs(info.Day % 100),
                  std::abs(info.Month % 100), std::abs(info.Year % 100));
    std::memcpy(block.data() + 4, date, 8);

    putBig(12, static_cast<uint32_t>(info.StartAddress) & 0xFFFF, 2);
    // Only the low 16 bits go out; the sum itself may exceed 32 bits.
    putBig(14, static_cast<uint32_t>(int64_t{info.StartAddress} + info.SizeValue) & 0xFFFF, 2);
    putBig(16, static_cast<uint32_t>(info.Checksum) & 0xFFFF, 2);
    if (info.InfoBytes)
        std::memcpy(block.data() + 18, info.InfoBytes, 10);
    const auto serial = static_cast<uint32_t>(std::strtol(info.SerialText, nullptr, 10)) & 0xFFFF;
    putBig(29, serial == 0 ? 0xFFFF : serial, 2);
    return block;
}

} // namespace telegram
