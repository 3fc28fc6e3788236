// The bridge between a card's far side and one TCP connection in the tunnel's
// frame format, on loopback: frames both ways, a bad frame, and the hxr5sim
// tool's bridge as a process of its own.
#include "hxr5_sim_bridge.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

#include "hxr5_mailbox_message.h"
#include "hxr5_sim_far_side.h"
#include "hxr5_sim_port_test_support.h"

namespace {

using HXR5SimBridgeTest = HXR5SimPortFixture;

const HXR5SimCancel kNever;

// 'mail' of the host side.
uint32_t BridgeMail(HXR5SimPortFixture& f, void* data, uint32_t count, uint32_t direction, uint32_t& status) {
    HXR5MailboxMessage m;
    const uint32_t error = HXR5SimTestMail(*f.port, f.handle, m, data, count, direction, kHXR5SimWaitBoundMs);
    status = m.fStatus;
    return error;
}

// The peer's frame arrives at the host whole; the host's frame leaves on the connection as sent.
void ExchangeFrames(HXR5SimPortFixture& f, HXR5SimSocket& peer) {
    const uint8_t toHost[9] = {6, 0, 5, 0, 'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(peer.SendAll(toHost, sizeof(toHost), kNever), 0);
    uint32_t header = 0, status = 0;
    ASSERT_EQ(BridgeMail(f, &header, 4, HXR5MailboxMessage::kDirectionReceive, status), 0u);
    ASSERT_EQ(status, HXR5MailboxMessage::kStatusDone);
    EXPECT_EQ(header, 0x00050006u);
    char payload[5] = {};
    ASSERT_EQ(BridgeMail(f, payload, 5, HXR5MailboxMessage::kDirectionReceive, status), 0u);
    EXPECT_EQ(std::string(payload, 5), "hello");

    uint8_t fromHost[7] = {0, 0, 3, 0, 'a', 'b', 'c'};
    ASSERT_EQ(BridgeMail(f, fromHost, sizeof(fromHost), HXR5MailboxMessage::kDirectionSend, status), 0u);
    ASSERT_EQ(status, HXR5MailboxMessage::kStatusDone);
    uint8_t got[7] = {};
    ASSERT_EQ(peer.ReceiveAll(got, sizeof(got), kNever), 0);
    EXPECT_EQ(std::memcmp(got, fromHost, sizeof(got)), 0);
    const uint8_t empty[4] = {5, 0, 0, 0};  // a frame without payload
    ASSERT_EQ(peer.SendAll(empty, 4, kNever), 0);
    ASSERT_EQ(BridgeMail(f, &header, 4, HXR5MailboxMessage::kDirectionReceive, status), 0u);
    EXPECT_EQ(header, 5u);
}

// A bridge on the card carrying one loopback connection, and its peer end.
struct Bridged {
    explicit Bridged(std::shared_ptr<HXR5SimCard> card) : bridge(std::move(card)) {
        EXPECT_EQ(HXR5SimSocket::Listen("127.0.0.1", 0, listener), 0);
        carried = std::async(std::launch::async, [this] {
            HXR5SimSocket connection;
            const int error = listener.Accept(kHXR5SimWaitBoundMs, connection);
            return error ? error : bridge.Carry(connection);
        });
        EXPECT_EQ(HXR5SimSocket::Connect("127.0.0.1", listener.LocalPort(), kHXR5SimWaitBoundMs, peer), 0);
    }
    HXR5SimSocket listener;
    HXR5SimBridge bridge;
    std::future<int> carried;
    HXR5SimSocket peer;
};

TEST_F(HXR5SimBridgeTest, CarriesFramesBothWays) {
    Bridged b(card);
    ExchangeFrames(*this, b.peer);
    b.peer.Shutdown();
    EXPECT_EQ(b.carried.get(), 0) << "the peer closed";
    EXPECT_EQ(b.bridge.FramesToHost(), 2u);
    EXPECT_EQ(b.bridge.FramesFromHost(), 1u);
}

TEST_F(HXR5SimBridgeTest, FrameLongerThanAnyPayloadEndsTheConnection) {
    Bridged b(card);
    const uint8_t bad[4] = {6, 0, 0xFF, 0xFF};
    ASSERT_EQ(b.peer.SendAll(bad, 4, kNever), 0);
    EXPECT_EQ(b.carried.get(), EPROTO);
    EXPECT_EQ(card->FifoCount(false), 0u) << "nothing of it reached the host";
}

// Many frames at once each way, more than one run of FIFO words: every frame
// arrives whole and in order, and the counts are frames, not runs.
TEST_F(HXR5SimBridgeTest, CarriesRunsOfFramesWholeAndInOrder) {
    Bridged b(card);
    const uint32_t sizes[] = {0, 1, 5, 84, 1500, 1500, 9000, 65530, 3, 1500, 60};
    std::vector<uint8_t> stream;  // the frames as the peer sends them
    std::vector<std::vector<uint8_t>> frames;
    for (int round = 0; round < 4; ++round)
        for (uint32_t size : sizes) {
            std::vector<uint8_t> f = {6, 0, uint8_t(size), uint8_t(size >> 8)};
            for (uint32_t i = 0; i < size; ++i)
                f.push_back(uint8_t(i * 13 + size + round));
            stream.insert(stream.end(), f.begin(), f.end());
            frames.push_back(f);
        }
    ASSERT_EQ(b.peer.SendAll(stream.data(), stream.size(), kNever), 0);
    uint32_t status = 0;
    for (const std::vector<uint8_t>& f : frames) {
        std::vector<uint8_t> got((f.size() + 3) / 4 * 4);
        ASSERT_EQ(BridgeMail(*this, got.data(), 4, HXR5MailboxMessage::kDirectionReceive, status), 0u);
        ASSERT_EQ(status, HXR5MailboxMessage::kStatusDone);
        if (f.size() > 4) {
            ASSERT_EQ(BridgeMail(*this, got.data() + 4, uint32_t(f.size() - 4), HXR5MailboxMessage::kDirectionReceive,
                                 status),
                      0u);
            ASSERT_EQ(status, HXR5MailboxMessage::kStatusDone);
        }
        got.resize(f.size());
        ASSERT_EQ(got, f);
    }
    // Counted once the bridge's put returns, which may be a moment after the
    // host took the words.
    EXPECT_TRUE(ZOKWaitUntil([&] { return b.bridge.FramesToHost() == frames.size(); })) << b.bridge.FramesToHost();

    // The host sends them back as one block of words per two frames; the peer
    // reads the frames' own bytes, no padding between them.
    for (size_t i = 0; i < frames.size(); i += 2) {
        std::vector<uint8_t> block;
        for (size_t j = i; j < std::min(i + 2, frames.size()); ++j) {
            block.insert(block.end(), frames[j].begin(), frames[j].end());
            block.resize((block.size() + 3) / 4 * 4, 0);
        }
        ASSERT_EQ(BridgeMail(*this, block.data(), uint32_t(block.size()), HXR5MailboxMessage::kDirectionSend, status),
                  0u);
        ASSERT_EQ(status, HXR5MailboxMessage::kStatusDone);
    }
    std::vector<uint8_t> back(stream.size());
    ASSERT_EQ(b.peer.ReceiveAll(back.data(), back.size(), kNever), 0);
    EXPECT_EQ(back, stream);
    b.peer.Shutdown();
    EXPECT_EQ(b.carried.get(), 0);
    EXPECT_EQ(b.bridge.FramesFromHost(), frames.size());
}

TEST_F(HXR5SimBridgeTest, ToolBridgesAsAProcessOfItsOwn) {
    HXR5SimBridgeProcess tool(bus.name, 0, "--once");
    ASSERT_NE(tool.Port(), 0);
    HXR5SimSocket peer;
    ASSERT_EQ(HXR5SimSocket::Connect("127.0.0.1", tool.Port(), kHXR5SimWaitBoundMs, peer), 0);
    ExchangeFrames(*this, peer);
    peer.Shutdown();
    const std::string rest = tool.Rest();
    EXPECT_NE(rest.find("disconnected after 1 frames out, 2 frames in"), std::string::npos) << rest;
    EXPECT_NE(rest.find("\nexit 0\n"), std::string::npos) << rest;
}

// The waits that ended of all threads of a process so far (their voluntary
// context switches): each is a wake-up.
uint64_t WakeUps(uint32_t pid) {
    uint64_t total = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stoull(line.substr(line.find(':') + 1));
    }
    return total;
}

// An idle bridge, connected, waits for words from the host and bytes from
// the peer and wakes for nothing else; a stop ends it at once.
TEST_F(HXR5SimBridgeTest, AnIdleBridgeDoesNotWake) {
    HXR5SimBridgeProcess tool(bus.name, 0);
    ASSERT_NE(tool.Port(), 0);
    HXR5SimSocket peer;
    ASSERT_EQ(HXR5SimSocket::Connect("127.0.0.1", tool.Port(), kHXR5SimWaitBoundMs, peer), 0);
    ExchangeFrames(*this, peer);
    uint32_t pid = 0;
    {
        HXR5SimCard::Guard guard(*card);
        pid = card->Shared().farSidePid;
    }
    ASSERT_NE(pid, 0u);
    // A second of quiet after the exchange has settled: a bridge that looked
    // at its stop or its sides in slices would wake dozens of times in it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's runtime runs a thread of its own in the bridge that
    // wakes about ten times a second.
    constexpr uint64_t kRuntimeWakeUps = 20;
#else
    constexpr uint64_t kRuntimeWakeUps = 0;
#endif
    const uint64_t before = WakeUps(pid);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_LE(WakeUps(pid) - before, 2u + kRuntimeWakeUps);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    const std::string rest = tool.Rest();
    EXPECT_NE(rest.find("\nexit 0\n"), std::string::npos) << rest;
}

// One bridge per card: the far side goes to one live process at a time, a
// holder that has ended frees it, and the tool's second bridge is refused,
// naming the first one's process.
TEST_F(HXR5SimBridgeTest, FarSideServesOneBridgeProcessAtATime) {
    const uint32_t self = static_cast<uint32_t>(::getpid());
    const uint32_t other = static_cast<uint32_t>(::getppid());  // alive while the test runs
    const uint32_t gone = 4194305;                              // above any process id the system gives
    struct Row {
        uint32_t holderBefore;
        uint32_t error;
        uint32_t holderAfter;
    };
    const Row rows[] = {{0, 0, self}, {self, 0, self}, {gone, 0, self}, {other, EBUSY, other}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.holderBefore);
        {
            HXR5SimCard::Guard guard(*card);
            card->Shared().farSidePid = row.holderBefore;
        }
        uint32_t holder = 0;
        EXPECT_EQ(card->ClaimFarSide(holder), row.error);
        EXPECT_EQ(holder, row.holderAfter);
        card->ReleaseFarSide();
        HXR5SimCard::Guard guard(*card);
        EXPECT_EQ(card->Shared().farSidePid, row.error ? other : 0u) << "only its own holder lets it go";
    }

    {
        HXR5SimCard::Guard guard(*card);
        card->Shared().farSidePid = other;
    }
    const HXR5SimToolResult second = HXR5SimRunTool(bus.name, "bridge 0 --listen 127.0.0.1:0 --once", "timeout 120 ");
    EXPECT_EQ(second.exitCode, 1) << second.out;
    EXPECT_EQ(second.out,
              "hxr5sim: the card in slot 0 is in use by the bridge of process " + std::to_string(other) + "\n");
}

}  // namespace
