#include "server.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "adapter_factory.h"
#include "card_registry.h"
#include "channel_factory.h"
#include "chxr5_card_test_support.h"
#include "client.h"
#include "hxr5_sim_far_side.h"
#include "log_capture_test_support.h"
#include "mb_channel.h"
#include "steady_clock.h"
#include "tcp_socket.h"
#include "tun_fake.h"
#include "zok_wait_test_support.h"

namespace {

// The tunnels' parts as the program makes them.
const TunnelFactories kFactories{makeChannel, makeAdapter};

// The first of `count` consecutive loopback ports that were free a moment ago.
int freePorts(int count) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        TcpSocket probe;
        uint32_t a = 0;
        uint16_t base = 0;
        if (!probe.open() || !probe.bind(0x7F000001, 0) || !probe.localAddress(a, base) || base + count > 0xFFFF)
            continue;
        bool free = true;
        for (int i = 1; i < count && free; ++i) {
            TcpSocket s;
            free = s.open() && s.bind(0x7F000001, uint16_t(base + i));
        }
        if (free)
            return base;
    }
    return 0;
}

QuillorSettings tcpServer(uint32_t connections, int basePort) {
    QuillorSettings s;
    s.protocol = ChannelProtocol::TCP;
    s.mode = AppMode::SERVER;
    s.connections = connections;
    s.tcpBasePort = basePort;
    return s;
}

// A TCP server of one tunnel on a port that was free, and a raw client
// connected to it.
struct ServerWithRawClient : ::testing::Test {
    int port = freePorts(1);
    Server server{tcpServer(1, port), kFactories};
    TcpSocket peer;

    void SetUp() override {
        ASSERT_NE(port, 0);
        server.tunnelAddress = server.settings.baseTunnelIp;
        ASSERT_TRUE(server.init());
        ASSERT_TRUE(peer.open());
        ASSERT_TRUE(peer.connect(0x7F000001, uint16_t(port), 30000));
    }
};

}  // namespace

