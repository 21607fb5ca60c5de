// Microsecond clock and waits of the communication thread.
#pragma once

#include <cstdint>

// Microseconds of a monotonic clock.
int64_t MicroClock();
// Waits until at least us microseconds have passed and returns the microseconds that did. Sleeps
// until shortly before the deadline and spins the rest, so the pacing holds without burning a core.
int64_t WaitMicroseconds(int64_t us);

// The waits of the link as one seam, so that the pacing rules can be checked without waiting.
class TLinkClock {
public:
    virtual ~TLinkClock() = default;
    virtual int64_t Now() { return MicroClock(); }
    virtual void Wait(int64_t us) { WaitMicroseconds(us); }
    virtual void Sleep(int ms);
    static TLinkClock& Real();
};
