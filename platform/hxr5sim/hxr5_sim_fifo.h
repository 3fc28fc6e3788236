// HXR5SimFifo: one mailbox FIFO of 32-bit words inside a card's shared
// object, a ring of fixed depth. Puts and takes are whole blocks (all or
// nothing). A view over memory it does not own; the caller holds the card's
// lock for every call. A block moves in three steps, as a driver's copy does:
// Begin (under the lock) marks its place in the ring for one putter or one
// taker at a time, the caller copies the words without the lock, and End
// (under the lock again) makes them count; so the lock is never held across
// a copy. Waiters wait for words or for room; a change wakes only the kind
// of waiter it can help.
#pragma once

#include <cstdint>

#include "hxr5_sim_cancel.h"
#include "hxr5_sim_layout.h"

class HXR5SimFifo {
public:
    // A block's place in the ring: it wraps at most once.
    struct Runs {
        uint32_t* first = nullptr;
        uint32_t firstCount = 0;
        uint32_t* second = nullptr;
        uint32_t secondCount = 0;
    };

    HXR5SimFifo(uint8_t* objectBase, HXR5SimFifoShared& shared);

    uint32_t Count() const { return static_cast<uint32_t>(fifo.tail - fifo.head); }
    // The words of a take on its way stay in the ring until it ends, even
    // when a clear has dropped them meanwhile.
    uint32_t Free() const {
        const uint64_t start = fifo.taker.load() != 0 && fifo.takeFrom < fifo.head ? fifo.takeFrom : fifo.head;
        return fifo.depth - static_cast<uint32_t>(fifo.tail - start);
    }
    uint32_t Depth() const { return fifo.depth; }
    // While a copy is on its way, no other block may be put (or taken).
    bool PutBusy();
    bool TakeBusy();
    // Drops this process's mark without the lock, for a putter or taker
    // that cannot get the lock back to end its copy.
    void DropMarkUnlocked(bool put) { (put ? fifo.putter : fifo.taker).store(0); }

    // Room for count words behind the tail, marked as this process's put:
    // false, changing nothing, when they do not fit or another put is on its
    // way. EndPut lets the words copied into the runs count; AbortPut drops
    // the mark.
    bool BeginPut(uint32_t count, Runs& runs);
    void EndPut(uint32_t count);
    void AbortPut();
    // The count words from word `offset` on, marked as this process's take:
    // false when fewer are held or another take is on its way. EndTake takes
    // them (unless a clear has taken them since BeginTake); AbortTake leaves them.
    bool BeginTake(uint32_t count, Runs& runs);
    void EndTake(uint32_t count);
    void AbortTake();

    // One step, under the lock throughout (single words of the register path).
    bool Put(const uint32_t* words, uint32_t count);
    // Copies the first count words without taking them; false when fewer are held.
    bool Peek(uint32_t* words, uint32_t count) const { return PeekAt(0, words, count); }
    // The same for the count words from word `offset` on.
    bool PeekAt(uint32_t offset, uint32_t* words, uint32_t count) const;
    // Takes count words (at most Count()).
    void Drop(uint32_t count);
    void Clear();

    // Waiting: the caller calls BeginWait under the lock, lets the lock go
    // and calls Wait with the change value it read under the lock; a change
    // made after BeginWait wakes it, or timeoutNs passes, or `cancel` (may
    // be null) is raised, or a signal comes: false for these last two.
    uint32_t ChangeValue() const { return fifo.changes.load(); }
    // Watches the change word, without the lock, for at most ns: true when
    // it moved from seen.
    bool AwaitChange(uint32_t seen, int64_t ns) const;
    void BeginWait(bool forWords) { (forWords ? fifo.wordWaiters : fifo.roomWaiters).fetch_add(1); }
    bool Wait(bool forWords, uint32_t seen, int64_t timeoutNs, const HXR5SimCancel* cancel);

private:
    Runs RunsAt(uint64_t position, uint32_t count) const;
    // Raises the change word; wakes the waiters for words, for room, or both.
    void Changed(bool words, bool room);
    // Whether a mark of a process (0: none) that started at `start` stands:
    // this process or a live one, and not a later process given its id.
    static bool Stands(uint32_t pid, uint64_t start);

    HXR5SimFifoShared& fifo;
    uint32_t* ring;
    uint32_t takeClears = 0;  // the clear count when this process began its take
};
