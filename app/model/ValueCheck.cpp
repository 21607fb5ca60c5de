#include "app/model/ValueCheck.h"

#include "app/model/LanguageTable.h"
#include "app/model/PrmCombo.h"
#include "platform/CodePage.h"
#include "platform/Dialogs.h"
#include "platform/NumberText.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr int kMessageBelowMin = 38;
constexpr int kMessageInvalidValue = 39;
constexpr int kMessageAboveMax = 40;
constexpr int kMessageAboveUnsignedMax = 190;

// Select counts that mean a list of texts with their own values.
constexpr int kFirstTextListCount = 2;
constexpr int kLastTextListCount = 999;

bool IsIntegerType(std::uint8_t type) {
    return type >= PrmType::Byte && type <= PrmType::Huge;
}

// Types whose row text the value check reads as a 32-bit integer; the others read 64 bits.
bool ReadsAs32Bit(std::uint8_t type) {
    return type == PrmType::Byte || type == PrmType::Word || type == PrmType::Char ||
           type == PrmType::Short || type == PrmType::Long;
}

struct IntegerBounds {
    std::int64_t Min;
    std::int64_t Max;
};

IntegerBounds BoundsOf(std::uint8_t type) {
    switch (type) {
    case PrmType::Byte:
        return {0, std::numeric_limits<std::uint8_t>::max()};
    case PrmType::Word:
        return {0, std::numeric_limits<std::uint16_t>::max()};
    case PrmType::DWord:
        return {0, std::numeric_limits<std::uint32_t>::max()};
    case PrmType::Char:
        return {std::numeric_limits<std::int8_t>::min(), std::numeric_limits<std::int8_t>::max()};
    case PrmType::Short:
        return {std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
    case PrmType::Long:
        return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
    default:
        return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    }
}

enum class ReadFault { None, NotANumber, BelowType, AboveType, IpGroupTooLarge };

// A value read from a row text. With a type fault, `Value` still holds the number when it fits
// 64 bits (`Known`), so that the parameter's own limits can be reported first.
struct IntegerRead {
    std::int64_t Value = 0;
    ReadFault Fault = ReadFault::NotANumber;
    bool Known = false;
};

IntegerRead Fault(ReadFault fault) {
    return {0, fault, false};
}

IntegerRead WithinType(std::uint8_t type, std::int64_t value) {
    const IntegerBounds bounds = BoundsOf(type);
    if (value < bounds.Min)
        return {value, ReadFault::BelowType, true};
    if (value > bounds.Max)
        return {value, ReadFault::AboveType, true};
    return {value, ReadFault::None, true};
}

bool StartsNegative(QStringView text) {
    return text.trimmed().startsWith(u'-');
}

// Decimal, or hexadecimal after "0x" or "$". The 32-bit types read hexadecimal texts with all 32
// bits, so that the 8-digit form written for negative values reads back.
IntegerRead ReadPlainInteger(std::uint8_t type, QStringView text) {
    text = text.trimmed();
    if (ReadsAs32Bit(type)) {
        const auto narrow = ParseInt32(text);
        if (narrow.ok())
            return WithinType(type, narrow.Value);
    }
    const auto wide = ParseInt64(text);
    if (wide.ok())
        return WithinType(type, wide.Value);
    if (wide.Error == NumberError::OutOfRange)
        return Fault(StartsNegative(text) ? ReadFault::BelowType : ReadFault::AboveType);
    return Fault(ReadFault::NotANumber);
}

// The digits "0" and "1", most significant first; the written form has 8 or 16 digits of the
// value's low 16 bits, so a signed type also takes the sign-extended 16-bit pattern.
IntegerRead ReadBits(std::uint8_t type, QStringView text) {
    text = text.trimmed();
    if (text.isEmpty())
        return Fault(ReadFault::NotANumber);
    std::uint32_t pattern = 0;
    bool tooWide = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar digit = text[i];
        if (digit != u'0' && digit != u'1')
            return Fault(ReadFault::NotANumber);
        const qsizetype bit = text.size() - 1 - i;
        if (digit == u'1') {
            if (bit >= 16)
                tooWide = true;
            else
                pattern |= 1u << bit;
        }
    }
    if (tooWide)
        return Fault(ReadFault::AboveType);
    switch (type) {
    case PrmType::Char:
        if (pattern <= 0xFF)
            return WithinType(type, static_cast<std::int8_t>(pattern));
        if (pattern >= 0xFF80)
            return WithinType(type, static_cast<std::int16_t>(pattern));
        return {pattern, ReadFault::AboveType, true};
    case PrmType::Short:
        return WithinType(type, static_cast<std::int16_t>(pattern));
    default:
        return WithinType(type, pattern);
    }
}

