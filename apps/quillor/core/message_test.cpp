/*
 * Pins down the wire frame of a message, a four-byte little-endian header of key and length
 * followed by the payload, and the rules around it: size limits, refusal of missing data, and the
 * texts for keys and results. Messages are built in three ways that fail differently: the
 * constructors throw, Message::create returns a result and fills an out pointer, and makeMessage
 * returns an empty pointer. The last test drives a queue from empty to full and back. The tests
 * share no state, so their order does not matter.
 */
#include "message.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

#include "message_queue.h"

TEST(MessageTest, FrameIsKeyLengthPayloadLittleEndian) {
    const std::vector<uint8_t> payload = {0x45, 0x00, 0x00, 0x54, 0xAB};
    MessagePtr m = makeMessage(MessageKey::IP, payload.size(), payload.data());
    ASSERT_TRUE(m);
    ASSERT_EQ(m->getSize(), payload.size() + 4);
    const std::vector<uint8_t> frame(m->getBuffer(), m->getBuffer() + m->getSize());
    // Key 6 becomes 06 00 and length 5 becomes 05 00, low byte first; the length word leaves out
    // the four header bytes, so the frame has nine.
    const std::vector<uint8_t> expected = {0x06, 0x00, 0x05, 0x00, 0x45, 0x00, 0x00, 0x54, 0xAB};
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(m->getKey(), 6);
    EXPECT_EQ(m->getLength(), 5);
    EXPECT_EQ(m->getPayloadLength(), 5);

    // The first four bytes read as one little-endian word: key | N << 16.
    const uint32_t word = frame[0] | frame[1] << 8 | frame[2] << 16 | static_cast<uint32_t>(frame[3]) << 24;
    EXPECT_EQ(word, 6u | 5u << 16);
}

TEST(MessageTest, FrameRoundTripsByteExact) {
    // A receiver rebuilds the message from the header words and payload of
    // the frame it read; the frame must come out identical.
    for (const auto& [key, length] :
         std::vector<std::pair<uint16_t, size_t>>{{0, 0}, {7, 1}, {3, 300}, {0xFFFF, 0x1234}, {6, 0xFFFA}}) {
        std::vector<uint8_t> payload(length);
        // The bytes run 7, 138, 13 (269 mod 256) and so on; 131 is odd, so the pattern repeats
        // only after 256 bytes and a shifted copy shows.
        for (size_t i = 0; i < length; ++i)
            payload[i] = static_cast<uint8_t>(i * 131 + 7);
        // With length 0 the vector's data() may be null, which is accepted because no bytes are
        // asked for.
        MessagePtr sent = makeMessage(key, length, payload.data());
        ASSERT_TRUE(sent);
        const uint8_t* frame = sent->getBuffer();
        // The header is put together from raw bytes, not through the getters, so that the byte
        // order itself is tested.
        const uint16_t wireKey = static_cast<uint16_t>(frame[0] | frame[1] << 8);
        const uint16_t wireLength = static_cast<uint16_t>(frame[2] | frame[3] << 8);
        EXPECT_EQ(wireKey, key);
        EXPECT_EQ(wireLength, length);
        MessagePtr received = makeMessage(wireKey, wireLength, frame + 4);
        ASSERT_TRUE(received);
        // The sizes must agree before the comparison below, which reads as many bytes from the
        // received buffer as the sent frame has.
        ASSERT_EQ(received->getSize(), sent->getSize());
        EXPECT_TRUE(std::equal(frame, frame + sent->getSize(), received->getBuffer())) << key;
        EXPECT_TRUE(std::equal(payload.begin(), payload.end(), received->getPayload())) << key;
    }
}

TEST(MessageTest, PayloadSizesAtTheLimits) {
    struct Case {
        size_t length;
        ZOKResult result;
        uint16_t frameSize;
    };
    // The largest payload is 0xFFFA, a frame of 0xFFFE bytes. One more would make 0xFFFF, which
    // still fits 16 bits but is refused. For 0x10004 the frame would be 0x10008, or 8 once cut to
    // 16 bits, so the limit has to be checked on the full size_t.
    const Case cases[] = {
        {0, ZOKResult::Ok, 4},
        {0xFFFA, ZOKResult::Ok, 0xFFFE},
        {0xFFFB, ZOKResult::InvalidSize, 0},
        {0xFFFF, ZOKResult::InvalidSize, 0},
        {0x10004, ZOKResult::InvalidSize, 0},  // would wrap to a 8-byte frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        MessagePtr m;
        EXPECT_EQ(Message::create(static_cast<uint16_t>(MessageKey::IP), c.length, m), c.result);
        // A refused size must leave the pointer empty; there is no frame to measure, so the 0 in
        // frameSize is not compared.
        if (c.result != ZOKResult::Ok) {
            EXPECT_FALSE(m);
            continue;
        }
        ASSERT_TRUE(m);
        EXPECT_EQ(m->getSize(), c.frameSize);
        EXPECT_EQ(m->getPayloadLength(), c.length);
        const uint8_t* p = m->getPayload();
        // This form of create takes no data, so the payload must be zeros; the ASSERT stops at the
        // first wrong byte instead of reporting thousands.
        for (size_t i = 0; i < c.length; ++i)
            ASSERT_EQ(p[i], 0) << "payload not zero-filled at " << i;
    }
    EXPECT_FALSE(makeMessage(MessageKey::IP, 0xFFFB));
}

