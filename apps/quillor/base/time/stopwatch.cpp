/*
 * Derives elapsed time from a stored start and remembers each reading in last.
 */
#include "stopwatch.h"

#include "steady_clock.h"

void Stopwatch::start() { start(SteadyClock::nowNs()); }

void Stopwatch::start(int64_t nowNs) {
    startNs = nowNs;
    accumulated = 0.0;
    running = true;
}

// A stopped watch returns last without reading the clock.
double Stopwatch::elapsedSeconds() { return running ? elapsedSeconds(SteadyClock::nowNs()) : last; }

double Stopwatch::elapsedSeconds(int64_t nowNs) {
    if (running)
        last = static_cast<double>(nowNs - startNs) / 1e9 + accumulated;
    return last;
}

void Stopwatch::reset() {
    running = false;
    last = 0.0;
    accumulated = 0.0;
}
