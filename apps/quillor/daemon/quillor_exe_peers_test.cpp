// The built executable as a mailbox server on simulated cards, beside another
// one, a hostile far side or a damaged card: a standby waits for the card
// that another daemon holds, two servers whose cards' far sides are bridged
// find each other out, a far side that floods the server cannot fill its
// log, one damaged card leaves the others of its bus their tunnels, and a
// card whose lock another process keeps is only busy.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bridged_client_test_support.h"
#include "daemon_process_test_support.h"
#include "hxr5_sim_far_side.h"
#include "hxr5_sim_shared_object.h"
#include "hxr5_sim_test_support.h"
#include "log_capture_test_support.h"
#include "steady_clock.h"
#include "tcp_test_support.h"
#include "temp_dir_test_support.h"
#include "zok_log_text.h"
#include "zok_wait_test_support.h"

#if defined(QUILLOR_EXE) && defined(HXR5SIM_EXE)

namespace {

constexpr const char* kConnected = "connectChannel: Server Channel connected OK";

HXR5SimProfile::Options mailboxCard(const std::string& serial) {
    HXR5SimProfile::Options card;
    card.preset = "mailbox";
    card.serial = serial;
    return card;
}

// A card of a preset that takes little of /dev/shm.
HXR5SimProfile::Options smallCard(const std::string& preset, const std::string& serial = "") {
    HXR5SimProfile::Options card;
    card.preset = preset;
    card.serial = serial;
    card.frameMemorySize = 65536;
    card.flashSize = 65536;
    return card;
}

// A mailbox server on the cards of a bus, with its own working directory
// and lock folder, and adapters that live in memory.
struct MailboxDaemon {
    explicit MailboxDaemon(const std::string& bus)
        : process(testDaemonWithFakeAdapters(kQuillorExe), {"-m", "server", "-t", "hxr5"}, work.path(), tmp.path(),
                  {"ZOKHXR5_DEVICE_PORT=sim:" + bus}) {}
    // Reads its output for a moment.
    void read() { process.waitFor("text the daemon never writes", 20); }

    TestTempDir work, tmp;
    TestDaemonProcess process;
};

}  // namespace

// A second server on a card that another daemon holds waits for it and says
// so once; when the holder is killed (its lock left behind with a process
// that is gone), the standby takes the card within a scan period or two.
TEST(QuillorExePeers, AStandbyTakesTheCardWhenItsHolderIsKilled) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(mailboxCard("QX0001ZOK0000042")), 0) << bus.error;
    MailboxDaemon holder(bus.name);
    ASSERT_TRUE(holder.process.started());
    ASSERT_TRUE(holder.process.waitFor(kConnected)) << holder.process.output();
    MailboxDaemon standby(bus.name);
    const std::string waits = "is in use by process " + std::to_string(holder.process.processId()) +
                              ", which holds its mailbox lock: its tunnel waits for the card";
    ASSERT_TRUE(standby.process.waitFor(waits)) << standby.process.output();
    // A few of its looks at the card.
    const int64_t held = SteadyClock::nowNs();
    ASSERT_TRUE(ZOKWaitUntil([&] {
        standby.read();
        return SteadyClock::nowNs() - held > 2000 * 1000000LL;
    }));

    holder.process.signal(SIGKILL);
    EXPECT_EQ(holder.process.wait(10000), -1);
    const int64_t killed = SteadyClock::nowNs();
    ASSERT_TRUE(standby.process.waitFor("is free now: its tunnel starts")) << standby.process.output();
    const int64_t tookMs = (SteadyClock::nowNs() - killed) / 1000000;
    EXPECT_LT(tookMs, 10000) << "the standby waited for the long refresh (30 s)";
    EXPECT_TRUE(standby.process.waitFor(kConnected)) << standby.process.output();
    EXPECT_EQ(occurrencesOf(standby.process.output(), "is in use by process"), 1u) << standby.process.output();
    EXPECT_EQ(occurrencesOf(standby.process.output(), "the card is in use by"), 0u) << standby.process.output();
    standby.process.signal(SIGTERM);
    EXPECT_EQ(standby.process.wait(10000), 0) << standby.process.output();
}

