#include "devlink/TelegramCodec.h"
#include "devlink/Protocol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace telegram;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes WithChecksum(Bytes frame) {
    frame.push_back(TelegramChecksum(frame.data(), static_cast<int>(frame.size())));
    return frame;
}

Bytes FlipLastBit(Bytes frame) {
    if (!frame.empty())
        frame[frame.size() - 1] ^= 0x02;
    return frame;
}

std::string Hex(const Bytes& bytes) {
    std::string text;
    char digits[4];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", b);
        text += digits;
    }
    return text;
}

} // namespace

TEST(TelegramChecksum, MatchesTheDeviceTable) {
    struct Case {
        Bytes Covered;
        uint8_t Expected;
    };
    const Case cases[] = {
        {{}, 0xAA},
        {{0x55}, 0xFE},
        {{0xFF, 0x01, 0x80, 0x08, 0, 0, 0, 0, 0, 0, 0, 0}, 0x00},
        {{0xFF, 0x01, 0x40, 0x02, 0x12, 0x34}, 0x50},
        {{0xFF, 0x01, 0x40, 0x04, 0x60, 0x01, 0x03, 0x02}, 0x00},
        {{0xFF, 0x01, 0x20, 0x04, 0x01, 0x00, 0x05, 0x00}, 0x04},
        {{0x01, 0xFF, 0x40, 0x05, 0x12, 0x34, 0x41, 0x42, 0x43}, 0xC6},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0x01}, 0x02},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TelegramChecksum(c.Covered.data(), static_cast<int>(c.Covered.size())),
                  c.Expected)
            << Hex(c.Covered);
}

TEST(TelegramChecksum, DependsOnlyOnTheLastEightBytesAndIsEven) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 200; ++round) {
        Bytes frame(9 + random() % 40);
        for (auto& b : frame)
            b = static_cast<uint8_t>(random());
        const int count = static_cast<int>(frame.size());
        const uint8_t whole = TelegramChecksum(frame.data(), count);
        EXPECT_EQ(whole % 2, 0);
        Bytes changedFront = frame;
        changedFront[0] ^= 0x5A;
        EXPECT_EQ(TelegramChecksum(changedFront.data(), count), whole);
    }
    // The probe's checksum is 0 whatever the device number.
    uint8_t probe[protocol::kMaxFrame];
    for (int device = 0; device < 256; ++device) {
        ASSERT_EQ(BuildProbeRequest(static_cast<uint8_t>(device), probe), 13);
        EXPECT_EQ(probe[12], 0) << device;
    }
}

