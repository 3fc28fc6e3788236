// SteadyClock: the daemon's monotonic time in nanoseconds, the base
// library's performance counter converted; the time base of its meters and
// timers. Only differences between readings mean anything.
#pragma once

#include <cstdint>

class SteadyClock {
public:
    static int64_t nowNs();
    // Whole milliseconds from `nowNs` until `atNs`, rounded up, so that a
    // wait of that long ends at or after it; 0 once it has come.
    static int64_t msUntil(int64_t atNs, int64_t nowNs);
};
