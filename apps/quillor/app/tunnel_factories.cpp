/*
 * Makes the channel first and the adapter second, then hands ownership of both to a new manager;
 * an unset factory counts as one that gave null.
 */
#include "tunnel_factories.h"

#include "tunnel_manager.h"

std::unique_ptr<TunnelManager> TunnelFactories::makeManager(const std::string& name, const QuillorSettings& settings,
                                                            TunnelHost* host, CardEntryPtr card) const {
    std::unique_ptr<ChannelIF> madeChannel = channel ? channel(settings, std::move(card)) : nullptr;
    std::unique_ptr<TunIF> madeAdapter = adapter ? adapter(settings) : nullptr;
    return std::make_unique<TunnelManager>(name, settings, host, std::move(madeChannel), std::move(madeAdapter));
}
