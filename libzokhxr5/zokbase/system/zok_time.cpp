/*
 * Reads time and sleeps through one replaceable clock, falling back to the system clock while none
 * is installed. Counts become microseconds by way of the frequency, which is read once and kept in
 * two atomics that callers on different threads share. Replacing the clock clears the flag, so the
 * next caller asks the new clock.
 */
#include "zok_time.h"

#include <atomic>
#include <limits>

#include "zok_system_clock.h"

namespace {

// Null: the system clock.
std::atomic<ZOKClock*> gClock{nullptr};

// The kept frequency: valid once the flag is set (the value is stored first).
std::atomic<int64_t> gFrequency{0};
std::atomic<bool> gFrequencyKept{false};

ZOKClock& Clock() {
    ZOKClock* clock = gClock.load();
    return clock ? *clock : ZOKSystemClock::Instance();
}

}  // namespace

int64_t ZOKTime::GetSystemCounter() {
    int64_t counter = 0;
    if (!Clock().ReadCounter(&counter))
        return 0;
    return counter;
}

int64_t ZOKTime::GetSystemFrequency() {
    if (gFrequencyKept.load())
        return gFrequency.load();
    // Two first calls at once both ask and store the same value.
    int64_t frequency = 0;
    if (!Clock().ReadFrequency(&frequency))
        frequency = 0;
    // A failed read is kept too, as 0, and microseconds then read 0 until SetClock clears the
    // flag.
    gFrequency.store(frequency);
    gFrequencyKept.store(true);
    return frequency;
}

uint64_t ZOKTime::GetSystemMicroseconds() {
    const int64_t frequency = GetSystemFrequency();
    if (frequency == 0)
        return 0;
    const double micro = static_cast<double>(GetSystemCounter()) / static_cast<double>(frequency) * 1000000.0;
    if (!(micro > 0.0))
        return 0;
    // 2^64 as a double: casting this much or more to uint64_t is undefined, so the result
    // saturates.
    if (micro >= 18446744073709551616.0)
        return std::numeric_limits<uint64_t>::max();
    return static_cast<uint64_t>(micro);
}

void ZOKTime::Sleep(int32_t milliseconds) {
    if (milliseconds < 1)
        return;
    ZOKClock& clock = Clock();
    const int64_t now = clock.MonotonicNanoseconds();
    const int64_t span = static_cast<int64_t>(milliseconds) * 1000000;
    const int64_t latest = std::numeric_limits<int64_t>::max();
    // Testing against latest - span first keeps now + span from overflowing.
    clock.SleepUntil(now > latest - span ? latest : now + span);
}

ZOKClock* ZOKTime::SetClock(ZOKClock* clock) {
    ZOKClock* previous = gClock.exchange(clock);
    gFrequencyKept.store(false);
    return previous ? previous : &ZOKSystemClock::Instance();
}
