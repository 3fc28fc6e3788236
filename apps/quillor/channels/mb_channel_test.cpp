// The mailbox channel on a simulated card: the card entry it is given, how it
// names itself, the registers its hooks address, and its receiver: frames
// taken as they arrive, the run loop woken through the descriptor, a card
// that goes.
#include "mb_channel.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "chxr5_card.h"
#include "log_capture_test_support.h"
#include "log_limiter.h"
#include "mailbox_test_support.h"
#include "steady_clock.h"
#include "tun_fake.h"
#include "zok_process.h"
#include "zok_wait_test_support.h"

namespace {

class MBChannelTest : public MailboxCardFixture {};

std::vector<uint32_t> registersOf(const std::vector<HXR5SimTraceEntry>& trace) {
    std::vector<uint32_t> numbers;
    for (const HXR5SimTraceEntry& e : trace)
        if (e.controlCode == 0x221800)  // the register record
            numbers.push_back(e.detail);
    return numbers;
}

bool readable(int descriptor, int timeoutMs) {
    pollfd p{descriptor, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

// An IPv4 echo request of `size` bytes (at least 28) with a right header checksum.
std::vector<uint8_t> ipv4Ping(size_t size, uint8_t fill) {
    std::vector<uint8_t> p(size, fill);
    const uint8_t header[20] = {
        0x45, 0, uint8_t(size >> 8), uint8_t(size), 0, 1, 0x40, 0, 64, 1, 0, 0, 100, 127, 254, 2, 100, 127, 254, 1};
    std::copy(header, header + 20, p.begin());
    uint32_t sum = 0;
    for (size_t i = 0; i < 20; i += 2)
        sum += uint32_t(p[i]) << 8 | p[i + 1];
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    p[10] = uint8_t(~sum >> 8);
    p[11] = uint8_t(~sum);
    p[20] = 8;  // echo request
    return p;
}

// A frame as FIFO words: the header word claims `claimed` payload bytes,
// whatever the payload's own size.
std::vector<uint32_t> frameWords(uint16_t key, uint16_t claimed, const std::vector<uint8_t>& payload) {
    std::vector<uint32_t> words(1 + (payload.size() + 3) / 4, 0);
    words[0] = key | uint32_t(claimed) << 16;
    std::memcpy(words.data() + 1, payload.data(), payload.size());
    return words;
}

// The frames the channel delivers until `count` have come (each bounded).
std::vector<MessagePtr> receiveFrames(MBChannel& channel, size_t count) {
    std::vector<MessagePtr> got;
    while (got.size() < count) {
        MessagePtr in;
        ZOKResult r = ZOKResult::TryAgain;
        if (!ZOKWaitUntil([&] { return (r = channel.receive(in, false)) != ZOKResult::TryAgain; }) ||
            r != ZOKResult::Ok)
            break;
        got.push_back(in);
    }
    return got;
}

std::vector<uint8_t> payloadOf(const MessagePtr& m) {
    return m ? std::vector<uint8_t>(m->getPayload(), m->getPayload() + m->getPayloadLength()) : std::vector<uint8_t>{};
}

TEST_F(MBChannelTest, NamedByModelAndSerialOnlyWithItsCard) {
    MBChannel channel(ChannelSettings(), Entry());
    ASSERT_EQ(channel.getCardEntry(), registry.find(kCardId));
    ASSERT_TRUE(channel.initServer());
    const std::string model = HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false);
    EXPECT_EQ(channel.getName(), model + " " + kSerial);

    MBChannel unknown(ChannelSettings("no such card"), Entry("no such card"));
    EXPECT_FALSE(unknown.getCardEntry());
    EXPECT_FALSE(unknown.initServer());

    QuillorSettings zero = ChannelSettings();
    zero.mailboxOffset = 0;
    MBChannel badOffset(zero, Entry());
    testing::internal::CaptureStdout();
    EXPECT_FALSE(badOffset.initServer());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "MBChannel::initServer: bad offset: 0\n");
}

// A card whose serial holds an escape sequence and a line break.
class MBChannelSerialOfControlBytesTest : public MailboxCardFixture {
public:
    HXR5SimProfile::Options Options() override { return CHXR5SimCards::Profile("mailbox", "Q\x1b[31m\n[ERROR]"); }
};

// The channel's name, which begins its lines in the log, shows the serial
// escaped: each line stays one line.
TEST_F(MBChannelSerialOfControlBytesTest, ItsLinesShowTheSerialEscaped) {
    const uint32_t other = static_cast<uint32_t>(::getppid());  // alive while the test runs
    ASSERT_TRUE(Entry()->getCard()->WriteVirtualData(MBChannel::kHolderTag, &other, sizeof(other)));
    {
        HXR5SimCard::Guard guard(*sim);
        sim->Shared().mailboxLockPid = other;
    }
    LogCapture log(LogLevel::Error);
    MBChannel channel(ChannelSettings(), Entry());
    EXPECT_FALSE(channel.initServer());
    const std::string out = log.take();
    EXPECT_NE(out.find("[" + HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false) +
                       " Q\\u001b[31m\\n[ERROR]] the card is in use by process " + std::to_string(other)),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_EQ(out.find("\n[ERROR]]"), std::string::npos) << out;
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
    ASSERT_TRUE(Entry()->getCard()->WriteVirtualData(MBChannel::kHolderTag, &other, sizeof(other)));
    setHolder(other);
    const uint64_t mark = TraceMark();
    {
        LogCapture log(LogLevel::Error);
        MBChannel second(ChannelSettings(), Entry());
        EXPECT_FALSE(second.initServer());
        const std::string expected = "[" + HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false) + " " + kSerial +
                                     "] the card is in use by process " + std::to_string(other) +
                                     ", which holds its mailbox lock";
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
        uint32_t left = 0;
        ASSERT_TRUE(Entry()->getCard()->ReadVirtualData(MBChannel::kHolderTag, &left, sizeof(left)));
        EXPECT_EQ(left, ZOKProcess::GetPid()) << "the new holder leaves its id";
    }
    EXPECT_EQ(holder(), 0u) << "let go with the channel";
}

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
    EXPECT_EQ(registersOf(TraceSince(mark)), std::vector<uint32_t>({kStatus, kControl}));
    EXPECT_EQ(LastControl(), 3u);

    // By words: Status before each word, WrData, then Status and RdData.
    m.setSendHook({});
    m.setRecvHook({});
    mark = TraceMark();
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

    const int descriptor = channel.getWaitDescriptor();
    ASSERT_GE(descriptor, 0);
    EXPECT_FALSE(readable(descriptor, 0));
    EXPECT_FALSE(channel.isRecvReady());
    const std::vector<uint8_t> payload = {1, 2, 3, 4, 5, 6, 7};
    for (uint16_t key : {3, 0})
        ASSERT_EQ(far->PushFrame(key, payload.data(), uint32_t(payload.size()), 5000), 0u);
    ASSERT_TRUE(readable(descriptor, kZOKWaitBoundMs)) << "the frames wake the run loop";
    ASSERT_TRUE(ZOKWaitUntil([&] { return sim->FifoCount(false) == 0; }));
    MessagePtr in;
    for (uint16_t key : {3, 0}) {
        ASSERT_TRUE(ZOKWaitUntil([&] { return channel.hasPendingReceive(); }));
        ASSERT_EQ(channel.receive(in, false), ZOKResult::Ok);
        EXPECT_EQ(in->getKey(), key);
        EXPECT_EQ(std::vector<uint8_t>(in->getPayload(), in->getPayload() + in->getPayloadLength()), payload);
    }
    EXPECT_EQ(channel.receive(in, false), ZOKResult::TryAgain);
    EXPECT_FALSE(readable(descriptor, 0)) << "quiet once everything is taken";

    // Sending goes through while the receiver waits.
    ASSERT_EQ(channel.sendMessage(makeMessage(MessageKey::Pong, 0)), ZOKResult::Ok);
    std::vector<uint8_t> frame;
    ASSERT_EQ(far->PopFrame(frame, 5000), 0u);
    EXPECT_EQ(frame, std::vector<uint8_t>({1, 0, 0, 0}));

    ASSERT_TRUE(channel.stop());
    EXPECT_FALSE(channel.isConnected());
    ASSERT_EQ(far->PushFrame(2, nullptr, 0, 5000), 0u);
    EXPECT_EQ(channel.receive(in, false), ZOKResult::TryAgain) << "a stopped channel takes nothing";
    EXPECT_EQ(sim->FifoCount(false), 1u);
}