TEST(Server, OneNamedManagerPerPortWithItsOwnNetwork) {
    int base = freePorts(3);
    ASSERT_NE(base, 0);
    Server server(tcpServer(3, base), kFactories);
    server.tunnelAddress = server.settings.baseTunnelIp;
    ASSERT_TRUE(server.init());
    EXPECT_TRUE(server.running);
    ASSERT_EQ(server.getManagers().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(server.getManagers()[i]->getName(), "tcp_" + std::to_string(i) + "_" + std::to_string(base + i));
    EXPECT_EQ(server.tunnelCount, 2);
    EXPECT_EQ(server.tunnelAddress.toString(), "100.127.254.12");
}

TEST(Server, StartsWithoutChannelsOrWithAnInvalidProtocol) {
    Server none(tcpServer(0, 15000), kFactories);
    ASSERT_TRUE(none.init());
    EXPECT_TRUE(none.running);
    EXPECT_TRUE(none.getManagers().empty());
    EXPECT_TRUE(none.readWrite());  // a pass without managers only waits

    QuillorSettings invalid = tcpServer(1, 15000);
    invalid.protocol = ChannelProtocol::INVALID;
    Server idle(invalid, kFactories);
    EXPECT_TRUE(idle.init());
    EXPECT_FALSE(idle.running);  // run returns at once
}

TEST_F(ServerWithRawClient, SilentClientIsGreetedAndTheRunLoopSleeps) {
    // A client that connects and sends nothing: the server's request for its
    // details reaches it at once, without waiting for it to speak, and while
    // it says nothing the server waits for a client that answers, its run
    // loop asleep: neither a pass without a wait nor one at a short pace.
    const int64_t end = SteadyClock::nowNs() + 1000 * 1000000LL;
    int passes = 0;
    while (SteadyClock::nowNs() < end) {
        ASSERT_TRUE(server.readWrite());
        ++passes;
    }
    EXPECT_EQ(server.getManagers()[0]->getState(), TunnelState::CONNECT) << "no client has answered";
    EXPECT_LE(passes, 4);  // the greeting, then the longest wait, 2 s
    uint8_t request[4] = {};
    size_t got = 0;
    ASSERT_TRUE(peer.setNonBlocking(true));
    EXPECT_EQ(peer.receive(request, sizeof request, got), TcpSocket::Io::Ok);
    EXPECT_EQ(std::vector<uint8_t>(request, request + got), (std::vector<uint8_t>{2, 0, 0, 0}));  // ReqChannelDetail
}

// A TCP server whose adapter is a fake, and a client that speaks the
// protocol by hand.
TEST(ServerQueue, QueuedFramesLeaveAsSoonAsTheSocketTakesThem) {
    // The client completes the handshake, then the server's adapter hands it
    // a burst of packets while the client reads nothing: the server's socket
    // is full and frames wait in its queue. Then the client only reads; every
    // packet must come through without further input.
    const int port = freePorts(1);
    ASSERT_NE(port, 0);
    TunFake* adapter = nullptr;
    const TunnelFactories factories{makeChannel, [&](const QuillorSettings&) {
                                        auto fake = std::make_unique<TunFake>();
                                        adapter = fake.get();
                                        return fake;
                                    }};
    Server server(tcpServer(1, port), factories);
    server.tunnelAddress = server.settings.baseTunnelIp;
    ASSERT_TRUE(server.init());
    ASSERT_NE(adapter, nullptr);
    TcpSocket peer;
    ASSERT_TRUE(peer.open());
    ASSERT_TRUE(peer.connect(0x7F000001, uint16_t(port), 30000));
    ASSERT_TRUE(peer.setNonBlocking(true));

    // The frames from the server, split as they come; each whole one of
    // `back` is looked at once, up to `parsed`.
    std::vector<uint8_t> back;
    size_t parsed = 0;
    auto nextFrame = [&](uint16_t& key, std::vector<uint8_t>& payload) {
        if (parsed + 4 > back.size())
            return false;
        const size_t length = back[parsed + 2] | back[parsed + 3] << 8;
        if (parsed + 4 + length > back.size())
            return false;
        key = uint16_t(back[parsed] | back[parsed + 1] << 8);
        payload.assign(back.begin() + long(parsed) + 4, back.begin() + long(parsed + 4 + length));
        parsed += 4 + length;
        return true;
    };
    auto readSome = [&] {
        std::vector<uint8_t> buffer(1 << 16);
        size_t n = 0;
        while (peer.receive(buffer.data(), buffer.size(), n) == TcpSocket::Io::Ok && n > 0)
            back.insert(back.end(), buffer.begin(), buffer.begin() + long(n));
    };
    auto sendFrame = [&](MessageKey key, const std::string& payload) {
        std::vector<uint8_t> f = {uint8_t(key), 0, uint8_t(payload.size()), uint8_t(payload.size() >> 8)};
        f.insert(f.end(), payload.begin(), payload.end());
        size_t n = 0;
        return peer.send(f.data(), f.size(), n) == TcpSocket::Io::Ok && n == f.size();
    };
    // Passes of the server until a frame of `key` comes.
    auto awaitFrame = [&](MessageKey key) {
        return ZOKWaitUntil([&] {
            server.readWrite();
            readSome();
            uint16_t k = 0;
            std::vector<uint8_t> payload;
            while (nextFrame(k, payload))
                if (k == uint16_t(key))
                    return true;
            return false;
        });
    };
    ASSERT_TRUE(awaitFrame(MessageKey::ReqChannelDetail));
    ASSERT_TRUE(sendFrame(MessageKey::ChannelDetail, "{\"messageProtocol\":0}"));
    ASSERT_TRUE(awaitFrame(MessageKey::UpdateChannelConfig));
    ASSERT_TRUE(sendFrame(MessageKey::NoOp, ""));
    TunnelManager& manager = *server.getManagers()[0];
    ASSERT_TRUE(ZOKWaitUntil([&] {
        server.readWrite();
        return manager.getState() == TunnelState::TUNNEL_RUNNING;
    }));

    constexpr size_t kPackets = 120, kPayload = 50000;  // 6 MB: more than the sockets and the send buffer hold
    for (size_t i = 0; i < kPackets; ++i)
        adapter->routed.push_back(std::vector<uint8_t>(kPayload, uint8_t(i)));
    ASSERT_TRUE(ZOKWaitUntil([&] {
        server.readWrite();
        return adapter->routed.empty();
    }));
    ASSERT_TRUE(manager.isQueueReady() || manager.getChannel()->hasPendingSend()) << "nothing waits to be sent";

    // The packets that came through, in order (the server's Pings aside).
    size_t received = 0;
    bool inOrder = true;
    std::atomic<bool> done{false};
    std::thread client([&] {
        while (received < kPackets && peer.waitReadable(kZOKWaitBoundMs)) {
            readSome();
            uint16_t key = 0;
            std::vector<uint8_t> payload;
            while (nextFrame(key, payload)) {
                if (key != uint16_t(MessageKey::IP))
                    continue;
                inOrder = inOrder && payload == std::vector<uint8_t>(kPayload, uint8_t(received));
                ++received;
            }
        }
        done = true;
    });
    const int64_t deadline = SteadyClock::nowNs() + int64_t(kZOKWaitBoundMs) * 1000000;
    while (!done && SteadyClock::nowNs() < deadline)
        ASSERT_TRUE(server.readWrite());
    if (!done)
        ::shutdown(peer.descriptor(), SHUT_RDWR);
    client.join();
    EXPECT_EQ(received, kPackets);
    EXPECT_TRUE(inOrder);
}

TEST(Server, FactoryMakesAMailboxServerButNoMailboxClient) {
    QuillorSettings s;  // the default protocol is the mailbox
    std::unique_ptr<QuillorApp> app = createApplication(s, kFactories);
    ASSERT_NE(app, nullptr);
    EXPECT_NE(dynamic_cast<Server*>(app.get()), nullptr);
    s.mode = AppMode::CLIENT;
    LogCapture log;
    EXPECT_EQ(createApplication(s, kFactories), nullptr);
    EXPECT_NE(log.take().find("A mailbox (hxr5) tunnel has no client on the host"), std::string::npos);
}

// A mailbox server on simulated cards, handed the device port of their bus.
class MailboxServerTest : public ::testing::Test {
public:
    void TearDown() override {
        server.reset();
        HXR5DevicePort::SetDefault(nullptr);
    }
    // A mailbox server, not yet started.
    void Make() {
        QuillorSettings s;
        s.protocol = ChannelProtocol::MAILBOX;
        server = std::make_unique<Server>(s, kFactories, cards.port);
        server->tunnelAddress = s.baseTunnelIp;
    }
    void Start() {
        Make();
        ASSERT_TRUE(server->init());
    }
    // One pass of the card-scan thread, made by the test itself (the server
    // is not started).
    void ScanPass() { CardScanThread::scanPass(server->getCardRegistry(), cards.port, scanning, listed); }
    // Passes of the run loop until the condition holds (or the bound).
    template <typename Condition>
    bool RunUntil(Condition condition) {
        return ZOKWaitUntil([&] {
            server->refreshCards();
            server->readWrite();
            return condition();
        });
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const auto& m : server->getManagers())
            names.push_back(m->getName());
        return names;
    }

    CHXR5SimCards cards;
    std::unique_ptr<Server> server;
    const std::atomic<bool> scanning{true};
    CardScanThread::PassState listed;
};

