// The hex view's rules without its windows: lines of 16 bytes with address and ASCII column, the
// pattern search, the jump to an address and the editing of one line's 16 bytes. The bytes belong
// to the caller, who passes them with the address of their first byte.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <span>

inline constexpr int kHexLineBytes = 16;

// The bytes a view shows: offsets 0 to `LastOffset()`, the first at device address `Base`.
struct THexRange {
    std::span<std::uint8_t> Bytes;
    std::int32_t Base = 0;

    std::int32_t LastOffset() const { return static_cast<std::int32_t>(Bytes.size()) - 1; }
};

// The listing: "%04X : " and the address of the line's first byte (a single space for a line
// that starts at the last offset or later), 16 cells "%02X " (blanks past the last offset), three
// spaces and 16 characters ('.' for a byte below 0x20 or from 0x80 on).
QStringList HexListing(const THexRange& range);
int HexLineCount(const THexRange& range);

// The line holding a device address: nothing when the address lies before the range or beyond its
// lines; a value equal to the number of lines clears the selection.
std::optional<int> HexLineOfAddress(const THexRange& range, std::int32_t address);

// The address field rewritten for "Hexa" ("0x" and at least four upper-case digits) or
// "Decimal"; nothing when the text is no number (decimal, or hexadecimal after "0x" or "$").
std::optional<QString> AddressFieldText(const QString& text, bool hexa);

// A search pattern: with "Hexa" the text in upper case read in pairs of digits (a lone last digit
// is a byte of its own), with "ASCII" the text's bytes. `FieldText` is what the field then shows.
struct THexPattern {
    QByteArray Bytes;
    QString FieldText;
};
THexPattern HexSearchPattern(const QString& text, bool hexa);
// The first offset from `start` on (below the last offset) where the whole pattern matches within
// the range.
std::optional<std::int32_t> HexSearch(const THexRange& range, const QByteArray& pattern,
                                      std::int32_t start);
// "Found at Address": "0x" and at least six upper-case hexadecimal digits.
QString FoundAddressText(std::int32_t address);

// ---- Editing one line

enum class HexCellMode { None, Hexa, Ascii, Decimal };

// The 16 values of a line, taken from the bytes by line index (cells past the last offset are 0
// and not part of the range), with the address text its listing line begins with.
struct THexLineValues {
    std::array<std::int32_t, kHexLineBytes> Values{};
    QString Address; // "%04X" of the line's address, or " " when the listing shows none
    int Count = 0;   // cells that lie within the range
};
THexLineValues HexLineValues(const THexRange& range, int line);

// A cell of the editor: two hexadecimal digits, the decimal value, or the character for
// 32 < v < 128 ('.' otherwise); empty without a mode.
QString HexCellText(std::int32_t value, HexCellMode mode);

// A typed cell: the new value, or the error box's text (the cell is then emptied and the value
// stays).
struct THexCellInput {
    std::optional<std::int32_t> Value;
    QString Error;
};
THexCellInput ParseHexCellInput(const QString& text, HexCellMode mode);

// The list line after an edit: address, values and their characters ('.' for a value below 33 or
// above 127).
QString EditedHexLine(const THexRange& range, int line,
                      const std::array<std::int32_t, kHexLineBytes>& values);
// Writes the values' low bytes into the line's bytes that lie within the range.
void StoreHexLine(const THexRange& range, int line,
                  const std::array<std::int32_t, kHexLineBytes>& values);
