#include "app/tools/FirmwareImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

bool AllZero(const std::uint8_t* begin, const std::uint8_t* end) {
    return std::all_of(begin, end, [](std::uint8_t byte) { return byte == 0; });
}

} // namespace

TEST(FirmwareImage, BufferHoldsWholeBlocksOfEveryLinkZeroFilled) {
    for (const std::size_t length : {std::size_t{1}, std::size_t{31}, std::size_t{230},
                                     std::size_t{241}, std::size_t{65536}}) {
        SCOPED_TRACE(length);
        TFirmwareImage image;
        const std::vector<std::uint8_t> bytes(length, 0xEE);
        image.Assign(bytes);
        image.FirmwareLoadState = kFirmwareImageValid;
        for (const std::size_t block :
             {std::size_t{kFirmwareBlockSize}, std::size_t{kTcpFirmwareBlockSize}}) {
            const std::size_t wholeBlocks = (length + block - 1) / block * block;
            EXPECT_GE(image.Capacity(), wholeBlocks + kFirmwareSpareBytes) << block;
        }
        EXPECT_EQ(image.Bytes().size(), length);
        EXPECT_TRUE(
            AllZero(image.FirmwareBuffer() + length, image.FirmwareBuffer() + image.Capacity()));
    }
}

TEST(FirmwareImage, ImageBytesOnlyWhileLoaded) {
    TFirmwareImage image;
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    image.Assign(bytes);
    EXPECT_TRUE(image.Bytes().empty()) << "not yet marked valid";
    image.FirmwareLoadState = kFirmwareImageValid;
    ASSERT_EQ(image.Bytes().size(), 3u);
    image.Release();
    EXPECT_EQ(image.FirmwareBuffer(), nullptr);
    EXPECT_TRUE(image.Bytes().empty());
}

TEST(FirmwareImage, ChecksumIsUnsignedByteSumIn32Bits) {
    const std::vector<std::uint8_t> bytes(293, 0xFF);
    EXPECT_EQ(ByteSum(std::span(bytes).first(292)), 292u * 255u);
    std::vector<std::uint8_t> image(bytes.begin(), bytes.begin() + 292);
    image.push_back(0x69);
    EXPECT_EQ(ByteSum(image), 0x12345u);
}

TEST(FirmwareImage, LabelTextsAreUpperCaseHexOfAtLeastFourDigits) {
    const struct {
        std::int32_t Value;
        const char* Text;
    } cases[] = {{0, "0x0000"}, {0xABC, "0x0ABC"}, {0x12345, "0x12345"}, {-1, "0xFFFFFFFF"}};
    for (const auto& c : cases)
        EXPECT_EQ(HexLabelText(c.Value), QString::fromLatin1(c.Text));
}

TEST(FirmwareImage, FileDateShowsTheDateAloneAtMidnight) {
    const QDate date(2024, 3, 14);
    const QString atMidnight = FileDateText(QDateTime(date, QTime(0, 0)));
    const QString atNoon = FileDateText(QDateTime(date, QTime(12, 30, 5)));
    EXPECT_FALSE(atMidnight.contains(u':'));
    EXPECT_TRUE(atNoon.startsWith(atMidnight));
    EXPECT_TRUE(atNoon.endsWith(QStringLiteral("12:30:05")));
}

TEST(DeviceReadBuffer, KeepsItsCountWithRoomForWholeBlocks) {
    TDeviceReadBuffer read;
    EXPECT_EQ(read.Data(), nullptr);
    EXPECT_EQ(read.Allocate(0x1000, 0x100), 0x100);
    EXPECT_EQ(read.DeviceReadStart(), 0x1000);
    EXPECT_EQ(read.Bytes().size(), 0x100u);
    // The view shows the byte after the count; the library may fill the rest of the last block.
    EXPECT_EQ(read.ViewBytes().size(), 0x101u);
    const std::uint8_t* data = read.Data();
    EXPECT_TRUE(AllZero(data, data + 0x100 / 32 * 32 + 32 + kFirmwareSpareBytes));
}

