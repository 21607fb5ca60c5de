#include "app/files/ValueMonitor.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Opens the monitor in the decimal style and feeds the value texts one tick each, 100 ms apart.
TValueMonitor Feed(const std::vector<QString>& values, int64_t limit, bool absolute,
                   int32_t style = 'D') {
    TValueMonitor monitor;
    monitor.Style = style;
    monitor.Open(QStringLiteral("0"));
    int64_t time = 0;
    for (const QString& value : values)
        monitor.Update(value, limit, absolute, time += 100);
    return monitor;
}

TEST(ValueMonitorTest, DifferenceFailuresFollowTheLimitAndItsSign) {
    struct Case {
        const char* Name;
        int64_t Limit;
        bool Absolute;
        std::vector<int64_t> FailedDifferences;
    };
    // 100, 115, 105: the differences +15 and -10.
    const Case cases[] = {
        {"positive limit", 10, false, {15}},
        {"positive limit, absolute", 10, true, {15}},
        {"absolute catches the falling step too", 9, true, {15, -10}},
        {"-10 is not below -10", -10, false, {}},
        {"negative limit", -5, false, {-10}},
        {"no limit", 0, true, {}},
    };
    for (const Case& c : cases) {
        const TValueMonitor monitor = Feed({"100", "115", "105"}, c.Limit, c.Absolute);
        std::vector<int64_t> failed;
        for (int i = 0; i < monitor.FailureCount; ++i)
            failed.push_back(monitor.Failures[i].Difference);
        EXPECT_EQ(failed, c.FailedDifferences) << c.Name;
        EXPECT_EQ(monitor.Min, 100) << c.Name;
        EXPECT_EQ(monitor.Max, 115) << c.Name;
        EXPECT_EQ(monitor.Diff, -10) << c.Name;
        EXPECT_EQ(monitor.Last, 105) << c.Name;
    }
}

TEST(ValueMonitorTest, FirstNonZeroValueStartsMinimumMaximumAndPrevious) {
    // Opened on "0": the first real value is no jump from 0, so no failure with a small limit.
    TValueMonitor monitor = Feed({"0", "5000", "5001"}, 1, true);
    EXPECT_EQ(monitor.Min, 5000);
    EXPECT_EQ(monitor.Max, 5001);
    EXPECT_EQ(monitor.Diff, 1);
    EXPECT_EQ(monitor.FailureCount, 0);

    // A negative start works the same way; minimum and maximum then run apart.
    monitor = Feed({"-20", "-30", "0x10"}, 0, false);
    EXPECT_EQ(monitor.Min, -30);
    EXPECT_EQ(monitor.Max, 16);
    EXPECT_EQ(monitor.Last, 16);
}

TEST(ValueMonitorTest, TextsThatAreNoNumberLeaveEverythingAsItWas) {
    TValueMonitor monitor = Feed({"200"}, 1, true);
    for (const char* text : {"12:30:00", "45\xC2\xB0", "1,5", "", "abc", "$10"}) {
        EXPECT_FALSE(monitor.Update(QString::fromUtf8(text), 1, true, 5000)) << text;
        EXPECT_EQ(monitor.Last, 200) << text;
        EXPECT_EQ(monitor.FailureCount, 0) << text;
    }
}

TEST(ValueMonitorTest, AbsoluteDifferenceSaturatesInsteadOfTurningNegative) {
    // From the most negative value to 0, then a step of 2^32: the differences do not fit 64 bits;
    // their magnitudes are huge and must count as failures against any positive limit. Cut to 32
    // bits, or negated at the most negative value, they would look small or negative and slip
    // through.
    const int64_t min = std::numeric_limits<int64_t>::min();
    TValueMonitor monitor;
    monitor.Style = 'D';
    monitor.Open(QStringLiteral("0"));
    monitor.Update(QString::number(min), 1, true, 0);
    monitor.Update(QStringLiteral("0"), 1, true, 10); // difference -INT64_MIN: wraps to INT64_MIN
    monitor.Update(QStringLiteral("4294967296"), 1, true, 20); // 2^32: 0 in its low 32 bits
    ASSERT_EQ(monitor.FailureCount, 2);
    EXPECT_EQ(monitor.Failures[0].Difference, min);
    EXPECT_EQ(monitor.Failures[1].Difference, 4294967296);
    // The list still shows the previous value exactly.
    const QList<QStringList> rows = DiffFailureList::Rows(monitor);
    EXPECT_EQ(rows[0][2], QString::number(min));
    EXPECT_EQ(rows[0][3], "0");
}

TEST(ValueMonitorTest, OptionTextShowsTheChosenValueInTheChosenStyle) {
    TValueMonitor monitor = Feed({"-5", "300"}, 0, false);
    monitor.Format = 'X';
    EXPECT_EQ(monitor.OptionText(), "-5");
    monitor.Format = 'Y';
    monitor.Style = 'H';
    EXPECT_EQ(monitor.OptionText(), "0x0000012C");
    monitor.Format = 'Z';
    EXPECT_EQ(monitor.OptionText(), "0x00000131");
    monitor.Format = 'X';
    EXPECT_EQ(monitor.OptionText(), "0xFFFFFFFFFFFFFFFB");
    monitor.Format = 0;
    EXPECT_EQ(monitor.OptionText(), "");
}

