// Integer and real number texts, read by the number-text rules the type files and parameter files
// are written in: optional leading blanks, a sign, decimal digits or hexadecimal after "0x" or "$".
// Nothing here throws.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

enum class NumberError { None, NotANumber, OutOfRange };

template <typename T> struct NumberResult {
    T Value{};
    NumberError Error = NumberError::NotANumber;
    bool ok() const { return Error == NumberError::None; }
};

// 32-bit: a hexadecimal text may use all 32 bits ("$FFFFFFFF" is -1), a decimal one must fit.
NumberResult<int32_t> ParseInt32(QStringView text);
// 64-bit: likewise with 64 bits.
NumberResult<int64_t> ParseInt64(QStringView text);
// A real number with "," or "." as decimal separator, whatever the locale.
NumberResult<double> ParseReal(QStringView text);

// The same with a default for texts that are not numbers or out of range.
int32_t StrToIntDef(QStringView text, int32_t fallback);
int64_t StrToInt64Def(QStringView text, int64_t fallback);

// The value's 32 bits as upper-case hexadecimal digits, padded with "0" to at least `digits`.
QString HexText(std::uint32_t value, int digits);

// The class library's refusal of a text that is no number.
QString NotAnIntegerText(const QString& text);
QString NotAFloatText(const QString& text);
