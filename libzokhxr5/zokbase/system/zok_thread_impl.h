// ZOKThreadImpl: the state and logic behind one ZOKThread, over a
// ZOKNativeThread. Its operations serialise on its own lock; Terminate,
// GetPriority and IsCurrentThread read without it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "zok_lock.h"
#include "zok_native_thread.h"
#include "zok_thread.h"

class ZOKThreadImpl {
public:
    explicit ZOKThreadImpl(ZOKThread* owner);
    // Stops the thread as Stop(kWaitForever) does.
    ~ZOKThreadImpl();

    ZOKThreadImpl(const ZOKThreadImpl&) = delete;
    ZOKThreadImpl& operator=(const ZOKThreadImpl&) = delete;

    ZOKStatus Start();
    ZOKStatus Stop(uint32_t timeoutMs);
    ZOKStatus Kill(uint32_t exitCode);
    bool Active();
    bool IsCurrentThread();
    ZOKStatus SetPriority(int32_t priority);
    ZOKStatus GetPriority(int32_t* priority);
    bool Terminate();
    ZOKStatus Attach(ZOKThreadFunction function, void* context);
    ZOKStatus GetExitCode(uint32_t* exitCode);

    // What the running thread needs (ZOKThread::ThreadProcStatic).
    ZOKThread* Owner() const { return mOwner; }
    const ZOKThreadFunction& Function() const { return mFunction; }
    void* Context() const { return mContext; }

private:
    // True (after closing the handle) when the thread has ended. Under the lock.
    bool ForgetIfEnded();
    // Closes the handle, keeping the thread's exit code. Under the lock.
    void Forget();
    void ReportBadPriority(int32_t priority);

    ZOKThread* mOwner;                                          // not owned
    std::unique_ptr<ZOKNativeThread> mHandle;                   // null while idle
    std::unique_ptr<ZOKNativeThread> mLast;                     // the last thread whose handle was closed
    std::atomic<uint32_t> mThreadId{0};                         // 0 when none
    std::atomic<int32_t> mPriority{ZOK_ThreadPriority_Normal};  // the value last set, valid or not
    ZOKThreadFunction mFunction;                                // empty when none is attached
    void* mContext = nullptr;
    ZOKLock mLock;  // guards the handle, the id, the priority and the stop flag
    std::atomic<bool> mStop{false};
};