TEST(DeviceReadBuffer, NegativeCountsAreComplementedAndLongOnesCapped) {
    const struct {
        std::int32_t Asked;
        std::int32_t Kept;
    } cases[] = {{-1, 0},
                 {-0x101, 0x100},
                 {kMaxDeviceReadLength, kMaxDeviceReadLength},
                 {0x7FFFFFFF, kMaxDeviceReadLength},
                 {static_cast<std::int32_t>(0x80000000), kMaxDeviceReadLength}};
    for (const auto& c : cases) {
        TDeviceReadBuffer read;
        EXPECT_EQ(read.Allocate(0, c.Asked), c.Kept) << c.Asked;
        EXPECT_EQ(read.DeviceReadLength(), c.Kept);
        EXPECT_EQ(read.Bytes().size(), static_cast<std::size_t>(c.Kept));
    }
}

// A read range must stay within the device's 24-bit addresses, the whole last 32-byte block the
// library reads included, before anything is allocated for it.
TEST(DeviceReadBuffer, RangesOutsideTheDeviceAddressesHaveNoCount) {
    const struct {
        std::int32_t Start;
        std::int32_t Length;
        std::optional<std::int32_t> Count;
    } cases[] = {
        {0, 0x100, 0x100},
        {0, 0xFFFFFF, 0xFFFFFF},
        {0xFFFFE0, 0, 0},
        {0xFFFFFF, 0, std::nullopt}, // one block: up to 0x100001E
        {0xFFFF00, 0xFF, 0xFF},
        {0x2000, -256, 255},
        {0xFFFFFF, 0x7FFFFFFF, std::nullopt},
        {1, 0xFFFFFF, std::nullopt},
        {0xFFFF00, 0x100, std::nullopt},
        {0x1000000, 0, std::nullopt},
        {-1, 0x10, std::nullopt},
        {0x10, INT32_MIN, std::nullopt},
        {INT32_MAX, INT32_MAX, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Start << " " << c.Length);
        EXPECT_EQ(DeviceReadCount(c.Start, c.Length), c.Count);
    }
}

TEST(DeviceReadBuffer, ANewReadReplacesThePreviousOne) {
    TDeviceReadBuffer read;
    read.Allocate(0x2000, 64);
    read.Data()[0] = 0x55;
    read.Allocate(0x3000, 16);
    EXPECT_EQ(read.DeviceReadStart(), 0x3000);
    EXPECT_EQ(read.Bytes().size(), 16u);
    EXPECT_EQ(read.Data()[0], 0) << "a fresh read starts zero-filled";
}

TEST(DeviceBlock, FieldsAreBigEndianAtTheirOffsets) {
    TDeviceBlock block;
    EXPECT_TRUE(AllZero(block.Data(), block.Data() + TDeviceBlock::kBufferSize));
    const std::uint8_t bytes[32] = {0,   0,   0,   1,    '1',  '4',  '.',  '0',  '3',
                                    '.', '2', '4', 0x10, 0x00, 0x10, 0xFF, 0xAB, 0xCD};
    std::copy(std::begin(bytes), std::end(bytes), block.Data());
    EXPECT_EQ(block.DownloadDate(), QByteArray("14.03.24"));
    EXPECT_EQ(block.StartAddress(), 0x1000);
    EXPECT_EQ(block.EndAddress(), 0x10FF);
    EXPECT_EQ(block.CheckSum(), 0xABCD);
    EXPECT_EQ(block.ViewBytes().size(), 33u);
}

TEST(DeviceBlock, ReadRangeTakesTheHighPartFromTheImageEnd) {
    TDeviceBlock block;
    block.Data()[12] = 0x10; // start 0x1000
    block.Data()[14] = 0x10; // end 0x10FF
    block.Data()[15] = 0xFF;
    const struct {
        std::int32_t EndLabel;
        std::int32_t Length;
    } cases[] = {{0x123FF, 0x100FF}, {0x10FF, 0xFF}, {0xFFFF, 0xFF}, {0, 0xFF}, {0x2FFFF, 0x200FF}};
    for (const auto& c : cases) {
        const TDeviceReadRange range = DeviceBlockReadRange(block, c.EndLabel);
        EXPECT_EQ(range.Start, 0x1000);
        EXPECT_EQ(range.Length, c.Length) << std::hex << c.EndLabel;
    }
}
