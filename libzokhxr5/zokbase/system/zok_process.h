// ZOKProcess: the calling process's id, and whether another process still runs.
// All static and safe from any thread.
#pragma once

#include <cstdint>

class ZOKProcess {
public:
    static uint32_t GetPid();
    // True while the process exists and has not ended; false for id 0 and for
    // ids the system cannot hold.
    static bool IsValid(uint32_t pid);
};
