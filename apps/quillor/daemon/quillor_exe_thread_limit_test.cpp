// The built executable when the system refuses it threads, as a task limit
// does (a preloaded library makes every thread start fail while a file of
// the test exists): a mailbox server whose card comes meanwhile keeps
// running, says once that the card's receiver waits and takes up the tunnel
// once threads can be made again; one that cannot start its card scan stops
// its start, saying why.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bridged_client_test_support.h"
#include "daemon_process_test_support.h"
#include "hxr5_sim_test_support.h"
#include "log_capture_test_support.h"
#include "steady_clock.h"
#include "tcp_test_support.h"
#include "temp_dir_test_support.h"
#include "zok_wait_test_support.h"

#if defined(QUILLOR_EXE) && defined(HXR5SIM_EXE) && defined(QUILLOR_REFUSE_THREADS_PRELOAD)

namespace {

constexpr const char* kRefused = "Resource temporarily unavailable";

// A mailbox server on the cards of a bus, its adapters in memory, whose
// thread starts fail while `limit` (a file) exists.
struct RefusedThreadsServer {
    explicit RefusedThreadsServer(const std::string& bus)
        : process(testDaemonWithFakeAdapters(kQuillorExe), {"-m", "server", "-t", "hxr5"}, work.path(), tmp.path(),
                  {"ZOKHXR5_DEVICE_PORT=sim:" + bus, std::string("LD_PRELOAD=") + QUILLOR_REFUSE_THREADS_PRELOAD,
                   "QUILLOR_REFUSE_THREADS=" + limit.file("limit"),
                   // An address-sanitizer build lets the library come first.
                   "ASAN_OPTIONS=verify_asan_link_order=0"}) {}
    void refuse() { std::ofstream(limit.file("limit")).put('1'); }
    void allow() { std::filesystem::remove(limit.file("limit")); }
    // Reads its output for a moment.
    void read() { process.waitFor("text the daemon never writes", 20); }

    TestTempDir work, tmp, limit;
    TestDaemonProcess process;
};

// Processor time the process has used so far (user and system), seconds.
double processorSeconds(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos)
        return -1;
    // Fields from the state on (the third); utime and stime are the 14th and 15th.
    unsigned long long utime = 0, stime = 0;
    if (std::sscanf(text.c_str() + end + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) !=
        2)
        return -1;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace

// A card that comes while no thread can be made: its tunnel waits for its
// receiver, said once however often it is tried, without a busy loop; the
// server keeps running, and once threads can be made again the tunnel starts
// and carries the pings of a client at the card's far side.
TEST(QuillorExeThreadLimit, ACardThatComesWhileNoThreadCanBeMadeWaitsForItsReceiver) {
    HXR5SimTestBus bus;
    RefusedThreadsServer server(bus.name);
    ASSERT_TRUE(server.process.started());
    ASSERT_TRUE(server.process.waitFor("Server::init: OK")) << server.process.output();
    server.refuse();
    HXR5SimProfile::Options card;
    card.preset = "mailbox";
    card.serial = "QX0001ZOK0000042";
    ASSERT_EQ(bus.Add(card), 0) << bus.error;
    const std::string waits = std::string("cannot start the mailbox's receiving thread (") + kRefused +
                              "): the tunnel waits for it and tries again every 1000 ms";
    ASSERT_TRUE(server.process.waitFor(waits)) << server.process.output();
    // Several of its tries.
    const int64_t since = SteadyClock::nowNs();
    const double before = processorSeconds(server.process.processId());
    ASSERT_TRUE(ZOKWaitUntil([&] {
        server.read();
        return SteadyClock::nowNs() - since > 3500 * 1000000LL;
    }));
    const double used = processorSeconds(server.process.processId()) - before;
    EXPECT_GE(before, 0.0);
    EXPECT_LT(used, 1.0) << "seconds of processor time while the tunnel waited 3.5 s";
    EXPECT_EQ(occurrencesOf(server.process.output(), waits), 1u) << server.process.output();
    EXPECT_EQ(server.process.output().find("[FATAL]"), std::string::npos) << server.process.output();
    EXPECT_EQ(server.process.output().find("connectChannel: Server Channel connected OK"), std::string::npos)
        << server.process.output();

    server.allow();
    ASSERT_TRUE(server.process.waitFor("the mailbox's receiving thread runs now: the tunnel starts"))
        << server.process.output();
    ASSERT_TRUE(server.process.waitFor("connectChannel: Server Channel connected OK")) << server.process.output();
    BridgedClient far(bus.name, 0);
    ASSERT_TRUE(far.start()) << far.bridge->output();
    EXPECT_TRUE(server.process.waitFor("Got Client PONG")) << server.process.output();

    server.process.signal(SIGTERM);
    EXPECT_EQ(server.process.wait(10000), 0) << server.process.output();
}

// The card scan is started once, at the start: a mailbox server that cannot
// make its thread stops its start with exit code 1 and says why, as other
// start failures do; the stop's deadline without its thread is warned about.
TEST(QuillorExeThreadLimit, AServerThatCannotStartItsCardScanStopsItsStartSayingWhy) {
    HXR5SimTestBus bus;
    TestTempDir work, tmp, limit;
    std::ofstream(limit.file("limit")).put('1');
    TestDaemonProcess::Options apart;
    apart.separateStderr = true;
    TestDaemonProcess server(
        testDaemonWithFakeAdapters(kQuillorExe), {"-m", "server", "-t", "hxr5"}, work.path(), tmp.path(),
        {"ZOKHXR5_DEVICE_PORT=sim:" + bus.name, std::string("LD_PRELOAD=") + QUILLOR_REFUSE_THREADS_PRELOAD,
         "QUILLOR_REFUSE_THREADS=" + limit.file("limit"), "ASAN_OPTIONS=verify_asan_link_order=0"},
        apart);
    ASSERT_TRUE(server.started());
    EXPECT_EQ(server.wait(), 1) << server.output();
    const std::string why = std::string("Server::init: cannot start the card scan thread: ") + kRefused;
    EXPECT_NE(server.output().find(why), std::string::npos) << server.output();
    EXPECT_NE(server.errorOutput().find(std::string("quillor: ") + why), std::string::npos) << server.errorOutput();
    EXPECT_EQ(server.output().find("[FATAL]"), std::string::npos) << server.output();
    // The stop's deadline, the first thread of all, is only warned about.
    EXPECT_NE(server.output().find("quillor: no stop deadline; a stop may wait for what holds up the shutdown"),
              std::string::npos)
        << server.output();
}

#endif  // QUILLOR_EXE && HXR5SIM_EXE && QUILLOR_REFUSE_THREADS_PRELOAD