// Two mailbox servers whose cards' far sides the tool's bridges join: each
// finds out from the other's first messages that the peer is a server too,
// says so once and waits before it tries again; the bridges carry a handful
// of frames, not a storm.
TEST(QuillorExePeers, TwoServersFaceToFaceSaySoOnceAndPassNoFramesToAndFro) {
    HXR5SimTestBus busA, busB;
    ASSERT_EQ(busA.Add(mailboxCard("QX0001ZOK0000042")), 0) << busA.error;
    ASSERT_EQ(busB.Add(mailboxCard("QX0001ZOK0000043")), 0) << busB.error;
    MailboxDaemon a(busA.name), b(busB.name);
    ASSERT_TRUE(a.process.waitFor(kConnected)) << a.process.output();
    ASSERT_TRUE(b.process.waitFor(kConnected)) << b.process.output();
    HXR5SimBridgeProcess listening(busA.name, 0, "--once");
    ASSERT_NE(listening.Port(), 0);
    TestTempDir folder;
    TestDaemonProcess connecting(
        HXR5SIM_EXE, {"--bus", busB.name, "bridge", "0", "--connect", "127.0.0.1:" + std::to_string(listening.Port())},
        folder.path(), folder.path());
    ASSERT_TRUE(connecting.waitFor("connected")) << connecting.output();

    const std::string sign = "is a server too (it sent ";
    for (MailboxDaemon* d : {&a, &b})
        ASSERT_TRUE(d->process.waitFor(sign)) << d->process.output();
    // Until each has tried again after its pause.
    for (MailboxDaemon* d : {&a, &b})
        ASSERT_TRUE(ZOKWaitUntil([&] {
            d->read();
            const std::string& out = d->process.output();
            return occurrencesOf(out, "Stopping Channel...", out.find(sign)) >= 1;
        })) << d->process.output();
    connecting.signal(SIGINT);
    connecting.wait(10000);
    unsigned out = 0, in = 0;
    const std::string& said = connecting.output();
    const size_t at = said.find("disconnected after ");
    ASSERT_NE(at, std::string::npos) << said;
    ASSERT_EQ(std::sscanf(said.c_str() + at, "disconnected after %u frames out, %u frames in", &out, &in), 2) << said;
    EXPECT_LE(out + in, 40u) << said;
    for (MailboxDaemon* d : {&a, &b}) {
        EXPECT_EQ(occurrencesOf(d->process.output(), sign), 1u) << d->process.output();
        EXPECT_NE(d->process.output().find("The peer at the far side of card "), std::string::npos);
        d->process.signal(SIGTERM);
        EXPECT_EQ(d->process.wait(10000), 0) << d->process.output();
    }
}

// 200 channel details of another protocol pushed from the card's far side:
// the server logs the first two of a second in full and counts the rest in
// one line a second.
TEST(QuillorExePeers, AFloodFromTheCardsFarSideCannotFillTheLog) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(mailboxCard("QX0001ZOK0000042")), 0) << bus.error;
    MailboxDaemon server(bus.name);
    ASSERT_TRUE(server.process.waitFor(kConnected)) << server.process.output();
    HXR5SimFarSide far(bus.Card(0));
    const std::string details = "{\"messageProtocol\":99}";
    const size_t before = server.process.output().size();
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(far.PushFrame(3, reinterpret_cast<const uint8_t*>(details.data()), uint32_t(details.size()), 5000),
                  0u);
    const std::string summary = "ChannelDetail messages from the peer: ";
    ASSERT_TRUE(server.process.waitFor(summary)) << server.process.output().substr(before);
    server.read();
    const std::string flood = server.process.output().substr(before);
    EXPECT_LE(occurrencesOf(flood, "Server-Client Message Protocol mismatch: server=0 client=99"), 4u) << flood;
    EXPECT_NE(flood.find(" more in the last "), std::string::npos) << flood;
    EXPECT_LE(occurrencesOf(flood, "\n"), 20u) << flood;
    server.process.signal(SIGTERM);
    EXPECT_EQ(server.process.wait(10000), 0) << server.process.output();
}

