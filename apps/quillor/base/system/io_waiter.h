// IoWaiter: waits, for at most a given time, until one of a few platform
// descriptors can be read (or written). The run loop's pacing waits use it so
// that an idle tunnel costs no CPU and new data ends the wait at once. It
// watches only the descriptors it is handed: a stop that must end a wait is
// one of them.
#pragma once

#include <cstddef>
#include <cstdint>

class IoWaiter {
public:
    struct Item {
        int descriptor;  // -1: ignored
        bool read;
        bool write;
        // Set by waitAndMark: a read would not block (data, end of stream or
        // an error), or a write would not.
        bool readable = false;
        bool writable = false;
    };

    // Number of items ready, 0 when the time ran out. Without any valid
    // descriptor it simply sleeps timeoutMs.
    static int wait(const Item* items, size_t count, uint32_t timeoutMs);
    // The same, and marks each item readable or writable.
    static int waitAndMark(Item* items, size_t count, uint32_t timeoutMs);
};
