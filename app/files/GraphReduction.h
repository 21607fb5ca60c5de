// What the chart is handed of a recorded curve: at most a minimum and a maximum for each pixel
// column of the plot, so that drawing costs the same for a hundred samples as for half a million,
// while every peak stays visible. The full samples stay in the recording store; statistics, hit
// tests and exports read them there.
#pragma once

#include <QList>
#include <QPointF>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

// Sample indexes `Lo`..`Hi` that fall into one pixel column.
struct SampleColumn {
    int64_t Lo = 0;
    int64_t Hi = -1;
};

// Column `column` of `columns` over the samples `first`..`last`: the columns split the range
// evenly, each holding at least one sample when there are more samples than columns.
SampleColumn ColumnOfRange(int64_t first, int64_t last, int columns, int column);

// The points of samples `first`..`last` (x = sample index, y = valueAt(index)) for a plot
// `columns` pixels wide: every sample when there are at most two per column, otherwise per column
// its minimum and its maximum in the order they occur. The first and the last sample always stand.
template <class ValueAt>
QList<QPointF> ReduceToColumns(int64_t first, int64_t last, int columns, ValueAt valueAt) {
    QList<QPointF> points;
    if (last < first)
        return points;
    columns = std::max(columns, 1);
    const int64_t count = last - first + 1;
    if (count <= 2 * int64_t(columns)) {
        points.reserve(count);
        for (int64_t i = first; i <= last; ++i)
            points.append(QPointF(double(i), double(valueAt(i))));
        return points;
    }
    points.reserve(2 * columns);
    for (int column = 0; column < columns; ++column) {
        const SampleColumn c = ColumnOfRange(first, last, columns, column);
        int64_t minIndex = c.Lo;
        int64_t maxIndex = c.Lo;
        auto minValue = valueAt(c.Lo);
        auto maxValue = minValue;
        for (int64_t i = c.Lo + 1; i <= c.Hi; ++i) {
            const auto v = valueAt(i);
            if (v < minValue) {
                minValue = v;
                minIndex = i;
            } else if (v > maxValue) {
                maxValue = v;
                maxIndex = i;
            }
        }
        // The first and last sample of the whole range keep the curve's ends where they are.
        if (column == 0 && minIndex != c.Lo && maxIndex != c.Lo)
            points.append(QPointF(double(c.Lo), double(valueAt(c.Lo))));
        const int64_t a = std::min(minIndex, maxIndex);
        const int64_t b = std::max(minIndex, maxIndex);
        points.append(QPointF(double(a), double(valueAt(a))));
        if (b != a)
            points.append(QPointF(double(b), double(valueAt(b))));
        if (column == columns - 1 && b != c.Hi)
            points.append(QPointF(double(c.Hi), double(valueAt(c.Hi))));
    }
    return points;
}

// The sample of `lo`..`hi` whose value lies nearest `value`, when it lies within `tolerance`:
// what a click at that height on that column of the curve hits.
template <class ValueAt>
std::optional<int64_t> NearestSample(int64_t lo, int64_t hi, double value, double tolerance,
                                     ValueAt valueAt) {
    std::optional<int64_t> best;
    double bestDistance = tolerance;
    for (int64_t i = lo; i <= hi; ++i) {
        const double distance = std::abs(double(valueAt(i)) - value);
        if (best ? distance < bestDistance : distance <= tolerance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}
