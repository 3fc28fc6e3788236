// WindowsTun on the fake adapter library, without root.
#include "windows_tun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "log_capture_test_support.h"
#include "logger.h"
#include "tun_system.h"
#include "zok_file.h"
#include "zok_file_system.h"
#include "zok_wait_test_support.h"
#include "zoktun_fake.h"

namespace {

// Tests WindowsTun without root by letting it load a fake adapter library that lies beside the
// test binary. The fixture opens the same library through a handle of its own, so its control
// functions act on the state that the tunnels under test use: they queue packets, set errors, take
// what was sent and count open adapters and sessions. Addresses go to a recording helper instead
// of the system. Log lines are caught from std::cout, and reading them with log() clears them, so
// a check sees only what came since the last read. A tunnel needs open() and then openSession();
// runningTun does both and drops the lines they wrote.
std::string besideTestBinary(const std::string& file) {
    std::string executable;
    std::string directory;
    ZOKFile::GetExecutablePath(executable);
    ZOKFile::GetDirectoryName(executable, directory);
    return directory + ZOKFileSystem::kPathSeparator + file;
}

// The kernel lists the path of a mapped file in /proc/self/maps, so a library that was really
// unloaded no longer appears there.
bool isMapped(const std::string& path) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find(path) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Stands in for the system's address calls. A row is recorded even when result is set to an error,
// so the size of rows counts attempts, not successes.
class RecordingIpHelper : public IpHelper {
public:
    uint32_t createUnicastIpAddressEntry(const UnicastIpAddressRow& row) override {
        rows.push_back(row);
        return result;
    }
    // Derived from the LUID, so a test can tell from the name which adapter is meant: LUID 7 gives
    // "fake7".
    std::string interfaceName(uint64_t luid) override { return "fake" + std::to_string(luid); }
    std::vector<UnicastIpAddressRow> rows;
    uint32_t result = kSuccess;
};

// An IPv4 packet of the given size (header length 5 words).
std::vector<uint8_t> ipv4Packet(size_t size) {
    std::vector<uint8_t> packet(size);
    for (size_t i = 0; i < size; ++i) {
        // A pattern that changes from byte to byte, so a shifted or cut copy does not compare
        // equal. The cast wraps it: byte 37 is 259 - 256 = 3.
        packet[i] = static_cast<uint8_t>(i * 7);
    }
    // Version 4 in the high half, 5 words or 20 bytes of header in the low half. The size must be
    // at least 1, or there is no first byte to set.
    packet[0] = 0x45;
    return packet;
}

// Chooses version and header length apart from the size: 0x46 claims IPv4 with 6 words, or 24
// bytes, whether or not the packet has them.
std::vector<uint8_t> withFirstByte(size_t size, uint8_t first) {
    std::vector<uint8_t> packet = ipv4Packet(size);
    packet[0] = first;
    return packet;
}

// Tunnels are locals of the test bodies, so they are gone before TearDown frees the control
// handle, and before ipHelper, to which tests hand them a reference, is destroyed.
class WindowsTunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        control = TunSystem::loadLibrary(fakePath, reason);
        // A failure here ends SetUp early, but TearDown still runs; hence its null checks.
        ASSERT_NE(control, nullptr) << reason;
        reset = reinterpret_cast<ZokTunFakeResetFunc>(TunSystem::lookup(control, "ZokTunFakeReset"));
        fail = reinterpret_cast<ZokTunFakeFailFunc>(TunSystem::lookup(control, "ZokTunFakeFail"));
        queue = reinterpret_cast<ZokTunFakeQueueReceiveFunc>(TunSystem::lookup(control, "ZokTunFakeQueueReceive"));
        takeSent = reinterpret_cast<ZokTunFakeTakeSentFunc>(TunSystem::lookup(control, "ZokTunFakeTakeSent"));
        getState = reinterpret_cast<ZokTunFakeGetStateFunc>(TunSystem::lookup(control, "ZokTunFakeGetState"));
        fakeLog = reinterpret_cast<ZokTunFakeLogFunc>(TunSystem::lookup(control, "ZokTunFakeLog"));
        deleteAdapter =
            reinterpret_cast<ZokTunFakeDeleteAdapterFunc>(TunSystem::lookup(control, "ZokTunFakeDeleteAdapter"));
        ASSERT_TRUE(reset && fail && queue && takeSent && getState && fakeLog && deleteAdapter);
        // The fake's state lives in the library, not in the fixture, so what an earlier test may
        // have left is cleared first.
        reset();
        savedLevel = Logger::getLevel();
        savedFilter = Logger::getRepeatFilter();
        // Tests look for lines at low levels and for the same line several times, so all levels
        // are let through and repeats are not filtered.
        Logger::setLevel(LogLevel::Trace);
        Logger::setRepeatFilter(false);
        Logger::init(Logger::kConsole);
        savedCout = std::cout.rdbuf(captured.rdbuf());
    }
    void TearDown() override {
        // Still null if SetUp stopped before the swap; setting it then would leave std::cout
        // without a buffer.
        if (savedCout != nullptr) {
            // Must happen before the fixture is destroyed, or std::cout would go on writing into a
            // buffer that no longer exists.
            std::cout.rdbuf(savedCout);
        }
        Logger::setLevel(savedLevel);
        Logger::setRepeatFilter(savedFilter);
        if (control != nullptr) {
            TunSystem::freeLibrary(control);
        }
    }

    // The log so far; cleared.
    std::string log() {
        std::string text = captured.str();
        captured.str("");
        return text;
    }
    ZokTunFakeState state() {
        ZokTunFakeState s{};
        getState(&s);
        return s;
    }
    // A server adapter on the fake with a session, address 100.127.254.1.
    std::unique_ptr<WindowsTun> runningTun() {
        // Uses EXPECT because a function that returns a value cannot use ASSERT; a tunnel that
        // failed to open is still returned.
        auto tun = std::make_unique<WindowsTun>(true, fakePath, ipHelper);
        tun->setOwnAddress(IPv4Address("100.127.254.1"));
        EXPECT_TRUE(tun->open());
        EXPECT_TRUE(tun->openSession());
        // Drops the lines of opening, so that a test starts with an empty log.
        log();
        return tun;
    }

    const std::string fakePath = besideTestBinary("libzoktun_fake.so");
    RecordingIpHelper ipHelper;
    void* control = nullptr;
    ZokTunFakeResetFunc reset = nullptr;
    ZokTunFakeFailFunc fail = nullptr;
    ZokTunFakeQueueReceiveFunc queue = nullptr;
    ZokTunFakeTakeSentFunc takeSent = nullptr;
    ZokTunFakeGetStateFunc getState = nullptr;
    ZokTunFakeLogFunc fakeLog = nullptr;
    ZokTunFakeDeleteAdapterFunc deleteAdapter = nullptr;
    std::ostringstream captured;
    std::streambuf* savedCout = nullptr;
    LogLevel savedLevel = LogLevel::Info;
    bool savedFilter = false;
};

