// The 256-byte value areas of a parameter (`PcValue`, `DeviceValue`): the value sits little-endian
// in the first bytes, a text as Windows-1252 bytes with a terminating zero. The rest of the area is
// not part of the value.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

inline constexpr int kValueAreaSize = 256;
// A text keeps at most this many characters, so that its terminating zero still fits.
inline constexpr int kValueTextMax = kValueAreaSize - 1;
// What an edited STRING row stores of its text.
inline constexpr int kRowTextMax = 100;

using TValueArea = std::array<std::uint8_t, kValueAreaSize>;

// Writers: store into the first bytes of the area, the other bytes keep their contents.
void StoreValue8(TValueArea& area, std::uint8_t value);
void StoreValue16(TValueArea& area, std::uint16_t value);
void StoreValue32(TValueArea& area, std::uint32_t value);
void StoreValue64(TValueArea& area, std::uint64_t value);
void StoreValueFloat(TValueArea& area, float value);
// Stores the text cut to `maxChars` characters (never more than kValueTextMax) and its
// terminating zero. Characters without a Windows-1252 form are stored as "?".
void StoreValueText(TValueArea& area, const QString& text, int maxChars = kRowTextMax);

// Readers of the same forms; signed types cast the unsigned result.
std::uint8_t ReadValue8(const TValueArea& area);
std::uint16_t ReadValue16(const TValueArea& area);
std::uint32_t ReadValue32(const TValueArea& area);
std::uint64_t ReadValue64(const TValueArea& area);
float ReadValueFloat(const TValueArea& area);
// The text up to its terminating zero; an area without one (filled by the device) gives at most
// kValueTextMax characters.
QString ReadValueText(const TValueArea& area);
