// HXR5SimInterruptWatcher: signals, in this process, the events subscribed to
// one simulated card's interrupts. A thread waits on the card's interrupt
// word (which any process raises when it fires an interrupt), brings the
// card's tickers up to date and signals each subscription whose kind's count
// moved. Subscriptions are added and removed from any thread; the thread
// ends when the watcher is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "hxr5_sim_card.h"

class HXR5DevicePort;

class HXR5SimInterruptWatcher {
public:
    // The port must outlive the watcher; its events are the ones signalled.
    HXR5SimInterruptWatcher(std::shared_ptr<HXR5SimCard> card, HXR5DevicePort& port);
    ~HXR5SimInterruptWatcher();
    HXR5SimInterruptWatcher(const HXR5SimInterruptWatcher&) = delete;
    HXR5SimInterruptWatcher& operator=(const HXR5SimInterruptWatcher&) = delete;

    // EEXIST for a subscription the owner already has.
    uint32_t Add(const void* owner, uint32_t kind, uint64_t event);
    // EINVAL when there is no such subscription.
    uint32_t Remove(const void* owner, uint32_t kind, uint64_t event);
    void RemoveOwner(const void* owner);
    bool IsEmpty();

private:
    struct Subscription {
        const void* owner;
        uint32_t kind;
        uint64_t event;
        uint32_t seen;  // the kind's count last signalled
    };
    void Run();

    std::shared_ptr<HXR5SimCard> card;
    HXR5DevicePort& port;
    std::mutex lock;
    std::vector<Subscription> subscriptions;
    std::atomic<bool> stopping{false};
    std::thread thread;
};