TEST_F(MailboxServerTest, StartsWithoutCardsAndWaitsForThem) {
    LogCapture log;
    Start();
    EXPECT_TRUE(server->running);
    EXPECT_TRUE(server->getManagers().empty());
    ASSERT_NE(server->getCardScanThread(), nullptr);
    EXPECT_TRUE(server->getCardScanThread()->isRunning());
    const std::string text = log.take();
    EXPECT_NE(text.find("Server::init: No supported HXR5 cards found! Is the driver is loaded?"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Server::init: OK"), std::string::npos);

    ASSERT_GE(cards.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000042")), 0);
    const std::string id = HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false) + "_QX0001ZOK0000042";
    ASSERT_TRUE(RunUntil([&] { return Names() == std::vector<std::string>({id}); }));
    EXPECT_EQ(server->getManagers()[0]->getCardId(), id);
}

TEST_F(MailboxServerTest, OneTunnelPerSupportedCardThatComesAndGoes) {
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("legacy", "AB123456")), 0);
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000042")), 1);
    LogCapture log;
    Start();
    EXPECT_EQ(log.take().find("No supported HXR5 cards found"), std::string::npos);
    const std::string id = HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false) + "_QX0001ZOK0000042";
    ASSERT_TRUE(RunUntil([&] { return !server->getManagers().empty(); }));
    EXPECT_EQ(Names(), std::vector<std::string>({id})) << "the other model is registered but gets no tunnel";
    EXPECT_EQ(server->getCardRegistry().count(), 2u);

    // The card goes: its tunnel is dropped within a few seconds.
    ASSERT_EQ(cards.bus.bus->RemoveCard(1), 0);
    ASSERT_TRUE(RunUntil([&] { return server->getManagers().empty(); }));
    EXPECT_EQ(server->getCardRegistry().count(), 1u);
    // It comes back: a new tunnel.
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000042"), 1), 1);
    ASSERT_TRUE(RunUntil([&] { return !server->getManagers().empty(); }));
    EXPECT_EQ(Names(), std::vector<std::string>({id}));
}

