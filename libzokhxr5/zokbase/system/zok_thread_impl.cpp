/*
 * Keeps the life cycle of one system thread at a time: Start creates it and puts it in mHandle,
 * and Forget moves it to mLast once it has ended or been let go. Nothing announces the end of a
 * thread; Start, Stop, Kill, Active and SetPriority look for it through ForgetIfEnded. That helper
 * and Forget dereference mHandle, so their callers hold mLock and test the pointer first.
 */
#include "zok_thread_impl.h"

#include "zok_auto_lock.h"
#include "zok_debug.h"

namespace {

// A plain range test is enough because the values run from 1 to 5 without a gap; AboveNormal is
// the largest number, though not the strongest priority.
bool IsKnownPriority(int32_t priority) {
    return priority >= ZOK_ThreadPriority_Lowest && priority <= ZOK_ThreadPriority_AboveNormal;
}

}  // namespace

ZOKThreadImpl::ZOKThreadImpl(ZOKThread* owner) : mOwner(owner) {}

ZOKThreadImpl::~ZOKThreadImpl() { Stop(ZOKThread::kWaitForever); }

bool ZOKThreadImpl::ForgetIfEnded() {
    if (!mHandle->HasEnded())
        return false;
    Forget();
    return true;
}

void ZOKThreadImpl::Forget() {
    mHandle->Close();
    mLast = std::move(mHandle);
}

void ZOKThreadImpl::ReportBadPriority(int32_t priority) {
    ZOK_DEBUG_REPORTF(ZOK_DebugUnit_Unknown, ZOK_DebugSeverity_Error,
                      "ZOKThread(%p)::SetPriority:\t bad thread priority %d", static_cast<void*>(mOwner), priority);
}

ZOKStatus ZOKThreadImpl::Start() {
    ZOKAutoLock guard(&mLock);
    if (mHandle) {
        if (!ForgetIfEnded())
            return ZOK_STATUS_SUCCESS;  // still running
    }
    // Cleared before the body can run; otherwise, after an earlier Stop, ThreadProc would see the
    // old request and make no pass.
    mStop = false;
    auto thread = std::make_unique<ZOKNativeThread>();
    if (!thread->Create(&ZOKThread::ThreadProcStatic, this)) {
        mThreadId = 0;
        return ZOK_STATUS_FAIL;
    }
    mThreadId = thread->Id();
    mHandle = std::move(thread);

    // The body starts once its id is stored and its priority set.
    const int32_t priority = mPriority;
    if (!IsKnownPriority(priority))
        ReportBadPriority(priority);  // the thread keeps the normal priority
    else
        mHandle->SetPriority(priority);  // whether the system took it is not examined
    // The lock is still held, so a body that calls Stop at once waits until Start is done.
    mHandle->Run();
    // A short body may be over already; its handle is then closed here.
    ForgetIfEnded();
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKThreadImpl::Stop(uint32_t timeoutMs) {
    ZOKAutoLock guard(&mLock);
    if (!mHandle)
        return ZOK_STATUS_SUCCESS;
    if (ForgetIfEnded())
        return ZOK_STATUS_SUCCESS;  // the thread id keeps its last value
    // Raised before the wait, during which mLock stays held: Terminate reads the flag without the
    // lock, so the body can still see it and end.
    mStop = true;
    if (timeoutMs == 0) {
        // The thread runs on alone and ends when it sees the stop flag.
        Forget();
        mThreadId = 0;
        return ZOK_STATUS_SUCCESS;
    }
    switch (mHandle->Wait(timeoutMs)) {
    // mHandle and the raised flag are kept, so a later Stop can wait for the same thread again.
    case ZOKNativeThread::WaitResult::TimedOut:
        ZOK_DEBUG_REPORT(ZOK_DebugUnit_Unknown, ZOK_DebugSeverity_Warning, "ZOKThread::Stop  timeout waiting to stop");
        return ZOK_STATUS_TIMEOUT;
    case ZOKNativeThread::WaitResult::Failed:
        ZOK_DEBUG_REPORT(ZOK_DebugUnit_Unknown, ZOK_DebugSeverity_Warning, "ZOKThread::Stop  thread failed to stop");
        return ZOK_STATUS_FAIL;
    case ZOKNativeThread::WaitResult::Ended: break;
    }
    Forget();
    mThreadId = 0;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKThreadImpl::Kill(uint32_t exitCode) {
    ZOKAutoLock guard(&mLock);
    if (!mHandle || ForgetIfEnded())
        return ZOK_STATUS_SUCCESS;
    // The handle stays open; the next operation that finds the thread ended closes it.
    return mHandle->Kill(exitCode) ? ZOK_STATUS_SUCCESS : ZOK_STATUS_FAIL;
}

bool ZOKThreadImpl::Active() {
    ZOKAutoLock guard(&mLock);
    return mHandle && !ForgetIfEnded();
}

bool ZOKThreadImpl::IsCurrentThread() {
    const uint32_t id = mThreadId;
    return id != 0 && id == ZOKNativeThread::CurrentId();
}

ZOKStatus ZOKThreadImpl::SetPriority(int32_t priority) {
    ZOKAutoLock guard(&mLock);
    // Stored before the checks: 7 on a running thread returns ZOK_STATUS_RANGE, yet GetPriority
    // then gives 7 and the next Start reports it.
    mPriority = priority;
    if (!mHandle || ForgetIfEnded())
        return ZOK_STATUS_SUCCESS;
    if (!IsKnownPriority(priority)) {
        ReportBadPriority(priority);
        return ZOK_STATUS_RANGE;
    }
    return mHandle->SetPriority(priority) ? ZOK_STATUS_SUCCESS : ZOK_STATUS_FAIL;
}

ZOKStatus ZOKThreadImpl::GetPriority(int32_t* priority) {
    if (!priority)
        return ZOK_STATUS_INITIALIZE;
    *priority = mPriority;
    return ZOK_STATUS_SUCCESS;
}

bool ZOKThreadImpl::Terminate() { return mStop; }

ZOKStatus ZOKThreadImpl::Attach(ZOKThreadFunction function, void* context) {
    // Neither this write nor the running thread's read of the two fields takes the lock, which is
    // why the call belongs before Start.
    mFunction = std::move(function);
    mContext = context;
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKThreadImpl::GetExitCode(uint32_t* exitCode) {
    if (!exitCode)
        return ZOK_STATUS_INITIALIZE;
    ZOKAutoLock guard(&mLock);
    // The current thread comes first, so a running one answers busy instead of giving its
    // predecessor's code.
    const ZOKNativeThread* thread = mHandle ? mHandle.get() : mLast.get();
    if (!thread)
        return ZOK_STATUS_FAIL;
    return thread->GetExitCode(exitCode) ? ZOK_STATUS_SUCCESS : ZOK_STATUS_BUSY;
}
