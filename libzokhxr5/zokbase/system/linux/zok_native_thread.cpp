// Threads are pthreads. Priorities are per-thread nice values in the order of
// strength of the five levels (above normal lies between normal and highest);
// time-critical asks for the strongest value the process may set.
#include "zok_native_thread.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
#define ZOK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZOK_THREAD_SANITIZER 1
#endif
#endif

struct ZOKNativeThread::State {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;   // the id is known
    bool released = false;  // Run was called: the entry may begin
    bool ended = false;     // the entry has returned
    uint32_t id = 0;
    uint32_t exitCode = 0;
    Entry entry = nullptr;
    void* argument = nullptr;
};

namespace {

constexpr int kNiceLowest = 10;
constexpr int kNiceNormal = 0;
constexpr int kNiceAboveNormal = -5;
constexpr int kNiceHighest = -10;
constexpr int kNiceStrongest = -20;

// The strongest nice value this process may set: all of them as root, else
// what RLIMIT_NICE allows; never weaker than highest, so that the order holds
// (the system then refuses it as it refuses highest).
int TimeCriticalNice() {
    if (geteuid() == 0)
        return kNiceStrongest;
    int strongest = kNiceHighest - 1;
    struct rlimit limit = {};
    if (getrlimit(RLIMIT_NICE, &limit) == 0) {
        if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= 40)
            strongest = kNiceStrongest;
        else
            strongest = 20 - static_cast<int>(limit.rlim_cur);
    }
    return std::min(strongest, kNiceHighest - 1);
}

void* Trampoline(void* argument) {
    std::shared_ptr<ZOKNativeThread::State>* handed = static_cast<std::shared_ptr<ZOKNativeThread::State>*>(argument);
    std::shared_ptr<ZOKNativeThread::State> state = std::move(*handed);
    delete handed;
    {
        std::lock_guard<std::mutex> guard(state->mutex);
        state->id = static_cast<uint32_t>(gettid());
        state->started = true;
    }
    state->changed.notify_all();
    {
        std::unique_lock<std::mutex> guard(state->mutex);
        state->changed.wait(guard, [&] { return state->released; });
    }
    const uint32_t exitCode = state->entry(state->argument);
    {
        std::lock_guard<std::mutex> guard(state->mutex);
        state->exitCode = exitCode;
        state->ended = true;
    }
    state->changed.notify_all();
    return nullptr;
}

}  // namespace

ZOKNativeThread::ZOKNativeThread() : mState(std::make_shared<State>()) {}

ZOKNativeThread::~ZOKNativeThread() { Close(); }

bool ZOKNativeThread::Create(Entry entry, void* argument) {
    if (mOpen || !entry)
        return false;
    mState->entry = entry;
    mState->argument = argument;
    auto* handed = new std::shared_ptr<State>(mState);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, Trampoline, handed) != 0) {
        delete handed;
        return false;
    }
    mHandle = static_cast<uint64_t>(thread);
    mOpen = true;
    std::unique_lock<std::mutex> guard(mState->mutex);
    mState->changed.wait(guard, [this] { return mState->started; });
    return true;
}

void ZOKNativeThread::Run() {
    {
        std::lock_guard<std::mutex> guard(mState->mutex);
        mState->released = true;
    }
    mState->changed.notify_all();
}

uint32_t ZOKNativeThread::Id() const {
    std::lock_guard<std::mutex> guard(mState->mutex);
    return mState->id;
}

bool ZOKNativeThread::HasEnded() const {
    std::lock_guard<std::mutex> guard(mState->mutex);
    return mState->ended;
}

ZOKNativeThread::WaitResult ZOKNativeThread::Wait(uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> guard(mState->mutex);
    if (!mState->started)
        return WaitResult::Failed;
    if (mState->ended)
        return WaitResult::Ended;
    if (mState->id == CurrentId())
        return WaitResult::Failed;  // it would wait for its own end
    auto ended = [this] { return mState->ended; };
    if (timeoutMs == 0xFFFFFFFF) {
        mState->changed.wait(guard, ended);
        return WaitResult::Ended;
    }
    const bool done = mState->changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), ended);
    return done ? WaitResult::Ended : WaitResult::TimedOut;
}

void ZOKNativeThread::Close() {
    if (!mOpen)
        return;
    mOpen = false;
    Run();
    const pthread_t thread = static_cast<pthread_t>(mHandle);
    if (HasEnded() && Id() != CurrentId())
        pthread_join(thread, nullptr);  // the entry has returned: the join is at once
    else
        pthread_detach(thread);
}

bool ZOKNativeThread::GetExitCode(uint32_t* exitCode) const {
    std::lock_guard<std::mutex> guard(mState->mutex);
    if (!mState->ended)
        return false;
    *exitCode = mState->exitCode;
    return true;
}

bool ZOKNativeThread::SetPriority(int32_t priority) {
    int nice;
    switch (priority) {
    case 1: nice = kNiceLowest; break;
    case 2: nice = kNiceNormal; break;
    case 3: nice = kNiceHighest; break;
    case 4: nice = TimeCriticalNice(); break;
    case 5: nice = kNiceAboveNormal; break;
    default: return false;
    }
    const uint32_t id = Id();
    if (id == 0)
        return false;
    // On Linux a nice value set for a thread id applies to that thread alone.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice) == 0;
}

bool ZOKNativeThread::Kill(uint32_t) {
    // No POSIX call ends a single thread at once without unwinding it.
    return false;
}

uint32_t ZOKNativeThread::CurrentId() { return static_cast<uint32_t>(gettid()); }

void ZOKNativeThread::PrepareForSignals() {
#ifdef ZOK_THREAD_SANITIZER
    // The record is made on a wait of no time, with every signal held back
    // meanwhile (one that came during it would be lost).
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    ::poll(nullptr, 0, 0);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
#endif
}
