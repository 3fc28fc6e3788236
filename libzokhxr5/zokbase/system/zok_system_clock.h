// ZOKSystemClock: the operating system's monotonic clock as a ZOKClock; its
// counter counts nanoseconds. One process-wide instance, never destroyed.
#pragma once

#include "zok_clock.h"

class ZOKSystemClock : public ZOKClock {
public:
    static ZOKSystemClock& Instance();

    bool ReadCounter(int64_t* counter) override;
    bool ReadFrequency(int64_t* frequency) override;
    int64_t MonotonicNanoseconds() override;
    void SleepUntil(int64_t deadlineNanoseconds) override;

private:
    ZOKSystemClock() = default;
};
