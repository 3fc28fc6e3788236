// ZOKTime: the performance counter, its frequency, microseconds since an
// arbitrary start, and sleeping. All static and safe from any thread; the
// clock behind them can be replaced (SetClock) so tests can drive time.
#pragma once

#include <cstdint>

class ZOKClock;

class ZOKTime {
public:
    // The performance counter; 0 when the clock cannot be read.
    static int64_t GetSystemCounter();
    // Counts per second, asked of the clock once and then kept.
    static int64_t GetSystemFrequency();
    // Counter / frequency x 1,000,000, truncated; 0 when the frequency is 0.
    static uint64_t GetSystemMicroseconds();
    // Sleeps until the monotonic clock reaches now + milliseconds; returns at
    // once for a value below 1.
    static void Sleep(int32_t milliseconds);

    // Installs the clock (null restores the system clock), forgets the kept
    // frequency and returns the clock that was installed. The clock must live
    // until it is replaced.
    static ZOKClock* SetClock(ZOKClock* clock);
};
