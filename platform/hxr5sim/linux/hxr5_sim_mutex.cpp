#include "hxr5_sim_mutex.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

#include "hxr5_sim_mapping.h"
#include "hxr5_sim_process.h"

#if defined(__SANITIZE_THREAD__)
#define HXR5SIM_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define HXR5SIM_THREAD_SANITIZER 1
#endif
#endif
#ifdef HXR5SIM_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

static_assert(sizeof(pthread_mutex_t) <= sizeof(HXR5SimMutexStorage::bytes));
static_assert(alignof(pthread_mutex_t) <= alignof(HXR5SimMutexStorage));

namespace {

pthread_mutex_t* Mutex(HXR5SimMutexStorage& storage) { return reinterpret_cast<pthread_mutex_t*>(storage.bytes); }

int64_t Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

timespec At(int64_t ns) { return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)}; }

// The lock is held for a few hundred nanoseconds at a time (no copy runs
// under it): a thread that finds it taken tries again for a moment before it
// goes to sleep in the kernel, which costs two system calls and a wake-up.
constexpr int kSpinTries = 100;

int SpinLock(pthread_mutex_t* mutex) {
    for (int i = 0; i < kSpinTries; ++i) {
        const int error = pthread_mutex_trylock(mutex);
        if (error != EBUSY)
            return error;
        HXR5SimProcess::Relax();
    }
    return EBUSY;
}

// Takes the lock by a deadline of the steady clock. ThreadSanitizer (of
// g++ 12) has no interceptor for this call, only for the timed lock that
// counts in the wall clock; it is told of the call through its annotations,
// as of a try-lock that takes the lock or fails, so that the call it checks
// is the one that runs without it.
int TimedLock(pthread_mutex_t* mutex, int64_t deadline) {
    const timespec until = At(deadline);
#ifdef HXR5SIM_THREAD_SANITIZER
    __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
#endif
    const int error = pthread_mutex_clocklock(mutex, CLOCK_MONOTONIC, &until);
#ifdef HXR5SIM_THREAD_SANITIZER
    const bool taken = error == 0 || error == EOWNERDEAD;
    __tsan_mutex_post_lock(mutex, __tsan_mutex_try_lock | (taken ? 0 : __tsan_mutex_try_lock_failed), 0);
#endif
    return error;
}

// The locks this thread holds that it took while their page was there: a
// robust lock taken so is on the thread's list of held locks, in its own
// bytes. When its page is lost before it is let go (its object cut short),
// the list keeps pointing into that page (HXR5SimMapping::KeepIfLost). A
// lock taken on a lost page reads as a plain one and is on no list. A thread
// holds one or two at a time (a card's under its bus's); beyond the table,
// every lock let go is taken for one of them.
constexpr int kTrackedLocks = 8;
thread_local uint64_t tWholeLocks[kTrackedLocks];
thread_local int tWholeCount = 0;
thread_local bool tUntracked = false;

void TookWhole(uint64_t address) {
    if (tWholeCount < kTrackedLocks)
        tWholeLocks[tWholeCount++] = address;
    else
        tUntracked = true;
}

// Whether the lock at address was taken while its page was there; forgets it.
bool WasTakenWhole(uint64_t address) {
    for (int i = tWholeCount; i-- > 0;)
        if (tWholeLocks[i] == address) {
            tWholeLocks[i] = tWholeLocks[--tWholeCount];
            return true;
        }
    return tUntracked;
}

}  // namespace

int HXR5SimMutex::Initialise(HXR5SimMutexStorage& storage) {
    pthread_mutexattr_t attributes;
    int error = pthread_mutexattr_init(&attributes);
    if (error != 0)
        return error;
    error = pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    if (error == 0)
        error = pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    if (error == 0)
        error = pthread_mutex_init(Mutex(storage), &attributes);
    pthread_mutexattr_destroy(&attributes);
    return error;
}

int HXR5SimMutex::LockWithin(HXR5SimMutexStorage& storage, uint32_t milliseconds) {
    const uint64_t address = reinterpret_cast<uint64_t>(storage.bytes);
    const bool whole = !HXR5SimMapping::IsLost(address, sizeof(pthread_mutex_t));
    int error = SpinLock(Mutex(storage));
    if (error == EBUSY) {
        const int64_t deadline = Now(CLOCK_MONOTONIC) + int64_t(milliseconds) * 1000000;
        do
            error = TimedLock(Mutex(storage), deadline);
        while (error == EINTR);
    }
    if (error == EOWNERDEAD)
        pthread_mutex_consistent(Mutex(storage));
    if ((error == 0 || error == EOWNERDEAD) && whole)
        TookWhole(address);
    return error;
}

void HXR5SimMutex::Unlock(HXR5SimMutexStorage& storage) {
    const uint64_t address = reinterpret_cast<uint64_t>(storage.bytes);
    pthread_mutex_unlock(Mutex(storage));
    if (WasTakenWhole(address))
        HXR5SimMapping::KeepIfLost(address, sizeof(pthread_mutex_t));
}
