// ZOKNativeThread: one system thread and the handle to it, beneath ZOKThread.
// The handle may be closed while the thread still runs; the thread then runs
// on by itself. One object is driven by one caller at a time (ZOKThread's lock).
#pragma once

#include <cstdint>
#include <memory>

class ZOKNativeThread {
public:
    // The thread's body; its result is the thread's exit code.
    using Entry = uint32_t (*)(void* argument);

    enum class WaitResult { Ended, TimedOut, Failed };

    ZOKNativeThread();
    // Closes the handle (see Close).
    ~ZOKNativeThread();

    ZOKNativeThread(const ZOKNativeThread&) = delete;
    ZOKNativeThread& operator=(const ZOKNativeThread&) = delete;

    // Creates the thread, held before its entry until Run; false when the
    // system refuses. Returns once the thread's id is known. Called once.
    bool Create(Entry entry, void* argument);
    // Lets a created thread enter its entry.
    void Run();
    // The thread's system id; 0 before Create succeeded.
    uint32_t Id() const;
    // The thread has returned from its entry (a wait of 0).
    bool HasEnded() const;
    // Time-out in milliseconds, 0xFFFFFFFF without limit. A thread that waits
    // for itself fails at once.
    WaitResult Wait(uint32_t timeoutMs) const;
    // Gives up the handle: reaps an ended thread, lets a running one go on alone
    // (a thread still held is let run first).
    void Close();
    // The exit code; false while the thread runs or before it was created.
    bool GetExitCode(uint32_t* exitCode) const;
    // Priority 1 lowest, 2 normal, 3 highest, 4 time-critical, 5 above normal;
    // false when the system refuses or the value is none of these.
    bool SetPriority(int32_t priority);
    // Ending a thread from outside at once; false when the system refuses.
    bool Kill(uint32_t exitCode);

    // The calling thread's system id.
    static uint32_t CurrentId();
    // Readies the calling thread to take signals: a runtime that makes a
    // thread's record of pending signals lazily, on its first wait, loses a
    // signal that arrives meanwhile (g++ 12's ThreadSanitizer does). Called,
    // with the signals it is to take still blocked, by a thread before it
    // takes them; without such a runtime it does nothing.
    static void PrepareForSignals();

    // Shared by the handle and the running thread; defined per platform.
    struct State;

private:
    std::shared_ptr<State> mState;  // shared with the running thread
    uint64_t mHandle = 0;           // the system's thread handle while open
    bool mOpen = false;
};
