/*
 * Builds a channel by the settings' protocol; the caller owns it and must check for null first.
 */
#include "channel_factory.h"

#include "mb_channel.h"
#include "tcp_channel.h"

std::unique_ptr<ChannelIF> makeChannel(const QuillorSettings& settings) {
    switch (settings.protocol) {
    case ChannelProtocol::TCP: return std::make_unique<TcpChannel>(settings);
    case ChannelProtocol::MAILBOX: return std::make_unique<MBChannel>(settings);
    default: return nullptr;
    }
}