// The card's object, or its bus's object, removed by name under a running
// server (its mapping there stays valid, and nobody else can reach the card
// any more), the card then taken off the bus with the tool and made anew, a
// new bridge on it: the server sees the old card go and the new one come,
// and its tunnel carries frames again (its pings are answered through the
// new card by the same client), without a restart of the server.
TEST(QuillorExePeers, ACardWhoseObjectIsRemovedUnderTheServerIsSeenToGoAndTheNewOneToCome) {
    const struct {
        const char* what;
        bool busObject;
    } rows[] = {{"the card's object", false}, {"the bus's object", true}};
    const std::string makeCard =
        "create --profile mailbox --serial QX0001ZOK0000042 --frame-memory 65536 --flash-size 65536";
    const std::string answered = "Got Client PONG";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        HXR5SimTestBus bus;
        ASSERT_EQ(HXR5SimRunTool(bus.name, makeCard).exitCode, 0);
        const std::string object = row.busObject ? std::string(HXR5SimBus::kObjectPrefix) + bus.name + ".bus"
                                                 : bus.bus->Members().at(0).objectName;
        MailboxDaemon server(bus.name);
        ASSERT_TRUE(server.process.waitFor(kConnected)) << server.process.output();
        BridgedClient far(bus.name, 0);
        ASSERT_TRUE(far.start()) << far.bridge->output();
        ASSERT_TRUE(server.process.waitFor(answered)) << server.process.output();

        const size_t removed = server.process.output().size();
        ASSERT_EQ(HXR5SimSharedObject::Remove(object), 0);
        // Without its bus object the tool finds no card to take off.
        EXPECT_EQ(HXR5SimRunTool(bus.name, "remove 0").exitCode, row.busObject ? 1 : 0);
        far.stopBridge();
        const size_t mark = server.process.output().size();
        ASSERT_EQ(HXR5SimRunTool(bus.name, makeCard).exitCode, 0);
        ASSERT_TRUE(far.start()) << far.bridge->output();
        EXPECT_TRUE(ZOKWaitUntil([&] {
            server.read();
            return occurrencesOf(server.process.output(), answered, mark) > 0;
        })) << server.process.output().substr(mark);
        const std::string after = server.process.output().substr(removed);
        EXPECT_TRUE(after.find("HXR5 card gone: ") != std::string::npos ||
                    after.find("its tunnel starts anew") != std::string::npos)
            << after;

        server.process.signal(SIGTERM);
        EXPECT_EQ(server.process.wait(10000), 0) << server.process.output();
        // The objects the test took from the bus's name, and the new ones.
        HXR5SimRunTool(bus.name, "destroy-all");
    }
}

// Two cards of the tunnel's model and one of another model on one bus, the
// second card's far side bridged to a client over TCP; then the first card's
// object is cut short under the server. That card goes, saying why; the
// second card keeps its tunnel: it is never said to be gone nor added again,
// its tunnel is never stopped, and its client's pings go on being answered
// through it. The card of the other model is not said to be gone either.
TEST(QuillorExePeers, OneDamagedCardLeavesTheOtherCardsOfItsBusTheirTunnels) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(smallCard("mailbox", "AA000001")), 0) << bus.error;
    ASSERT_EQ(bus.Add(smallCard("mailbox", "AA000002")), 1) << bus.error;
    ASSERT_EQ(bus.Add(smallCard("legacy")), 2) << bus.error;
    MailboxDaemon server(bus.name);
    const std::string damaged = "TibuIP25G_AA000001", healthy = "TibuIP25G_AA000002";
    ASSERT_TRUE(server.process.waitFor("[" + healthy + "] " + kConnected)) << server.process.output();
    BridgedClient far(bus.name, 1);
    ASSERT_TRUE(far.start()) << far.bridge->output();
    const std::string answered = "[" + healthy + "] Got Client PONG";
    ASSERT_TRUE(server.process.waitFor(answered)) << server.process.output();

    const size_t cut = server.process.output().size();
    ASSERT_EQ(bus.CutShort(0, 1 << 20), 0);
    ASSERT_TRUE(server.process.waitFor("HXR5 card gone: " + damaged + ": its card object is damaged ("))
        << server.process.output().substr(cut);
    // Several passes of the scan after it, and pings answered through the
    // healthy card all along.
    const size_t gone = server.process.output().size();
    const int64_t since = SteadyClock::nowNs();
    EXPECT_TRUE(ZOKWaitUntil([&] {
        server.read();
        return SteadyClock::nowNs() - since > 4000 * 1000000LL &&
               occurrencesOf(server.process.output(), answered, gone) >= 2;
    })) << server.process.output().substr(cut);
    const std::string after = server.process.output().substr(cut);
    EXPECT_EQ(occurrencesOf(after, "HXR5 card gone"), 1u) << after;
    EXPECT_EQ(after.find("HXR5 card gone: " + healthy), std::string::npos) << after;
    EXPECT_EQ(after.find("[" + healthy + "] Stopping Channel"), std::string::npos) << after;
    EXPECT_EQ(after.find("Added HXR5 Card channel"), std::string::npos) << after;
    EXPECT_EQ(after.find("No serial number retrieved"), std::string::npos) << after;
    // The damaged card, still on the bus, is named once, with why.
    EXPECT_EQ(occurrencesOf(after, "HXR5 card at device index 0 ("), 1u) << after;
    EXPECT_NE(after.find(") cannot be read: the card's shared object is damaged"), std::string::npos) << after;

    server.process.signal(SIGTERM);
    EXPECT_EQ(server.process.wait(10000), 0) << server.process.output();
}

