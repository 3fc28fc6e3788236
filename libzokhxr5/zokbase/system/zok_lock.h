// ZOKLock: a recursive lock private to the process, with an optional time-out.
// The thread that holds it may take it again; each successful Lock is matched
// by one Unlock from the same thread. The lock must be free when destroyed.
#pragma once

#include <cstdint>
#include <string>

#include "zok_status.h"

class ZOKLock {
public:
    // Lock without a time limit.
    static constexpr uint32_t kWaitForever = 0xFFFFFFFF;

    // The name is only recorded; it never makes the lock visible to other processes.
    explicit ZOKLock(const char* name = nullptr);
    virtual ~ZOKLock();

    ZOKLock(const ZOKLock&) = delete;
    ZOKLock& operator=(const ZOKLock&) = delete;

    // Time-out in milliseconds; 0 tries once. ZOK_STATUS_SUCCESS when the caller
    // holds the lock, ZOK_STATUS_TIMEOUT when the time ran out, ZOK_STATUS_BUSY
    // when the owner already holds it 0xFFFFFFFF times (nothing is taken then).
    virtual ZOKStatus Lock(uint32_t timeoutMs = kWaitForever);
    // Gives back one hold. Only the owning thread calls it.
    virtual ZOKStatus Unlock();
    virtual bool IsInitialized();
    virtual ZOKLock* ReturnSelf();

    const std::string& Name() const { return mName; }

private:
    struct Mutex;

    Mutex* mMutex;      // owned; exists from construction to destruction
    std::string mName;  // empty without a name
};