// A card that goes and comes back gets its network again, or the lowest free
// one when another card took it meanwhile: a hundred re-plugs use up nothing.
// The test makes the scan passes itself (the server is not started), each
// followed by a refresh of the run loop.
TEST_F(MailboxServerTest, ReplugsGiveACardItsNetworkAgain) {
    Make();
    auto settle = [&] {
        ScanPass();
        server->refreshCards();
    };
    const std::string model = HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false) + "_";
    // Each card's tunnel by its own address; "" while it has none.
    auto own = [&](const std::string& serial) -> std::string {
        for (const auto& m : server->getManagers())
            if (m->getName() == model + serial && m->getState() != TunnelState::STALE_CARD)
                return m->getTun()->getOwnAddress();
        return "";
    };
    const std::string a = "QX0001ZOK0000042", b = "QX0001ZOK0000043", c = "QX0001ZOK0000044";
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", a), 0), 0) << cards.bus.error;
    settle();
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", b), 1), 1) << cards.bus.error;
    settle();
    ASSERT_EQ(own(a), "100.127.254.1");
    ASSERT_EQ(own(b), "100.127.254.5");

    for (int plug = 0; plug < 100; ++plug) {
        SCOPED_TRACE(plug);
        ASSERT_EQ(cards.bus.bus->RemoveCard(0), 0);
        settle();
        ASSERT_EQ(own(a), "");
        ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", a), 0), 0) << cards.bus.error;
        settle();
        ASSERT_EQ(own(a), "100.127.254.1");
        ASSERT_EQ(own(b), "100.127.254.5");
    }
    EXPECT_EQ(server->getManagers().size(), 2u);
    EXPECT_EQ(server->tunnelAddress.toString(), "100.127.254.8");

    // Gone, and its network taken by a newcomer meanwhile: back, it gets the
    // lowest free one.
    ASSERT_EQ(cards.bus.bus->RemoveCard(0), 0);
    settle();
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", c), 2), 2) << cards.bus.error;
    settle();
    EXPECT_EQ(own(c), "100.127.254.1");
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", a), 0), 0) << cards.bus.error;
    settle();
    EXPECT_EQ(own(a), "100.127.254.9");
    EXPECT_EQ(own(b), "100.127.254.5");
}

// A card removed and put back at its slot within one scan pause is listed as
// before; its tunnel still goes, and a new one comes on the new card's entry,
// with the card's network, and runs there: the server's first request of the
// handshake reaches the new card's far side. The test makes the scan passes.
TEST_F(MailboxServerTest, ACardPutBackWithinAScanPauseGetsANewTunnelOnIt) {
    Make();
    const std::string id = HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false) + "_QX0001ZOK0000042";
    // The tunnel's channel's card entry; null while there is no tunnel.
    auto tunnelEntry = [&]() -> CardEntryPtr {
        for (const auto& m : server->getManagers())
            if (m->getName() == id && m->getState() != TunnelState::STALE_CARD)
                if (const auto* channel = dynamic_cast<const MBChannel*>(m->getChannel()))
                    return channel->getCardEntry();
        return nullptr;
    };
    // Run-loop passes until the server's request for the client's details
    // comes out of the card in the slot.
    auto requestArrives = [&](const std::shared_ptr<HXR5SimCard>& card) {
        HXR5SimFarSide far(card);
        std::vector<uint8_t> frame;
        return RunUntil([&] {
            return far.PopFrame(frame, 0) == 0 && frame.size() >= 2 &&
                   (frame[0] | frame[1] << 8) == uint16_t(MessageKey::ReqChannelDetail);
        });
    };
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000042"), 0), 0) << cards.bus.error;
    ScanPass();
    server->refreshCards();
    const CardEntryPtr first = server->getCardRegistry().find(id);
    ASSERT_TRUE(first);
    ASSERT_EQ(tunnelEntry(), first);
    ASSERT_TRUE(requestArrives(cards.Sim(0)));

    ASSERT_EQ(cards.bus.bus->RemoveCard(0), 0);
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000042"), 0), 0) << cards.bus.error;
    ScanPass();
    server->refreshCards();
    const CardEntryPtr second = server->getCardRegistry().find(id);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first) << "the entry of the card that went stayed";
    EXPECT_EQ(tunnelEntry(), second) << "the tunnel is not on the new card's entry";
    EXPECT_EQ(server->getManagers().size(), 1u);
    ASSERT_NE(server->getManagers()[0]->getTun(), nullptr);
    EXPECT_EQ(server->getManagers()[0]->getTun()->getOwnAddress(), "100.127.254.1");
    EXPECT_TRUE(requestArrives(cards.Sim(0)));
}

