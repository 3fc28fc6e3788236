// HXR5SimProcess: the calling process's id without a system call per ask
// (the driver's hot path traces every request with it); a child made by
// fork gets its own. A process's start time, which tells a process from a
// later one that was given the same id. And the pause of a thread that spins
// a moment on shared state. Linux code in linux/. Safe from any thread.
#pragma once

#include <cstdint>

class HXR5SimProcess {
public:
    static uint32_t Pid();
    // When the process started, in the system's clock ticks since boot; 0
    // when there is no such process or it has ended (a zombie).
    static uint64_t StartTime(uint32_t pid);
    // The calling process's start time, read once.
    static uint64_t StartTime();
    // Tells the processor the calling thread spins (lets a sibling run).
    static void Relax();
};
