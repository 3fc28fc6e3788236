#include "hxr5_sim_mapping.h"

#include <sys/mman.h>

#include <cerrno>

int HXR5SimMapping::MapShared(int descriptor, uint64_t offset, uint64_t length, uint64_t& address) {
    void* at = mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE, MAP_SHARED, descriptor,
                    static_cast<off_t>(offset));
    if (at == MAP_FAILED)
        return errno;
    address = reinterpret_cast<uint64_t>(at);
    return 0;
}

int HXR5SimMapping::MapPrivate(uint64_t length, uint64_t& address) {
    void* at = mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED)
        return errno;
    address = reinterpret_cast<uint64_t>(at);
    return 0;
}

int HXR5SimMapping::Unmap(uint64_t address, uint64_t length) {
    return munmap(reinterpret_cast<void*>(address), static_cast<size_t>(length)) == 0 ? 0 : errno;
}
