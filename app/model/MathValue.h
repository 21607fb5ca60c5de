// Computed parameters: rows of access type "mathc" and "mathv" show a value computed from the rows
// of other parameters instead of a value of their own.
#pragma once

#include "app/model/PrmList.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class TPrmCombo;
class TPrmComboList;

// Operation codes, kept in `SelectCount` of a computed parameter.
namespace MathOp {
inline constexpr std::int32_t Add = 1000;
inline constexpr std::int32_t Subtract = 1001;
inline constexpr std::int32_t Multiply = 1002;
inline constexpr std::int32_t Divide = 1003;
inline constexpr std::int32_t BitField = 1004;   // "mathc" without factor only
inline constexpr std::int32_t PowerOfTwo = 1005; // "mathc" without factor only
} // namespace MathOp

// A source row: its parameter (may be none) and the text of its value box.
struct TMathSource {
    const TPrmItem* Item = nullptr;
    QString Text;
};

// The first row of a parameter number, or nothing when no row shows that number.
using TMathSourceLookup = std::function<std::optional<TMathSource>(int prmNo)>;

// The value of a "mathc" item: source `Min`, operand `Max` (or `Factor`), operation
// `SelectCount`. Empty when the source row does not exist, "0" when its text cannot be read,
// kNoValidText for an unknown operation, an overflow or a division by zero.
QString ComputeMathValue(const TPrmItem& item, const TMathSourceLookup& sources);

// The value of a "mathv" item from the sources `Min` and `Max` with the operation `SelectCount`;
// the same results as ComputeMathValue.
QString ComputeMathPairValue(const TPrmItem& item, const TMathSourceLookup& sources);

// `value` and `mask` combined bitwise, then shifted right (arithmetic) by the number of trailing
// zero bits of `mask`, at most 32.
std::int64_t ExtractBitField(std::int64_t mask, std::int64_t value);

// The first row of `rows` that shows `prmNo`, with its value box text.
std::optional<TMathSource> FindSourceRow(const TPrmComboList* rows, int prmNo);

// The computed value of a row, its sources taken from `PrmComboList`.
QString ComputeMathValue(const TPrmCombo& row);
QString ComputeMathPairValue(const TPrmCombo& row);
