// Computed parameters: values from the rows of other parameters, with checked arithmetic.
#include "app/model/MathValue.h"
#include "app/model/ModelLists.h"

#include <QComboBox>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>

namespace {

constexpr int kSource = 0x1000;
constexpr int kSecond = 0x1001;

struct MathCase {
    std::int32_t operation;
    std::int32_t max; // operand, bit mask, or the second source's number
    const char* sourceText;
    const char* expected;
};

// Source rows by number, as the row list would answer.
class Sources {
public:
    void Set(int prmNo, const QString& text, std::uint8_t type = PrmType::Long, char format = 'D') {
        auto& item = items[prmNo];
        item = std::make_unique<TPrmItem>();
        item->PrmNo = static_cast<std::uint16_t>(prmNo);
        item->PrmDataType = type;
        item->DisplayFormat = format;
        texts[prmNo] = text;
    }
    TMathSourceLookup Lookup() const {
        return [this](int prmNo) -> std::optional<TMathSource> {
            const auto found = texts.find(prmNo);
            if (found == texts.end())
                return std::nullopt;
            return TMathSource{items.at(prmNo).get(), found->second};
        };
    }

private:
    std::map<int, std::unique_ptr<TPrmItem>> items;
    std::map<int, QString> texts;
};

std::unique_ptr<TPrmItem> Computed(const char* access, std::int32_t operation, std::int32_t max,
                                   std::uint8_t type = PrmType::Long) {
    auto item = std::make_unique<TPrmItem>();
    item->AccessType = QString::fromLatin1(access);
    item->PrmDataType = type;
    item->Min = kSource;
    item->Max = max;
    item->SelectCount = operation;
    return item;
}

TEST(MathValue, ScaledValuesWithAnIntegerOperand) {
    const MathCase cases[] = {
        {MathOp::Add, 5, "10", "15"},
        {MathOp::Subtract, 5, "10", "5"},
        {MathOp::Multiply, -3, "10", "-30"},
        {MathOp::Divide, 3, "10", "3"},
        {MathOp::Divide, 3, "-10", "-3"}, // truncated toward zero
        {MathOp::Add, 1, "0x7F", "128"},
        {MathOp::BitField, 0x0F0, "0x1234", "3"},
        {MathOp::BitField, 0x0F0, "4660", "3"},
        {MathOp::BitField, 0, "255", "0"},
        {MathOp::BitField, -16, "-1", "-1"}, // arithmetic shift of a sign-extended mask
        {MathOp::PowerOfTwo, 0, "10", "1024"},
        {MathOp::PowerOfTwo, 0, "62", "4611686018427387904"},
        {MathOp::PowerOfTwo, 0, "-1", "0"},
        {999, 5, "10", "no valid"},
        {1006, 5, "10", "no valid"},
        {MathOp::Add, 5, "abc", "0"},
    };
    for (const MathCase& c : cases) {
        Sources sources;
        sources.Set(kSource, QString::fromLatin1(c.sourceText));
        const auto item = Computed("mathc", c.operation, c.max);
        EXPECT_EQ(ComputeMathValue(*item, sources.Lookup()), QString::fromLatin1(c.expected))
            << c.operation << " " << c.sourceText;
    }
}

TEST(MathValue, OverflowsAndImpossibleDivisionsShowNoValid) {
    const MathCase cases[] = {
        {MathOp::Divide, 0, "10", "no valid"},
        {MathOp::Multiply, 2, "9223372036854775807", "no valid"},
        {MathOp::Add, 1, "9223372036854775807", "no valid"},
        {MathOp::Subtract, 1, "-9223372036854775808", "no valid"},
        {MathOp::Divide, -1, "-9223372036854775808", "no valid"},
        {MathOp::PowerOfTwo, 0, "63", "no valid"},
        {MathOp::PowerOfTwo, 0, "5000", "no valid"},
    };
    for (const MathCase& c : cases) {
        Sources sources;
        sources.Set(kSource, QString::fromLatin1(c.sourceText), PrmType::Large);
        const auto item = Computed("mathc", c.operation, c.max, PrmType::Large);
        EXPECT_EQ(ComputeMathValue(*item, sources.Lookup()), QString::fromLatin1(c.expected))
            << c.operation << " " << c.sourceText;
    }
    // A product beyond 2^53 stays exact rather than passing through a double.
    Sources sources;
    sources.Set(kSource, QStringLiteral("9007199254740993"), PrmType::Large);
    const auto item = Computed("mathc", MathOp::Multiply, 1, PrmType::Large);
    EXPECT_EQ(ComputeMathValue(*item, sources.Lookup()), u"9007199254740993");
}

TEST(MathValue, AFactorGivesAFloatResult) {
    const struct {
        std::int32_t operation;
        double factor;
        std::uint8_t type;
        const char* sourceText;
        const char* expected;
    } cases[] = {
        {MathOp::Multiply, 0.5, PrmType::Long, "3", "1,5"},
        {MathOp::Add, 0.25, PrmType::Float, "1,5", "1,75"},
        {MathOp::Subtract, 2, PrmType::Long, "3", "1"},
        {MathOp::Divide, 4, PrmType::Float, "1", "0,25"},
        {MathOp::Divide, 0, PrmType::Float, "1", "no valid"},
        {MathOp::BitField, 2, PrmType::Long, "3", "no valid"},
        {MathOp::PowerOfTwo, 2, PrmType::Long, "3", "no valid"},
        {MathOp::Multiply, 1e300, PrmType::Float, "1e300", "no valid"},
        {MathOp::Add, 1, PrmType::Float, "x", "0"},
    };
    for (const auto& c : cases) {
        Sources sources;
        sources.Set(kSource, QString::fromLatin1(c.sourceText), PrmType::Float);
        auto item = Computed("mathc", c.operation, 0, c.type);
        item->HasFactor = 1;
        item->Factor = c.factor;
        EXPECT_EQ(ComputeMathValue(*item, sources.Lookup()), QString::fromLatin1(c.expected))
            << c.operation << " " << c.sourceText;
    }
}

TEST(MathValue, AFloatWithoutFactorComputesInFloat) {
    Sources sources;
    sources.Set(kSource, QStringLiteral("1,25"), PrmType::Float);
    EXPECT_EQ(
        ComputeMathValue(*Computed("mathc", MathOp::Multiply, 2, PrmType::Float), sources.Lookup()),
        u"2,5");
    EXPECT_EQ(
        ComputeMathValue(*Computed("mathc", MathOp::BitField, 2, PrmType::Float), sources.Lookup()),
        u"no valid");
}

TEST(MathValue, ASourceIsReadInTheFormItsRowShows) {
    Sources sources;
    sources.Set(kSource, QStringLiteral("00000101"), PrmType::Byte, 'B');
    EXPECT_EQ(ComputeMathValue(*Computed("mathc", MathOp::Add, 0), sources.Lookup()), u"5");
    sources.Set(kSource, QStringLiteral("1:02:03"), PrmType::Word, 'T');
    EXPECT_EQ(ComputeMathValue(*Computed("mathc", MathOp::Divide, 60), sources.Lookup()), u"62");
    // A text typed but not yet checked still counts as the number it is.
    sources.Set(kSource, QStringLiteral("300"), PrmType::Byte);
    EXPECT_EQ(ComputeMathValue(*Computed("mathc", MathOp::Add, 0), sources.Lookup()), u"300");
}

TEST(MathValue, AMissingSourceGivesAnEmptyResult) {
    Sources none;
    EXPECT_TRUE(ComputeMathValue(*Computed("mathc", MathOp::Add, 5), none.Lookup()).isEmpty());
    Sources onlyFirst;
    onlyFirst.Set(kSource, QStringLiteral("1"));
    EXPECT_TRUE(ComputeMathPairValue(*Computed("mathv", MathOp::Add, kSecond), onlyFirst.Lookup())
                    .isEmpty());
    Sources onlySecond;
    onlySecond.Set(kSecond, QStringLiteral("1"));
    EXPECT_TRUE(ComputeMathPairValue(*Computed("mathv", MathOp::Add, kSecond), onlySecond.Lookup())
                    .isEmpty());
}

TEST(MathValue, PairsOfSourceValues) {
    const struct {
        std::int32_t operation;
        std::uint8_t type;
        const char* a;
        const char* b;
        const char* expected;
    } cases[] = {
        {MathOp::Add, PrmType::Long, "7", "5", "12"},
        {MathOp::Subtract, PrmType::Long, "7", "5", "2"},
        {MathOp::Multiply, PrmType::Long, "7", "-5", "-35"},
        {MathOp::Divide, PrmType::Long, "7", "2", "3"},
        {MathOp::Divide, PrmType::Long, "7", "0", "no valid"},
        {MathOp::Divide, PrmType::Long, "-9223372036854775808", "-1", "no valid"},
        {MathOp::Multiply, PrmType::Long, "4294967296", "4294967296", "no valid"},
        {MathOp::Divide, PrmType::Float, "7", "2", "3,5"},
        {MathOp::Divide, PrmType::Float, "7", "0", "no valid"},
        {MathOp::Subtract, PrmType::Float, "0,5", "0,25", "0,25"},
        {MathOp::BitField, PrmType::Long, "7", "2", "no valid"},
        {999, PrmType::Long, "7", "2", "no valid"},
        {MathOp::Add, PrmType::Long, "7", "seven", "0"},
    };
    for (const auto& c : cases) {
        Sources sources;
        sources.Set(kSource, QString::fromLatin1(c.a), PrmType::Large);
        sources.Set(kSecond, QString::fromLatin1(c.b), PrmType::Large);
        const auto item = Computed("mathv", c.operation, kSecond, c.type);
        EXPECT_EQ(ComputeMathPairValue(*item, sources.Lookup()), QString::fromLatin1(c.expected))
            << c.operation << " " << c.a << " " << c.b;
    }
}

TEST(MathValue, BitFields) {
    EXPECT_EQ(ExtractBitField(0x0F0, 0x1234), 0x3);
    EXPECT_EQ(ExtractBitField(0xFF00, 0xABCD), 0xAB);
    EXPECT_EQ(ExtractBitField(1, 0xFF), 1);
    // The shift stops at 32 bits: a mask of the upper half keeps its field in place above bit 0.
    EXPECT_EQ(ExtractBitField(std::int64_t{0xFF} << 40, std::int64_t{0xAB} << 40),
              std::int64_t{0xAB} << 8);
    EXPECT_EQ(ExtractBitField(0, -1), 0);
    EXPECT_EQ(ExtractBitField(std::numeric_limits<std::int64_t>::min(), -1),
              std::numeric_limits<std::int64_t>::min() >> 32);
}

// The computed rows read the boxes of the rows in the row list.
class MathRows : public ::testing::Test {
protected:
    void SetUp() override { CreateModelLists(); }
    void TearDown() override { FreeModelLists(); }

