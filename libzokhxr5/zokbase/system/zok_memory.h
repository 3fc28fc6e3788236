// ZOKMemory: aligned allocation for DMA and device buffers, and named shared
// memory through which several processes see one block. Named blocks are
// counted per process: the same name allocated twice gives the same address
// and needs two FreeShared calls. All operations are safe from any thread.
#pragma once

#include <cstdint>

class ZOKMemory {
public:
    // Uninitialised memory at a multiple of the alignment (a power of two), or
    // null. Released only by FreeAligned.
    static void* AllocateAligned(uint64_t size, uint64_t alignment);
    static void FreeAligned(void* address);

    // Maps the block called name ("Global\\" + name when global) and returns its
    // address, or null. *size is raised to whole 4096-byte pages and receives the
    // block's real size (the size of the first mapping in this process when the
    // name is already mapped here). Blocks are below 4 GiB. A global block may be
    // opened by the share group's members, any other block only by its owner.
    static void* AllocateShared(uint64_t* size, const char* name, bool global = false);
    // Drops one reference to a block that AllocateShared returned; false for any
    // other address. The last reference unmaps it.
    static bool FreeShared(void* address);

    // The group whose members may open global blocks made from now on; null or
    // empty selects the creating process's own group. False for an unknown group.
    static bool SetShareGroup(const char* groupName);
};