// Exactly four groups of decimal digits (leading zeros allowed, as written) separated by ".".
IntegerRead ReadIpAddress(std::uint8_t type, QStringView text) {
    const auto groups = text.trimmed().split(u'.');
    if (groups.size() != 4)
        return Fault(ReadFault::NotANumber);
    std::uint32_t address = 0;
    bool groupTooLarge = false;
    for (const QStringView group : groups) {
        if (group.isEmpty())
            return Fault(ReadFault::NotANumber);
        std::uint32_t number = 0;
        for (const QChar digit : group) {
            if (digit < u'0' || digit > u'9')
                return Fault(ReadFault::NotANumber);
            number = std::min<std::uint32_t>(number * 10 + (digit.unicode() - u'0'), 1000);
        }
        if (number > 255)
            groupTooLarge = true;
        address = (address << 8) | (number & 0xFF);
    }
    if (groupTooLarge)
        return Fault(ReadFault::IpGroupTooLarge);
    if (type == PrmType::Long)
        return WithinType(type, static_cast<std::int32_t>(address));
    return WithinType(type, address);
}

// Hexadecimal digits with ":" between the groups.
IntegerRead ReadMacAddress(std::uint8_t type, QStringView text) {
    QString digits = text.trimmed().toString();
    digits.remove(u':');
    if (digits.isEmpty())
        return Fault(ReadFault::NotANumber);
    return ReadPlainInteger(type, QStringLiteral("0x") + digits);
}

// A magnitude from its parts (hours or degrees, minutes, seconds), negative with `negative`.
IntegerRead Sexagesimal(std::uint8_t type, bool negative, std::uint64_t large, std::uint64_t middle,
                        std::uint64_t small) {
    constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
    if (large > kLimit / 3600 || middle > kLimit / 60)
        return Fault(negative ? ReadFault::BelowType : ReadFault::AboveType);
    const std::uint64_t magnitude = large * 3600 + middle * 60 + small;
    if (magnitude > kLimit)
        return Fault(negative ? ReadFault::BelowType : ReadFault::AboveType);
    const auto value = static_cast<std::int64_t>(magnitude);
    return WithinType(type, negative ? -value : value);
}

