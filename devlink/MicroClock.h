// Microsecond clock and waits of the communication thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <mutex>

// Microseconds of a monotonic clock.
int64_t MicroClock();

// Ends the waits of a link at once when raised from another thread (the link is being closed).
class TWaitStop {
public:
    void Raise();
    void Lower() { m_Raised.store(false); }
    bool Raised() const { return m_Raised.load(); }
    // Sleeps until the MicroClock deadline or until raised; true when raised.
    bool SleepUntil(int64_t deadlineUs);

private:
    std::atomic<bool> m_Raised{false};
    std::mutex m_Lock;
    std::condition_variable m_Wake;
};

// Waits until at least us microseconds have passed and returns the microseconds that did. Sleeps
// until shortly before the deadline and spins the rest, so the pacing holds without burning a core.
// A raised stop ends the wait early.
int64_t WaitMicroseconds(int64_t us, TWaitStop* stop = nullptr);

// The waits of the link as one seam, so that the pacing rules can be checked without waiting.
class TLinkClock {
public:
    virtual ~TLinkClock() = default;
    virtual int64_t Now() { return MicroClock(); }
    virtual void Wait(int64_t us, TWaitStop* stop = nullptr) { WaitMicroseconds(us, stop); }
    virtual void Sleep(int ms, TWaitStop* stop = nullptr);
    // The calendar time the firmware info block is dated with.
    virtual std::time_t WallClock() { return std::time(nullptr); }
    static TLinkClock& Real();
};
