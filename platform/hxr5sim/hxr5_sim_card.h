// HXR5SimCard: one process's view of a simulated card in shared memory: its
// register file with hooks, the two mailbox FIFOs, interrupts with their
// tickers, faults, the request trace, flash and frame memory. Every process
// that maps the card sees the same state. The methods that do not say
// "Locked" take the card's lock themselves and are safe from any thread; the
// Locked ones are for code that already holds it through a Guard.
#pragma once

#include <cerrno>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "hxr5_sim_fifo.h"
#include "hxr5_sim_layout.h"
#include "hxr5_sim_mutex.h"
#include "hxr5_sim_profile.h"
#include "hxr5_sim_register_file.h"
#include "hxr5_sim_shared_object.h"

class HXR5SimCard {
public:
    ~HXR5SimCard();
    HXR5SimCard(const HXR5SimCard&) = delete;
    HXR5SimCard& operator=(const HXR5SimCard&) = delete;

    // Makes the card's shared object, all of its memory had at once; 0 or an
    // error number (EEXIST when the name is taken, ENOSPC when the system's
    // shared memory has no room for the object, EOVERFLOW when the card's
    // registers do not fit the register table).
    static int Create(const std::string& objectName, uint64_t uid, const HXR5SimCardSpec& spec,
                      std::shared_ptr<HXR5SimCard>& card);
    // The size of the object such a card needs.
    static uint64_t ObjectBytes(const HXR5SimCardSpec& spec);
    // Maps an existing card; ENODEV for an object that is not a card of this
    // build's layout or not finished yet, EBADMSG for a damaged one (shorter
    // than its record, or a size or offset in it out of bounds).
    static int Open(const std::string& objectName, std::shared_ptr<HXR5SimCard>& card);
    // True when the object's recorded size is its size and every part it
    // records (register file, FIFOs, trace, LUTs, flash, frame memory) lies
    // inside it: a damaged object is refused before anything reads through it.
    static bool IsWhole(const HXR5SimCardShared& shared, uint64_t size);

    // A call on a card whose object was cut short under this process fails
    // with it, as an open of a damaged object does.
    static constexpr uint32_t kDamaged = EBADMSG;

    // Holds the card's lock, once it got it within HXR5SimMutex::kWaitMs: a
    // process that stopped holding it, or lock bytes left broken, make the
    // wait fail instead of hanging. Check Held() before touching the state; a
    // call that does not get the lock fails with Error(). A damaged card is
    // never held (kDamaged).
    class Guard {
    public:
        explicit Guard(HXR5SimCard& card);
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

        bool Held() const { return lock && lock->Held(); }
        uint32_t Error() const { return damaged ? kDamaged : lock->Error(); }

    private:
        bool damaged;
        std::optional<HXR5SimMutexGuard> lock;
    };

    const std::string& ObjectName() const { return name; }
    HXR5SimCardShared& Shared() { return *shared; }
    uint8_t* Base() { return static_cast<uint8_t*>(object.Address()); }
    int Descriptor() const { return object.Descriptor(); }
    uint64_t Uid() const { return uid; }
    bool IsRemoved() const { return shared->removed.load() != 0; }
    // True once the card's object was found cut short under this process
    // (see HXR5SimMapping), or while its record is garbled (its magic,
    // layout, uid, size or a part it records is not what an open accepts):
    // every call fails with kDamaged then.
    bool IsDamaged() const { return object.IsDamaged() || (whole && !RecordIntact()); }
    // Whether the card's object name still leads to this object (see
    // HXR5SimSharedObject::IsNamed): a card whose object was removed or
    // replaced by name is not the one the bus lists any more.
    bool IsNamed() const { return object.IsNamed(name); }
    // Hot remove: from now on every call through a handle fails; waiters wake.
    void MarkRemoved();

    static uint64_t NowNs();

