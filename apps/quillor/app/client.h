// Client: the client endpoint. It owns the one tunnel manager that start-up
// adds, made from the factories it is handed, and steps it from its
// single-threaded run loop (its RunLoop's passes) until the application's
// AppIsRunning hook says stop. Use from one thread.
#pragma once

#include <memory>
#include <string>

#include "quillor_app.h"
#include "run_loop.h"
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

private:
    const TunnelFactories factories;
    std::unique_ptr<TunnelManager> manager;
    RunLoop loop;
};
