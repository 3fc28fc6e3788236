// HXR5SimProcess: the calling process's id without a system call per ask
// (the driver's hot path traces every request with it); a child made by
// fork gets its own. And the pause of a thread that spins a moment on
// shared state. Linux code in linux/. Safe from any thread.
#pragma once

#include <cstdint>

class HXR5SimProcess {
public:
    static uint32_t Pid();
    // Tells the processor the calling thread spins (lets a sibling run).
    static void Relax();
};
