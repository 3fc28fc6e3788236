// ZOKThread: a thread object. Derive and override ThreadInit/ThreadLoop/
// ThreadFlush (or ThreadProc), or Attach a function before Start. The body
// must end soon after Terminate() turns true: the destructor waits for it.
// A derived class stops the thread in its own destructor, before its parts go.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "zok_status.h"

class ZOKThread;
class ZOKThreadImpl;

// Runs as the thread's body with the thread object and the attached context.
using ZOKThreadFunction = std::function<void(ZOKThread* thread, void* context)>;

// Thread priorities; note that above normal lies between normal and highest.
enum ZOKThreadPriority : int32_t {
    ZOK_ThreadPriority_Lowest = 1,
    ZOK_ThreadPriority_Normal = 2,
    ZOK_ThreadPriority_Highest = 3,
    ZOK_ThreadPriority_TimeCritical = 4,
    ZOK_ThreadPriority_AboveNormal = 5,
};

class ZOKThread {
public:
    static constexpr uint32_t kWaitForever = 0xFFFFFFFF;

    ZOKThread();
    // Stops the thread, waiting without limit.
    virtual ~ZOKThread();

    ZOKThread(const ZOKThread&) = delete;
    ZOKThread& operator=(const ZOKThread&) = delete;

    // Starts the system thread; does nothing while one runs.
    virtual ZOKStatus Start();
    // Sets the stop flag and waits up to timeoutMs (kWaitForever: no limit; 0:
    // no wait, the caller then keeps this object alive until the body returns).
    virtual ZOKStatus Stop(uint32_t timeoutMs = kWaitForever);
    // Ending a running thread at once is refused here: ZOK_STATUS_FAIL.
    virtual ZOKStatus Kill(uint32_t exitCode = 0);
    virtual bool Active();
    virtual bool IsCurrentThread();
    // 1 to 5 (ZOKThreadPriority); a thread not yet started gets it at Start.
    virtual ZOKStatus SetPriority(int32_t priority);
    virtual ZOKStatus GetPriority(int32_t* priority);
    // Offers a name for the thread; nothing is changed: ZOK_STATUS_FAIL.
    virtual ZOKStatus UnsupportedOperation(const std::string& threadName);
    // The body: ThreadInit, ThreadLoop while it and !Terminate(), ThreadFlush.
    virtual ZOKStatus ThreadProc();
    virtual ZOKStatus ThreadInit();
    // One pass; false ends the loop.
    virtual bool ThreadLoop();
    virtual ZOKStatus ThreadFlush();
    // The stop flag; the body polls it.
    virtual bool Terminate();
    // Called before Start; the function then runs as the body.
    virtual ZOKStatus Attach(ZOKThreadFunction function, void* context);
    // A further operation this platform does not support: ZOK_STATUS_FAIL.
    virtual ZOKStatus UnsupportedOperation(uint32_t value);

    // The exit code of the last thread this object ran: 1 after a normal end, 0
    // after an exception. ZOK_STATUS_BUSY while it runs, ZOK_STATUS_FAIL before
    // any start, ZOK_STATUS_INITIALIZE for a null pointer.
    ZOKStatus GetExitCode(uint32_t* exitCode);

    // The calling thread's system id.
    static uint32_t GetThreadId();
    // The system thread's entry, given the implementation object.
    static uint32_t ThreadProcStatic(void* implementation);

private:
    ZOKThreadImpl* mImpl;  // owned; created by the constructor
};
