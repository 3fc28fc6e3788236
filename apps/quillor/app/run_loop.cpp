#include "run_loop.h"

#include <algorithm>

#include "logger.h"
#include "tunnel_manager.h"

bool RunLoop::pass(std::span<const std::unique_ptr<TunnelManager>> managers, uint32_t dueMs) {
    stepped.clear();
    ready.clear();
    for (const auto& m : managers) {
        if (!m) {
            Logger::log(LogLevel::Error, "TunnelManager instance is NULL!");
            return false;
        }
        stepped.push_back(m.get());
        m->tick();
        // A manager in its pause after an error has nothing to do; its pause
        // bounds the wait. Queued messages go as soon as the channel can
        // take them, not only when input comes.
        if (m->isPausing())
            continue;
        if (m->isChannelReady() || m->isTunnelReady() || m->isQueueReady())
            ready.push_back(m.get());
    }
    for (TunnelManager* m : ready) {
        m->readFromChannel();
        m->readFromTunnel();
        m->handleQueue();
    }
    // Nothing was ready: one wait, until the next frame, packet or thing due
    // of any manager (a busy one bounds it to a moment) or of the application.
    if (ready.empty())
        wait.forWork(stepped, std::min(dueMs, stepped.empty() ? kNoManagerWaitMs : TunnelManager::kIdleWaitLimitMs));
    return true;
}
