// ZOKClock: where ZOKTime reads its counter and sleeps. The system clock serves
// unless another clock is installed with ZOKTime::SetClock (tests drive time so).
// A clock may be called from any thread at once.
#pragma once

#include <cstdint>

class ZOKClock {
public:
    virtual ~ZOKClock() = default;

    // The performance counter in counts of ReadFrequency; false when unreadable.
    virtual bool ReadCounter(int64_t* counter) = 0;
    // Counts per second; false when unknown.
    virtual bool ReadFrequency(int64_t* frequency) = 0;
    // The monotonic clock in nanoseconds.
    virtual int64_t MonotonicNanoseconds() = 0;
    // Returns once MonotonicNanoseconds has reached the deadline.
    virtual void SleepUntil(int64_t deadlineNanoseconds) = 0;
};
