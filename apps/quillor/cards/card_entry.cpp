#include "card_entry.h"

#include <chrono>
#include <thread>

#include "chxr5_card.h"
#include "hxr5_buffer.h"
#include "hxr5_mailbox_message.h"
#include "logger.h"
#include "steady_clock.h"

CardEntry::CardEntry(int32_t index, std::string id, std::unique_ptr<CHXR5Card> card)
    : index(index), id(std::move(id)), card(std::move(card)) {}

CardEntry::~CardEntry() = default;

std::string CardEntry::getDescription() {
    if (!card)
        return "Unknown";
    std::string text = std::to_string(card->GetIndexNumber()) + " - " + card->GetModelName();
    const std::string serial = getSerialNumber();
    if (!serial.empty())
        text += " (" + serial + ")";
    return text;
}

std::string CardEntry::getSerialNumber() {
    std::string serial;
    if (card)
        readSerialNumber(*card, serial);
    return serial;
}

bool readSerialNumber(CHXR5Card& card, std::string& serial) {
    serial.clear();
    // A serial that cannot be read comes back as a placeholder text ("INVALID?"),
    // which is no serial: two such cards would share one id.
    if (!card.GetSerialNumberString(serial))
        serial.clear();
    return !serial.empty();
}

HXR5DeviceID CardEntry::getDeviceId() { return card ? card->GetDeviceID() : DEVICE_ID_NOTFOUND; }

bool CardEntry::isSupported() { return getDeviceId() == kMailboxCardID; }

std::string CardEntry::getModelName() { return card ? HXR5DeviceIDToString(card->GetDeviceID(), false) : ""; }

bool CardEntry::readRegister(uint32_t number, uint32_t& value, uint32_t mask, uint32_t shift) {
    return card && card->ReadRegister(number, value, mask, shift);
}

bool CardEntry::writeRegister(uint32_t number, uint32_t value, uint32_t mask, uint32_t shift) {
    return card && card->WriteRegister(number, value, mask, shift);
}

bool CardEntry::mailTransfer(void* data, uint32_t length, uint32_t direction, uint32_t delayUs, uint32_t timeout,
                             uint32_t& status) {
    if (!card)
        return false;
    HXR5MailboxMessage message;
    const HXR5Buffer buffer(data, length);
    if (!card->MailTransfer(0, buffer, length, direction, delayUs, timeout, message))
        return false;
    status = message.fStatus;
    return true;
}

bool CardEntry::acquireMailboxLock() { return card && card->AcquireMailBoxLock(); }

void CardEntry::releaseMailboxLock() {
    if (card)
        card->ReleaseMailBoxLock();
}

bool CardEntry::readVirtualData(uint32_t tag, void* data, uint32_t bytes) {
    return card && card->ReadVirtualData(tag, data, bytes);
}

bool CardEntry::writeVirtualData(uint32_t tag, const void* data, uint32_t bytes) {
    return card && card->WriteVirtualData(tag, data, bytes);
}

bool CardEntry::isHeldElsewhere(uint32_t& holder) {
    holder = 0;
    if (!card)
        return false;
    if (card->AcquireMailBoxLock()) {
        card->ReleaseMailBoxLock();
        return false;
    }
    if (!card->ReadVirtualData(kMailboxHolderTag, &holder, sizeof(holder)))
        holder = 0;
    return true;
}

bool CardEntry::answers() {
    uint32_t boardID = 0;
    return card && card->IsOpen() && card->ReadRegister(kRegBoardID, boardID);
}

CardEntryPtr makeCardEntry(int32_t index, const std::string& id, std::shared_ptr<HXR5DevicePort> port) {
    return std::make_shared<CardEntry>(
        index, id, std::make_unique<CHXR5Card>(static_cast<uint32_t>(index), std::string(), std::move(port)));
}

std::string makeCardId(CHXR5Card& card, const std::atomic<bool>* running) {
    const HXR5DeviceID deviceID = card.GetDeviceID();
    const std::string model = HXR5DeviceIDToString(deviceID, false);
    std::string serial;
    const int64_t start = SteadyClock::nowNs();
    bool announced = false;
    while (serial.empty()) {
        const int64_t elapsedMs = (SteadyClock::nowNs() - start) / 1000000;
        if (elapsedMs >= kSerialWaitMs || (running && !running->load()))
            break;
        readSerialNumber(card, serial);
        // Only the tunnel's card is waited for; any other device gets one try.
        if (serial.empty() && deviceID != kMailboxCardID)
            break;
        if (serial.empty()) {
            if (!announced) {
                Logger::log(LogLevel::Debug, "Waiting for serial number for HXR5 card: %s", model.c_str());
                announced = true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(kSerialRetryUs));
        }
    }
    std::string id;
    if (!serial.empty()) {
        Logger::log(LogLevel::Debug, "Got serial number %s for HXR5 card: %s", serial.c_str(), model.c_str());
        id = model + "_" + serial;
    } else {
        Logger::log(LogLevel::Warn, "No serial number retrieved for HXR5 card: %s", model.c_str());
        id =
            std::to_string(card.GetIndexNumber()) + "_" + HXR5DeviceIDToString(card.GetDeviceID(), false) + "_NOSERIAL";
    }
    Logger::log(LogLevel::Debug, "Card ID: %s", id.c_str());
    return id;
}
