/*
 * Works out expiry on demand from stored start and end times: nothing runs in the background, and
 * expired() merely compares elapsedMs() with the period.
 */
#include "interval_timer.h"

#include "steady_clock.h"

IntervalTimer::IntervalTimer(uint32_t periodMs) : periodMs(periodMs), elapsedAfterEnd(periodMs) {}

void IntervalTimer::start() { start(SteadyClock::nowNs()); }

void IntervalTimer::start(int64_t nowNs) {
    if (running || periodMs == 0)
        return;
    startNs = nowNs;
    endNs = nowNs + static_cast<int64_t>(periodMs) * 1000000;
    elapsedAfterEnd = periodMs;
    running = true;
}

void IntervalTimer::restart() { restart(SteadyClock::nowNs()); }

void IntervalTimer::restart(int64_t nowNs) {
    // Without this, start() would return early on a running timer. With a period of 0 the timer
    // stays stopped.
    running = false;
    start(nowNs);
}

void IntervalTimer::restart(uint32_t newPeriodMs, int64_t nowNs) {
    periodMs = newPeriodMs;
    restart(nowNs);
}

uint32_t IntervalTimer::elapsedMs(int64_t nowNs) const {
    if (!running)
        return 0;
    if (nowNs >= endNs)
        return elapsedAfterEnd;
    return static_cast<uint32_t>((nowNs - startNs) / 1000000);
}

bool IntervalTimer::expired() const { return expired(SteadyClock::nowNs()); }

// A stopped timer has 0 elapsed, so a period of 2000 gives false and a period of 0 gives true.
bool IntervalTimer::expired(int64_t nowNs) const { return elapsedMs(nowNs) >= periodMs; }