// An idle receiver waits for the next frame in one long transfer, not in a
// transfer per slice (each would wake it and the card), and its stop ends
// that wait at once, without a failure.
TEST_F(MBChannelTest, AnIdleReceiverWaitsInOneTransferUntilItsStop) {
    MBChannel channel(ChannelSettings(), Entry());
    ASSERT_TRUE(channel.initServer());
    ASSERT_TRUE(channel.connect());
    ASSERT_EQ(far->PushFrame(3, nullptr, 0, 5000), 0u);
    ASSERT_EQ(receiveFrames(channel, 1).size(), 1u);  // the receiver waits for the next one now
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint64_t mark = TraceMark();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    size_t transfers = 0;
    for (const HXR5SimTraceEntry& e : TraceSince(mark))
        transfers += e.controlCode != 0x221800 ? 1 : 0;
    EXPECT_LE(transfers, 1u) << "transfers made by an idle receiver in a second";

    const std::string log = logOf([&] {
        const int64_t before = SteadyClock::nowNs();
        ASSERT_TRUE(channel.stop());
        // The wait's own limit is a minute.
        EXPECT_LT(SteadyClock::nowNs() - before, int64_t(MailboxReceiver::kWaitSliceMs) * 1000000 / 4);
    });
    EXPECT_EQ(log.find("Error"), std::string::npos) << log;
    ASSERT_EQ(far->PushFrame(2, nullptr, 0, 5000), 0u);
    MessagePtr in;
    EXPECT_EQ(channel.receive(in, false), ZOKResult::TryAgain) << "a stopped channel takes nothing";
}