bool containsText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(WindowsTunHelpers, PacketKinds) {
    // IPv4 needs version 4, a header of at least 5 words, and a packet that holds the whole
    // header: 0x46 claims 24 bytes, so 23 fail and 24 pass, and 0x4F needs 60. IPv6 needs version
    // 6 and the 40 bytes of its fixed header. A packet may be neither.
    const struct {
        std::vector<uint8_t> packet;
        bool ipv4;
        bool ipv6;
    } cases[] = {
        {ipv4Packet(20), true, false},           {ipv4Packet(19), false, false},  // shorter than a header
        {withFirstByte(20, 0x44), false, false},                                  // header below 5 words
        {withFirstByte(23, 0x46), false, false},                                  // header longer than the packet
        {withFirstByte(24, 0x46), true, false},  {withFirstByte(60, 0x4F), true, false},
        {withFirstByte(40, 0x60), false, true},  {withFirstByte(39, 0x60), false, false},
        {withFirstByte(40, 0x55), false, false},
    };
    for (const auto& c : cases) {
        // The cast makes the byte print as a number; a uint8_t would be written as a character.
        SCOPED_TRACE(testing::Message() << c.packet.size() << " bytes, first 0x" << std::hex << int(c.packet[0]));
        EXPECT_EQ(isIPv4Packet(c.packet.data(), c.packet.size()), c.ipv4);
        EXPECT_EQ(isIPv6Packet(c.packet.data(), c.packet.size()), c.ipv6);
    }
}

