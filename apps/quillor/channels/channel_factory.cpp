/*
 * Builds the channel for a protocol and hands its ownership to the caller.
 */
#include "channel_factory.h"

#include "mb_channel.h"
#include "tcp_channel.h"

std::unique_ptr<ChannelIF> makeChannel(const QuillorSettings& settings, CardEntryPtr card) {
    switch (settings.protocol) {
    case ChannelProtocol::TCP: return std::make_unique<TcpChannel>(settings);
    // A null card still gives a channel, but its initServer returns false.
    case ChannelProtocol::MAILBOX: return std::make_unique<MBChannel>(settings, std::move(card));
    default: return nullptr;
    }
}