    // Registers: 0 or an error number. mask and shift as the driver's
    // register requests: a read gives (value & mask) >> shift, a write changes
    // only the bits under mask (and not read-only), to value << shift.
    uint32_t ReadRegister(uint32_t number, uint32_t& value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    uint32_t WriteRegister(uint32_t number, uint32_t value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    uint32_t ReadRegisterLocked(uint32_t number, uint32_t& value, uint32_t mask, uint32_t shift);
    uint32_t WriteRegisterLocked(uint32_t number, uint32_t value, uint32_t mask, uint32_t shift);
    // Sets a register's stored value, read-only bits and hook, past every check.
    bool DefineRegisterLocked(uint32_t number, uint32_t value, uint32_t readOnly, uint16_t hook);
    HXR5SimRegisterFile& RegistersLocked() { return registers; }

    // Mailbox. toCard selects the host's send FIFO (else its receive FIFO).
    HXR5SimFifo& FifoLocked(bool toCard) { return toCard ? toCardFifo : toHostFifo; }
    // Puts all count words within timeoutNs (0: one look) or none: 0, ETIMEDOUT,
    // EMSGSIZE for a block larger than the FIFO, ENODEV once removed. The
    // words are copied without the card's lock.
    uint32_t PutWords(bool toCard, const uint32_t* words, uint32_t count, int64_t timeoutNs);
    // The same with the words copied in by fill, straight into the ring's
    // runs (without the lock); a failure of fill puts nothing and is the
    // result, and a fill that throws puts nothing either (the FIFO stays open
    // to the next put).
    uint32_t PutWordsFrom(bool toCard, uint32_t count, int64_t timeoutNs,
                          const std::function<uint32_t(const HXR5SimFifo::Runs&)>& fill);
    // Waits until count words are there, hands them to accept (without the
    // lock) and takes them only when accept returns 0; errors as PutWords, or
    // accept's own. An accept that throws takes nothing.
    uint32_t TakeWords(bool toCard, uint32_t count, int64_t timeoutNs,
                       const std::function<uint32_t(const uint32_t* words)>& accept);
    // The same with the words as they lie in the ring's runs.
    uint32_t TakeWordsInto(bool toCard, uint32_t count, int64_t timeoutNs,
                           const std::function<uint32_t(const HXR5SimFifo::Runs&)>& accept);
    // As TakeWords for a block whose length in words follows from its first
    // word (a frame's header): waits for the first word, then for the whole block.
    uint32_t TakeSizedWords(bool toCard, int64_t timeoutNs, const std::function<uint32_t(uint32_t first)>& wordsOf,
                            const std::function<uint32_t(const uint32_t* words, uint32_t count)>& accept);
    // As TakeSizedWords for a run of such blocks: every whole block that
    // waits, at least the first, and no more than `most` words unless the
    // first alone is longer; accept gets them all at once.
    uint32_t TakeBlocks(bool toCard, int64_t timeoutNs, uint32_t most,
                        const std::function<uint32_t(uint32_t first)>& wordsOf,
                        const std::function<uint32_t(const uint32_t* words, uint32_t count)>& accept);
    // Words waiting in a FIFO (0 when the lock is not free).
    uint32_t FifoCount(bool toCard);

    // The far side serves one bridge process at a time: 0 when this process
    // has it now (free, already its own, or its holder has ended); EBUSY with
    // the holder's process id when another live process has it.
    uint32_t ClaimFarSide(uint32_t& holder);
    // Frees the far side when this process has it.
    void ReleaseFarSide();

    // Interrupts. A kind counts and signals only while enabled; vertical
    // kinds start enabled and flip their channel's field-ID bit.
    static bool IsVerticalKind(uint32_t kind);
    uint32_t SetInterruptEnabledLocked(uint32_t kind, bool enabled);
    // 0 and delivered false for a disabled kind; EINVAL for a kind above 40.
    uint32_t FireInterrupt(uint32_t kind, bool& delivered);
    uint32_t FireInterruptLocked(uint32_t kind, bool& delivered);
    uint32_t InterruptCountLocked(uint32_t kind, uint32_t& count);
    // A ticker fires the kind every periodNs (0 stops it), counted from now.
    uint32_t SetTicker(uint32_t kind, uint64_t periodNs);
    // Delivers the ticks that are due; the next due time (0: no ticker).
    uint64_t AdvanceTickersLocked(uint64_t nowNs);
    std::atomic<uint32_t>& InterruptSequence() { return shared->interrupts.sequence; }

    // Faults: the error to fail with, or 0; a counted fault is used up.
    uint32_t FaultLocked(uint32_t kind, uint32_t key);
    // The same without holding the lock: taken only while some fault is
    // armed (a request that meets none costs no lock for it).
    uint32_t Fault(uint32_t kind, uint32_t key);
    uint32_t AddFault(uint32_t kind, uint32_t key, uint32_t error, uint32_t times);
    void ClearFaults();

    // Handles: EBUSY in exclusive mode while another handle stands in the way.
    uint32_t AddOpenerLocked(uint32_t pid, bool sharedOpen);
    void RemoveOpenerLocked(uint32_t pid, bool sharedOpen);

    // Trace of requests; the newest `capacity` are kept.
    void TraceLocked(uint32_t controlCode, const void* request, uint32_t inSize, uint32_t outSize,
                     uint32_t bytesReturned, uint32_t error, uint32_t detail);

    // Flash bytes as the card reads them (erased bytes read 0xFF).
    uint32_t ReadFlashLocked(uint64_t offset, void* to, uint32_t count);
    void WriteFlashLocked(uint64_t offset, const void* from, uint32_t count);
    uint64_t FlashSize() const { return shared->flashSize; }
    uint8_t* FrameMemory() { return Base() + shared->frameMemoryOffset; }
    uint64_t FrameMemorySize() const { return shared->frameMemorySize; }

private:
    static constexpr uint32_t kAgain = 0xFFFFFFFF;

    HXR5SimCard(std::string objectName, HXR5SimSharedObject mapped);
    // Runs attempt under the lock until it gives a result other than kAgain,
    // waiting for words (or for room) to come in between; ETIMEDOUT when the
    // time is up, ENODEV once the card is removed.
    uint32_t Await(HXR5SimFifo& fifo, bool forWords, int64_t timeoutNs, const std::function<uint32_t()>& attempt);
    // Ends a put's or take's copy under the lock: the block counts when the
    // copy did (copyError 0) and the card is still whole and present.
    uint32_t EndCopy(HXR5SimFifo& fifo, bool put, uint32_t count, uint32_t copyError);
    // Ends a copy on every way out of it (see hxr5_sim_card.cpp).
    class CopyMark;
    // The block measure names (its word count, under the lock; kAgain to wait
    // for words), handed to accept without the lock and taken when it returns 0.
    uint32_t TakeBlock(bool toCard, int64_t timeoutNs, const std::function<uint32_t(uint32_t& count)>& measure,
                       const std::function<uint32_t(const HXR5SimFifo::Runs&, uint32_t count)>& accept);
    void ToggleFieldLocked(uint32_t kind, uint64_t times);
    // Whether the card's record still reads as the card this object was opened as.
    bool RecordIntact() const;

    std::string name;
    HXR5SimSharedObject object;
    HXR5SimCardShared* shared;
    // Fixed at creation; kept here so that it stays what it was when the object is damaged.
    const uint64_t uid;
    // Set once the card is whole (made or opened): from then on a record
    // that no longer reads so counts as damage.
    bool whole = false;
    HXR5SimRegisterFile registers;
    HXR5SimFifo toCardFifo;
    HXR5SimFifo toHostFifo;
};