TEST(WindowsTunHelpers, PrefixLengthOfMask) {
    const struct {
        const char* mask;
        int prefix;
    } cases[] = {
        {"255.255.255.252", 30}, {"255.255.255.255", 32}, {"255.255.255.0", 24},
        {"0.0.0.0", 0},          {"255.0.255.0", 8},      {"no mask", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(maskPrefixLength(c.mask), c.prefix) << c.mask;
    }
}

TEST(WindowsTunHelpers, GuidText) {
    AdapterGuid guid{};
    for (size_t i = 0; i < guid.size(); ++i) {
        // Gives the bytes 00, 11, 22 up to ff, so each can be recognised in the text. They must
        // appear in memory order, without the first groups being swapped.
        guid[i] = static_cast<uint8_t>(i * 0x11);
    }
    EXPECT_EQ(guidToString(guid), "00112233-4455-6677-8899-aabbccddeeff");
    EXPECT_NE(makeAdapterGuid(), makeAdapterGuid());
}

TEST(WindowsTunHelpers, LibraryLogLine) {
    // Time counts in units of 100 ns from the start of 1601, so the last seven digits, 1234567,
    // are the fraction of the second.
    const uint64_t t = 134418423031234567ULL;  // 2026-12-15 21:05:03.1234567 UTC
    // The seconds to four decimals: 0.1234567 s is .1234, never .0123.
    EXPECT_EQ(WindowsTun::formatWintunLogLine(0, t, L"created"), L"2026-12-15 21:05:03.1234 [+] created\n");
    EXPECT_EQ(WindowsTun::formatWintunLogLine(1, t, L"w"), L"2026-12-15 21:05:03.1234 [-] w\n");
    // The fraction is cut, not rounded: .9999999 rounded up would carry over into the first of
    // March. The date also covers the leap day of a century year.
    EXPECT_EQ(WindowsTun::formatWintunLogLine(2, 125963423999999999ULL, L"e"), L"2000-02-29 23:59:59.9999 [!] e\n");
    // A fraction of 4990000 units must keep its closing zero and print as .4990.
    EXPECT_EQ(WindowsTun::formatWintunLogLine(2, 125963423994990000ULL, L"e"), L"2000-02-29 23:59:59.4990 [!] e\n");
    // Time zero is the start of the count itself, and a null text counts as an empty one.
    EXPECT_EQ(WindowsTun::formatWintunLogLine(0, 0, nullptr), L"1601-01-01 00:00:00.0000 [+] \n");
    // Levels 0, 1 and 2 have marks; for a level on either side of them the result is empty, so
    // there is no line to write.
    EXPECT_EQ(WindowsTun::formatWintunLogLine(3, t, L"x"), L"");
    EXPECT_EQ(WindowsTun::formatWintunLogLine(-1, t, L"x"), L"");
}

TEST_F(WindowsTunTest, DefaultsAndNoLibraryBesideIt) {
    // The path does not exist, so this tunnel shows the values before anything is opened and then
    // the failure to find the library.
    WindowsTun tun(false, "/nonexistent-zoktun-dir/libzoktun.so", ipHelper);
    EXPECT_EQ(tun.getMaxPacketSize(), 0xFFFFu);
    EXPECT_EQ(tun.getId(), -1);
    EXPECT_EQ(tun.getName(), "Unknown");
    EXPECT_EQ(tun.getSubnetMask(), "255.255.255.252");
    EXPECT_EQ(tun.getOwnAddress(), "0.0.0.0");
    EXPECT_EQ(tun.getDescriptor(), -1);
    EXPECT_FALSE(tun.open());
    EXPECT_TRUE(containsText(log(),
                             "WindowsTun::openLibrary: libzoktun.so not found! Please ensure that "
                             "libzoktun.so is placed in the quillor working dir. (Looked for "
                             "/nonexistent-zoktun-dir/libzoktun.so.)"));
    // Without a library nothing further opens, and nothing crashes.
    EXPECT_FALSE(tun.openSession());
    EXPECT_FALSE(tun.isOpen());
}

TEST_F(WindowsTunTest, MissingEntryPointUndoesTheLoad) {
    std::unique_ptr<WindowsTun> running = runningTun();
    // A library that loads but lacks an entry point, so open() fails halfway and has to give the
    // handle back.
    const std::string partial = besideTestBinary("libzoktun_nosend.so");
    std::string reason;
    // Looks up a missing name on purpose to learn which error that leaves, for the comparison
    // after open().
    void* probe = TunSystem::loadLibrary(fakePath, reason);
    TunSystem::lookup(probe, "NoSuchEntryPoint");
    const uint32_t missingError = TunSystem::lastError();
    TunSystem::freeLibrary(probe);

    WindowsTun tun(true, partial, ipHelper);
    EXPECT_FALSE(tun.open());
    // Closing the library on the way out must not replace the error that tells why open() failed.
    EXPECT_EQ(TunSystem::lastError(), missingError);
    std::string lines = log();
    EXPECT_FALSE(containsText(lines, "Opened Wintun library")) << lines;
    EXPECT_TRUE(containsText(lines, "WindowsTun::closeLibrary: Closed Wintun library")) << lines;
    // The log line alone would not prove the unload; the process's memory map does.
    EXPECT_FALSE(isMapped(partial));
    EXPECT_FALSE(tun.openSession());

    // The adapter opened before still works on the entry points it loaded.
    std::vector<uint8_t> packet = ipv4Packet(40);
    MessagePtr message = makeMessage(MessageKey::IP, packet.size(), packet.data());
    EXPECT_EQ(running->sendMsg(message), ZOKResult::Ok);
}

TEST_F(WindowsTunTest, AdapterGetsNameGuidAndAddress) {
    std::unique_ptr<WindowsTun> server = runningTun();
    ZokTunFakeState first = state();
    std::wstring name(first.lastName);
    // rfind with position 0 tests only the beginning, so this checks for a prefix.
    ASSERT_EQ(name.rfind(L"ZOK Tunnel Server ", 0), 0u);
    // 18 is the length of "ZOK Tunnel Server ", so what remains is the number.
    const unsigned number = std::stoul(name.substr(18));
    EXPECT_EQ(std::wstring(first.lastType), L"ZOK Tunnel Adapter");
    EXPECT_EQ(first.lastCapacity, 0x4000000u);

    ASSERT_EQ(ipHelper.rows.size(), 1u);
    // A reference into the vector, used only before the client below appends its row, since growth
    // may move the elements.
    const UnicastIpAddressRow& row = ipHelper.rows[0];
    EXPECT_EQ(row.interfaceLuid, first.lastLuid);
    EXPECT_EQ(row.family, UnicastIpAddressRow::kFamilyInet);
    EXPECT_EQ(row.address, IPv4Address("100.127.254.1"));
    EXPECT_EQ(row.onLinkPrefixLength, 30);
    EXPECT_EQ(row.dadState, UnicastIpAddressRow::IpDadStatePreferred);

    WindowsTun client(false, fakePath, ipHelper);
    client.setOwnAddress(IPv4Address("100.127.254.2"));
    client.setSubnetMask(IPv4Address("255.255.255.255"));
    ASSERT_TRUE(client.open());
    ASSERT_TRUE(client.openSession());
    ZokTunFakeState second = state();
    // Servers and clients draw from one count: after server 3 comes client 4, not client 1.
    EXPECT_EQ(std::wstring(second.lastName), L"ZOK Tunnel Client " + std::to_wstring(number + 1));
    EXPECT_EQ(ipHelper.rows.back().onLinkPrefixLength, 32);
    AdapterGuid guid;
    // The GUID is random, so the expected log text is built from the one that the library was
    // handed.
    std::memcpy(guid.data(), second.lastGuid, guid.size());
    std::string lines = log();
    EXPECT_TRUE(containsText(lines, "WindowsTun::openAdapter: Adapter GUID: " + guidToString(guid))) << lines;
    EXPECT_TRUE(containsText(lines, "WindowsTun::openAdapter: Wintun v14.1 loaded")) << lines;
    EXPECT_TRUE(containsText(lines, "WindowsTun::openAdapter: Opened Wintun adapter with address 100.127.254.2"));
    EXPECT_TRUE(containsText(lines, "WindowsTun::openSession: Opened Wintun session"));
}

// A card's tunnel is made anew each time the card comes back: its adapter
// takes the name the card's adapter had before, when no adapter of the
// process holds it; a tunnel without an owner, or whose owner's name is
// held, gets a new number.
TEST_F(WindowsTunTest, AdapterOfAnOwnerThatComesBackKeepsItsName) {
    // Opens a server tunnel for owner and returns it with the number in its name. The fake reports
    // only the last adapter made, so the name is read right after opening. The caller has to keep
    // the tunnel, because the name is held only as long as it lives.
    const auto adapterOf = [&](const std::string& owner) {
        auto tun = std::make_unique<WindowsTun>(true, fakePath, ipHelper);
        tun->setNameOwner(owner);
        tun->setOwnAddress(IPv4Address("100.127.254.1"));
        EXPECT_TRUE(tun->open() && tun->openSession());
        const std::wstring name(state().lastName);
        EXPECT_EQ(name.rfind(L"ZOK Tunnel Server ", 0), 0u);
        return std::make_pair(std::move(tun), std::stoul(name.substr(18)));
    };
    auto [first, one] = adapterOf("TibuIP25G_QX0001ZOK0000042");
    auto [second, two] = adapterOf("TibuIP25G_QX0001ZOK0000043");
    EXPECT_EQ(two, one + 1);
    // The first card goes and comes back a hundred times, the second stays.
    for (int replug = 0; replug < 100; ++replug) {
        // The old tunnel must go before the new one opens; while it lives it holds the name, and
        // the owner would get a new number.
        first.reset();
        auto [again, number] = adapterOf("TibuIP25G_QX0001ZOK0000042");
        ASSERT_EQ(number, one) << "re-plug " << replug;
        first = std::move(again);
    }
    // Its number held, the owner's second tunnel gets a new one; so does a
    // tunnel of no owner, whose number no one takes again.
    auto [twin, three] = adapterOf("TibuIP25G_QX0001ZOK0000042");
    // If the first two numbers are 1 and 2, the twin gets 3, the tunnel without owner 4 and the
    // next one without owner 5, although 4 is free again by then.
    EXPECT_EQ(three, two + 1);
    auto [anonymous, four] = adapterOf("");
    EXPECT_EQ(four, three + 1);
    anonymous.reset();
    auto [fresh, five] = adapterOf("");
    EXPECT_EQ(five, four + 1);
    // The owner takes its number again once its other tunnel is gone.
    first.reset();
    twin.reset();
    auto [back, number] = adapterOf("TibuIP25G_QX0001ZOK0000042");
    // With the same numbers this is 3, not 1: both are free, and the one the owner was given last
    // counts.
    EXPECT_EQ(number, three) << "the owner's last number";
}

TEST_F(WindowsTunTest, AddressResultDecidesTheAdapter) {
    // An address that is already there is as good as one just set, so both results let the session
    // open; any other error, here EPERM, does not.
    const struct {
        uint32_t result;
        bool opens;
    } cases[] = {{IpHelper::kSuccess, true}, {IpHelper::kErrorObjectAlreadyExists, true}, {EPERM, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        ipHelper.result = c.result;
        WindowsTun tun(true, fakePath, ipHelper);
        // Opening only loads the library, so it succeeds in all three cases; the address matters
        // first in openSession.
        ASSERT_TRUE(tun.open());
        EXPECT_EQ(tun.openSession(), c.opens);
        // When the address cannot be set, the adapter just made has to be closed again and not
        // left without one.
        EXPECT_EQ(state().openAdapters, c.opens ? 1 : 0);
        EXPECT_EQ(containsText(log(), "WindowsTun::openAdapter: Failed to set Wintun IP address!"), !c.opens);
    }
    // The tunnels of the loop are destroyed at the end of their rounds, which closes the adapters
    // that had opened.
    EXPECT_EQ(state().openAdapters, 0);
}

TEST_F(WindowsTunTest, SessionLifecycle) {
    std::unique_ptr<WindowsTun> tun = runningTun();
    EXPECT_TRUE(tun->isRecvReady() && tun->isSendReady());
    // Opening a running session is no error: it returns true, says so in the log and changes
    // nothing.
    EXPECT_TRUE(tun->openSession());
    EXPECT_TRUE(containsText(log(), "Tunnel is already running!"));

    std::wstring name(state().lastName);
    EXPECT_TRUE(tun->closeSession());
    EXPECT_TRUE(containsText(log(), "WindowsTun::closeSession: Closed Wintun session"));
    EXPECT_FALSE(tun->isOpen());
    EXPECT_EQ(state().openSessions, 0);
    EXPECT_EQ(state().openAdapters, 1) << "a reset keeps the adapter";
    // Closing twice is allowed too, so callers need not know whether a session runs.
    EXPECT_TRUE(tun->closeSession());

    // The error stays set until it is cleared with 0, not just for one call.
    fail(ZOKTUN_FAKE_START_SESSION, EIO);
    EXPECT_FALSE(tun->openSession());
    EXPECT_TRUE(containsText(log(), "Error creating Wintun session!"));
    fail(ZOKTUN_FAKE_START_SESSION, 0);
    EXPECT_TRUE(tun->openSession());
    EXPECT_EQ(std::wstring(state().lastName), name) << "the adapter was made anew";
    // Still a single row, so neither the close nor the failed start cost the adapter; a new one
    // would have had its address set again.
    EXPECT_EQ(ipHelper.rows.size(), 1u);

    tun.reset();
    EXPECT_EQ(state().openSessions, 0);
    EXPECT_EQ(state().openAdapters, 0);
}

TEST_F(WindowsTunTest, NewOwnAddressGetsAFreshAdapter) {
    std::unique_ptr<WindowsTun> tun = runningTun();
    const std::wstring name(state().lastName);
    tun->closeSession();
    // Changing the address touches nothing yet. The next openSession notices that the adapter
    // carries the old one and replaces it.
    tun->setOwnAddress(IPv4Address("100.127.254.6"));
    ASSERT_TRUE(tun->openSession());
    ASSERT_EQ(ipHelper.rows.size(), 2u);
    EXPECT_EQ(ipHelper.rows.back().address, IPv4Address("100.127.254.6"));
    // One, not two: the adapter with the old address was closed as the new one came.
    EXPECT_EQ(state().openAdapters, 1);
    EXPECT_TRUE(containsText(log(), "WindowsTun::closeAdapter: Closed Wintun adapter"));
    // The tunnel keeps its name, and so its interface's.
    EXPECT_EQ(std::wstring(state().lastName), name);

    // The same address again: the adapter stays.
    tun->closeSession();
    ASSERT_TRUE(tun->openSession());
    // No third row, since an unchanged address gives no reason to replace the adapter.
    EXPECT_EQ(ipHelper.rows.size(), 2u);
}

// Someone deletes the adapter's interface: its session's descriptor stays
// readable, so receiving must say "gone" (not "nothing waits") or the run
// loop spins; a packet from the peer is refused without a line of its own.
// Made anew, the adapter has its old name and address; so it is when the
// interface went while no session ran.
TEST_F(WindowsTunTest, GoneAdapterIsSaidSoAndMadeAnewUnderItsName) {
    std::unique_ptr<WindowsTun> tun = runningTun();
    const std::wstring name(state().lastName);
    const uint64_t firstLuid = state().lastLuid;
    EXPECT_EQ(tun->getInterfaceName(), "fake" + std::to_string(firstLuid));
    EXPECT_FALSE(tun->isGone());
    std::vector<uint8_t> packet = ipv4Packet(40);
    // A packet is put in line before the deletion, so that the calls below must report the loss
    // even though something is waiting.
    queue(packet.data(), static_cast<uint32_t>(packet.size()));
    deleteAdapter(firstLuid);

    const uint8_t* taken = nullptr;
    size_t length = 0;
    // Both ways of receiving, the raw one and the one that builds a message, have to tell this
    // apart from Null, on which a caller would simply try again.
    EXPECT_EQ(tun->receivePacket(taken, length), ZOKResult::NotFound);
    EXPECT_TRUE(tun->isGone());
    MessagePtr out;
    EXPECT_EQ(tun->recvMsg(out), ZOKResult::NotFound);
    EXPECT_EQ(tun->sendPacket(packet.data(), packet.size()), ZOKResult::NotFound);
    EXPECT_EQ(tun->sendMsg(makeMessage(MessageKey::IP, packet.size(), packet.data())), ZOKResult::NotFound);
    EXPECT_EQ(state().sentPackets, 0);
    EXPECT_FALSE(containsText(log(), "failed")) << "each refused packet is no line";
    EXPECT_EQ(tun->getInterfaceName(), "fake" + std::to_string(firstLuid)) << "the name it had";

    // Replaces the dead adapter but starts no session; the caller opens that itself.
    ASSERT_TRUE(tun->remakeAdapter());
    EXPECT_FALSE(tun->isGone());
    EXPECT_FALSE(tun->isOpen()) << "made anew without a session";
    EXPECT_EQ(std::wstring(state().lastName), name);
    EXPECT_EQ(state().openAdapters, 1) << "the dead adapter is closed";
    ASSERT_EQ(ipHelper.rows.size(), 2u);
    EXPECT_EQ(ipHelper.rows.back().address, IPv4Address("100.127.254.1"));
    // The new adapter has a LUID of its own, so the address must go to that one and not to the
    // LUID remembered from the old.
    EXPECT_EQ(ipHelper.rows.back().interfaceLuid, state().lastLuid);
    EXPECT_EQ(tun->getInterfaceName(), "fake" + std::to_string(state().lastLuid));
    ASSERT_TRUE(tun->openSession());
    EXPECT_EQ(tun->sendPacket(packet.data(), packet.size()), ZOKResult::Ok);

    // Gone while no session ran: the session does not open, and the
    // adapter is gone; the next attempt makes it anew, under its name.
    tun->closeSession();
    deleteAdapter(state().lastLuid);
    // Without a session nobody has noticed the deletion yet. This attempt finds it out and fails;
    // the state it leaves lets the second attempt build a new adapter.
    EXPECT_FALSE(tun->openSession());
    EXPECT_TRUE(tun->isGone());
    EXPECT_TRUE(tun->openSession());
    EXPECT_FALSE(tun->isGone());
    EXPECT_EQ(std::wstring(state().lastName), name);
    EXPECT_EQ(state().openAdapters, 1);
    EXPECT_EQ(tun->sendPacket(packet.data(), packet.size()), ZOKResult::Ok);
}

TEST_F(WindowsTunTest, AdapterCreationFailure) {
    fail(ZOKTUN_FAKE_CREATE_ADAPTER, EPERM);
    WindowsTun tun(true, fakePath, ipHelper);
    ASSERT_TRUE(tun.open());
    EXPECT_FALSE(tun.openSession());
    EXPECT_TRUE(containsText(log(), "WindowsTun::openAdapter: Error creating Wintun adapter!"));
    EXPECT_TRUE(ipHelper.rows.empty());
    // Tries again with the same name: failures do not count the number up.
    const std::wstring tried(state().lastName);
    EXPECT_FALSE(tun.openSession());
    EXPECT_EQ(std::wstring(state().lastName), tried);
    fail(ZOKTUN_FAKE_CREATE_ADAPTER, 0);
    // Success at last takes the number that the two failures had tried, so the names show no gap.
    EXPECT_TRUE(tun.openSession());
    EXPECT_EQ(std::wstring(state().lastName), tried);
}

// Before a tunnel is offered: can this process make adapters at all? The
// adapter made to find out is closed at once; a failure says why.
TEST_F(WindowsTunTest, ProbeSaysWhetherAdaptersCanBeMade) {
    std::string reason;
    EXPECT_TRUE(WindowsTun::probeAdapters(true, reason, fakePath)) << reason;
    // Success alone is not enough: the trial adapter must not stay behind.
    EXPECT_EQ(state().openAdapters, 0);
    EXPECT_EQ(state().loggerSet, 1) << "the daemon's logger is back in place";
    fail(ZOKTUN_FAKE_CREATE_ADAPTER, EPERM);
    EXPECT_FALSE(WindowsTun::probeAdapters(true, reason, fakePath));
    // The system's own text for EPERM, followed by a hint at the missing capability.
    EXPECT_TRUE(containsText(reason, "creating an adapter failed: Operation not permitted")) << reason;
    EXPECT_TRUE(containsText(reason, "CAP_NET_ADMIN")) << reason;
    EXPECT_FALSE(WindowsTun::probeAdapters(false, reason, "/nonexistent-zoktun-dir/libzoktun.so"));
    // Compared as a whole, so the reason of the failure before must have been replaced, not added
    // to.
    EXPECT_EQ(reason, "the adapter library /nonexistent-zoktun-dir/libzoktun.so is not there");
}

TEST_F(WindowsTunTest, ReceiveKeepsOnlyIPv4) {
    // The sizes around the limit are 0xFFFA = 65530, which still passes, and 65531, which is
    // dropped. A packet that is no valid IPv4 is refused with NotImplemented and yields no
    // message; an empty one gives Null.
    const struct {
        const char* what;
        std::vector<uint8_t> packet;
        ZOKResult result;
        const char* line;
    } cases[] = {
        {"ipv4", ipv4Packet(84), ZOKResult::Ok, "WindowsTun::recvMsg: Read packet 84 bytes"},
        {"largest", ipv4Packet(0xFFFA), ZOKResult::Ok, "WindowsTun::recvMsg: Recv packet 65530 bytes"},
        {"ipv6", withFirstByte(60, 0x60), ZOKResult::NotImplemented, "WindowsTun::recvMsg: Ignoring IPv6 packet"},
        {"short", ipv4Packet(19), ZOKResult::NotImplemented, "WindowsTun::recvMsg: Ignoring a Non-IPv4 packet:"},
        {"ihl 4", withFirstByte(40, 0x44), ZOKResult::NotImplemented, "Ignoring a Non-IPv4 packet:"},
        {"ihl past end", withFirstByte(40, 0x4F), ZOKResult::NotImplemented, "Ignoring a Non-IPv4 packet:"},
        {"too long", ipv4Packet(0xFFFB), ZOKResult::NotImplemented, "Dropping packet of 65531 bytes"},
        {"empty", {}, ZOKResult::Null, "WindowsTun::recvMsg: Packet size is zero!"},
    };
    std::unique_ptr<WindowsTun> tun = runningTun();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        queue(c.packet.data(), static_cast<uint32_t>(c.packet.size()));
        MessagePtr out;
        EXPECT_EQ(tun->recvMsg(out), c.result);
        EXPECT_TRUE(containsText(log(), c.line));
        // A received packet belongs to the library until it is given back, and that must happen on
        // the refusing paths as well, or its place in the ring stays taken.
        EXPECT_EQ(state().heldPackets, 0) << "packet not released";
        if (c.result == ZOKResult::Ok) {
            ASSERT_TRUE(out);
            EXPECT_EQ(out->getKey(), static_cast<uint16_t>(MessageKey::IP));
            EXPECT_EQ(out->getLength(), c.packet.size());
            EXPECT_EQ(std::vector<uint8_t>(out->getPayload(), out->getPayload() + out->getPayloadLength()), c.packet);
        } else {
            EXPECT_FALSE(out);
        }
    }
    MessagePtr none;
    // Null has two cases: an empty packet that was queued is logged, as in the table, while an
    // empty queue stays silent because polling meets it all the time.
    EXPECT_EQ(tun->recvMsg(none), ZOKResult::Null);
    EXPECT_EQ(log(), "") << "nothing waiting is no news";
}

TEST_F(WindowsTunTest, SendWritesOnlyIPv4) {
    // An empty payload counts as sent, though nothing is written; its line is "" because the text
    // check then holds for whatever was logged.
    const struct {
        const char* what;
        std::vector<uint8_t> payload;
        ZOKResult result;
        const char* line;
    } cases[] = {
        {"ipv4", ipv4Packet(84), ZOKResult::Ok, "WindowsTun::sendMsg: Sent packet 84 bytes"},
        {"ipv6", withFirstByte(60, 0x60), ZOKResult::NotImplemented, "WindowsTun::sendMsg: Ignoring IPv6 packet"},
        {"short", ipv4Packet(19), ZOKResult::NotImplemented, "WindowsTun::sendMsg: Ignoring a Non-IPv4 packet:"},
        {"ihl 4", withFirstByte(40, 0x44), ZOKResult::NotImplemented, "Ignoring a Non-IPv4 packet:"},
        {"ihl past end", withFirstByte(40, 0x4F), ZOKResult::NotImplemented, "Ignoring a Non-IPv4 packet:"},
        {"empty", {}, ZOKResult::Ok, ""},
    };
    std::unique_ptr<WindowsTun> tun = runningTun();
    // One byte more than the largest packet size of 0xFFFF, so takeSent has room for whatever was
    // written.
    std::vector<uint8_t> sent(0x10000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MessagePtr message = makeMessage(MessageKey::IP, c.payload.size(), c.payload.data());
        ASSERT_TRUE(message);
        EXPECT_EQ(tun->sendMsg(message), c.result);
        EXPECT_TRUE(containsText(log(), c.line));
        // Takes the packet out, so the next case starts with none; -1 says that nothing was
        // written.
        int32_t size = takeSent(sent.data(), static_cast<uint32_t>(sent.size()));
        if (c.result == ZOKResult::Ok && !c.payload.empty()) {
            ASSERT_EQ(size, static_cast<int32_t>(c.payload.size()));
            EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + size), c.payload);
        } else {
            EXPECT_EQ(size, -1) << "written although refused";
        }
    }
    EXPECT_EQ(tun->sendMsg(MessagePtr()), ZOKResult::Null);
    EXPECT_TRUE(containsText(log(), "WindowsTun::sendMsg: Message is NULL!"));
}

