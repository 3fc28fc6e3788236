// CardEntry: one HXR5 card of the card registry: its device index, its card
// id (model and serial number) and the card object opened on it, which the
// entry owns. It stands between the daemon and the card: the server and the
// mailbox channels ask it what they need of the card (its identity, whether
// it carries a tunnel, its mailbox), and only the card area reaches the card
// object itself. Shared by the registry and the mailbox channels that use the
// card, so it outlives its removal from the registry while a channel holds
// it. Its fields never change; the card object is used by one thread at a
// time, except that a mailbox channel's receiver takes frames through it
// while the run loop sends, and that the card-scan thread asks it whether it
// still answers (one register read, which touches no state of the object).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "hxr5_device_id.h"

class CHXR5Card;
class HXR5DevicePort;

class CardEntry {
public:
    CardEntry(int32_t index, std::string id, std::unique_ptr<CHXR5Card> card);
    virtual ~CardEntry();
    CardEntry(const CardEntry&) = delete;
    CardEntry& operator=(const CardEntry&) = delete;

    virtual bool isValid() const { return true; }
    virtual int32_t getIndex() const { return index; }
    virtual std::string getId() const { return id; }
    // "<index> - <model> (<serial>)", the serial part only when there is
    // one; "Unknown" without a card object.
    virtual std::string getDescription();
    // Empty without a card object or a serial.
    virtual std::string getSerialNumber();
    // DEVICE_ID_NOTFOUND without a card object.
    virtual HXR5DeviceID getDeviceId();
    // Whether the card object still reaches a card: a request through it (a
    // read of the board ID) is answered. The handle of a card that was
    // removed fails every request, also once another card took its slot.
    // False without a card object.
    virtual bool answers();
    // Whether the entry has a card object (it may not have opened).
    bool hasCard() const { return card != nullptr; }
    // Whether the card carries a mailbox tunnel (device ID kMailboxCardID).
    bool isSupported();
    // The short model name of the card's device ID ("TibuIP25G").
    std::string getModelName();

    // The card's mailbox, as a mailbox channel reaches it; each is false
    // without a card object or when the driver call fails. A register by its
    // number (byte address / 4), the value masked and shifted.
    bool readRegister(uint32_t number, uint32_t& value, uint32_t mask, uint32_t shift);
    bool writeRegister(uint32_t number, uint32_t value, uint32_t mask, uint32_t shift);
    // One 'mail' driver transfer of `length` bytes at `data` (direction
    // HXR5MailboxMessage::kDirectionSend or kDirectionReceive), with the poll
    // delay and the time-out in units of 100 ns; the driver's status (done,
    // timed out, another error) in `status`.
    bool mailTransfer(void* data, uint32_t length, uint32_t direction, uint32_t delayUs, uint32_t timeout,
                      uint32_t& status);
    // The card's mailbox lock, held by one process at a time (a holder that
    // ends lets it go), and the driver-held data beside it, by tag.
    bool acquireMailboxLock();
    void releaseMailboxLock();
    bool readVirtualData(uint32_t tag, void* data, uint32_t bytes);
    bool writeVirtualData(uint32_t tag, const void* data, uint32_t bytes);
    // Whether another live process holds the mailbox lock (a daemon whose
    // tunnel runs on the card), asked by taking the lock and letting it go
    // at once; its process id, as the holder left it under
    // kMailboxHolderTag, in `holder` (0 when it left none). False without a
    // card object.
    bool isHeldElsewhere(uint32_t& holder);

    // May be null; for the card area and tests.
    CHXR5Card* getCard() const { return card.get(); }

    // Why the card's last driver call that failed did fail: the device
    // port's error text (empty when none failed, or for an entry not made by
    // makeCardEntry); `damaged` when the card object is damaged (cut short
    // under the process), which no retry mends.
    std::string lastFailure(bool& damaged) const;
    // The same, also telling whether the call failed because the card's lock
    // was not free in time (another process holds it): the card is there,
    // only busy.
    std::string lastFailure(bool& damaged, bool& lockBusy) const;
    // The device port beneath that noting (null for an entry not made by
    // makeCardEntry).
    std::shared_ptr<HXR5DevicePort> devicePort() const;

private:
    friend std::shared_ptr<CardEntry> makeCardEntry(int32_t, const std::string&, std::shared_ptr<HXR5DevicePort>);
    class FailureNotingPort;

    const int32_t index;
    const std::string id;
    std::unique_ptr<CHXR5Card> card;
    // The port the card is opened through, noting the card's failed calls.
    std::shared_ptr<FailureNotingPort> notingPort;
};

using CardEntryPtr = std::shared_ptr<CardEntry>;

// Whether a device port's error is that of a call that waited in vain for
// the card's lock (another process keeps it): the card is there, only busy.
bool isLockBusyError(uint32_t error);

// A new entry with a card object opened on the index through the port (null:
// the process default), whether or not the open succeeds.
CardEntryPtr makeCardEntry(int32_t index, const std::string& id, std::shared_ptr<HXR5DevicePort> port = nullptr);

// The card id of an opened card: "<model>_<serial>", the serial as
// ZOKLogText::Escape shows it (the id names the card in log lines), or, when
// no serial number can be read, "<index>_<model>_NOSERIAL". The card the daemon tunnels
// through (device ID 0x11001400) is given up to kSerialWaitMs for its serial
// number to appear; any other device one try. The wait also ends when
// `running` is given and goes false (its id is then of the second form).
// A card without a serial number is warned of, once for each id when `told`
// is given (the ids warned of; its id is added).
std::string makeCardId(CHXR5Card& card, const std::atomic<bool>* running = nullptr,
                       std::set<std::string>* told = nullptr);

// The card's serial number; empty (false) when it has none or it cannot be
// read, or when no two reads in a row (of kSerialReadAttempts pairs) agree.
bool readSerialNumber(CHXR5Card& card, std::string& serial);
constexpr int kSerialReadAttempts = 3;

// Longest wait for a card's serial number, and the pause between tries.
constexpr uint32_t kSerialWaitMs = 60000;
constexpr uint32_t kSerialRetryUs = 500;
// The driver-held data where the holder of a card's mailbox lock leaves its
// process id (u32), so that a daemon refused the card can name it.
constexpr uint32_t kMailboxHolderTag = 0x71686C64;  // "qhld"
// The device ID of the cards that carry a mailbox tunnel.
constexpr HXR5DeviceID kMailboxCardID = DEVICE_ID_TIBUIP_25G;
