#include "zok_lock.h"

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

// A recursive timed mutex: the inner mutex guards the hold count and the owner;
// waiters sleep on the condition variable until the count drops to 0.
struct ZOKLock::Mutex {
    std::mutex inner;
    std::condition_variable freed;
    uint32_t holds = 0;     // 0 = free
    std::thread::id owner;  // default id while free
};

namespace {

using Clock = std::chrono::steady_clock;

// now + timeoutMs, saturating at the clock's largest time point.
Clock::time_point DeadlineAfter(uint32_t timeoutMs) {
    const Clock::time_point now = Clock::now();
    const auto wanted = std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(timeoutMs));
    if (now.time_since_epoch() > Clock::duration::max() - wanted)
        return Clock::time_point::max();
    return now + wanted;
}

}  // namespace

ZOKLock::ZOKLock(const char* name) : mMutex(new Mutex), mName(name ? name : "") {}

ZOKLock::~ZOKLock() { delete mMutex; }

ZOKStatus ZOKLock::Lock(uint32_t timeoutMs) {
    const std::thread::id self = std::this_thread::get_id();
    const bool limited = timeoutMs != kWaitForever;
    const Clock::time_point deadline = limited ? DeadlineAfter(timeoutMs) : Clock::time_point::max();

    std::unique_lock<std::mutex> guard(mMutex->inner);
    if (mMutex->holds != 0 && mMutex->owner == self) {
        if (mMutex->holds == std::numeric_limits<uint32_t>::max())
            return ZOK_STATUS_BUSY;
        ++mMutex->holds;
        return ZOK_STATUS_SUCCESS;
    }
    while (mMutex->holds != 0) {
        if (!limited) {
            mMutex->freed.wait(guard);
            continue;
        }
        if (Clock::now() >= deadline)
            return ZOK_STATUS_TIMEOUT;
        mMutex->freed.wait_until(guard, deadline);
    }
    mMutex->owner = self;
    mMutex->holds = 1;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKLock::Unlock() {
    std::unique_lock<std::mutex> guard(mMutex->inner);
    if (mMutex->holds == 0)
        return ZOK_STATUS_SUCCESS;  // an unmatched Unlock must not wrap the count
    if (--mMutex->holds == 0) {
        mMutex->owner = std::thread::id();
        guard.unlock();
        mMutex->freed.notify_one();
    }
    return ZOK_STATUS_SUCCESS;
}

bool ZOKLock::IsInitialized() { return mMutex != nullptr; }

ZOKLock* ZOKLock::ReturnSelf() { return this; }
