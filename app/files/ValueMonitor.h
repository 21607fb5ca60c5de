// The rules of the single-value display without its widgets: the running minimum, maximum and
// last difference of a cyclic value given as the row shows it, the monitor of difference failures
// with its 1001 time-stamped records, the limit text, and the failure list's rows and sorting.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>

// Records of the failure monitor; from the last one on each further failure overwrites it.
inline constexpr int32_t kDiffFailureRecords = 1001;
inline constexpr int32_t kDiffFailureLastIndex = kDiffFailureRecords - 1;

struct DiffFailureRecord {
    bool Used = false;
    int64_t Difference = 0;
    int64_t Value = 0;  // the new value
    int64_t TimeMs = 0; // since the cyclic mode began
};

// The limit edit's text as the limit: empty, "0x", "-" or no number give 0; "0x.." is read as a
// 32-bit hexadecimal number, anything else as a 32-bit decimal one; widened with its sign.
int64_t ReadDiffThreshold(const QString& text);

// A value text as a 64-bit number (decimal, or hexadecimal after "0x"); nothing when it is none.
std::optional<int64_t> ReadDisplayValue(const QString& text);

// The text prefixed by (16 - its length) div 2 blanks, so it sits in the middle of 16 digits.
QString CentreLedText(const QString& text);

// "hh:mm:ss,mmm" of a time since the cyclic mode began; the hours wrap at 24.
QString DiffFailureTimeText(int64_t milliseconds);

class TValueMonitor {
public:
    // 'D' decimal, 'H' hexadecimal, 'B' binary, 'T' time, 'G' degree, 0 none chosen.
    int32_t Style = 0;
    // 'X' minimum, 'Y' maximum, 'Z' difference.
    int32_t Format = 0;

    int64_t Min = 0;
    int64_t Max = 0;
    int64_t Diff = 0;
    int64_t Last = 0;
    int64_t Limit = 0;

    std::array<DiffFailureRecord, kDiffFailureRecords> Failures{};
    int32_t FailureCount = 0; // the record the next failure fills

    // Whether the style keeps the running values (decimal, hexadecimal or none chosen).
    bool KeepsRunningValues() const { return Style != 'G' && Style != 'T' && Style != 'B'; }
    // Whether the value-option box is shown and fed.
    bool Monitors() const { return Style == 'D' || Style == 'H'; }

    // The display opens on `valueText` (an unreadable text counts as 0): minimum, maximum and
    // previous value start there, the failures are cleared. Nothing for the other styles.
    void Open(const QString& valueText);

    // One cyclic value with the limit and "Absolut" in effect. False when the text is a time or
    // degree text not yet re-formatted, or no number: nothing changed.
    bool Update(const QString& valueText, int64_t limit, bool absolute, int64_t elapsedMs);

    // reset: every record unused and the count 0. Otherwise the next record is filled.
    void AddFailure(bool reset, int64_t value, int64_t difference, int64_t elapsedMs);

    // The read-only edit's text for the chosen value option; empty without one.
    QString OptionText() const;
};

// The failure list: columns, their captions with the sort mark, rows and comparison.
namespace DiffFailureList {
inline constexpr int kColumns = 5;
// Captions end in a blank, which is the place of the sort mark.
QStringList Captions();
inline constexpr std::array<int, kColumns> kColumnWidths = {70, 120, 148, 148, 148};
// Captions with the mark of the sorted column: "»" descending, "«" ascending.
QStringList MarkedCaptions(int sortColumn, bool descending);
// One row per used record from the first to the first unused one.
QList<QStringList> Rows(const TValueMonitor& monitor);
// <0, 0, >0 for rows a and b by `column` in ascending order.
int Compare(const QStringList& a, const QStringList& b, int column);
// Sorts stably by `column`, reversed when descending.
void Sort(QList<QStringList>& rows, int column, bool descending);
} // namespace DiffFailureList
