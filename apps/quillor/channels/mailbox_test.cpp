// The mailbox on a simulated card, by both of its paths: whole 'mail'
// transfers (the channel's transfer hooks) and words through the registers
// (its register hooks only). Frames as the far side sees them, full and empty
// FIFOs, frames that break off and headers no frame can have.
#include "mailbox.h"

#include <gtest/gtest.h>

#include <thread>

#include "frame_codec.h"
#include "log_capture_test_support.h"
#include "mailbox_test_support.h"
#include "mb_channel.h"

namespace {

// The tests run their body once for each kind of transport. With `words` true, Open takes the
// transfer hooks away and the mailbox is left with its register hooks; `name` tells the two apart
// in a failure's trace.
struct Path {
    const char* name;
    bool words;
};
constexpr Path kPaths[] = {{"transfer", false}, {"words", true}};

class MailboxTest : public MailboxCardFixture {
public:
    // A server channel's mailbox on the card; by words when asked (the
    // transfer hooks taken away). Its receiver is not running.
    Mailbox& Open(const Path& path, uint32_t timeoutMs = 250) {
        channels.push_back(std::make_unique<MBChannel>(ChannelSettings(kCardId, timeoutMs), Entry()));
        // initServer sets all four hooks and makes the receiver, but does not start it; connect
        // would. So a test's own recvMsg has no second reader competing for the FIFO.
        EXPECT_TRUE(channels.back()->initServer());
        Mailbox& m = channels.back()->getMailbox();
        if (path.words) {
            // This must follow initServer, which would otherwise set both transfer hooks again.
            m.setSendHook({});
            m.setRecvHook({});
        }
        return m;
    }

