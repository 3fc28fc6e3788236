// HXR5SimUserMemory: copies between the simulated driver and memory that a
// caller names by address in a request (message buffers, DMA host buffers),
// the way a kernel driver copies from and to user space: an address the
// process cannot read or write fails with EFAULT instead of crashing it.
// Linux code in linux/. Safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

class HXR5SimUserMemory {
public:
    // 0 or EFAULT; a count of 0 always succeeds.
    static int CopyIn(void* to, uint64_t fromAddress, size_t count);
    static int CopyOut(uint64_t toAddress, const void* from, size_t count);
    // The same for a local side in two pieces (count bytes in all: the first
    // piece's bytes, then the rest in the second), in one step.
    struct Pieces {
        void* first;
        size_t firstBytes;
        void* second;
    };
    static int CopyIn(const Pieces& to, uint64_t fromAddress, size_t count);
    static int CopyOut(uint64_t toAddress, const Pieces& from, size_t count);
};
