// The value areas: little-endian numbers in the first bytes, texts cut so they never leave the
// area.
#include "app/model/ValueArea.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TValueArea Filled(std::uint8_t byte) {
    TValueArea area;
    area.fill(byte);
    return area;
}

TEST(ValueArea, NumbersAreLittleEndianInTheFirstBytesOnly) {
    TValueArea area = Filled(0xEE);
    StoreValue16(area, 0x1234);
    EXPECT_EQ(area[0], 0x34);
    EXPECT_EQ(area[1], 0x12);
    EXPECT_EQ(area[2], 0xEE);
    EXPECT_EQ(ReadValue16(area), 0x1234);

    StoreValue8(area, 0xA5);
    EXPECT_EQ(ReadValue16(area), 0x12A5);

    area = Filled(0xEE);
    StoreValue32(area, 0xDEADBEEF);
    EXPECT_EQ(area[0], 0xEF);
    EXPECT_EQ(area[3], 0xDE);
    EXPECT_EQ(area[4], 0xEE);
    EXPECT_EQ(ReadValue32(area), 0xDEADBEEFu);

    StoreValue64(area, static_cast<std::uint64_t>(-2));
    EXPECT_EQ(static_cast<std::int64_t>(ReadValue64(area)), -2);
    EXPECT_EQ(area[7], 0xFF);
    EXPECT_EQ(area[8], 0xEE);

    // A signed reader is a cast of the unsigned one.
    StoreValue16(area, static_cast<std::uint16_t>(-123));
    EXPECT_EQ(static_cast<std::int16_t>(ReadValue16(area)), -123);
}

TEST(ValueArea, FloatIsA32BitSingle) {
    TValueArea area = Filled(0xEE);
    StoreValueFloat(area, 0.1f);
    EXPECT_EQ(ReadValue32(area), 0x3DCCCCCDu);
    EXPECT_EQ(area[4], 0xEE);
    EXPECT_EQ(ReadValueFloat(area), 0.1f);
}

TEST(ValueArea, RowTextIsCutTo100Characters) {
    const QString exactly100(100, u'x');
    TValueArea area = Filled(0xEE);
    StoreValueText(area, exactly100);
    EXPECT_EQ(ReadValueText(area), exactly100);
    EXPECT_EQ(area[100], 0);

    area = Filled(0xEE);
    StoreValueText(area, QString(150, u'y'));
    EXPECT_EQ(ReadValueText(area), QString(100, u'y'));
    EXPECT_EQ(area[100], 0);
    EXPECT_EQ(area[101], 0xEE);
}

TEST(ValueArea, TextNeverLeavesTheArea) {
    TValueArea area = Filled(0xEE);
    StoreValueText(area, QString(255, u'a'), kValueTextMax);
    EXPECT_EQ(ReadValueText(area), QString(255, u'a'));
    EXPECT_EQ(area[255], 0);

    // A longer text, or a larger limit than the area allows, is cut at 255 characters.
    area = Filled(0xEE);
    StoreValueText(area, QString(400, u'b'), 1000);
    EXPECT_EQ(ReadValueText(area), QString(255, u'b'));
    EXPECT_EQ(area[255], 0);

    area = Filled(0xEE);
    StoreValueText(area, QStringLiteral("abc"), -5);
    EXPECT_EQ(area[0], 0);
}

TEST(ValueArea, TextIsStoredAsWindows1252) {
    TValueArea area{};
    StoreValueText(area, QStringLiteral(u"50 \u20AC \u00B0C"), kValueTextMax);
    EXPECT_EQ(area[3], 0x80); // euro sign
    EXPECT_EQ(area[5], 0xB0); // degree sign
    EXPECT_EQ(ReadValueText(area), QStringLiteral(u"50 \u20AC \u00B0C"));
}

TEST(ValueArea, TextWithoutZeroReadsAtMost255Characters) {
    // A device may fill the whole area; reading stops at the area's last text byte.
    const TValueArea area = Filled('z');
    EXPECT_EQ(ReadValueText(area), QString(255, u'z'));
}

} // namespace
