// TunnelFactories: where an application gets the parts of each tunnel it
// runs: the channel of the tunnel's settings (a mailbox channel on the card
// entry it is given) and the network adapter, and where start-up learns
// whether adapters can be made at all. main hands the daemon the real ones
// (the channels' and the adapter's factories), tests hand fakes. A factory
// that gives null leaves the tunnel without that part (it does not start).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "card_entry.h"
#include "channel_if.h"
#include "quillor_settings.h"
#include "tun_if.h"
#include "tunnel_host.h"

class TunnelManager;

struct TunnelFactories {
    std::function<std::unique_ptr<ChannelIF>(const QuillorSettings&, CardEntryPtr)> channel;
    std::function<std::unique_ptr<TunIF>(const QuillorSettings&)> adapter;
    // Empty when adapters of the settings' role can be made, else why not;
    // unset: nothing is checked.
    std::function<std::string(const QuillorSettings&)> adapterCheck = nullptr;

    // A manager named `name` for a tunnel of the settings, hosted by `host`,
    // handed the channel (on `card`, for a mailbox) and the adapter these
    // factories make.
    std::unique_ptr<TunnelManager> makeManager(const std::string& name, const QuillorSettings& settings,
                                               TunnelHost* host, CardEntryPtr card = nullptr) const;
};
