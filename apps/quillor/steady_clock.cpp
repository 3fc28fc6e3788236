/*
 * Gives monotonic nanoseconds, fit for measuring intervals but not for dates.
 */
#include "steady_clock.h"

#include <chrono>

int64_t SteadyClock::nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
