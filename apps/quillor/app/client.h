// Client: the client endpoint. It owns the one tunnel manager that start-up
// adds, made from the factories it is handed, and steps it from the
// single-threaded run loop until the application's AppIsRunning hook says
// stop. Use from one thread.
#pragma once

#include <memory>
#include <string>

#include "quillor_app.h"
#include "tunnel_manager.h"

class Client : public QuillorApp {
public:
    Client(const QuillorSettings& settings, TunnelFactories factories);
    ~Client() override;

    bool init() override;
    void run() override;
    bool readWrite() override;
    void stop() override;
    bool addChannel(const std::string& name, const QuillorSettings& channelSettings) override;

    TunnelManager* getManager() const { return manager.get(); }

    // Longest wait of one pass when nothing was ready, milliseconds.
    static constexpr uint32_t kIdleWaitMs = 1;

private:
    const TunnelFactories factories;
    std::unique_ptr<TunnelManager> manager;
};
