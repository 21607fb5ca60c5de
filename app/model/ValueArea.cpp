#include "app/model/ValueArea.h"

#include "platform/CodePage.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

template <class T> void StoreLittleEndian(TValueArea& area, T value) {
    for (std::size_t i = 0; i < sizeof(T); ++i)
        area[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

template <class T> T ReadLittleEndian(const TValueArea& area) {
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(area[i]) << (8 * i);
    return value;
}

} // namespace

void StoreValue8(TValueArea& area, std::uint8_t value) {
    area[0] = value;
}
void StoreValue16(TValueArea& area, std::uint16_t value) {
    StoreLittleEndian(area, value);
}
void StoreValue32(TValueArea& area, std::uint32_t value) {
    StoreLittleEndian(area, value);
}
void StoreValue64(TValueArea& area, std::uint64_t value) {
    StoreLittleEndian(area, value);
}

void StoreValueFloat(TValueArea& area, float value) {
    StoreLittleEndian(area, std::bit_cast<std::uint32_t>(value));
}

void StoreValueText(TValueArea& area, const QString& text, int maxChars) {
    const qsizetype limit = std::clamp(maxChars, 0, kValueTextMax);
    // Cut the encoded bytes: a character outside the BMP is two QChars but one "?" byte.
    const QByteArray bytes = EncodeCp1252(text).left(limit);
    std::memcpy(area.data(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
    area[static_cast<std::size_t>(bytes.size())] = 0;
}

std::uint8_t ReadValue8(const TValueArea& area) {
    return area[0];
}
std::uint16_t ReadValue16(const TValueArea& area) {
    return ReadLittleEndian<std::uint16_t>(area);
}
std::uint32_t ReadValue32(const TValueArea& area) {
    return ReadLittleEndian<std::uint32_t>(area);
}
std::uint64_t ReadValue64(const TValueArea& area) {
    return ReadLittleEndian<std::uint64_t>(area);
}

float ReadValueFloat(const TValueArea& area) {
    return std::bit_cast<float>(ReadLittleEndian<std::uint32_t>(area));
}

QString ReadValueText(const TValueArea& area) {
    const auto* begin = reinterpret_cast<const char*>(area.data());
    const auto* end = std::find(begin, begin + kValueTextMax, '\0');
    return DecodeCp1252(QByteArrayView(begin, end - begin));
}
