#include "tunnel_wait.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "io_waiter.h"
#include "steady_clock.h"
#include "stop_event.h"
#include "tunnel_manager.h"

namespace {

// Every manager of the process. Touched only on the run-loop thread.
std::vector<TunnelManager*>& registry() {
    static std::vector<TunnelManager*> all;
    return all;
}

// The last wait ran out its time (lastMs) with nothing ready, ending then
// (steady clock): a wait no longer than it that comes within its own time
// after it is let off, once. A step's idle wait is so followed by the run
// loop's short one, which would only see the same and cost a wake-up of its
// own; each wait lets at most one go, so a loop never spins.
bool lastRanOut = false;
uint32_t lastMs = 0;
int64_t lastEndNs = 0;

StopEvent* alsoWatched = nullptr;  // watchAlso's event

}  // namespace

void TunnelWait::add(TunnelManager* manager) { registry().push_back(manager); }

void TunnelWait::remove(TunnelManager* manager) {
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), manager), all.end());
}

void TunnelWait::watchAlso(StopEvent* event) { alsoWatched = event; }

void TunnelWait::forWork(uint32_t timeoutMs) {
    const int64_t now = SteadyClock::nowNs();
    if (lastRanOut && timeoutMs <= lastMs && now - lastEndNs < static_cast<int64_t>(timeoutMs) * 1000000) {
        lastRanOut = false;
        return;
    }
    lastRanOut = false;
    std::vector<IoWaiter::Item> items;
    // Which manager each item is, and what of it.
    enum class Part { Channel, ChannelSend, Tun };
    std::vector<std::pair<TunnelManager*, Part>> owners;
    int64_t earliestResumeNs = 0;
    for (TunnelManager* m : registry())
        m->sawReadiness({}, {});
    for (TunnelManager* m : registry()) {
        const Interest in = m->waitInterest(now);
        if (!in.watched)
            continue;
        timeoutMs = std::min(timeoutMs, in.dueMs);
        // A pausing manager's channel is not watched (a dead connection stays
        // readable); the wait ends no later than its pause.
        if (in.pausing) {
            if (earliestResumeNs == 0 || in.resumeNs < earliestResumeNs)
                earliestResumeNs = in.resumeNs;
            continue;
        }
        if (in.workNow)
            return;
        const bool sendApart = in.channelWrite && in.channelSendDescriptor != in.channelDescriptor;
        items.push_back({in.channelDescriptor, true, in.channelWrite && !sendApart});
        owners.emplace_back(m, Part::Channel);
        if (sendApart) {
            items.push_back({in.channelSendDescriptor, false, true});
            owners.emplace_back(m, Part::ChannelSend);
        }
        if (in.tunWatched) {
            items.push_back({in.tunDescriptor, true, false});
            owners.emplace_back(m, Part::Tun);
        }
    }
    if (earliestResumeNs != 0) {
        const int64_t left = std::max<int64_t>(earliestResumeNs - SteadyClock::nowNs(), 0);
        timeoutMs = static_cast<uint32_t>(std::min<int64_t>(timeoutMs, (left + 999999) / 1000000));
    }
    const size_t also = items.size();
    if (alsoWatched != nullptr)
        items.push_back({alsoWatched->descriptor(), true, false});
    const int ready = IoWaiter::waitAndMark(items.data(), items.size(), timeoutMs);
    if (alsoWatched != nullptr && items[also].readable)
        alsoWatched->wait(0, true);
    lastRanOut = ready == 0;
    lastMs = timeoutMs;
    lastEndNs = SteadyClock::nowNs();
    // What the wait saw answers the readiness questions of the next pass.
    for (size_t i = 0; i < also;) {
        TunnelManager* m = owners[i].first;
        Seen channel, tun;
        for (; i < also && owners[i].first == m; ++i) {
            if (items[i].descriptor >= 0 && owners[i].second != Part::ChannelSend)
                (owners[i].second == Part::Tun ? tun : channel) = {true, items[i].readable};
        }
        m->sawReadiness(channel, tun);
    }
}
