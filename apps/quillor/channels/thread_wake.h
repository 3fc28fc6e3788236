// ThreadWake: ends, from another thread, the blocking system call a thread
// waits in (a card's transfer among them), as the system lets one thread end
// another's wait: a signal whose handler does nothing, sent to that thread
// alone, makes the call return with EINTR. A thread takes part by calling
// enable() first; from then on it takes that signal and no other (the
// process's other signals go to its other threads). A wake that comes
// before the thread has begun its wait does not end the wait: the waker
// wakes again until the thread is done.
#pragma once

#include <thread>

class ThreadWake {
public:
    // In the thread that is to be woken, before its first wait.
    static void enable();
    // One wake of a running thread that called enable (not yet joined).
    static void wake(std::thread& thread);
};