    TPrmCombo* AddRow(std::unique_ptr<TPrmItem> item, const QString& text) {
        auto* row = new TPrmCombo;
        row->Item = item.get();
        auto* box = new QComboBox(&page);
        box->setEditable(true);
        box->setEditText(text);
        row->ValueBox = box;
        items.push_back(std::move(item));
        PrmComboList->Add(row);
        return row;
    }
    std::unique_ptr<TPrmItem> Source(int prmNo) {
        auto item = std::make_unique<TPrmItem>();
        item->PrmNo = static_cast<std::uint16_t>(prmNo);
        item->PrmDataType = PrmType::Word;
        item->DisplayFormat = 'D';
        return item;
    }

    QWidget page;
    std::vector<std::unique_ptr<TPrmItem>> items;
};

TEST_F(MathRows, AComputedRowFollowsItsSourceRowsBox) {
    TPrmCombo* source = AddRow(Source(kSource), QStringLiteral("10"));
    AddRow(Source(kSource), QStringLiteral("99")); // only the first row of a number counts
    AddRow(Source(kSecond), QStringLiteral("4"));
    TPrmCombo* scaled = AddRow(Computed("mathc", MathOp::Add, 5), {});
    TPrmCombo* pair = AddRow(Computed("mathv", MathOp::Multiply, kSecond), {});

    EXPECT_EQ(ComputeMathValue(*scaled), u"15");
    EXPECT_EQ(ComputeMathPairValue(*pair), u"40");

    source->ValueBox->setEditText(QStringLiteral("20"));
    EXPECT_EQ(ComputeMathValue(*scaled), u"25");
    EXPECT_EQ(ComputeMathPairValue(*pair), u"80");
}

} // namespace