TEST_F(WindowsTunTest, SendRingFailures) {
    std::unique_ptr<WindowsTun> tun = runningTun();
    std::vector<uint8_t> packet = ipv4Packet(40);
    MessagePtr message = makeMessage(MessageKey::IP, packet.size(), packet.data());
    // ENOBUFS means that the ring is full, which passes by itself, so it has a result of its own;
    // another error, such as EIO, gives Null.
    fail(ZOKTUN_FAKE_ALLOCATE_SEND, ENOBUFS);
    EXPECT_EQ(tun->sendMsg(message), ZOKResult::OutOfBounds);
    EXPECT_TRUE(containsText(log(), "WindowsTun::sendMsg: Buffer overflow in WintunAllocateSendPacket!"));
    fail(ZOKTUN_FAKE_ALLOCATE_SEND, EIO);
    EXPECT_EQ(tun->sendMsg(message), ZOKResult::Null);
    EXPECT_TRUE(containsText(log(), "WindowsTun::sendMsg: WintunAllocateSendPacket failed!"));
}

TEST_F(WindowsTunTest, NoSessionNoPackets) {
    WindowsTun tun(true, fakePath, ipHelper);
    // The library is loaded but no session opened, so both calls must stop before they reach the
    // library with a missing session.
    ASSERT_TRUE(tun.open());
    MessagePtr out;
    EXPECT_EQ(tun.recvMsg(out), ZOKResult::Null);
    EXPECT_TRUE(containsText(log(), "WindowsTun::recvMsg: Wintun adapter or session not configured!"));
    // With a session an empty message gives Ok; Null here shows that the session is checked before
    // the payload.
    EXPECT_EQ(tun.sendMsg(makeMessage(MessageKey::IP, 0)), ZOKResult::Null);
    EXPECT_TRUE(containsText(log(), "WindowsTun::sendMsg: Wintun adapter or session not configured!"));
}

