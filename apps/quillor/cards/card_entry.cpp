#include "card_entry.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "chxr5_card.h"
#include "hxr5_buffer.h"
#include "hxr5_device_port.h"
#include "hxr5_mailbox_message.h"
#include "logger.h"
#include "steady_clock.h"
#include "zok_log_text.h"

// The device port a card entry's card is opened through: every call goes to
// the port beneath; the error of the last open or request that failed is
// kept, so the daemon can say why a card call failed (the card object keeps
// no error of its own).
class CardEntry::FailureNotingPort : public HXR5DevicePort {
public:
    explicit FailureNotingPort(std::shared_ptr<HXR5DevicePort> port) : port(std::move(port)) {}

    uint32_t GetInterfaceMember(const HXR5Guid& interfaceGuid, uint32_t index,
                                HXR5DeviceInterfaceMember& member) override {
        return port->GetInterfaceMember(interfaceGuid, index, member);
    }
    uint32_t Open(const std::string& devicePath, bool shared, Handle& handle) override {
        return noted(port->Open(devicePath, shared, handle));
    }
    uint32_t Close(Handle handle) override { return port->Close(handle); }
    uint32_t IoControl(Handle handle, uint32_t controlCode, const void* in, uint32_t inSize, void* out,
                       uint32_t outSize, uint32_t& bytesReturned) override {
        return noted(port->IoControl(handle, controlCode, in, inSize, out, outSize, bytesReturned));
    }
    std::string ErrorText(uint32_t error) const override { return port->ErrorText(error); }
    std::string GetName() const override { return port->GetName(); }
    uint32_t CreateEvent(Event& event) override { return port->CreateEvent(event); }
    uint32_t SignalEvent(Event event) override { return port->SignalEvent(event); }
    WaitResult WaitEvent(Event event, uint32_t timeoutMs) override { return port->WaitEvent(event, timeoutMs); }
    uint32_t CloseEvent(Event event) override { return port->CloseEvent(event); }
    int GetEventDescriptor(Event event) override { return port->GetEventDescriptor(event); }

    uint32_t lastError() const { return failed.load(); }
    const std::shared_ptr<HXR5DevicePort>& beneath() const { return port; }

private:
    uint32_t noted(uint32_t error) {
        if (error != kSuccess)
            failed.store(error);
        return error;
    }

    const std::shared_ptr<HXR5DevicePort> port;
    std::atomic<uint32_t> failed{kSuccess};
};

CardEntry::CardEntry(int32_t index, std::string id, std::unique_ptr<CHXR5Card> card)
    : index(index), id(std::move(id)), card(std::move(card)) {}

CardEntry::~CardEntry() = default;

std::shared_ptr<HXR5DevicePort> CardEntry::devicePort() const { return notingPort ? notingPort->beneath() : nullptr; }

std::string CardEntry::lastFailure(bool& damaged) const {
    bool lockBusy = false;
    return lastFailure(damaged, lockBusy);
}

std::string CardEntry::lastFailure(bool& damaged, bool& lockBusy) const {
    damaged = false;
    lockBusy = false;
    const uint32_t error = notingPort ? notingPort->lastError() : HXR5DevicePort::kSuccess;
    if (error == HXR5DevicePort::kSuccess)
        return "";
    // A card's shared object cut short or garbled fails every call so
    // (EBADMSG); a card whose lock another process keeps fails each call
    // that waited for it in vain (EDEADLK).
    damaged = error == EBADMSG;
    lockBusy = isLockBusyError(error);
    return notingPort->ErrorText(error);
}

bool isLockBusyError(uint32_t error) { return error == EDEADLK; }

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

namespace {

// One read of the card's serial text; empty when there is none. A serial that
// cannot be read comes back as a placeholder text ("INVALID?"), which is no
// serial: two such cards would share one id.
std::string readSerialOnce(CHXR5Card& card) {
    std::string serial;
    if (!card.GetSerialNumberString(serial))
        serial.clear();
    return serial;
}

}  // namespace

bool readSerialNumber(CHXR5Card& card, std::string& serial) {
    // The serial lies in several registers, read one after the other: a serial
    // that becomes readable between two of them reads torn (its first part
    // missing). Only two reads that agree are taken, else a few more pairs.
    serial.clear();
    for (int attempt = 0; attempt < kSerialReadAttempts; ++attempt) {
        const std::string first = readSerialOnce(card);
        if (first.empty())
            return false;
        if (readSerialOnce(card) == first) {
            serial = first;
            return true;
        }
    }
    return false;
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
    auto noting = std::make_shared<CardEntry::FailureNotingPort>(port ? std::move(port) : HXR5DevicePort::GetDefault());
    auto entry = std::make_shared<CardEntry>(
        index, id, std::make_unique<CHXR5Card>(static_cast<uint32_t>(index), std::string(), noting));
    entry->notingPort = std::move(noting);
    return entry;
}

std::string makeCardId(CHXR5Card& card, const std::atomic<bool>* running, std::set<std::string>* told) {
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
        // A serial may hold any byte from 1 to 127 but '.', control bytes
        // among them: the id, which names the card's tunnel in every line
        // the tunnel logs, holds it escaped (still one id per serial).
        const std::string shown = ZOKLogText::Escape(serial);
        Logger::log(LogLevel::Debug, "Got serial number %s for HXR5 card: %s", shown.c_str(), model.c_str());
        id = model + "_" + shown;
    } else {
        id =
            std::to_string(card.GetIndexNumber()) + "_" + HXR5DeviceIDToString(card.GetDeviceID(), false) + "_NOSERIAL";
        if (!told || told->insert(id).second)
            Logger::log(LogLevel::Warn, "No serial number retrieved for HXR5 card: %s", model.c_str());
    }
    Logger::log(LogLevel::Debug, "Card ID: %s", id.c_str());
    return id;
}
