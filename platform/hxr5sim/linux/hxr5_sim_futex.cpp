#include "hxr5_sim_futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

namespace {

HXR5SimFutex::Outcome OutcomeOf(long result) {
    if (result >= 0)
        return HXR5SimFutex::Outcome::Woken;
    if (errno == ETIMEDOUT)
        return HXR5SimFutex::Outcome::TimedOut;
    if (errno == EINTR)
        return HXR5SimFutex::Outcome::Interrupted;
    return HXR5SimFutex::Outcome::Woken;  // EAGAIN: the word moved on already
}

}  // namespace

// Not the private form: the word is shared with other processes.
HXR5SimFutex::Outcome HXR5SimFutex::Wait(std::atomic<uint32_t>& word, uint32_t expected, int64_t timeoutNs) {
    timespec limit = {};
    timespec* relative = nullptr;
    if (timeoutNs >= 0) {
        limit.tv_sec = static_cast<time_t>(timeoutNs / 1000000000);
        limit.tv_nsec = static_cast<long>(timeoutNs % 1000000000);
        relative = &limit;
    }
    return OutcomeOf(
        ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT, expected, relative, nullptr, 0));
}

HXR5SimFutex::Outcome HXR5SimFutex::WaitEither(std::atomic<uint32_t>& word, uint32_t expected,
                                               const std::atomic<uint32_t>& alsoWord, uint32_t alsoExpected,
                                               int64_t timeoutNs) {
    // Both words in one wait (no window in which a change of either is
    // missed); its limit is a point in time of the monotonic clock.
    futex_waitv waiters[2] = {};
    waiters[0].val = expected;
    waiters[0].uaddr = reinterpret_cast<uintptr_t>(&word);
    waiters[0].flags = FUTEX_32;
    waiters[1].val = alsoExpected;
    waiters[1].uaddr = reinterpret_cast<uintptr_t>(&alsoWord);
    waiters[1].flags = FUTEX_32 | FUTEX_PRIVATE_FLAG;
    timespec limit = {};
    timespec* until = nullptr;
    if (timeoutNs >= 0) {
        clock_gettime(CLOCK_MONOTONIC, &limit);
        const int64_t end = int64_t(limit.tv_sec) * 1000000000 + limit.tv_nsec + timeoutNs;
        limit.tv_sec = static_cast<time_t>(end / 1000000000);
        limit.tv_nsec = static_cast<long>(end % 1000000000);
        until = &limit;
    }
    const long result = ::syscall(SYS_futex_waitv, waiters, 2, 0, until, CLOCK_MONOTONIC);
    if (result < 0 && errno == ENOSYS) {
        // A kernel without the vectored wait: the shared word alone, in slices.
        if (alsoWord.load() != alsoExpected)
            return Outcome::Woken;
        const int64_t slice = 100000000;
        return Wait(word, expected, timeoutNs >= 0 && timeoutNs < slice ? timeoutNs : slice);
    }
    return OutcomeOf(result);
}

void HXR5SimFutex::WakeAll(std::atomic<uint32_t>& word) {
    ::syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}
