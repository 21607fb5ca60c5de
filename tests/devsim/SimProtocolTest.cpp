#include "tests/devsim/SimProtocol.h"

#include <gtest/gtest.h>

using namespace qntlsim;

namespace {

Bytes withChecksum(Bytes frame) {
    frame.push_back(frameChecksum(frame));
    return frame;
}

} // namespace

TEST(SimProtocol, ChecksumOfTheProbeIsZeroAndEveryChecksumIsEven) {
    for (int device = 0; device < 256; ++device) {
        const Bytes probe = encodeProbeRequest(static_cast<std::uint8_t>(device));
        ASSERT_EQ(probe.size(), kProbeLength);
        EXPECT_EQ(probe.back(), 0);
    }
    Bytes bytes;
    for (int i = 0; i < 300; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i * 37 + 11));
        EXPECT_EQ(frameChecksum(bytes) % 2, 0);
    }
}

TEST(SimProtocol, ChecksumFollowsTheShiftRule) {
    // 0xAA ^ 0xFF = 0x55, * 2 = 0xAA; 0xAA ^ 0x01 = 0xAB, * 2 = 0x56 (mod 256).
    const Bytes two{0xFF, 0x01};
    EXPECT_EQ(frameChecksum(two), 0x56);
    EXPECT_EQ(frameChecksum(Bytes{}), 0xAA);
}

TEST(SimProtocol, RequestsAreBuiltByteForByte) {
    EXPECT_EQ(encodeReadRequest(1, 0x1234), withChecksum({0xFF, 0x01, 0x40, 0x02, 0x12, 0x34}));
    EXPECT_EQ(encodeReadRequest(1, 0x6001, 0x0302),
              withChecksum({0xFF, 0x01, 0x40, 0x04, 0x60, 0x01, 0x03, 0x02}));
    EXPECT_EQ(encodeWriteRequest(1, 0x0100, {0x05, 0x00}),
              withChecksum({0xFF, 0x01, 0x20, 0x04, 0x01, 0x00, 0x05, 0x00}));
    EXPECT_EQ(encodeWriteRequest(2, 0x6002, {1, 2, 3, 4}, 0x0101),
              withChecksum({0xFF, 0x02, 0x20, 0x08, 0x60, 0x02, 0x01, 0x01, 1, 2, 3, 4}));
}

TEST(SimProtocol, DecodesWhatThePcSends) {
    auto cam = decodeRequest(encodeWriteRequest(3, 0x6002, {9, 8, 7, 6}, 0x0201));
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->deviceNumber, 3);
    EXPECT_TRUE(cam->isWrite());
    EXPECT_EQ(cam->number, 0x6002);
    EXPECT_TRUE(cam->hasIndex);
    EXPECT_EQ(cam->index, 0x0201);
    EXPECT_EQ(cam->data, (Bytes{9, 8, 7, 6}));

    auto probe = decodeRequest(encodeProbeRequest(1));
    ASSERT_TRUE(probe);
    EXPECT_TRUE(probe->isProbe());
    EXPECT_EQ(probe->data.size(), 8u);

    Bytes broken = encodeReadRequest(1, 0x1000);
    broken.back() ^= 0x02;
    EXPECT_FALSE(decodeRequest(broken));
    Bytes shortN = withChecksum({0xFF, 0x01, 0x40, 0x01, 0x12});
    EXPECT_FALSE(decodeRequest(shortN));
}

TEST(SimProtocol, AnswersCarryEchoValueAndChecksum) {
    const Bytes answer = encodeAnswer(1, kReadTelegram, 0x1234, {'A', 'B', 'C'});
    EXPECT_EQ(answer, withChecksum({0x01, 0xFF, 0x40, 0x05, 0x12, 0x34, 'A', 'B', 'C'}));
    const Bytes probe = encodeProbeAnswer(4, 72);
    ASSERT_EQ(probe.size(), 7u);
    EXPECT_EQ(probe[5], 72);
    EXPECT_EQ(probe[6], frameChecksum(probe.data(), 6));
}

TEST(SimProtocol, ParserCutsAStreamIntoFramesAndSkipsNoise) {
    Bytes stream{0x00, 0x13}; // noise before the first frame
    const Bytes first = encodeReadRequest(1, 0x1000);
    Bytes corrupt = encodeReadRequest(1, 0x2000);
    corrupt.back() ^= 0x02;
    const Bytes second = encodeWriteRequest(1, 0x2001, {1});
    stream.insert(stream.end(), first.begin(), first.end());
    stream.insert(stream.end(), corrupt.begin(), corrupt.end());
    stream.insert(stream.end(), second.begin(), second.end());

    // Byte by byte, as a slow serial line delivers it.
    RequestParser parser;
    std::vector<Request> requests;
    for (std::uint8_t byte : stream) {
        for (Request& request : parser.feed(&byte, 1)) {
            requests.push_back(request);
        }
    }
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].number, 0x1000);
    EXPECT_EQ(requests[1].number, 0x2001);
    EXPECT_EQ(requests[1].raw, second);
    EXPECT_FALSE(parser.pending());
    EXPECT_GE(parser.skippedBytes(), 2u + corrupt.size() - 1);
}

TEST(SimProtocol, ParserKeepsAnUnfinishedFrameUntilReset) {
    RequestParser parser;
    const Bytes frame = encodeReadRequest(1, 0x1000);
    EXPECT_TRUE(parser.feed(frame.data(), 4).empty());
    EXPECT_TRUE(parser.pending());
    parser.reset();
    EXPECT_TRUE(parser.feed(frame.data() + 4, frame.size() - 4).empty());
    EXPECT_EQ(parser.feed(frame.data(), frame.size()).size(), 1u);
}
