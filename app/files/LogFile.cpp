#include "app/files/LogFile.h"

#include "platform/AtomicFile.h"
#include "platform/CodePage.h"

#include <QFile>

namespace {

constexpr char kLineEnd[] = "\r\n";

void AddLine(QByteArray& file, const QString& text) {
    file += EncodeCp1252(text);
    file += kLineEnd;
}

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

QStringList PrepareLogViewLines(QByteArrayView fileBytes) {
    const qsizetype zero = fileBytes.indexOf('\0');
    const QByteArrayView text = zero < 0 ? fileBytes : fileBytes.first(zero);
    const QString rule(kLogViewRuleLength, u'-');
    QStringList lines;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QByteArrayView(kLineEnd), start);
        if (end < 0)
            break;
        lines.append(end == start ? rule : DecodeCp1252(text.sliced(start, end - start)));
        start = end + 2;
    }
    lines.append(rule);
    return lines;
}

std::optional<QStringList> ReadLogViewLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty() || bytes.front() == '\0')
        return std::nullopt; // no text to show
    return PrepareLogViewLines(bytes);
}
