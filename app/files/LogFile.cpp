#include "app/files/LogFile.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

constexpr char kLineEnd[] = "\r\n";

void AddLine(QByteArray& file, const QString& text) {
    file += EncodeCp1252(text);
    file += kLineEnd;
}

// Bytes 0x80..0x9F, where Windows-1252 differs from Latin-1; eight bytes at a time, as most lines
// hold no byte above 0x7F at all.
bool HasCp1252Specials(QByteArrayView bytes) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    auto special = [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x80 && byte <= 0x9F;
    };
    qsizetype at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + at, sizeof word);
        if ((word & 0x8080808080808080ULL) && std::any_of(data + at, data + at + 8, special))
            return true;
    }
    return std::any_of(data + at, data + size, special);
}

// For reserving the line table: most telegram lines are longer.
constexpr qsizetype kTypicalLineLength = 40;

} // namespace

QList<QByteArray> FetchLibraryLogLines(const std::function<const char*(std::int32_t)>& readLine) {
    QList<QByteArray> lines;
    for (std::int32_t index = 0;; ++index) {
        const char* text = readLine(index);
        if (!text || !*text)
            break;
        lines.append(QByteArray(text));
    }
    return lines;
}

QByteArray BuildLogFile(const TLogFileContent& content) {
    QByteArray file;
    for (const QByteArray& line : content.LibraryLines) {
        qsizetype at = 0;
        while (line.size() - at > kLogPieceLength) {
            file += line.mid(at, kLogPieceLength);
            file += " + ";
            file += kLineEnd;
            at += kLogPieceLength;
        }
        file += line.mid(at);
        file += kLineEnd;
    }
    file += kLineEnd; // the empty line that ended the library's list

    const QString unknown = QStringLiteral("---");
    if (content.ArticleText != unknown && content.SerialText != unknown) {
        AddLine(file, QStringLiteral("Serial-No : ") + content.SerialText);
        AddLine(file, QStringLiteral("Art-No : ") + content.ArticleText);
    }
    AddLine(file, QStringLiteral("ZQIC : ") + content.ZqicText);
    AddLine(file, QStringLiteral("OP-System : ") + content.OsVersionText);
    AddLine(file, QStringLiteral("COM-Port : ") + content.PortName +
                      QStringLiteral("   Option : ") + content.LinkOption);
    AddLine(file, QStringLiteral("Valid telegrams : %1").arg(content.GoodTelegrams));
    AddLine(file, QStringLiteral("Failed telegrams : %1").arg(content.FailedTelegrams));

    if (content.ExpertMode) {
        const QString blank = QStringLiteral(" ");
        AddLine(file, blank);
        AddLine(file, blank);
        AddLine(file, QStringLiteral("***************** Settings **********"));
        AddLine(file, blank);
        for (const QString& item : content.SettingsItems)
            AddLine(file, item);
        AddLine(file, blank);
        AddLine(file, blank);
        AddLine(file, QStringLiteral("***************** Program-Timing at startup **********"));
        AddLine(file, blank);
        for (const QString& line : content.TraceLines)
            AddLine(file, line);
        AddLine(file, blank);
    }
    return file;
}

bool WriteLogFile(const QString& path, const TLogFileContent& content) {
    return WriteFileAtomically(path, BuildLogFile(content));
}

TLogViewLines::TLogViewLines(const QByteArray& fileBytes) : Bytes(fileBytes) {
    const qsizetype zero = Bytes.indexOf('\0');
    if (zero >= 0)
        Bytes.truncate(zero);
    const QByteArrayView bytes(Bytes);
    Lines.reserve(static_cast<size_t>(bytes.size() / kTypicalLineLength));
    qsizetype start = 0;
    for (qsizetype newline = bytes.indexOf('\n'); newline >= 0;
         newline = bytes.indexOf('\n', newline + 1)) {
        if (newline == start || bytes[newline - 1] != '\r')
            continue; // a lone LF is part of the line
        Lines.push_back({start, newline - 1 - start});
        start = newline + 1;
    }
    Lines.push_back({0, 0});
}

QString TLogViewLines::Line(qsizetype index) const {
    if (index < 0 || index >= Count())
        return {};
    const Range& range = Lines[static_cast<size_t>(index)];
    if (range.Length == 0)
        return QString(kLogViewRuleLength, u'-');
    const QByteArrayView line = QByteArrayView(Bytes).sliced(range.Start, range.Length);
    // Windows-1252 differs from Latin-1 only in 0x80..0x9F.
    return HasCp1252Specials(line) ? DecodeCp1252(line) : QString::fromLatin1(line);
}

QStringList TLogViewLines::ToStringList() const {
    QStringList lines;
    lines.reserve(Count());
    for (qsizetype i = 0; i < Count(); ++i)
        lines.append(Line(i));
    return lines;
}

std::optional<TLogViewLines> ReadLogViewLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || bytes.front() == '\0')
        return std::nullopt; // no text to show
    return TLogViewLines(bytes);
}