// A card of another model gets no tunnel, and the log says so once, at the
// daemon's default level, also when the cards are gone through again (here
// for a supported card that comes later).
TEST_F(MailboxServerTest, ACardOfAnotherModelIsNamedOnce) {
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("legacy", "AB123456")), 0);
    LogCapture log(LogLevel::Fatal);
    Start();
    const std::string line = "is not supported: it gets no tunnel";
    std::string text;
    ASSERT_TRUE(RunUntil([&] {
        text += log.take();
        return text.find(line) != std::string::npos;
    })) << text;
    EXPECT_TRUE(server->getManagers().empty());
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000042")), 1);
    ASSERT_TRUE(RunUntil([&] {
        text += log.take();
        return server->getManagers().size() == 1;
    }));
    text += log.take();
    const size_t first = text.find(line);
    EXPECT_NE(text.find("[WARN] HXR5 card "), std::string::npos) << text;
    EXPECT_NE(text.find("AB123456 (device ID 0x"), std::string::npos) << text;
    EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
}

// A standby server: a card whose mailbox lock another live daemon holds (its
// tunnel runs there) is waited for, and the log says so once; when the
// holder ends (killed, its lock left behind with a process that is gone),
// the standby takes the card within a scan period or two, not at the next
// long refresh. The test makes the scan passes.
TEST_F(MailboxServerTest, AStandbyTakesTheCardAsSoonAsItsHolderEnds) {
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000042")), 0) << cards.bus.error;
    Make();
    ScanPass();
    const std::string id = HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false) + "_QX0001ZOK0000042";
    const CardEntryPtr entry = server->getCardRegistry().find(id);
    ASSERT_TRUE(entry);
    const std::shared_ptr<HXR5SimCard> sim = cards.Sim(0);
    auto setHolder = [&](uint32_t pid) {
        HXR5SimCard::Guard guard(*sim);
        sim->Shared().mailboxLockPid = pid;
    };
    const uint32_t other = static_cast<uint32_t>(::getppid());  // alive while the test runs
    ASSERT_TRUE(entry->writeVirtualData(kMailboxHolderTag, &other, sizeof(other)));
    setHolder(other);

    LogCapture log(LogLevel::Fatal);
    // Several of the server's looks at the card while it is held.
    const int64_t held = SteadyClock::nowNs();
    ASSERT_TRUE(
        RunUntil([&] { return SteadyClock::nowNs() - held >= 5 * int64_t(Server::kRefreshWaitingMs) * 1000000; }));
    EXPECT_TRUE(server->getManagers().empty());
    std::string text = log.take();
    const std::string waits = "HXR5 card " + id + " is in use by process " + std::to_string(other) +
                              ", which holds its mailbox lock: its tunnel waits for the card";
    EXPECT_NE(text.find(waits), std::string::npos) << text;
    EXPECT_EQ(text.find(waits, text.find(waits) + 1), std::string::npos) << "said more than once:\n" << text;
    EXPECT_EQ(text.find("[ERROR]"), std::string::npos) << text;

    setHolder(4194305);  // above any process id the system gives: the holder is gone
    const int64_t freed = SteadyClock::nowNs();
    ASSERT_TRUE(RunUntil([&] { return Names() == std::vector<std::string>({id}); }));
    const int64_t tookMs = (SteadyClock::nowNs() - freed) / 1000000;
    EXPECT_LT(tookMs, int64_t(Server::kRefreshMs) / 3) << "the standby waited for the long refresh";
    text = log.take();
    EXPECT_NE(text.find("HXR5 card " + id + " is free now: its tunnel starts"), std::string::npos) << text;
    EXPECT_NE(server->getManagers()[0]->getState(), TunnelState::STALE_CARD);
}

