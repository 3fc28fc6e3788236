/*
 * Runs a ring of words in shared memory, where head and tail are running positions reduced by the
 * depth only to find a place in the ring. Begin sets a process mark and hands out that place, End
 * removes the mark and moves the position, and Abort only removes the mark. State changes go
 * through Changed, which raises the word that Wait sleeps on and AwaitChange polls. Clear leaves
 * marks alone, so a take under way is reconciled through `takeFrom` and the clear count.
 */
#include "hxr5_sim_fifo.h"

#include <chrono>
#include <cstring>

#include "hxr5_sim_futex.h"
#include "hxr5_sim_process.h"
#include "zok_process.h"

// The offset counts bytes from the object's start, so it is added before the cast to words.
HXR5SimFifo::HXR5SimFifo(uint8_t* objectBase, HXR5SimFifoShared& shared)
    : fifo(shared), ring(reinterpret_cast<uint32_t*>(objectBase + shared.wordsOffset)) {}

bool HXR5SimFifo::Stands(uint32_t pid, uint64_t start) {
    // A process that ended in the middle of its copy leaves a mark nobody
    // else may keep: it stands only while its process lives. Process ids are
    // given out again, so the process is the one of the id and the start
    // time (a mark made without /proc has none: its id alone tells).
    if (pid == 0)
        return false;
    if (start == 0)
        return pid == HXR5SimProcess::Pid() || ZOKProcess::IsValid(pid);
    if (pid == HXR5SimProcess::Pid())
        return start == HXR5SimProcess::StartTime();
    return HXR5SimProcess::StartTime(pid) == start;
}

// Repairs as well as asks: a mark that no longer stands is erased here. That needs the card's
// lock, or the store could wipe out a mark another process had just set.
bool HXR5SimFifo::PutBusy() {
    const uint32_t pid = fifo.putter.load();
    if (pid != 0 && !Stands(pid, fifo.putterStart))
        fifo.putter.store(0);
    return fifo.putter.load() != 0;
}

bool HXR5SimFifo::TakeBusy() {
    const uint32_t pid = fifo.taker.load();
    if (pid != 0 && !Stands(pid, fifo.takerStart))
        fifo.taker.store(0);
    return fifo.taker.load() != 0;
}

HXR5SimFifo::Runs HXR5SimFifo::RunsAt(uint64_t position, uint32_t count) const {
    // For depth 4, position 7 and count 2, `at` is 3, so one word goes to the ring's last place
    // and one to its start. The count may not exceed the depth, or the second run would overrun
    // the first.
    const uint32_t at = static_cast<uint32_t>(position % fifo.depth);
    const uint32_t first = count < fifo.depth - at ? count : fifo.depth - at;
    return Runs{ring + at, first, ring, count - first};
}

bool HXR5SimFifo::BeginPut(uint32_t count, Runs& runs) {
    if (count > Free() || PutBusy())
        return false;
    // The start time goes in before the id, because a nonzero id is what makes the mark and Stands
    // judges the two together.
    fifo.putterStart = HXR5SimProcess::StartTime();
    fifo.putter.store(HXR5SimProcess::Pid());
    runs = RunsAt(fifo.tail, count);
    return true;
}

void HXR5SimFifo::EndPut(uint32_t count) {
    fifo.putter.store(0);
    fifo.tail += count;
    // Waiters for room are woken too, since a second put may have been held off by the mark alone.
    Changed(true, true);
}

void HXR5SimFifo::AbortPut() {
    fifo.putter.store(0);
    Changed(false, true);
}