std::optional<std::uint64_t> Digits(const QString& text) {
    if (text.isEmpty())
        return std::uint64_t{0};
    const auto parsed = ParseInt64(text);
    if (!parsed.ok() || parsed.Value < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(parsed.Value);
}

// "m:ss" or "h:mm:ss", as the time form is written.
IntegerRead ReadTime(std::uint8_t type, QStringView text) {
    static const QRegularExpression pattern(QStringLiteral("^(-)?(\\d+):(\\d+)(?::(\\d+))?$"));
    const auto match = pattern.match(text.trimmed().toString());
    if (!match.hasMatch())
        return Fault(ReadFault::NotANumber);
    const bool withHours = match.hasCaptured(4);
    const auto first = Digits(match.captured(2));
    const auto second = Digits(match.captured(3));
    const auto third = Digits(match.captured(4));
    if (!first || !second || !third)
        return Fault(ReadFault::NotANumber);
    if (withHours) {
        if (*second > 59 || *third > 59)
            return Fault(ReadFault::NotANumber);
        return Sexagesimal(type, match.hasCaptured(1), *first, *second, *third);
    }
    if (*second > 59)
        return Fault(ReadFault::NotANumber);
    return Sexagesimal(type, match.hasCaptured(1), 0, *first, *second);
}

// "m'ss''" or "d°mm'ss''", as the degree form is written.
IntegerRead ReadDegrees(std::uint8_t type, QStringView text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(-)?(?:(\\d+)\u00B0)?(\\d+)'(\\d+)''$"));
    const auto match = pattern.match(text.trimmed().toString());
    if (!match.hasMatch())
        return Fault(ReadFault::NotANumber);
    const auto degrees = Digits(match.captured(2));
    const auto minutes = Digits(match.captured(3));
    const auto seconds = Digits(match.captured(4));
    if (!degrees || !minutes || !seconds || *seconds > 59 ||
        (match.hasCaptured(2) && *minutes > 59))
        return Fault(ReadFault::NotANumber);
    return Sexagesimal(type, match.hasCaptured(1), *degrees, *minutes, *seconds);
}

// Reads the text in the form written for the type and format; formats whose text is a plain
// number for this type read a plain number.
IntegerRead ReadIntegerText(std::uint8_t type, char format, QStringView text) {
    switch (format) {
    case 'B':
        if (type == PrmType::Byte || type == PrmType::Word || type == PrmType::Char ||
            type == PrmType::Short)
            return ReadBits(type, text);
        break;
    case 'I':
        if (type == PrmType::DWord || type == PrmType::Long || type == PrmType::Large ||
            type == PrmType::Huge)
            return ReadIpAddress(type, text);
        break;
    case 'M':
        if (type == PrmType::Large || type == PrmType::Huge)
            return ReadMacAddress(type, text);
        break;
    case 'T':
        if (text.contains(u':'))
            return ReadTime(type, text);
        break;
    case 'G':
        if (text.contains(u'\'') || text.contains(u'\u00B0'))
            return ReadDegrees(type, text);
        break;
    default:
        break;
    }
    return ReadPlainInteger(type, text);
}

struct RealRead {
    double Value = 0;
    ReadFault Fault = ReadFault::NotANumber;
};

// "d°", "d°m'" or "d°m's''" with the seconds as a float, as the float degree form is written.
std::optional<double> ReadFloatDegrees(QStringView text) {
    static const QRegularExpression pattern(
        QStringLiteral("^(-)?(\\d+)\u00B0(?:(\\d+)'(?:(\\d+(?:[.,]\\d*)?)'')?)?$"));
    const auto match = pattern.match(text.trimmed().toString());
    if (!match.hasMatch())
        return std::nullopt;
    const auto degrees = ParseReal(match.captured(2));
    const auto minutes = ParseReal(match.hasCaptured(3) ? match.captured(3) : QStringLiteral("0"));
    const auto seconds = ParseReal(match.hasCaptured(4) ? match.captured(4) : QStringLiteral("0"));
    if (!degrees.ok() || !minutes.ok() || !seconds.ok())
        return std::nullopt;
    const double value = degrees.Value + minutes.Value / 60 + seconds.Value / 3600;
    return match.hasCaptured(1) ? -value : value;
}

// A float that must fit the 32-bit float of the value area.
RealRead ReadFloatText(char format, QStringView text) {
    double value = 0;
    if (format == 'G' && text.contains(u'\u00B0')) {
        const auto degrees = ReadFloatDegrees(text);
        if (!degrees)
            return {};
        value = *degrees;
    } else {
        const auto parsed = ParseReal(text);
        if (!parsed.ok())
            return {};
        value = parsed.Value;
    }
    if (!std::isfinite(value))
        return {};
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return {value, value < 0 ? ReadFault::BelowType : ReadFault::AboveType};
    return {value, ReadFault::None};
}

void StoreInteger(TValueArea& area, std::uint8_t type, std::int64_t value) {
    switch (type) {
    case PrmType::Byte:
    case PrmType::Char:
        StoreValue8(area, static_cast<std::uint8_t>(value));
        break;
    case PrmType::Word:
    case PrmType::Short:
        StoreValue16(area, static_cast<std::uint16_t>(value));
        break;
    case PrmType::DWord:
    case PrmType::Long:
        StoreValue32(area, static_cast<std::uint32_t>(value));
        break;
    default:
        StoreValue64(area, static_cast<std::uint64_t>(value));
        break;
    }
}

void ShowError(const QString& text) {
    AppDialogs().Message(DialogKind::Error, text, Ok);
}

// A refusal text of the string check in the chosen language, in the language slots of the
// message table: German, English, Italian, French, Spanish; the slots without texts stay empty.
using LanguageTexts = std::array<const char*, kTextLanguageCount>;

QString CheckText(const LanguageTexts& texts) {
    const int slot = TextSlot();
    return slot < 0 ? QString() : QString::fromUtf8(texts[slot]);
}

constexpr LanguageTexts kCharactersNotStorable = {
    "Zeichen außerhalb von Windows-1252 können nicht gespeichert werden: %1",
    "Characters outside Windows-1252 cannot be stored: %1",
    "I caratteri al di fuori di Windows-1252 non possono essere memorizzati: %1",
    "Les caractères hors de Windows-1252 ne peuvent pas être enregistrés : %1",
    "Los caracteres fuera de Windows-1252 no se pueden guardar: %1",
};

constexpr LanguageTexts kTextTooLong = {
    "Text zu lang: %1 Zeichen, höchstens %2 erlaubt",
    "Text too long: %1 characters, at most %2 allowed",
    "Testo troppo lungo: %1 caratteri, al massimo %2 consentiti",
    "Texte trop long : %1 caractères, %2 au maximum",
    "Texto demasiado largo: %1 caracteres, como máximo %2",
};

// At most this many of the characters that cannot be stored are named.
constexpr int kNamedCharactersMax = 10;

// A character the value area can hold: it has a Windows-1252 byte of its own ("?" stands for the
// characters without one) and is not the zero that ends the text.
bool StorableCharacter(char32_t code) {
    if (code == 0 || code > 0xFFFF)
        return false;
    const QString one(QChar(static_cast<char16_t>(code)));
    return DecodeCp1252(EncodeCp1252(one)) == one;
}

// The characters of `text` that cannot be stored, each named once in the order typed.
QList<char32_t> UnstorableCharacters(const QString& text) {
    QList<char32_t> found;
    for (const char32_t code : text.toUcs4())
        if (!StorableCharacter(code) && !found.contains(code))
            found.append(code);
    return found;
}

QString NamedCharacters(const QList<char32_t>& characters) {
    QStringList names;
    for (const char32_t code :
         characters.first(std::min<qsizetype>(characters.size(), kNamedCharactersMax)))
        names.append(QStringLiteral("\"%1\"").arg(QString::fromUcs4(&code, 1)));
    if (characters.size() > kNamedCharactersMax)
        names.append(QStringLiteral("..."));
    return names.join(QStringLiteral(", "));
}

// The check's refusals name the parameter as message 39 does, then the rule the text broke.
int RefuseText(const TPrmItem& item, const QString& reason) {
    ShowError(LanguageText(kMessageInvalidValue) + item.Name + u'\n' + reason);
    return kValueRefused;
}

int ValidateString(TPrmItem& item, const QString& text) {
    const QString unstorable = UnstorableCharactersText(text);
    if (!unstorable.isEmpty())
        return RefuseText(item, unstorable);
    const int limit = StringTextLimit(item);
    if (text.size() > limit)
        return RefuseText(item, CheckText(kTextTooLong).arg(text.size()).arg(limit));
    StoreValueText(item.PcValue, text, limit);
    return kValueNotChecked;
}

QString InvalidText(const TPrmItem& item) {
    return LanguageText(kMessageInvalidValue) + item.Name;
}

QString BelowText(std::int64_t min, std::int64_t max) {
    return FormatText(LanguageText(kMessageBelowMin), {min, max});
}

QString AboveText(std::uint8_t type, std::int64_t min, std::int64_t max) {
    const int message = type == PrmType::DWord ? kMessageAboveUnsignedMax : kMessageAboveMax;
    return FormatText(LanguageText(message), {min, max});
}

// A value outside the type's own range is reported with the type's range.
QString OutsideTypeText(std::uint8_t type, ReadFault fault) {
    const IntegerBounds bounds = BoundsOf(type);
    if (fault == ReadFault::BelowType)
        return BelowText(bounds.Min, bounds.Max);
    return AboveText(type, bounds.Min, bounds.Max);
}

int RefuseInvalid(const TPrmItem& item) {
    ShowError(InvalidText(item));
    return kValueRefused;
}

int RefuseBelow(std::int64_t min, std::int64_t max) {
    ShowError(BelowText(min, max));
    return kValueRefused;
}

int RefuseAbove(std::uint8_t type, std::int64_t min, std::int64_t max) {
    ShowError(AboveText(type, min, max));
    return kValueRefused;
}

int RefuseOutsideType(std::uint8_t type, ReadFault fault) {
    ShowError(OutsideTypeText(type, fault));
    return kValueRefused;
}

// The type file's limits: `Max` of a DWORD is its unsigned 32-bit maximum.
std::int64_t UpperLimit(const TPrmItem& item) {
    if (item.PrmDataType == PrmType::DWord)
        return static_cast<std::uint32_t>(item.Max);
    return item.Max;
}

int StoreSelectChoice(TPrmItem& item, int selectedIndex) {
    if (selectedIndex < 0 || selectedIndex >= item.SelectValues.size())
        return kValueNotChecked;
    const std::int64_t value = item.SelectEntryNumber(selectedIndex);
    const std::uint8_t type = item.PrmDataType;
    if (type == PrmType::Float) {
        StoreValueFloat(item.PcValue, static_cast<float>(value));
        return kValueStored;
    }
    if (!IsIntegerType(type))
        return kValueNotChecked;
    const IntegerRead checked = WithinType(type, value);
    if (checked.Fault != ReadFault::None)
        return RefuseOutsideType(type, checked.Fault);
    StoreInteger(item.PcValue, type, value);
    return kValueStored;
}

int ValidateInteger(TPrmItem& item, const QString& text) {
    const std::uint8_t type = item.PrmDataType;
    const IntegerRead read = ReadIntegerText(type, item.DisplayFormat, text);
    if (read.Fault == ReadFault::NotANumber)
        return RefuseInvalid(item);
    if (read.Fault == ReadFault::IpGroupTooLarge) {
        ShowError(QString::fromLatin1(kIpGroupTooLargeText));
        return kValueRefused;
    }
    if (item.RangeFlags == 0 && read.Known) {
        if (read.Value < item.Min)
            return RefuseBelow(item.Min, UpperLimit(item));
        if (read.Value > UpperLimit(item))
            return RefuseAbove(type, item.Min, item.Max);
    }
    if (read.Fault != ReadFault::None)
        return RefuseOutsideType(type, read.Fault);
    StoreInteger(item.PcValue, type, read.Value);
    return kValueStored;
}

int ValidateFloat(TPrmItem& item, const QString& text) {
    const RealRead read = ReadFloatText(item.DisplayFormat, text);
    if (read.Fault != ReadFault::None)
        return RefuseInvalid(item);
    if (item.RangeFlags == 0) {
        if (read.Value < item.Min)
            return RefuseBelow(item.Min, item.Max);
        if (read.Value > item.Max)
            return RefuseAbove(PrmType::Float, item.Min, item.Max);
    }
    StoreValueFloat(item.PcValue, static_cast<float>(read.Value));
    return kValueStored;
}

// A list of texts with their own values: the row stores the chosen entry and checks no limits,
// whatever its access type (a cyclic read-write row too).
bool ChecksAsTextList(const TPrmItem& item) {
    return item.SelectCount >= kFirstTextListCount && item.SelectCount <= kLastTextListCount;
}

// A number as parameter files write it: decimal, or hexadecimal after "0x" or "$". A DWORD is
// written as the signed form of its 32 bits, so its negative texts stand for 2^31 and above.
IntegerRead ReadFileInteger(std::uint8_t type, const QString& text) {
    const IntegerRead read = ReadPlainInteger(type, text);
    if (type == PrmType::DWord && read.Known && read.Value < 0 &&
        read.Value >= std::numeric_limits<std::int32_t>::min())
        return WithinType(type, read.Value + (std::int64_t{1} << 32));
    return read;
}

// The 15 significant digits of a finite value: digits "d1d2..." meaning d1.d2... x 10^exponent,
// trailing zeros removed.
struct SignificantDigits {
    bool Negative = false;
    QString Digits;
    int Exponent = 0;
};

SignificantDigits DigitsOf(double value) {
    SignificantDigits result;
    result.Negative = value < 0;
    const QString scientific = QString::number(std::fabs(value), 'e', 14);
    const qsizetype exponentAt = scientific.indexOf(u'e');
    result.Digits = scientific.left(1) + scientific.mid(2, exponentAt - 2);
    result.Exponent = scientific.mid(exponentAt + 1).toInt();
    while (result.Digits.size() > 1 && result.Digits.endsWith(u'0'))
        result.Digits.chop(1);
    if (result.Digits == u"0") {
        result.Negative = false;
        result.Exponent = 0;
    }
    return result;
}

QString NonFiniteText(double value) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString FixedLayout(const SignificantDigits& number) {
    QString text = number.Negative ? QStringLiteral("-") : QString();
    if (number.Exponent < 0) {
        text += QStringLiteral("0,") + QString(-number.Exponent - 1, u'0') + number.Digits;
        return text;
    }
    const qsizetype wholeDigits = number.Exponent + 1;
    if (number.Digits.size() <= wholeDigits)
        return text + number.Digits + QString(wholeDigits - number.Digits.size(), u'0');
    return text + number.Digits.left(wholeDigits) + u',' + number.Digits.mid(wholeDigits);
}

// Cuts a fixed-point text `count` characters after its ","; a text without "," gets "," and
// `count` zeros.
QString CutDecimals(const QString& text, int count) {
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0)
        return text + u',' + QString(count, u'0');
    return text.left(comma + 1 + count);
}

