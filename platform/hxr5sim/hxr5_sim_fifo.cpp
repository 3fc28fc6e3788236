#include "hxr5_sim_fifo.h"

#include <cstring>

#include "hxr5_sim_futex.h"

HXR5SimFifo::HXR5SimFifo(uint8_t* objectBase, HXR5SimFifoShared& shared)
    : fifo(shared), ring(reinterpret_cast<uint32_t*>(objectBase + shared.wordsOffset)) {}

// A block of the ring is at most two runs: up to the end, then from the start.
bool HXR5SimFifo::Put(const uint32_t* words, uint32_t count) {
    if (count > Free())
        return false;
    const uint32_t at = static_cast<uint32_t>(fifo.tail % fifo.depth);
    const uint32_t first = count < fifo.depth - at ? count : fifo.depth - at;
    std::memcpy(ring + at, words, uint64_t(first) * 4);
    std::memcpy(ring, words + first, uint64_t(count - first) * 4);
    fifo.tail += count;
    return true;
}

bool HXR5SimFifo::PeekAt(uint32_t offset, uint32_t* words, uint32_t count) const {
    if (offset > Count() || count > Count() - offset)
        return false;
    const uint32_t at = static_cast<uint32_t>((fifo.head + offset) % fifo.depth);
    const uint32_t first = count < fifo.depth - at ? count : fifo.depth - at;
    std::memcpy(words, ring + at, uint64_t(first) * 4);
    std::memcpy(words + first, ring, uint64_t(count - first) * 4);
    return true;
}

void HXR5SimFifo::Drop(uint32_t count) {
    if (count > Count())
        count = Count();
    fifo.head += count;
}

void HXR5SimFifo::Clear() {
    fifo.cleared += Count();
    fifo.head = fifo.tail;
}

void HXR5SimFifo::Changed() {
    fifo.changes.fetch_add(1);
    // The system call only when somebody waits: the FIFOs are the hot path.
    if (fifo.waiters.load() != 0)
        HXR5SimFutex::WakeAll(fifo.changes);
}

void HXR5SimFifo::Wait(uint32_t seen, int64_t timeoutNs) {
    HXR5SimFutex::Wait(fifo.changes, seen, timeoutNs);
    fifo.waiters.fetch_sub(1);
}
