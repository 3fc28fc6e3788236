// TunnelWait: the pacing wait that every tunnel manager of the process shares.
// An idle step waits here until any manager has work: a frame or a closed
// peer on its channel, a client to accept, a packet in its running adapter,
// room to finish a partly sent frame, or something due on time. What the wait
// saw of each descriptor answers that manager's readiness questions in the
// next pass. Managers enter themselves while they exist. Run-loop thread only.
#pragma once

#include <cstdint>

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
    };

    static void add(TunnelManager* manager);
    static void remove(TunnelManager* manager);
    // An event of another part of the process whose setting also ends a
    // wait, which then resets it: the card scan's news that the card registry
    // changed, so that the run loop passes at once to act on it (null: none).
    static void watchAlso(StopEvent* event);

    // Waits at most timeoutMs until any manager has work.
    static void forWork(uint32_t timeoutMs);
};