QString TwoDigits(std::uint64_t value) {
    return QString::number(value).rightJustified(2, u'0');
}

// Hours (or degrees), minutes and seconds of a signed number of seconds; a negative value is
// written as its magnitude behind a "-".
QString SexagesimalText(std::int64_t value, QStringView largeMark, QStringView middleMark,
                        QStringView smallMark) {
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::uint64_t large = magnitude / 3600;
    const std::uint64_t middle = (magnitude / 60) % 60;
    const std::uint64_t small = magnitude % 60;
    QString text = value < 0 ? QStringLiteral("-") : QString();
    if (large > 0) {
        text += QString::number(large);
        text += largeMark;
        text += TwoDigits(middle);
    } else {
        text += QString::number(middle);
    }
    text += middleMark;
    text += TwoDigits(small);
    text += smallMark;
    return text;
}

QString TimeText(std::int64_t seconds) {
    return SexagesimalText(seconds, u":", u":", u"");
}

QString DegreeText(std::int64_t arcSeconds) {
    return SexagesimalText(arcSeconds, u"\u00B0", u"'", u"''");
}

QString BitsText(std::int64_t value) {
    const auto low = static_cast<std::uint16_t>(value);
    return QString::number(low, 2).rightJustified(low < 256 ? 8 : 16, u'0');
}

