// RunLoop: the pass of an application's single-threaded run loop, and the
// loop's own pacing wait. A pass steps every manager it is handed, handles
// those with a frame, a packet or queued messages that can go, and when none
// had any, waits once for the first of them to have work, for something of
// one or of the application to come due, for the event the loop also
// watches, or for a stop its owner handed it. It waits on nothing else. An
// application owns one; nothing of it is shared with another. Use from the
// run loop's thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "tunnel_wait.h"

class StopEvent;
class TunnelManager;

class RunLoop {
public:
    RunLoop() = default;
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // An event whose setting also ends the wait (the card scan's news that
    // the card registry changed); null: none. It must outlive its watch.
    void watchAlso(StopEvent* event) { wait.watchAlso(event); }
    // A descriptor whose readability stops the loop's owner (the console's
    // stop, the service's stop event): it ends every wait at once while it is
    // readable. It must stay open while it is watched.
    void watchStop(int descriptor) { wait.watchStop(descriptor); }
    void unwatchStop(int descriptor) { wait.unwatchStop(descriptor); }
    // A wait of this loop has seen a stop it watches readable.
    bool stopSeen() const { return wait.stopSeen(); }

    // One pass over the managers; false (logged) when one of them is null.
    // Its wait lasts no longer than the first thing due of a manager, nor
    // than dueMs, the milliseconds until the application's own next thing due.
    bool pass(std::span<const std::unique_ptr<TunnelManager>> managers, uint32_t dueMs = UINT32_MAX);

    // Longest wait of a pass without any manager, milliseconds (with
    // managers: TunnelManager::kIdleWaitLimitMs).
    static constexpr uint32_t kNoManagerWaitMs = 100;

private:
    TunnelWait wait;
    std::vector<TunnelManager*> stepped;  // this pass's managers; kept for its room
    std::vector<TunnelManager*> ready;
};
