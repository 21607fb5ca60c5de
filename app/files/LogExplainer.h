// Readable telegrams for the log view and its search. A library log line holds a telegram as
// upper-case hexadecimal after one of three markers (" PC-Cmd : ", " Device : ", " Mirror : ");
// the explanation names the telegram type, the length, the number and the data. Everything here
// works on texts only, so the log view's handlers stay thin.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

class TLogViewLines;
class TPrmList;

// Kinds of telegram line: the adapter's echo, the device's answer, the program's request.
namespace TelegramKind {
inline constexpr int Mirror = 1;
inline constexpr int Device = 2;
inline constexpr int Pc = 3;
} // namespace TelegramKind

// A line gives at most this many telegram bytes to the explanation.
inline constexpr int kMaxExplainedBytes = 100;

// The name the explanation gives a system command or cam number, empty for any other number.
QString TelegramNumberName(std::uint16_t number);

// The hint text of one telegram frame. Only the given bytes are read: a frame shorter than its
// length byte claims, or one whose length byte leaves no room for the number, ends in a note that
// it is incomplete. With `parameters`, a number that is no system command is named after the
// loaded parameter of that number.
QString ExplainTelegram(QByteArrayView bytes, int kind, const TPrmList* parameters = nullptr);

// The telegram bytes of a log line and their kind; nothing when the line has none of the markers.
// Hexadecimal digit pairs are taken after the marker up to the first character that is not one,
// at most kMaxExplainedBytes.
struct TLineTelegram {
    int Kind = 0;
    QByteArray Bytes;
};
std::optional<TLineTelegram> TelegramOfLine(QStringView line);

// The hint of one log view line; empty (no hint) for a line without "OK" or without a telegram.
QString ExplainLogLine(QStringView line, const TPrmList* parameters = nullptr);

// ---- Search -------------------------------------------------------------------------------------

// The commands the search form offers, in item order, with the number each one stands for.
struct TSearchCommandItem {
    const char* Name;
    std::uint16_t Number;
};
extern const std::array<TSearchCommandItem, 23> kSearchCommandItems;
// The failure texts the search form offers, in item order.
QStringList SearchFailureTexts();
// The number text that choosing command item `index` writes: "0x" and four upper-case digits,
// "0x0000" for an index outside the list.
QString SearchCommandNumberText(int index);

// What the search form holds when its search starts.
struct TSearchChoice {
    bool DeviceCommand = false; // "Device-Comand" rather than "PC-Comand"
    bool Write = false;         // "Write" rather than "Read"
    bool UseNumber = false;
    QString NumberText = QStringLiteral("0");
    bool UseFailure = false;
    QString FailureText;
};

// The search key and how lines are compared with it.
class TLogSearch {
public:
    TLogSearch() = default;
    TLogSearch(QString key, bool failureMode) : Key(std::move(key)), FailureMode(failureMode) {}

    // The key of a choice: the failure text, or "FF01"/"01FF" + "40"/"20" + "xx" + four hex digits
    // of the number (0 unless the number is used). Nothing when the number text is no number.
    static std::optional<TLogSearch> FromChoice(const TSearchChoice& choice);

    // A line the search stops at.
    bool Finds(QStringView line) const;
    // A line the view draws in bold.
    bool Highlights(QStringView line) const;
    // The first line after `lastFound` that the search stops at, -1 when there is none. The first
    // line of the list is never found.
    int FindNext(const QStringList& lines, int lastFound) const;
    int FindNext(const TLogViewLines& lines, int lastFound) const;

    QString Key; // empty: matches no line
    bool FailureMode = false;

private:
    QStringView Prefix() const;
    QStringView NumberText() const;
    bool HasNumber() const;
    bool HasPrefixAndNumber(QStringView line) const;
};