    // Held by pointer, so a mailbox reference that Open gave out stays good when a later Open
    // makes the vector grow.
    std::vector<std::unique_ptr<MBChannel>> channels;
};

// Byte i is seed + 7 * i, cut to 8 bits: seed 1 gives 1, 8, 15. As 7 is odd, the values repeat
// only after 256 bytes, so words that are swapped, lost or shifted change the result.
std::vector<uint8_t> pattern(size_t length, uint8_t seed) {
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

// The header and the payload, without the zero bytes that fill up the last word on the card.
std::vector<uint8_t> frameOf(const MessagePtr& m) { return {m->getBuffer(), m->getBuffer() + m->getSize()}; }

bool messagesOfCode(const std::vector<HXR5SimTraceEntry>& trace) {
    for (const HXR5SimTraceEntry& e : trace)
        if (e.controlCode == 0x221850)
            return true;
    return false;
}

TEST_F(MailboxTest, BothPathsCarryTheSameFramesBothWays) {
    for (const Path& path : kPaths) {
        // The largest frame by words is some 16,000 register reads: a slow
        // (sanitizer) build needs more than the channel's usual quarter second.
        Mailbox& m = Open(path, 10000);
        // No payload at all, lengths on both sides of a word's edge, a usual packet, and the
        // largest payload: 0xFFFA bytes and the header make 65534 bytes, or 16384 words.
        for (size_t length : {0u, 1u, 3u, 4u, 5u, 8u, 1500u, 0xFFFAu}) {
            SCOPED_TRACE(std::string(path.name) + " payload " + std::to_string(length));
            const std::vector<uint8_t> payload = pattern(length, uint8_t(length));
            MessagePtr out = makeMessage(MessageKey::IP, length, payload.data());
            ASSERT_EQ(m.sendMsg(out), ZOKResult::Ok);
            // A payload of 5 gives 1 + 8 / 4 = 3 words, and an empty one gives the header word
            // alone.
            EXPECT_EQ(far->Waiting(), 1 + (length + 3) / 4) << "one header word and the payload's words";
            std::vector<uint8_t> seen;
            ASSERT_EQ(far->PopFrame(seen, 5000), 0u);
            EXPECT_EQ(seen, frameOf(out));

            // The key differs from that of the frame sent above, so a message left over from that
            // direction would not pass.
            ASSERT_EQ(far->PushFrame(3, payload.data(), uint32_t(length), 5000), 0u);
            MessagePtr in;
            ASSERT_EQ(m.recvMsg(in), ZOKResult::Ok);
            ASSERT_TRUE(in);
            EXPECT_EQ(in->getKey(), 3);
            EXPECT_EQ(std::vector<uint8_t>(in->getPayload(), in->getPayload() + in->getPayloadLength()), payload);
            // The padding has to be taken with the payload, since a word left behind would be read
            // as the next frame's header.
            EXPECT_EQ(sim->FifoCount(false), 0u) << "the whole frame was taken";
        }
    }
}

TEST_F(MailboxTest, PayloadOfFiveTakesTwoWordsAndReportsTwelveBytesSent) {
    for (const Path& path : kPaths) {
        SCOPED_TRACE(path.name);
        Mailbox& m = Open(path);
        const uint8_t payload[5] = {0x11, 0x22, 0x33, 0x44, 0x55};
        LogCapture log;
        ASSERT_EQ(m.sendMsg(makeMessage(MessageKey::IP, 5, payload)), ZOKResult::Ok);
        uint32_t words[3] = {};
        ASSERT_EQ(far->Pop(words, 3, 5000), 0u);
        // The shift binds before the or, so this is 0x00050006.
        EXPECT_EQ(words[0], 6u | 5u << 16) << "header: key | length << 16";
        // The first payload byte is the lowest byte of its word.
        EXPECT_EQ(words[1], 0x44332211u);
        EXPECT_EQ(words[2], 0x00000055u) << "one byte and three zero bytes";
        EXPECT_EQ(far->Waiting(), 0u);
        const std::string text = log.take();
        // By words, whole words are counted, 3 * 4 = 12, against a frame of 4 + 5 = 9 bytes; a
        // transfer reports the frame's own size.
        EXPECT_NE(text.find(path.words ? "| sent 12/9 bytes" : "| sent 9/9 bytes"), std::string::npos) << text;
    }
}

TEST_F(MailboxTest, AnEmptyReceiveFifoIsNoFrameYet) {
    for (const Path& path : kPaths) {
        SCOPED_TRACE(path.name);
        Mailbox& m = Open(path);
        LogCapture log;
        // Taken after Open, so that what setting up the channel did on the card is not counted
        // against recvMsg.
        const uint64_t mark = TraceMark();
        MessagePtr in;
        EXPECT_EQ(m.recvMsg(in), ZOKResult::TryAgain);
        EXPECT_FALSE(in);
        EXPECT_FALSE(messagesOfCode(TraceSince(mark))) << "no transfer is tried for a frame that is not there";
        const std::string text = log.take();
        EXPECT_EQ(text.find("ERROR"), std::string::npos) << "an empty FIFO is no error: " << text;
        // Room for the largest frame with its padding: 16384 words are exactly 0x10000 bytes.
        std::vector<uint8_t> frame(0x10000);
        // A value no empty result has, so the zero below shows that waitFrame sets the size even
        // when no frame came.
        size_t size = 99;
        EXPECT_EQ(m.waitFrame(frame.data(), size, 20), ZOKResult::TryAgain);
        EXPECT_EQ(size, 0u);

        // A frame that arrives while waitFrame waits is taken.
        std::thread later([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            far->PushFrame(7, reinterpret_cast<const uint8_t*>("xyz"), 3, 5000);
        });
        // An EXPECT, because an ASSERT would return past the join, and destroying a thread that
        // can still be joined ends the program.
        EXPECT_EQ(m.waitFrame(frame.data(), size, 30000), ZOKResult::Ok);
        later.join();
        ASSERT_EQ(size, 7u);
        EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 7),
                  std::vector<uint8_t>({7, 0, 3, 0, 'x', 'y', 'z'}));
    }
}

TEST_F(MailboxTest, AHeaderNoFrameCanHaveClearsBothFifosWithoutThrowing) {
    for (const Path& path : kPaths) {
        // The first length past the largest payload, and the largest the 16-bit field can hold.
        for (uint32_t length : {0xFFFBu, 0xFFFFu}) {
            SCOPED_TRACE(std::string(path.name) + " length " + std::to_string(length));
            Mailbox& m = Open(path);
            const uint32_t words[] = {6u | length << 16, 0x01020304, 0x05060708};
            ASSERT_EQ(far->Push(words, 3, 5000), 0u);
            // Puts a frame in the send FIFO, without which finding it empty below would prove
            // nothing.
            ASSERT_EQ(m.sendMsg(makeMessage(MessageKey::Ping, 0)), ZOKResult::Ok);
            // Counted after the send, so the difference is what recvMsg alone wrote.
            const uint32_t clears = ControlWrites();
            MessagePtr in;
            EXPECT_EQ(m.recvMsg(in), ZOKResult::InvalidSize);
            EXPECT_FALSE(in);
            EXPECT_EQ(sim->FifoCount(false), 0u) << "the rest of that frame is gone";
            EXPECT_EQ(far->Waiting(), 0u) << "and the send FIFO cleared with it";
            EXPECT_EQ(ControlWrites(), clears + 1);
            EXPECT_EQ(LastControl(), 3u);
            // The next frame is read in step.
            ASSERT_EQ(far->PushFrame(7, reinterpret_cast<const uint8_t*>("\1"), 1, 5000), 0u);
            // Had one of the two words after the bad header stayed, it would be taken for a header
            // here.
            ASSERT_EQ(m.recvMsg(in), ZOKResult::Ok);
            EXPECT_EQ(in->getKey(), 7);
        }
    }
}