bool HXR5SimFifo::BeginTake(uint32_t count, Runs& runs) {
    if (count > Count() || TakeBusy())
        return false;
    fifo.takerStart = HXR5SimProcess::StartTime();
    fifo.taker.store(HXR5SimProcess::Pid());
    // Free counts from here once a clear has moved head on. At depth 4, with a take of 3 begun at
    // 0, a clear and one new word leave head 3 and tail 4, so Free is 4 - (4 - 0) = 0 until the
    // take ends.
    fifo.takeFrom = fifo.head;
    // Kept in this view and not in the shared record, so the take has to be ended through the same
    // HXR5SimFifo object.
    takeClears = fifo.clears;
    runs = RunsAt(fifo.head, count);
    return true;
}

void HXR5SimFifo::EndTake(uint32_t count) {
    fifo.taker.store(0);
    // A clear since the take began has dropped these words already.
    if (fifo.clears == takeClears)
        fifo.head += count <= Count() ? count : Count();
    Changed(true, true);
}

void HXR5SimFifo::AbortTake() {
    fifo.taker.store(0);
    Changed(true, false);
}

bool HXR5SimFifo::Put(const uint32_t* words, uint32_t count) {
    Runs runs;
    if (!BeginPut(count, runs))
        return false;
    std::memcpy(runs.first, words, uint64_t(runs.firstCount) * 4);
    std::memcpy(runs.second, words + runs.firstCount, uint64_t(runs.secondCount) * 4);
    EndPut(count);
    return true;
}

bool HXR5SimFifo::PeekAt(uint32_t offset, uint32_t* words, uint32_t count) const {
    // Compared by subtraction because offset + count could wrap: 2 + 0xFFFFFFFF is 1 in 32 bits
    // and would pass.
    if (offset > Count() || count > Count() - offset)
        return false;
    const Runs runs = RunsAt(fifo.head + offset, count);
    std::memcpy(words, runs.first, uint64_t(runs.firstCount) * 4);
    std::memcpy(words + runs.firstCount, runs.second, uint64_t(runs.secondCount) * 4);
    return true;
}

void HXR5SimFifo::Drop(uint32_t count) {
    if (count > Count())
        count = Count();
    fifo.head += count;
    Changed(false, true);
}

void HXR5SimFifo::Clear() {
    fifo.cleared += Count();
    // Head moves up to tail instead of both going to 0, so the runs given to a put still being
    // copied keep matching the tail that EndPut advances.
    fifo.head = fifo.tail;
    ++fifo.clears;
    Changed(false, true);
}

void HXR5SimFifo::Changed(bool words, bool room) {
    // Raised before the waiters are counted: a waiter that has not yet gone to sleep then finds
    // the value differs from the one it saw and does not sleep.
    fifo.changes.fetch_add(1);
    // The system call only when somebody waits whom the change can help:
    // the FIFOs are the hot path.
    if ((words && fifo.wordWaiters.load() != 0) || (room && fifo.roomWaiters.load() != 0))
        HXR5SimFutex::WakeAll(fifo.changes);
}

bool HXR5SimFifo::AwaitChange(uint32_t seen, int64_t ns) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::nanoseconds(ns);
    do {
        // The clock is read once per 64 looks, and the first round runs even when ns is 0.
        for (int i = 0; i < 64; ++i) {
            if (fifo.changes.load(std::memory_order_acquire) != seen)
                return true;
            HXR5SimProcess::Relax();
        }
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

bool HXR5SimFifo::Wait(bool forWords, uint32_t seen, int64_t timeoutNs, const HXR5SimCancel* cancel) {
    const HXR5SimFutex::Outcome outcome =
        cancel ? HXR5SimFutex::WaitEither(fifo.changes, seen, cancel->Word(), 0, timeoutNs)
               : HXR5SimFutex::Wait(fifo.changes, seen, timeoutNs);
    (forWords ? fifo.wordWaiters : fifo.roomWaiters).fetch_sub(1);
    // A time-out also gives true, so the caller must look at the FIFO again and keep its own
    // deadline. The waiter count raised by BeginWait is taken back above, so one Wait belongs to
    // one BeginWait.
    return outcome != HXR5SimFutex::Outcome::Interrupted && !(cancel && cancel->IsRaised());
}
