// SteadyClock: the daemon's monotonic time in nanoseconds, the base
// library's performance counter converted; the time base of its meters and
// timers. Only differences between readings mean anything.
#pragma once

#include <cstdint>

class SteadyClock {
public:
    static int64_t nowNs();
};