TEST_F(WindowsTunTest, LibraryMessagesGoToStandardError) {
    WindowsTun tun(true, fakePath, ipHelper);
    ASSERT_TRUE(tun.open());
    // open() hands the library a function for its messages; the calls below go through it.
    ASSERT_TRUE(state().loggerSet);
    testing::internal::CaptureStderr();
    fakeLog(2, 134418423031234567ULL, L"ring \u00fcberlauf");
    // A level without a mark formats to an empty line, so nothing of it may show up in the
    // capture.
    fakeLog(5, 134418423031234567ULL, L"unknown level");
    // The ü, U+00FC, must arrive as the two UTF-8 bytes C3 BC. The literal is split after them
    // because the b that follows would otherwise be read as a further hex digit.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "2026-12-15 21:05:03.1234 [!] ring \xC3\xBC"
              "berlauf\n");
}

// A peer can make a tunnel open and close its session, and make its adapter
// anew, again and again (a server that hands its client another address at
// each configuration): the adapter's lines and the library's are bounded by
// kind (a couple a second each), and with the log off the library's lines do
// not reach standard error either.
TEST_F(WindowsTunTest, SessionAndLibraryLinesAreBoundedByKindAndNoneWhileTheLogIsOff) {
    std::unique_ptr<WindowsTun> tun = runningTun();
    const auto start = std::chrono::steady_clock::now();
    constexpr int kRounds = 30;
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_TRUE(tun->closeSession());
        // The tunnel starts with .1 and then alternates between .6 and .2, so the address differs
        // from the one before in every round and each round needs a new adapter.
        tun->setOwnAddress(IPv4Address(i % 2 == 0 ? "100.127.254.6" : "100.127.254.2"));
        ASSERT_TRUE(tun->openSession());
    }
    EXPECT_EQ(ipHelper.rows.size(), size_t(kRounds + 1)) << "an adapter made anew at each round";
    testing::internal::CaptureStderr();
    for (int i = 0; i < kRounds; ++i) {
        const std::wstring n = std::to_wstring(i);
        // The number makes every text different, so the limit holds only if lines that differ just
        // in their numbers count as one kind.
        fakeLog(0, 134418423031234567ULL,
                (L"Created adapter \"ZOK Tunnel Client " + n + L"\" as interface zoktun-c" + n).c_str());
        fakeLog(0, 134418423031234567ULL, (L"Removed interface zoktun-c" + n).c_str());
    }
    const std::string library = testing::internal::GetCapturedStderr();
    const std::string text = log();
    // Whole seconds rounded down, plus one for the second begun: 0.3 s counts as 1 and allows 2
    // lines of a kind, 1.4 s counts as 2 and allows 4. The bound thus grows with a slow machine.
    const auto seconds =
        size_t(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count() + 1);
    for (const char* kind :
         {"WindowsTun::openSession: Opened Wintun session", "WindowsTun::closeSession: Closed Wintun session",
          "WindowsTun::openAdapter: Adapter GUID: ", "WindowsTun::openAdapter: Wintun v",
          "WindowsTun::openAdapter: Opened Wintun adapter with address ",
          "WindowsTun::closeAdapter: Closed Wintun adapter"}) {
        size_t count = 0;
        for (size_t at = text.find(kind); at != std::string::npos; at = text.find(kind, at + 1))
            ++count;
        // At least one line must come through, so a limiter that swallows everything fails as
        // well.
        EXPECT_GE(count, 1u) << kind;
        EXPECT_LE(count, 2 * seconds) << text;
    }
    // The bracket before the text belongs to the level mark, so the search finds the start of a
    // message and not the same words inside another.
    for (const char* kind : {"] Created adapter \"ZOK Tunnel Client ", "] Removed interface zoktun-c"}) {
        size_t count = 0;
        for (size_t at = library.find(kind); at != std::string::npos; at = library.find(kind, at + 1))
            ++count;
        EXPECT_GE(count, 1u) << kind;
        EXPECT_LE(count, 2 * seconds) << library;
    }

    // The library's lines go to standard error and not through std::cout, but the logger's level
    // has to hold for them too. TearDown sets the level back.
    Logger::setLevel(LogLevel::Off);
    testing::internal::CaptureStderr();
    fakeLog(2, 134418423031234567ULL, L"Bringing zoktun-c1 up failed: Operation not permitted");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// After a storm of session opens and closes, and of the library's lines, the
