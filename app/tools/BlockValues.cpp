#include "app/tools/BlockValues.h"

#include <QLocale>
#include <algorithm>

std::optional<BlockValueType> BlockValueTypeOf(std::int32_t typeCode) {
    switch (typeCode) {
    case 2:
        return BlockValueType{2, 1, false};
    case 3:
        return BlockValueType{3, 2, false};
    case 4:
        return BlockValueType{4, 4, false};
    case 5:
        return BlockValueType{5, 1, true};
    case 6:
        return BlockValueType{6, 2, true};
    case 7:
        return BlockValueType{7, 4, true};
    default:
        return std::nullopt;
    }
}

std::int32_t BlockValueCount(std::size_t byteCount, std::int32_t width) {
    if (width <= 0)
        return 0;
    return static_cast<std::int32_t>(
        std::min<std::size_t>(byteCount / static_cast<std::size_t>(width), kMaxBlockValues));
}

std::int32_t BlockValue(const std::uint8_t* bytes, const BlockValueType& type, bool msbFirst) {
    std::uint32_t value = 0;
    for (std::int32_t j = 0; j < type.Width; ++j) {
        if (msbFirst)
            value = (value << 8) | bytes[j];
        else
            value |= static_cast<std::uint32_t>(bytes[j]) << (8 * j);
    }
    const int bits = 8 * type.Width;
    if (type.SignExtended && bits < 32 && (value & (1u << (bits - 1))) != 0)
        value |= ~((1u << bits) - 1);
    return static_cast<std::int32_t>(value);
}

std::vector<std::int32_t> BlockValues(std::span<const std::uint8_t> block,
                                      const BlockValueType& type, bool msbFirst) {
    const std::int32_t count = BlockValueCount(block.size(), type.Width);
    std::vector<std::int32_t> values;
    values.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        values.push_back(
            BlockValue(block.data() + static_cast<std::size_t>(i) * type.Width, type, msbFirst));
    return values;
}

QString DateForFileName(const QDate& date, const QString& shortDateFormat) {
    return QLocale::system().toString(date, shortDateFormat).replace(u'.', u'_');
}
