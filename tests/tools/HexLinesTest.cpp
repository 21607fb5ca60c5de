#include "app/tools/HexLines.h"
#include "platform/NumberText.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Bytes 0, 1, 2, ... at offsets 0 to `lastOffset`.
struct Buffer {
    Buffer(std::int32_t base, std::int32_t lastOffset) : Bytes(lastOffset + 1) {
        for (std::size_t i = 0; i < Bytes.size(); ++i)
            Bytes[i] = static_cast<std::uint8_t>(i);
        Range.Bytes = Bytes;
        Range.Base = base;
    }
    std::vector<std::uint8_t> Bytes;
    THexRange Range;
};

QString Cells(const char* hex) {
    return QString::fromLatin1(hex);
}

} // namespace

TEST(HexLines, ListingLinesCarryAddressCellsAndCharacters) {
    Buffer buffer(0x1000, 0x100);
    buffer.Bytes[0x30] = ' ';
    buffer.Bytes[0x31] = 'Q';
    buffer.Bytes[0x32] = 0x7F;
    const QStringList lines = HexListing(buffer.Range);
    ASSERT_EQ(lines.size(), 17);
    EXPECT_EQ(lines[0], Cells("1000 : 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F    "
                              "................"));
    EXPECT_EQ(lines[3], Cells("1030 : 20 51 7F 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F    "
                              " Q\x7f"
                              "3456789:;<=>?"));
    EXPECT_EQ(lines[8].right(16), QString(16, u'.')) << "bytes from 0x80 on";
    // The line from the last offset on has a space for its address, one byte and blanks.
    EXPECT_EQ(lines[16], QStringLiteral(" 00 ") + QString(15 * 3, u' ') + QStringLiteral("   ") +
                             QStringLiteral(".") + QString(15, u' '));
}

TEST(HexLines, LineCountFollowsTheLastOffset) {
    const struct {
        std::int32_t LastOffset;
        int Lines;
        bool LastLineHasAddress;
    } cases[] = {
        {0xFF, 16, true}, {0x100, 17, false}, {32, 3, false}, {0, 1, false}, {0x10F, 17, true}};
    for (const auto& c : cases) {
        Buffer buffer(0, c.LastOffset);
        const QStringList lines = HexListing(buffer.Range);
        ASSERT_EQ(lines.size(), c.Lines) << c.LastOffset;
        EXPECT_EQ(HexLineCount(buffer.Range), c.Lines);
        EXPECT_EQ(lines.last().startsWith(u' '), !c.LastLineHasAddress) << c.LastOffset;
    }
}

TEST(HexLines, AddressesAboveFourDigitsAreWritten) {
    Buffer buffer(0xFFF0, 0x40);
    const QStringList lines = HexListing(buffer.Range);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("FFF0 : 00 01")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("10000 : 10 11")));
}

