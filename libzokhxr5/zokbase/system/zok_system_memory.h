// ZOKSystemMemory: the operating system's memory services behind ZOKMemory:
// aligned heap blocks and named blocks that several processes map at once.
// A named block lives while any process keeps a view of it; when the last
// view anywhere goes, the block goes too, and the next one starts zero-filled.
#pragma once

#include <cstdint>
#include <string>

class ZOKSystemMemory {
public:
    // Null when the system refuses. Any power-of-two alignment is accepted.
    static void* AllocateAligned(uint64_t size, uint64_t alignment);
    static void FreeAligned(void* address);

    // One process's view of a named block.
    struct SharedView {
        void* address = nullptr;
        uint64_t size = 0;     // bytes mapped, a multiple of the page size
        intptr_t handle = -1;  // system handle that keeps the block alive
        int64_t process = 0;   // the process that mapped it; a forked child shares its handle
    };

    // Unsafe: the name is taken by a block that others than the share group
    // (global) or the owner (any other) may open; it is left alone.
    enum class SharedResult { Ok, AccessFailed, CreateFailed, MapFailed, Unsafe };

    // Maps `size` bytes (a multiple of 4096, below 4 GiB) of the block called
    // fullName, creating it when no process has it. A global block may be opened
    // by the members of the share group (mode 0660), any other block only by its
    // owner (0600). On failure *error holds the system's error number.
    static SharedResult MapShared(const std::string& fullName, uint64_t size, bool global, SharedView* view,
                                  int* error);
    // Unmaps the view; the block's name is removed when no other process keeps a
    // view. A child that inherited the view by fork only lets go of it.
    static void UnmapShared(const std::string& fullName, const SharedView& view);

    // The group whose members may open global blocks; null or empty selects the
    // creating process's own group (the default). False for an unknown group.
    static bool SetShareGroup(const char* groupName);
};
