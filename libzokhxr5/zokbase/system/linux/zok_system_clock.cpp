/*
 * Reads the monotonic clock as one nanosecond count and sleeps until a point on that same count,
 * so a deadline is an earlier reading plus an interval.
 */
#include "zok_system_clock.h"

#include <cerrno>
#include <ctime>

namespace {

constexpr int64_t kNanosecondsPerSecond = 1000000000;

}  // namespace

ZOKSystemClock& ZOKSystemClock::Instance() {
    // Never deleted, so code running during static destruction can still use it.
    static auto* clock = new ZOKSystemClock;
    return *clock;
}

bool ZOKSystemClock::ReadCounter(int64_t* counter) {
    struct timespec ts = {};
    if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0)
        return false;
    *counter = static_cast<int64_t>(ts.tv_sec) * kNanosecondsPerSecond + ts.tv_nsec;
    return true;
}

bool ZOKSystemClock::ReadFrequency(int64_t* frequency) {
    *frequency = kNanosecondsPerSecond;
    return true;
}

int64_t ZOKSystemClock::MonotonicNanoseconds() {
    int64_t now = 0;
    ReadCounter(&now);
    return now;
}

void ZOKSystemClock::SleepUntil(int64_t deadlineNanoseconds) {
    struct timespec deadline = {};
    deadline.tv_sec = static_cast<time_t>(deadlineNanoseconds / kNanosecondsPerSecond);
    // For example, 2500000000 splits into 2 s and 500000000 ns.
    deadline.tv_nsec = static_cast<long>(deadlineNanoseconds % kNanosecondsPerSecond);
    // The deadline is absolute, so a sleep cut short by a signal resumes without lengthening.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}
