/*
 * Turns changes of a card's shared interrupt counts into signalled events of this process. Add
 * stores a kind's current count with the subscription; the thread in Run copies the counts,
 * signals each subscription whose stored count differs, and sleeps on the interrupt word. The
 * card's guard and the list's mutex are never held together.
 */
#include "hxr5_sim_interrupt_watcher.h"

#include <algorithm>
#include <cerrno>

#include "hxr5_device_port.h"
#include "hxr5_sim_futex.h"

namespace {

// Longest sleep between looks when nothing is due (a removed card, no ticker).
constexpr int64_t kIdleNs = 100000000;

}  // namespace

// The thread is the last member declared, so the others are ready before Run uses them.
HXR5SimInterruptWatcher::HXR5SimInterruptWatcher(std::shared_ptr<HXR5SimCard> watched, HXR5DevicePort& signaller)
    : card(std::move(watched)), port(signaller), thread([this] { Run(); }) {}

HXR5SimInterruptWatcher::~HXR5SimInterruptWatcher() {
    // Set before the wake, so a woken thread sees it; one not yet asleep wakes after at most
    // kIdleNs, 100 ms.
    stopping.store(true);
    HXR5SimFutex::WakeAll(card->InterruptSequence());
    thread.join();
}

uint32_t HXR5SimInterruptWatcher::Add(const void* owner, uint32_t kind, uint64_t event) {
    uint32_t count = 0;
    {
        HXR5SimCard::Guard guard(*card);
        if (!guard.Held())
            return guard.Error();
        // A kind refused here never reaches the list, whose kinds Run uses as indexes.
        if (const uint32_t error = card->InterruptCountLocked(kind, count))
            return error;
    }
    std::lock_guard<std::mutex> guard(lock);
    for (const Subscription& s : subscriptions)
        if (s.owner == owner && s.kind == kind && s.event == event)
            return EEXIST;
    // An interrupt that came after the count was read makes it differ, so the next look signals
    // it.
    subscriptions.push_back({owner, kind, event, count});
    return 0;
}

uint32_t HXR5SimInterruptWatcher::Remove(const void* owner, uint32_t kind, uint64_t event) {
    std::lock_guard<std::mutex> guard(lock);
    const auto it = std::find_if(subscriptions.begin(), subscriptions.end(), [&](const Subscription& s) {
        return s.owner == owner && s.kind == kind && s.event == event;
    });
    if (it == subscriptions.end())
        return EINVAL;
    subscriptions.erase(it);
    return 0;
}

void HXR5SimInterruptWatcher::RemoveOwner(const void* owner) {
    std::lock_guard<std::mutex> guard(lock);
    std::erase_if(subscriptions, [&](const Subscription& s) { return s.owner == owner; });
}

bool HXR5SimInterruptWatcher::IsEmpty() {
    std::lock_guard<std::mutex> guard(lock);
    return subscriptions.empty();
}

void HXR5SimInterruptWatcher::Run() {
    std::atomic<uint32_t>& word = card->InterruptSequence();
    while (!stopping.load()) {
        // Read before the counts: an interrupt after this point changes the word, and the wait
        // below returns at once.
        const uint32_t seen = word.load();
        uint32_t counts[kHXR5SimInterruptKinds];
        uint64_t next = 0;
        const uint64_t now = HXR5SimCard::NowNs();
        bool looked = false;
        {
            HXR5SimCard::Guard guard(*card);
            if (guard.Held()) {
                next = card->AdvanceTickersLocked(now);
                std::copy(std::begin(card->Shared().interrupts.count), std::end(card->Shared().interrupts.count),
                          counts);
                looked = true;
            }
        }
        // A lock that is not free skips this look; the next one comes after the idle wait.
        if (looked && !card->IsRemoved()) {
            // Signalling under the mutex means a subscription gets no signal once Remove has
            // returned. Counts moving from 3 to 5 between looks give one signal.
            std::lock_guard<std::mutex> guard(lock);
            for (Subscription& s : subscriptions)
                if (counts[s.kind] != s.seen) {
                    s.seen = counts[s.kind];
                    port.SignalEvent(s.event);
                }
        }
        int64_t wait = kIdleNs;
        // A next 5 ms ahead shortens the sleep to 5 ms; it stays 0, leaving the idle wait, when
        // the card was not read.
        if (next > now)
            wait = std::min<int64_t>(wait, static_cast<int64_t>(next - now));
        HXR5SimFutex::Wait(word, seen, wait);
    }
}