TEST(ValueMonitorTest, OpeningClearsRecordsOnlyForStylesThatKeepRunningValues) {
    TValueMonitor monitor = Feed({"1", "50"}, 10, false);
    ASSERT_EQ(monitor.FailureCount, 1);
    monitor.Style = 'T';
    monitor.Open(QStringLiteral("0"));
    EXPECT_EQ(monitor.FailureCount, 1);
    EXPECT_EQ(monitor.Max, 50);
    monitor.Style = 0;
    monitor.Open(QStringLiteral("7"));
    EXPECT_EQ(monitor.FailureCount, 0);
    EXPECT_FALSE(monitor.Failures[0].Used);
    EXPECT_EQ(monitor.Min, 7);
    EXPECT_EQ(monitor.Max, 7);
}

TEST(ValueMonitorTest, FailuresBeyondTheLastRecordOverwriteIt) {
    TValueMonitor monitor;
    monitor.Style = 'D';
    monitor.Open(QStringLiteral("0"));
    for (int n = 1; n <= 1002; ++n)
        monitor.AddFailure(false, n, n, n);
    EXPECT_EQ(monitor.FailureCount, 1000);
    const QList<QStringList> rows = DiffFailureList::Rows(monitor);
    ASSERT_EQ(rows.size(), 1001);
    EXPECT_EQ(rows[999][0], "1000");
    EXPECT_EQ(rows[999][3], "1000");
    // Failure 1002 has replaced failure 1001.
    EXPECT_EQ(rows[1000][0], "1001");
    EXPECT_EQ(rows[1000][3], "1002");
}

TEST(ValueMonitorTest, ListRowsCarryTimeStampsAndPreviousValues) {
    TValueMonitor monitor;
    monitor.Style = 'D';
    monitor.Open(QStringLiteral("0"));
    // 25 h 3 min 4.005 s after the cyclic mode began: the hours wrap.
    monitor.AddFailure(false, 40, -60, ((25 * 60 + 3) * 60 + 4) * 1000 + 5);
    const QList<QStringList> rows = DiffFailureList::Rows(monitor);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (QStringList{"1", "01:03:04,005", "100", "40", "-60"}));
}

TEST(ValueMonitorTest, SortingByEachColumnAndTheMarkOfItsCaption) {
    QList<QStringList> rows = {{"1", "00:00:01,000", "5", "15", "10"},
                               {"2", "00:00:00,500", "15", "-985", "-1000"},
                               {"10", "00:00:02,000", "-985", "15", "1000"}};
    const auto column = [&](int c) {
        QStringList values;
        for (const QStringList& row : rows)
            values << row[c];
        return values;
    };
    // Numbers compare as numbers ("10" after "2"), the time stamp as text.
    DiffFailureList::Sort(rows, 0, true);
    EXPECT_EQ(column(0), (QStringList{"10", "2", "1"}));
    DiffFailureList::Sort(rows, 4, true);
    EXPECT_EQ(column(4), (QStringList{"1000", "10", "-1000"}));
    DiffFailureList::Sort(rows, 4, false);
    EXPECT_EQ(column(4), (QStringList{"-1000", "10", "1000"}));
    DiffFailureList::Sort(rows, 1, false);
    EXPECT_EQ(column(0), (QStringList{"2", "1", "10"}));
    // Equal values keep their order.
    DiffFailureList::Sort(rows, 3, false);
    EXPECT_EQ(column(0), (QStringList{"2", "1", "10"}));

    const QStringList descending = DiffFailureList::MarkedCaptions(4, true);
    EXPECT_EQ(descending[4], QStringLiteral("Difference  ") + QChar(0xBB));
    EXPECT_EQ(descending[0], "Fail-No  ");
    const QStringList ascending = DiffFailureList::MarkedCaptions(4, false);
    EXPECT_EQ(ascending[4], QStringLiteral("Difference  ") + QChar(0xAB));
}

TEST(ValueMonitorTest, ThresholdTexts) {
    struct Case {
        const char* Text;
        int64_t Limit;
    };
    const Case cases[] = {
        {"", 0},
        {"0x", 0},
        {"-", 0},
        {"abc", 0},
        {"12a", 0},
        {"0x10", 16},
        {"10", 10},
        {"-25", -25},
        {"0xFFFFFFFF", -1},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483648", -2147483648LL},
        {"0xG1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadDiffThreshold(QString::fromLatin1(c.Text)), c.Limit) << c.Text;
}

TEST(ValueMonitorTest, LedTextIsCentredInSixteenDigits) {
    EXPECT_EQ(CentreLedText("1234"), "      1234");
    EXPECT_EQ(CentreLedText("12345"), "     12345");
    EXPECT_EQ(CentreLedText("0123456789ABCDEF"), "0123456789ABCDEF");
    EXPECT_EQ(CentreLedText("0123456789ABCDEFG"), "0123456789ABCDEFG");
}

} // namespace
