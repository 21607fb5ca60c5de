#include "app/tools/HexLines.h"

#include "platform/CodePage.h"
#include "platform/NumberText.h"

namespace {

// Offset of the line's first byte, in 64 bits so that no line index overflows.
std::int64_t LineStart(int line) {
    return std::int64_t{line} * kHexLineBytes;
}

// What a line starts with: its address, or one space from the last offset on.
QString LinePrefix(const THexRange& range, int line) {
    const std::int64_t offset = LineStart(line);
    if (offset < range.LastOffset())
        return HexText(static_cast<std::uint32_t>(range.Base + offset), 4) + QStringLiteral(" : ");
    return QStringLiteral(" ");
}

bool InRange(const THexRange& range, std::int64_t offset) {
    return offset >= 0 && offset <= range.LastOffset();
}

} // namespace

int HexLineCount(const THexRange& range) {
    const std::int64_t n = range.LastOffset();
    // Cells up to the next whole line after the last offset: 16 more when it ends one exactly.
    const std::int64_t pad = kHexLineBytes - (n % kHexLineBytes);
    return static_cast<int>((n + pad) / kHexLineBytes);
}

QStringList HexListing(const THexRange& range) {
    QStringList lines;
    const int count = HexLineCount(range);
    lines.reserve(count);
    for (int line = 0; line < count; ++line) {
        QString text = LinePrefix(range, line);
        QString characters;
        for (int k = 0; k < kHexLineBytes; ++k) {
            const std::int64_t offset = LineStart(line) + k;
            if (!InRange(range, offset)) {
                text += QStringLiteral("   ");
                characters += u' ';
                continue;
            }
            const std::uint8_t byte = range.Bytes[static_cast<std::size_t>(offset)];
            text += HexText(byte, 2) + u' ';
            characters += (byte < 0x20 || byte >= 0x80) ? QChar(u'.') : QChar(byte);
        }
        lines << text + QStringLiteral("   ") + characters;
    }
    return lines;
}

std::optional<int> HexLineOfAddress(const THexRange& range, std::int32_t address) {
    if (address < range.Base)
        return std::nullopt;
    const std::int64_t line = (std::int64_t{address} - range.Base) / kHexLineBytes;
    if (line > HexLineCount(range))
        return std::nullopt;
    return static_cast<int>(line);
}

std::optional<QString> AddressFieldText(const QString& text, bool hexa) {
    const NumberResult<std::int32_t> value = ParseInt32(text);
    if (!value.ok())
        return std::nullopt;
    if (hexa)
        return QStringLiteral("0x") + HexText(static_cast<std::uint32_t>(value.Value), 4);
    return QString::number(value.Value);
}

THexPattern HexSearchPattern(const QString& text, bool hexa) {
    THexPattern pattern;
    if (!hexa) {
        pattern.FieldText = text;
        pattern.Bytes = EncodeCp1252(text);
        return pattern;
    }
    pattern.FieldText = text.toUpper();
    const auto digit = [](QChar c) {
        int value = c.unicode() - u'0';
        return value > 9 ? value - 7 : value;
    };
    const QString& digits = pattern.FieldText;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        const int value =
            i + 1 < digits.size() ? 16 * digit(digits[i]) + digit(digits[i + 1]) : digit(digits[i]);
        pattern.Bytes.append(static_cast<char>(value & 0xFF));
    }
    return pattern;
}

std::optional<std::int32_t> HexSearch(const THexRange& range, const QByteArray& pattern,
                                      std::int32_t start) {
    const std::int64_t n = range.LastOffset();
    for (std::int64_t p = std::max(start, 0); p < n; ++p) {
        if (p + pattern.size() - 1 > n)
            return std::nullopt;
        bool match = true;
        for (qsizetype k = 0; k < pattern.size() && match; ++k)
            match = range.Bytes[static_cast<std::size_t>(p + k)] ==
                    static_cast<std::uint8_t>(pattern[k]);
        if (match)
            return static_cast<std::int32_t>(p);
    }
    return std::nullopt;
}

QString FoundAddressText(std::int32_t address) {
    return QStringLiteral("0x") + HexText(static_cast<std::uint32_t>(address), 6);
}

THexLineValues HexLineValues(const THexRange& range, int line) {
    THexLineValues values;
    const std::int64_t start = LineStart(line);
    values.Address = start < range.LastOffset()
                         ? HexText(static_cast<std::uint32_t>(range.Base + start), 4)
                         : QStringLiteral(" ");
    for (int k = 0; k < kHexLineBytes; ++k) {
        if (!InRange(range, start + k))
            continue;
        values.Values[static_cast<std::size_t>(k)] =
            range.Bytes[static_cast<std::size_t>(start + k)];
        ++values.Count;
    }
    return values;
}

QString HexCellText(std::int32_t value, HexCellMode mode) {
    switch (mode) {
    case HexCellMode::Hexa:
        return HexText(static_cast<std::uint32_t>(value) & 0xFF, 2);
    case HexCellMode::Decimal:
        return QString::number(value);
    case HexCellMode::Ascii:
        return value > 32 && value < 128 ? QString(QChar(value)) : QStringLiteral(".");
    case HexCellMode::None:
        break;
    }
    return {};
}

THexCellInput ParseHexCellInput(const QString& text, HexCellMode mode) {
    THexCellInput input;
    switch (mode) {
    case HexCellMode::Hexa: {
        const NumberResult<std::int32_t> value = ParseInt32(QStringLiteral("0x") + text);
        if (text.size() > 2 || !value.ok() || value.Value >= 256)
            input.Error = QStringLiteral("Please input only 2 Digits !!");
        else
            input.Value = value.Value;
        break;
    }
    case HexCellMode::Ascii:
        if (text.size() > 1)
            input.Error = QStringLiteral("Please input only 1 Character !!");
        else if (text.isEmpty() || text[0].unicode() < 33 || text[0].unicode() >= 128)
            input.Error = QStringLiteral("Not valid ASCII-Character !!");
        else
            input.Value = text[0].unicode();
        break;
    case HexCellMode::Decimal: {
        const NumberResult<std::int32_t> value = ParseInt32(text);
        if (!value.ok())
            input.Error = NotAnIntegerText(text);
        else if (value.Value >= 256)
            input.Error = QStringLiteral("Please input max 3 Digits !!");
        else
            input.Value = value.Value;
        break;
    }
    case HexCellMode::None:
        break;
    }
    return input;
}

QString EditedHexLine(const THexRange& range, int line,
                      const std::array<std::int32_t, kHexLineBytes>& values) {
    QString text = LinePrefix(range, line);
    QString characters;
    for (int k = 0; k < kHexLineBytes; ++k) {
        if (!InRange(range, LineStart(line) + k)) {
            text += QStringLiteral("   ");
            characters += u' ';
            continue;
        }
        const std::int32_t value = values[static_cast<std::size_t>(k)];
        text += HexText(static_cast<std::uint32_t>(value) & 0xFF, 2) + u' ';
        characters += value < 33 || value > 127 ? QChar(u'.') : QChar(value);
    }
    return text + QStringLiteral("   ") + characters;
}

void StoreHexLine(const THexRange& range, int line,
                  const std::array<std::int32_t, kHexLineBytes>& values) {
    for (int k = 0; k < kHexLineBytes; ++k) {
        const std::int64_t offset = LineStart(line) + k;
        if (InRange(range, offset))
            range.Bytes[static_cast<std::size_t>(offset)] =
                static_cast<std::uint8_t>(values[static_cast<std::size_t>(k)] & 0xFF);
    }
}