TEST(MessageTest, MissingDataIsRefusedNotZeroFilled) {
    const uint8_t bytes[3] = {1, 2, 3};
    const Message copied(7, sizeof(bytes), bytes);
    EXPECT_EQ(copied.getKey(), 7);
    EXPECT_EQ(copied.getLength(), 3);
    EXPECT_TRUE(std::equal(bytes, bytes + 3, copied.getPayload()));
    const Message zeroed(5, 2);
    EXPECT_EQ(zeroed.getSize(), 6);
    // The OR of the two bytes is zero only when both are.
    EXPECT_EQ(zeroed.getPayload()[0] | zeroed.getPayload()[1], 0);
    EXPECT_EQ(Message(0, 0, nullptr).getSize(), 4);

    // Caught by hand because the text is checked as well as the type; ADD_FAILURE reports the case
    // where nothing is thrown.
    try {
        Message(6, 20, nullptr);
        ADD_FAILURE() << "null data with a length was taken";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Data pointer is null but length is non-zero");
    }
    // The array holds three bytes, so the size has to be refused before anything is copied from
    // it.
    EXPECT_THROW(Message(6, 0xFFFB, bytes), std::bad_alloc);
    EXPECT_THROW(Message(6, 0xFFFB), std::bad_alloc);

    // The result form refuses it too; a zero-filled payload is asked for apart.
    MessagePtr m = makeMessage(MessageKey::IP, 1);
    EXPECT_EQ(Message::create(static_cast<uint16_t>(MessageKey::IP), 20, nullptr, m), ZOKResult::InvalidArgument);
    // m held a one-byte message before the call, so this shows that a refused create empties its
    // out pointer.
    EXPECT_FALSE(m);
    EXPECT_EQ(Message::create(static_cast<uint16_t>(MessageKey::IP), 0, nullptr, m), ZOKResult::Ok);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getSize(), 4);
}

TEST(MessageTest, ContentsOfAMessageWithoutItsFrameAreRefused) {
    // Default construction leaves the message without a buffer, the state that the four getters
    // below must refuse.
    struct Frameless : Message {};
    const Frameless m;
    for (const auto& read : std::vector<std::function<void()>>{[&] { m.getPayload(); }, [&] { m.getPayloadLength(); },
                                                               [&] { m.getKey(); }, [&] { m.getLength(); }}) {
        try {
            read();
            ADD_FAILURE() << "read without a frame";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Buffer is not initialized");
        }
    }
    MessageQueue queue(2);
    EXPECT_THROW(queue.push(std::make_shared<Frameless>()), std::runtime_error);
    // The queue had room; the exception came from push reading the length, before the entry was
    // added.
    EXPECT_EQ(queue.size(), 0u);
}

TEST(MessageTest, KeyTexts) {
    // Key 7 is the last valid one; 8, just past it, and 65535, the largest a header can carry,
    // both read as NONE.
    const std::pair<uint16_t, const char*> cases[] = {
        {0, "Ping"}, {1, "Pong"}, {2, "ReqChannelDetail"}, {3, "ChannelDetail"}, {4, "UpdateChannelConfig"},
        {5, "NoOp"}, {6, "IP"},   {7, "ClientConnect"},    {8, "NONE"},          {65535, "NONE"},
    };
    for (const auto& [key, text] : cases) {
        EXPECT_EQ(messageKeyToString(key), text) << key;
        EXPECT_EQ(isValidMessageKey(key), key < 8) << key;
    }
}

TEST(MessageTest, ResultTexts) {
    const std::pair<int, const char*> cases[] = {
        {0, "Ok"},
        {1, "Error"},
        {2, "Null"},
        {3, "InvalidArgument"},
        {4, "InvalidSize"},
        {5, "OutOfBounds"},
        {6, "OutOfMemory"},
        {7, "NotConfigured"},
        {8, "NotImplemented"},
        {9, "NotFound"},
        {10, "TryAgain"},
        {11, "TimedOut"},
        {12, "IoError"},
        {13, "NetworkError"},
        {14, "HardwareError"},
        {15, "PermissionError"},
        {16, "Undefined"},
        {-1, "Undefined"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(ZOKResultToString(static_cast<ZOKResult>(value)), text) << value;
}

TEST(MessageQueueTest, HoldsAtMostCapacityAndKeepsHighWaterMarks) {
    MessageQueue queue(256);
    EXPECT_FALSE(queue.front());
    EXPECT_FALSE(queue.pop());

    MessagePtr big = makeMessage(MessageKey::IP, 1500);
    ASSERT_TRUE(queue.push(big));
    // Starts at 1 because the big message is already the first entry: 255 Pings fill the queue to
    // 256.
    for (int i = 1; i < 256; ++i)
        ASSERT_TRUE(queue.push(makeMessage(MessageKey::Ping, 0))) << i;
    EXPECT_EQ(queue.size(), 256u);

    // The 257th push is refused and changes nothing, not even the marks.
    EXPECT_FALSE(queue.push(makeMessage(MessageKey::IP, 9000)));
    EXPECT_EQ(queue.size(), 256u);
    EXPECT_EQ(queue.getMaxSize(), 256u);
    EXPECT_EQ(queue.getMaxMessageSize(), 1500u);

    // Compares pointers, so front and pop must hand back the very message that was pushed, not an
    // equal copy.
    EXPECT_EQ(queue.front(), big);
    EXPECT_EQ(queue.size(), 256u);
    EXPECT_EQ(queue.pop(), big);
    EXPECT_EQ(queue.size(), 255u);
    queue.clear();
    EXPECT_EQ(queue.size(), 0u);
    EXPECT_EQ(queue.getMaxSize(), 256u);
    EXPECT_EQ(queue.getMaxMessageSize(), 1500u);

    // An empty pointer is queued like any other entry.
    EXPECT_TRUE(queue.push(MessagePtr()));
    EXPECT_EQ(queue.size(), 1u);
    // Popping an empty pointer looks the same as popping an empty queue; only the size before and
    // after tells them apart.
    EXPECT_FALSE(queue.pop());
    EXPECT_EQ(queue.size(), 0u);
}
