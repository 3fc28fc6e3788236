/*
 * Holds what the channels have in common, settings and name, and builds the concrete channel a
 * protocol asks for.
 */
#include "channel_if.h"

#include "mb_channel.h"
#include "tcp_channel.h"

ChannelIF::ChannelIF(const QuillorSettings& settings) : settings(settings) {}

ChannelIF::~ChannelIF() = default;

std::string ChannelIF::getName() const { return name; }

// Every mode other than SERVER reads as false here.
bool ChannelIF::isServer() const { return settings.mode == AppMode::SERVER; }

std::unique_ptr<ChannelIF> makeChannel(const QuillorSettings& settings) {
    switch (settings.protocol) {
    case ChannelProtocol::TCP: return std::make_unique<TcpChannel>(settings);
    case ChannelProtocol::MAILBOX: return std::make_unique<MBChannel>(settings);
    default: return nullptr;
    }
}
