#include "app/files/ValueMonitor.h"

#include "platform/NumberText.h"

#include <algorithm>
#include <limits>

namespace {

// The magnitude of a difference; the most negative one has no positive twin and counts as the
// largest positive value instead of wrapping back to a negative number.
int64_t SaturatingAbs(int64_t value) {
    if (value == std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::max();
    return value < 0 ? -value : value;
}

// Two's-complement difference: the list shows the previous value as value - difference, which
// gives it back exactly also where the difference does not fit.
int64_t WrappingDifference(int64_t a, int64_t b) {
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

QString HexText(int64_t value) {
    return QStringLiteral("0x") +
           QStringLiteral("%1").arg(static_cast<uint64_t>(value), 8, 16, QChar(u'0')).toUpper();
}

int CompareNumbers(int64_t a, int64_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int64_t ReadDiffThreshold(const QString& text) {
    if (text.isEmpty())
        return 0;
    if (text.startsWith(QLatin1String("0x")) && text.size() <= 2)
        return 0;
    if (text == QLatin1String("-"))
        return 0;
    const auto parsed = ParseInt32(text);
    return parsed.ok() ? static_cast<int64_t>(parsed.Value) : 0;
}

std::optional<int64_t> ReadDisplayValue(const QString& text) {
    // Only the row's own forms: decimal, or "0x" hexadecimal; no "$", no blanks around it.
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u'$'))
        return std::nullopt;
    const auto parsed = ParseInt64(trimmed);
    if (!parsed.ok())
        return std::nullopt;
    return parsed.Value;
}

QString CentreLedText(const QString& text) {
    const qsizetype blanks = (16 - text.size()) / 2;
    return blanks > 0 ? QString(blanks, u' ') + text : text;
}

QString DiffFailureTimeText(int64_t milliseconds) {
    if (milliseconds < 0)
        milliseconds = 0;
    const int64_t ms = milliseconds % 1000;
    const int64_t seconds = milliseconds / 1000;
    const auto two = [](int64_t n) { return QStringLiteral("%1").arg(n, 2, 10, QChar(u'0')); };
    return two((seconds / 3600) % 24) + u':' + two((seconds / 60) % 60) + u':' + two(seconds % 60) +
           u',' + QStringLiteral("%1").arg(ms, 3, 10, QChar(u'0'));
}

void TValueMonitor::Open(const QString& valueText) {
    if (!KeepsRunningValues())
        return;
    const int64_t n = ReadDisplayValue(valueText).value_or(0);
    Min = Max = Last = n;
    Diff = 0;
    AddFailure(true, 0, 0, 0);
}

bool TValueMonitor::Update(const QString& valueText, int64_t limit, bool absolute,
                           int64_t elapsedMs) {
    if (valueText.contains(u':') || valueText.contains(QChar(0xB0)))
        return false;
    const auto read = ReadDisplayValue(valueText);
    if (!read)
        return false;
    const int64_t n = *read;
    if (Min == 0 && Max == 0 && n != 0)
        Min = Max = Last = n;
    if (n <= Min)
        Min = n;
    if (n >= Max)
        Max = n;
    if (n != Last) {
        Diff = WrappingDifference(n, Last);
        Last = n;
        if (limit != 0) {
            Limit = limit;
            bool failure = false;
            if (absolute)
                failure = SaturatingAbs(Diff) > Limit;
            else if (Limit > 0)
                failure = Diff > Limit;
            else
                failure = Diff < Limit;
            if (failure)
                AddFailure(false, n, Diff, elapsedMs);
        }
    }
    return true;
}

void TValueMonitor::AddFailure(bool reset, int64_t value, int64_t difference, int64_t elapsedMs) {
    if (reset) {
        for (DiffFailureRecord& record : Failures)
            record.Used = false;
        FailureCount = 0;
        return;
    }
    DiffFailureRecord& record = Failures[static_cast<size_t>(FailureCount)];
    record.Used = true;
    record.Difference = difference;
    record.Value = value;
    record.TimeMs = elapsedMs;
    if (FailureCount < kDiffFailureLastIndex)
        ++FailureCount;
}

QString TValueMonitor::OptionText() const {
    int64_t shown = 0;
    switch (Format) {
    case 'X':
        shown = Min;
        break;
    case 'Y':
        shown = Max;
        break;
    case 'Z':
        shown = Diff;
        break;
    default:
        return {};
    }
    if (Style == 'H')
        return HexText(shown);
    return QString::number(shown);
}

namespace DiffFailureList {

QStringList Captions() {
    return {QStringLiteral("Fail-No  "), QStringLiteral("Time-Stamp  "),
            QStringLiteral("Last Value  "), QStringLiteral("Actual Value  "),
            QStringLiteral("Difference   ")};
}

QStringList MarkedCaptions(int sortColumn, bool descending) {
    QStringList captions = Captions();
    for (int column = 0; column < captions.size(); ++column) {
        QString& caption = captions[column];
        caption[caption.size() - 1] =
            column == sortColumn ? QChar(descending ? 0xBB : 0xAB) : QChar(u' ');
    }
    return captions;
}

QList<QStringList> Rows(const TValueMonitor& monitor) {
    QList<QStringList> rows;
    for (int32_t index = 0; index < kDiffFailureRecords; ++index) {
        const DiffFailureRecord& record = monitor.Failures[static_cast<size_t>(index)];
        if (!record.Used)
            break;
        rows.append({QString::number(index + 1), DiffFailureTimeText(record.TimeMs),
                     QString::number(WrappingDifference(record.Value, record.Difference)),
                     QString::number(record.Value), QString::number(record.Difference)});
    }
    return rows;
}

int Compare(const QStringList& a, const QStringList& b, int column) {
    const QString left = a.value(column);
    const QString right = b.value(column);
    if (column == 1)
        return std::clamp(left.compare(right, Qt::CaseInsensitive), -1, 1);
    // A cell that is no number (there is none in the list's own rows) sorts as 0.
    return CompareNumbers(StrToInt64Def(left, 0), StrToInt64Def(right, 0));
}

void Sort(QList<QStringList>& rows, int column, bool descending) {
    std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& a, const QStringList& b) {
        const int order = Compare(a, b, column);
        return descending ? order > 0 : order < 0;
    });
}

} // namespace DiffFailureList