QString HexText(std::uint8_t type, std::int64_t value) {
    int width = 2;
    if (type == PrmType::Word || type == PrmType::Short)
        width = 4;
    else if (type == PrmType::DWord || type == PrmType::Long)
        width = 8;
    else if (type == PrmType::Large || type == PrmType::Huge)
        width = 16;
    std::uint64_t bits = static_cast<std::uint64_t>(value);
    if (value < 0 && width < 16) {
        bits = static_cast<std::uint32_t>(value);
        width = 8;
    }
    return QStringLiteral("0x") + QString::number(bits, 16).toUpper().rightJustified(width, u'0');
}

QString IpText(std::int64_t value) {
    const auto address = static_cast<std::uint32_t>(value);
    QStringList groups;
    for (int shift = 24; shift >= 0; shift -= 8)
        groups << QString::number((address >> shift) & 0xFF).rightJustified(3, u'0');
    return groups.join(u'.');
}

QString MacText(std::int64_t value) {
    const auto address = static_cast<std::uint64_t>(value);
    QStringList groups;
    for (int shift = 40; shift >= 0; shift -= 8)
        groups << QString::number((address >> shift) & 0xFF, 16).toUpper().rightJustified(2, u'0');
    return groups.join(u':');
}

QString IntegerText(std::uint8_t type, char format, std::int64_t value) {
    const bool upTo16Bit = type == PrmType::Byte || type == PrmType::Word ||
                           type == PrmType::Char || type == PrmType::Short;
    const bool atLeast32Bit = type == PrmType::DWord || type == PrmType::Long ||
                              type == PrmType::Large || type == PrmType::Huge;
    switch (format) {
    case 'H':
        return HexText(type, value);
    case 'B':
        if (upTo16Bit)
            return BitsText(value);
        break;
    case 'T':
        return TimeText(value);
    case 'G':
        return DegreeText(value);
    case 'I':
        if (atLeast32Bit)
            return IpText(value);
        break;
    case 'M':
        if (type == PrmType::Large || type == PrmType::Huge)
            return MacText(value);
        break;
    default:
        break;
    }
    return QString::number(value);
}