// The run loop's wait ends when the next refresh of the cards is due: a
// tunnel whose card went, marked stale at one refresh, waits for the next
// one (kRefreshStaleMs later), not for the longest wait of a pass. The test
// makes the scan passes.
TEST_F(MailboxServerTest, APassWaitsNoLongerThanTheNextRefreshOfTheCards) {
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000042"), 0), 0) << cards.bus.error;
    Make();
    ScanPass();
    server->refreshCards();
    ASSERT_EQ(server->getManagers().size(), 1u);
    ASSERT_EQ(cards.bus.bus->RemoveCard(0), 0);
    ScanPass();
    server->refreshCards();
    ASSERT_EQ(server->getManagers().size(), 1u);
    ASSERT_EQ(server->getManagers()[0]->getState(), TunnelState::STALE_CARD);
    const int64_t t0 = SteadyClock::nowNs();
    ASSERT_TRUE(server->readWrite());
    const int64_t waitedMs = (SteadyClock::nowNs() - t0) / 1000000;
    EXPECT_LT(waitedMs, int64_t(Server::kRefreshStaleMs + TunnelManager::kIdleWaitLimitMs) / 2)
        << "the pass waited past the refresh";
    server->refreshCards();
    EXPECT_TRUE(server->getManagers().empty()) << "the pass ended before the refresh was due";
}

// The cards the server opens (its start-up look, its scan, its registry's
// entries, its tunnels' channels) are those of the port it is handed; the
// process default is never asked.
TEST_F(MailboxServerTest, TheCardsAreOpenedThroughTheHandedPort) {
    CHXR5SimCards others;
    ASSERT_EQ(others.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000077")), 0) << others.bus.error;
    auto counting = std::make_shared<HXR5CountingDevicePort>(others.port);
    HXR5DevicePort::SetDefault(counting);
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000042")), 0);
    LogCapture log;
    Start();
    EXPECT_EQ(log.take().find("No supported HXR5 cards found"), std::string::npos) << "the handed port's card";
    const std::string id = HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false) + "_QX0001ZOK0000042";
    ASSERT_TRUE(RunUntil([&] { return Names() == std::vector<std::string>({id}); }));
    const CardEntryPtr entry = server->getCardRegistry().find(id);
    ASSERT_TRUE(entry);
    ASSERT_NE(entry->getCard(), nullptr);
    EXPECT_EQ(entry->devicePort(), cards.port);
    const auto* channel = dynamic_cast<const MBChannel*>(server->getManagers()[0]->getChannel());
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(channel->getCardEntry(), entry) << "the channel is given the registry's entry";
    EXPECT_EQ(channel->getName(), HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false) + " QX0001ZOK0000042");

    // A channel added by name is given the registry's entry of its card id too.
    QuillorSettings byName;
    byName.protocol = ChannelProtocol::MAILBOX;
    byName.mode = AppMode::SERVER;
    byName.cardId = id;
    byName.mailboxOffset = 0x400000;
    ASSERT_TRUE(server->addChannel("by name", byName));
    const auto* second = dynamic_cast<const MBChannel*>(server->getManagers().back()->getChannel());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getCardEntry(), entry);
    EXPECT_EQ(counting->Calls(), 0u) << "the process default was asked";
}

TEST(Client, WithoutAReachableServerThereIsNoManager) {
    int port = freePorts(1);
    ASSERT_NE(port, 0);
    QuillorSettings s;
    s.protocol = ChannelProtocol::TCP;
    s.mode = AppMode::CLIENT;
    s.serverAddress = IPv4Address("127.0.0.1");
    s.channelPort = port;
    Client client(s, kFactories);
    // Refused at once, or once the connect under way has failed.
    EXPECT_FALSE(client.addChannel("tcp_client", s) && client.init());
    EXPECT_EQ(client.getManager(), nullptr);
    EXPECT_FALSE(client.init());
    EXPECT_FALSE(client.readWrite());
}
