// TunnelHost: what a tunnel manager asks of the application that runs it, and
// nothing more: the application's merged settings, the plan of tunnel
// networks that the managers of one server share, and the tunnel address a
// client is given. Called on the run-loop thread only; the host outlives its
// managers.
#pragma once

#include <cstdint>
#include <string>

#include "ipv4_address.h"
#include "quillor_settings.h"

class TunnelHost {
public:
    virtual ~TunnelHost() = default;

    // The merged settings: the statistics flag, the tunnel base and mask.
    virtual const QuillorSettings& hostSettings() const = 0;

    // Server: the network of four addresses for the tunnel of `owner` (a
    // card id, a channel name): the one it had last when that is free again,
    // else the lowest free one. False when no network is left.
    virtual bool takeTunnelNetwork(const std::string& owner, IPv4Address& network) = 0;
    // A network taken so is free again (its tunnel has gone).
    virtual void releaseTunnelNetwork(const IPv4Address& network) = 0;
    // Server: the id of the next tunnel configured (the first is 0).
    virtual int32_t nextTunnelId() = 0;

    // Server: the lowest free tunnel network; client: its own tunnel
    // address, once the server has given it one.
    virtual IPv4Address getTunnelAddress() const = 0;
    virtual void setTunnelAddress(const IPv4Address& address) = 0;
};