// Degrees as a whole number, minutes as a whole number and seconds cut to two decimals, each part
// taken from the fraction digits of the text before it.
QString FloatDegreeText(double value) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const QString degrees = FixedFloatText(value);
    const qsizetype comma = degrees.indexOf(u',');
    if (comma < 0)
        return degrees + u'\u00B0';
    QString text = degrees.left(comma) + u'\u00B0';
    const QString minutes =
        FixedFloatText(60 * ParseReal(QStringLiteral("0,") + degrees.mid(comma + 1)).Value);
    const qsizetype minutesComma = minutes.indexOf(u',');
    text += minutes.left(minutesComma < 0 ? minutes.size() : minutesComma) + u'\'';
    if (minutesComma < 0)
        return text;
    const double seconds =
        60 * ParseReal(QStringLiteral("0,") + minutes.mid(minutesComma + 1)).Value;
    return text + CutDecimals(FixedFloatText(seconds), 2) + QStringLiteral("''");
}

QString DecimalsText(double value, char digit) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const int count = std::clamp(digit - '0', 1, 6);
    return CutDecimals(FixedFloatText(value), count);
}

QString FloatValueText(char format, double value) {
    if (format == 'G')
        return FloatDegreeText(value);
    if (format >= '0' && format <= '9')
        return DecimalsText(value, format);
    return FloatText(value);
}

} // namespace

