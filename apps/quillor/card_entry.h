// CardEntry: one HXR5 card of the card registry: its device index, its card
// id (model and serial number) and the card object opened on it, which the
// entry owns. Shared by the registry and the mailbox channels that use the
// card, so it outlives its removal from the registry while a channel holds
// it. Its fields never change; the card object is used by one thread at a
// time, except that a mailbox channel's receiver takes frames through it
// while the run loop sends, and that the card-scan thread asks it whether it
// still answers (one register read, which touches no state of the object).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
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
    // May be null.
    CHXR5Card* getCard() const { return card.get(); }

private:
    const int32_t index;
    const std::string id;
    std::unique_ptr<CHXR5Card> card;
};

using CardEntryPtr = std::shared_ptr<CardEntry>;

// A new entry with a card object opened on the index through the port (null:
// the process default), whether or not the open succeeds.
CardEntryPtr makeCardEntry(int32_t index, const std::string& id, std::shared_ptr<HXR5DevicePort> port = nullptr);

// The card id of an opened card: "<model>_<serial>", or, when no serial
// number can be read, "<index>_<model>_NOSERIAL". The card the daemon tunnels
// through (device ID 0x11001400) is given up to kSerialWaitMs for its serial
// number to appear; any other device one try. The wait also ends when
// `running` is given and goes false (its id is then of the second form).
std::string makeCardId(CHXR5Card& card, const std::atomic<bool>* running = nullptr);

// The card's serial number; empty (false) when it has none or it cannot be read.
bool readSerialNumber(CHXR5Card& card, std::string& serial);

// Longest wait for a card's serial number, and the pause between tries.
constexpr uint32_t kSerialWaitMs = 60000;
constexpr uint32_t kSerialRetryUs = 500;
// The device ID of the cards that carry a mailbox tunnel.
constexpr HXR5DeviceID kMailboxCardID = DEVICE_ID_TIBUIP_25G;
