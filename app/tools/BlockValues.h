// A block of device memory read as a curve: its bytes taken as integer values of one data type,
// width and byte order, and the date text of default file names.
#pragma once

#include <QDate>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The graphic buffers keep at most this many values of one curve.
inline constexpr std::int32_t kMaxBlockValues = 500000;

// A data type a block can be read as, by the parameter model's type code.
struct BlockValueType {
    std::int32_t TypeCode; // 2 BYTE, 3 WORD, 4 DWORD, 5 CHAR, 6 SHORT, 7 LONG
    std::int32_t Width;    // bytes per value
    bool SignExtended;     // the value's top bit fills the bits above its width
};

// The layout of type code 2 to 7; nothing for any other code.
std::optional<BlockValueType> BlockValueTypeOf(std::int32_t typeCode);

// Number of whole values of `width` bytes in `byteCount` bytes, at most kMaxBlockValues; a
// remainder of fewer bytes is ignored.
std::int32_t BlockValueCount(std::size_t byteCount, std::int32_t width);

// The value of the `type.Width` bytes at `bytes` as a 32-bit integer, most significant byte first
// or least significant byte first.
std::int32_t BlockValue(const std::uint8_t* bytes, const BlockValueType& type, bool msbFirst);

// The values of a read block, in order. `block` is the data the read delivered, as the read buffer
// holds it: the count comes from its own length, never from a length set elsewhere.
std::vector<std::int32_t> BlockValues(std::span<const std::uint8_t> block,
                                      const BlockValueType& type, bool msbFirst);

// Today's date in the system's short date format with every "." replaced by "_" (defined once,
// with the parameter files' default names in app/files/ParameterFile.cpp).
QString DateForFileName();
// The same for `date` written with `shortDateFormat` (a QDate format string).
QString DateForFileName(const QDate& date, const QString& shortDateFormat);
