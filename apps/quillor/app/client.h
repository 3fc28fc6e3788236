// Client: the client endpoint. It owns the one tunnel manager that start-up
// adds, made from the factories it is handed, and steps it from its
// single-threaded run loop (its RunLoop's passes) until the application's
// AppIsRunning hook says stop. The connect the manager begins as it is
// added is finished by init, through passes of the same loop, so that the
// client runs only once it has reached its server. Use from one thread.
#pragma once

#include <memory>
#include <string>

#include "quillor_app.h"
#include "tunnel_manager.h"

class Client : public QuillorApp {
public:
    Client(const QuillorSettings& settings, TunnelFactories factories);
    ~Client() override;

    // False without a manager, when its first connect fails (the manager is
    // dropped) or when a stop (the hook, or a stop the loop watches) comes
    // first.
    bool init() override;
    void run() override;
    bool readWrite() override;
    void stop() override;
    bool addChannel(const std::string& name, const QuillorSettings& channelSettings) override;

    TunnelManager* getManager() const { return manager.get(); }

private:
    const TunnelFactories factories;
    std::unique_ptr<TunnelManager> manager;
};
