#include "tests/devsim/SimDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

using namespace qntlsim;

namespace {

SimTypeFile fixture() {
    auto file = SimTypeFile::load(QNTL_FIXTURE_DIR "/devices/SimEncoder.ZQ");
    EXPECT_TRUE(file);
    return file ? *file : SimTypeFile{};
}

Request request(const Bytes& frame) {
    auto decoded = decodeRequest(frame);
    EXPECT_TRUE(decoded);
    return decoded ? *decoded : Request{};
}

// The value bytes of a well-formed answer, after checking its frame.
Bytes valueOf(const Reply& reply, std::uint8_t type, std::uint16_t number) {
    const Bytes& frame = reply.bytes;
    EXPECT_GE(frame.size(), 7u);
    if (frame.size() < 7) {
        return {};
    }
    EXPECT_EQ(frame[0], 1);
    EXPECT_EQ(frame[1], 0xFF);
    EXPECT_EQ(frame[2], type);
    EXPECT_EQ(frame.size(), frame[3] + 5u);
    EXPECT_EQ((frame[4] << 8) | frame[5], number);
    EXPECT_EQ(frame.back(), frameChecksum(frame.data(), frame.size() - 1));
    return Bytes(frame.begin() + 6, frame.end() - 1);
}

Bytes read(SimDevice& device, std::uint16_t number, std::uint16_t index = 0) {
    return valueOf(device.handle(request(encodeReadRequest(1, number, index))), kReadTelegram,
                   number);
}

bool write(SimDevice& device, std::uint16_t number, const Bytes& value, std::uint16_t index = 0) {
    const Reply reply = device.handle(request(encodeWriteRequest(1, number, value, index)));
    return reply.bytes.size() >= 3 && reply.bytes[2] == kWriteTelegram;
}

std::int64_t little(const Bytes& bytes) {
    std::int64_t value = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        value |= static_cast<std::int64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

std::string textOf(const Bytes& bytes) {
    return std::string(bytes.begin(), std::find(bytes.begin(), bytes.end(), 0));
}

} // namespace

TEST(SimDevice, AnswersTheProbeWithItsResult) {
    SimDevice plain(fixture());
    const Reply reply = plain.handle(request(encodeProbeRequest(1)));
    ASSERT_EQ(reply.bytes.size(), 7u);
    EXPECT_EQ(reply.bytes[5], 1);
    EXPECT_EQ(reply.bytes[6], frameChecksum(reply.bytes.data(), 6));

    DeviceConfig hashConfig;
    hashConfig.probeResult = 72;
    SimDevice hash(fixture(), hashConfig);
    EXPECT_EQ(hash.handle(request(encodeProbeRequest(1))).bytes[5], 72);
}

TEST(SimDevice, StaysSilentForAnotherDeviceNumber) {
    SimDevice device(fixture());
    EXPECT_TRUE(device.handle(request(encodeReadRequest(2, 0x1000))).bytes.empty());
    EXPECT_TRUE(device.handle(request(encodeProbeRequest(3))).bytes.empty());
}

TEST(SimDevice, IdentifiesItself) {
    SimDevice device(fixture());
    EXPECT_EQ(textOf(read(device, kDeviceId)), "SimEncoder 100");
    EXPECT_EQ(textOf(read(device, kSoftwareVersion)), "V1.00");
    EXPECT_EQ(textOf(read(device, kSoftwareDate)), "14.03.2024");
    EXPECT_EQ(read(device, kZqic), (Bytes{'Z', 'Q', '0', '0', '0', '0', '0', '1'}));
    EXPECT_EQ(little(read(device, kBuildNumber)), 1234);
    EXPECT_EQ(little(read(device, kArticleNumber)), 100200);
    const Bytes serial = read(device, kSerialNumber);
    EXPECT_EQ(serial.size(), 2u);
    EXPECT_EQ(little(serial), 4711);
}

TEST(SimDevice, ReadsAndWritesParametersByType) {
    SimDevice device(fixture());
    EXPECT_EQ(read(device, 0x1002), (Bytes{23}));
    EXPECT_EQ(read(device, 0x2000), (Bytes{0x00, 0x10, 0x00, 0x00}));
    EXPECT_EQ(little(read(device, 0x1004)), 123456789012LL);
    float gain = 0;
    const Bytes gainBytes = read(device, 0x2003);
    ASSERT_EQ(gainBytes.size(), 4u);
    std::memcpy(&gain, gainBytes.data(), 4);
    EXPECT_FLOAT_EQ(gain, 1.5f);
    EXPECT_EQ(read(device, 0x2004),
              (Bytes{'E', 'n', 'c', 'o', 'd', 'e', 'r', ' ', 0xDC, ';', '1', 0}));

    ASSERT_TRUE(write(device, 0x2000, {0x00, 0x20, 0x00, 0x00}));
    EXPECT_EQ(little(read(device, 0x2000)), 0x2000);
    ASSERT_TRUE(write(device, 0x2004, {'A', 'x', 0, 'q', 'q'}));
    EXPECT_EQ(read(device, 0x2004), (Bytes{'A', 'x', 0}));
    EXPECT_EQ(device.integerValue(0x1001), 0);

    // The library reads every registered parameter, the write-only ones too.
    ASSERT_TRUE(write(device, 0x2002, {0x34, 0x12, 0x00, 0x00}));
    EXPECT_EQ(little(read(device, 0x2002)), 0x1234);
}

TEST(SimDevice, RefusesWhatTheParameterDoesNotAllow) {
    SimDevice device(fixture());
    struct Case {
        const char* what;
        Bytes frame;
    };
    const Case cases[] = {
        {"read-only write", encodeWriteRequest(1, 0x1000, {1, 0, 0, 0})},
        {"unknown read", encodeReadRequest(1, 0x4242)},
        {"unknown system read", encodeReadRequest(1, 0x80FF)},
        {"system write read", encodeReadRequest(1, kNewArticleNumber)},
        {"article of 2 bytes", encodeWriteRequest(1, kNewArticleNumber, {1, 2})},
        {"cam beyond the tracks", encodeReadRequest(1, kCamStart, 0x0002)},
        {"cam beyond the cams", encodeReadRequest(1, kCamEnd, 0x0400)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply reply = device.handle(request(c.frame));
        ASSERT_EQ(reply.bytes.size(), 7u);
        EXPECT_TRUE(reply.bytes[2] & kTimeOutBit);
        EXPECT_EQ(reply.bytes.back(), frameChecksum(reply.bytes.data(), 6));
    }
    EXPECT_EQ(device.articleNumber(), 100200);
}

TEST(SimDevice, KeepsCamsPerTrackAndCam) {
    SimDevice device(fixture());
    const std::uint16_t cam3track1 = 3 * 256 + 1;
    ASSERT_TRUE(write(device, kCamStart, {0x10, 0x00, 0x00, 0x00}, cam3track1));
    ASSERT_TRUE(write(device, kCamEnd, {0x20, 0x01, 0x00, 0x00}, cam3track1));
    EXPECT_EQ(little(read(device, kCamStart, cam3track1)), 0x10);
    EXPECT_EQ(little(read(device, kCamEnd, cam3track1)), 0x120);
    EXPECT_EQ(little(read(device, kCamStart, 0)), 0);
    EXPECT_EQ(device.camValue(kCamEnd, cam3track1), 0x120);
}

TEST(SimDevice, GeneratorsGiveKnownSequences) {
    SimDevice device(fixture());
    ASSERT_TRUE(device.setGenerator(0x1000, *Generator::parse("ramp:10,30,10")));
    ASSERT_TRUE(device.setGenerator(0x1003, *Generator::parse("toggle:1,2")));
    ASSERT_TRUE(device.setGenerator(0x1002, *Generator::parse("counter")));
    ASSERT_TRUE(device.setGenerator(0x1001, *Generator::parse("sine:100,4")));
    std::vector<std::int64_t> ramp, toggle, counter, sine;
    for (int i = 0; i < 5; ++i) {
        ramp.push_back(little(read(device, 0x1000)));
        toggle.push_back(little(read(device, 0x1003)));
        counter.push_back(little(read(device, 0x1002)));
        sine.push_back(static_cast<std::int16_t>(little(read(device, 0x1001))));
    }
    EXPECT_EQ(ramp, (std::vector<std::int64_t>{10, 20, 30, 10, 20}));
    EXPECT_EQ(toggle, (std::vector<std::int64_t>{1, 2, 1, 2, 1}));
    EXPECT_EQ(counter, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(sine, (std::vector<std::int64_t>{0, 100, 0, -100, 0}));
    EXPECT_FALSE(Generator::parse("square"));
    EXPECT_FALSE(Generator::parse("ramp:1,x"));
    EXPECT_FALSE(device.setGenerator(0x4242, Generator{}));
}

TEST(SimDevice, SaveKeepsValuesOverAReset) {
    SimDevice device(fixture());
    device.setSaveResult(3, std::chrono::milliseconds(40));
    ASSERT_TRUE(write(device, 0x2000, {1, 0, 0, 0}));
    const Reply save = device.handle(request(encodeReadRequest(1, kSaveAll)));
    EXPECT_EQ(valueOf(save, kReadTelegram, kSaveAll), (Bytes{3, 0}));
    EXPECT_EQ(save.delay, std::chrono::milliseconds(40));
    ASSERT_TRUE(write(device, 0x2000, {2, 0, 0, 0}));

    ASSERT_TRUE(write(device, kDeviceReset, {1}));
    EXPECT_EQ(device.resetCount(), 1);
    EXPECT_EQ(device.saveCount(), 1);
    EXPECT_EQ(little(read(device, 0x2000)), 1); // the unsaved 2 is gone
}

TEST(SimDevice, FirmwareWriteLandsInMemoryAndReadsBackReversed) {
    DeviceConfig config;
    config.loaderBusyAnswers = 2;
    SimDevice device(fixture(), config);
    ASSERT_TRUE(write(device, kStartAddress, {0x00, 0x01, 0x00, 0x00}));
    EXPECT_EQ(textOf(read(device, kLoaderReady)), "WAIT");
    EXPECT_EQ(textOf(read(device, kLoaderReady)), "WAIT");
    EXPECT_EQ(textOf(read(device, kLoaderReady)), "START");
    ASSERT_TRUE(write(device, kFirmwareSize, {63, 0, 0, 0}));
    Bytes image(64);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(i + 1);
    }
    ASSERT_TRUE(write(device, kFirmwareData, Bytes(image.begin(), image.begin() + 32)));
    ASSERT_TRUE(write(device, kFirmwareData, Bytes(image.begin() + 32, image.end())));
    Bytes info(32, 0);
    info[0] = 0xAB;
    ASSERT_TRUE(write(device, kFirmwareInfo, info));
    EXPECT_EQ(device.readMemory(0x100, 64), image);
    EXPECT_EQ(device.startAddress(), 0x100u);
    EXPECT_EQ(device.firmwareSize(), 63u);
    EXPECT_EQ(device.firmwareInfo()[0], 0xAB);

    // Memory blocks and the device block go out last byte first.
    ASSERT_TRUE(write(device, kStartAddress, {0x00, 0x01, 0x00, 0x00}));
    const Bytes first = read(device, kMemoryBlock);
    const Bytes second = read(device, kMemoryBlock);
    EXPECT_EQ(first, Bytes(image.rend() - 32, image.rend()));
    EXPECT_EQ(second, Bytes(image.rbegin(), image.rbegin() + 32));
    const Bytes block = read(device, kDeviceBlock);
    ASSERT_EQ(block.size(), 32u);
    EXPECT_EQ(block[31], 0xAB); // the info block became the device block
}

TEST(SimDevice, DiagnosticMemoryHoldsItsBlocksAtAddressZero) {
    SimDevice offered(fixture()); // the fixture enables the diagnostic memory
    EXPECT_EQ(little(read(offered, kDiagnosticLength)), 4);
    ASSERT_TRUE(write(offered, kStartAddress, {0, 0, 0, 0}));
    const Bytes first = read(offered, kMemoryBlock);
    ASSERT_EQ(first.size(), 32u);
    const Bytes record(first.rbegin(), first.rend());
    EXPECT_EQ(textOf(record), "Event 1");
    EXPECT_EQ(record[31], 0);
    EXPECT_EQ(offered.readMemory(32 * 3 + 31, 1), (Bytes{3}));
    EXPECT_EQ(offered.readMemory(32 * 4, 1), (Bytes{0xFF}));

    DeviceConfig none;
    none.diagnosticBlocks = 0;
    SimDevice empty(fixture(), none);
    EXPECT_EQ(little(read(empty, kDiagnosticLength)), 0);
}

TEST(SimDevice, FirmwareBlockOutsideTheMemoryIsRefused) {
    DeviceConfig config;
    config.memorySize = 64;
    config.diagnosticBlocks = 0;
    SimDevice device(fixture(), config);
    ASSERT_TRUE(write(device, kStartAddress, {48, 0, 0, 0}));
    EXPECT_FALSE(write(device, kFirmwareData, Bytes(32, 0x55)));
    EXPECT_EQ(device.readMemory(48, 16), Bytes(16, 0xFF));
}

TEST(SimDevice, NumberWritesReadBack) {
    SimDevice device(fixture());
    ASSERT_TRUE(write(device, kNewArticleNumber, {0x15, 0xCD, 0x5B, 0x07})); // 123456789
    EXPECT_EQ(little(read(device, kArticleNumber)), 123456789);
    ASSERT_TRUE(write(device, kNewSerialNumber, {0x39, 0x30}));
    EXPECT_EQ(little(read(device, kSerialNumber)), 12345);
    ASSERT_TRUE(write(device, kNewZqic, {'A', 'B', 'C', 'D', '1', '2', '3', '4'}));
    EXPECT_EQ(read(device, kZqic), (Bytes{'A', 'B', 'C', 'D', '1', '2', '3', '4'}));
}

TEST(SimDevice, DefaultDeviceBlockCarriesArticleAndSerialBigEndian) {
    SimDevice device(fixture());
    const auto block = device.deviceBlock();
    EXPECT_EQ((block[0] << 24) | (block[1] << 16) | (block[2] << 8) | block[3], 100200);
    EXPECT_EQ((block[29] << 8) | block[30], 4711);
}

namespace {

// What the device block names: start, end (last byte) and the 16-bit checksum, big-endian.
struct NamedFirmware {
    std::uint32_t start;
    std::uint32_t end;
    std::uint32_t checkSum;
};
NamedFirmware namedFirmware(const std::array<std::uint8_t, 32>& block) {
    const auto word = [&block](std::size_t at) {
        return static_cast<std::uint32_t>(block[at] << 8 | block[at + 1]);
    };
    return {word(12), word(14), word(16)};
}

// The 16-bit sum of the device memory from start to end, as the program checks a security copy.
std::uint32_t memorySum(const SimDevice& device, std::uint32_t start, std::uint32_t end) {
    std::uint32_t sum = 0;
    for (const std::uint8_t byte : device.readMemory(start, end - start + 1)) {
        sum += byte;
    }
    return sum & 0xFFFF;
}

} // namespace

// A firmware update reads the device block and takes the range it names as the security copy,
// checked against the block's checksum: the block must match the memory from power-on on.
TEST(SimDevice, DeviceBlockNamesTheInstalledFirmwareWithItsChecksum) {
    SimDevice device(fixture());
    const NamedFirmware named = namedFirmware(device.deviceBlock());
    EXPECT_EQ(named.start, 0x8000u);
    EXPECT_EQ(named.end, 0x83FFu);
    EXPECT_EQ(named.checkSum, memorySum(device, named.start, named.end));
    EXPECT_NE(device.readMemory(0x8000, 0x400), Bytes(0x400, 0xFF)) << "a firmware is installed";
    // The block as the device sends it (last byte first) says the same.
    const Bytes sent = read(device, kDeviceBlock);
    ASSERT_EQ(sent.size(), 32u);
    std::array<std::uint8_t, 32> turned{};
    std::copy(sent.rbegin(), sent.rend(), turned.begin());
    EXPECT_EQ(turned, device.deviceBlock());

    // A memory too small for the firmware holds none; the block still matches what it names.
    DeviceConfig small;
    small.memorySize = 64;
    small.diagnosticBlocks = 0;
    SimDevice tiny(fixture(), small);
    const NamedFirmware none = namedFirmware(tiny.deviceBlock());
    EXPECT_EQ(none.end, none.start);
    EXPECT_EQ(none.checkSum, memorySum(tiny, none.start, none.end));
}

// A write that brings no info block of its own (an image that is no ".bin" file) leaves the
// device block naming what was written, so the next update's copy matches it.
TEST(SimDevice, FirmwareWriteWithoutInfoBlockLeavesABlockThatMatchesTheMemory) {
    SimDevice device(fixture());
    ASSERT_TRUE(write(device, kStartAddress, {0x00, 0x30, 0x00, 0x00}));
    ASSERT_TRUE(write(device, kFirmwareSize, {0x2F, 0x00, 0x00, 0x00})); // 48 bytes
    Bytes image(48);
    for (std::size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<std::uint8_t>(200 + i);
    }
    Bytes second(image.begin() + 32, image.end());
    second.resize(32, 0xFF); // the library fills the last block up
    ASSERT_TRUE(write(device, kFirmwareData, Bytes(image.begin(), image.begin() + 32)));
    EXPECT_EQ(namedFirmware(device.deviceBlock()).start, 0x8000u) << "not before the last block";
    ASSERT_TRUE(write(device, kFirmwareData, second));
    const NamedFirmware named = namedFirmware(device.deviceBlock());
    EXPECT_EQ(named.start, 0x3000u);
    EXPECT_EQ(named.end, 0x302Fu);
    std::uint32_t imageSum = 0;
    for (const std::uint8_t byte : image) {
        imageSum += byte;
    }
    EXPECT_EQ(named.checkSum, imageSum & 0xFFFF);
    EXPECT_EQ(named.checkSum, memorySum(device, named.start, named.end));

    // An info block that follows is the device block from then on.
    Bytes info(32, 0);
    info[12] = 0x30;
    info[14] = 0x30;
    info[15] = 0x2F;
    info[16] = static_cast<std::uint8_t>(imageSum >> 8);
    info[17] = static_cast<std::uint8_t>(imageSum);
    ASSERT_TRUE(write(device, kFirmwareInfo, info));
    EXPECT_TRUE(std::equal(info.begin(), info.end(), device.deviceBlock().begin()));
}