TEST_F(MBChannelTest, AFrameThatBreaksOffReachesTheRunLoopAsAnError) {
    MBChannel channel(ChannelSettings(kCardId, 50), Entry());
    ASSERT_TRUE(channel.initServer());
    ASSERT_TRUE(channel.connect());
    const uint32_t words[] = {6u | 40u << 16, 1};
    ASSERT_EQ(far->Push(words, 2, 5000), 0u);
    MessagePtr in;
    ZOKResult r = ZOKResult::TryAgain;
    ASSERT_TRUE(ZOKWaitUntil([&] { return (r = channel.receive(in, false)) != ZOKResult::TryAgain; }));
    EXPECT_EQ(r, ZOKResult::IoError);
    EXPECT_EQ(sim->FifoCount(false), 0u);
    // Nothing more is taken until the tunnel restarts; the restart is in step.
    ASSERT_EQ(far->PushFrame(3, nullptr, 0, 5000), 0u);
    EXPECT_EQ(channel.receive(in, false), ZOKResult::TryAgain);
    ASSERT_TRUE(channel.stop());
    ASSERT_TRUE(channel.connect());
    ASSERT_EQ(far->PushFrame(4, nullptr, 0, 5000), 0u);
    ASSERT_TRUE(ZOKWaitUntil([&] { return (r = channel.receive(in, false)) != ZOKResult::TryAgain; }));
    ASSERT_EQ(r, ZOKResult::Ok);
    EXPECT_EQ(in->getKey(), 4);
}

