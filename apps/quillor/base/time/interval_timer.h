// IntervalTimer: runs out a fixed number of milliseconds after it was
// started (ping and statistics periods, the card refresh). A stopped timer
// is expired only when its period is 0. One thread.
#pragma once

#include <cstdint>

class IntervalTimer {
public:
    explicit IntervalTimer(uint32_t periodMs);

    // Does nothing while running or when the period is 0.
    void start();
    void start(int64_t nowNs);
    // Starts afresh from now, also when running.
    void restart();
    void restart(int64_t nowNs);
    // With a new period.
    void restart(uint32_t newPeriodMs, int64_t nowNs);
    bool expired() const;
    bool expired(int64_t nowNs) const;
    void stop() { running = false; }

    // Milliseconds since the start, the period once the end has passed, 0
    // while stopped.
    uint32_t elapsedMs(int64_t nowNs) const;
    bool isRunning() const { return running; }
    uint32_t getPeriod() const { return periodMs; }

private:
    bool running = false;
    uint32_t periodMs;
    int64_t startNs = 0;
    int64_t endNs = 0;         // startNs + periodMs
    uint32_t elapsedAfterEnd;  // milliseconds reported once the end has passed
};
