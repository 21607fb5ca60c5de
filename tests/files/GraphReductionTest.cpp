// The reduction the chart is handed: per pixel column the minimum and the maximum of the samples
// stay, in the order they occur, with the curve's ends; short ranges pass whole. And the hit test
// of a click on a column.
#include "app/files/GraphReduction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

TEST(GraphReductionTest, EveryColumnKeepsItsMinimumAndMaximum) {
    struct Case {
        int64_t First;
        int64_t Last;
        int Columns;
    };
    const Case cases[] = {
        {0, 999, 100},    // ten samples per column
        {1, 500000, 640}, // a full buffer on a plot 640 pixels wide (781 or 782 per column)
        {5, 1007, 333},   // columns of uneven width
        {0, 200, 100},    // just above two per column
    };
    std::mt19937 random(42);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.First << ".." << c.Last << " in " << c.Columns);
        std::vector<int32_t> samples(size_t(c.Last + 1));
        std::uniform_int_distribution<int32_t> value(-100000, 100000);
        for (auto& s : samples)
            s = value(random);
        auto valueAt = [&](int64_t i) { return samples[size_t(i)]; };
        const QList<QPointF> points = ReduceToColumns(c.First, c.Last, c.Columns, valueAt);

        ASSERT_LE(points.size(), 2 * c.Columns + 2);
        EXPECT_EQ(points.front().x(), double(c.First));
        EXPECT_EQ(points.back().x(), double(c.Last));
        for (qsizetype i = 1; i < points.size(); ++i)
            ASSERT_LT(points[i - 1].x(), points[i].x()) << "points run forward in time";
        for (const QPointF& p : points)
            ASSERT_EQ(p.y(), double(samples[size_t(p.x())])) << "a point is a real sample";
        for (int column = 0; column < c.Columns; ++column) {
            const SampleColumn range = ColumnOfRange(c.First, c.Last, c.Columns, column);
            ASSERT_LE(range.Lo, range.Hi);
            int32_t lo = INT32_MAX;
            int32_t hi = INT32_MIN;
            for (int64_t i = range.Lo; i <= range.Hi; ++i) {
                lo = std::min(lo, samples[size_t(i)]);
                hi = std::max(hi, samples[size_t(i)]);
            }
            bool hasLo = false;
            bool hasHi = false;
            for (const QPointF& p : points) {
                if (p.x() < double(range.Lo) || p.x() > double(range.Hi))
                    continue;
                hasLo = hasLo || p.y() == double(lo);
                hasHi = hasHi || p.y() == double(hi);
            }
            ASSERT_TRUE(hasLo && hasHi) << "column " << column;
        }
    }
}

TEST(GraphReductionTest, ShortRangesPassWholeAndEmptyRangesGiveNothing) {
    auto valueAt = [](int64_t i) { return int32_t(i * 3); };
    const QList<QPointF> whole = ReduceToColumns(10, 209, 100, valueAt);
    ASSERT_EQ(whole.size(), 200);
    EXPECT_EQ(whole[7], QPointF(17, 51));
    EXPECT_TRUE(ReduceToColumns(10, 9, 100, valueAt).isEmpty());
    EXPECT_EQ(ReduceToColumns(4, 4, 0, valueAt), QList<QPointF>{QPointF(4, 12)});
}

TEST(GraphReductionTest, AFlatColumnGivesOnePointAndASpikeIsKept) {
    // A flat line with one spike of one sample among 100,000: the chart must still show it.
    auto valueAt = [](int64_t i) { return i == 54321 ? 1000 : 7; };
    const QList<QPointF> points = ReduceToColumns(0, 99999, 50, valueAt);
    EXPECT_LE(points.size(), 52);
    EXPECT_TRUE(points.contains(QPointF(54321, 1000)));
}

TEST(GraphReductionTest, NearestSampleHitsOnlyWithinTheTolerance) {
    const std::vector<int32_t> samples = {0, 10, 50, 12, -40};
    auto valueAt = [&](int64_t i) { return samples[size_t(i)]; };
    struct Case {
        double Value;
        double Tolerance;
        std::optional<int64_t> Expected;
    };
    const Case cases[] = {
        {11, 5, 1},            // nearest of 10 and 12
        {48, 5, 2},            // the peak
        {30, 5, std::nullopt}, // beside the curve
        {-38, 2, 4},
        {-38, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NearestSample(0, 4, c.Value, c.Tolerance, valueAt), c.Expected) << c.Value;
}

} // namespace
