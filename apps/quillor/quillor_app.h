// QuillorApp: the application object that start-up creates (a client or a
// server) and runs until its AppIsRunning hook answers false. Its fields are
// used only on the thread that runs it; the hook may read state that other
// threads change (an atomic flag, an event).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ipv4_address.h"
#include "quillor_settings.h"

class QuillorApp {
public:
    explicit QuillorApp(const QuillorSettings& settings);
    virtual ~QuillorApp() = default;
    QuillorApp(const QuillorApp&) = delete;
    QuillorApp& operator=(const QuillorApp&) = delete;

    virtual bool init() = 0;
    // Returns when AppIsRunning answers false or the application fails.
    virtual void run() = 0;
    virtual bool readWrite() = 0;
    virtual void stop() = 0;
    virtual bool addChannel(const std::string& name, const QuillorSettings& channelSettings) = 0;

    bool running = false;
    QuillorSettings settings;   // the merged settings
    IPv4Address tunnelAddress;  // next tunnel network (server) or own tunnel address (client)
    int32_t tunnelCount = -1;   // id of the last tunnel configured; the first is 0
    std::function<bool()> AppIsRunning;
};

class HXR5DevicePort;

// The application for the merged settings, built the one way start-up and
// tests share: a client with its channel, or a server with its first tunnel
// network whose cards are reached through the port (null: the process
// default). Empty when this build cannot make one.
std::unique_ptr<QuillorApp> createApplication(const QuillorSettings& settings,
                                              std::shared_ptr<HXR5DevicePort> port = nullptr);
