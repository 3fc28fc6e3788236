// HXR5SimMutex: a lock in shared memory that several processes take, and
// that a process dying while it holds it does not leave taken: the next
// taker gets it and is told. Linux code in linux/. The storage must be
// initialised once, by the process that makes the object, before others map it.
#pragma once

#include <cstdint>

#include "hxr5_sim_layout.h"

class HXR5SimMutex {
public:
    // 0 or the system's error number.
    static int Initialise(HXR5SimMutexStorage& storage);
    // Waits for the lock. True when the previous holder died holding it (the
    // guarded state may be half-changed; it is taken as it stands).
    static bool Lock(HXR5SimMutexStorage& storage);
    // Waits at most the given time. False when the lock was not taken: still
    // held by someone, or left unusable by a holder that died mid-recovery.
    static bool LockWithin(HXR5SimMutexStorage& storage, uint32_t milliseconds);
    static void Unlock(HXR5SimMutexStorage& storage);
};

// Holds an HXR5SimMutex for its scope.
class HXR5SimMutexGuard {
public:
    explicit HXR5SimMutexGuard(HXR5SimMutexStorage& storage) : held(storage) { HXR5SimMutex::Lock(held); }
    ~HXR5SimMutexGuard() { HXR5SimMutex::Unlock(held); }
    HXR5SimMutexGuard(const HXR5SimMutexGuard&) = delete;
    HXR5SimMutexGuard& operator=(const HXR5SimMutexGuard&) = delete;

private:
    HXR5SimMutexStorage& held;
};
