#include "platform/Clock.h"

#include <thread>

namespace {
Clock* Installed = nullptr;
} // namespace

Clock::TimePoint SystemClock::Now() const {
    return std::chrono::steady_clock::now();
}

QDateTime SystemClock::CurrentDateTime() const {
    return QDateTime::currentDateTime();
}

void SystemClock::Sleep(std::chrono::microseconds duration) {
    const auto deadline = std::chrono::steady_clock::now() + duration;
    const auto coarse = deadline - std::chrono::microseconds(200);
    if (std::chrono::steady_clock::now() < coarse)
        std::this_thread::sleep_until(coarse);
    while (std::chrono::steady_clock::now() < deadline) {
    }
}

ManualClock::ManualClock(QDateTime start) : Start(std::move(start)) {}

QDateTime ManualClock::CurrentDateTime() const {
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Monotonic.time_since_epoch());
    return Start.addMSecs(elapsed.count());
}

Clock& AppClock() {
    static SystemClock system;
    return Installed ? *Installed : system;
}

void SetAppClock(Clock* clock) {
    Installed = clock;
}
