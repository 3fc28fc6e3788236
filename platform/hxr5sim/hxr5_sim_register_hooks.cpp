/*
 * Gives special registers their behaviour: each hook number picks a row of kHooks, whose read
 * function may replace the value returned and whose write function may act on the merged value or
 * keep it out of the cell. The hooks work on the card's FIFOs, its shared block and other register
 * cells. Store and Peek reach those cells directly, running no hook and applying no read-only
 * bits, so one hook can update another's register without setting it off.
 */
#include "hxr5_sim_register_hooks.h"

#include <cerrno>

#include "hxr5_register_names.h"
#include "hxr5_sim_card.h"
#include "hxr5_sim_flash.h"
#include "hxr5_sim_lut_memory.h"
#include "hxr5_sim_process.h"
#include "zok_process.h"

namespace {

constexpr uint64_t kLineNs = 29660;  // one line of a 1125-line raster at 29.97 frames per second
constexpr uint32_t kLinesPerFrame = 1125;

// Creates a missing sparse cell, so a first Store to a register takes effect; null means the table
// has no room.
uint32_t* Cell(HXR5SimCard& card, uint32_t number) {
    HXR5SimRegisterFile::Cell cell;
    return card.RegistersLocked().Find(number, true, cell) ? cell.value : nullptr;
}

void Store(HXR5SimCard& card, uint32_t number, uint32_t value) {
    if (uint32_t* cell = Cell(card, number))
        *cell = value;
}

uint32_t Peek(HXR5SimCard& card, uint32_t number) { return card.RegistersLocked().Peek(number); }

uint32_t Pid() { return HXR5SimProcess::Pid(); }

// The mailbox block: WrData, RdData, Status, Control.

uint32_t MailboxWrite(HXR5SimCard& card, uint32_t, uint32_t merged, bool& store) {
    // The word belongs in the FIFO, so the cell keeps its old value whether or not the word fits.
    store = false;
    // Full, or a block on its way in: the word does not go.
    if (!card.FifoLocked(true).Put(&merged, 1))
        return ENOSPC;
    return 0;
}

uint32_t MailboxRead(HXR5SimCard& card, uint32_t, uint32_t& raw) {
    HXR5SimFifo& fifo = card.FifoLocked(false);
    // Empty, or a block on its way out: no word to read.
    if (fifo.TakeBusy() || !fifo.Peek(&raw, 1))
        return ENODATA;
    // Dropped only after the copy succeeded: each successful read consumes exactly one word, and a
    // failed one leaves the queue as it was.
    fifo.Drop(1);
    return 0;
}

uint32_t MailboxStatus(HXR5SimCard& card, uint32_t, uint32_t& raw) {
    HXR5SimFifo& receive = card.FifoLocked(false);
    HXR5SimFifo& send = card.FifoLocked(true);
    // A block in transit counts as empty or full, in step with the errors of the word hooks.
    // Nothing to receive and room to send gives 1; both directions blocked gives 3.
    raw = (receive.Count() == 0 || receive.TakeBusy() ? 1u : 0u) | (send.Free() == 0 || send.PutBusy() ? 2u : 0u);
    return 0;
}

uint32_t MailboxControl(HXR5SimCard& card, uint32_t, uint32_t merged, bool&) {
    // A value of 3 clears both FIFOs. The write is recorded below even when neither bit is set.
    for (const bool toCard : {true, false}) {
        if ((merged & (toCard ? 1u : 2u)) == 0)
            continue;
        card.FifoLocked(toCard).Clear();
    }
    card.Shared().lastControl = merged;
    ++card.Shared().controlWrites;
    return 0;
}

uint32_t Serial(HXR5SimCard& card, uint32_t, uint32_t& raw) {
    const HXR5SimCardShared& s = card.Shared();
    // Once the delay is over raw stays as stored. The delay is widened before the multiplication
    // because in 32 bits anything above 4294 ms would overflow.
    if (HXR5SimCard::NowNs() < s.createdNs + uint64_t(s.profile.serialDelayMs) * 1000000)
        raw = 0;
    return 0;
}

uint32_t LineCount(HXR5SimCard&, uint32_t, uint32_t& raw) {
    // Runs from 0 to 1124 and starts again after 29660 * 1125 = 33,367,500 ns. It comes from the
    // clock alone, so no state needs updating.
    raw = static_cast<uint32_t>((HXR5SimCard::NowNs() / kLineNs) % kLinesPerFrame);
    return 0;
}

uint32_t FieldStatus(HXR5SimCard& card, uint32_t number, uint32_t& raw) {
    // The tickers may change this very cell, so it is read again after they advance; the raw
    // passed in could be out of date.
    card.AdvanceTickersLocked(HXR5SimCard::NowNs());
    raw = Peek(card, number);
    return 0;
}

// The mailbox lock: a read asks; it answers 1 when granted. A holder that
// died leaves the lock free for the next one.
uint32_t MailboxLockAcquire(HXR5SimCard& card, uint32_t, uint32_t& raw) {
    uint32_t& owner = card.Shared().mailboxLockPid;
    // A holder that asks again is granted again, but nothing is counted: a single release frees
    // the lock.
    if (owner == 0 || owner == Pid() || !ZOKProcess::IsValid(owner)) {
        owner = Pid();
        raw = 1;
    } else {
        raw = 0;
    }
    return 0;
}

uint32_t MailboxLockRelease(HXR5SimCard& card, uint32_t, uint32_t& raw) {
    uint32_t& owner = card.Shared().mailboxLockPid;
    // Only the holder gets 1 and frees the lock; anyone else reads 0 and changes nothing.
    raw = owner == Pid() ? 1 : 0;
    if (raw)
        owner = 0;
    return 0;
}

uint32_t MailboxLockAbort(HXR5SimCard& card, uint32_t, uint32_t& raw) {
    // Frees the lock whoever holds it, unlike a release.
    card.Shared().mailboxLockPid = 0;
    raw = 1;
    return 0;
}

// Stream ownership. The owner is the process id in kVRegApplicationPID; the
// code write that takes the stream records the writer as the owner at once,
// so two processes racing cannot both win.
uint32_t StreamCode(HXR5SimCard& card, uint32_t, uint32_t, bool&) {
    // Check and claim are one step under the card's lock. A free stream, the caller's own, or one
    // whose owner has died can be taken; store is left alone so that the code itself lands in the
    // cell.
    const uint32_t owner = Peek(card, kVRegApplicationPID);
    if (owner != 0 && owner != Pid() && ZOKProcess::IsValid(owner))
        return EBUSY;
    Store(card, kVRegApplicationPID, Pid());
    return 0;
}

uint32_t StreamRelease(HXR5SimCard& card, uint32_t, uint32_t merged, bool& store) {
    store = false;
    // The written value must be the recorded owner. Zero is excluded because it would match a
    // stream nobody owns. A mismatch still returns 0 but clears nothing.
    if (merged != 0 && merged == Peek(card, kVRegApplicationPID)) {
        Store(card, kVRegApplicationPID, 0);
        Store(card, kVRegApplicationCode, 0);
        Store(card, kVRegAcquireLinuxReferenceCount, 0);
    }
    return 0;
}

uint32_t StreamForceCode(HXR5SimCard& card, uint32_t, uint32_t merged, bool&) {
    // Goes straight to the code cell, so no ownership test applies.
    Store(card, kVRegApplicationCode, merged);
    return 0;
}

uint32_t StreamForcePid(HXR5SimCard& card, uint32_t, uint32_t merged, bool&) {
    // Records the process id as written, which need not be the caller's; StreamCode judges later
    // requests against it.
    Store(card, kVRegApplicationPID, merged);
    return 0;
}

uint32_t ReferenceAcquire(HXR5SimCard& card, uint32_t number, uint32_t merged, bool& store) {
    // The written value is a command, not a count, and must not overwrite the cell. With a count
    // of 2, writing 1 gives 3 and writing 0 gives 0.
    store = false;
    if (merged > 1)
        return EINVAL;
    Store(card, number, merged == 0 ? 0 : Peek(card, number) + 1);
    return 0;
}

uint32_t ReferenceRelease(HXR5SimCard& card, uint32_t, uint32_t merged, bool& store) {
    store = false;
    if (merged != 1)
        return EINVAL;
    const uint32_t count = Peek(card, kVRegAcquireLinuxReferenceCount);
    // A release at zero is accepted and leaves 0; subtracting would wrap the count to 4294967295.
    if (count > 0)
        Store(card, kVRegAcquireLinuxReferenceCount, count - 1);
    return 0;
}

// Rows are found by position and must follow the order of HXR5SimHookNumber. One row too many does
// not compile, but a forgotten one shifts all rows after it and leaves an empty one at the end.
const HXR5SimRegisterHook kHooks[kHXR5SimHookCount] = {
    {"", nullptr, nullptr},
    {"mailbox WrData", nullptr, MailboxWrite},
    {"mailbox RdData", MailboxRead, nullptr},
    {"mailbox Status", MailboxStatus, nullptr},
    {"mailbox Control", nullptr, MailboxControl},
    {"serial", Serial, nullptr},
    {"line count", LineCount, nullptr},
    {"field status", FieldStatus, nullptr},
    {"flash control", HXR5SimFlash::ReadControl, HXR5SimFlash::WriteControl},
    {"mailbox lock acquire", MailboxLockAcquire, nullptr},
    {"mailbox lock release", MailboxLockRelease, nullptr},
    {"mailbox lock abort", MailboxLockAbort, nullptr},
    {"stream code", nullptr, StreamCode},
    {"stream release", nullptr, StreamRelease},
    {"stream force code", nullptr, StreamForceCode},
    {"stream force pid", nullptr, StreamForcePid},
    {"reference acquire", nullptr, ReferenceAcquire},
    {"reference release", nullptr, ReferenceRelease},
    {"LUT 10-bit", HXR5SimLutMemory::Read10Bit, HXR5SimLutMemory::Write10Bit},
    {"LUT window", HXR5SimLutMemory::ReadWindow, HXR5SimLutMemory::WriteWindow},
    {"flash data in", nullptr, HXR5SimFlash::WriteDataIn},
    {"SPI control", HXR5SimFlash::ReadSpiControl, HXR5SimFlash::WriteSpiControl},
    {"SPI status", HXR5SimFlash::ReadSpiStatus, nullptr},
    {"SPI transmit", nullptr, HXR5SimFlash::WriteSpiTransmit},
    {"SPI receive", HXR5SimFlash::ReadSpiReceive, nullptr},
    {"SPI select", HXR5SimFlash::ReadSpiSelect, HXR5SimFlash::WriteSpiSelect},
};

}  // namespace

// The number comes from a register cell, so it is checked before it indexes the table.
const HXR5SimRegisterHook& HXR5SimRegisterHooks::Get(uint16_t number) {
    return number < kHXR5SimHookCount ? kHooks[number] : kHooks[0];
}
