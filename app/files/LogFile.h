// The log file "Quantrel.log": written from the library's telegram log and the link data when the
// program goes offline with logging on, read back line by line by the log view.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

inline constexpr char kLogFileName[] = "Quantrel.log";
// Library lines longer than this are written in pieces, each but the last followed by " + ".
inline constexpr int kLogPieceLength = 90;
// The log view shows an empty line, and the end of the file, as a row of this many dashes.
inline constexpr int kLogViewRuleLength = 100;

// Everything the log file is made of, taken from the program when it goes offline.
struct TLogFileContent {
    QList<QByteArray> LibraryLines; // as the library gave them, without the empty end mark
    QString SerialText;             // the serial and article labels; "---" when unknown
    QString ArticleText;
    QString ZqicText;
    QString OsVersionText;
    QString PortName;
    QString LinkOption;
    std::uint32_t GoodTelegrams = 0;
    std::uint32_t FailedTelegrams = 0;
    // The view's expert mode adds the settings and the start-up trace.
    bool ExpertMode = false;
    QStringList SettingsItems;
    QStringList TraceLines;
};

// The library's lines from index 0 up to the first empty one. `readLine` is the library's line
// export; its text is copied at once, as the next call may reuse it. A missing text ends the list.
QList<QByteArray> FetchLibraryLogLines(const std::function<const char*(std::int32_t)>& readLine);

// The bytes of the log file: Windows-1252 text, every line ended by "\r\n".
QByteArray BuildLogFile(const TLogFileContent& content);

// Writes the log file at `path` anew. False when it cannot be created; then the file that was
// there is left as it was.
bool WriteLogFile(const QString& path, const TLogFileContent& content);

// The lines the log view shows for a file's bytes: the text up to its first zero byte, one line
// per piece before each "\r\n" (an empty piece as a row of dashes), then one row of dashes; text
// after the last line break is not shown. Only the line breaks are found when the file is taken;
// a line is decoded when it is asked for, so that a list model can show a log of a hundred
// thousand lines at once and decode just the rows it paints.
class TLogViewLines {
public:
    TLogViewLines() = default;
    explicit TLogViewLines(const QByteArray& fileBytes);

    qsizetype Count() const { return static_cast<qsizetype>(Lines.size()); }
    // Empty for an index outside the lines.
    QString Line(qsizetype index) const;
    QStringList ToStringList() const;

private:
    struct Range {
        qsizetype Start;
        qsizetype Length; // 0: a row of dashes
    };
    QByteArray Bytes;
    std::vector<Range> Lines;
};

// The log view's lines of the file at `path`; nothing when it cannot be read or is empty.
std::optional<TLogViewLines> ReadLogViewLines(const QString& path);
