#include "app/model/MathValue.h"

#include "app/model/ModelLists.h"
#include "app/model/ValueCheck.h"
#include "platform/NumberText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

QString NoValid() {
    return QString::fromLatin1(kNoValidText);
}

// A source text in the form its own row shows (bits, hexadecimal, time ...), else as a plain
// 64-bit integer, so that a text typed but not yet checked still counts.
std::optional<std::int64_t> SourceInteger(const TMathSource& source) {
    if (const auto shown = ReadRowInteger(source.Item, source.Text))
        return shown;
    const auto plain = ParseInt64(source.Text.trimmed());
    return plain.ok() ? std::optional(plain.Value) : std::nullopt;
}

std::optional<double> SourceReal(const TMathSource& source) {
    if (const auto shown = ReadRowReal(source.Item, source.Text))
        return shown;
    const auto plain = ParseReal(source.Text);
    if (!plain.ok() || !std::isfinite(plain.Value))
        return std::nullopt;
    return plain.Value;
}

// The four operations in 64-bit integers; nothing on overflow or for a division by zero.
std::optional<std::int64_t> Arithmetic(std::int32_t operation, std::int64_t a, std::int64_t b) {
    std::int64_t result = 0;
    switch (operation) {
    case MathOp::Add:
        if (__builtin_add_overflow(a, b, &result))
            return std::nullopt;
        return result;
    case MathOp::Subtract:
        if (__builtin_sub_overflow(a, b, &result))
            return std::nullopt;
        return result;
    case MathOp::Multiply:
        if (__builtin_mul_overflow(a, b, &result))
            return std::nullopt;
        return result;
    case MathOp::Divide:
        if (b == 0 || (a == std::numeric_limits<std::int64_t>::min() && b == -1))
            return std::nullopt;
        return a / b;
    default:
        return std::nullopt;
    }
}

std::optional<double> RealArithmetic(std::int32_t operation, double a, double b) {
    double result = 0;
    switch (operation) {
    case MathOp::Add:
        result = a + b;
        break;
    case MathOp::Subtract:
        result = a - b;
        break;
    case MathOp::Multiply:
        result = a * b;
        break;
    case MathOp::Divide:
        if (b == 0)
            return std::nullopt;
        result = a / b;
        break;
    default:
        return std::nullopt;
    }
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

QString RealText(const std::optional<double>& value) {
    return value ? FloatText(*value) : NoValid();
}

QString IntegerText(const std::optional<std::int64_t>& value) {
    return value ? QString::number(*value) : NoValid();
}

// Two to the power of `exponent`; a negative exponent gives a fraction, which truncates to 0.
std::optional<std::int64_t> PowerOfTwo(std::int64_t exponent) {
    if (exponent < 0)
        return 0;
    if (exponent > 62)
        return std::nullopt;
    return std::int64_t{1} << exponent;
}

} // namespace

std::int64_t ExtractBitField(std::int64_t mask, std::int64_t value) {
    const int shift = std::min(std::countr_zero(static_cast<std::uint64_t>(mask)), 32);
    return (value & mask) >> shift;
}

QString ComputeMathValue(const TPrmItem& item, const TMathSourceLookup& sources) {
    const auto source = sources(item.Min);
    if (!source)
        return {};
    const std::int32_t operation = item.SelectCount;
    if (item.HasFactor || item.PrmDataType == PrmType::Float) {
        const auto value = SourceReal(*source);
        if (!value)
            return QStringLiteral("0");
        if (item.HasFactor)
            return RealText(RealArithmetic(operation, *value, item.Factor));
        // A FLOAT without factor: the operations in float with the operand `Max`.
        if (operation == MathOp::PowerOfTwo) {
            const double power = std::exp2(*value);
            return RealText(std::isfinite(power) ? std::optional(power) : std::nullopt);
        }
        return RealText(RealArithmetic(operation, *value, item.Max));
    }
    const auto value = SourceInteger(*source);
    if (!value)
        return QStringLiteral("0");
    const std::int64_t operand = item.Max;
    switch (operation) {
    case MathOp::BitField:
        return QString::number(ExtractBitField(operand, *value));
    case MathOp::PowerOfTwo:
        return IntegerText(PowerOfTwo(*value));
    default:
        return IntegerText(Arithmetic(operation, *value, operand));
    }
}

QString ComputeMathPairValue(const TPrmItem& item, const TMathSourceLookup& sources) {
    const auto first = sources(item.Min);
    if (!first)
        return {};
    const auto second = sources(item.Max);
    if (!second)
        return {};
    if (item.PrmDataType == PrmType::Float) {
        const auto a = SourceReal(*first);
        const auto b = SourceReal(*second);
        if (!a || !b)
            return QStringLiteral("0");
        return RealText(RealArithmetic(item.SelectCount, *a, *b));
    }
    const auto a = SourceInteger(*first);
    const auto b = SourceInteger(*second);
    if (!a || !b)
        return QStringLiteral("0");
    return IntegerText(Arithmetic(item.SelectCount, *a, *b));
}

std::optional<TMathSource> FindSourceRow(const TPrmComboList* rows, int prmNo) {
    if (!rows)
        return std::nullopt;
    const TPrmCombo* row = rows->FindByPrmNo(prmNo);
    if (!row)
        return std::nullopt;
    return TMathSource{row->Item, row->ValueBox ? row->ValueBox->currentText() : QString()};
}

QString ComputeMathValue(const TPrmCombo& row) {
    if (!row.Item)
        return {};
    return ComputeMathValue(*row.Item,
                            [](int prmNo) { return FindSourceRow(PrmComboList, prmNo); });
}

QString ComputeMathPairValue(const TPrmCombo& row) {
    if (!row.Item)
        return {};
    return ComputeMathPairValue(*row.Item,
                                [](int prmNo) { return FindSourceRow(PrmComboList, prmNo); });
}