QString FloatText(double value) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    const SignificantDigits number = DigitsOf(value);
    if (number.Exponent >= -4 && number.Exponent < 15)
        return FixedLayout(number);
    QString text = number.Negative ? QStringLiteral("-") : QString();
    text += number.Digits.left(1);
    if (number.Digits.size() > 1)
        text += u',' + number.Digits.mid(1);
    return text + u'E' + QString::number(number.Exponent);
}

QString FixedFloatText(double value) {
    if (!std::isfinite(value))
        return NonFiniteText(value);
    return FixedLayout(DigitsOf(value));
}

int StringTextLimit(const TPrmItem& item) {
    // The device is sent the text with its terminating zero in at most `Length` bytes.
    return std::clamp(static_cast<int>(item.Length) - 1, 0, kRowTextMax);
}

QString UnstorableCharactersText(const QString& text) {
    const QList<char32_t> unstorable = UnstorableCharacters(text);
    return unstorable.isEmpty()
               ? QString()
               : CheckText(kCharactersNotStorable).arg(NamedCharacters(unstorable));
}

bool PcTextRefused(const TPrmItem& item) {
    return item.PrmDataType == PrmType::String &&
           ReadValueText(item.PcValue).size() > StringTextLimit(item);
}

std::optional<QString> FileNumberRefusal(const TPrmItem& item, const QString& text, bool asTyped) {
    const std::uint8_t type = item.PrmDataType;
    const bool limits = asTyped && item.RangeFlags == 0 && !ChecksAsTextList(item);
    if (type == PrmType::Float) {
        const auto parsed = ParseReal(text.trimmed());
        if (!parsed.ok())
            return InvalidText(item);
        // Not-a-number and infinity: a row the user edits refuses them as it refuses them typed;
        // any other row keeps them as the file carries them, bit for bit. A finite value beyond
        // the float's range has no float form.
        const double value = parsed.Value;
        if (!std::isfinite(value)) {
            if (asTyped)
                return InvalidText(item);
            return std::nullopt;
        }
        if (std::fabs(value) > std::numeric_limits<float>::max())
            return InvalidText(item);
        if (limits && value < item.Min)
            return BelowText(item.Min, item.Max);
        if (limits && value > item.Max)
            return AboveText(type, item.Min, item.Max);
        return std::nullopt;
    }
    if (!IsIntegerType(type))
        return std::nullopt;
    const IntegerRead read = ReadFileInteger(type, text);
    if (read.Fault == ReadFault::NotANumber)
        return InvalidText(item);
    if (limits && read.Known) {
        if (read.Value < item.Min)
            return BelowText(item.Min, UpperLimit(item));
        if (read.Value > UpperLimit(item))
            return AboveText(type, item.Min, item.Max);
    }
    if (read.Fault != ReadFault::None)
        return OutsideTypeText(type, read.Fault);
    return std::nullopt;
}

QString FileNumberText(const TPrmItem& item, const QString& text) {
    const std::uint8_t type = item.PrmDataType;
    TValueArea area = item.PcValue;
    if (IsIntegerType(type)) {
        const IntegerRead read = ReadFileInteger(type, text);
        if (read.Fault != ReadFault::None)
            return text.trimmed();
        StoreInteger(area, type, read.Value);
        return FormatValueText(item, area);
    }
    if (type == PrmType::Float) {
        const auto parsed = ParseReal(text.trimmed());
        if (!parsed.ok() || (std::isfinite(parsed.Value) &&
                             std::fabs(parsed.Value) > std::numeric_limits<float>::max()))
            return text.trimmed();
        StoreValueFloat(area, static_cast<float>(parsed.Value));
        return FormatValueText(item, area);
    }
    return text.trimmed();
}

