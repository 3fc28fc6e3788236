/*
 * Turns a register number into pointers to its value, read-only bits and hook. Find does the
 * lookup for both Define and Peek: low numbers index the dense arrays, the rest are hashed into
 * the sparse table. The pointers lead into the card's shared object, and so does the count of used
 * entries, so a change made through one view is there for the others.
 */
#include "hxr5_sim_register_file.h"

#include <bit>

HXR5SimRegisterFile::HXR5SimRegisterFile(uint8_t* objectBase, HXR5SimCardShared& shared)
    : denseValues(reinterpret_cast<uint32_t*>(objectBase + shared.denseValuesOffset)),
      denseReadOnly(reinterpret_cast<uint32_t*>(objectBase + shared.denseReadOnlyOffset)),
      denseHooks(reinterpret_cast<uint16_t*>(objectBase + shared.denseHooksOffset)),
      sparse(reinterpret_cast<HXR5SimSparseRegister*>(objectBase + shared.sparseOffset)),
      card(shared),
      shift(32 - static_cast<uint32_t>(std::countr_zero(shared.sparseCapacity))) {}

bool HXR5SimRegisterFile::Find(uint32_t number, bool create, Cell& cell) {
    if (number < kHXR5SimDenseRegisters) {
        cell.value = &denseValues[number];
        cell.readOnly = &denseReadOnly[number];
        cell.hook = &denseHooks[number];
        return true;
    }
    // The mask wraps slots correctly only for a power of two. With 1024 entries shift is 22 and
    // the hash keeps the product's top 10 bits; with one entry shift is 32, which C++ leaves
    // undefined on 32-bit values, hence the fixed slot 0.
    const uint32_t mask = card.sparseCapacity - 1;
    // Fibonacci hashing spreads the runs of neighbouring numbers that cards use.
    uint32_t slot = shift >= 32 ? 0 : (number * 0x9E3779B1u) >> shift;
    for (uint32_t probes = 0; probes < card.sparseCapacity; ++probes, slot = (slot + 1) & mask) {
        HXR5SimSparseRegister& entry = sparse[slot];
        if (entry.used && entry.number == number) {
            cell = {&entry.value, &entry.readOnly, &entry.hook};
            return true;
        }
        // Entries are not removed, so the first unused slot proves the number absent. Of 1024
        // entries the 768th still goes in and the 769th is refused.
        if (!entry.used) {
            // Keep a quarter of the table free so that probes stay short.
            if (!create || uint64_t(card.sparseUsed + 1) * 4 > uint64_t(card.sparseCapacity) * 3)
                return false;
            entry = {number, 0, 0, 0, 1};
            ++card.sparseUsed;
            cell = {&entry.value, &entry.readOnly, &entry.hook};
            return true;
        }
    }
    return false;
}

bool HXR5SimRegisterFile::Define(uint32_t number, uint32_t value, uint32_t readOnly, uint16_t hook) {
    Cell cell;
    if (!Find(number, true, cell))
        return false;
    *cell.value = value;
    *cell.readOnly = readOnly;
    *cell.hook = hook;
    return true;
}

uint32_t HXR5SimRegisterFile::Peek(uint32_t number) {
    Cell cell;
    // Looks up without creating, so reading an undefined register uses no table entry.
    return Find(number, false, cell) ? *cell.value : 0;
}
