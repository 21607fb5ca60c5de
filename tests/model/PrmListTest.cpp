// The parameter element and the codes it stores.
#include "app/model/PrmList.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(PrmItem, StartsZeroAndEmpty) {
    const TPrmItem item;
    EXPECT_EQ(item.Changed, 0);
    EXPECT_TRUE(item.Name.isEmpty());
    EXPECT_TRUE(item.AccessType.isEmpty());
    EXPECT_EQ(item.PrmNo, 0);
    EXPECT_EQ(item.PrmDataType, 0);
    EXPECT_EQ(item.DisplayFormat, 0);
    EXPECT_EQ(item.Default, 0);
    EXPECT_EQ(item.Factor, 0.0);
    EXPECT_TRUE(item.SelectTexts.isEmpty());
    EXPECT_TRUE(item.SelectValues.isEmpty());
    EXPECT_TRUE(std::all_of(item.PcValue.begin(), item.PcValue.end(), [](auto b) { return !b; }));
    EXPECT_TRUE(
        std::all_of(item.DeviceValue.begin(), item.DeviceValue.end(), [](auto b) { return !b; }));
    EXPECT_EQ(item.Next, nullptr);
}

struct TypeCase {
    const char* key;
    std::uint8_t code;
    std::uint16_t length;
    bool rangeCheck;
};

class PrmTypeTest : public ::testing::TestWithParam<TypeCase> {};

TEST_P(PrmTypeTest, KeyCodeLengthAndRangeCheck) {
    const TypeCase& c = GetParam();
    EXPECT_EQ(PrmTypeCode(QString::fromLatin1(c.key)), c.code);
    EXPECT_EQ(PrmTypeLength(c.code), c.length);
    EXPECT_EQ(PrmTypeHasRangeCheck(c.code), c.rangeCheck);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrmTypeTest,
    ::testing::Values(TypeCase{"BYTE", 2, 1, true}, TypeCase{"WORD", 3, 2, true},
                      TypeCase{"DWORD", 4, 4, true}, TypeCase{"CHAR", 5, 1, true},
                      TypeCase{"SHORT", 6, 2, true}, TypeCase{"LONG", 7, 4, true},
                      TypeCase{"LARGE", 8, 8, false}, TypeCase{"HUGE", 9, 8, false},
                      TypeCase{"FLOAT", 10, 8, false}, TypeCase{"STRING", 11, 101, false},
                      TypeCase{"byte", 0, 0, false}, TypeCase{"BOOL", 0, 0, false}));

TEST(DisplayFormat, EveryLetterButDAndHSwitchesTheLowerBoundOff) {
    for (char format : {'D', 'H', '0', '2', '9', '\0'})
        EXPECT_FALSE(DisplayFormatSetsNoLowerBound(format)) << format;
    for (char format : {'B', 'T', 'G', 'A', 'L', 'I', 'M'})
        EXPECT_TRUE(DisplayFormatSetsNoLowerBound(format)) << format;
}

} // namespace
