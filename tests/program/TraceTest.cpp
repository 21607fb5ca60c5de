#include "app/program/Trace.h"
#include "app/program/Main.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class ClockScope {
public:
    explicit ClockScope(Clock* clock) { SetAppClock(clock); }
    ~ClockScope() { SetAppClock(nullptr); }
};

TEST(Trace, FirstLineIsTheTimeOfDayLaterLinesTheElapsedTime) {
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7, 42)));
    const ClockScope scope(&clock);
    StartTrace();
    clock.Advance(1234ms);
    TraceStep(QStringLiteral("Startup Application"));
    clock.Advance(1h + 2min + 3s + 4ms);
    TraceStep(QStringLiteral("Startup Create Forms"));

    ASSERT_EQ(TraceList().size(), 3);
    EXPECT_EQ(TraceList()[0], QStringLiteral("09:05:07.042  = Start-Time"));
    EXPECT_EQ(TraceList()[1], QStringLiteral("00:00:01.234  = Startup Application"));
    EXPECT_EQ(TraceList()[2], QStringLiteral("01:02:04.238  = Startup Create Forms"));
}

TEST(Trace, ARunPastMidnightKeepsCountingUp) {
    ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(23, 59, 0)));
    const ClockScope scope(&clock);
    StartTrace();
    clock.Advance(2min);
    TraceStep(QStringLiteral("after midnight"));
    clock.Advance(25h);
    TraceStep(QStringLiteral("next day"));
    EXPECT_EQ(TraceList()[1], QStringLiteral("00:02:00.000  = after midnight"));
    EXPECT_EQ(TraceList()[2], QStringLiteral("25:02:00.000  = next day"));
}

TEST(Trace, StartingAgainBeginsANewList) {
    StartTrace();
    TraceStep(QStringLiteral("a"));
    StartTrace();
    ASSERT_EQ(TraceList().size(), 1);
    EXPECT_TRUE(TraceList()[0].endsWith(QLatin1String("  = Start-Time")));
}

TEST(Trace, DateTimeDifferenceIsAMinusB) {
    const Clock::TimePoint b{10s};
    EXPECT_EQ(DateTimeDifference(b + 1500ms, b), 1500ms);
    EXPECT_EQ(DateTimeDifference(b, b + 1500ms), -1500ms);
}

TEST(BusyWait, ReturnsOnlyAfterTheGivenTimeOnTheCounter) {
    const double start = TMain::CounterSeconds();
    TMain::BusyWait(0.5);
    EXPECT_GE(TMain::CounterSeconds() - start, 0.5);
}

TEST(BusyWait, FollowsTheInstalledClock) {
    ManualClock clock;
    const ClockScope scope(&clock);
    const double start = TMain::CounterSeconds();
    TMain::BusyWait(3.0);
    EXPECT_GE(TMain::CounterSeconds() - start, 3.0);
    EXPECT_LT(TMain::CounterSeconds() - start, 3.001);
}

} // namespace
