/*
 * Takes one tunnel manager from its first connect to its end. addChannel makes the manager and
 * begins the connect, init passes the loop until that is settled, and run repeats the pass while
 * the hook agrees. A null manager means there is no tunnel, and both init and readWrite answer it
 * with false.
 */
#include "client.h"

#include "logger.h"

Client::Client(const QuillorSettings& settings, TunnelFactories factories)
    : QuillorApp(settings), factories(std::move(factories)) {}

Client::~Client() = default;

bool Client::addChannel(const std::string& name, const QuillorSettings& channelSettings) {
    stop();
    manager = factories.makeManager(name, channelSettings, this);
    if (!manager->init()) {
        Logger::log(LogLevel::Error, "Error initializing TunnelManager!");
        manager.reset();
        return false;
    }
    Logger::log(LogLevel::Info, "Client::addChannel: Successfully added Client Channel");
    return true;
}

bool Client::init() {
    // createApplication returns the client even when addChannel failed, so that failure shows
    // here.
    if (!manager)
        return false;
    // The first connect: passes of the loop, whose wait watches the connect
    // and its time, until it is made or has failed, or the stop.
    while (manager->isConnecting()) {
        // The hook may still be unset here, though run requires it. A stop keeps the manager,
        // unlike a failed connect.
        if (loop.stopSeen() || (AppIsRunning && !AppIsRunning()))
            return false;
        if (!readWrite())
            return false;
    }
    if (!manager->isConnected()) {
        Logger::log(LogLevel::Error, "Error initializing TunnelManager!");
        manager.reset();
        return false;
    }
    Logger::log(LogLevel::Info, "Client::init: Client is running");
    running = true;
    return true;
}

void Client::run() {
    Logger::log(LogLevel::Info, "Client::refresh: IsRunning? %c", running ? 'Y' : 'N');
    while (running) {
        if (!AppIsRunning) {
            Logger::log(LogLevel::Error, "Client::run: AppIsRunning callback not set!");
            return;
        }
        running = AppIsRunning();
        if (!running)
            break;
        if (!readWrite()) {
            running = false;
            break;
        }
    }
}

bool Client::readWrite() {
    if (!manager) {
        Logger::log(LogLevel::Error, "Client::readWrite: TunnelManager object is NULL!");
        return false;
    }
    // A span of length one over the member itself, so ownership stays here.
    return loop.pass({&manager, 1});
}

void Client::stop() { manager.reset(); }
