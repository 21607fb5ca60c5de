#include "app/files/LogExplainer.h"

#include "app/files/LogFile.h"

#include "app/model/PrmList.h"
#include "platform/CodePage.h"
#include "platform/NumberText.h"

namespace {

// Frame layout (the same for requests and answers): two address bytes, the type, the length n
// of what follows up to the checksum, the number (high byte first), n - 2 data bytes, checksum.
constexpr int kTypeOffset = 2;
constexpr int kLengthOffset = 3;
constexpr int kNumberOffset = 4;
constexpr int kDataOffset = 6;
constexpr int kShortestFrame = 7; // n = 2: the number and no data

struct NumberName {
    std::uint16_t Number;
    const char* Name;
};
constexpr NumberName kNumberNames[] = {
    {0x8000, "Device-ID"},         {0x6001, "Nocken-Start"},     {0x6002, "Nocken-End"},
    {0x8001, "Soft-Version"},      {0x8002, "Soft-Date"},        {0x8008, "Firmware-Start-Init"},
    {0x8040, "FW-Start-Adr"},      {0x8041, "FW-End-Adr"},       {0x8042, "FW-Block-Send"},
    {0x8043, "Device-Block-Send"}, {0x8044, "FW-Block-Read"},    {0x8045, "Device-Block-Read"},
    {0x8046, "Art-No-Write"},      {0x8047, "Ser-No-Write"},     {0x8010, "Prm-Diagnose"},
    {0x8011, "Prm-Check"},         {0x8020, "Prm-GetTabPos"},    {0x8030, "ART-No-Read"},
    {0x8031, "Ser-No-Read"},       {0x8050, "Set-Nocken-Index"}, {0x8060, "Activate-Reset"},
};

// Numbers whose data is text (identification and the firmware loader's answer).
bool IsTextNumber(std::uint16_t number) {
    return number == 0x8000 || number == 0x8001 || number == 0x8002 || number == 0x8008;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHex(QString& text, std::uint8_t byte) {
    text += QLatin1Char(kHexDigits[byte >> 4]);
    text += QLatin1Char(kHexDigits[byte & 0x0F]);
}

QString Hex2(std::uint8_t byte) {
    QString text;
    AppendHex(text, byte);
    return text;
}

QString Hex4(std::uint16_t number) {
    QString text;
    AppendHex(text, static_cast<std::uint8_t>(number >> 8));
    AppendHex(text, static_cast<std::uint8_t>(number & 0xFF));
    return text;
}

int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

QString NameOf(std::uint16_t number, const TPrmList* parameters) {
    const QString name = TelegramNumberName(number);
    if (!name.isEmpty() || !parameters)
        return name;
    for (const TPrmItem* item : *parameters)
        if (item->PrmNo == number)
            return item->Name;
    return {};
}

QString DataText(QByteArrayView data, std::uint16_t number) {
    const qsizetype n = data.size();
    if (IsTextNumber(number)) {
        const qsizetype end = data.indexOf('\0');
        return DecodeCp1252(end < 0 ? data : data.first(end));
    }
    if (n == 0)
        return QStringLiteral("No Contents");
    QString text;
    if (n <= 4) {
        // Values travel least significant byte first.
        std::uint32_t value = 0;
        text = QStringLiteral("0x");
        for (qsizetype i = n - 1; i >= 0; --i) {
            const auto byte = static_cast<std::uint8_t>(data[i]);
            value = value << 8 | byte;
            AppendHex(text, byte);
        }
        return text + QStringLiteral(" ( Decimal = ") +
               QString::number(static_cast<std::int32_t>(value)) + u')';
    }
    int written = 0;
    for (qsizetype i = n - 1; i >= 0; --i) {
        AppendHex(text, static_cast<std::uint8_t>(data[i]));
        if (++written % 8 == 0)
            text += u'\n';
    }
    return text;
}

} // namespace

QString TelegramNumberName(std::uint16_t number) {
    for (const NumberName& entry : kNumberNames)
        if (entry.Number == number)
            return QString::fromLatin1(entry.Name);
    return {};
}

QString ExplainTelegram(QByteArrayView bytes, int kind, const TPrmList* parameters) {
    if (kind == TelegramKind::Mirror)
        return QStringLiteral("Mirror-Sequence PC-Adapter");
    QString text =
        kind == TelegramKind::Pc ? QStringLiteral("PC-Cmd : ") : QStringLiteral("Device-Cmd : ");
    text.reserve(160); // a whole hint of a short telegram without growing
    const qsizetype have = bytes.size();
    const qsizetype opening = text.size();
    auto incomplete = [&](qsizetype needed) {
        if (text.size() > opening && !text.endsWith(u'\n'))
            text += u'\n';
        if (needed > have)
            return text +
                   QStringLiteral("Telegram incomplete (%1 of %2 bytes)").arg(have).arg(needed);
        return text + QStringLiteral("Telegram incomplete");
    };
    auto at = [&](int offset) { return static_cast<std::uint8_t>(bytes[offset]); };

    if (have <= kTypeOffset)
        return incomplete(kShortestFrame);
    switch (at(kTypeOffset)) {
    case 0x80:
        text += QStringLiteral("Read-Protocol-ID\n");
        break;
    case 0x40:
        text += QStringLiteral("Read\n");
        break;
    case 0x20:
        text += QStringLiteral("Write\n");
        break;
    default:
        break;
    }
    if (have <= kLengthOffset)
        return incomplete(kShortestFrame);
    const int n = at(kLengthOffset) - 2;
    text += QStringLiteral("Cmd-Length = ") + QString::number(n) + u'\n';
    if (n < 0)
        return incomplete(0); // no room for the number the length must cover
    const qsizetype needed = kShortestFrame + n;
    if (have < kDataOffset)
        return incomplete(needed);

    const auto number = static_cast<std::uint16_t>(at(kNumberOffset) << 8 | at(kNumberOffset + 1));
    text += QStringLiteral("Prm-No = ") + Hex4(number);
    const QString name = NameOf(number, parameters);
    text += name.isEmpty() ? QStringLiteral("\n")
                           : QStringLiteral(" ( ") + name + QStringLiteral(" )\n");
    if (have < kDataOffset + n)
        return incomplete(needed);

    text += QStringLiteral("Prm-Text = ") + DataText(bytes.sliced(kDataOffset, n), number);
    if (have < needed)
        return incomplete(needed);
    return text + QStringLiteral("\nCheckSum = ") + Hex2(at(kDataOffset + n));
}

std::optional<TLineTelegram> TelegramOfLine(QStringView line) {
    struct Marker {
        QStringView Text;
        int Kind;
    };
    static constexpr Marker kMarkers[] = {
        {u"Device : ", TelegramKind::Device},
        {u"PC-Cmd : ", TelegramKind::Pc},
        {u"Mirror : ", TelegramKind::Mirror},
    };
    for (const Marker& marker : kMarkers) {
        const qsizetype at = line.indexOf(marker.Text);
        if (at < 0)
            continue;
        TLineTelegram telegram;
        telegram.Kind = marker.Kind;
        for (qsizetype i = at + marker.Text.size();
             i + 1 < line.size() && telegram.Bytes.size() < kMaxExplainedBytes; i += 2) {
            const int high = HexDigitValue(line[i]);
            const int low = HexDigitValue(line[i + 1]);
            if (high < 0 || low < 0)
                break;
            telegram.Bytes.append(static_cast<char>(high << 4 | low));
        }
        return telegram;
    }
    return std::nullopt;
}

QString ExplainLogLine(QStringView line, const TPrmList* parameters) {
    if (!line.contains(u"OK"))
        return {};
    const std::optional<TLineTelegram> telegram = TelegramOfLine(line);
    if (!telegram)
        return {};
    return ExplainTelegram(telegram->Bytes, telegram->Kind, parameters);
}

// ---- Search -------------------------------------------------------------------------------------

const std::array<TSearchCommandItem, 23> kSearchCommandItems = {{
    {"NOCKEN_START", 0x6001},       {"NOCKEN_END", 0x6002},
    {"PRM_GERAETEID", 0x8000},      {"PRM_SOFTVERSION", 0x8001},
    {"PRM_SOFTDATE", 0x8002},       {"FW_START_INIT ", 0x8008},
    {"FW_START_ADRESSE", 0x8040},   {"FW_END_ADRESSE", 0x8041},
    {"FW_BLOCK_SEND", 0x8042},      {"FW_DEVICE_BLOCK_SEND", 0x8043},
    {"FW_BLOCK_READ", 0x8044},      {"FW_DEVICE_BLOCK_READ", 0x8045},
    {"ART_NO_WRITE", 0x8046},       {"SER_NO_WRITE", 0x8047},
    {"PRM_DIAG", 0x8010},           {"PRM_CHECK", 0x8011},
    {"PRM_GET_TAPOS", 0x8020},      {"PRM_GERAETE_ART_NO", 0x8030},
    {"PRM_GERAETE_SER_NO", 0x8031}, {"SET_NOCKEN_INDEX ", 0x8050},
    {"ACTIVATE_DEV_RESET", 0x8060}, {"SPECIAL_PRM", 0x8061},
    {"PRM_ZQIC", 0x8003},
}};

QStringList SearchFailureTexts() {
    return {QStringLiteral("No response"), QStringLiteral("Undefined response"),
            QStringLiteral("Failed"), QStringLiteral("CMD TimeOut"), QStringLiteral("No OK")};
}

QString SearchCommandNumberText(int index) {
    const std::uint16_t number = index >= 0 && index < static_cast<int>(kSearchCommandItems.size())
                                     ? kSearchCommandItems[static_cast<size_t>(index)].Number
                                     : 0;
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(number, 4, 16, QLatin1Char('0')).toUpper();
}

std::optional<TLogSearch> TLogSearch::FromChoice(const TSearchChoice& choice) {
    if (choice.UseFailure)
        return TLogSearch(choice.FailureText, true);
    std::uint32_t number = 0;
    if (choice.UseNumber) {
        const NumberResult<std::int32_t> read = ParseInt32(choice.NumberText.trimmed());
        if (!read.ok())
            return std::nullopt;
        number = static_cast<std::uint32_t>(read.Value);
    }
    QString key = choice.DeviceCommand ? QStringLiteral("01FF") : QStringLiteral("FF01");
    key += choice.Write ? QStringLiteral("20") : QStringLiteral("40");
    key += QStringLiteral("xx");
    key += number > 0xFFFF ? QString::number(number, 16).toUpper()
                           : Hex4(static_cast<std::uint16_t>(number));
    return TLogSearch(key, false);
}

QStringView TLogSearch::Prefix() const {
    const qsizetype at = Key.indexOf(u"xx");
    return at < 0 ? QStringView(Key) : QStringView(Key).first(at);
}

QStringView TLogSearch::NumberText() const {
    const qsizetype at = Key.indexOf(u"xx");
    return at < 0 ? QStringView() : QStringView(Key).sliced(at + 2);
}

bool TLogSearch::HasNumber() const {
    const QStringView digits = NumberText();
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    return ok && value != 0;
}

bool TLogSearch::HasPrefixAndNumber(QStringView line) const {
    const QStringView prefix = Prefix();
    if (prefix.isEmpty() || !line.contains(prefix))
        return false;
    return !HasNumber() || line.contains(NumberText());
}

bool TLogSearch::Finds(QStringView line) const {
    if (Key.isEmpty())
        return false;
    if (FailureMode) {
        // The form's failure texts differ in case from some of the library's words
        // ("Undefined response" against " Undefined Response ").
        if (Key == QLatin1String("No OK"))
            return !line.contains(u" OK");
        return line.contains(Key, Qt::CaseInsensitive);
    }
    return HasPrefixAndNumber(line);
}

bool TLogSearch::Highlights(QStringView line) const {
    if (Key.isEmpty())
        return false;
    if (FailureMode)
        return line.contains(Key, Qt::CaseInsensitive);
    return HasPrefixAndNumber(line);
}

namespace {

template <class Lines, class LineAt>
int FindNextLine(const TLogSearch& search, const Lines& lines, qsizetype count, LineAt lineAt,
                 int lastFound) {
    for (qsizetype i = std::max(lastFound, 0) + 1; i < count; ++i)
        if (search.Finds(QStringView(lineAt(lines, i))))
            return static_cast<int>(i);
    return -1;
}

} // namespace

int TLogSearch::FindNext(const QStringList& lines, int lastFound) const {
    return FindNextLine(
        *this, lines, lines.size(),
        [](const QStringList& list, qsizetype i) { return QStringView(list[i]); }, lastFound);
}

int TLogSearch::FindNext(const TLogViewLines& lines, int lastFound) const {
    return FindNextLine(
        *this, lines, lines.Count(),
        [](const TLogViewLines& view, qsizetype i) { return view.Line(i); }, lastFound);
}
