// HXR5SimMutex: a lock in shared memory that several processes take, and
// that a process dying while it holds it does not leave taken: the next
// taker gets it and is told. No wait for it is endless: a holder that stopped,
// or lock bytes left broken, make the wait fail after a bounded time instead
// of hanging the caller. Linux code in linux/. The storage must be
// initialised once, by the process that makes the object, before others map it.
#pragma once

#include <cerrno>
#include <cstdint>

#include "hxr5_sim_layout.h"

class HXR5SimMutex {
public:
    // How long a caller waits for a lock that another process holds. A
    // holder keeps it for microseconds; far longer means it stopped.
    static constexpr uint32_t kWaitMs = 500;

    // 0 or the system's error number.
    static int Initialise(HXR5SimMutexStorage& storage);
    // Waits at most the given time. 0: taken; EOWNERDEAD: taken after its
    // holder died holding it (the guarded state may be half-changed; it is
    // taken as it stands); ETIMEDOUT: still held by someone; any other error
    // number: the lock cannot be taken at all (left unusable by a holder that
    // died mid-recovery, or its bytes are no lock).
    static int LockWithin(HXR5SimMutexStorage& storage, uint32_t milliseconds);
    static void Unlock(HXR5SimMutexStorage& storage);
};

// Holds an HXR5SimMutex for its scope once it got it within the wait; the
// caller checks Held() before it touches the guarded state.
class HXR5SimMutexGuard {
public:
    explicit HXR5SimMutexGuard(HXR5SimMutexStorage& storage, uint32_t milliseconds = HXR5SimMutex::kWaitMs)
        : held(storage), error(HXR5SimMutex::LockWithin(storage, milliseconds)) {}
    ~HXR5SimMutexGuard() {
        if (Held())
            HXR5SimMutex::Unlock(held);
    }
    HXR5SimMutexGuard(const HXR5SimMutexGuard&) = delete;
    HXR5SimMutexGuard& operator=(const HXR5SimMutexGuard&) = delete;

    bool Held() const { return IsTaken(error); }
    // 0 when held, else kNotTaken: a call that gives up on the lock fails with it.
    uint32_t Error() const { return Held() ? 0 : kNotTaken; }

    // Waiting on would risk a hang (EDEADLK).
    static constexpr uint32_t kNotTaken = EDEADLK;
    static bool IsTaken(int lockResult) { return lockResult == 0 || lockResult == EOWNERDEAD; }

private:
    HXR5SimMutexStorage& held;
    const int error;
};
