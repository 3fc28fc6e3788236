// Stopwatch: seconds on the steady clock since it was started (heartbeat
// supervision). Reads 0 until started; keeps its last reading when stopped.
#pragma once

#include <cstdint>

class Stopwatch {
public:
    void start();
    void start(int64_t nowNs);
    double elapsedSeconds();
    double elapsedSeconds(int64_t nowNs);
    void reset();

private:
    int64_t startNs = 0;
    bool running = false;
    double last = 0.0;         // seconds, the last value reported
    double accumulated = 0.0;  // seconds added to the running time
};
