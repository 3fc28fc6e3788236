/*
 * Runs the server end: init opens one tunnel manager per TCP port, and run repeats readWrite until
 * running turns false or a pass fails. Each pass ticks the managers, moves data for the ready ones
 * and waits briefly when none is. The managers share the run loop's thread, so a slow step in one
 * delays the others.
 */
#include "server.h"

#include <chrono>
#include <thread>

#include "io_waiter.h"
#include "logger.h"

Server::Server(const QuillorSettings& settings) : QuillorApp(settings) {}

Server::~Server() {
    // Every manager is closed before the first is destroyed.
    for (auto& m : managers)
        if (m)
            m->close();
    managers.clear();
}

bool Server::addChannel(const std::string& name, const QuillorSettings& channelSettings) {
    Logger::log(LogLevel::Info, "Server::addChannel: Creating %s channel and tunnel...",
                protocolName(channelSettings.protocol).c_str());
    auto manager = std::make_unique<TunnelManager>(name, channelSettings, this);
    // A manager joins the list only once its init succeeds; a failed one is destroyed on return.
    if (!manager->init())
        return false;
    managers.push_back(std::move(manager));
    Logger::log(LogLevel::Info, "Server::addChannel: Successfully created %s channel and tunnel",
                protocolName(channelSettings.protocol).c_str());
    return true;
}

bool Server::init() {
    switch (settings.protocol) {
    case ChannelProtocol::TCP:
        Logger::log(LogLevel::Info, "Adding %d TCP Server channels", static_cast<int>(settings.connections));
        for (uint32_t i = 0; i < settings.connections; ++i) {
            QuillorSettings channelSettings;
            channelSettings.protocol = ChannelProtocol::TCP;
            channelSettings.mode = AppMode::SERVER;
            // With tcpBasePort 15000, the third channel (i = 2) gets port 15002 and the name
            // "tcp_2_15002".
            channelSettings.channelPort = settings.tcpBasePort + static_cast<int32_t>(i);
            std::string name = "tcp_" + std::to_string(i) + "_" + std::to_string(channelSettings.channelPort);
            if (!addChannel(name, channelSettings)) {
                Logger::log(LogLevel::Error, "Error adding TCP Server Channel!");
                // Managers added before the failure stay in the list until the destructor closes
                // them, and running is not set.
                return false;
            }
            Logger::log(LogLevel::Info, "TCP Server Channel added");
        }
        running = true;
        Logger::log(LogLevel::Info, "Server::init: OK");
        return true;
    case ChannelProtocol::MAILBOX:
        Logger::log(LogLevel::Error,
                    "Server::init: This build has no mailbox (hxr5) transport; use the TCP protocol (-t tcp)");
        return false;
    // Succeeds without setting running, so a following run returns at once.
    default: Logger::log(LogLevel::Info, "Server::init: OK"); return true;
    }
}

void Server::run() {
    while (running) {
        // A false answer does not skip the pass below: readWrite runs once more before the loop
        // ends.
        if (AppIsRunning)
            running = AppIsRunning();
        if (!readWrite()) {
            running = false;
            return;
        }
    }
}

bool Server::readWrite() {
    if (managers.empty()) {
        IoWaiter::wait(nullptr, 0, kNoManagerWaitMs);  // ends early on the service's stop event
        return true;
    }
    std::vector<TunnelManager*> ready;
    for (auto& m : managers) {
        if (!m) {
            Logger::log(LogLevel::Error, "TunnelManager instance is NULL!");
            return false;
        }
        // Ticked before its readiness is asked, and even when it has nothing to move.
        m->tick();
        // Queued messages go as soon as the channel can take them, not only
        // when input comes.
        if (m->isChannelReady() || m->isTunnelReady() || m->isQueueReady())
            ready.push_back(m.get());
    }
    // One ready source is enough for all three steps, so each must cope with having nothing to do.
    for (TunnelManager* m : ready) {
        m->readFromChannel();
        m->readFromTunnel();
        m->handleQueue();
    }
    // Nothing was ready: wait for the next packet or frame, but briefly, so a
    // busy tunnel between packets does not spin the processor.
    if (ready.empty())
        TunnelManager::waitForWork(kIdleWaitMs);
    return true;
}

// Takes effect when run next tests the flag, after the current pass.
void Server::stop() { running = false; }
