// End-to-end runs of the daemon: a server and clients in network namespaces
// made for the run, carrying pings, iperf3 traffic and hostile input over TCP
// and through a simulated card's mailbox.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "zok_wait_test_support.h"

namespace {

#ifdef QUILLOR_EXE
std::string scriptPath() { return QUILLOR_E2E_SCRIPT; }

#ifdef HXR5SIM_EXE
const char* kSimTool = HXR5SIM_EXE;
#else
const char* kSimTool = "";
#endif

bool have(const char* command) {
    return std::system((std::string("command -v ") + command + " >/dev/null 2>&1").c_str()) == 0;
}

// Why the scenarios cannot run here, or empty.
std::string missingForTunnels() {
    if (::geteuid() != 0)
        return "needs root";
    if (!std::filesystem::exists("/dev/net/tun"))
        return "needs /dev/net/tun";
    for (const char* tool : {"ip", "python3", "iperf3", "ping", "timeout"})
        if (!have(tool))
            return std::string("needs ") + tool;
    if (std::system("ip netns list >/dev/null 2>&1") != 0)
        return "needs network namespaces";
    return {};
}
#endif

class TunnelEndToEnd : public ::testing::TestWithParam<const char*> {};

TEST_P(TunnelEndToEnd, Scenario) {
#ifndef QUILLOR_EXE
    GTEST_SKIP() << "the quillor executable is not part of this build";
#else
    std::string why = missingForTunnels();
    if (!why.empty())
        GTEST_SKIP() << "end-to-end tunnel test skipped: " << why;
    // A sanitizer build runs several times slower: the scenarios then judge
    // what arrives, not how soon.
    std::string command = std::string("HXR5SIM='") + kSimTool +
                          "' E2E_SLOWDOWN=" + std::to_string(kZOKSanitizerSlowdown) + " timeout -k 5 300 bash " +
                          scriptPath() + " " + GetParam() + " " + QUILLOR_EXE + " 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // 77: what the scenario needs is not here (it said what, above).
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "scenario " << GetParam() << " skipped: it cannot run here (its output above says why)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "scenario " << GetParam() << " failed (its output is above)";
#endif
}

INSTANTIATE_TEST_SUITE_P(Tcp, TunnelEndToEnd,
                         ::testing::Values("basic", "multi", "restart", "hostile", "admission", "mtu1500", "routed",
                                           "adapterloss", "stats", "tasklimit"),
                         [](const auto& info) { return std::string(info.param); });
// Through a simulated card's mailbox, its far side bridged to a TCP client;
// at MTU 1500 a transfer and a ping at the same time.
INSTANTIATE_TEST_SUITE_P(Mailbox, TunnelEndToEnd, ::testing::Values("mailbox", "mailbox1500"),
                         [](const auto& info) { return std::string(info.param); });

// The README's walkthroughs, their own lines run as they stand.
#ifdef QUILLOR_EXE
void runReadmeWalkthrough(const char* name) {
    std::string why = missingForTunnels();
    if (why.empty() && !have("ss"))
        why = "needs ss";
    if (!why.empty())
        GTEST_SKIP() << "README walkthrough test skipped: " << why;
    const std::string command =
        std::string("timeout -k 5 300 bash ") + QUILLOR_README_SCRIPT + " " + name + " " + QUILLOR_EXE + " 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the README's " << name << " walkthrough failed (its output is above)";
}
#endif

// A first tunnel over TCP by hand: a server and a client in two namespaces.
TEST(ReadmeWalkthrough, TcpTunnelOnOneMachineRunsAsWritten) {
#ifndef QUILLOR_EXE
    GTEST_SKIP() << "the quillor executable is not part of this build";
#else
    runReadmeWalkthrough("tcp");
#endif
}

TEST(ReadmeWalkthrough, MailboxTunnelOnOneMachineRunsAsWritten) {
#ifndef QUILLOR_EXE
    GTEST_SKIP() << "the quillor executable is not part of this build";
#else
    runReadmeWalkthrough("mailbox");
#endif
}

}  // namespace