TEST(HexLines, JumpSelectsTheLineOfAnAddress) {
    Buffer buffer(0x1000, 0x100); // 17 lines
    const struct {
        std::int32_t Address;
        std::optional<int> Line;
    } cases[] = {{0x0FFF, std::nullopt}, {0x1000, 0},  {0x101F, 1},
                 {0x1100, 16},           {0x1110, 17}, {0x1120, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(HexLineOfAddress(buffer.Range, c.Address), c.Line) << std::hex << c.Address;
}

TEST(HexLines, AddressFieldIsRewrittenInTheChosenBase) {
    const struct {
        const char* Text;
        bool Hexa;
        std::optional<QString> Field;
    } cases[] = {
        {"0x1a", true, QStringLiteral("0x001A")},
        {"$12345", true, QStringLiteral("0x12345")},
        {"26", true, QStringLiteral("0x001A")},
        {"0x1A", false, QStringLiteral("26")},
        {"1A", true, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AddressFieldText(QString::fromLatin1(c.Text), c.Hexa), c.Field) << c.Text;
    EXPECT_EQ(NotAnIntegerText(QStringLiteral("1A")),
              QStringLiteral("'1A' is not a valid integer value"));
}

TEST(HexLines, HexPatternIsReadInPairsOfDigits) {
    const struct {
        const char* Text;
        bool Hexa;
        const char* Field;
        QByteArray Bytes;
    } cases[] = {
        {"0a0B", true, "0A0B", QByteArray("\x0A\x0B", 2)},
        {"ff0", true, "FF0", QByteArray("\xFF\x00", 2)},
        {"Ab", false, "Ab", QByteArray("Ab")},
    };
    for (const auto& c : cases) {
        const THexPattern pattern = HexSearchPattern(QString::fromLatin1(c.Text), c.Hexa);
        EXPECT_EQ(pattern.FieldText, QString::fromLatin1(c.Field)) << c.Text;
        EXPECT_EQ(pattern.Bytes, c.Bytes) << c.Text;
    }
}

TEST(HexLines, SearchFindsTheNextMatchWithinTheRange) {
    Buffer buffer(0x20000, 0x40);
    buffer.Bytes[0x05] = 0x0A;
    buffer.Bytes[0x06] = 0x0B;
    const QByteArray pattern("\x0A\x0B", 2);
    const std::optional<std::int32_t> first = HexSearch(buffer.Range, pattern, 0);
    ASSERT_EQ(first, 0x05);
    EXPECT_EQ(FoundAddressText(buffer.Range.Base + *first), QStringLiteral("0x020005"));
    // "Next" goes on one byte after the hit: the counting bytes hold 0x0A 0x0B at offset 0x0A.
    EXPECT_EQ(HexSearch(buffer.Range, pattern, *first + 1), 0x0A);
    EXPECT_EQ(HexSearch(buffer.Range, pattern, 0x0B), std::nullopt);
    // A pattern that would run past the last offset is not found there.
    EXPECT_EQ(HexSearch(buffer.Range, QByteArray("\x3F\x40\x41", 3), 0), std::nullopt);
    EXPECT_EQ(HexSearch(buffer.Range, QByteArray("\x3F\x40", 2), 0), 0x3F);
}

TEST(HexLines, EditorTakesALinesBytesByIndex) {
    Buffer buffer(0x1FFF0, 0x20); // lines at 1FFF0, 20000 and a last line at offset 0x20
    const THexLineValues second = HexLineValues(buffer.Range, 1);
    EXPECT_EQ(second.Address, QStringLiteral("20000"));
    EXPECT_EQ(second.Count, 16);
    EXPECT_EQ(second.Values[0], 0x10);
    EXPECT_EQ(second.Values[15], 0x1F);
    const THexLineValues last = HexLineValues(buffer.Range, 2);
    EXPECT_EQ(last.Address, QStringLiteral(" "));
    EXPECT_EQ(last.Count, 1);
    EXPECT_EQ(last.Values[0], 0x20);
}

TEST(HexLines, StoredLineChangesOnlyBytesWithinTheRange) {
    Buffer buffer(0x1000, 0x11);
    std::array<std::int32_t, kHexLineBytes> values{};
    values.fill(0x41);
    values[0] = -1;  // a negative decimal input keeps its low byte
    values[1] = ' '; // a space shows as '.' in the rewritten line
    StoreHexLine(buffer.Range, 1, values);
    EXPECT_EQ(buffer.Bytes[0x0F], 0x0F) << "line 0 untouched";
    EXPECT_EQ(buffer.Bytes[0x10], 0xFF);
    EXPECT_EQ(buffer.Bytes[0x11], 0x20);
    EXPECT_EQ(buffer.Bytes.size(), 0x12u);
    EXPECT_EQ(EditedHexLine(buffer.Range, 1, values),
              QStringLiteral("1010 : FF 20 ") + QString(14 * 3, u' ') + QStringLiteral("   ..") +
                  QString(14, u' '));
    values[1] = 'B';
    StoreHexLine(buffer.Range, 0, values);
    EXPECT_EQ(EditedHexLine(buffer.Range, 0, values),
              QStringLiteral("1000 : FF 42 41 41 41 41 41 41 41 41 41 41 41 41 41 41    "
                             ".BAAAAAAAAAAAAAA"));
}

TEST(HexLines, CellTextsFollowTheMode) {
    const struct {
        std::int32_t Value;
        HexCellMode Mode;
        const char* Text;
    } cases[] = {{0x0A, HexCellMode::Hexa, "0A"}, {200, HexCellMode::Decimal, "200"},
                 {'A', HexCellMode::Ascii, "A"},  {' ', HexCellMode::Ascii, "."},
                 {0x80, HexCellMode::Ascii, "."}, {0x41, HexCellMode::None, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(HexCellText(c.Value, c.Mode), QString::fromLatin1(c.Text)) << c.Value;
}

TEST(HexLines, CellInputsAreCheckedPerMode) {
    const struct {
        const char* Text;
        HexCellMode Mode;
        std::optional<std::int32_t> Value;
        const char* Error;
    } cases[] = {
        {"fF", HexCellMode::Hexa, 0xFF, ""},
        {"100", HexCellMode::Hexa, std::nullopt, "Please input only 2 Digits !!"},
        {"G1", HexCellMode::Hexa, std::nullopt, "Please input only 2 Digits !!"},
        {"z", HexCellMode::Ascii, 'z', ""},
        {"ab", HexCellMode::Ascii, std::nullopt, "Please input only 1 Character !!"},
        {" ", HexCellMode::Ascii, std::nullopt, "Not valid ASCII-Character !!"},
        {"\xE4", HexCellMode::Ascii, std::nullopt, "Not valid ASCII-Character !!"},
        {"255", HexCellMode::Decimal, 255, ""},
        {"-3", HexCellMode::Decimal, -3, ""},
        {"256", HexCellMode::Decimal, std::nullopt, "Please input max 3 Digits !!"},
        {"x", HexCellMode::Decimal, std::nullopt, "'x' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        const THexCellInput input = ParseHexCellInput(QString::fromLatin1(c.Text), c.Mode);
        EXPECT_EQ(input.Value, c.Value) << c.Text;
        EXPECT_EQ(input.Error, QString::fromLatin1(c.Error)) << c.Text;
    }
}
