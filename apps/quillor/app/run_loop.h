// RunLoop: the pass of an application's single-threaded run loop, and the
// loop's own pacing wait. A pass steps every manager it is handed, handles
// those with a frame, a packet or queued messages that can go, and when none
// had any, waits once for the first of them to have work, for something of
// one to come due, or for the event the loop also watches. An application
// owns one; nothing of it is shared with another. Use from the run loop's
// thread only.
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

    // One pass over the managers; false (logged) when one of them is null.
    bool pass(std::span<const std::unique_ptr<TunnelManager>> managers);

    // Longest wait of a pass without any manager, milliseconds.
    static constexpr uint32_t kNoManagerWaitMs = 100;

private:
    TunnelWait wait;
    std::vector<TunnelManager*> stepped;  // this pass's managers; kept for its room
    std::vector<TunnelManager*> ready;
};
