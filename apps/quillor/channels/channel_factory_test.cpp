// The channel factory: the settings' protocol picks the channel, a mailbox
// channel gets the card entry it is handed, and no other protocol gets one.
#include "channel_factory.h"

#include <gtest/gtest.h>

#include "chxr5_card.h"
#include "mb_channel.h"
#include "tcp_channel.h"

namespace {

TEST(ChannelFactory, TheProtocolPicksTheChannel) {
    const CardEntryPtr entry = std::make_shared<CardEntry>(0, "card", nullptr);
    struct Case {
        ChannelProtocol protocol;
        bool tcp;
        bool mailbox;
    };
    const Case cases[] = {
        {ChannelProtocol::TCP, true, false},
        {ChannelProtocol::MAILBOX, false, true},
        {ChannelProtocol::INVALID, false, false},
    };
    for (const Case& c : cases) {
        QuillorSettings settings;
        settings.protocol = c.protocol;
        settings.mode = AppMode::SERVER;
        settings.cardId = "card";
        const std::unique_ptr<ChannelIF> channel = makeChannel(settings, entry);
        const std::string what = protocolName(c.protocol);
        EXPECT_EQ(channel != nullptr, c.tcp || c.mailbox) << what;
        EXPECT_EQ(dynamic_cast<TcpChannel*>(channel.get()) != nullptr, c.tcp) << what;
        const auto* mailbox = dynamic_cast<MBChannel*>(channel.get());
        ASSERT_EQ(mailbox != nullptr, c.mailbox) << what;
        if (mailbox) {
            EXPECT_EQ(mailbox->getCardEntry(), entry) << "the entry it was handed";
            EXPECT_TRUE(channel->isServer());
        }
    }
    // A mailbox channel without an entry is made, but cannot serve.
    QuillorSettings mailbox;
    mailbox.protocol = ChannelProtocol::MAILBOX;
    const std::unique_ptr<ChannelIF> orphan = makeChannel(mailbox);
    ASSERT_NE(orphan, nullptr);
    EXPECT_FALSE(orphan->initServer());
}

}  // namespace