std::optional<QString> DefaultRefusal(const TPrmItem& item, std::int64_t defaultValue) {
    const std::uint8_t type = item.PrmDataType;
    if (!IsIntegerType(type))
        return std::nullopt;
    std::int64_t value = defaultValue;
    if (type == PrmType::DWord && value < 0 && value >= std::numeric_limits<std::int32_t>::min())
        value += std::int64_t{1} << 32;
    const IntegerRead read = WithinType(type, value);
    if (read.Fault == ReadFault::None)
        return std::nullopt;
    return InvalidText(item) + u'\n' + OutsideTypeText(type, read.Fault);
}

std::optional<std::int64_t> ReadRowInteger(const TPrmItem* item, const QString& text) {
    if (!item || !IsIntegerType(item->PrmDataType)) {
        const auto parsed = ParseInt64(text.trimmed());
        return parsed.ok() ? std::optional(parsed.Value) : std::nullopt;
    }
    const IntegerRead read = ReadIntegerText(item->PrmDataType, item->DisplayFormat, text);
    if (read.Fault != ReadFault::None)
        return std::nullopt;
    return read.Value;
}

std::optional<double> ReadRowReal(const TPrmItem* item, const QString& text) {
    if (item && item->PrmDataType == PrmType::Float) {
        const RealRead read = ReadFloatText(item->DisplayFormat, text);
        return read.Fault == ReadFault::None ? std::optional(read.Value) : std::nullopt;
    }
    if (const auto integer = ReadRowInteger(item, text))
        return static_cast<double>(*integer);
    const auto parsed = ParseReal(text);
    if (!parsed.ok() || !std::isfinite(parsed.Value))
        return std::nullopt;
    return parsed.Value;
}

int ValidateRowValue(TPrmItem& item, const QString& text, int selectedIndex) {
    if (item.AccessType == u"cr")
        return kValueNotChecked;
    if (item.PrmDataType == PrmType::String)
        return ValidateString(item, text);
    if (ChecksAsTextList(item))
        return StoreSelectChoice(item, selectedIndex);
    if (text.isEmpty() || text == u"-" || text == u" ")
        return kValueNotChecked;
    if (IsIntegerType(item.PrmDataType))
        return ValidateInteger(item, text);
    if (item.PrmDataType == PrmType::Float)
        return ValidateFloat(item, text);
    return kValueNotChecked;
}

int ValidateRowValue(TPrmCombo& row) {
    if (!row.Item || !row.ValueBox)
        return kValueNotChecked;
    // A number a parameter file gave the row, refused at opening and not corrected since: the
    // check refuses it again with the same message.
    if (row.RefusedFileNumber && row.RefusedFileNumber->PcValue == row.Item->PcValue) {
        if (const auto refusal =
                FileNumberRefusal(*row.Item, row.RefusedFileNumber->FileText, true)) {
            ShowError(*refusal);
            row.ValueBox->setFocus();
            return kValueRefused;
        }
    }
    const int result =
        ValidateRowValue(*row.Item, row.ValueBox->currentText(), row.ValueBox->currentIndex());
    if (result == kValueRefused && row.ValueBox)
        row.ValueBox->setFocus();
    return result;
}

QString FormatRowValue(TPrmItem& item, bool storeFirst, const QString& text) {
    const std::uint8_t type = item.PrmDataType;
    if (storeFirst) {
        const QString source = text.isEmpty() ? QStringLiteral("0") : text;
        if (IsIntegerType(type)) {
            const IntegerRead read = ReadPlainInteger(type, source);
            if (read.Fault != ReadFault::None)
                return QString::fromLatin1(kNoValidText);
            StoreInteger(item.PcValue, type, read.Value);
        } else if (type == PrmType::Float) {
            const RealRead read = ReadFloatText('D', source);
            if (read.Fault != ReadFault::None)
                return QString::fromLatin1(kNoValidText);
            StoreValueFloat(item.PcValue, static_cast<float>(read.Value));
        }
    }
    return FormatValueText(item, item.PcValue);
}

QString FormatValueText(const TPrmItem& item, const TValueArea& area) {
    return FormatValueText(item, area, item.DisplayFormat);
}

QString FormatValueText(const TPrmItem& item, const TValueArea& area, char displayFormat) {
    const std::uint8_t type = item.PrmDataType;
    if (IsIntegerType(type))
        return IntegerText(type, displayFormat, ReadIntegerValue(area, type));
    if (type == PrmType::Float)
        return FloatValueText(displayFormat, ReadValueFloat(area));
    if (type == PrmType::String)
        return ReadValueText(area);
    return {};
}
