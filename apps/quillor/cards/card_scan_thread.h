// CardScanThread: the mailbox server's scanning, the one place that looks
// for cards: a first listing for the server's start-up, then a background
// thread whose every pass rescans the hardware through the device port it is
// handed. When the scanner's list differs from the last pass (a card added,
// gone, moved, or its serial number readable now) or from the registry it is
// handed, it builds the card id of every listed device (waiting for a serial
// number where one is due, without holding the registry) and brings the
// registry in line: new cards are entered, cards at another index replaced,
// and cards the scanner no longer lists removed. Every pass also asks each
// entry's card object whether it still answers: one that does not (its card
// was removed, and maybe put back at the same slot since, so that the list
// looks as before) is replaced by an entry opened on the card now listed
// there. A card that the scanner cannot list because another process keeps
// its lock is busy, not gone: it stays, and is said to be busy once. A card
// that goes because its object is damaged says so in its gone line. A card
// that cannot be read is its own trouble: the cards beside it stay, and it
// is named once, with why, until it can be read or leaves (a busy one by its
// busy line). The registry must outlive the object.
// Started and stopped by one owner thread; a stop ends a serial-number wait
// at once.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "stop_event.h"

class CardRegistry;
class HXR5DevicePort;
struct HXR5UnreadableDevice;

class CardScanThread {
public:
    // The cards are reached through the port (null: the process default).
    explicit CardScanThread(CardRegistry& registry, std::shared_ptr<HXR5DevicePort> port = nullptr);
    ~CardScanThread();
    CardScanThread(const CardScanThread&) = delete;
    CardScanThread& operator=(const CardScanThread&) = delete;

    // Once per object; false when the system cannot make the thread (a
    // task limit), with its text in `why`.
    bool start(std::string& why);
    // Waits for the pass in progress (not from the scan thread itself).
    void stop();
    bool isRunning() const { return running.load(); }
    // Passes completed so far.
    uint64_t getPasses() const { return passes.load(); }
    // Set after a pass that changed the registry (its owner's run loop
    // watches it, to act on the news at once rather than at its next pass).
    StopEvent& registryChanged() { return changed; }

    // Pause between passes, milliseconds.
    static constexpr uint32_t kPassPauseMs = 500;

    // What a pass saw of one listed device.
    struct Listed {
        uint32_t index;
        uint32_t deviceID;
        std::string serial;
        bool operator==(const Listed&) const = default;
    };

    // A rescan and what it lists, as a pass begins (no card is opened for the
    // registry, no serial number waited for): for the owner's look before
    // start. A card the driver lists that cannot be read is named, with why,
    // and the thread's passes do not name it again.
    std::vector<Listed> listDevices();
    // The name of the device port the cards are looked for through.
    std::string portName() const;
    // Why the port cannot list its cards (the system's error text); empty
    // when it can (no card at all is an empty list, not a failure).
    std::string listProblem() const;

    // What one pass leaves the next: what it listed, and the cards it found
    // busy (another process kept the card's lock, so the scanner could not
    // list them), which stay registered and are named once; the cards that
    // cannot be read that were named (by device index: what was said of
    // them), and the card ids said to have no serial number, both named
    // once while they stay so.
    struct PassState {
        std::vector<Listed> last;
        std::set<std::string> busy;
        std::map<uint32_t, std::string> unreadable;
        std::set<std::string> noSerial;
    };

    // One pass, given what the last one left (updated); the body of the
    // thread, for tests also on their own thread.
    static void scanPass(CardRegistry& registry, const std::shared_ptr<HXR5DevicePort>& port,
                         const std::atomic<bool>& running, PassState& state);

private:
    void run();
    // The registry brought in line with what a pass listed (`count`: the
    // scanner's number of records; `unreadable`: the devices it could not
    // open); false when the stop came meanwhile.
    static bool reconcile(CardRegistry& registry, const std::shared_ptr<HXR5DevicePort>& port,
                          const std::atomic<bool>& running, PassState& state, const std::vector<Listed>& devices,
                          uint64_t count, const std::vector<HXR5UnreadableDevice>& unreadable);

    CardRegistry& registry;
    const std::shared_ptr<HXR5DevicePort> port;

    std::atomic<bool> running{false};
    std::atomic<uint64_t> passes{0};
    PassState first;  // what listDevices said, for the first pass (under lock)
    StopEvent changed;
    std::mutex lock;
    std::condition_variable wake;
    std::thread thread;
};
