// HXR5SimMapping: maps parts of a card's shared object into the process for
// the driver's memory-map requests. Linux code in linux/.
#pragma once

#include <cstdint>

class HXR5SimMapping {
public:
    // A shared, writable view of `length` bytes at `offset` (page aligned) of
    // the descriptor's object; 0 or an error number.
    static int MapShared(int descriptor, uint64_t offset, uint64_t length, uint64_t& address);
    // Private anonymous memory of `length` bytes, zero-filled.
    static int MapPrivate(uint64_t length, uint64_t& address);
    static int Unmap(uint64_t address, uint64_t length);
};
