/*
 * Runs one simulated card whose whole state lies in a shared object that several processes map.
 * Create lays out the parts, fills them and stores the magic last; Open checks the magic, the
 * version and each part's bounds before it hands out a card. Public calls take the card's lock
 * through Guard, and methods ending in Locked rely on a caller that holds it. FIFO transfers
 * reserve a block under the lock, copy without it and finish under it again. Whoever changes
 * something that others wait for raises a shared word and then wakes its sleepers.
 */
#include "hxr5_sim_card.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "hxr5_axi_spi_registers.h"
#include "hxr5_sim_auto_circulate.h"
#include "hxr5_sim_futex.h"
#include "hxr5_sim_lut_memory.h"
#include "hxr5_sim_mutex.h"
#include "hxr5_sim_process.h"
#include "hxr5_sim_register_hooks.h"
#include "zok_process.h"

namespace {

constexpr uint64_t kPage = 4096;

// Rounds up to the next multiple: 4097 to 4096 gives 8192, while 4096 stays as it is. The divisor
// must not be 0.
uint64_t Align(uint64_t value, uint64_t to) { return (value + to - 1) / to * to; }

// The vertical-interrupt kinds (bit n = kind n) and the field-ID bit each one flips.
constexpr uint64_t kVerticalKinds = 0x1FDE300000Dull;
struct FieldBit {
    uint32_t kind;
    uint32_t number;
    uint32_t bit;
};
// One row for each of the 16 bits set in kVerticalKinds; the two must change together. The first
// row says that kind 0 flips bit 23 of register 21. A vertical kind without a row would still
// count, but flip no field bit.
constexpr FieldBit kFieldBits[] = {
    {0, 21, 23}, {34, 21, 5}, {35, 21, 3},   {36, 21, 1},   {37, 265, 9},  {38, 265, 7},  {39, 265, 5},  {40, 265, 3},
    {2, 21, 21}, {3, 21, 19}, {24, 265, 21}, {25, 265, 19}, {29, 265, 17}, {30, 265, 15}, {31, 265, 13}, {32, 265, 11},
};

// The remaining time of a deadline, in ns (0 when passed).
int64_t Remaining(uint64_t deadlineNs) {
    // Compared before subtracting, because the times are unsigned and a passed deadline would wrap
    // to a huge remainder.
    const uint64_t now = HXR5SimCard::NowNs();
    return deadlineNs > now ? static_cast<int64_t>(deadlineNs - now) : 0;
}

}  // namespace

// The mapping must hold at least a whole HXR5SimCardShared, which Create and Open see to. The
// address comes from object, since mapped has been moved from; members are initialised in their
// declaration order, so object has to be declared before shared, and shared before the members
// that read it.
HXR5SimCard::HXR5SimCard(std::string objectName, HXR5SimSharedObject mapped)
    : name(std::move(objectName)),
      object(std::move(mapped)),
      shared(static_cast<HXR5SimCardShared*>(object.Address())),
      uid(shared->cardUid),
      registers(Base(), *shared),
      toCardFifo(Base(), shared->toCard),
      toHostFifo(Base(), shared->toHost) {}

HXR5SimCard::~HXR5SimCard() = default;

// Skips the lock on an object already known to be damaged. Callers must check Held() before they
// touch the record, and return Error() otherwise.
HXR5SimCard::Guard::Guard(HXR5SimCard& card) : damaged(card.IsDamaged()) {
    if (damaged)
        return;
    lock.emplace(card.shared->lock);
    // Taking the lock may be what found the object cut short.
    if (card.IsDamaged()) {
        damaged = true;
        // Lets go of the lock at once, so that a damaged guard does not hold it for the rest of
        // its scope.
        lock.reset();
    }
}

// The steady clock does not jump when the system time is set, and on Linux it is the same for all
// processes, so times stored in the shared record can be compared by any of them.
uint64_t HXR5SimCard::NowNs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

namespace {

// Where each part of a card lies in its object, and the object's size.
struct Layout {
    uint64_t denseValues = 0;
    uint64_t denseReadOnly = 0;
    uint64_t denseHooks = 0;
    uint64_t sparse = 0;
    uint64_t toCardWords = 0;
    uint64_t toHostWords = 0;
    uint64_t trace = 0;
    uint64_t lutMemory = 0;
    uint64_t flash = 0;
    uint64_t frameMemory = 0;
    uint64_t bytes = 0;
};

// Walks a running offset through the parts in order, rounding up where the next part needs it.
// Create writes these offsets into the record, and users of the object read them from there.
Layout LayoutOf(const HXR5SimCardSpec& spec) {
    Layout l;
    uint64_t at = Align(sizeof(HXR5SimCardShared), kPage);
    l.denseValues = at;
    at += HXR5SimRegisterFile::DenseValueBytes();
    l.denseReadOnly = at;
    // The read-only masks take as many bytes as the values, one word for each.
    at += HXR5SimRegisterFile::DenseValueBytes();
    l.denseHooks = at;
    // The hooks are two-byte entries and may end off a word boundary; rounding brings the table
    // after them back into line.
    at = Align(at + HXR5SimRegisterFile::DenseHookBytes(), 16);
    l.sparse = at;
    at += HXR5SimRegisterFile::SparseBytes(spec.sparseCapacity);
    l.toCardWords = at;
    // Widened before multiplying, so that a large depth does not overflow 32 bits. A depth of 1025
    // takes 4100 bytes, and the rounding then moves the next part to a multiple of 8.
    at = Align(at + uint64_t(spec.fifoDepth) * 4, 8);
    l.toHostWords = at;
    at = Align(at + uint64_t(spec.fifoDepth) * 4, 8);
    l.trace = at;
    at = Align(at + uint64_t(spec.traceCapacity) * sizeof(HXR5SimTraceEntry), kPage);
    l.lutMemory = at;
    at = Align(at + HXR5SimLutMemory::Bytes(), kPage);
    l.flash = at;
    // Needs no rounding: Create refuses flash and frame memory sizes that are not whole pages, so
    // the frame memory and the object's end stay on page boundaries.
    at += spec.flashSize;
    l.frameMemory = at;
    at += spec.frameMemorySize;
    l.bytes = at;
    return l;
}

}  // namespace

