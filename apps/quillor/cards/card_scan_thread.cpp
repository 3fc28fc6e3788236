#include "card_scan_thread.h"

#include <cerrno>
#include <chrono>
#include <iterator>
#include <map>
#include <set>
#include <system_error>

#include "card_registry.h"
#include "chxr5_card.h"
#include "chxr5_device_scanner.h"
#include "hxr5_device_port.h"
#include "logger.h"
#include "zok_log_text.h"

namespace {

// Rescans through the port; the records listed in index order, and the
// number the scanner holds (more when a record's index is past the last
// tried); the devices the driver lists that did not open in `unreadable`.
std::vector<CardScanThread::Listed> listed(const std::shared_ptr<HXR5DevicePort>& port, uint64_t& count,
                                           std::vector<HXR5UnreadableDevice>& unreadable) {
    CHXR5DeviceScanner::ScanHardware(port);
    count = CHXR5DeviceScanner::GetNumDevices();
    unreadable = CHXR5DeviceScanner::GetUnreadableDevices();
    std::vector<CardScanThread::Listed> devices;
    // Indexes are those of the records (one whose device ID read as not found has none).
    for (uint32_t index = 0; index < CHXR5DriverInterface::kMaxDeviceIndex && devices.size() < count; ++index) {
        HXR5DeviceInfo info;
        if (CHXR5DeviceScanner::GetDeviceInfoAtIndex(index, info, false))
            devices.push_back({info.deviceIndex, uint32_t(info.deviceID), info.serialNumber});
    }
    return devices;
}

// Names each card that cannot be read once, with why (again only when that
// changes), except those at the device indexes `named`, whose entries' lines
// say it; one that can be read again, or has left, is forgotten.
void noteUnreadable(const std::shared_ptr<HXR5DevicePort>& port, const std::vector<HXR5UnreadableDevice>& unreadable,
                    const std::set<uint32_t>& named, std::map<uint32_t, std::string>& told) {
    const std::shared_ptr<HXR5DevicePort> through = port ? port : HXR5DevicePort::GetDefault();
    std::map<uint32_t, std::string> now;
    for (const HXR5UnreadableDevice& device : unreadable) {
        const std::string why =
            device.error != HXR5DevicePort::kSuccess ? through->ErrorText(device.error) : "it does not open";
        const std::string said = device.instanceID + ": " + why;
        now[device.deviceIndex] = said;
        const auto before = told.find(device.deviceIndex);
        if (named.count(device.deviceIndex) == 0 && (before == told.end() || before->second != said))
            Logger::log(LogLevel::Warn,
                        "HXR5 card at device index %u (%s) cannot be read: %s; it is left out until it can be",
                        device.deviceIndex, ZOKLogText::Escape(device.instanceID).c_str(), why.c_str());
    }
    told.swap(now);
}

}  // namespace

CardScanThread::CardScanThread(CardRegistry& registry, std::shared_ptr<HXR5DevicePort> port)
    : registry(registry), port(std::move(port)) {}

CardScanThread::~CardScanThread() { stop(); }

std::vector<CardScanThread::Listed> CardScanThread::listDevices() {
    uint64_t count = 0;
    std::vector<HXR5UnreadableDevice> unreadable;
    std::vector<Listed> devices = listed(port, count, unreadable);
    std::lock_guard<std::mutex> guard(lock);
    noteUnreadable(port, unreadable, {}, first.unreadable);
    return devices;
}

std::string CardScanThread::portName() const { return (port ? port : HXR5DevicePort::GetDefault())->GetName(); }

std::string CardScanThread::listProblem() const {
    const std::shared_ptr<HXR5DevicePort> through = port ? port : HXR5DevicePort::GetDefault();
    HXR5DeviceInterfaceMember member;
    const uint32_t error = through->GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, 0, member);
    if (error == HXR5DevicePort::kSuccess || error == ENOENT)
        return "";
    return through->ErrorText(error);
}

bool CardScanThread::start(std::string& why) {
    if (thread.joinable())
        return true;
    running.store(true);
    try {
        thread = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        running.store(false);
        why = e.code().message();
        return false;
    }
    return true;
}

void CardScanThread::stop() {
    {
        std::lock_guard<std::mutex> guard(lock);
        running.store(false);
    }
    wake.notify_all();
    if (thread.joinable())
        thread.join();
}

void CardScanThread::run() {
    PassState state;
    {
        std::lock_guard<std::mutex> guard(lock);
        state = std::move(first);
    }
    while (running.load()) {
        const uint64_t before = registry.generation();
        scanPass(registry, port, running, state);
        passes.fetch_add(1);
        if (registry.generation() != before)
            changed.set();
        std::unique_lock<std::mutex> guard(lock);
        wake.wait_for(guard, std::chrono::milliseconds(kPassPauseMs), [this] { return !running.load(); });
    }
}

