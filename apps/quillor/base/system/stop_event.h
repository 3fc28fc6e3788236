// StopEvent: an auto-reset event that one thread sets and another waits for.
// While set, its descriptor is readable, so a pacing wait that is handed
// it ends as soon as it is set; only wait() resets it. set() may be called from any thread. Linux code in linux/.
#pragma once

#include <cstdint>

class StopEvent {
public:
    StopEvent();
    ~StopEvent();
    StopEvent(const StopEvent&) = delete;
    StopEvent& operator=(const StopEvent&) = delete;

    // False when the system could not make the event.
    bool valid() const { return fd >= 0; }
    void set();
    // True when the event was set, false after timeoutMs (0: just look).
    // With `reset` the event is then reset, as a waiter of an auto-reset
    // event takes it; without, it stays set for every later wait.
    bool wait(uint32_t timeoutMs, bool reset = true);
    int descriptor() const { return fd; }

private:
    int fd = -1;
};
