// HXR5SimFutex: waiting on a 32-bit word in shared memory until another
// process or thread changes it, and waking those waiters. Linux code in linux/.
#pragma once

#include <atomic>
#include <cstdint>

class HXR5SimFutex {
public:
    // How a wait ended: woken (or the word did not hold `expected`, or a
    // spurious wake-up), the time passed, or a signal came (a handler ran).
    enum class Outcome { Woken, TimedOut, Interrupted };

    // Returns when the word no longer holds `expected`, when woken, or after
    // timeoutNs (negative: no limit); callers recheck their condition.
    static Outcome Wait(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeoutNs);
    // The same, and also when `alsoWord`, a word of this process only, no
    // longer holds `alsoExpected` or is woken (WakeAllPrivate).
    static Outcome WaitEither(std::atomic<uint32_t>& word, uint32_t expected, const std::atomic<uint32_t>& alsoWord,
                              uint32_t alsoExpected, int64_t timeoutNs);
    // Wakes every waiter of the word, in every process.
    static void WakeAll(std::atomic<uint32_t>& word);
};
