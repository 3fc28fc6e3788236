// The application start-up runs: a Client with its one channel, or a Server
// with its first tunnel network and the device port of its cards. A mailbox
// (hxr5) tunnel is served by the host; its client is the card's other
// endpoint, never a host process.
#include "client.h"
#include "logger.h"
#include "quillor_app.h"
#include "server.h"

std::unique_ptr<QuillorApp> createApplication(const QuillorSettings& settings, const TunnelFactories& factories,
                                              std::shared_ptr<HXR5DevicePort> port) {
    if (settings.mode == AppMode::CLIENT) {
        // A host-side mailbox client could reach no register and would retry
        // for ever.
        if (settings.protocol == ChannelProtocol::MAILBOX) {
            Logger::log(LogLevel::Error,
                        "A mailbox (hxr5) tunnel has no client on the host: its client is the card's other "
                        "endpoint; a client here uses the TCP protocol (-t tcp)");
            return nullptr;
        }
        auto client = std::make_unique<Client>(settings, factories);
        client->addChannel("tcp_client", settings.channelSettings(settings.tcpBasePort));
        return client;
    }
    auto server = std::make_unique<Server>(settings, factories, std::move(port));
    server->tunnelAddress = settings.getBaseTunnelIp();
    return server;
}
