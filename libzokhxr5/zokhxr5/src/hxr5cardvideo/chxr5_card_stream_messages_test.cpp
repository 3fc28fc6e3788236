// The card's stream channel commands on a simulated card: the stream and the
// command bit of each, the payload and value of the buffer forms, the status
// word of the reply, and 10 when the message cannot be sent.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "chxr5_transport_test_support.h"

namespace {

TEST(CardStreamMessagesTest, EachCommandSendsItsBitAndReturnsTheStatus) {
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox")), 0) << cards.bus.error;
    auto counting = std::make_shared<HXR5CountingDevicePort>(cards.port);
    // The driver's status word of each reply: 40 + the command bit.
    counting->onReply = [](uint32_t code, void* reply) {
        if (code == 0x221850) {
            auto* message = static_cast<HXR5StreamChannelMessage*>(reply);
            message->fStatus = 40 + message->fCommand;
        }
    };
    CHXR5Card card(0, "", counting);
    ASSERT_TRUE(card.IsOpen());
    std::shared_ptr<HXR5SimCard> sim = cards.Sim(0);
    uint8_t payload[12] = {};
    HXR5StreamChannelMessage message;  // its body is the sender's: start from zeros
    std::memset(&message.fChannel, 0, offsetof(HXR5StreamChannelMessage, fBuffer) - 32);
    message.fArgument = 0;
    struct Row {
        const char* operation;
        std::function<uint32_t()> call;
        uint32_t bit;
        uint32_t payloadBytes;
        uint64_t value;
    };
    const Row rows[] = {
        {"StreamChannelCommand1", [&] { return card.StreamChannelCommand1(3); }, 1, 0, 0},
        {"StreamChannelCommand2", [&] { return card.StreamChannelCommand2(3); }, 2, 0, 0},
        {"StreamChannelCommand4", [&] { return card.StreamChannelCommand4(3, message); }, 4, 0, 0},
        {"StreamChannelCommand8", [&] { return card.StreamChannelCommand8(3, message); }, 8, 0, 0},
        {"StreamChannelCommand16", [&] { return card.StreamChannelCommand16(3, message); }, 16, 0, 0},
        {"StreamChannelCommand32", [&] { return card.StreamChannelCommand32(3, message); }, 32, 0, 0},
        {"StreamChannelCommand64", [&] { return card.StreamChannelCommand64(3, message); }, 64, 0, 0},
        {"StreamBufferCommand2",
         [&] { return card.StreamBufferCommand2(3, HXR5Buffer(payload, sizeof payload), 0x0102030405060708, message); },
         2, 12, 0x0102030405060708},
        {"StreamBufferCommand4", [&] { return card.StreamBufferCommand4(3, message); }, 4, 0, 0},
        {"StreamBufferCommand8", [&] { return card.StreamBufferCommand8(3, 99, message); }, 8, 0, 99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.operation);
        const uint64_t mark = HXR5SimTraceMark(*sim);
        EXPECT_EQ(row.call(), 40 + row.bit) << "the status word of the reply";
        const std::vector<HXR5SimTraceEntry> sent = HXR5SimTraceSince(*sim, mark);
        ASSERT_EQ(sent.size(), 1u);
        HXR5ExpectRequest(sent[0], {0x221850,
                                    248,
                                    248,
                                    {{4, HXR5_TYPE_STREAM_CHANNEL},
                                     {32, 3},
                                     {36, row.bit},
                                     {56, row.payloadBytes},
                                     {88, uint32_t(row.value)},
                                     {92, uint32_t(row.value >> 32)}}});
    }
    EXPECT_EQ(message.fStatus, 48u) << "the caller's message keeps the reply";

    // The buffer form without payload clears what the caller's message held.
    message.fBuffer.Set(payload, sizeof payload);
    message.fArgument = 77;
    EXPECT_EQ(card.StreamBufferCommand4(5, message), 44u);
    EXPECT_EQ(message.fBuffer.GetByteCount(), 0u);
    EXPECT_EQ(message.fArgument, 0u);

    // Not open: nothing is sent and every command answers 10.
    card.Close();
    EXPECT_EQ(card.StreamChannelCommand1(3), 10u);
    EXPECT_EQ(card.StreamChannelCommand64(3, message), 10u);
    EXPECT_EQ(card.StreamBufferCommand8(3, 1, message), 10u);
}

}  // namespace