// An IP frame whose packet disagrees with the frame's length word is dropped
// with one log line per burst, and where an IP frame begins inside it the
// reader goes on from there; the frames after it arrive whole and in order.
TEST_F(MBChannelTest, ALyingLengthWordSwallowsNoFrameAfterIt) {
    const std::vector<uint8_t> ping = ipv4Ping(84, 0x5A);
    const std::vector<uint32_t> pingWords = frameWords(6, 84, ping);
    struct Case {
        const char* what;
        std::vector<uint32_t> before;  // the bad frame's words (the ping may follow inside its claimed length)
        bool pingInside;               // the bad frame's claimed length covers the ping frame
    };
    // 100 bytes claimed, 3 words sent: the ping frame (22 words) fills the rest.
    std::vector<uint32_t> lying = {6u | 100u << 16, 0x11111111, 0x22222222, 0x33333333};
    // An IPv4 packet saying 28 bytes in a frame of 40, nothing inside.
    std::vector<uint32_t> shortPacket = frameWords(6, 40, [] {
        std::vector<uint8_t> p = ipv4Ping(28, 0);
        p.resize(40, 0);
        return p;
    }());
    // Bytes that are no IP packet at all.
    std::vector<uint32_t> noPacket = frameWords(6, 8, {1, 2, 3, 4, 5, 6, 7, 8});
    const Case cases[] = {
        {"a header claiming more than was sent", lying, true},
        {"a packet shorter than its frame", shortPacket, false},
        {"a frame that is no IP packet", noPacket, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MBChannel channel(ChannelSettings(), Entry());
        ASSERT_TRUE(channel.initServer());
        ASSERT_TRUE(channel.connect());
        LogCapture log(LogLevel::Warn);
        std::vector<uint32_t> words = c.before;
        words.insert(words.end(), pingWords.begin(), pingWords.end());
        if (!c.pingInside)
            words.insert(words.end(), pingWords.begin(), pingWords.end());
        words.push_back(5);  // a NoOp after them
        ASSERT_EQ(far->Push(words.data(), uint32_t(words.size()), 5000), 0u);
        const std::vector<MessagePtr> got = receiveFrames(channel, c.pingInside ? 2 : 3);
        ASSERT_EQ(got.size(), c.pingInside ? 2u : 3u);
        for (size_t i = 0; i + 1 < got.size(); ++i) {
            EXPECT_EQ(got[i]->getKey(), 6);
            EXPECT_EQ(payloadOf(got[i]), ping) << "frame " << i;
        }
        EXPECT_EQ(got.back()->getKey(), 5);
        const std::string text = log.take();
        EXPECT_NE(text.find("packet does not fit its frame"), std::string::npos) << text;
        EXPECT_EQ(sim->FifoCount(false), 0u);
    }
}

TEST_F(MBChannelTest, ABurstOfBadFramesGetsOneLineAndACount) {
    MBChannel channel(ChannelSettings(), Entry());
    ASSERT_TRUE(channel.initServer());
    ASSERT_TRUE(channel.connect());
    LogCapture log(LogLevel::Warn);
    std::vector<uint32_t> words;
    for (int i = 0; i < 5; ++i) {
        const std::vector<uint32_t> bad = frameWords(6, 8, {1, 2, 3, 4, 5, 6, 7, 8});
        words.insert(words.end(), bad.begin(), bad.end());
    }
    words.push_back(5);
    ASSERT_EQ(far->Push(words.data(), uint32_t(words.size()), 5000), 0u);
    const std::vector<MessagePtr> got = receiveFrames(channel, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->getKey(), 5);
    channel.stop();  // the log is read while the receiver does not write to it
    const std::string text = log.take();
    EXPECT_EQ(occurrencesOf(text, "packet does not fit"), 1u) << text;
    // The others are counted in one line once the second is over, by the
    // receiver while it waits for frames: its wait ends when the count is due.
    std::string later;
    EXPECT_TRUE(ZOKWaitUntil([&] {
        channel.connect();
        std::this_thread::sleep_for(std::chrono::milliseconds(LogLimiter::kPeriodMs + 500));
        channel.stop();
        later += log.take();
        return later.find(
                   "Mailbox: IP frames dropped for a packet length other than their frame's: 4 more in the "
                   "last ") != std::string::npos;
    })) << later;
}

// Frames sent in a batch leave in one transfer, whole and in order; frames
// the far side puts in one block arrive one by one.
TEST_F(MBChannelTest, BatchesAndRunsOfFramesKeepEveryFrameInOrder) {
    MBChannel channel(ChannelSettings(), Entry());
    ASSERT_TRUE(channel.initServer());
    ASSERT_TRUE(channel.connect());
    const size_t sizes[] = {0, 1, 5, 84, 1500, 9000, 65530, 3, 1500};
    std::vector<std::vector<uint8_t>> payloads;
    for (size_t size : sizes) {
        std::vector<uint8_t> p(size);
        for (size_t i = 0; i < size; ++i)
            p[i] = uint8_t(i * 7 + size);
        payloads.push_back(p);
    }
    const uint64_t mark = TraceMark();
    channel.beginSendBatch();
    for (const std::vector<uint8_t>& p : payloads)
        ASSERT_EQ(channel.sendMessage(makeMessage(MessageKey::ChannelDetail, p.size(), p.data())), ZOKResult::Ok);
    ASSERT_EQ(channel.endSendBatch(), ZOKResult::Ok);
    EXPECT_FALSE(channel.hasPendingSend());
    size_t sends = 0;
    for (const HXR5SimTraceEntry& e : TraceSince(mark))
        sends += e.controlCode != 0x221800 ? 1 : 0;
    EXPECT_LT(sends, payloads.size()) << "fewer transfers than frames";
    for (const std::vector<uint8_t>& p : payloads) {
        std::vector<uint8_t> frame;
        ASSERT_EQ(far->PopFrame(frame, 5000), 0u);
        ASSERT_EQ(frame.size(), 4 + p.size());
        EXPECT_EQ(frame[0], 3);
        EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 4, frame.end()), p);
    }
    EXPECT_EQ(sim->FifoCount(true), 0u);

    // The far side puts them all as one block (most of the FIFO).
    std::vector<uint32_t> words;
    for (const std::vector<uint8_t>& p : payloads) {
        const std::vector<uint32_t> w = frameWords(3, uint16_t(p.size()), p);
        words.insert(words.end(), w.begin(), w.end());
    }
    ASSERT_EQ(far->Push(words.data(), uint32_t(words.size()), 5000), 0u);
    const std::vector<MessagePtr> got = receiveFrames(channel, payloads.size());
    ASSERT_EQ(got.size(), payloads.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i]->getKey(), 3);
        EXPECT_EQ(payloadOf(got[i]), payloads[i]) << "frame " << i;
    }
}

