/*
 * Makes a server and a client through createApplication, with fake channels joined by one
 * in-memory wire and fake adapters, and checks that they work as a pair. The factories record the
 * settings they are handed, so the test can see what was built and in which order. Both
 * applications are then stepped by turns on the test's own thread, first until both tunnels run,
 * then until a packet has crossed each way.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "channel_fake.h"
#include "client.h"
#include "quillor_app.h"
#include "server.h"
#include "tun_fake.h"
#include "zok_wait_test_support.h"

namespace {

// A client and a server made the way start-up makes them, from factories
// that hand out fakes: a channel pair on one wire, and adapters in memory.
struct ApplicationPair : ::testing::Test {
    std::shared_ptr<ChannelFakeWire> wire = std::make_shared<ChannelFakeWire>();
    std::vector<QuillorSettings> channelSettings, adapterSettings;
    TunnelFactories factories{[this](const QuillorSettings& s, CardEntryPtr card) -> std::unique_ptr<ChannelIF> {
                                  EXPECT_EQ(card, nullptr) << "a TCP tunnel has no card";
                                  channelSettings.push_back(s);
                                  return std::make_unique<ChannelFake>(s, wire);
                              },
                              [this](const QuillorSettings& s) -> std::unique_ptr<TunIF> {
                                  adapterSettings.push_back(s);
                                  return std::make_unique<TunFake>();
                              }};
    // Declared last so that they are destroyed first: the factories they were made from capture
    // this fixture and use the wire and vectors above.
    std::unique_ptr<QuillorApp> server, client;

    static QuillorSettings settings(AppMode mode) {
        QuillorSettings s;
        s.mode = mode;
        s.protocol = ChannelProtocol::TCP;
        s.serverAddress = IPv4Address("127.0.0.1");
        return s;
    }
    // Good only after the server's init: before it there may be no manager, and at(0) would throw.
    TunnelManager* serverManager() { return dynamic_cast<Server&>(*server).getManagers().at(0).get(); }
    TunnelManager* clientManager() { return dynamic_cast<Client&>(*client).getManager(); }
    TunFake& adapterOf(TunnelManager* m) { return dynamic_cast<TunFake&>(*m->getTun()); }
    // Both run loops, one pass each, until `done`.
    bool runUntil(const std::function<bool()>& done) {
        // A manager moves on only within a pass, so both ends must be stepped for either to get an
        // answer from the other.
        return ZOKWaitUntil([&] {
            server->readWrite();
            client->readWrite();
            return done();
        });
    }
};

}  // namespace

TEST_F(ApplicationPair, MadeAsStartUpMakesThemTheyAgreeATunnelAndCarryPackets) {
    server = createApplication(settings(AppMode::SERVER), factories);
    client = createApplication(settings(AppMode::CLIENT), factories);
    ASSERT_TRUE(server && client);
    ASSERT_TRUE(server->init());
    ASSERT_TRUE(client->init());
    // Each tunnel's parts came from the factories, with its own settings.
    ASSERT_EQ(channelSettings.size(), 2u);
    ASSERT_EQ(adapterSettings.size(), 2u);
    // The server is created first, yet its channel comes second: createApplication adds the
    // client's channel at once, while the server's waits for init.
    EXPECT_EQ(channelSettings[0].mode, AppMode::CLIENT) << "start-up adds the client's channel first";
    EXPECT_EQ(channelSettings[1].mode, AppMode::SERVER);
    EXPECT_EQ(channelSettings[1].channelPort, 15000);
    EXPECT_EQ(adapterSettings[1].mode, AppMode::SERVER);

    ASSERT_TRUE(runUntil([&] {
        return serverManager()->getState() == TunnelState::TUNNEL_RUNNING &&
               clientManager()->getState() == TunnelState::TUNNEL_RUNNING;
    }));
    EXPECT_EQ(adapterOf(serverManager()).getOwnAddress(), "100.127.254.1");
    EXPECT_EQ(adapterOf(clientManager()).getOwnAddress(), "100.127.254.2");

    // Different lengths and bytes, so a packet handed back to its own sender's adapter would not
    // pass for the other's.
    const std::vector<uint8_t> up(60, 0x45), down(40, 0x46);
    adapterOf(clientManager()).routed.push_back(up);
    adapterOf(serverManager()).routed.push_back(down);
    ASSERT_TRUE(runUntil(
        [&] { return !adapterOf(serverManager()).written.empty() && !adapterOf(clientManager()).written.empty(); }));
    EXPECT_EQ(adapterOf(serverManager()).written.front(), up);
    EXPECT_EQ(adapterOf(clientManager()).written.front(), down);
}
