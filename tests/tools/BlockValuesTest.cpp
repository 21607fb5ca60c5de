// A read block taken as values of one data type, width and byte order, and the date of default
// file names.
#include "app/tools/BlockValues.h"

#include <gtest/gtest.h>

namespace {

BlockValueType TypeOf(std::int32_t typeCode) {
    const auto type = BlockValueTypeOf(typeCode);
    EXPECT_TRUE(type.has_value()) << typeCode;
    return type.value_or(BlockValueType{2, 1, false});
}

TEST(BlockValues, TypesOfTheDataTypeButtons) {
    const struct {
        std::int32_t code, width;
        bool signExtended;
    } cases[] = {{2, 1, false}, {3, 2, false}, {4, 4, false},
                 {5, 1, true},  {6, 2, true},  {7, 4, true}};
    for (const auto& c : cases) {
        const BlockValueType type = TypeOf(c.code);
        EXPECT_EQ(type.TypeCode, c.code);
        EXPECT_EQ(type.Width, c.width) << c.code;
        EXPECT_EQ(type.SignExtended, c.signExtended) << c.code;
    }
    for (const std::int32_t code : {0, 1, 8, 10, 11})
        EXPECT_FALSE(BlockValueTypeOf(code).has_value()) << code;
}

TEST(BlockValues, ConversionBySignWidthAndByteOrder) {
    const struct {
        std::vector<std::uint8_t> bytes;
        std::int32_t typeCode;
        bool msbFirst;
        std::int32_t value;
    } cases[] = {
        {{0x80}, 2, true, 128},
        {{0x80}, 5, true, -128},
        {{0x7F}, 5, true, 127},
        {{0xFF, 0x80}, 6, true, -128},    // 0xFF80
        {{0xFF, 0x80}, 6, false, -32513}, // 0x80FF
        {{0xFF, 0x80}, 3, true, 65408},
        {{0xFF, 0x80}, 3, false, 33023},
        {{0x7F, 0xFF}, 6, true, 32767},
        {{0x12, 0x34, 0x56, 0x78}, 4, true, 0x12345678},
        {{0x12, 0x34, 0x56, 0x78}, 4, false, 0x78563412},
        {{0x12, 0x34, 0x56, 0x78}, 7, false, 0x78563412},
        // A DWord keeps all 32 bits, which read as a negative 32-bit sample like a Long.
        {{0x80, 0x00, 0x00, 0x01}, 4, true, INT32_MIN + 1},
        {{0x80, 0x00, 0x00, 0x01}, 7, true, INT32_MIN + 1},
        {{0x01, 0x00, 0x00, 0x80}, 7, false, INT32_MIN + 1},
        {{0xFF, 0xFF, 0xFF, 0xFE}, 7, true, -2},
    };
    for (const auto& c : cases) {
        const std::vector<std::int32_t> values =
            BlockValues(c.bytes, TypeOf(c.typeCode), c.msbFirst);
        ASSERT_EQ(values.size(), 1u) << c.typeCode;
        EXPECT_EQ(values[0], c.value) << "type " << c.typeCode << " msb first " << c.msbFirst;
    }
}

TEST(BlockValues, CountComesFromTheBlockItself) {
    std::vector<std::uint8_t> block(0x101);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i);

    // 257 bytes as Words: 128 values, the odd last byte is ignored.
    const std::vector<std::int32_t> words = BlockValues(block, TypeOf(3), true);
    ASSERT_EQ(words.size(), 128u);
    EXPECT_EQ(words.front(), 0x0001);
    EXPECT_EQ(words.back(), 0xFEFF);
    EXPECT_EQ(BlockValues(block, TypeOf(4), false).size(), 64u);
    EXPECT_EQ(BlockValues(block, TypeOf(5), false).size(), 257u);

    // Only the bytes handed over are read, however long the buffer behind them is.
    const std::vector<std::int32_t> part = BlockValues(std::span(block).first(5), TypeOf(6), false);
    EXPECT_EQ(part, (std::vector<std::int32_t>{0x0100, 0x0302}));
    EXPECT_TRUE(BlockValues({}, TypeOf(7), true).empty());
}

TEST(BlockValues, AtMostWhatTheGraphicBufferHolds) {
    const struct {
        std::size_t bytes;
        std::int32_t width, count;
    } cases[] = {
        {999999, 2, 499999},
        {1000000, 2, 500000},
        {1000002, 2, 500000},
        {2000004, 4, 500000},
        {499999, 1, 499999},
        {7, 4, 1},
        {3, 4, 0},
        {5, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlockValueCount(c.bytes, c.width), c.count) << c.bytes << " / " << c.width;

    std::vector<std::uint8_t> block(600001);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<std::uint8_t>(i * 7);
    const std::vector<std::int32_t> bytes = BlockValues(block, TypeOf(2), true);
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kMaxBlockValues));
    EXPECT_EQ(bytes.back(), static_cast<std::uint8_t>(499999 * 7));
}

TEST(BlockValues, DateForFileNameReplacesDots) {
    const QDate christmasEve(2024, 12, 24);
    EXPECT_EQ(DateForFileName(christmasEve, "dd.MM.yyyy"), "24_12_2024");
    EXPECT_EQ(DateForFileName(christmasEve, "d.M.yy"), "24_12_24");
    EXPECT_EQ(DateForFileName(christmasEve, "MM/dd/yyyy"), "12/24/2024");
    EXPECT_EQ(DateForFileName(christmasEve, "yyyy-MM-dd"), "2024-12-24");
    EXPECT_FALSE(DateForFileName().contains(u'.'));
}

} // namespace