void CardScanThread::scanPass(CardRegistry& registry, const std::shared_ptr<HXR5DevicePort>& port,
                              const std::atomic<bool>& running, PassState& state) {
    uint64_t count = 0;
    std::vector<HXR5UnreadableDevice> unreadable;
    const std::vector<Listed> devices = listed(port, count, unreadable);
    if (!reconcile(registry, port, running, state, devices, count, unreadable))
        return;
    // A busy card's entry stays, and its line said why it cannot be read.
    std::set<uint32_t> named;
    for (const std::string& id : state.busy)
        if (const CardEntryPtr entry = registry.find(id))
            named.insert(static_cast<uint32_t>(entry->getIndex()));
    noteUnreadable(port, unreadable, named, state.unreadable);
}

bool CardScanThread::reconcile(CardRegistry& registry, const std::shared_ptr<HXR5DevicePort>& port,
                               const std::atomic<bool>& running, PassState& state, const std::vector<Listed>& devices,
                               uint64_t count, const std::vector<HXR5UnreadableDevice>& unreadable) {
    std::vector<Listed>& last = state.last;
    // A card removed and put back at its slot between two passes is listed
    // as before; only its entry's card object, which no longer answers, tells.
    if (devices == last && devices.size() == registry.count() && registry.allAnswer())
        return true;

    // The ids are built without the registry's lock: a serial-number wait
    // may take a minute, and the run loop reads the registry meanwhile.
    std::set<std::string> present;
    bool complete = devices.size() == count;
    for (const Listed& device : devices) {
        if (!running.load())
            return false;
        CHXR5Card card(port);
        if (!CHXR5DeviceScanner::GetDeviceAtIndex(device.index, card)) {
            complete = false;  // tried again at the next pass
            continue;
        }
        const std::string id = makeCardId(card, &running, &state.noSerial);
        if (!running.load())
            return false;
        present.insert(id);
        if (state.busy.erase(id) > 0)
            Logger::log(LogLevel::Info, "HXR5 card %s answers again: its lock is free", id.c_str());
        const CardEntryPtr standing = registry.find(id);
        if (registry.insert(id, static_cast<int32_t>(device.index)) && standing &&
            standing->getIndex() == static_cast<int32_t>(device.index))
            Logger::log(LogLevel::Info, "HXR5 card opened again (its card object no longer answered): %s", id.c_str());
    }
    // Entries of cards no longer listed leave, so their tunnels go stale;
    // only after a pass that reached every listed card.
    if (complete) {
        // A card whose object was cut short or garbled under us is gone too,
        // and says so; one whose lock another process keeps is only busy.
        std::map<std::string, std::string> damage;
        std::set<std::string> kept = present;
        // The device indexes the scan could not open because their card's
        // lock was kept, with why.
        std::map<int32_t, std::string> lockKeptAt;
        for (const HXR5UnreadableDevice& device : unreadable)
            if (isLockBusyError(device.error))
                lockKeptAt[static_cast<int32_t>(device.deviceIndex)] =
                    (port ? port : HXR5DevicePort::GetDefault())->ErrorText(device.error);
        for (const std::string& id : registry.ids()) {
            const CardEntryPtr entry = present.count(id) == 0 ? registry.find(id) : nullptr;
            if (!entry)
                continue;
            bool damaged = false;
            bool lockBusy = false;
            std::string failure = entry->lastFailure(damaged);
            // Not listed and no call of its own has failed yet: one read
            // asks its card object why (a damaged object says so, so does a
            // lock that is not free; a card that was only removed still
            // answers its open object).
            if (!damaged) {
                uint32_t value = 0;
                if (!entry->readRegister(0, value, 0xFFFFFFFF, 0)) {
                    failure = entry->lastFailure(damaged, lockBusy);
                } else if (const auto lockKept = lockKeptAt.find(entry->getIndex()); lockKept != lockKeptAt.end()) {
                    // Its card answers: the lock the scan found kept was let
                    // go since. It is still there; the next pass lists it.
                    lockBusy = true;
                    failure = lockKept->second;
                }
            }
            if (damaged) {
                damage[id] = failure;
            } else if (lockBusy) {
                kept.insert(id);
                if (state.busy.insert(id).second)
                    Logger::log(LogLevel::Warn,
                                "HXR5 card %s is busy, not gone: %s; it stays, and its tunnel waits for the card",
                                id.c_str(), failure.c_str());
            }
        }
        for (const std::string& id : registry.keepOnly(kept)) {
            state.busy.erase(id);
            const auto damaged = damage.find(id);
            if (damaged == damage.end())
                Logger::log(LogLevel::Info, "HXR5 card gone: %s", id.c_str());
            else
                Logger::log(LogLevel::Warn, "HXR5 card gone: %s: its card object is damaged (%s)", id.c_str(),
                            damaged->second.c_str());
        }
        // A card warned of for its missing serial number that has left is
        // warned of again when it comes back.
        for (auto it = state.noSerial.begin(); it != state.noSerial.end();)
            it = present.count(*it) != 0 ? std::next(it) : state.noSerial.erase(it);
        last = devices;
    } else {
        last.clear();
    }
    return true;
}
