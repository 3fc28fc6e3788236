// QuillorApp: the application object that start-up creates (a client or a
// server) and runs until its AppIsRunning hook answers false. It is its
// tunnel managers' TunnelHost and owns their run loop, which its owner hands
// the stop it watches besides the hook. Its fields are used only on the
// thread that runs it; the hook may read state that other threads change (an
// atomic flag, an event).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "ipv4_address.h"
#include "quillor_settings.h"
#include "run_loop.h"
#include "tunnel_factories.h"
#include "tunnel_host.h"

class QuillorApp : public TunnelHost {
public:
    explicit QuillorApp(const QuillorSettings& settings);
    ~QuillorApp() override = default;
    QuillorApp(const QuillorApp&) = delete;
    QuillorApp& operator=(const QuillorApp&) = delete;

    virtual bool init() = 0;
    // Returns when AppIsRunning answers false or the application fails.
    virtual void run() = 0;
    virtual bool readWrite() = 0;
    virtual void stop() = 0;
    virtual bool addChannel(const std::string& name, const QuillorSettings& channelSettings) = 0;

    // A descriptor whose readability stops the application, as its
    // AppIsRunning hook will say (the console's stop, the service's stop
    // event): its run loop's waits end at once while it is readable, the
    // first connect's among them. From the thread that runs it, or while
    // none does; the descriptor stays open while it is watched.
    virtual void watchStop(int descriptor) { loop.watchStop(descriptor); }
    virtual void unwatchStop(int descriptor) { loop.unwatchStop(descriptor); }

    // Server: the network of four addresses for the tunnel of `owner` (a
    // card id, a channel name): the one it had last when that is free again,
    // else the lowest free one, tunnelAddress. False when no network is left
    // in the last octet. tunnelAddress then names the lowest free one again.
    bool takeTunnelNetwork(const std::string& owner, IPv4Address& network) override;
    // A network taken so is free again (its tunnel has gone); it stays its
    // owner's, should that come back before another takes it.
    void releaseTunnelNetwork(const IPv4Address& network) override;

    // What its managers ask of it besides.
    const QuillorSettings& hostSettings() const override { return settings; }
    int32_t nextTunnelId() override { return ++tunnelCount; }
    IPv4Address getTunnelAddress() const override { return tunnelAddress; }
    void setTunnelAddress(const IPv4Address& address) override { tunnelAddress = address; }

    bool running = false;
    QuillorSettings settings;   // the merged settings
    IPv4Address tunnelAddress;  // lowest free tunnel network (server) or own tunnel address (client)
    int32_t tunnelCount = -1;   // id of the last tunnel configured; the first is 0
    std::function<bool()> AppIsRunning;

protected:
    RunLoop loop;

private:
    std::map<std::string, IPv4Address> lastNetwork;  // by owner
    std::set<uint32_t> networksInUse;                // host order
};

class HXR5DevicePort;

// The application for the merged settings, built the one way start-up and
// tests share: a client with its channel, or a server with its first tunnel
// network whose cards are reached through the port (null: the process
// default). Every tunnel's channel and adapter come from the factories.
// Empty when this build cannot make one.
std::unique_ptr<QuillorApp> createApplication(const QuillorSettings& settings, const TunnelFactories& factories,
                                              std::shared_ptr<HXR5DevicePort> port = nullptr);