// A server that starts beside a card whose object is cut short gives the
// healthy card of the bus its tunnel, and names the other, with why, once.
TEST(QuillorExePeers, AServerThatStartsBesideADamagedCardGivesTheHealthyOneItsTunnel) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(smallCard("mailbox", "AA000001")), 0) << bus.error;
    ASSERT_EQ(bus.Add(smallCard("mailbox", "AA000002")), 1) << bus.error;
    ASSERT_EQ(bus.CutShort(0, 1 << 20), 0);
    HXR5DeviceInterfaceMember member;
    ASSERT_EQ(HXR5SimDevicePort(bus.name).GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, 0, member), 0u);
    MailboxDaemon server(bus.name);
    ASSERT_TRUE(server.process.waitFor("[TibuIP25G_AA000002] " + std::string(kConnected))) << server.process.output();
    // A few passes of the scan more.
    const int64_t since = SteadyClock::nowNs();
    ASSERT_TRUE(ZOKWaitUntil([&] {
        server.read();
        return SteadyClock::nowNs() - since > 2000 * 1000000LL;
    }));
    const std::string& out = server.process.output();
    const std::string named = "[WARN] HXR5 card at device index 0 (" + ZOKLogText::Escape(member.instanceID) +
                              ") cannot be read: the card's shared object is damaged";
    EXPECT_EQ(occurrencesOf(out, named), 1u) << out;
    EXPECT_LT(out.find(named), out.find("Server::init: OK")) << "named at the first look" << out;
    EXPECT_EQ(out.find("No supported HXR5 cards found"), std::string::npos) << out;
    EXPECT_EQ(out.find("TibuIP25G_AA000001"), std::string::npos) << out;
    server.process.signal(SIGTERM);
    EXPECT_EQ(server.process.wait(10000), 0) << server.process.output();
}

// Two cards of the tunnel's model; another process (this one) keeps the
// second card's lock for a few seconds, then lets it go. That card is busy,
// not gone: it is said so once, its entry and its tunnel stay (the same
// tunnel, no new one made for it), it is said to answer again once when the
// lock is free, and its tunnel connects again. The lock is let go a while
// after the busy line, while the scan may be in the middle of a pass.
TEST(QuillorExePeers, ACardWhoseLockAnotherProcessKeepsIsBusyNotGone) {
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(smallCard("mailbox", "BU01")), 0) << bus.error;
    ASSERT_EQ(bus.Add(smallCard("mailbox", "BU02")), 1) << bus.error;
    const std::string busy = "TibuIP25G_BU02";
    MailboxDaemon server(bus.name);
    ASSERT_TRUE(server.process.waitFor("[" + busy + "] " + kConnected)) << server.process.output();
    const std::shared_ptr<HXR5SimCard> card = bus.Card(1);
    ASSERT_TRUE(card);
    const std::string busyLine = "HXR5 card " + busy + " is busy, not gone: the card's lock was not free within 500 ms";
    const size_t kept = server.process.output().size();
    {
        HXR5SimCard::Guard lock(*card);
        ASSERT_TRUE(lock.Held());
        ASSERT_TRUE(server.process.waitFor(busyLine)) << server.process.output().substr(kept);
        const int64_t since = SteadyClock::nowNs();
        ASSERT_TRUE(ZOKWaitUntil([&] {
            server.read();
            return SteadyClock::nowNs() - since > 1500 * 1000000LL;
        }));
    }
    const size_t freed = server.process.output().size();
    const std::string answers = "HXR5 card " + busy + " answers again: its lock is free";
    EXPECT_TRUE(server.process.waitFor(answers)) << server.process.output().substr(kept);
    EXPECT_TRUE(ZOKWaitUntil([&] {
        server.read();
        return occurrencesOf(server.process.output(), "[" + busy + "] " + kConnected, freed) > 0;
    })) << server.process.output().substr(freed);
    // A few passes of the scan more.
    const int64_t since = SteadyClock::nowNs();
    ASSERT_TRUE(ZOKWaitUntil([&] {
        server.read();
        return SteadyClock::nowNs() - since > 2000 * 1000000LL;
    }));
    const std::string& out = server.process.output();
    const std::string after = out.substr(kept);
    EXPECT_EQ(occurrencesOf(after, busyLine), 1u) << after;
    EXPECT_EQ(occurrencesOf(after, answers), 1u) << after;
    EXPECT_EQ(after.find("HXR5 card gone"), std::string::npos) << after;
    EXPECT_EQ(occurrencesOf(out, "configureTun: Server Tunnel ID is"), 2u) << out;
    EXPECT_EQ(out.find("Server Tunnel ID is 2"), std::string::npos) << out;
    EXPECT_EQ(after.find("Added HXR5 Card channel"), std::string::npos) << after;
    server.process.signal(SIGTERM);
    EXPECT_EQ(server.process.wait(10000), 0) << server.process.output();
}

#endif  // QUILLOR_EXE && HXR5SIM_EXE
