/*
 * Forwards the public thread calls to the ZOKThreadImpl that the constructor creates, and holds
 * the code that runs on the new thread. Start leads through the implementation to
 * ThreadProcStatic, which calls the attached function if there is one and otherwise ThreadProc.
 * The two sides meet in the stop flag: Stop raises it from outside, and ThreadProc reads it
 * through Terminate between passes.
 */
#include "zok_thread.h"

#include "zok_debug.h"
#include "zok_native_thread.h"
#include "zok_thread_impl.h"
#include "zok_time.h"

ZOKThread::ZOKThread() : mImpl(new ZOKThreadImpl(this)) {}

ZOKThread::~ZOKThread() { delete mImpl; }

ZOKStatus ZOKThread::Start() { return mImpl ? mImpl->Start() : ZOK_STATUS_FAIL; }

ZOKStatus ZOKThread::Stop(uint32_t timeoutMs) { return mImpl ? mImpl->Stop(timeoutMs) : ZOK_STATUS_SUCCESS; }

ZOKStatus ZOKThread::Kill(uint32_t exitCode) { return mImpl ? mImpl->Kill(exitCode) : ZOK_STATUS_SUCCESS; }

bool ZOKThread::Active() { return mImpl ? mImpl->Active() : false; }

bool ZOKThread::IsCurrentThread() { return mImpl ? mImpl->IsCurrentThread() : false; }

ZOKStatus ZOKThread::SetPriority(int32_t priority) { return mImpl ? mImpl->SetPriority(priority) : ZOK_STATUS_FAIL; }

ZOKStatus ZOKThread::GetPriority(int32_t* priority) { return mImpl ? mImpl->GetPriority(priority) : ZOK_STATUS_FAIL; }

ZOKStatus ZOKThread::UnsupportedOperation(const std::string&) { return ZOK_STATUS_FAIL; }

ZOKStatus ZOKThread::ThreadProc() {
    // A negative status skips both the loop and ThreadFlush, so a ThreadInit that fails halfway
    // has to release what it took itself.
    const ZOKStatus init = ThreadInit();
    if (init < 0)
        return init;
    // The flag is read before the first pass too: an early stop can mean no pass at all, yet
    // ThreadFlush still runs.
    while (!Terminate() && ThreadLoop()) {
    }
    return ThreadFlush();
}

ZOKStatus ZOKThread::ThreadInit() { return ZOK_STATUS_SUCCESS; }

bool ZOKThread::ThreadLoop() {
    ZOK_DEBUG_REPORT(ZOK_DebugUnit_Unknown, ZOK_DebugSeverity_Warning, "ZOKThread::ThreadLoop\t looping doing nothing");
    ZOKTime::Sleep(1000);
    return true;
}

ZOKStatus ZOKThread::ThreadFlush() { return ZOK_STATUS_SUCCESS; }

bool ZOKThread::Terminate() { return mImpl ? mImpl->Terminate() : true; }

ZOKStatus ZOKThread::Attach(ZOKThreadFunction function, void* context) {
    return mImpl ? mImpl->Attach(std::move(function), context) : ZOK_STATUS_FAIL;
}

ZOKStatus ZOKThread::UnsupportedOperation(uint32_t) { return ZOK_STATUS_FAIL; }

ZOKStatus ZOKThread::GetExitCode(uint32_t* exitCode) { return mImpl ? mImpl->GetExitCode(exitCode) : ZOK_STATUS_FAIL; }

uint32_t ZOKThread::GetThreadId() { return ZOKNativeThread::CurrentId(); }

uint32_t ZOKThread::ThreadProcStatic(void* implementation) {
    if (!implementation)
        return 0;
    auto* impl = static_cast<ZOKThreadImpl*>(implementation);
    ZOKThread* owner = impl->Owner();
    try {
        // The status ThreadProc returns is dropped here, so a failed ThreadInit still gives exit
        // code 1.
        if (impl->Function())
            impl->Function()(owner, impl->Context());
        else
            owner->ThreadProc();
    } catch (...) {
        ZOK_DEBUG_REPORTF(ZOK_DebugUnit_Unknown, ZOK_DebugSeverity_Error,
                          "ZOKThread(%p)::ThreadProcStatic exception in thread function", static_cast<void*>(owner));
        return 0;
    }
    return 1;
}
