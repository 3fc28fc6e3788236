// The mailbox channel on a simulated card: the card entry it is given, how it
// names itself, the registers its hooks address, and its receiver: frames
// taken as they arrive, the run loop woken through the descriptor, a card
// that goes.
#include "mb_channel.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <unistd.h>

#include "chxr5_card.h"
#include "log_capture_test_support.h"
#include "mailbox_test_support.h"
#include "zok_process.h"
#include "zok_wait_test_support.h"

namespace {

class MBChannelTest : public MailboxCardFixture {};

// Keeps the register numbers in trace order, so a test can compare both the sequence and the
// number of accesses; entries with another control code drop out.
std::vector<uint32_t> registersOf(const std::vector<HXR5SimTraceEntry>& trace) {
    std::vector<uint32_t> numbers;
    for (const HXR5SimTraceEntry& e : trace)
        if (e.controlCode == 0x221800)  // the register record
            numbers.push_back(e.detail);
    return numbers;
}

// A timeout of 0 only looks. poll gives 0 when time runs out and -1 when it fails, and both count
// as not readable.
bool readable(int descriptor, int timeoutMs) {
    pollfd p{descriptor, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

TEST_F(MBChannelTest, NamedByModelAndSerialOnlyWithItsCard) {
    MBChannel channel(ChannelSettings(), Entry());
    ASSERT_EQ(channel.getCardEntry(), registry.find(kCardId));
    ASSERT_TRUE(channel.initServer());
    const std::string model = HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false);
    EXPECT_EQ(channel.getName(), model + " " + kSerial);

    // An id the registry does not know gives a null entry; the channel can still be built, but
    // initServer() must refuse it.
    MBChannel unknown(ChannelSettings("no such card"), Entry("no such card"));
    EXPECT_FALSE(unknown.getCardEntry());
    EXPECT_FALSE(unknown.initServer());

    QuillorSettings zero = ChannelSettings();
    zero.mailboxOffset = 0;
    MBChannel badOffset(zero, Entry());
    // Capturing starts after the constructor, and the comparison is exact, so any further line
    // printed by initServer() fails the test.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(badOffset.initServer());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MBChannel::initServer: bad offset: 0\n");
}

// One daemon per card: a card whose mailbox lock another live process holds
// is refused, naming that process, and none of its mailbox registers is
// touched, so the holder's tunnel goes on; a holder that died frees the card,
// and a channel lets the lock go when it ends.
TEST_F(MBChannelTest, ACardInUseByAnotherProcessIsRefusedNamingIt) {
    auto holder = [&] {
        HXR5SimCard::Guard guard(*sim);
        return sim->Shared().mailboxLockPid;
    };
    auto setHolder = [&](uint32_t pid) {
        HXR5SimCard::Guard guard(*sim);
        sim->Shared().mailboxLockPid = pid;
    };
    const uint32_t other = static_cast<uint32_t>(::getppid());  // alive while the test runs
    // A holder leaves its id under kHolderTag besides the lock itself, as the new holder is seen
    // to do further down, so both are set to imitate a real one.
    ASSERT_TRUE(Entry()->getCard()->WriteVirtualData(MBChannel::kHolderTag, &other, sizeof(other)));
    setHolder(other);
    // Taken after the set-up, so the trace read from here on holds only what the refused channel
    // did.
    const uint64_t mark = TraceMark();
    {
        LogCapture log(LogLevel::Error);
        MBChannel second(ChannelSettings(), Entry());
        EXPECT_FALSE(second.initServer());
        const std::string expected = "[" + HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false) + " " + kSerial +
                                     "] the card is in use by process " + std::to_string(other) +
                                     ", which holds its mailbox lock";
        // Searched for rather than compared whole, since the log line may carry more around this
        // text.
        EXPECT_NE(log.take().find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(holder(), other) << "the holder keeps the card";
    for (const uint32_t number : registersOf(TraceSince(mark)))
        EXPECT_FALSE(number >= kWrData && number <= kControl) << "mailbox register " << number << " touched";

    setHolder(4194305);  // above any process id the system gives: a holder that is gone
    {
        MBChannel channel(ChannelSettings(), Entry());
        ASSERT_TRUE(channel.initServer());
        EXPECT_EQ(holder(), ZOKProcess::GetPid());
        // Starts at 0, so a read that filled in nothing could not pass for our own id.
        uint32_t left = 0;
        ASSERT_TRUE(Entry()->getCard()->ReadVirtualData(MBChannel::kHolderTag, &left, sizeof(left)));
        EXPECT_EQ(left, ZOKProcess::GetPid()) << "the new holder leaves its id";
    }
    // The channel went out of scope with the block above, so this checks that its destruction
    // frees the lock, without any call to stop().
    EXPECT_EQ(holder(), 0u) << "let go with the channel";
}

// The second simulated card gets index 1, which is the index the id "plain" is registered for. Its
// name must be the bare model, without a trailing space where the serial number would follow.
TEST_F(MBChannelTest, ACardWithoutSerialGivesTheModelAlone) {
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox")), 1);
    ASSERT_TRUE(registry.insert("plain", 1));
    MBChannel channel(ChannelSettings("plain"), Entry("plain"));
    ASSERT_TRUE(channel.initServer());
    EXPECT_EQ(channel.getName(), HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false));
}

TEST_F(MBChannelTest, HooksAddressTheMailboxRegistersOfTheBase) {
    MBChannel channel(ChannelSettings(), Entry());
    ASSERT_TRUE(channel.initServer());
    Mailbox& m = channel.getMailbox();
    uint64_t mark = TraceMark();
    m.isRecvReady();
    m.clearFifo();
    // The exact list shows that each call touches one register: isRecvReady() reads Status and
    // clearFifo() writes Control.
    EXPECT_EQ(registersOf(TraceSince(mark)), std::vector<uint32_t>({kStatus, kControl}));
    EXPECT_EQ(LastControl(), 3u);

    // By words: Status before each word, WrData, then Status and RdData.
    m.setSendHook({});
    m.setRecvHook({});
    mark = TraceMark();
    // A message without payload is its 4-byte header alone, one word, so each direction adds just
    // one Status access and one data access to the trace.
    ASSERT_EQ(m.sendMsg(makeMessage(MessageKey::Ping, 0)), ZOKResult::Ok);
    ASSERT_EQ(far->PushFrame(1, nullptr, 0, 5000), 0u);
    MessagePtr in;
    ASSERT_EQ(m.recvMsg(in), ZOKResult::Ok);
    EXPECT_EQ(registersOf(TraceSince(mark)), std::vector<uint32_t>({kStatus, kWrData, kStatus, kRdData}));

    // A blocking receive is not offered and touches nothing.
    mark = TraceMark();
    EXPECT_EQ(channel.receive(in, true), ZOKResult::Error);
    EXPECT_TRUE(TraceSince(mark).empty());
}

// Follows one channel through its whole life: a leftover frame dropped by connect(), frames queued
// by the receiver thread and taken in order, a send in between, and a stop after which the FIFO is
// left alone.
TEST_F(MBChannelTest, ConnectClearsTheFifosAndTheReceiverTakesFramesAsTheyCome) {
    MBChannel channel(ChannelSettings(), Entry());
    ASSERT_TRUE(channel.initServer());
    EXPECT_FALSE(channel.isConnected());
    EXPECT_EQ(channel.getWaitDescriptor(), -1) << "nothing to wait on before connect";
    ASSERT_EQ(far->PushFrame(5, nullptr, 0, 5000), 0u);  // left from before
    ASSERT_TRUE(channel.connect());
    EXPECT_TRUE(channel.isConnected());
    EXPECT_EQ(LastControl(), 3u);
    EXPECT_EQ(sim->FifoCount(false), 0u) << "the frame from before is gone";

    // Fetched only now, since it is -1 until connect() has started the receiver.
    const int descriptor = channel.getWaitDescriptor();
    ASSERT_GE(descriptor, 0);
    EXPECT_FALSE(readable(descriptor, 0));
    EXPECT_FALSE(channel.isRecvReady());
    // Seven bytes do not fill whole 4-byte words, so the length must come from the frame's header;
    // counting words would give 8.
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5, 6, 7};
    for (uint16_t key : {6, 0})
        ASSERT_EQ(far->PushFrame(key, payload.data(), uint32_t(payload.size()), 5000), 0u);
    ASSERT_TRUE(readable(descriptor, kZOKWaitBoundMs)) << "the frames wake the run loop";
    // The FIFO empties although the run loop has taken nothing yet: the receiver thread moves the
    // frames into its own slots.
    ASSERT_TRUE(ZOKWaitUntil([&] { return sim->FifoCount(false) == 0; }));
    MessagePtr in;
    for (uint16_t key : {6, 0}) {
        // An empty FIFO does not mean the last frame is queued: the receiver counts a slot only
        // after its transfer has returned, so each frame is waited for.
        ASSERT_TRUE(ZOKWaitUntil([&] { return channel.hasPendingReceive(); }));
        ASSERT_EQ(channel.receive(in, false), ZOKResult::Ok);
        EXPECT_EQ(in->getKey(), key);
        EXPECT_EQ(std::vector<uint8_t>(in->getPayload(), in->getPayload() + in->getPayloadLength()), payload);
    }
    EXPECT_EQ(channel.receive(in, false), ZOKResult::TryAgain);
    // Taking the last queued frame clears the event behind the descriptor; if it stayed set, the
    // run loop would wake again and again for nothing.
    EXPECT_FALSE(readable(descriptor, 0)) << "quiet once everything is taken";

    // Sending goes through while the receiver waits.
    ASSERT_EQ(channel.sendMessage(makeMessage(MessageKey::Pong, 0)), ZOKResult::Ok);
    std::vector<uint8_t> frame;
    ASSERT_EQ(far->PopFrame(frame, 5000), 0u);
    // Header only: key 1 in the first two bytes, low byte first, then a payload length of 0.
    EXPECT_EQ(frame, std::vector<uint8_t>({1, 0, 0, 0}));

    ASSERT_TRUE(channel.stop());
    EXPECT_FALSE(channel.isConnected());
    // Pushed after the stop, so only a receiver still running could take it; it must stay in the
    // FIFO.
    ASSERT_EQ(far->PushFrame(2, nullptr, 0, 5000), 0u);
    EXPECT_EQ(channel.receive(in, false), ZOKResult::TryAgain) << "a stopped channel takes nothing";
    EXPECT_EQ(sim->FifoCount(false), 1u);
}

TEST_F(MBChannelTest, AFrameThatBreaksOffReachesTheRunLoopAsAnError) {
    MBChannel channel(ChannelSettings(kCardId, 50), Entry());
    ASSERT_TRUE(channel.initServer());
    ASSERT_TRUE(channel.connect());
    // The header word has key 6 in its low half and a length of 40 in its high half, but only 4 of
    // those 40 payload bytes follow.
    const uint32_t words[] = {6u | 40u << 16, 1};
    ASSERT_EQ(far->Push(words, 2, 5000), 0u);
    MessagePtr in;
    ZOKResult r = ZOKResult::TryAgain;
    // receive() takes the result out of the queue, so the condition stores it in r; a second call
    // after the wait would find TryAgain.
    ASSERT_TRUE(ZOKWaitUntil([&] { return (r = channel.receive(in, false)) != ZOKResult::TryAgain; }));
    EXPECT_EQ(r, ZOKResult::IoError);
    EXPECT_EQ(sim->FifoCount(false), 0u);
    // Nothing more is taken until the tunnel restarts; the restart is in step.
    ASSERT_EQ(far->PushFrame(3, nullptr, 0, 5000), 0u);
    // The receiver thread ended after queueing the failure, and that entry has been taken, so the
    // new frame stays unread.
    EXPECT_EQ(channel.receive(in, false), ZOKResult::TryAgain);
    ASSERT_TRUE(channel.stop());
    // connect() clears the FIFOs, which drops the frame with key 3; the first one received after
    // the restart is therefore key 4.
    ASSERT_TRUE(channel.connect());
    ASSERT_EQ(far->PushFrame(4, nullptr, 0, 5000), 0u);
    ASSERT_TRUE(ZOKWaitUntil([&] { return (r = channel.receive(in, false)) != ZOKResult::TryAgain; }));
    ASSERT_EQ(r, ZOKResult::Ok);
    EXPECT_EQ(in->getKey(), 4);
}

// With the card removed, the receiver's waiting transfer fails and that failure reaches the run
// loop through the queue. It comes as Error, unlike the IoError of a frame that breaks off, and
// sending fails the same way.
TEST_F(MBChannelTest, ACardThatGoesFailsTheChannel) {
    MBChannel channel(ChannelSettings(), Entry());
    ASSERT_TRUE(channel.initServer());
    ASSERT_TRUE(channel.connect());
    ASSERT_EQ(cards.bus.bus->RemoveCard(0), 0);
    MessagePtr in;
    ZOKResult r = ZOKResult::TryAgain;
    ASSERT_TRUE(ZOKWaitUntil([&] { return (r = channel.receive(in, false)) != ZOKResult::TryAgain; }));
    EXPECT_EQ(r, ZOKResult::Error);
    EXPECT_EQ(channel.sendMessage(makeMessage(MessageKey::Ping, 0)), ZOKResult::Error);
    // Stopped first, as in a normal restart, so the failure below comes from connect() itself.
    channel.stop();
    EXPECT_FALSE(channel.connect()) << "the FIFOs of a card that has gone cannot be cleared";
    EXPECT_FALSE(channel.isConnected());
}

}  // namespace
