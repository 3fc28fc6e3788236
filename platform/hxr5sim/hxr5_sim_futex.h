// HXR5SimFutex: waiting on a 32-bit word in shared memory until another
// process or thread changes it, and waking those waiters. Linux code in linux/.
#pragma once

#include <atomic>
#include <cstdint>

class HXR5SimFutex {
public:
    // Returns when the word no longer holds `expected`, when woken, or after
    // timeoutNs (negative: no limit); callers recheck their condition.
    static void Wait(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeoutNs);
    // Wakes every waiter of the word, in every process.
    static void WakeAll(std::atomic<uint32_t>& word);
};