// counts held back are written once their period is over, though nothing
// more comes (the run loop's step flushes; the adapter says when a count is
// due); and an adapter that goes before the period is over writes them as it
// goes.
TEST_F(WindowsTunTest, HeldBackCountsAreWrittenWhenTheirPeriodEndsOrTheAdapterGoes) {
    constexpr int kRounds = 6;
    // The library's limiter is the process's: kinds of their own here.
    auto storm = [&](WindowsTun& tun, const wchar_t* line) {
        testing::internal::CaptureStderr();
        for (int i = 0; i < kRounds; ++i) {
            ASSERT_TRUE(tun.closeSession());
            ASSERT_TRUE(tun.openSession());
            fakeLog(1, 134418423031234567ULL, line);
        }
        const std::string library = testing::internal::GetCapturedStderr();
        // Fewer than six lines came out, so some were held back; without that the later checks for
        // counts would prove nothing.
        EXPECT_LT(occurrencesOf(library, "] "), size_t(kRounds)) << library;
    };
    std::unique_ptr<WindowsTun> tun = runningTun();
    // -1 stands for no count waiting, which a run loop has to tell apart from 0, a count due now.
    EXPECT_EQ(tun->logDueMs(), -1) << "nothing held back yet";
    storm(*tun, L"Ring stalled on zoktun-c7");
    std::string text = log();
    const int64_t due = tun->logDueMs();
    EXPECT_GE(due, 0);
    EXPECT_LE(due, int64_t(LogLimiter::kLongestPeriodMs));
    // Nothing further is logged by the tunnel during the wait, so the counts can come only from
    // flushLog. log() clears what it returns, so the pieces are gathered in text until all three
    // counts are there, whichever comes first.
    EXPECT_TRUE(ZOKWaitUntil([&] {
        tun->flushLog();
        text += log();
        return containsText(text, "WindowsTun: adapter sessions opened: ") &&
               containsText(text, "WindowsTun: adapter sessions closed: ") &&
               containsText(text, "Adapter library: lines \"Ring stalled\": ");
    })) << text;
    EXPECT_EQ(tun->logDueMs(), -1) << "all written";

    // A different text from the first storm, so that it is a new kind with a period of its own.
    storm(*tun, L"Ring overrun on zoktun-c7");
    log();
    // If the period had already ended, the destructor below would not be what writes the counts,
    // and the test would show nothing.
    ASSERT_GT(tun->logDueMs(), 0) << "the period is not over yet (a very slow machine)";
    tun.reset();
    text = log();
    // Exactly once: the count is neither lost with the tunnel nor written a second time as it
    // goes.
    EXPECT_EQ(occurrencesOf(text, "WindowsTun: adapter sessions opened: "), 1u) << text;
    EXPECT_EQ(occurrencesOf(text, "Adapter library: lines \"Ring overrun\": "), 1u) << text;
}
