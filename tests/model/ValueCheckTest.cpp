// The value check that stores an edited row text, and the text forms of stored values.
#include "app/model/ValueCheck.h"
#include "app/model/LanguageTable.h"
#include "app/model/PrmCombo.h"
#include "platform/Dialogs.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <bit>
#include <limits>
#include <memory>

namespace {

constexpr std::uint8_t kFill = 0xEE;

std::unique_ptr<TPrmItem> MakeItem(std::uint8_t type, char format = 'D', std::int32_t min = 0,
                                   std::int32_t max = 0, std::uint8_t rangeFlags = kNoRangeCheck) {
    auto item = std::make_unique<TPrmItem>();
    item->Name = QStringLiteral("Resolution");
    item->AccessType = QStringLiteral("rw");
    item->PrmDataType = type;
    item->DisplayFormat = format;
    item->Length = PrmTypeLength(type);
    item->Min = min;
    item->Max = max;
    item->RangeFlags = rangeFlags;
    item->PcValue.fill(kFill);
    return item;
}

int WidthOf(std::uint8_t type) {
    return type == PrmType::Float ? 4 : PrmTypeLength(type);
}

// The first bytes as stored, with the untouched fill above the type's width.
std::uint64_t RawValue(const TValueArea& area) {
    return ReadValue64(area);
}

std::uint64_t Expected(std::uint8_t type, std::uint64_t value) {
    const int width = WidthOf(type);
    if (width >= 8)
        return value;
    std::uint64_t fill = 0;
    for (int i = 0; i < 8; ++i)
        fill |= static_cast<std::uint64_t>(kFill) << (8 * i);
    const std::uint64_t mask = (std::uint64_t{1} << (8 * width)) - 1;
    return (fill & ~mask) | (value & mask);
}

std::uint64_t FloatBits(float value) {
    return std::bit_cast<std::uint32_t>(value);
}

void StoreRaw(TPrmItem& item, std::uint64_t raw) {
    if (item.PrmDataType == PrmType::Float)
        StoreValue32(item.PcValue, static_cast<std::uint32_t>(raw));
    else
        StoreValue64(item.PcValue, raw);
}

class ValueCheck : public ::testing::Test {
protected:
    void SetUp() override { SetLanguage(QStringLiteral("ENG")); }

    QString Invalid(const QString& name = QStringLiteral("Resolution")) const {
        return LanguageText(39) + name;
    }

