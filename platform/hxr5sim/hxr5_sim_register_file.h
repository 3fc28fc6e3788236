// HXR5SimRegisterFile: the register cells of one simulated card inside its
// shared object: registers below kHXR5SimDenseRegisters in plain arrays, all
// others in an open-addressed table that grows by insertion only. A cell is
// a value, the bits a write leaves alone (read-only bits) and a hook number.
// A view over memory it does not own; the caller holds the card's lock.
#pragma once

#include <cstdint>

#include "hxr5_sim_layout.h"

class HXR5SimRegisterFile {
public:
    struct Cell {
        uint32_t* value = nullptr;  // null: the register was never defined or written
        uint32_t* readOnly = nullptr;
        uint16_t* hook = nullptr;
    };

    // Bytes of the sparse table for `capacity` entries (a power of two).
    static uint64_t SparseBytes(uint32_t capacity) { return uint64_t(capacity) * sizeof(HXR5SimSparseRegister); }
    static uint64_t DenseValueBytes() { return uint64_t(kHXR5SimDenseRegisters) * 4; }
    static uint64_t DenseHookBytes() { return uint64_t(kHXR5SimDenseRegisters) * 2; }

    HXR5SimRegisterFile(uint8_t* objectBase, HXR5SimCardShared& shared);

    // The register's cell. Registers in the dense range always have one; a
    // sparse one is added when `create` is set (false when the table is full).
    bool Find(uint32_t number, bool create, Cell& cell);
    // Sets value, read-only bits and hook; false when the table is full.
    bool Define(uint32_t number, uint32_t value, uint32_t readOnly, uint16_t hook);
    // The stored value; 0 for a register never defined.
    uint32_t Peek(uint32_t number);

private:
    uint32_t* denseValues;
    uint32_t* denseReadOnly;
    uint16_t* denseHooks;
    HXR5SimSparseRegister* sparse;
    HXR5SimCardShared& card;
    uint32_t shift;  // 32 - log2(capacity)
};
