// The application start-up runs: a Client with its one channel, or a Server
// with its first tunnel network. This build carries tunnels over TCP only; a
// mailbox (hxr5) tunnel needs the card transport, which it does not have.
#include "client.h"
#include "logger.h"
#include "quillor_app.h"
#include "server.h"

std::unique_ptr<QuillorApp> createApplication(const QuillorSettings& settings) {
    if (settings.protocol == ChannelProtocol::MAILBOX) {
        Logger::log(LogLevel::Error,
                    "This build of quillor has no mailbox (hxr5) transport; use the TCP protocol (-t tcp)");
        return nullptr;
    }
    if (settings.mode == AppMode::CLIENT) {
        auto client = std::make_unique<Client>(settings);
        QuillorSettings channel;
        channel.mode = settings.mode;
        channel.protocol = settings.protocol;
        channel.serverAddress = settings.getServerAddress();
        channel.channelPort = settings.tcpBasePort;
        client->addChannel("tcp_client", channel);
        return client;
    }
    auto server = std::make_unique<Server>(settings);
    server->tunnelAddress = settings.getBaseTunnelIp();
    return server;
}
