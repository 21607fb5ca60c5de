#include "app/model/PrmList.h"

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