TEST_F(MailboxTest, AFrameThatBreaksOffOnReceiveClearsBothFifos) {
    for (const Path& path : kPaths) {
        SCOPED_TRACE(path.name);
        Mailbox& m = Open(path, 50);
        // 100 bytes need 25 words after the header, and the 22 that are absent do not come; the
        // short time-out keeps that wait brief.
        const uint32_t words[] = {6u | 100u << 16, 1, 2, 3};  // 100 bytes announced, 12 there
        ASSERT_EQ(far->Push(words, 4, 5000), 0u);
        LogCapture log;
        MessagePtr in;
        // Not TimedOut or TryAgain: the header is already gone, so another try would begin in the
        // middle of the frame.
        EXPECT_EQ(m.recvMsg(in), ZOKResult::IoError);
        EXPECT_FALSE(in);
        EXPECT_EQ(sim->FifoCount(false), 0u);
        EXPECT_EQ(LastControl(), 3u);
        const std::string text = log.take();
        if (path.words) {
            EXPECT_NE(text.find("Mailbox::recvMsg: Timed out after receiving 12 bytes"), std::string::npos) << text;
        }
        EXPECT_NE(text.find("Mailbox FIFO cleared!"), std::string::npos) << text;
    }
}

TEST(MailboxWithoutHooks, AnswersWithoutTouchingAnything) {
    Mailbox m;
    EXPECT_TRUE(m.isRecvReady());
    EXPECT_TRUE(m.isSendReady());
    EXPECT_FALSE(m.clearFifo());
    EXPECT_FALSE(m.writeControl(1));
    MessagePtr in;
    EXPECT_EQ(m.recvMsg(in), ZOKResult::HardwareError);
    // A null message is answered before the absent hooks are, hence Null and not HardwareError.
    EXPECT_EQ(m.sendMsg(MessagePtr()), ZOKResult::Null);
    EXPECT_EQ(m.sendMsg(makeMessage(MessageKey::Ping, 0)), ZOKResult::HardwareError);
}

// A card whose FIFOs hold 16 words: a frame of 60 payload bytes fills one.
class SmallFifoTest : public MailboxTest {
public:
    // gtest runs the constructor before SetUp, so the size is in place before any set-up step.
    SmallFifoTest() { fifoWords = 16; }
};

TEST_F(SmallFifoTest, AFullSendFifoIsWaitedOutWithinTheTimeOut) {
    const std::vector<uint8_t> filler = pattern(60, 1);
    for (const Path& path : kPaths) {
        SCOPED_TRACE(path.name);
        Mailbox& m = Open(path, 30000);
        ASSERT_EQ(m.sendMsg(makeMessage(MessageKey::IP, 60, filler.data())), ZOKResult::Ok);
        ASSERT_EQ(far->Waiting(), 16u);
        // Takes the 16-word frame after a moment, which makes room for the two words of the send
        // that waits below.
        std::thread taker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            std::vector<uint8_t> frame;
            far->PopFrame(frame, 5000);
        });
        EXPECT_EQ(m.sendMsg(makeMessage(MessageKey::IP, 4, "abcd")), ZOKResult::Ok);
        taker.join();
        // Popped after the join, so the two takers cannot race: the thread had the filler, and
        // this is the second frame.
        std::vector<uint8_t> frame;
        ASSERT_EQ(far->PopFrame(frame, 5000), 0u);
        EXPECT_EQ(frame, std::vector<uint8_t>({6, 0, 4, 0, 'a', 'b', 'c', 'd'}));
    }
}