TEST(TelegramCodec, BuildsRequestFrames) {
    const uint8_t twoBytes[] = {0x05, 0x00};
    const uint8_t camValue[] = {0x10, 0x27, 0x00, 0x00};
    auto frame = [](int length, const uint8_t* out) { return Bytes(out, out + length); };
    uint8_t a[protocol::kMaxFrame], b[protocol::kMaxFrame], c[protocol::kMaxFrame],
        d[protocol::kMaxFrame], e[protocol::kMaxFrame], f[protocol::kMaxFrame];
    struct Case {
        const char* What;
        Bytes Built;
        Bytes Expected;
    };
    const Case cases[] = {
        {"read (index ignored)",
         frame(BuildReadRequest(1, 0x1234, 0x9999, a), a),
         {0xFF, 0x01, 0x40, 0x02, 0x12, 0x34}},
        {"cam read",
         frame(BuildReadRequest(1, 0x6001, 0x0302, b), b),
         {0xFF, 0x01, 0x40, 0x04, 0x60, 0x01, 0x03, 0x02}},
        {"write",
         frame(BuildWriteRequest(1, 0x0100, 0, twoBytes, 2, c), c),
         {0xFF, 0x01, 0x20, 0x04, 0x01, 0x00, 0x05, 0x00}},
        {"cam write",
         frame(BuildWriteRequest(3, 0x6002, 0x0101, camValue, 4, d), d),
         {0xFF, 0x03, 0x20, 0x08, 0x60, 0x02, 0x01, 0x01, 0x10, 0x27, 0x00, 0x00}},
        {"system read",
         frame(BuildReadRequest(9, 0x8000, 0, e), e),
         {0xFF, 0x09, 0x40, 0x02, 0x80, 0x00}},
        {"probe",
         frame(BuildProbeRequest(2, f), f),
         {0xFF, 0x02, 0x80, 0x08, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hex(c.Built), Hex(WithChecksum(c.Expected))) << c.What;
}

TEST(TelegramCodec, WritesTheLongestValueAndRefusesLonger) {
    uint8_t out[protocol::kMaxFrame + 16];
    std::memset(out, 0xEE, sizeof out);
    const Bytes block(251, 0xA5);
    // The longest value a parameter may register (250 bytes) still goes out whole.
    EXPECT_EQ(BuildWriteRequest(1, 0x0200, 0, block.data(), 250, out), 257);
    EXPECT_EQ(out[protocol::kMaxFrame], 0xEE); // nothing beyond the request buffer
    EXPECT_EQ(BuildWriteRequest(1, 0x0200, 0, block.data(), 251, out), 0);
    EXPECT_EQ(BuildWriteRequest(1, 0x6001, 0, block.data(), 248, out), 257);
    EXPECT_EQ(BuildWriteRequest(1, 0x6001, 0, block.data(), 249, out), 0);
    EXPECT_EQ(BuildWriteRequest(1, 0x0200, 0, block.data(), -1, out), 0);
    const Bytes firmwareBlock(240, 0x11); // the largest the protocol sends
    EXPECT_EQ(BuildWriteRequest(1, 0x8042, 0, firmwareBlock.data(), 240, out), 247);
}

TEST(TelegramCodec, ChecksAnswersInOrder) {
    struct Case {
        const char* What;
        Bytes Answer;
        bool IsRead;
        AnswerCheck Expected;
    };
    const Bytes goodRead = WithChecksum({0x01, 0xFF, 0x40, 0x05, 0x12, 0x34, 0x41, 0x42, 0x43});
    const Bytes badChecksum = FlipLastBit(goodRead);
    Bytes badAddressAndChecksum = badChecksum;
    badAddressAndChecksum[1] = 0xFE;
    const Case cases[] = {
        {"good read", goodRead, true, AnswerCheck::Ok},
        {"good write", WithChecksum({0x01, 0xFF, 0x20, 0x02, 0x01, 0x00}), false, AnswerCheck::Ok},
        {"write answer with four unused bytes",
         WithChecksum({0x01, 0xFF, 0x2F, 0x06, 0x01, 0x00, 1, 2, 3, 4}), false, AnswerCheck::Ok},
        {"byte 1 not FF, checksum also wrong", badAddressAndChecksum, true,
         AnswerCheck::DevAdrFailed},
        {"other device", WithChecksum({0x02, 0xFF, 0x40, 0x02, 0x12, 0x34}), true,
         AnswerCheck::PcAdrFailed},
        {"write answer to a read", WithChecksum({0x01, 0xFF, 0x20, 0x02, 0x12, 0x34}), true,
         AnswerCheck::RdCmdFailed},
        {"read type above range", WithChecksum({0x01, 0xFF, 0x60, 0x02, 0x12, 0x34}), true,
         AnswerCheck::RdCmdFailed},
        {"read answer to a write", WithChecksum({0x01, 0xFF, 0x40, 0x02, 0x01, 0x00}), false,
         AnswerCheck::WrCmdFailed},
        {"wrong checksum", badChecksum, true, AnswerCheck::CrcFailed},
        {"shorter than announced", Bytes{0x01, 0xFF, 0x40, 0x05, 0x12, 0x34, 0x41, 0x42, 0x43},
         true, AnswerCheck::CrcFailed},
        {"device time-out", WithChecksum({0x01, 0xFF, 0x50, 0x02, 0x12, 0x34}), true,
         AnswerCheck::Refused},
        {"write time-out", WithChecksum({0x01, 0xFF, 0x30, 0x02, 0x01, 0x00}), false,
         AnswerCheck::Refused},
        {"read without echo", WithChecksum({0x01, 0xFF, 0x40, 0x01, 0x12}), true,
         AnswerCheck::Refused},
        {"write answer too long", WithChecksum({0x01, 0xFF, 0x20, 0x07, 0x01, 0x00, 1, 2, 3, 4, 5}),
         false, AnswerCheck::Refused},
        {"only a header", Bytes{0x01, 0xFF, 0x40}, true, AnswerCheck::CrcFailed},
    };
    // Every answer of the table echoes the number asked for: 0x1234 read, 0x0100 written.
    for (const Case& c : cases)
        EXPECT_EQ(CheckAnswer(c.Answer.data(), static_cast<int>(c.Answer.size()), 1, c.IsRead,
                              c.IsRead ? 0x1234 : 0x0100),
                  c.Expected)
            << c.What;
    EXPECT_TRUE(HasValidChecksum(AnswerCheck::Refused));
    EXPECT_FALSE(HasValidChecksum(AnswerCheck::CrcFailed));
    EXPECT_STREQ(FailureWord(AnswerCheck::DevAdrFailed), " Dev-Adr.Failed ");
    EXPECT_STREQ(FailureWord(AnswerCheck::PcAdrFailed), " PC-Adr. Failed ");
    EXPECT_STREQ(FailureWord(AnswerCheck::RdCmdFailed), " RD-Cmd. Failed ");
    EXPECT_STREQ(FailureWord(AnswerCheck::WrCmdFailed), " WR-Cmd. Failed ");
    EXPECT_STREQ(FailureWord(AnswerCheck::CrcFailed), " CRC Failed ");
    EXPECT_STREQ(FailureWord(AnswerCheck::Refused), " CMD TimeOut ");
}

TEST(TelegramCodec, AnswerEchoingAnotherNumberIsNeverTheAnswer) {
    struct Case {
        const char* What;
        Bytes Answer;
        bool IsRead;
        uint16_t Asked;
        AnswerCheck Expected;
    };
    const Case cases[] = {
        {"read answer of the number asked",
         WithChecksum({0x01, 0xFF, 0x40, 0x04, 0x02, 0x03, 7, 0}), true, 0x0203, AnswerCheck::Ok},
        {"late answer of the number before",
         WithChecksum({0x01, 0xFF, 0x40, 0x04, 0x02, 0x02, 7, 0}), true, 0x0203,
         AnswerCheck::Stray},
        {"only the high byte differs", WithChecksum({0x01, 0xFF, 0x40, 0x04, 0x03, 0x03, 7, 0}),
         true, 0x0203, AnswerCheck::Stray},
        {"write answer of another number", WithChecksum({0x01, 0xFF, 0x20, 0x02, 0x01, 0x01}),
         false, 0x0100, AnswerCheck::Stray},
        {"write answer without echo", WithChecksum({0x01, 0xFF, 0x20, 0x00}), false, 0x0100,
         AnswerCheck::Ok},
        {"cam start answer", WithChecksum({0x01, 0xFF, 0x40, 0x06, 0x60, 0x01, 1, 2, 3, 4}), true,
         0x6001, AnswerCheck::Ok},
        {"cam end answer to a cam start read",
         WithChecksum({0x01, 0xFF, 0x40, 0x06, 0x60, 0x02, 1, 2, 3, 4}), true, 0x6001,
         AnswerCheck::Stray},
        {"identification text of another item",
         WithChecksum({0x01, 0xFF, 0x40, 0x05, 0x80, 0x01, 'V', '1', '0'}), true, 0x8000,
         AnswerCheck::Stray},
        {"late refusal of another number", WithChecksum({0x01, 0xFF, 0x50, 0x02, 0x02, 0x02}), true,
         0x0203, AnswerCheck::Stray},
        {"refusal of the number asked", WithChecksum({0x01, 0xFF, 0x50, 0x02, 0x02, 0x03}), true,
         0x0203, AnswerCheck::Refused},
        {"other number and wrong checksum",
         FlipLastBit(WithChecksum({0x01, 0xFF, 0x40, 0x04, 0x02, 0x02, 7, 0})), true, 0x0203,
         AnswerCheck::CrcFailed},
        {"other number of another device", WithChecksum({0x02, 0xFF, 0x40, 0x04, 0x02, 0x02, 7, 0}),
         true, 0x0203, AnswerCheck::PcAdrFailed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            CheckAnswer(c.Answer.data(), static_cast<int>(c.Answer.size()), 1, c.IsRead, c.Asked),
            c.Expected)
            << c.What;
    // It had a right checksum: the device is there and answering, only not to this request.
    EXPECT_TRUE(HasValidChecksum(AnswerCheck::Stray));
    EXPECT_STREQ(FailureWord(AnswerCheck::Stray), " Prm-No. Failed ");
}

TEST(TelegramCodec, LongestReadAnswerPasses) {
    Bytes answer{0x01, 0xFF, 0x40, 252, 0x12, 0x34};
    answer.resize(4 + 252, 0x61);
    answer = WithChecksum(answer);
    EXPECT_EQ(CheckAnswer(answer.data(), static_cast<int>(answer.size()), 1, true, 0x1234),
              AnswerCheck::Ok);
    Bytes tooLong{0x01, 0xFF, 0x40, 253, 0x12, 0x34};
    tooLong.resize(4 + 253, 0x61);
    tooLong = WithChecksum(tooLong);
    EXPECT_EQ(CheckAnswer(tooLong.data(), static_cast<int>(tooLong.size()), 1, true, 0x1234),
              AnswerCheck::Refused);
}

TEST(TelegramCodec, EvaluatesProbeAnswers) {
    Bytes echo = WithChecksum({0xFF, 0x01, 0x80, 0x08, 0, 0, 0, 0, 0, 0, 0, 0});
    const Bytes device = WithChecksum({0x01, 0xFF, 0x80, 0x02, 0x00, 0x01});
    const Bytes hashDevice = WithChecksum({0x01, 0xFF, 0x80, 0x02, 0x00, 72});
    Bytes badDevice = device;
    badDevice[6] ^= 0x40;
    Bytes both = echo;
    both.insert(both.end(), hashDevice.begin(), hashDevice.end());
    Bytes bothBad = echo;
    bothBad.insert(bothBad.end(), badDevice.begin(), badDevice.end());
    struct Case {
        const char* What;
        Bytes Answer;
        uint8_t Result;
        bool Mirror;
        const char* Word; // nullptr: nothing logged
    };
    const Case cases[] = {
        {"silence", {}, 0, false, " No response "},
        {"device", device, 1, false, " OK, Only Device found"},
        {"hash device", hashDevice, 72, false, " OK, Only Device found"},
        {"device, bad checksum", badDevice, 0, false, nullptr},
        {"adapter echo only", echo, 0, true, " PC-Adapter found"},
        {"adapter and device", both, 72, true, " OK, PC-Adapter + Device found"},
        {"adapter and device, bad checksum", bothBad, 0, false, nullptr},
        {"noise", {0x12, 0x34, 0x56}, 0, false, " Undefined Response "},
    };
    for (const Case& c : cases) {
        const ProbeOutcome outcome =
            EvaluateProbeAnswer(c.Answer.data(), static_cast<int>(c.Answer.size()));
        EXPECT_EQ(outcome.Result, c.Result) << c.What;
        EXPECT_EQ(outcome.Mirror, c.Mirror) << c.What;
        EXPECT_EQ(outcome.Logged, c.Word != nullptr) << c.What;
        if (c.Word) {
            EXPECT_STREQ(outcome.Word, c.Word) << c.What;
        }
        EXPECT_EQ(outcome.WithBytes, c.Word && !c.Answer.empty()) << c.What;
    }
}

TEST(TelegramCodec, I2CAnswerLengthsFollowTheTable) {
    uint8_t request[protocol::kMaxFrame];
    struct Case {
        uint16_t Number;
        int Expected;
    };
    const Case reads[] = {{0x8000, 27}, {0x8001, 13},    {0x8008, 13},   {0x8002, 19}, {0x8003, 15},
                          {0x8004, 11}, {0x8030, 11},    {0x8011, 9},    {0x8031, 9},  {0x8040, 9},
                          {0x8043, 9},  {0x8046, 9},     {0x8047, 9},    {0x8060, 9},  {0x8044, 39},
                          {0x8045, 39}, {0x1234, 7 + 2}, {0x6001, 7 + 2}};
    for (const Case& c : reads) {
        BuildReadRequest(1, c.Number, 0, request);
        EXPECT_EQ(I2CAnswerByteCount(request, 2), c.Expected) << std::hex << c.Number;
    }
    BuildReadRequest(1, 0x0100, 0, request);
    EXPECT_EQ(I2CAnswerByteCount(request, 0), 7);
    const uint8_t value[4] = {};
    BuildWriteRequest(1, 0x0100, 0, value, 4, request);
    EXPECT_EQ(I2CAnswerByteCount(request, 200), 8);
    BuildWriteRequest(1, 0x8000, 0, value, 1, request);
    EXPECT_EQ(I2CAnswerByteCount(request, 0), 8);
}

TEST(TelegramCodec, BuildsTheFirmwareInfoBlock) {
    const uint8_t info[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    FirmwareInfo firmware;
    firmware.ArticleText = "305419896"; // 0x12345678
    firmware.SerialText = "4660";       // 0x1234
    firmware.Day = 3;
    firmware.Month = 9;
    firmware.Year = 2024;
    firmware.StartAddress = 0x00018000;
    firmware.SizeValue = 0x3FFF;
    firmware.Checksum = 0x0001BEEF;
    firmware.InfoBytes = info;
    const auto block = BuildFirmwareInfoBlock(firmware);
    const Bytes expected{0x12, 0x34, 0x56, 0x78, '0',  '3',  '.',  '0',  '9',  '.', '2',
                         '4',  0x80, 0x00, 0xBF, 0xFF, 0xBE, 0xEF, 1,    2,    3,   4,
                         5,    6,    7,    8,    9,    10,   0,    0x12, 0x34, 0};
    EXPECT_EQ(Bytes(block.begin(), block.end()), expected);

    // The year always has two digits, also in 2000 and before.
    const std::pair<int, const char*> years[] = {
        {2000, "03.09.00"}, {1999, "03.09.99"}, {2009, "03.09.09"}, {2100, "03.09.00"}};
    for (const auto& [year, text] : years) {
        firmware.Year = year;
        const auto dated = BuildFirmwareInfoBlock(firmware);
        EXPECT_EQ(std::string(dated.begin() + 4, dated.begin() + 12), text) << year;
        EXPECT_EQ(dated[12], 0x80) << year; // the start address follows unharmed
    }

    // The end address keeps its low 16 bits also where start + size leaves 32 bits.
    firmware.StartAddress = 0x7FFFFFF0;
    firmware.SizeValue = 63;
    const auto high = BuildFirmwareInfoBlock(firmware);
    EXPECT_EQ(Bytes(high.begin() + 12, high.begin() + 16), (Bytes{0xFF, 0xF0, 0x00, 0x2F}));

    firmware.ArticleText = "0";
    firmware.SerialText = "";
    firmware.InfoBytes = nullptr;
    const auto unknown = BuildFirmwareInfoBlock(firmware);
    EXPECT_EQ(Bytes(unknown.begin(), unknown.begin() + 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(unknown[29], 0xFF);
    EXPECT_EQ(unknown[30], 0xFF);
}

// Random frames never crash the checks, and whatever passes is a well-formed answer.
TEST(TelegramCodec, RandomAnswersAreJudgedSafely) {
    std::mt19937 random(7);
    int accepted = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes answer(random() % 40);
        for (auto& b : answer)
            b = static_cast<uint8_t>(random());
        if (answer.size() >= 4 && random() % 2) {
            // Make many of them plausible so that the later checks are reached.
            answer[0] = 1;
            answer[1] = 0xFF;
            answer[2] = static_cast<uint8_t>(0x40 + random() % 0x20);
            answer[3] = static_cast<uint8_t>(answer.size() - 5);
            if (answer.size() >= 6 && random() % 4 != 0) {
                answer[4] = 0x12;
                answer[5] = 0x34;
            }
            answer.back() = TelegramChecksum(answer.data(), static_cast<int>(answer.size()) - 1);
        }
        const int count = static_cast<int>(answer.size());
        const AnswerCheck check = CheckAnswer(answer.data(), count, 1, true, 0x1234);
        if (check == AnswerCheck::Ok) {
            ++accepted;
            ASSERT_EQ(count, answer[3] + 5);
            ASSERT_GE(answer[3], 2);
            ASSERT_EQ(EchoedNumber(answer.data()), 0x1234);
            ASSERT_EQ(answer[2] & 0x10, 0);
        }
        const ProbeOutcome probe = EvaluateProbeAnswer(answer.data(), count);
        if (probe.Result != 0) {
            ASSERT_TRUE(count == 7 || count == 20);
        }
    }
    EXPECT_GT(accepted, 100);
}
