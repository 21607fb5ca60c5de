#include "app/model/PrmList.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <array>

namespace {

struct TPrmTypeRow {
    std::uint8_t Code;
    const char16_t* Key;
    std::uint16_t Length;
    bool RangeCheck;
};

constexpr std::array<TPrmTypeRow, 10> kPrmTypes{{
    {PrmType::Byte, u"BYTE", 1, true},
    {PrmType::Word, u"WORD", 2, true},
    {PrmType::DWord, u"DWORD", 4, true},
    {PrmType::Char, u"CHAR", 1, true},
    {PrmType::Short, u"SHORT", 2, true},
    {PrmType::Long, u"LONG", 4, true},
    {PrmType::Large, u"LARGE", 8, false},
    {PrmType::Huge, u"HUGE", 8, false},
    {PrmType::Float, u"FLOAT", 8, false},
    {PrmType::String, u"STRING", kDefaultStringLength, false},
}};

const TPrmTypeRow* FindType(std::uint8_t code) {
    for (const TPrmTypeRow& row : kPrmTypes) {
        if (row.Code == code)
            return &row;
    }
    return nullptr;
}

} // namespace

std::uint8_t PrmTypeCode(QStringView typeKey) {
    for (const TPrmTypeRow& row : kPrmTypes) {
        if (typeKey == QStringView(row.Key))
            return row.Code;
    }
    return 0;
}

std::uint16_t PrmTypeLength(std::uint8_t code) {
    const TPrmTypeRow* row = FindType(code);
    return row ? row->Length : 0;
}

bool PrmTypeHasRangeCheck(std::uint8_t code) {
    const TPrmTypeRow* row = FindType(code);
    return row && row->RangeCheck;
}

bool DisplayFormatSetsNoLowerBound(char format) {
    const bool letter = (format >= 'A' && format <= 'Z') || (format >= 'a' && format <= 'z');
    return letter && format != 'D' && format != 'H';
}

std::int64_t ReadIntegerValue(const TValueArea& area, std::uint8_t code) {
    switch (code) {
    case PrmType::Byte:
        return ReadValue8(area);
    case PrmType::Word:
        return ReadValue16(area);
    case PrmType::DWord:
        return ReadValue32(area);
    case PrmType::Char:
        return static_cast<std::int8_t>(ReadValue8(area));
    case PrmType::Short:
        return static_cast<std::int16_t>(ReadValue16(area));
    case PrmType::Long:
        return static_cast<std::int32_t>(ReadValue32(area));
    case PrmType::Large:
    case PrmType::Huge:
        return static_cast<std::int64_t>(ReadValue64(area));
    default:
        return 0;
    }
}

bool TPrmItem::IsSpecialNumber() const {
    return (PrmNo & 0xF000) >= kFirstSpecialNumber;
}

bool TPrmItem::IsComputed() const {
    return AccessType == QLatin1String("mathc") || AccessType == QLatin1String("mathv");
}

std::int64_t TPrmItem::SelectEntryNumber(qsizetype index) const {
    if (index < 0 || index >= SelectValues.size())
        return 0;
    return StrToInt64Def(SelectValues.at(index).trimmed(), 0);
}

bool TPrmItem::SelectEntryHolds(qsizetype index, const TValueArea& area) const {
    const std::int64_t entry = SelectEntryNumber(index);
    if (PrmDataType >= PrmType::Byte && PrmDataType <= PrmType::Huge) {
        const int bits = 8 * PrmTypeLength(PrmDataType);
        const std::uint64_t mask = bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
        return ((static_cast<std::uint64_t>(ReadIntegerValue(area, PrmDataType)) ^
                 static_cast<std::uint64_t>(entry)) &
                mask) == 0;
    }
    if (PrmDataType == PrmType::Float)
        return ReadValueFloat(area) == static_cast<float>(entry);
    return static_cast<std::int32_t>(ReadValue32(area)) == entry;
}

int TPrmItem::SelectEntryOf(const TValueArea& area) const {
    const qsizetype count = std::min(SelectTexts.size(), SelectValues.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (SelectEntryHolds(i, area))
            return static_cast<int>(i);
    }
    return -1;
}
