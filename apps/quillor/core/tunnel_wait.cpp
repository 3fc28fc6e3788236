/*
 * Gathers what the managers, the extra event and the stops want watched into one list, waits on it
 * once, and tells the managers what was seen. forWork asks each manager for its interest, which
 * can shorten the timeout, add descriptors or call the wait off. After the wait it walks the same
 * list again to report. For the managers' part, items and owners run in parallel, so an entry
 * added to one needs its partner in the other.
 */
#include "tunnel_wait.h"

#include <algorithm>

#include "steady_clock.h"
#include "stop_event.h"
#include "tunnel_manager.h"

void TunnelWait::watchStop(int descriptor) {
    if (descriptor >= 0 && std::find(stops.begin(), stops.end(), descriptor) == stops.end())
        stops.push_back(descriptor);
}

void TunnelWait::unwatchStop(int descriptor) {
    stops.erase(std::remove(stops.begin(), stops.end(), descriptor), stops.end());
}

void TunnelWait::forWork(std::span<TunnelManager* const> managers, uint32_t timeoutMs) {
    const int64_t now = SteadyClock::nowNs();
    items.clear();
    owners.clear();
    int64_t earliestResumeNs = 0;
    // Old answers are wiped first, because a manager skipped below, or a return for work in
    // memory, brings no new ones.
    for (TunnelManager* m : managers)
        m->sawReadiness({}, {}, {});
    for (TunnelManager* m : managers) {
        const Interest in = m->waitInterest(now);
        if (!in.watched)
            continue;
        timeoutMs = std::min(timeoutMs, in.dueMs);
        if (in.tendDescriptor >= 0) {
            items.push_back({in.tendDescriptor, true, false});
            owners.emplace_back(m, Part::Tend);
        }
        // A pausing manager's channel is not watched (a dead connection stays
        // readable); the wait ends no later than its pause.
        if (in.pausing) {
            if (earliestResumeNs == 0 || in.resumeNs < earliestResumeNs)
                earliestResumeNs = in.resumeNs;
            continue;
        }
        if (in.workNow)
            return;
        // A send descriptor equal to the channel's shares its item; a different one gets a
        // write-only item.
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
        // The clock is read afresh, as time has passed since now. With timeoutMs at 1000 and 250
        // ms left of the nearest pause, the wait is 250 ms.
        const int64_t left = SteadyClock::msUntil(earliestResumeNs, SteadyClock::nowNs());
        timeoutMs = static_cast<uint32_t>(std::min<int64_t>(timeoutMs, left));
    }
    // Items below this index have an owner; the event and stops after it have none.
    const size_t also = items.size();
    if (alsoWatched != nullptr)
        items.push_back({alsoWatched->descriptor(), true, false});
    const size_t firstStop = items.size();
    for (int stop : stops)
        items.push_back({stop, true, false});
    IoWaiter::waitAndMark(items.data(), items.size(), timeoutMs);
    if (alsoWatched != nullptr && items[also].readable)
        alsoWatched->wait(0, true);
    for (size_t i = firstStop; i < items.size(); ++i)
        stopped = stopped || items[i].readable;
    // What the wait saw answers the readiness questions of the next pass.
    for (size_t i = 0; i < also;) {
        TunnelManager* m = owners[i].first;
        Seen channel, tun, tend;
        // A manager's items are adjacent, so this gathers them into a single report.
        for (; i < also && owners[i].first == m; ++i) {
            if (items[i].descriptor < 0)
                continue;
            const Seen seen{true, items[i].readable};
            switch (owners[i].second) {
            case Part::Channel: channel = seen; break;
            case Part::Tun: tun = seen; break;
            case Part::Tend: tend = seen; break;
            case Part::ChannelSend: break;
            }
        }
        m->sawReadiness(channel, tun, tend);
    }
}
