#include "platform/NumberText.h"

#include <limits>

namespace {

int HexDigit(QChar ch) {
    const char16_t c = ch.unicode();
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads sign and digits into a magnitude; `bits` bounds a hexadecimal text, `maxPositive` and
// `maxNegative` a decimal one.
template <typename T> NumberResult<T> ParseInteger(QStringView text) {
    using Unsigned = std::make_unsigned_t<T>;
    NumberResult<T> result;
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == u'$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' &&
               (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        hex = true;
        i += 2;
    }
    if (i >= text.size())
        return result;
    const Unsigned limit = hex        ? std::numeric_limits<Unsigned>::max()
                           : negative ? static_cast<Unsigned>(std::numeric_limits<T>::max()) + 1
                                      : static_cast<Unsigned>(std::numeric_limits<T>::max());
    const unsigned base = hex ? 16 : 10;
    Unsigned magnitude = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base)
            return result;
        if (magnitude > (limit - static_cast<Unsigned>(digit)) / base)
            overflow = true;
        else
            magnitude = magnitude * base + static_cast<Unsigned>(digit);
    }
    if (overflow) {
        result.Error = NumberError::OutOfRange;
        return result;
    }
    const Unsigned value = negative ? static_cast<Unsigned>(0) - magnitude : magnitude;
    result.Value = static_cast<T>(value);
    result.Error = NumberError::None;
    return result;
}

} // namespace

NumberResult<int32_t> ParseInt32(QStringView text) {
    return ParseInteger<int32_t>(text);
}

NumberResult<int64_t> ParseInt64(QStringView text) {
    return ParseInteger<int64_t>(text);
}

NumberResult<double> ParseReal(QStringView text) {
    NumberResult<double> result;
    QString normalized = text.trimmed().toString();
    normalized.replace(u',', u'.');
    if (normalized.isEmpty())
        return result;
    bool ok = false;
    const double value = normalized.toDouble(&ok); // QString::toDouble uses the C locale
    if (!ok)
        return result;
    result.Value = value;
    result.Error = NumberError::None;
    return result;
}

int32_t StrToIntDef(QStringView text, int32_t fallback) {
    const auto parsed = ParseInt32(text);
    return parsed.ok() ? parsed.Value : fallback;
}

int64_t StrToInt64Def(QStringView text, int64_t fallback) {
    const auto parsed = ParseInt64(text);
    return parsed.ok() ? parsed.Value : fallback;
}

QString NotAnIntegerText(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

QString NotAFloatText(const QString& text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

QString HexText(std::uint32_t value, int digits) {
    return QStringLiteral("%1").arg(value, digits, 16, QChar(u'0')).toUpper();
}