TEST_F(SmallFifoTest, ASendFifoFullPastTheTimeOutMovesNothing) {
    const std::vector<uint8_t> filler = pattern(60, 1);
    for (const Path& path : kPaths) {
        SCOPED_TRACE(path.name);
        Mailbox& m = Open(path, 50);
        ASSERT_EQ(m.sendMsg(makeMessage(MessageKey::IP, 60, filler.data())), ZOKResult::Ok);
        LogCapture log;
        // Even the single header word finds no room. As nothing went in, both sides are still in
        // step and the result is TimedOut, with no clearing that would lose the filler.
        EXPECT_EQ(m.sendMsg(makeMessage(MessageKey::Pong, 0)), ZOKResult::TimedOut);
        if (path.words) {
            const std::string text = log.take();
            EXPECT_NE(text.find("Mailbox::sendMsg: Timed out before sending message"), std::string::npos) << text;
        }
        std::vector<uint8_t> frame;
        ASSERT_EQ(far->PopFrame(frame, 5000), 0u);
        EXPECT_EQ(frame.size(), 64u) << "the frame before is whole";
        EXPECT_EQ(far->Waiting(), 0u) << "and nothing of the one that timed out is there";
    }
}

TEST_F(SmallFifoTest, AFrameThatBreaksOffOnSendClearsBothFifos) {
    // By words, a frame larger than the room gets part-way in and stops.
    Mailbox& m = Open(Path{"words", true}, 50);
    // With the header this is 104 bytes, or 26 words, of which 16 fit: the 64 bytes in the log.
    const std::vector<uint8_t> payload = pattern(100, 3);
    // Waits in the other direction, to show that a broken send empties the receive FIFO too.
    const uint32_t words[] = {5};  // a NoOp waiting for the host
    ASSERT_EQ(far->Push(words, 1, 5000), 0u);
    LogCapture log;
    EXPECT_EQ(m.sendMsg(makeMessage(MessageKey::IP, payload.size(), payload.data())), ZOKResult::IoError);
    EXPECT_EQ(far->Waiting(), 0u) << "the part that went in is gone";
    EXPECT_EQ(sim->FifoCount(false), 0u);
    EXPECT_EQ(LastControl(), 3u);
    const std::string text = log.take();
    EXPECT_NE(text.find("Mailbox::sendMsg: Timed out after sending 64 bytes"), std::string::npos) << text;
}

TEST(FrameCodec, WordsOfAFrameAndBack) {
    const uint8_t frame[] = {6, 0, 5, 0, 1, 2, 3, 4, 5};
    EXPECT_EQ(FrameCodec::wordCount(sizeof frame), 3u);
    EXPECT_EQ(FrameCodec::wordAt(frame, sizeof frame, 0), 0x00050006u);
    EXPECT_EQ(FrameCodec::wordAt(frame, sizeof frame, 2), 0x00000005u);
    // An index past the frame's end gives zero.
    EXPECT_EQ(FrameCodec::wordAt(frame, sizeof frame, 3), 0u);
    const FrameCodec::Header h = FrameCodec::fromWord(0x00050006u);
    EXPECT_EQ(h.key, 6);
    EXPECT_EQ(h.length, 5);
    EXPECT_EQ(FrameCodec::toWord(h), 0x00050006u);
    uint8_t back[5] = {};
    EXPECT_EQ(FrameCodec::putWord(back, 5, 0x04030201u), 4u);
    // With one byte of room only the lowest byte, 0x05, is stored; the upper three are dropped as
    // padding.
    EXPECT_EQ(FrameCodec::putWord(back + 4, 1, 0xAABBCC05u), 1u);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 5), std::vector<uint8_t>({1, 2, 3, 4, 5}));

    // A byte stream: whole frames only, and no header past the largest payload.
    MessagePtr out;
    size_t consumed = 99;
    // Eight of nine bytes: nothing is consumed, so a caller can keep them and ask again when more
    // have come.
    EXPECT_EQ(FrameCodec::take(frame, 8, out, consumed, "test"), ZOKResult::TryAgain);
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(FrameCodec::take(frame, sizeof frame, out, consumed, "test"), ZOKResult::Ok);
    // In a byte stream the frame is not padded, so 9 bytes are consumed and not 12.
    EXPECT_EQ(consumed, 9u);
    EXPECT_EQ(out->getKey(), 6);
    const uint8_t oversize[] = {6, 0, 0xFB, 0xFF};
    // The four header bytes are enough to refuse the frame; no payload is waited for.
    EXPECT_EQ(FrameCodec::take(oversize, 4, out, consumed, "test"), ZOKResult::InvalidSize);
    EXPECT_EQ(FrameCodec::begin(FrameCodec::readHeader(oversize), out, "test"), ZOKResult::InvalidSize);
    // `out` held the message of the good take above, so a refused header must not leave an old
    // message behind.
    EXPECT_FALSE(out);
}

}  // namespace
