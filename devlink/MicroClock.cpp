#include "devlink/MicroClock.h"

#include <chrono>
#include <thread>

int64_t MicroClock() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t WaitMicroseconds(int64_t us) {
    // The scheduler wakes a sleeper late by some tens of microseconds; the spin covers that.
    constexpr int64_t kSpinMargin = 200;
    const int64_t start = MicroClock();
    const int64_t deadline = start + us;
    const int64_t sleepUntil = deadline - kSpinMargin;
    int64_t now = start;
    if (sleepUntil > now)
        std::this_thread::sleep_for(std::chrono::microseconds(sleepUntil - now));
    do {
        now = MicroClock();
    } while (now < deadline);
    return now - start;
}

void TLinkClock::Sleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TLinkClock& TLinkClock::Real() {
    static TLinkClock clock;
    return clock;
}
