// StopDeadline: a stop request ends the process within a bound, whatever
// holds up the orderly shutdown (a card call that waits on a lock another
// process holds, a driver that does not answer). A thread of its own waits
// for the request: the console's stop descriptor readable, or arm(). When
// the shutdown has not reached finish() within the limit, it runs the last
// words it was given and ends the process with exit code 1. Linux code in
// linux/. One per process: start() and finish() on the main thread.
#pragma once

#include <cstdint>
#include <functional>

class StopDeadline {
public:
    // From the stop request to the end of the process, milliseconds.
    static constexpr uint32_t kLimitMs = 800;

    // Watches `stopDescriptor` (-1: only arm() requests a stop). The last
    // words run on the deadline's thread just before the end; they must not
    // wait on what the application holds. False when the thread cannot start.
    static bool start(int stopDescriptor, std::function<void()> lastWords, uint32_t limitMs = kLimitMs);
    // A stop was requested by other means (the service's stop control); any
    // thread, not a signal handler.
    static void arm();
    // The application is gone and only the orderly end remains: the
    // deadline no longer applies and its thread ends. Idempotent.
    static void finish();
};
