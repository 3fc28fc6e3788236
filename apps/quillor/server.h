// Server: the server endpoint. Over TCP it owns one tunnel manager per
// listening port (tcpBasePort and up, `connections` of them) and steps them
// from the single-threaded run loop until AppIsRunning says stop. This build
// has no mailbox transport: a mailbox server refuses to start.
// Use from one thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "quillor_app.h"
#include "tunnel_manager.h"

class Server : public QuillorApp {
public:
    explicit Server(const QuillorSettings& settings);
    ~Server() override;

    bool init() override;
    void run() override;
    bool readWrite() override;
    void stop() override;
    bool addChannel(const std::string& name, const QuillorSettings& channelSettings) override;

    const std::vector<std::unique_ptr<TunnelManager>>& getManagers() const { return managers; }

    // Pass length without any manager, milliseconds.
    static constexpr uint32_t kNoManagerWaitMs = 100;
    // Longest wait of a pass in which no manager was ready, milliseconds.
    static constexpr uint32_t kIdleWaitMs = 1;

private:
    std::vector<std::unique_ptr<TunnelManager>> managers;
};