uint64_t HXR5SimCard::ObjectBytes(const HXR5SimCardSpec& spec) { return LayoutOf(spec).bytes; }

int HXR5SimCard::Create(const std::string& objectName, uint64_t uid, const HXR5SimCardSpec& spec,
                        std::shared_ptr<HXR5SimCard>& card) {
    // A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4. Open
    // demands the same of the sparse table, and the zero checks match too, so a card that passes
    // here also passes there.
    if (spec.fifoDepth == 0 || spec.sparseCapacity == 0 || (spec.sparseCapacity & (spec.sparseCapacity - 1)) != 0 ||
        spec.traceCapacity == 0 || spec.flashSize % kPage != 0 || spec.frameMemorySize % kPage != 0)
        return EINVAL;
    const Layout l = LayoutOf(spec);
    HXR5SimSharedObject object;
    int error = object.Create(objectName, l.bytes);
    if (error != 0)
        return error;
    // The record starts without its magic, so a process that opens the object while it is being
    // filled gets ENODEV.
    HXR5SimCardShared* s = new (object.Address()) HXR5SimCardShared();
    error = HXR5SimMutex::Initialise(s->lock);
    if (error != 0) {
        // Each failure from here on removes the name again; otherwise a half-made object would
        // stay behind under it.
        HXR5SimSharedObject::Remove(objectName);
        return error;
    }
    s->layoutVersion = kHXR5SimLayoutVersion;
    s->objectSize = l.bytes;
    s->cardUid = uid;
    s->createdNs = NowNs();
    s->traceEnabled = 1;
    s->profile = spec.profile;
    s->denseValuesOffset = l.denseValues;
    s->denseReadOnlyOffset = l.denseReadOnly;
    s->denseHooksOffset = l.denseHooks;
    s->sparseOffset = l.sparse;
    s->sparseCapacity = spec.sparseCapacity;
    s->toCard.wordsOffset = l.toCardWords;
    s->toCard.depth = spec.fifoDepth;
    s->toHost.wordsOffset = l.toHostWords;
    s->toHost.depth = spec.fifoDepth;
    s->traceOffset = l.trace;
    s->traceCapacity = spec.traceCapacity;
    // Sequence numbers start at 1, so an entry of the zero-filled ring with sequence 0 is one not
    // yet written.
    s->traceNext = 1;
    s->flashOffset = l.flash;
    s->flashSize = spec.flashSize;
    s->frameMemoryOffset = l.frameMemory;
    s->frameMemorySize = spec.frameMemorySize;
    s->lutMemoryOffset = l.lutMemory;
    s->lutVersion = spec.lutVersion;
    s->lutCount = spec.lutCount;
    s->flash.busyReads = spec.flashBusyReads;
    s->flash.sectorBytes = spec.flashSectorBytes;
    s->flash.spiPresent = spec.axiSpiFlash ? 1 : 0;
    s->flash.spiControl = HXR5AxiSpiRegisters::kControlManualSelect | HXR5AxiSpiRegisters::kControlInhibit;
    s->flash.spiSelect = 1;  // the flash released
    std::memcpy(s->flash.spiID, spec.spiID, sizeof(spec.spiID));
    s->design.userID = spec.designUserID;
    // The base device is recorded just when the spec names a design; without one both values are
    // 0.
    s->design.baseDeviceID = spec.designUserID != 0 ? spec.profile.deviceID : 0;
    for (uint32_t kind = 0; kind < kHXR5SimInterruptKinds; ++kind)
        s->interrupts.enabled[kind] = IsVerticalKind(kind) ? 1 : 0;
    for (HXR5SimAutoCirculateChannel& ring : s->autoCirculate)
        ring.audioSystem = 8;  // none until an init names one

    std::shared_ptr<HXR5SimCard> made(new HXR5SimCard(objectName, std::move(object)));
    {
        // The Locked methods used here expect the lock. The scope lets it go before the magic
        // makes the card visible to openers.
        Guard guard(*made);
        if (!guard.Held()) {
            HXR5SimSharedObject::Remove(objectName);
            return guard.Error();
        }
        // A definition fails when the register tables cannot take it; AddCard has its own error
        // text for this EOVERFLOW.
        for (const HXR5SimRegisterSetting& r : spec.registers)
            if (!made->DefineRegisterLocked(r.number, r.value, r.readOnly, r.hook)) {
                HXR5SimSharedObject::Remove(objectName);
                return EOVERFLOW;
            }
        for (const auto& [offset, bytes] : spec.flash) {
            // Written as a subtraction so that offset plus size cannot overflow: with 4096 bytes
            // of flash and offset 4000, 96 bytes fit and 97 are refused.
            if (offset > spec.flashSize || bytes.size() > spec.flashSize - offset) {
                HXR5SimSharedObject::Remove(objectName);
                return EINVAL;
            }
            made->WriteFlashLocked(offset, bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        // One time is used for all tickers, so tickers with the same period stay in step. A kind
        // beyond the table is skipped without an error.
        const uint64_t now = NowNs();
        for (const auto& [kind, period] : spec.tickers)
            if (kind < kHXR5SimInterruptKinds) {
                s->interrupts.tickPeriodNs[kind] = period;
                s->interrupts.tickStartNs[kind] = now;
            }
    }
    // Openers check the magic last: a card is usable only once it is whole.
    s->magic.store(kHXR5SimCardMagic);
    made->whole = true;
    card = std::move(made);
    return 0;
}

namespace {

// The parts of IsWhole that never change once a card is made, so that a
// process may look at them at any time without the card's lock.
bool PartsInBounds(const HXR5SimCardShared& s, uint64_t size);

}  // namespace

// Compares the record with the uid read when this card was mapped, so a record overwritten by
// another card's is noticed. It leaves out sparseUsed, which changes under the lock that this
// check does not take.
bool HXR5SimCard::RecordIntact() const {
    return shared->magic.load() == kHXR5SimCardMagic && shared->layoutVersion == kHXR5SimLayoutVersion &&
           shared->cardUid == uid && PartsInBounds(*shared, object.Size());
}

// Adds the one bound that moves while the card is in use: the sparse table cannot hold more
// entries than its capacity.
bool HXR5SimCard::IsWhole(const HXR5SimCardShared& s, uint64_t size) {
    return PartsInBounds(s, size) && s.sparseUsed <= s.sparseCapacity;
}

namespace {

bool PartsInBounds(const HXR5SimCardShared& s, uint64_t size) {
    // Each part, at an offset aligned for its words, lies inside the object.
    const auto fits = [size](uint64_t offset, uint64_t bytes, uint64_t alignment) {
        // The offset is tested against the size first, so size - offset cannot wrap. The lower
        // limit keeps each part off the record itself.
        return offset % alignment == 0 && offset >= sizeof(HXR5SimCardShared) && offset <= size &&
               bytes <= size - offset;
    };
    const bool powerOfTwo = s.sparseCapacity != 0 && (s.sparseCapacity & (s.sparseCapacity - 1)) == 0;
    return s.objectSize == size && fits(s.denseValuesOffset, HXR5SimRegisterFile::DenseValueBytes(), 4) &&
           fits(s.denseReadOnlyOffset, HXR5SimRegisterFile::DenseValueBytes(), 4) &&
           fits(s.denseHooksOffset, HXR5SimRegisterFile::DenseHookBytes(), 2) && powerOfTwo &&
           fits(s.sparseOffset, HXR5SimRegisterFile::SparseBytes(s.sparseCapacity), 4) && s.toCard.depth != 0 &&
           fits(s.toCard.wordsOffset, uint64_t(s.toCard.depth) * 4, 4) && s.toHost.depth != 0 &&
           fits(s.toHost.wordsOffset, uint64_t(s.toHost.depth) * 4, 4) && s.traceCapacity != 0 &&
           fits(s.traceOffset, uint64_t(s.traceCapacity) * sizeof(HXR5SimTraceEntry), 8) &&
           fits(s.lutMemoryOffset, HXR5SimLutMemory::Bytes(), 2) && fits(s.flashOffset, s.flashSize, 1) &&
           fits(s.frameMemoryOffset, s.frameMemorySize, 1);
}

}  // namespace

// Tells its failures apart: EBADMSG for an object that is too short or whose parts do not fit,
// ENODEV for one without its magic yet or with another layout version.
int HXR5SimCard::Open(const std::string& objectName, std::shared_ptr<HXR5SimCard>& card) {
    HXR5SimSharedObject object;
    const int error = object.Open(objectName);
    // A valid name whose object has no bytes at all: one cut short to nothing.
    if (error == EINVAL && HXR5SimSharedObject::IsValidName(objectName))
        return EBADMSG;
    if (error != 0)
        return error;
    // Must come before the record is read, since a shorter object has no bytes behind some of its
    // fields.
    if (object.Size() < sizeof(HXR5SimCardShared))
        return EBADMSG;
    const auto* s = static_cast<const HXR5SimCardShared*>(object.Address());
    if (s->magic.load() != kHXR5SimCardMagic || s->layoutVersion != kHXR5SimLayoutVersion)
        return ENODEV;
    if (!IsWhole(*s, object.Size()))
        return EBADMSG;
    card.reset(new HXR5SimCard(objectName, std::move(object)));
    card->whole = true;
    return 0;
}

void HXR5SimCard::MarkRemoved() {
    // Stored before the wake-ups below, so that a woken waiter finds it in Await and returns
    // ENODEV instead of sleeping again.
    shared->removed.store(1);
    // Under the lock no waiter can be between its look and its wait. A lock
    // that is not let go does not stop the removal: the waiters are woken
    // without it (each wait is bounded anyway).
    const Guard guard(*this);
    for (HXR5SimFifoShared* fifo : {&shared->toCard, &shared->toHost}) {
        // Raising the word before the wake matters for a thread just about to sleep: its
        // remembered value no longer matches, so it does not miss the removal.
        fifo->changes.fetch_add(1);
        HXR5SimFutex::WakeAll(fifo->changes);
    }
    shared->interrupts.sequence.fetch_add(1);
    HXR5SimFutex::WakeAll(shared->interrupts.sequence);
}

bool HXR5SimCard::DefineRegisterLocked(uint32_t number, uint32_t value, uint32_t readOnly, uint16_t hook) {
    return registers.Define(number, value, readOnly, hook);
}

uint32_t HXR5SimCard::ReadRegister(uint32_t number, uint32_t& value, uint32_t mask, uint32_t shift) {
    Guard guard(*this);
    if (!guard.Held())
        return guard.Error();
    return ReadRegisterLocked(number, value, mask, shift);
}

uint32_t HXR5SimCard::WriteRegister(uint32_t number, uint32_t value, uint32_t mask, uint32_t shift) {
    Guard guard(*this);
    if (!guard.Held())
        return guard.Error();
    return WriteRegisterLocked(number, value, mask, shift);
}

// A register that does not exist reads as 0 and is not created. A read hook gets the stored value
// and may replace it or fail the read. The mask applies before the shift: 0xAB with mask 0xF0 and
// shift 4 gives 0xA.
uint32_t HXR5SimCard::ReadRegisterLocked(uint32_t number, uint32_t& value, uint32_t mask, uint32_t shift) {
    // Shifting a 32-bit value by 32 or more is undefined in C++.
    if (shift > 31)
        return EINVAL;
    if (const uint32_t fault = FaultLocked(kHXR5SimFaultRegister, number))
        return fault;
    HXR5SimRegisterFile::Cell cell;
    uint32_t raw = 0;
    uint16_t hook = kHXR5SimHookNone;
    if (registers.Find(number, false, cell)) {
        raw = *cell.value;
        hook = *cell.hook;
    }
    if (const auto read = HXR5SimRegisterHooks::Get(hook).read)
        if (const uint32_t error = read(*this, number, raw))
            return error;
    value = (raw & mask) >> shift;
    return 0;
}

// A register written for the first time is created, and ENOSPC means that there was no room for
// it. An error from a hook leaves the cell's value as it was.
uint32_t HXR5SimCard::WriteRegisterLocked(uint32_t number, uint32_t value, uint32_t mask, uint32_t shift) {
    if (shift > 31)
        return EINVAL;
    // Two kinds of fault can stop a write: the first also hits reads of the register, the second
    // hits writes alone.
    if (const uint32_t fault = FaultLocked(kHXR5SimFaultRegister, number))
        return fault;
    if (const uint32_t fault = FaultLocked(kHXR5SimFaultRegisterWrite, number))
        return fault;
    HXR5SimRegisterFile::Cell cell;
    if (!registers.Find(number, true, cell))
        return ENOSPC;
    const HXR5SimRegisterHook& hook = HXR5SimRegisterHooks::Get(*cell.hook);
    uint32_t old = *cell.value;
    // A cell that both reads and writes through its hook shows a value kept
    // elsewhere: a partial write merges with what a read would give.
    if (hook.read && hook.write)
        if (const uint32_t error = hook.read(*this, number, old))
            return error;
    // Bits outside the mask or marked read-only keep their old value. With old 0xAB, mask 0xF0,
    // read-only 0x80, value 5 and shift 4, changeable is 0x70 and merged is 0x8B | 0x50 = 0xDB.
    const uint32_t changeable = mask & ~*cell.readOnly;
    const uint32_t merged = (old & ~changeable) | ((value << shift) & changeable);
    // A write hook that keeps the value elsewhere clears this, and the cell then stays unchanged.
    bool store = true;
    if (hook.write)
        if (const uint32_t error = hook.write(*this, number, merged, store))
            return error;
    if (store)
        *cell.value = merged;
    return 0;
}

namespace {

// How long a waiter watches the FIFO before it sleeps, nanoseconds (words
// come in runs, and a driver would not sleep between them either).
constexpr int64_t kSpinNs = 30000;

}  // namespace

// Repeats attempt under the lock until it answers something other than kAgain, and sleeps without
// the lock in between. Being woken proves nothing by itself; the next attempt decides.
uint32_t HXR5SimCard::Await(HXR5SimFifo& fifo, bool forWords, int64_t timeoutNs,
                            const std::function<uint32_t()>& attempt) {
    // A negative timeout counts as 0. The deadline is tested after the attempt, so even a timeout
    // of 0 gets one try before ETIMEDOUT.
    const uint64_t deadline = NowNs() + static_cast<uint64_t>(timeoutNs < 0 ? 0 : timeoutNs);
    // A stop the thread watches, or a signal, ends the wait as it ends a
    // driver's: EINTR, nothing moved.
    const HXR5SimCancel* cancel = HXR5SimCancel::Watched();
    for (;;) {
        uint32_t seen;
        int64_t left;
        {
            Guard guard(*this);
            if (!guard.Held())
                return guard.Error();
            if (IsRemoved())
                return ENODEV;
            const uint32_t result = attempt();
            // An attempt that found the object cut short moved nothing that holds.
            if (IsDamaged())
                return kDamaged;
            if (result != kAgain)
                return result;
            left = Remaining(deadline);
            if (left == 0)
                return ETIMEDOUT;
            // Read while the lock is still held: any change made after the lock is let go differs
            // from this value, so it cannot slip by between the attempt and the wait.
            seen = fifo.ChangeValue();
        }
        // Words come in runs: a change that follows within a moment is
        // waited for awake, which costs the other side no wake-up call and
        // this one no sleep.
        if (cancel && cancel->IsRaised())
            return EINTR;
        // Watches for at most 30 microseconds, or for the time left if that is shorter, and goes
        // straight back to the attempt when the FIFO changed.
        if (fifo.AwaitChange(seen, std::min(kSpinNs, left)))
            continue;
        fifo.BeginWait(forWords);
        if (!fifo.Wait(forWords, seen, left, cancel))
            return EINTR;
    }
}

// Second half of a transfer, which takes the lock again after the copy. The copy's own error is
// reported before damage, and damage before removal. The count reaches the FIFO just when none of
// them applies; otherwise the block is aborted.
uint32_t HXR5SimCard::EndCopy(HXR5SimFifo& fifo, bool put, uint32_t count, uint32_t copyError) {
    Guard guard(*this);
    if (!guard.Held()) {
        // The lock did not come back: the block does not count, and the
        // mark goes so that the FIFO is not closed to others for good.
        fifo.DropMarkUnlocked(put);
        return guard.Error();
    }
    const uint32_t error = copyError != 0 ? copyError : IsDamaged() ? kDamaged : IsRemoved() ? ENODEV : 0;
    if (error != 0) {
        put ? fifo.AbortPut() : fifo.AbortTake();
        return error;
    }
    put ? fifo.EndPut(count) : fifo.EndTake(count);
    return 0;
}

// A block's mark in the ring goes on every way out of its copy: a copy
// that throws (a caller's callback that cannot allocate) ends as one that
// failed, so its mark does not close the FIFO to everybody.
class HXR5SimCard::CopyMark {
public:
    CopyMark(HXR5SimCard& card, HXR5SimFifo& fifo, bool put, uint32_t count)
        : card(card), fifo(fifo), put(put), count(count) {}
    // Runs the failing end when End was not reached. The error number goes nowhere, because the
    // exception already on its way tells the caller.
    ~CopyMark() {
        if (!ended)
            card.EndCopy(fifo, put, count, ECANCELED);
    }
    CopyMark(const CopyMark&) = delete;
    CopyMark& operator=(const CopyMark&) = delete;

    uint32_t End(uint32_t copyError) {
        // Set before EndCopy, so that the destructor does not finish the same block a second time.
        ended = true;
        return card.EndCopy(fifo, put, count, copyError);
    }

private:
    HXR5SimCard& card;
    HXR5SimFifo& fifo;
    const bool put;
    const uint32_t count;
    bool ended = false;
};

// Waits until the ring has room for the whole block, then lets fill write straight into it. A
// nonzero result of fill aborts the block and is returned.
uint32_t HXR5SimCard::PutWordsFrom(bool toCard, uint32_t count, int64_t timeoutNs,
                                   const std::function<uint32_t(const HXR5SimFifo::Runs&)>& fill) {
    HXR5SimFifo& fifo = toCard ? toCardFifo : toHostFifo;
    // A block larger than the ring could never fit, so it fails at once instead of waiting for the
    // timeout. Damage is named first, since the depth comes from the shared record.
    if (count > fifo.Depth())
        return IsDamaged() ? kDamaged : EMSGSIZE;
    HXR5SimFifo::Runs runs;
    if (const uint32_t error =
            Await(fifo, false, timeoutNs, [&]() -> uint32_t { return fifo.BeginPut(count, runs) ? 0 : kAgain; }))
        return error;
    // The copy runs without the lock: only this put writes behind the tail.
    CopyMark mark(*this, fifo, true, count);
    // fill runs before End is entered, so if it throws, the mark's destructor still aborts the
    // block.
    return mark.End(fill(runs));
}

uint32_t HXR5SimCard::PutWords(bool toCard, const uint32_t* words, uint32_t count, int64_t timeoutNs) {
    return PutWordsFrom(toCard, count, timeoutNs, [&](const HXR5SimFifo::Runs& runs) {
        // A block that passes the end of the ring comes as two runs: in a ring of 8 words, 5 words
        // from position 6 on are 2 in the first run and 3 in the second.
        std::memcpy(runs.first, words, uint64_t(runs.firstCount) * 4);
        std::memcpy(runs.second, words + runs.firstCount, uint64_t(runs.secondCount) * 4);
        return 0u;
    });
}

// Shared core of the taking calls. measure runs under the lock and sets the block's size, or
// answers kAgain to wait for more or an error to stop. accept then gets the words without the
// lock, and an error from it aborts the take.
uint32_t HXR5SimCard::TakeBlock(bool toCard, int64_t timeoutNs, const std::function<uint32_t(uint32_t&)>& measure,
                                const std::function<uint32_t(const HXR5SimFifo::Runs&, uint32_t)>& accept) {
    HXR5SimFifo& fifo = toCard ? toCardFifo : toHostFifo;
    HXR5SimFifo::Runs runs;
    uint32_t count = 0;
    if (const uint32_t error = Await(fifo, true, timeoutNs, [&]() -> uint32_t {
            // One take at a time: while another one is still copying, its block has not been given
            // up, so this one waits before it measures.
            if (fifo.TakeBusy())
                return kAgain;
            if (const uint32_t r = measure(count))
                return r;
            return fifo.BeginTake(count, runs) ? 0 : kAgain;
        }))
        return error;
    // The copy runs without the lock: only this take reads from the head.
    CopyMark mark(*this, fifo, false, count);
    return mark.End(accept(runs, count));
}

namespace {

// A block's words in one piece, for a reader that parses them; kept per
// thread (a block of the largest frame is taken thousands of times a second).
const uint32_t* Contiguous(const HXR5SimFifo::Runs& runs) {
    // A block in one run is handed over in place without a copy. That pointer leads into the ring
    // and must not be kept after accept returns, when the space goes back to the writer.
    if (runs.secondCount == 0)
        return runs.first;
    // A wrapped block is joined here, and the thread's next wrapped block overwrites it.
    thread_local std::vector<uint32_t> words;
    words.resize(runs.firstCount + runs.secondCount);
    std::memcpy(words.data(), runs.first, uint64_t(runs.firstCount) * 4);
    std::memcpy(words.data() + runs.firstCount, runs.second, uint64_t(runs.secondCount) * 4);
    return words.data();
}

}  // namespace

uint32_t HXR5SimCard::TakeWordsInto(bool toCard, uint32_t count, int64_t timeoutNs,
                                    const std::function<uint32_t(const HXR5SimFifo::Runs&)>& accept) {
    // Taking nothing succeeds at once, without the lock and without a look at the card's state.
    if (count == 0)
        return 0;
    HXR5SimFifo& fifo = toCard ? toCardFifo : toHostFifo;
    if (count > fifo.Depth())
        return IsDamaged() ? kDamaged : EMSGSIZE;
    return TakeBlock(
        toCard, timeoutNs,
        [&](uint32_t& n) -> uint32_t {
            n = count;
            return count <= fifo.Count() ? 0 : kAgain;
        },
        [&](const HXR5SimFifo::Runs& runs, uint32_t) { return accept(runs); });
}

uint32_t HXR5SimCard::TakeWords(bool toCard, uint32_t count, int64_t timeoutNs,
                                const std::function<uint32_t(const uint32_t* words)>& accept) {
    return TakeWordsInto(toCard, count, timeoutNs,
                         [&](const HXR5SimFifo::Runs& runs) { return accept(Contiguous(runs)); });
}

// For blocks whose first word tells their length: wordsOf turns that word into a word count, and
// the take waits until the whole block has arrived.
uint32_t HXR5SimCard::TakeSizedWords(bool toCard, int64_t timeoutNs, const std::function<uint32_t(uint32_t)>& wordsOf,
                                     const std::function<uint32_t(const uint32_t*, uint32_t)>& accept) {
    HXR5SimFifo& fifo = toCard ? toCardFifo : toHostFifo;
    return TakeBlock(
        toCard, timeoutNs,
        [&](uint32_t& count) -> uint32_t {
            uint32_t first = 0;
            if (!fifo.Peek(&first, 1))
                return kAgain;
            count = wordsOf(first);
            // A length of 0 or beyond the ring cannot be taken. The error leaves the words where
            // they are, so the next call meets the same first word.
            if (count == 0 || count > fifo.Depth())
                return EMSGSIZE;
            return count <= fifo.Count() ? 0 : kAgain;
        },
        [&](const HXR5SimFifo::Runs& runs, uint32_t count) { return accept(Contiguous(runs), count); });
}

// Takes several whole blocks in one go, which costs one lock round for all of them. Its accept
// gets them joined and has to split them by itself.
uint32_t HXR5SimCard::TakeBlocks(bool toCard, int64_t timeoutNs, uint32_t most,
                                 const std::function<uint32_t(uint32_t)>& wordsOf,
                                 const std::function<uint32_t(const uint32_t*, uint32_t)>& accept) {
    HXR5SimFifo& fifo = toCard ? toCardFifo : toHostFifo;
    return TakeBlock(
        toCard, timeoutNs,
        [&](uint32_t& whole) -> uint32_t {
            // The whole blocks from the head on, as far as they reach.
            whole = 0;
            uint32_t first = 0;
            while (fifo.PeekAt(whole, &first, 1)) {
                const uint32_t count = wordsOf(first);
                // A block no FIFO holds fails when it comes first; until then
                // the blocks before it go.
                if ((count == 0 || count > fifo.Depth()) && whole == 0)
                    return EMSGSIZE;
                // Stops at a block that has not fully arrived or that would pass the limit. With
                // most at 100 and blocks of 40 words, two go and the third waits; a single first
                // block of 150 still goes, because the limit applies from the second block on.
                if (count == 0 || count > fifo.Count() - whole || (whole > 0 && whole + count > most))
                    break;
                whole += count;
            }
            return whole == 0 ? kAgain : 0;
        },
        [&](const HXR5SimFifo::Runs& runs, uint32_t count) { return accept(Contiguous(runs), count); });
}

// Also gives 0 when the lock cannot be had, so 0 does not prove that the FIFO is empty.
uint32_t HXR5SimCard::FifoCount(bool toCard) {
    Guard guard(*this);
    return guard.Held() ? (toCard ? toCardFifo : toHostFifo).Count() : 0;
}

// Lets one process at a time act as the card's far side. The same process may claim again, and a
// claim whose process is gone is taken over. On EBUSY holder names the process that has it.
uint32_t HXR5SimCard::ClaimFarSide(uint32_t& holder) {
    Guard guard(*this);
    if (!guard.Held())
        return guard.Error();
    uint32_t& owner = shared->farSidePid;
    const uint32_t self = HXR5SimProcess::Pid();
    if (owner != 0 && owner != self && ZOKProcess::IsValid(owner)) {
        holder = owner;
        return EBUSY;
    }
    owner = self;
    holder = self;
    return 0;
}

void HXR5SimCard::ReleaseFarSide() {
    Guard guard(*this);
    // Checks the owner, so that a process cannot drop a claim that another one holds by now.
    if (guard.Held() && shared->farSidePid == HXR5SimProcess::Pid())
        shared->farSidePid = 0;
}

// The range test comes first, because shifting a 64-bit value by 64 or more is undefined.
bool HXR5SimCard::IsVerticalKind(uint32_t kind) { return kind < 64 && ((kVerticalKinds >> kind) & 1) != 0; }

uint32_t HXR5SimCard::SetInterruptEnabledLocked(uint32_t kind, bool enabled) {
    if (kind >= kHXR5SimInterruptKinds)
        return EINVAL;
    shared->interrupts.enabled[kind] = enabled ? 1 : 0;
    return 0;
}

// An even number of flips leaves the bit as it was, and an odd number equals one flip, so 3 ticks
// at once flip it a single time.
void HXR5SimCard::ToggleFieldLocked(uint32_t kind, uint64_t times) {
    if (times % 2 == 0)
        return;
    for (const FieldBit& f : kFieldBits)
        if (f.kind == kind) {
            HXR5SimRegisterFile::Cell cell;
            // Changes the cell directly, past its hooks and read-only mask, and creates the
            // register if it does not exist yet.
            if (registers.Find(f.number, true, cell))
                *cell.value ^= 1u << f.bit;
        }
}

uint32_t HXR5SimCard::FireInterrupt(uint32_t kind, bool& delivered) {
    Guard guard(*this);
    if (!guard.Held())
        return guard.Error();
    return FireInterruptLocked(kind, delivered);
}

// A disabled kind is not an error: the call answers 0, delivered stays false and nothing is
// counted.
uint32_t HXR5SimCard::FireInterruptLocked(uint32_t kind, bool& delivered) {
    delivered = false;
    if (kind >= kHXR5SimInterruptKinds)
        return EINVAL;
    if (!shared->interrupts.enabled[kind])
        return 0;
    ++shared->interrupts.count[kind];
    ToggleFieldLocked(kind, 1);
    HXR5SimAutoCirculate::VerticalLocked(*this, kind, 1, NowNs(), 0);
    delivered = true;
    // Raised after the count, the field bit and the rings are up to date, so a woken waiter finds
    // them all changed.
    shared->interrupts.sequence.fetch_add(1);
    HXR5SimFutex::WakeAll(shared->interrupts.sequence);
    return 0;
}

uint32_t HXR5SimCard::InterruptCountLocked(uint32_t kind, uint32_t& count) {
    if (kind >= kHXR5SimInterruptKinds)
        return EINVAL;
    // Ticks are worked out when somebody asks, so the count has to be brought up to now before it
    // is read.
    AdvanceTickersLocked(NowNs());
    count = shared->interrupts.count[kind];
    return 0;
}

// Starts, changes or, with a period of 0, stops the ticker of a kind.
uint32_t HXR5SimCard::SetTicker(uint32_t kind, uint64_t periodNs) {
    if (kind >= kHXR5SimInterruptKinds)
        return EINVAL;
    Guard guard(*this);
    if (!guard.Held())
        return guard.Error();
    // Ticks already due under the old period are counted first; they would be lost once the start
    // time moves.
    AdvanceTickersLocked(NowNs());
    HXR5SimInterruptShared& i = shared->interrupts;
    i.tickPeriodNs[kind] = periodNs;
    i.tickStartNs[kind] = NowNs();
    // Applied ticks are counted from the start time, so they begin at 0 again along with it.
    i.ticksApplied[kind] = 0;
    // Sleepers are woken because a next tick worked out from the old period no longer holds.
    i.sequence.fetch_add(1);
    HXR5SimFutex::WakeAll(i.sequence);
    return 0;
}

// Applies the ticks due since the last call and returns the time of the earliest next one, or 0
// when no ticker runs. With start 100, period 10, 2 ticks applied and now 155, 5 are due: 3 are
// added, the last one lies at 150 and the next comes at 160.
uint64_t HXR5SimCard::AdvanceTickersLocked(uint64_t nowNs) {
    HXR5SimInterruptShared& i = shared->interrupts;
    uint64_t next = 0;
    bool fired = false;
    for (uint32_t kind = 0; kind < kHXR5SimInterruptKinds; ++kind) {
        const uint64_t period = i.tickPeriodNs[kind];
        if (period == 0)
            continue;
        // A start after nowNs counts as no ticks, since the unsigned difference would wrap.
        const uint64_t due = nowNs > i.tickStartNs[kind] ? (nowNs - i.tickStartNs[kind]) / period : 0;
        if (due > i.ticksApplied[kind]) {
            const uint64_t ticks = due - i.ticksApplied[kind];
            // Moves on for a disabled kind too, so that enabling it later does not deliver a
            // backlog of old ticks.
            i.ticksApplied[kind] = due;
            if (i.enabled[kind]) {
                i.count[kind] += static_cast<uint32_t>(ticks);
                ToggleFieldLocked(kind, ticks);
                HXR5SimAutoCirculate::VerticalLocked(*this, kind, ticks, i.tickStartNs[kind] + due * period, period);
                fired = true;
            }
        }
        const uint64_t at = i.tickStartNs[kind] + (i.ticksApplied[kind] + 1) * period;
        if (next == 0 || at < next)
            next = at;
    }
    if (fired) {
        i.sequence.fetch_add(1);
        HXR5SimFutex::WakeAll(i.sequence);
    }
    return next;
}

namespace {

// A fault's kind is also read without the lock (HXR5SimCard::Fault): it is
// set last when a fault is armed and cleared first when it goes.
void SetFault(HXR5SimFault& f, const HXR5SimFault& to) {
    std::atomic_ref<uint32_t>(f.kind).store(kHXR5SimFaultNone, std::memory_order_release);
    f.key = to.key;
    f.error = to.error;
    f.remaining = to.remaining;
    std::atomic_ref<uint32_t>(f.kind).store(to.kind, std::memory_order_release);
}

}  // namespace

// Finds the first fault armed for this kind and key, uses up one of its times and returns its
// error, or 0 when there is none. Faults on opening ignore the key.
uint32_t HXR5SimCard::FaultLocked(uint32_t kind, uint32_t key) {
    for (HXR5SimFault& f : shared->faults) {
        if (f.kind != kind || (kind != kHXR5SimFaultOpen && f.key != key))
            continue;
        // Copied first, because the last use clears the entry and its error with it.
        const uint32_t error = f.error;
        // A count of 2 fails two calls and then goes; a count that starts at 0 is not lowered and
        // lasts until ClearFaults.
        if (f.remaining > 0 && --f.remaining == 0)
            SetFault(f, HXR5SimFault());
        return error;
    }
    return 0;
}

// Looks over the kinds without the lock first, so that calls on a card with no fault armed do not
// pay for it. Any armed fault leads to the exact check under the lock.
uint32_t HXR5SimCard::Fault(uint32_t kind, uint32_t key) {
    bool armed = false;
    for (HXR5SimFault& f : shared->faults)
        if (std::atomic_ref<uint32_t>(f.kind).load(std::memory_order_acquire) != kHXR5SimFaultNone) {
            armed = true;
            break;
        }
    if (!armed)
        return 0;
    Guard guard(*this);
    if (!guard.Held())
        return guard.Error();
    return FaultLocked(kind, key);
}

uint32_t HXR5SimCard::AddFault(uint32_t kind, uint32_t key, uint32_t error, uint32_t times) {
    // An error of 0 is refused because FaultLocked returns 0 for no fault. The upper bound relies
    // on kHXR5SimFaultRegisterWrite being the highest kind.
    if (kind == kHXR5SimFaultNone || kind > kHXR5SimFaultRegisterWrite || error == 0)
        return EINVAL;
    Guard guard(*this);
    if (!guard.Held())
        return guard.Error();
    for (HXR5SimFault& f : shared->faults)
        if (f.kind == kHXR5SimFaultNone) {
            SetFault(f, {kind, key, error, times});
            return 0;
        }
    return ENOSPC;
}

// Reports nothing: when the lock cannot be had, the faults stay armed.
void HXR5SimCard::ClearFaults() {
    Guard guard(*this);
    if (!guard.Held())
        return;
    for (HXR5SimFault& f : shared->faults)
        SetFault(f, HXR5SimFault());
}

// Records one more handle for a process, with one entry per process. An armed open fault is
// checked first and leaves the table as it was.
uint32_t HXR5SimCard::AddOpenerLocked(uint32_t pid, bool sharedOpen) {
    if (const uint32_t fault = FaultLocked(kHXR5SimFaultOpen, 0))
        return fault;
    HXR5SimOpener* mine = nullptr;
    HXR5SimOpener* spare = nullptr;
    uint32_t others = 0;
    uint32_t exclusiveOthers = 0;
    for (HXR5SimOpener& o : shared->openers) {
        // An entry cleared here can serve as the spare one in the same pass, so dead processes do
        // not fill the table for good.
        if (o.pid != 0 && o.pid != pid && !ZOKProcess::IsValid(o.pid))
            o = HXR5SimOpener();  // left behind by a process that died
        if (o.pid == pid)
            mine = &o;
        else if (o.pid == 0 && !spare)
            spare = &o;
        else if (o.pid != 0) {
            others += o.handles;
            exclusiveOthers += o.exclusive;
        }
    }
    // With this rule on, an exclusive open needs a card without any handle, this process's own
    // included, and a shared open needs one without an exclusive handle. With it off, neither is
    // refused here.
    if (shared->exclusiveOpen) {
        const uint32_t minePlain = mine ? mine->handles : 0;
        const uint32_t mineExclusive = mine ? mine->exclusive : 0;
        if (!sharedOpen && (others + minePlain) > 0)
            return EBUSY;
        if (sharedOpen && (exclusiveOthers + mineExclusive) > 0)
            return EBUSY;
    }
    if (!mine) {
        if (!spare)
            return EMFILE;
        mine = spare;
        mine->pid = pid;
    }
    ++mine->handles;
    if (!sharedOpen)
        ++mine->exclusive;
    return 0;
}

// sharedOpen must be what the handle was opened with, or the exclusive count drifts from the
// handles. The entry is freed with the process's last handle; a process without an entry changes
// nothing.
void HXR5SimCard::RemoveOpenerLocked(uint32_t pid, bool sharedOpen) {
    for (HXR5SimOpener& o : shared->openers)
        if (o.pid == pid) {
            if (o.handles > 0)
                --o.handles;
            if (!sharedOpen && o.exclusive > 0)
                --o.exclusive;
            if (o.handles == 0)
                o = HXR5SimOpener();
            return;
        }
}

void HXR5SimCard::TraceLocked(uint32_t controlCode, const void* request, uint32_t inSize, uint32_t outSize,
                              uint32_t bytesReturned, uint32_t error, uint32_t detail) {
    if (!shared->traceEnabled || shared->traceCapacity == 0)
        return;
    auto* ring = reinterpret_cast<HXR5SimTraceEntry*>(Base() + shared->traceOffset);
    // The oldest entry is overwritten once the ring is full: with a capacity of 4, sequence 5
    // lands in entry 0 again.
    HXR5SimTraceEntry& e = ring[(shared->traceNext - 1) % shared->traceCapacity];
    e.sequence = shared->traceNext++;
    e.pid = HXR5SimProcess::Pid();
    e.controlCode = controlCode;
    e.inSize = inSize;
    e.outSize = outSize;
    e.bytesReturned = bytesReturned;
    e.error = error;
    e.detail = detail;
    // Long requests are cut to what an entry can hold, while inSize still tells the full length.
    const uint32_t kept = std::min(inSize, kHXR5SimTraceRequestBytes);
    // Cleared first, so that a shorter request does not show the tail of the one that had this
    // entry before.
    std::memset(e.request, 0, sizeof(e.request));
    if (request && kept > 0)
        std::memcpy(e.request, request, kept);
}

// Flash bytes are stored inverted, so that the zero-filled new object reads
// as erased flash without touching every page.
uint32_t HXR5SimCard::ReadFlashLocked(uint64_t offset, void* to, uint32_t count) {
    // The offset is tested first, so the subtraction cannot wrap; a range that ends exactly at the
    // flash's end is allowed.
    if (offset > shared->flashSize || count > shared->flashSize - offset)
        return EINVAL;
    const uint8_t* from = Base() + shared->flashOffset + offset;
    auto* out = static_cast<uint8_t*>(to);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<uint8_t>(~from[i]);
    return 0;
}

// Sets the bytes outright, turning bits on as well as off, and leaves the flash alone without a
// word when the range does not fit. A caller that needs an error must check the range itself, as
// Create does.
void HXR5SimCard::WriteFlashLocked(uint64_t offset, const void* from, uint32_t count) {
    if (offset > shared->flashSize || count > shared->flashSize - offset)
        return;
    uint8_t* to = Base() + shared->flashOffset + offset;
    const auto* in = static_cast<const uint8_t*>(from);
    for (uint32_t i = 0; i < count; ++i)
        to[i] = static_cast<uint8_t>(~in[i]);
}
