/*
 * Hands out aligned memory and named shared blocks, leaving the system calls to ZOKSystemMemory
 * and reporting failures to the debug log. Shared blocks are kept in a list for the whole process,
 * guarded by one lock. The first AllocateShared for a name maps the block, later ones return the
 * same address and count a reference, and the FreeShared that gives back the last reference unmaps
 * it. Each successful AllocateShared therefore needs one FreeShared.
 */
#include "zok_memory.h"

#include <cerrno>
#include <list>
#include <string>

#include "zok_auto_lock.h"
#include "zok_debug.h"
#include "zok_system_memory.h"

namespace {

constexpr uint64_t kPageSize = 4096;
// The largest page-rounded size below 4 GiB.
constexpr uint64_t kLargestShared = 0x100000000ULL - kPageSize;
// Becomes part of the name under which a block is listed, so the same name asked for with and
// without global gives two separate blocks.
constexpr const char* kGlobalPrefix = "Global\\";

// One named block mapped in this process.
struct ZOKSharedBlock {
    std::string name;  // full system name, with the global prefix where given
    ZOKSystemMemory::SharedView view;
    // Counts this process only; other processes that map the same name keep their own lists.
    int32_t references = 0;  // outstanding AllocateShared results in this process
};

// The list and its lock are built on first use and never destroyed, so that
// static destructors elsewhere may still release their blocks at exit; views
// still mapped then are left to the system.
std::list<ZOKSharedBlock>& Blocks() {
    static auto* blocks = new std::list<ZOKSharedBlock>;
    return *blocks;
}

// Blocks() does no locking itself, so its callers take this lock first and keep it until they are
// done with the entries.
ZOKLock& BlocksLock() {
    static auto* lock = new ZOKLock;
    return *lock;
}

#define MEMORY_ERROR(...) ZOK_DEBUG_REPORTF(ZOK_DebugUnit_Unknown, ZOK_DebugSeverity_Error, __VA_ARGS__)

}  // namespace

void* ZOKMemory::AllocateAligned(uint64_t size, uint64_t alignment) {
    if (size == 0) {
        MEMORY_ERROR("ZOKMemory::AllocateAligned\tsize is 0");
        return nullptr;
    }
    void* address = ZOKSystemMemory::AllocateAligned(size, alignment);
    // The casts match the %d of the message; the allocation itself was tried with the full 64-bit
    // values.
    if (!address)
        MEMORY_ERROR("ZOKMemory::AllocateAligned\tallocation failed size=%d alignment=%d", static_cast<int32_t>(size),
                     static_cast<int32_t>(alignment));
    return address;
}

void ZOKMemory::FreeAligned(void* address) {
    if (!address) {
        MEMORY_ERROR("ZOKMemory::FreeAligned\tmemory address is NULL");
        return;
    }
    ZOKSystemMemory::FreeAligned(address);
}

// On success *size becomes the mapped size, on failure it stays as it was and the result is null.
void* ZOKMemory::AllocateShared(uint64_t* size, const char* name, bool global) {
    ZOKAutoLock guard(&BlocksLock());
    if (!size) {
        MEMORY_ERROR("ZOKMemory::AllocateShared  size is NULL");
        return nullptr;
    }
    if (*size == 0) {
        MEMORY_ERROR("ZOKMemory::AllocateShared  size is 0");
        return nullptr;
    }
    if (!name) {
        MEMORY_ERROR("ZOKMemory::AllocateShared  share name is NULL");
        return nullptr;
    }
    if (!*name) {
        MEMORY_ERROR("ZOKMemory::AllocateShared  share name is empty");
        return nullptr;
    }
    const std::string fullName = global ? kGlobalPrefix + std::string(name) : std::string(name);
    for (ZOKSharedBlock& block : Blocks()) {
        if (block.name == fullName) {
            // The requested size is not compared with the existing one, so a caller has to go by
            // the size it gets back.
            ++block.references;
            *size = block.view.size;
            return block.view.address;
        }
    }
    // Checked before rounding, which would otherwise wrap a huge request to a
    // small block that the caller then overruns.
    if (*size > kLargestShared) {
        // No system call has failed yet, so EFBIG is supplied as the error number.
        MEMORY_ERROR("ZOKMemory::AllocateShared  CreateFileMapping failed (err=%d)", EFBIG);
        return nullptr;
    }
    // Rounds up to whole pages: 1 becomes 4096, 4096 stays, and 4704824 becomes 4706304. The check
    // above keeps the addition from wrapping.
    const uint64_t rounded = (*size + kPageSize - 1) / kPageSize * kPageSize;

    ZOKSharedBlock block;
    block.name = fullName;
    block.references = 1;
    int error = 0;
    switch (ZOKSystemMemory::MapShared(fullName, rounded, global, &block.view, &error)) {
    case ZOKSystemMemory::SharedResult::Ok: break;
    case ZOKSystemMemory::SharedResult::AccessFailed:
        MEMORY_ERROR("ZOKMemory::AllocateShared  SetSecurityDescriptorDacl failed (err=%d)", error);
        return nullptr;
    case ZOKSystemMemory::SharedResult::CreateFailed:
        MEMORY_ERROR("ZOKMemory::AllocateShared  CreateFileMapping failed (err=%d)", error);
        return nullptr;
    case ZOKSystemMemory::SharedResult::Unsafe:
        MEMORY_ERROR("ZOKMemory::AllocateShared  %s belongs to another user or is open to others (err=%d)",
                     fullName.c_str(), error);
        return nullptr;
    case ZOKSystemMemory::SharedResult::MapFailed:
        MEMORY_ERROR("ZOKMemory::AllocateShared  MapViewOfFile failed");
        return nullptr;
    }
    // Listed only after the mapping succeeded, so a failed attempt leaves no entry that a later
    // call could find.
    Blocks().push_back(block);
    *size = rounded;
    return block.view.address;
}

// Expects the exact address that AllocateShared returned; one inside a block is not found.
bool ZOKMemory::FreeShared(void* address) {
    ZOKAutoLock guard(&BlocksLock());
    std::list<ZOKSharedBlock>& blocks = Blocks();
    for (auto it = blocks.begin(); it != blocks.end(); ++it) {
        if (it->view.address != address)
            continue;
        if (--it->references <= 0) {
            // Unmapping comes before the erase because it needs the name and view stored in the
            // entry. The loop is left right after, as the erase ends the life of the iterator.
            ZOKSystemMemory::UnmapShared(it->name, it->view);
            blocks.erase(it);
        }
        return true;
    }
    MEMORY_ERROR("ZOKMemory::FreeShared  memory not found");
    return false;
}

bool ZOKMemory::SetShareGroup(const char* groupName) {
    if (ZOKSystemMemory::SetShareGroup(groupName))
        return true;
    MEMORY_ERROR("ZOKMemory::SetShareGroup  unknown group %s", groupName);
    return false;
}