// With the adapter lent, the receiver writes IP frames to it itself, in
// order, while the other frames still wait for the run loop; taken back, IP
// frames wait for the run loop again.
TEST_F(MBChannelTest, ALentAdapterGetsTheIpFramesFromTheReceiverItself) {
    MBChannel channel(ChannelSettings(), Entry());
    ASSERT_TRUE(channel.initServer());
    ASSERT_TRUE(channel.connect());
    ThreadSafeTunFake tun;
    AdapterWriter writer(tun);
    ASSERT_TRUE(channel.lendAdapter(&writer));
    const std::vector<uint8_t> a = ipv4Ping(84, 1), b = ipv4Ping(1500, 2), c = ipv4Ping(28, 3);
    std::vector<uint32_t> words;
    for (const auto& [key, payload] : std::vector<std::pair<uint16_t, std::vector<uint8_t>>>{
             {6, a}, {0, {}}, {6, b}, {6, {}}, {3, {'{', '}'}}, {6, c}}) {
        const std::vector<uint32_t> w = frameWords(key, uint16_t(payload.size()), payload);
        words.insert(words.end(), w.begin(), w.end());
    }
    ASSERT_EQ(far->Push(words.data(), uint32_t(words.size()), 5000), 0u);
    ASSERT_TRUE(ZOKWaitUntil([&] { return tun.count() == 3; }));
    EXPECT_EQ(tun.packets, (std::vector<std::vector<uint8_t>>{a, b, c})) << "an empty IP frame carries nothing";
    for (const std::thread::id& t : tun.threads)
        EXPECT_NE(t, std::this_thread::get_id());
    const std::vector<MessagePtr> control = receiveFrames(channel, 2);
    ASSERT_EQ(control.size(), 2u);
    EXPECT_EQ(control[0]->getKey(), 0);
    EXPECT_EQ(control[1]->getKey(), 3);
    MessagePtr in;
    EXPECT_EQ(channel.receive(in, false), ZOKResult::TryAgain);
    std::vector<AdapterWrite> writes;
    writer.takeWrites(writes);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].bytes, 4 + a.size()) << "frame bytes, as the meter counts them";
    EXPECT_EQ(writes[1].bytes, 4 + b.size());
    EXPECT_LE(writes[0].timeNs, writes[2].timeNs);
    writes.clear();
    writer.takeWrites(writes);
    EXPECT_TRUE(writes.empty()) << "each write is told once";

    ASSERT_TRUE(channel.lendAdapter(nullptr));
    ASSERT_EQ(far->PushFrame(6, a.data(), uint32_t(a.size()), 5000), 0u);
    const std::vector<MessagePtr> got = receiveFrames(channel, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(payloadOf(got[0]), a);
    EXPECT_EQ(tun.count(), 3u);
}

