#include "card_scan_thread.h"

#include <chrono>
#include <set>

#include "card_registry.h"
#include "chxr5_card.h"
#include "chxr5_device_scanner.h"
#include "logger.h"

CardScanThread::~CardScanThread() { stop(); }

void CardScanThread::start() {
    if (thread.joinable())
        return;
    running.store(true);
    thread = std::thread([this] { run(); });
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
    std::vector<Listed> last;
    while (running.load()) {
        scanPass(running, last);
        passes.fetch_add(1);
        std::unique_lock<std::mutex> guard(lock);
        wake.wait_for(guard, std::chrono::milliseconds(kPassPauseMs), [this] { return !running.load(); });
    }
}

void CardScanThread::scanPass(const std::atomic<bool>& running, std::vector<Listed>& last) {
    CHXR5DeviceScanner::ScanHardware();
    const uint64_t count = CHXR5DeviceScanner::GetNumDevices();
    std::vector<Listed> listed;
    // Indexes are those of the records (one whose device ID read as not found has none).
    for (uint32_t index = 0; index < CHXR5DriverInterface::kMaxDeviceIndex && listed.size() < count; ++index) {
        HXR5DeviceInfo info;
        if (CHXR5DeviceScanner::GetDeviceInfoAtIndex(index, info, false))
            listed.push_back({info.deviceIndex, uint32_t(info.deviceID), info.serialNumber});
    }
    CardRegistry& registry = CardRegistry::instance();
    if (listed == last && listed.size() == registry.count())
        return;

    // The ids are built without the registry's lock: a serial-number wait
    // may take a minute, and the run loop reads the registry meanwhile.
    std::set<std::string> present;
    bool complete = listed.size() == count;
    for (const Listed& device : listed) {
        if (!running.load())
            return;
        CHXR5Card card;
        if (!CHXR5DeviceScanner::GetDeviceAtIndex(device.index, card)) {
            complete = false;  // tried again at the next pass
            continue;
        }
        const std::string id = makeCardId(card, &running);
        if (!running.load())
            return;
        present.insert(id);
        registry.insert(id, static_cast<int32_t>(device.index));
    }
    // Entries of cards no longer listed leave, so their tunnels go stale;
    // only after a pass that reached every listed card.
    if (complete) {
        for (const std::string& id : registry.keepOnly(present))
            Logger::log(LogLevel::Info, "HXR5 card gone: %s", id.c_str());
        last = listed;
    } else {
        last.clear();
    }
}
