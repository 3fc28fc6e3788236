// The application start-up runs. No tunnel transport is built into this
// version yet: the application says so and stands by until it is stopped,
// so start-up, the lock file and shutdown work as they will with tunnels.
#include <chrono>
#include <thread>

#include "logger.h"
#include "quillor_app.h"

namespace {

class StandbyApp : public QuillorApp {
public:
    using QuillorApp::QuillorApp;

    bool init() override
    {
        // A client without a usable transport cannot start, as with tunnels.
        if (settings.mode == AppMode::CLIENT && settings.protocol == ChannelProtocol::INVALID)
            return false;
        Logger::log(LogLevel::Warn, "No tunnel transport is built into this quillor yet: %s %s stands by until stopped",
                    protocolName(settings.protocol).c_str(), settings.mode == AppMode::SERVER ? "server" : "client");
        running = true;
        return true;
    }

    void run() override
    {
        while (running) {
            if (!AppIsRunning) {
                Logger::log(LogLevel::Error, "StandbyApp::run: AppIsRunning callback not set!");
                return;
            }
            running = AppIsRunning();
            if (running)
                readWrite();
        }
    }

    bool readWrite() override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    }

    void stop() override { running = false; }

    bool addChannel(const std::string&, const QuillorSettings&) override { return false; }
};

}  // namespace

std::unique_ptr<QuillorApp> createApplication(const QuillorSettings& settings)
{
    auto app = std::make_unique<StandbyApp>(settings);
    if (settings.mode == AppMode::CLIENT) {
        QuillorSettings channel;
        channel.mode = settings.mode;
        channel.protocol = settings.protocol;
        channel.serverAddress = settings.getServerAddress();
        channel.channelPort = settings.tcpBasePort;
        app->addChannel("tcp_client", channel);
    } else {
        app->tunnelAddress = settings.getBaseTunnelIp();
    }
    return app;
}