// A card whose FIFO holds fewer words than the receiver's longer looks ask
// for: the card refuses those looks, and the receiver looks for less, without
// an error of the card in the log; every frame of a long burst arrives.
class MBChannelSmallFifoTest : public MailboxCardFixture {
public:
    MBChannelSmallFifoTest() { fifoWords = 4096; }
};

TEST_F(MBChannelSmallFifoTest, LooksTheCardRefusesAreNoErrorOfTheCard) {
    MBChannel channel(ChannelSettings(), Entry());
    ASSERT_TRUE(channel.initServer());
    ASSERT_TRUE(channel.connect());
    LogCapture log(LogLevel::Error);
    // Blocks of ten frames, each nearly the whole FIFO, as fast as it takes them.
    constexpr size_t kFrames = 1000;
    std::thread farSide([&] {
        std::vector<uint32_t> block;
        for (size_t i = 0; i < kFrames; ++i) {
            const std::vector<uint32_t> w = frameWords(3, 1500, std::vector<uint8_t>(1500, uint8_t(i)));
            block.insert(block.end(), w.begin(), w.end());
            if ((i + 1) % 10 != 0)
                continue;
            if (far->Push(block.data(), uint32_t(block.size()), 5000) != 0)
                return;
            block.clear();
        }
    });
    const std::vector<MessagePtr> got = receiveFrames(channel, kFrames);
    farSide.join();
    channel.stop();
    ASSERT_EQ(got.size(), kFrames);
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(payloadOf(got[i]), std::vector<uint8_t>(1500, uint8_t(i))) << "frame " << i;
    const std::string text = log.take();
    EXPECT_EQ(text.find("RecvAddressImpl"), std::string::npos) << text;
}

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
    channel.stop();
    EXPECT_FALSE(channel.connect()) << "the FIFOs of a card that has gone cannot be cleared";
    EXPECT_FALSE(channel.isConnected());
}

}  // namespace

// The mailbox's counts of FIFO clears held back (the far side decides how
// often) are written once their period is over, though nothing more comes,
// and when the channel goes before that.
TEST_F(MBChannelTest, HeldBackClearCountsAreWrittenWhenTheirPeriodEndsOrTheChannelGoes) {
    LogCapture log(LogLevel::Fatal);
    auto channel = std::make_unique<MBChannel>(ChannelSettings(), Entry());
    ASSERT_TRUE(channel->initServer());
    auto storm = [&] {
        for (int i = 0; i < 6; ++i)
            channel->getMailbox().clearFifo();
    };
    storm();
    std::string text = log.take();
    EXPECT_GE(channel->dueMs(), 0);
    EXPECT_TRUE(ZOKWaitUntil([&] {
        channel->tend(false);
        text += log.take();
        return text.find("Mailbox: FIFO clears: ") != std::string::npos;
    })) << text;
    EXPECT_EQ(channel->dueMs(), -1) << "all written";

    storm();
    log.take();
    ASSERT_GT(channel->dueMs(), 0) << "the period is not over yet (a very slow machine)";
    channel.reset();
    text = log.take();
    EXPECT_EQ(occurrencesOf(text, "Mailbox: FIFO clears: "), 1u) << text;
}
