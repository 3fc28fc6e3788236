// HXR5SimFifo: one mailbox FIFO of 32-bit words inside a card's shared
// object, a ring of fixed depth. Puts and takes are whole blocks (all or
// nothing). A view over memory it does not own; the caller holds the card's
// lock, and calls Changed after a change so that waiters look again.
#pragma once

#include <cstdint>

#include "hxr5_sim_layout.h"

class HXR5SimFifo {
public:
    HXR5SimFifo(uint8_t* objectBase, HXR5SimFifoShared& shared);

    uint32_t Count() const { return static_cast<uint32_t>(fifo.tail - fifo.head); }
    uint32_t Free() const { return fifo.depth - Count(); }
    uint32_t Depth() const { return fifo.depth; }
    // False, changing nothing, when count words do not fit.
    bool Put(const uint32_t* words, uint32_t count);
    // Copies the first count words without taking them; false when fewer are held.
    bool Peek(uint32_t* words, uint32_t count) const { return PeekAt(0, words, count); }
    // The same for the count words from word `offset` on.
    bool PeekAt(uint32_t offset, uint32_t* words, uint32_t count) const;
    // Takes count words (at most Count()).
    void Drop(uint32_t count);
    void Clear();
    // Raises the change word and wakes its waiters in every process.
    void Changed();
    // Waits until the change word moves from `seen` (read under the lock,
    // which the caller has let go since) or timeoutNs passed. The caller
    // calls BeginWait under the lock first, so a change made after it wakes it.
    void BeginWait() { fifo.waiters.fetch_add(1); }
    void Wait(uint32_t seen, int64_t timeoutNs);
    // The change word's value, for a waiter.
    uint32_t ChangeValue() const { return fifo.changes.load(); }

private:
    HXR5SimFifoShared& fifo;
    uint32_t* ring;
};