    ScriptedDialogs dialogs;
};

struct TextCase {
    std::uint8_t type;
    char format;
    std::uint64_t raw; // the value area's first bytes
    const char* text;
};

TEST_F(ValueCheck, StoredValuesShowInTheirTypeAndFormat) {
    const TextCase cases[] = {
        // Hexadecimal: the type's width, negative signed values as 32-bit two's complement.
        {PrmType::Byte, 'H', 0x0A, "0x0A"},
        {PrmType::Word, 'H', 0x1234, "0x1234"},
        {PrmType::DWord, 'H', 0xDEADBEEF, "0xDEADBEEF"},
        {PrmType::Char, 'H', 0x05, "0x05"},
        {PrmType::Char, 'H', 0xFF, "0xFFFFFFFF"},
        {PrmType::Short, 'H', 0xFFFE, "0xFFFFFFFE"},
        {PrmType::Long, 'H', 0xFFFFFFFF, "0xFFFFFFFF"},
        {PrmType::Large, 'H', 0xAB, "0x00000000000000AB"},
        {PrmType::Huge, 'H', ~std::uint64_t{0}, "0xFFFFFFFFFFFFFFFF"},
        // Bits of the low 16 bits: 8 digits below 256, else 16; the wider types show decimal.
        {PrmType::Byte, 'B', 5, "00000101"},
        {PrmType::Word, 'B', 0x0101, "0000000100000001"},
        {PrmType::Char, 'B', 0xFF, "1111111111111111"},
        {PrmType::DWord, 'B', 5, "5"},
        {PrmType::Long, 'B', 0xFFFFFFFB, "-5"},
        // Time and degrees from seconds.
        {PrmType::Word, 'T', 3723, "1:02:03"},
        {PrmType::Byte, 'T', 125, "2:05"},
        {PrmType::DWord, 'T', 59, "0:59"},
        {PrmType::Long, 'T', 3600, "1:00:00"},
        {PrmType::DWord, 'G', 43384, "12\u00B003'04''"},
        {PrmType::Word, 'G', 187, "3'07''"},
        // IP and MAC addresses.
        {PrmType::DWord, 'I', 0xC0A8010A, "192.168.001.010"},
        {PrmType::Long, 'I', 0xC0A8010A, "192.168.001.010"},
        {PrmType::Large, 'I', 0x10A000001, "010.000.000.001"},
        {PrmType::Byte, 'I', 200, "200"},
        {PrmType::Large, 'M', 0x001A2B3C4D5E, "00:1A:2B:3C:4D:5E"},
        {PrmType::DWord, 'M', 10, "10"},
        // Decimal, by the type's sign.
        {PrmType::DWord, 'D', 0xFFFFFFFF, "4294967295"},
        {PrmType::Char, 'D', 0x80, "-128"},
        {PrmType::Short, '3', 0x8000, "-32768"},
        {PrmType::Large, 'A', 0x8000000000000000, "-9223372036854775808"},
        {PrmType::Huge, 'L', ~std::uint64_t{0}, "-1"},
        // Floats: the widened 32-bit value with 15 significant digits and ",".
        {PrmType::Float, 'D', FloatBits(0.1f), "0,100000001490116"},
        {PrmType::Float, 'H', FloatBits(-2.5f), "-2,5"},
        {PrmType::Float, 'D', FloatBits(1e20f), "1,00000002004088E20"},
        {PrmType::Float, 'D', FloatBits(1.5e-7f), "1,50000005305628E-7"},
        {PrmType::Float, 'D', FloatBits(0.0f), "0"},
        {PrmType::Float, '2', FloatBits(3.14159f), "3,14"},
        {PrmType::Float, '0', FloatBits(3.14159f), "3,1"},
        {PrmType::Float, '9', FloatBits(1.0f / 3), "0,333333"},
        {PrmType::Float, '2', FloatBits(1.2599f), "1,25"},
        {PrmType::Float, '2', FloatBits(5.0f), "5,00"},
        {PrmType::Float, 'G', FloatBits(12.5f), "12\u00B030'"},
        {PrmType::Float, 'G', FloatBits(12.0f), "12\u00B0"},
        {PrmType::Float, 'G', FloatBits(12.51f), "12\u00B030'36,00''"},
    };
    for (const TextCase& c : cases) {
        auto item = MakeItem(c.type, c.format);
        StoreRaw(*item, c.raw);
        EXPECT_EQ(FormatValueText(*item, item->PcValue), QString::fromUtf8(c.text))
            << "type " << int(c.type) << " format " << c.format;
        EXPECT_EQ(FormatRowValue(*item, false, {}), QString::fromUtf8(c.text));
    }
}

TEST_F(ValueCheck, DecimalsCutAFixedPointTextSoExponentsAreNeverCutInHalf) {
    const TextCase cases[] = {
        {PrmType::Float, '2', FloatBits(1.5e-7f), "0,00"},
        {PrmType::Float, '6', FloatBits(1.5e-7f), "0,000000"},
        {PrmType::Float, '3', FloatBits(-1.5e-5f), "-0,000"},
        {PrmType::Float, '1', FloatBits(1e20f), "100000002004088000000,0"},
        {PrmType::Float, 'G', FloatBits(1.5e-7f), "0\u00B00'0,00''"},
    };
    for (const TextCase& c : cases) {
        auto item = MakeItem(c.type, c.format);
        StoreRaw(*item, c.raw);
        EXPECT_EQ(FormatValueText(*item, item->PcValue), QString::fromUtf8(c.text)) << c.text;
    }
}

TEST_F(ValueCheck, NegativeTimesAndDegreesShowTheirMagnitudeBehindASign) {
    auto time = MakeItem(PrmType::Long, 'T');
    StoreValue32(time->PcValue, static_cast<std::uint32_t>(-3723));
    EXPECT_EQ(FormatValueText(*time, time->PcValue), u"-1:02:03");
    auto degrees = MakeItem(PrmType::Short, 'G');
    StoreValue16(degrees->PcValue, static_cast<std::uint16_t>(-187));
    EXPECT_EQ(FormatValueText(*degrees, degrees->PcValue), u"-3'07''");
}

TEST_F(ValueCheck, StringsAndUnknownTypes) {
    auto text = MakeItem(PrmType::String, 'H');
    StoreValueText(text->PcValue, QStringLiteral("Encoder 7"));
    EXPECT_EQ(FormatRowValue(*text, true, QStringLiteral("ignored")), u"Encoder 7");
    auto unknown = MakeItem(12);
    EXPECT_TRUE(FormatValueText(*unknown, unknown->PcValue).isEmpty());
}

struct CheckCase {
    std::uint8_t type;
    char format;
    std::int32_t min;
    std::int32_t max;
    std::uint8_t rangeFlags;
    const char* text;
    int result;
    std::uint64_t stored; // raw value when the result is kValueStored
    const char* message;  // the error box, or none
};

constexpr std::uint8_t kChecked = 0;
constexpr std::uint8_t kOff = kNoRangeCheck;

void RunChecks(const CheckCase* begin, const CheckCase* end, ScriptedDialogs& dialogs) {
    for (const CheckCase* c = begin; c != end; ++c) {
        dialogs.History.clear();
        auto item = MakeItem(c->type, c->format, c->min, c->max, c->rangeFlags);
        const TValueArea before = item->PcValue;
        const int result = ValidateRowValue(*item, QString::fromUtf8(c->text));
        SCOPED_TRACE(testing::Message() << "type " << int(c->type) << " format " << c->format
                                        << " text '" << c->text << "'");
        EXPECT_EQ(result, c->result);
        if (c->result == kValueStored) {
            EXPECT_EQ(RawValue(item->PcValue), Expected(c->type, c->stored));
        } else {
            EXPECT_EQ(item->PcValue, before);
        }
        if (c->message) {
            ASSERT_EQ(dialogs.History.size(), 1);
            EXPECT_EQ(dialogs.History[0].Text, QString::fromUtf8(c->message));
            EXPECT_EQ(dialogs.History[0].Kind, DialogKind::Error);
            EXPECT_EQ(dialogs.History[0].Buttons, DialogButtons{Ok});
        } else {
            EXPECT_TRUE(dialogs.History.isEmpty());
        }
    }
}

TEST_F(ValueCheck, TheParametersLimitsAreCheckedWhenTheRangeFlagsAreClear) {
    const CheckCase cases[] = {
        {PrmType::Word, 'D', 0, 100, kChecked, "150", 1, 0,
         "InputValue > MaxValue !\nValueRange 0 to 100"},
        {PrmType::Word, 'D', 0, 100, kChecked, "100", 2, 100, nullptr},
        {PrmType::Word, 'D', 0, 100, kChecked, "0x20", 2, 32, nullptr},
        {PrmType::Word, 'D', 0, 100, kChecked, "$20", 2, 32, nullptr},
        {PrmType::Long, 'D', -1000, 1000, kChecked, "-1001", 1, 0,
         "InputValue < MinValue !\nValueRange -1000 to 1000"},
        {PrmType::Long, 'D', -1000, 1000, kChecked, "-1000", 2, 0xFFFFFC18, nullptr},
        // The largest DWORD reads as -1 from the type file and is compared without sign.
        {PrmType::DWord, 'D', 0, -1, kChecked, "4000000000", 2, 4000000000, nullptr},
        {PrmType::DWord, 'D', 0, -1, kChecked, "4294967296", 1, 0,
         "InputValue > MaxValue !\nValueRange 0 to 4294967295"},
        {PrmType::DWord, 'H', 0, 1000, kChecked, "0x3E9", 1, 0,
         "InputValue > MaxValue !\nValueRange 0 to 1000"},
        // The 8-digit form written for a negative LONG reads back as that negative value.
        {PrmType::Long, 'H', -1000, 1000, kChecked, "0xFFFFFFFF", 2, 0xFFFFFFFF, nullptr},
        {PrmType::Short, '2', -5, 5, kChecked, "-6", 1, 0,
         "InputValue < MinValue !\nValueRange -5 to 5"},
        // Limits are not checked while any range flag is set.
        {PrmType::Word, 'D', 0, 100, kNoUpperBound, "150", 2, 150, nullptr},
        {PrmType::Word, 'D', 0, 100, kChecked, "abc", 1, 0,
         "Please input valid value \n for Parameter : Resolution"},
    };
    RunChecks(std::begin(cases), std::end(cases), dialogs);
}

TEST_F(ValueCheck, TextsThatAreNoNumberAreRefusedInsteadOfStoredAsZero) {
    const char* invalid = "Please input valid value \n for Parameter : Resolution";
    const CheckCase cases[] = {
        {PrmType::Large, 'D', 0, 0, kOff, "abc", 1, 0, invalid},
        {PrmType::Byte, 'D', 0, 0, kOff, "12x", 1, 0, invalid},
        {PrmType::DWord, 'D', 0, 0, kOff, "--", 1, 0, invalid},
        {PrmType::Word, 'D', 0, 0, kOff, "  ", 1, 0, invalid},
        {PrmType::Float, 'D', 0, 0, kOff, "1,5,0", 1, 0, invalid},
        {PrmType::Float, 'D', 0, 0, kOff, "nan", 1, 0, invalid},
        {PrmType::Byte, 'B', 0, 0, kOff, "102", 1, 0, invalid},
        {PrmType::Word, 'T', 0, 0, kOff, "2:75", 1, 0, invalid},
    };
    RunChecks(std::begin(cases), std::end(cases), dialogs);
}

TEST_F(ValueCheck, ValuesOutsideTheirTypeAreRefusedNotCutToFit) {
    const CheckCase cases[] = {
        {PrmType::Byte, 'D', 0, 0, kOff, "300", 1, 0,
         "InputValue > MaxValue !\nValueRange 0 to 255"},
        {PrmType::Byte, 'D', 0, 0, kOff, "-1", 1, 0,
         "InputValue < MinValue !\nValueRange 0 to 255"},
        {PrmType::Char, 'D', 0, 0, kOff, "-129", 1, 0,
         "InputValue < MinValue !\nValueRange -128 to 127"},
        {PrmType::Short, 'D', 0, 0, kOff, "32768", 1, 0,
         "InputValue > MaxValue !\nValueRange -32768 to 32767"},
        {PrmType::Long, 'D', 0, 0, kOff, "2147483648", 1, 0,
         "InputValue > MaxValue !\nValueRange -2147483648 to 2147483647"},
        {PrmType::DWord, 'D', 0, 0, kOff, "4294967296", 1, 0,
         "InputValue > MaxValue !\nValueRange 0 to 4294967295"},
        {PrmType::Large, 'D', 0, 0, kOff, "9223372036854775808", 1, 0,
         "InputValue > MaxValue !\nValueRange -9223372036854775808 to 9223372036854775807"},
        {PrmType::Byte, 'B', 0, 0, kOff, "100000000", 1, 0,
         "InputValue > MaxValue !\nValueRange 0 to 255"},
        {PrmType::Float, 'D', 0, 0, kOff, "1e39", 1, 0,
         "Please input valid value \n for Parameter : Resolution"},
        // The edges themselves fit.
        {PrmType::Byte, 'D', 0, 0, kOff, "255", 2, 255, nullptr},
        {PrmType::Char, 'D', 0, 0, kOff, "-128", 2, 0x80, nullptr},
        {PrmType::DWord, 'D', 0, 0, kOff, "4294967295", 2, 0xFFFFFFFF, nullptr},
        {PrmType::Huge, 'D', 0, 0, kOff, "-9223372036854775808", 2, 0x8000000000000000, nullptr},
        {PrmType::Huge, 'H', 0, 0, kOff, "0xFFFFFFFFFFFFFFFF", 2, ~std::uint64_t{0}, nullptr},
    };
    RunChecks(std::begin(cases), std::end(cases), dialogs);
}

TEST_F(ValueCheck, TextsAreReadInTheFormTheirRowShows) {
    const CheckCase cases[] = {
        {PrmType::Byte, 'B', 0, 0, kOff, "101", 2, 5, nullptr},
        {PrmType::Word, 'B', 0, 0, kOff, "0000000100000001", 2, 0x0101, nullptr},
        {PrmType::Char, 'B', 0, 0, kOff, "1111111111111111", 2, 0xFF, nullptr},
        {PrmType::Char, 'B', 0, 0, kOff, "10000000", 2, 0x80, nullptr},
        {PrmType::DWord, 'B', 0, 0, kOff, "101", 2, 101, nullptr},
        {PrmType::Word, 'T', 0, 0, kOff, "1:02:03", 2, 3723, nullptr},
        {PrmType::Word, 'T', 0, 0, kOff, "2:05", 2, 125, nullptr},
        {PrmType::Word, 'T', 0, 0, kOff, "125", 2, 125, nullptr},
        {PrmType::Long, 'T', 0, 0, kOff, "-2:05", 2, static_cast<std::uint32_t>(-125), nullptr},
        {PrmType::DWord, 'G', 0, 0, kOff, "12°03'04''", 2, 43384, nullptr},
        {PrmType::DWord, 'G', 0, 0, kOff, "3'07''", 2, 187, nullptr},
        {PrmType::Large, 'M', 0, 0, kOff, "00:1A:2B:3C:4D:5E", 2, 0x1A2B3C4D5E, nullptr},
        {PrmType::Float, 'D', 0, 0, kOff, "3,5", 2, FloatBits(3.5f), nullptr},
        {PrmType::Float, '2', 0, 0, kOff, "3.5", 2, FloatBits(3.5f), nullptr},
        {PrmType::Float, 'G', 0, 0, kOff, "12°30'", 2, FloatBits(12.5f), nullptr},
        {PrmType::Float, 'G', 0, 0, kOff, "-1°30'36''", 2, FloatBits(-1.51f), nullptr},
    };
    RunChecks(std::begin(cases), std::end(cases), dialogs);
}

TEST_F(ValueCheck, IpTextsNeedExactlyFourGroupsUpTo255) {
    const char* invalid = "Please input valid value \n for Parameter : Resolution";
    const CheckCase cases[] = {
        {PrmType::DWord, 'I', 0, 0, kOff, "010.000.000.001", 2, 0x0A000001, nullptr},
        {PrmType::DWord, 'I', 0, 0, kOff, "192.168.1.10", 2, 0xC0A8010A, nullptr},
        {PrmType::Long, 'I', 0, 0, kOff, "192.168.001.010", 2, 0xC0A8010A, nullptr},
        {PrmType::Large, 'I', 0, 0, kOff, "255.255.255.255", 2, 0xFFFFFFFF, nullptr},
        {PrmType::Byte, 'I', 0, 0, kOff, "200", 2, 200, nullptr},
        {PrmType::DWord, 'I', 0, 0, kOff, "300.000.000.001", 1, 0,
         "Only Values max. 255 allowed !!"},
        {PrmType::DWord, 'I', 0, 0, kOff, "10.0.1", 1, 0, invalid},
        {PrmType::DWord, 'I', 0, 0, kOff, "1.2.3.4.5", 1, 0, invalid},
        {PrmType::DWord, 'I', 0, 0, kOff, "1..3.4", 1, 0, invalid},
        {PrmType::DWord, 'I', 0, 0, kOff, "1.2.3.-4", 1, 0, invalid},
        {PrmType::DWord, 'I', 0, 0, kOff, "167772161", 1, 0, invalid},
    };
    RunChecks(std::begin(cases), std::end(cases), dialogs);
}

TEST_F(ValueCheck, EmptyOrSignOnlyTextsAreNotChecked) {
    const CheckCase cases[] = {
        {PrmType::Long, 'D', 0, 10, kChecked, "", 4, 0, nullptr},
        {PrmType::Long, 'D', 0, 10, kChecked, "-", 4, 0, nullptr},
        {PrmType::Long, 'D', 0, 10, kChecked, " ", 4, 0, nullptr},
    };
    RunChecks(std::begin(cases), std::end(cases), dialogs);
}

// Every text the row shows reads back as the value it came from.
TEST_F(ValueCheck, EveryWrittenFormReadsBackToItsValue) {
    struct RoundTrip {
        std::uint8_t type;
        std::int64_t values[4];
    };
    const RoundTrip types[] = {
        {PrmType::Byte, {0, 1, 200, 255}},
        {PrmType::Word, {0, 255, 256, 65535}},
        {PrmType::DWord, {0, 59, 3723, 4294967295}},
        {PrmType::Char, {-128, -1, 0, 127}},
        {PrmType::Short, {-32768, -187, 3661, 32767}},
        {PrmType::Long, {-2147483647 - 1, -3723, 43384, 2147483647}},
        {PrmType::Large, {-1, 0, 0x1A2B3C4D5E, 0xC0A8010A}},
        {PrmType::Huge, {-1, 7, 0xFFFFFFFFFF, 0x7FFFFFFFFFFFFFFF}},
    };
    const char formats[] = {'D', 'H', 'B', 'T', 'G', 'I', 'M', '3'};
    for (const RoundTrip& t : types) {
        for (const char format : formats) {
            for (const std::int64_t value : t.values) {
                auto item = MakeItem(t.type, format);
                StoreRaw(*item, static_cast<std::uint64_t>(value));
                const QString text = FormatValueText(*item, item->PcValue);
                // IP and MAC forms show only the address bytes.
                if ((format == 'I' && (t.type == PrmType::Large || t.type == PrmType::Huge) &&
                     (value < 0 || value > 0xFFFFFFFF)) ||
                    (format == 'M' && (value < 0 || value > 0xFFFFFFFFFFFF)))
                    continue;
                const TValueArea shown = item->PcValue;
                item->PcValue.fill(0);
                EXPECT_EQ(ValidateRowValue(*item, text), kValueStored)
                    << "type " << int(t.type) << " format " << format << " text "
                    << text.toStdString();
                const int width = PrmTypeLength(t.type);
                EXPECT_TRUE(std::equal(shown.begin(), shown.begin() + width, item->PcValue.begin()))
                    << "type " << int(t.type) << " format " << format << " text "
                    << text.toStdString();
            }
        }
    }
    EXPECT_TRUE(dialogs.History.isEmpty());

    // Floats in their general form, with decimals (cut) and as degrees (seconds cut).
    for (const float value : {0.1f, -2.5f, 1e20f, 1.5e-7f, 3.14159f}) {
        auto item = MakeItem(PrmType::Float);
        StoreValueFloat(item->PcValue, value);
        const QString text = FormatValueText(*item, item->PcValue);
        EXPECT_EQ(ValidateRowValue(*item, text), kValueStored) << text.toStdString();
        EXPECT_EQ(ReadValueFloat(item->PcValue), value) << text.toStdString();
    }
}

struct SelectCase {
    std::uint8_t type;
    const char* selectValue;
    int result;
    std::uint64_t stored;
};

TEST_F(ValueCheck, ASelectListChoiceIsStoredAtTheFullWidthOfItsType) {
    const SelectCase cases[] = {
        {PrmType::DWord, "70000", 2, 70000},
        {PrmType::Large, "-1", 2, ~std::uint64_t{0}},
        {PrmType::Long, "-2", 2, 0xFFFFFFFE},
        {PrmType::Byte, "7", 2, 7},
        {PrmType::Float, "3", 2, FloatBits(3.0f)},
        {PrmType::Word, "x", 2, 0}, // a type-file value that is no number counts as 0
        {PrmType::Byte, "300", 1, 0},
    };
    for (const SelectCase& c : cases) {
        dialogs.History.clear();
        auto item = MakeItem(c.type, 'D', 0, 5, kChecked);
        item->SelectCount = 3;
        item->SelectTexts = {QStringLiteral("off"), QStringLiteral("on"), QStringLiteral("auto")};
        item->SelectValues = {QStringLiteral("0"), QString::fromLatin1(c.selectValue),
                              QStringLiteral("1")};
        // The list's own values are not held against Min and Max.
        EXPECT_EQ(ValidateRowValue(*item, QStringLiteral("on"), 1), c.result) << c.selectValue;
        if (c.result == kValueStored) {
            EXPECT_EQ(RawValue(item->PcValue), Expected(c.type, c.stored)) << c.selectValue;
            EXPECT_TRUE(dialogs.History.isEmpty());
        } else {
            EXPECT_EQ(dialogs.MessageTexts(),
                      QStringList{u"InputValue > MaxValue !\nValueRange 0 to 255"_qs});
        }
    }
}

TEST_F(ValueCheck, ASelectionBeyondTheListStoresNothing) {
    auto item = MakeItem(PrmType::Word);
    item->SelectCount = 2;
    item->SelectTexts = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    item->SelectValues = {QStringLiteral("1"), QStringLiteral("2")};
    const TValueArea before = item->PcValue;
    EXPECT_EQ(ValidateRowValue(*item, QStringLiteral("c"), 2), kValueNotChecked);
    EXPECT_EQ(ValidateRowValue(*item, QString(), -1), kValueNotChecked);
    EXPECT_EQ(item->PcValue, before);
}

TEST_F(ValueCheck, AccessTypesAndStrings) {
    // A cyclic read-only row is never stored.
    auto readOnly = MakeItem(PrmType::Word, 'D', 0, 10, kChecked);
    readOnly->AccessType = QStringLiteral("cr");
    const TValueArea before = readOnly->PcValue;
    EXPECT_EQ(ValidateRowValue(*readOnly, QStringLiteral("99")), kValueNotChecked);
    EXPECT_EQ(readOnly->PcValue, before);

    // A cyclic read-write row with a list stores the chosen entry's value like any list row (not
    // its place, not 0, and its text is no number to refuse), check after check.
    auto cyclicList = MakeItem(PrmType::Word, 'D', 0, 1, kChecked);
    cyclicList->AccessType = QStringLiteral("cx");
    cyclicList->SelectCount = 3;
    cyclicList->SelectTexts = {QStringLiteral("never"), QStringLiteral("at power-up"),
                               QStringLiteral("every hour")};
    cyclicList->SelectValues = {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("9")};
    for (const int chosen : {2, 1, 0, 2}) {
        EXPECT_EQ(ValidateRowValue(*cyclicList, cyclicList->SelectTexts[chosen], chosen),
                  kValueStored)
            << chosen;
        EXPECT_EQ(ReadValue16(cyclicList->PcValue), cyclicList->SelectValues[chosen].toUShort())
            << chosen;
    }
    EXPECT_EQ(cyclicList->SelectCount, 3);

    // Without a list it stores its text as a number.
    auto cyclic = MakeItem(PrmType::Word);
    cyclic->AccessType = QStringLiteral("cx");
    EXPECT_EQ(ValidateRowValue(*cyclic, QStringLiteral("513")), kValueStored);
    EXPECT_EQ(ReadValue16(cyclic->PcValue), 513);

    // A STRING of 100 characters is stored with its terminating zero.
    auto text = MakeItem(PrmType::String);
    EXPECT_EQ(ValidateRowValue(*text, QString(100, u'x')), kValueNotChecked);
    EXPECT_EQ(ReadValueText(text->PcValue), QString(100, u'x'));
    EXPECT_EQ(text->PcValue[100], 0);
    EXPECT_TRUE(dialogs.History.isEmpty());
}

struct DefaultCase {
    std::uint8_t type;
    std::int64_t value;
    int message; // 0: passes; else the message of the type's range that follows message 39
    std::int64_t min;
    std::int64_t max;
};

// A factory default must be a value of its type: one the type would hold only cut to its width is
// refused with message 39 naming the parameter and the type's range.
TEST_F(ValueCheck, ADefaultOutsideItsTypeIsRefusedNamingTheParameter) {
    const DefaultCase cases[] = {
        {PrmType::Char, 127, 0, 0, 0},
        {PrmType::Char, -128, 0, 0, 0},
        {PrmType::Char, 128, 40, -128, 127},
        {PrmType::Char, 200, 40, -128, 127},
        {PrmType::Char, -129, 38, -128, 127},
        {PrmType::Byte, 255, 0, 0, 0},
        {PrmType::Byte, 256, 40, 0, 255},
        {PrmType::Byte, -1, 38, 0, 255},
        {PrmType::Short, -32768, 0, 0, 0},
        {PrmType::Short, -40000, 38, -32768, 32767},
        {PrmType::Word, 65535, 0, 0, 0},
        {PrmType::Word, 65536, 40, 0, 65535},
        {PrmType::Long, -2147483648LL, 0, 0, 0},
        {PrmType::Long, 2147483648LL, 40, -2147483648LL, 2147483647},
        // A DWORD is written either way: its unsigned value or the signed form of its 32 bits.
        {PrmType::DWord, 4294967295LL, 0, 0, 0},
        {PrmType::DWord, -1, 0, 0, 0},
        {PrmType::DWord, 4294967296LL, 190, 0, 4294967295LL},
        {PrmType::Large, std::numeric_limits<std::int64_t>::min(), 0, 0, 0},
        {PrmType::Float, 1000000, 0, 0, 0},
        {PrmType::String, -1, 0, 0, 0},
    };
    for (const DefaultCase& c : cases) {
        const auto item = MakeItem(c.type, 'D', 0, 0, kNoRangeCheck);
        const auto refusal = DefaultRefusal(*item, c.value);
        if (c.message == 0) {
            EXPECT_FALSE(refusal) << int(c.type) << " " << c.value;
            continue;
        }
        EXPECT_EQ(refusal.value_or(QString()),
                  Invalid() + u'\n' + FormatText(LanguageText(c.message), {c.min, c.max}))
            << int(c.type) << " " << c.value;
    }
    EXPECT_TRUE(dialogs.History.isEmpty()) << "nothing shown";
}

struct StringCase {
    std::uint16_t length; // the parameter's `Length`
    const char* text;     // UTF-8
    const char* message;  // the refusal after the parameter's name; none: stored
};

// A text is stored whole or not at all: characters without a Windows-1252 byte would reach the
// device as "?", and the device keeps only `Length` bytes with the terminating zero.
TEST_F(ValueCheck, StringTextsThatCannotBeStoredWholeAreRefused) {
    const QString x20(20, u'x');
    const StringCase cases[] = {
        {101, "Encoder 7", nullptr},
        {101, "", nullptr},
        {101, "Grüße € ‚ƒ„ Œ ½", nullptr},
        {21, "xxxxxxxxxxxxxxxxxxxx", nullptr},
        {21, "xxxxxxxxxxxxxxxxxxxxx", "Text too long: 21 characters, at most 20 allowed"},
        {2, "ab", "Text too long: 2 characters, at most 1 allowed"},
        {0, "a", "Text too long: 1 characters, at most 0 allowed"},
        {101, "ω€漢字ä", "Characters outside Windows-1252 cannot be stored: \"ω\", \"漢\", \"字\""},
        {101, "a😀b😀", "Characters outside Windows-1252 cannot be stored: \"😀\""},
        {101, "Ā ā Ă ă Ą ą Ć ć Ĉ ĉ Ċ ċ",
         "Characters outside Windows-1252 cannot be stored: \"Ā\", \"ā\", \"Ă\", \"ă\", "
         "\"Ą\", \"ą\", \"Ć\", \"ć\", \"Ĉ\", \"ĉ\", ..."},
        // Both faults: the characters are named first, the length counts for nothing yet.
        {5, "ωωωωωωωω", "Characters outside Windows-1252 cannot be stored: \"ω\""},
    };
    for (const StringCase& c : cases) {
        dialogs.History.clear();
        auto item = MakeItem(PrmType::String);
        item->Name = QStringLiteral("Location");
        item->Length = c.length;
        const TValueArea before = item->PcValue;
        const QString text = QString::fromUtf8(c.text);
        const int result = ValidateRowValue(*item, text);
        if (!c.message) {
            EXPECT_EQ(result, kValueNotChecked) << c.text;
            EXPECT_EQ(ReadValueText(item->PcValue), text) << c.text;
            EXPECT_TRUE(dialogs.History.isEmpty()) << c.text;
            continue;
        }
        EXPECT_EQ(result, kValueRefused) << c.text;
        EXPECT_EQ(item->PcValue, before) << c.text;
        ASSERT_EQ(dialogs.History.size(), 1) << c.text;
        EXPECT_EQ(dialogs.History[0].Kind, DialogKind::Error);
        EXPECT_EQ(dialogs.History[0].Text,
                  Invalid(QStringLiteral("Location")) + u'\n' + QString::fromUtf8(c.message));
    }
    // A longer `Length` than the row keeps: the row's 100 characters are the limit.
    auto wide = MakeItem(PrmType::String);
    wide->Length = 300;
    EXPECT_EQ(StringTextLimit(*wide), 100);
    EXPECT_EQ(ValidateRowValue(*wide, QString(101, u'x')), kValueRefused);
}

TEST_F(ValueCheck, StringRefusalsFollowTheLanguage) {
    auto item = MakeItem(PrmType::String);
    item->Name = QStringLiteral("Ort");
    item->Length = 4;
    SetLanguage(QStringLiteral("GER"));
    EXPECT_EQ(ValidateRowValue(*item, QStringLiteral("Mainz")), kValueRefused);
    EXPECT_EQ(ValidateRowValue(*item, QStringLiteral("Łódź")), kValueRefused);
    SetLanguage(QStringLiteral("FRA"));
    EXPECT_EQ(ValidateRowValue(*item, QStringLiteral("Paris")), kValueRefused);
    EXPECT_EQ(
        dialogs.MessageTexts(),
        (QStringList{u"Bitte einen gültigen Wert eingeben \n für Parameter : Ort\n"
                     u"Text zu lang: 5 Zeichen, höchstens 3 erlaubt"_qs,
                     u"Bitte einen gültigen Wert eingeben \n für Parameter : Ort\n"
                     u"Zeichen außerhalb von Windows-1252 können nicht gespeichert werden: "
                     u"\"Ł\", \"ź\""_qs,
                     LanguageText(39) + u"Ort\nTexte trop long : 5 caractères, 3 au maximum"_qs}));
}

TEST_F(ValueCheck, StoringFirstReadsAPlainNumberAndShowsItInTheRowsFormat) {
    auto word = MakeItem(PrmType::Word, 'H');
    EXPECT_EQ(FormatRowValue(*word, true, QStringLiteral("4660")), u"0x1234");
    EXPECT_EQ(RawValue(word->PcValue), Expected(PrmType::Word, 0x1234));

    auto zero = MakeItem(PrmType::Long);
    EXPECT_EQ(FormatRowValue(*zero, true, QString()), u"0");
    EXPECT_EQ(ReadValue32(zero->PcValue), 0u);

    auto real = MakeItem(PrmType::Float, '1');
    EXPECT_EQ(FormatRowValue(*real, true, QStringLiteral("2,5")), u"2,5");
    EXPECT_EQ(ReadValueFloat(real->PcValue), 2.5f);

    // What the type cannot hold is not stored, and says so.
    for (const auto& [type, text] :
         {std::pair{PrmType::Byte, "300"}, std::pair{PrmType::Long, "3,5"},
          std::pair{PrmType::Large, "x"}, std::pair{PrmType::Float, "1e40"}}) {
        auto item = MakeItem(type);
        const TValueArea before = item->PcValue;
        EXPECT_EQ(FormatRowValue(*item, true, QString::fromLatin1(text)), u"no valid") << text;
        EXPECT_EQ(item->PcValue, before) << text;
    }
    EXPECT_TRUE(dialogs.History.isEmpty());
}

TEST_F(ValueCheck, MessagesFollowTheLanguage) {
    SetLanguage(QStringLiteral("GER"));
    auto item = MakeItem(PrmType::Word, 'D', 0, 100, kChecked);
    EXPECT_EQ(ValidateRowValue(*item, QStringLiteral("x")), kValueRefused);
    EXPECT_EQ(dialogs.MessageTexts(), QStringList{LanguageText(39) + QStringLiteral("Resolution")});
    EXPECT_NE(LanguageText(39), u"Please input valid value \n for Parameter : ");
}

TEST_F(ValueCheck, ARowIsCheckedWithItsBoxTextAndSelection) {
    auto item = MakeItem(PrmType::DWord);
    item->SelectCount = 2;
    item->SelectValues = {QStringLiteral("5"), QStringLiteral("100000")};
    auto* box = new QComboBox;
    box->addItems({QStringLiteral("slow"), QStringLiteral("fast")});
    box->setCurrentIndex(1);
    TPrmCombo row;
    row.Item = item.get();
    row.ValueBox = box;
    EXPECT_EQ(ValidateRowValue(row), kValueStored);
    EXPECT_EQ(ReadValue32(item->PcValue), 100000u);

    auto plain = MakeItem(PrmType::Word, 'D', 0, 10, kChecked);
    auto* edit = new QComboBox;
    edit->setEditable(true);
    edit->setEditText(QStringLiteral("11"));
    TPrmCombo editRow;
    editRow.Item = plain.get();
    editRow.ValueBox = edit;
    EXPECT_EQ(ValidateRowValue(editRow), kValueRefused);
    EXPECT_EQ(dialogs.MessageTexts(),
              QStringList{u"InputValue > MaxValue !\nValueRange 0 to 10"_qs});
}

} // namespace
