#include "devlink/MicroClock.h"

#include <chrono>
#include <thread>

int64_t MicroClock() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void TWaitStop::Raise() {
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Raised.store(true);
    }
    m_Wake.notify_all();
}

bool TWaitStop::SleepUntil(int64_t deadlineUs) {
    std::unique_lock<std::mutex> lock(m_Lock);
    const auto deadline =
        std::chrono::steady_clock::time_point(std::chrono::microseconds(deadlineUs));
    m_Wake.wait_until(lock, deadline, [this] { return m_Raised.load(); });
    return m_Raised.load();
}

int64_t WaitMicroseconds(int64_t us, TWaitStop* stop) {
    // The scheduler wakes a sleeper late by some tens of microseconds; the spin covers that.
    constexpr int64_t kSpinMargin = 200;
    const int64_t start = MicroClock();
    const int64_t deadline = start + us;
    const int64_t sleepUntil = deadline - kSpinMargin;
    int64_t now = start;
    if (sleepUntil > now) {
        if (stop) {
            if (stop->SleepUntil(sleepUntil))
                return MicroClock() - start;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(sleepUntil - now));
        }
    }
    do {
        now = MicroClock();
    } while (now < deadline && !(stop && stop->Raised()));
    return now - start;
}

void TLinkClock::Sleep(int ms, TWaitStop* stop) {
    if (stop)
        stop->SleepUntil(MicroClock() + int64_t{ms} * 1000);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TLinkClock& TLinkClock::Real() {
    static TLinkClock clock;
    return clock;
}
