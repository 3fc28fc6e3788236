// TunnelWait: the pacing wait of one run loop. The loop hands it, at each
// wait, the managers it steps; the wait lasts until one of them has work (a
// frame or a closed peer on its channel, the channel's own work (a server's
// newcomers), a packet in its
// running adapter, room to finish a partly sent frame, the end of a connect
// under way, something due on time), until the event it also watches is
// set, or while one of the stops it is handed is readable. It watches
// nothing else. What it saw of each descriptor answers that manager's
// readiness questions in the next pass. It keeps no manager between waits.
// Use from the run loop's thread only; what it watches must outlive its
// watch.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "io_waiter.h"

class StopEvent;
class TunnelManager;

class TunnelWait {
public:
    // What a wait or a look saw of one descriptor: known once looked at.
    struct Seen {
        bool known = false;
        bool ready = false;
    };
    // What one manager asks of the wait.
    struct Interest {
        bool watched = false;  // false: the manager takes no part (no channel, or its card has gone)
        uint32_t dueMs = 0;    // something of it is due within this long
        bool pausing = false;  // after an error, until resumeNs (steady clock): its descriptors are not watched
        int64_t resumeNs = 0;
        bool workNow = false;  // work waits in memory: no wait at all
        int channelDescriptor = -1;
        bool channelWrite = false;  // part of a frame waits to be sent, through:
        int channelSendDescriptor = -1;
        bool tunWatched = false;  // the adapter, while the tunnel runs
        int tunDescriptor = -1;
        int tendDescriptor = -1;  // the channel's own work, in every state (a pause's too)
    };

    TunnelWait() = default;
    TunnelWait(const TunnelWait&) = delete;
    TunnelWait& operator=(const TunnelWait&) = delete;

    // An event of another part of the process whose setting also ends a
    // wait, which then resets it: the card scan's news that the card registry
    // changed, so that the run loop passes at once to act on it (null: none).
    void watchAlso(StopEvent* event) { alsoWatched = event; }

    // A descriptor whose readability is a stop of the loop's owner (the
    // console's stop, the service's stop event): while it is readable every
    // wait ends at once, and it is left as it is for the owner to see. -1
    // is ignored; one watched already is not watched twice.
    void watchStop(int descriptor);
    void unwatchStop(int descriptor);
    // A wait has seen one of the stops readable (it stays so).
    bool stopSeen() const { return stopped; }

    // Waits at most timeoutMs until one of the managers has work. Without
    // managers it waits only for the watched event and the stops.
    void forWork(std::span<TunnelManager* const> managers, uint32_t timeoutMs);

private:
    // Which manager each item is, and what of it.
    enum class Part { Channel, ChannelSend, Tun, Tend };

    StopEvent* alsoWatched = nullptr;
    std::vector<int> stops;
    bool stopped = false;
    // Kept between waits only for their room.
    std::vector<IoWaiter::Item> items;
    std::vector<std::pair<TunnelManager*, Part>> owners;
};
