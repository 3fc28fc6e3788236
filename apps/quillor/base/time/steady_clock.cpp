/*
 * Converts ticks to nanoseconds and nanosecond gaps to millisecond waits.
 */
#include "steady_clock.h"

#include "zok_time.h"

int64_t SteadyClock::nowNs() {
    constexpr int64_t kNsPerSecond = 1000000000;
    const int64_t counter = ZOKTime::GetSystemCounter();
    const int64_t frequency = ZOKTime::GetSystemFrequency();
    // One tick is 100 ns here, so a multiplication is enough.
    if (frequency == 10000000)
        return counter * 100;
    if (frequency <= 0)
        return 0;
    // Split so that counter * 1e9 cannot overflow.
    return (counter / frequency) * kNsPerSecond + (counter % frequency) * kNsPerSecond / frequency;
}

int64_t SteadyClock::msUntil(int64_t atNs, int64_t nowNs) {
    constexpr int64_t kNsPerMs = 1000000;
    // Adding one less than a millisecond rounds up: 1000001 ns ahead gives 2.
    return atNs <= nowNs ? 0 : (atNs - nowNs + kNsPerMs - 1) / kNsPerMs;
}
