// The program's clock, injectable so that tests decide what time it is.
#pragma once

#include <QDateTime>
#include <chrono>

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    // Monotonic time, for durations and time-outs.
    virtual TimePoint Now() const = 0;
    // Wall-clock time, for time stamps shown or written.
    virtual QDateTime CurrentDateTime() const = 0;
    // Waits `duration`; a test clock only moves on.
    virtual void Sleep(std::chrono::microseconds duration) = 0;
};

class SystemClock : public Clock {
public:
    TimePoint Now() const override;
    QDateTime CurrentDateTime() const override;
    // Sleeps until about 0.2 ms before the deadline, then spins: exact without burning a core.
    void Sleep(std::chrono::microseconds duration) override;
};

class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
    TimePoint Now() const override { return Monotonic; }
    QDateTime CurrentDateTime() const override;
    void Sleep(std::chrono::microseconds duration) override { Advance(duration); }
    void Advance(std::chrono::microseconds duration) { Monotonic += duration; }

private:
    TimePoint Monotonic{};
    QDateTime Start;
};

// The clock in use: the system clock unless a test installed another.
Clock& AppClock();
// Installs `clock` (not owned; nullptr restores the system clock).
void SetAppClock(Clock* clock);
