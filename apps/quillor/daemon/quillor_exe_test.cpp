// The built executable, run as a user runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "daemon_process_test_support.h"
#include "hxr5_sim_card.h"
#include "hxr5_sim_test_support.h"
#include "steady_clock.h"
#include "tcp_socket.h"
#include "tcp_test_support.h"
#include "temp_dir_test_support.h"
#include "zok_report_catcher_test_support.h"
#include "zok_string.h"
#include "zok_wait_test_support.h"

#ifdef QUILLOR_EXE

namespace {

constexpr const char* kLockName = "quillor.lockfile";
// Logged once the server runs in console mode (the console handler is in
// place from the start of main).
constexpr const char* kConsoleReady = "Server::init: OK";

// What the process `pid` does with SIGTERM now, from its status: blocked
// (it waits), caught (a handler takes it).
struct TermDisposition {
    bool blocked = false;
    bool caught = false;
};
TermDisposition termDisposition(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const unsigned long long term = 1ull << (SIGTERM - 1);
    TermDisposition d;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigBlk:", 0) == 0)
            d.blocked = (std::stoull(line.substr(7), nullptr, 16) & term) != 0;
        if (line.rfind("SigCgt:", 0) == 0)
            d.caught = (std::stoull(line.substr(7), nullptr, 16) & term) != 0;
    }
    return d;
}

// Whether the process `pid` runs quillor and is stopped (by SIGSTOP).
bool stoppedQuillor(int pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!std::getline(comm, name) || name != "quillor")
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t after = text.rfind(") ");  // the state follows the command's name
    return after != std::string::npos && after + 2 < text.size() && text[after + 2] == 'T';
}

// One run with its own working directory and lock folder.
class QuillorExeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(work.path().empty());
        ASSERT_FALSE(tmp.path().empty());
    }
    std::unique_ptr<TestDaemonProcess> start(const std::vector<std::string>& args, const std::string& exe = kQuillorExe,
                                             const std::vector<std::string>& env = {},
                                             const TestDaemonProcess::Options& options = {}) {
        auto p = std::make_unique<TestDaemonProcess>(exe, args, work.path(), tmp.path(), env, options);
        EXPECT_TRUE(p->started());
        return p;
    }
    bool lockExists() const { return std::filesystem::exists(tmp.file(kLockName)); }

    TestTempDir work;
    TestTempDir tmp;
};

}  // namespace

TEST_F(QuillorExeTest, HelpVersionAndBadOptionsExitAtOnce) {
    struct Case {
        std::vector<std::string> args;
        int code;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const std::string helpLine = "Print the help text";
    const std::string banner = "ZOK Tunnel Daemon";
    const Case cases[] = {
        {{"--help"}, 0, {"Usage: ", "Mode of operation (server|client).", helpLine}, {banner}},
        {{"--version", "--help"}, 0, {helpLine}, {banner}},
        {{"-v", "-?"}, 0, {helpLine}, {banner}},
        {{"-m", "client", "--help"}, 0, {helpLine}, {banner, "goodbye"}},
        {{"--version"}, 0, {"ZOK Tunnel Daemon v1.0.0.0\n", "Message Protocol: 0\n"}, {helpLine, "[INFO]"}},
        {{"--bogus"}, 1, {"Unknown arg: bogus"}, {banner, "goodbye"}},
        {{"-p15000"}, 1, {"Unknown arg: p15000"}, {banner}},
        {{"-h"}, 1, {"Unknown arg: h"}, {banner}},
        {{"--usage"}, 0, {"Usage: ", "[--usage]"}, {banner}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        auto p = start(c.args);
        EXPECT_EQ(p->wait(), c.code);
        for (const std::string& text : c.present)
            EXPECT_NE(p->output().find(text), std::string::npos) << text << " in:\n" << p->output();
        for (const std::string& text : c.absent)
            EXPECT_EQ(p->output().find(text), std::string::npos) << text << " in:\n" << p->output();
        EXPECT_FALSE(lockExists());
    }
}

// The option table in order, names, descriptions and defaults each in a
// column of their own (long names under long names), then what else a user
// needs: the positional form, the configuration keys, the device port's
// variable, the lock folder, the exit code.
TEST_F(QuillorExeTest, HelpListsTheOptionTableInOrderWithTheDefaults) {
    const std::vector<std::vector<std::string>> rows = {
        {"-m, --mode", "Mode of operation (server|client).", "server"},
        {"-t, --protocol", "Communication protocol (tcp|hxr5).", "hxr5 (mb and mailbox name it too)"},
        {"-a, --address", "Network address of quillor server when in client mode.", "none: a client needs it"},
        {"-p, --port", "Base network port (for TCP protocol).", "15000"},
        {"-n, --connections", "Number of connections to open.", "1"},
        {"-b, --logbackend, --logger", "Logger backend to use (console|zokdebug|windebug).", "console"},
        {"-l, --loglevel", "Log Level to use (info|warn|error|fatal|pass|fail|trace|off).",
         "fatal (a ceiling: lines of info, warn, error and fatal; debug is taken too, but no debug line is ever "
         "written)"},
        {"--stats", "Show network statistics.", "off"},
        {"--mailbox-timeout", "Mailbox FIFO Send/Recv timeout (msec).", "250 (1 to 10000)"},
        {"--mailbox-delay", "Mailbox FIFO Send/Recv delay (usec).", "0 (no effect on Linux)"},
        {"--tunnel-ip, --tun-ip", "Tunnel base IPv4 address.", "100.127.254.0"},
        {"--subnet-mask", "Tunnel IPv4 subnet mask.",
         "255.255.255.252 (/8 to /30; the mailbox server's tunnels only: a TCP tunnel is always a /30)"},
        {"-v, --version", "Print the quillor version string.", ""},
        {"-c, --config", "Path to (optional) JSON configuration file.", "quillor-config.json"},
        {"-s, --service", "Manage quillor systemd service (install|uninstall|on|off)",
         "off (also 0, false or no; on, 1, true or yes run quillor as the service)"},
        {"-?, --help", "Print the help text", ""},
        {"--usage", "Print the usage text", ""},
    };
    auto p = start({"--help"});
    ASSERT_EQ(p->wait(), 0);
    std::vector<std::string> lines;
    std::istringstream in(p->output());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GT(lines.size(), rows.size() + 1) << p->output();
    EXPECT_EQ(lines[0], "Usage: " + kQuillorExe + " [OPTION...]");
    auto escaped = [](const std::string& text) { return std::regex_replace(text, std::regex(R"([.()|?])"), R"(\$&)"); };
    size_t descriptions = std::string::npos, defaults = std::string::npos;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::string& line = lines[i + 1];
        const std::string tail = rows[i][2].empty() ? "" : " +default: " + escaped(rows[i][2]);
        const std::regex row("^ +" + escaped(rows[i][0]) + " +" + escaped(rows[i][1]) + tail + "$");
        EXPECT_TRUE(std::regex_match(line, row)) << line;
        // Short names in column 2, long names in column 6, and every
        // description and every default in one column.
        const bool shortFirst = rows[i][0][1] != '-';
        EXPECT_EQ(line.find(rows[i][0]), shortFirst ? 2u : 6u) << line;
        if (shortFirst && rows[i][0].find(", --") != std::string::npos) {
            EXPECT_EQ(line.find("--"), 6u) << line;
        }
        const size_t description = line.find(rows[i][1]);
        EXPECT_TRUE(descriptions == std::string::npos || description == descriptions) << line;
        descriptions = description;
        if (!rows[i][2].empty()) {
            const size_t at = line.find("default: ");
            EXPECT_TRUE(defaults == std::string::npos || at == defaults) << line;
            defaults = at;
        }
    }
    for (const char* text :
         {"Configuration file keys: baseTunnelIp, subnetMask, runAsService, tcpBasePort", "ZOKHXR5_DEVICE_PORT",
          "sim:<bus>", "Old positional form:", "Exit code: ", "The file must belong to you or root",
          "two quillors on one\n  machine need a folder each (mkdir -m 700 <folder>; TMPDIR=<folder> quillor ...)"})
        EXPECT_NE(p->output().find(text), std::string::npos) << text;
}

// The help's list of environment variables is the list of those quillor
// reads. Runs through every part of the program that reads one (the lock
// folder, the device port and the simulated cards' bus, the card scan, the
// debug log, a start in service mode, a client) ask, through getenv, only
// for variables the help names, and each one it names is asked for in one of
// them (but for XDG_RUNTIME_DIR, which root never reads: the lock-folder root
// test shows what it does for another user).
TEST_F(QuillorExeTest, HelpNamesEveryVariableQuillorReads) {
    auto help = start({"--help"});
    ASSERT_EQ(help->wait(), 0);
    const std::string& text = help->output();
    const size_t from = text.find("\nEnvironment");
    const size_t to = text.find("\nExit code:", from);
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << text;
    const std::string section = text.substr(from, to - from);
    std::set<std::string> listed;
    const std::regex variable(R"(\b[A-Z][A-Z0-9_]{3,}\b)");
    for (auto it = std::sregex_iterator(section.begin(), section.end(), variable); it != std::sregex_iterator(); ++it)
        listed.insert(it->str());

    const std::string record = work.file("getenv");
    const std::vector<std::string> recorded = {std::string("LD_PRELOAD=") + QUILLOR_RECORD_GETENV_PRELOAD,
                                               "QUILLOR_GETENV_RECORD=" + record};
    auto asked = [&] {
        std::set<std::string> names;
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);)
            names.insert(line);
        return names;
    };
    auto env = [&](std::vector<std::string> more) {
        more.insert(more.end(), recorded.begin(), recorded.end());
        return more;
    };
    const std::string adapters = testDaemonWithFakeAdapters(kQuillorExe);
    {
        SCOPED_TRACE("a TCP server logging to the debug log");
        const std::string debugLog = "quillor-test-env-" + std::to_string(::getpid());
        auto p =
            start({"-b", "zokdebug", "-t", "tcp", "-n", "0"}, kQuillorExe, env({"ZOK_DEBUG_SHM_NAME=" + debugLog}));
        ASSERT_TRUE(p->waitFor(" written with PID ")) << p->output();
        EXPECT_TRUE(ZOKWaitUntil([&] { return asked().count("ZOK_DEBUG_SHM_NAME") > 0; }));
        p->signal(SIGTERM);
        EXPECT_EQ(p->wait(), 0) << p->output();
        ::shm_unlink(("/" + debugLog).c_str());
    }
    {
        SCOPED_TRACE("a mailbox server on the simulated cards of a bus");
        HXR5SimTestBus bus;
        auto p = start({"-t", "hxr5"}, adapters, env({"ZOKHXR5_DEVICE_PORT=sim", "HXR5SIM_BUS=" + bus.name}));
        ASSERT_TRUE(p->waitFor(kConsoleReady)) << p->output();
        EXPECT_NE(p->output().find("device port sim:" + bus.name), std::string::npos) << p->output();
        // The card scan runs on a thread of its own.
        EXPECT_TRUE(ZOKWaitUntil([&] { return asked().count("HOME") > 0; }));
        p->signal(SIGTERM);
        EXPECT_EQ(p->wait(), 0) << p->output();
    }
    {
        SCOPED_TRACE("a start in service mode that systemd did not make");
        auto p = start({"-s", "on", "-t", "tcp", "-n", "0"}, kQuillorExe,
                       env({"NOTIFY_SOCKET=" + work.file("no-socket"), "SYSTEMD_EXEC_PID=1"}));
        EXPECT_EQ(p->wait(), 0) << p->output();
    }
    {
        SCOPED_TRACE("a client without its server");
        auto p = start({"-m", "client", "-t", "tcp", "-a", "127.0.0.1", "-p", std::to_string(freePort())}, adapters,
                       env({}));
        EXPECT_EQ(p->wait(), 1) << p->output();
    }
    std::set<std::string> expected = listed;
    if (::geteuid() != 0) {
        SCOPED_TRACE("a user's lock folder without TMPDIR");
        TestTempDir runtime;
        ASSERT_EQ(::chmod(runtime.path().c_str(), 0700), 0);
        std::vector<std::string> args = {"-u", "TMPDIR", "XDG_RUNTIME_DIR=" + runtime.path(), kQuillorExe, "-t", "tcp",
                                         "-n", "0"};
        auto p = start(args, "/usr/bin/env", recorded);
        ASSERT_TRUE(p->waitFor(kConsoleReady)) << p->output();
        EXPECT_NE(p->output().find("Lockfile " + runtime.file(kLockName) + " written"), std::string::npos)
            << p->output();
        p->signal(SIGTERM);
        EXPECT_EQ(p->wait(), 0) << p->output();
    } else {
        expected.erase("XDG_RUNTIME_DIR");
    }

    const std::set<std::string> read = asked();
    std::vector<std::string> unlisted, unread;
    std::set_difference(read.begin(), read.end(), listed.begin(), listed.end(), std::back_inserter(unlisted));
    std::set_difference(expected.begin(), expected.end(), read.begin(), read.end(), std::back_inserter(unread));
    EXPECT_TRUE(unlisted.empty()) << "read, but not in the help: " << testing::PrintToString(unlisted) << "\n"
                                  << section;
    EXPECT_TRUE(unread.empty()) << "in the help, but never read: " << testing::PrintToString(unread);
    // Which root's runs never ask for.
    EXPECT_EQ(listed.count("XDG_RUNTIME_DIR"), 1u) << section;
}

TEST_F(QuillorExeTest, VersionPrintsFourLines) {
    auto p = start({"--version"});
    ASSERT_EQ(p->wait(), 0);
    const std::regex version(
        "ZOK Tunnel Daemon v1\\.0\\.0\\.0\n"
        "Built on: \\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ\n"
        "Message Protocol: 0\n"
        "Git Commit: ([0-9a-f]{40}|unknown)\n");
    EXPECT_TRUE(std::regex_match(p->output(), version)) << p->output();
}

// A command line the parser takes but that means nothing stops before
// anything is started (no banner, no lock), naming the option and the value.
TEST_F(QuillorExeTest, OptionsWithoutAValueOrWithOneThatMeansNothingStopTheStart) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-m"}, "quillor: --mode was given without a value"},
        {{"-m", "-t", "tcp"}, "quillor: --mode was given without a value"},
        {{"-t"}, "quillor: --protocol was given without a value"},
        {{"-p"}, "quillor: --port was given without a value"},
        {{"-n"}, "quillor: --connections was given without a value"},
        {{"-s"}, "quillor: --service was given without a value"},
        {{"-t", "tcp", "--subnet-mask="}, "quillor: --subnet-mask was given without a value"},
        {{"-l", "bogus"}, "quillor: --loglevel: \"bogus\" is no log level"},
        {{"-b", "bogus"}, "quillor: --logbackend: \"bogus\" is no log backend (console, zokdebug or windebug)"},
        {{"-s", "bogus"}, "quillor: --service: \"bogus\" is neither install, uninstall nor off"},
        {{"--stats=yes"}, "quillor: --stats takes no value (given \"yes\")"},
        {{"foo"}, "quillor: Unexpected argument \"foo\""},
        // Too few words of the positional form: what is wrong or missing.
        {{"tcp", "bogus"},
         "quillor: Mode \"bogus\" is unknown (server, srv or 0; client or 1): the old positional form is quillor tcp "
         "server <connections>, or quillor tcp client <server address> [<port>]"},
        {{"tcp"}, "quillor: Protocol \"tcp\" alone is no command: the old positional form is quillor tcp server"},
        {{"tcp", "server"}, "quillor: \"tcp server\" lacks the number of connections: the old positional form is"},
        {{"hxr5", "client"}, "quillor: \"hxr5 client\" lacks the server address: the old positional form is"},
        {{"--stats", "foo"}, "quillor: Unexpected argument \"foo\" (--stats takes no value)"},
        {{"-t", "tcp", "server", "3"}, "quillor: Unexpected argument \"server\""},
    };
    for (const auto& [args, message] : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        auto p = start(args);
        EXPECT_EQ(p->wait(), 1);
        EXPECT_NE(p->output().find(message), std::string::npos) << p->output();
        EXPECT_EQ(p->output().find("ZOK Tunnel Daemon"), std::string::npos) << p->output();
        EXPECT_FALSE(lockExists());
    }
}

TEST_F(QuillorExeTest, BadSettingsFailCleanly) {
    struct Case {
        const char* config;  // written to the working directory when not null
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {"{\"tcpBasePort\": 16000,", {}, "is not valid JSON"},
        {"{\"runAsService\": \"yes\"}", {}, "\"runAsService\" must be true or false"},
        {"{\"baseTunnelIp\": \"10.0.0.300\"}", {}, "a number is above 255"},
        {nullptr, {"-p", "70000"}, "--port: \"70000\" is outside 1..65535"},
        {nullptr, {"-p", "0"}, "--port: \"0\" is outside 1..65535"},
        {nullptr,
         {"-t", "tcp", "-p", "65535", "-n", "2"},
         "Base port 65535 (-p, --port or \"tcpBasePort\") with 2 connections (-n, --connections) counts past port "
         "65535"},
        {nullptr, {"tcp", "client", "127.0.0.1", "70000"}, "Base port \"70000\" is outside 1..65535"},
        // A mailbox time-out without end would hang a tunnel whose frame broke off.
        {nullptr,
         {"--mailbox-timeout", "4294967295"},
         "--mailbox-timeout: \"4294967295\" is outside 1..10000 (milliseconds)"},
        {nullptr, {"--mailbox-timeout", "0"}, "--mailbox-timeout: \"0\" is outside 1..10000 (milliseconds)"},
        // A mask must leave room for the tunnel's pair and not take over everything.
        {nullptr, {"--subnet-mask", "0.0.0.0"}, "--subnet-mask: \"0.0.0.0\" (/0) takes over the whole address space"},
        {"{\"subnetMask\": \"255.255.255.255\"}", {}, "\"subnetMask\": \"255.255.255.255\" (/32) leaves no room"},
        {nullptr, {"--tunnel-ip", "100.127.254.256"}, "a number is above 255"},
        {nullptr, {"-m", "client", "-a", "10.1.1.999"}, "a number is above 255"},
        {nullptr, {"--port=99999999999"}, "out of range"},
        {nullptr, {"tcp", "client", "10.0.0.256", "15000"}, "a number is above 255"},
        // With the log in the system log the reason still reaches the console.
        {nullptr, {"-b", "windebug", "-p", "0"}, "quillor: --port: \"0\" is outside 1..65535"},
        // So it does when the chosen level drops error lines.
        {nullptr, {"-l", "info", "-p", "0"}, "quillor: --port: \"0\" is outside 1..65535"},
        {"[1,", {"-l", "off"}, "quillor: Config file quillor-config.json is not valid JSON"},
        // Client mode without a server address stops the named options.
        {nullptr, {"-m", "client", "-t", "tcp"}, "Client mode needs the address of the quillor server"},
        {nullptr,
         {"-m", "client", "-a", "0.0.0.0", "-t", "tcp"},
         "Client mode needs the address of the quillor server (-a, --address), not \"0.0.0.0\""},
        // Values that do not read as what they name are refused, not replaced.
        {nullptr, {"--tunnel-ip", "1.2.3"}, "--tunnel-ip: \"1.2.3\" is no IPv4 address"},
        {nullptr, {"--subnet-mask", "255.255.255"}, "--subnet-mask: \"255.255.255\" is no IPv4 address"},
        {nullptr, {"-m", "client", "-a", "notahost", "-t", "tcp"}, "--address: \"notahost\" is no IPv4 address"},
        {"{\"baseTunnelIp\": \"not an ip\"}", {}, "\"baseTunnelIp\": \"not an ip\" is no IPv4 address"},
        {nullptr, {"-m", "sideways", "-t", "tcp"}, "--mode: \"sideways\" is neither server nor client"},
        {nullptr, {"-m", "Server", "-t", "tcp"}, "--mode: \"Server\" is neither server nor client"},
        {nullptr, {"-m", "server", "-t", "udp"}, "--protocol: \"udp\" is neither tcp nor hxr5"},
        {nullptr, {"udp", "server", "1"}, "Protocol \"udp\" is unknown (tcp, hxr5, mb or mailbox)"},
        {nullptr, {"tcp", "server", "three"}, "Number of connections \"three\" is not a number"},
        // Past the range of the number read: refused, not read as 0.
        {nullptr, {"tcp", "server", "9999999999"}, "Number of connections \"9999999999\" is out of range"},
        {nullptr, {"tcp", "client", "127.0.0.1", "9999999999"}, "Base port \"9999999999\" is outside 1..65535"},
        {nullptr, {"-c", "missing.json"}, "Config file missing.json not found"},
        // The fallback beside the executable is for a file name.
        {nullptr,
         {"-c", "x.json/"},
         "Config file x.json/ not found, and its last part \"\" names no file to look for beside the executable"},
        {nullptr,
         {"-c", "/nowhere/.."},
         "Config file /nowhere/.. not found, and its last part \"..\" names no file to look for beside the "
         "executable"},
        {nullptr,
         {"-c", "/nowhere/quillor"},
         "Config file /nowhere/quillor not found, and its last part \"quillor\" names the executable itself"},
        // No tunnel network can lie in these ranges.
        {nullptr, {"--tunnel-ip", "127.0.0.0"}, "--tunnel-ip: \"127.0.0.0\" lies in 127.0.0.0/8, the loopback range"},
        {nullptr, {"--tunnel-ip", "0.0.0.0"}, "--tunnel-ip: \"0.0.0.0\" lies in 0.0.0.0/8, \"this network\""},
        {"{\"baseTunnelIp\": \"224.0.0.0\"}",
         {},
         "\"baseTunnelIp\": \"224.0.0.0\" lies in 224.0.0.0/4, the multicast range"},
        {"[1, 2]", {}, "the top level must be a JSON object, not the array [1,2]"},
        {"\"x\"", {}, "the top level must be a JSON object, not the string \"x\""},
        {nullptr, {"-p", "abc"}, "--port: \"abc\" is not a number"},
        // A leading zero reads the number as octal, which has no 8.
        {nullptr, {"-p", "08"}, "--port: \"08\" is not a number"},
        {nullptr, {"-n", "2x"}, "--connections: \"2x\" is not a number"},
        // A negative number is the option's value, and refused as one.
        {nullptr, {"-n", "-1"}, "--connections: \"-1\" is not a number"},
        {nullptr, {"--mailbox-timeout", "-5"}, "--mailbox-timeout: \"-5\" is not a number"},
        {nullptr, {"tcp", "bogus", "3"}, "Mode \"bogus\" is unknown"},
        {nullptr, {"tcp", "server", "3", "extra"}, "Unexpected argument \"extra\" after the positional form"},
        {nullptr, {"--subnet-mask", "255.0.255.0"}, "--subnet-mask: \"255.0.255.0\" is no subnet mask"},
        {"{\"subnetMask\": \"255.255.0.255\"}", {}, "\"subnetMask\": \"255.255.0.255\" is no subnet mask"},
        {"{\"tcpBasePort\": -1}", {}, "Config file quillor-config.json: \"tcpBasePort\" -1 is outside 1..65535"},
        {"{\"tcpBasePort\": false}", {}, "\"tcpBasePort\" false is outside 1..65535"},
        // A client that cannot start is a failure too.
        {nullptr, {"tcp", "client", "127.0.0.1", "1"}, "Cannot initialize Application"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args) + (c.config ? c.config : ""));
        std::filesystem::remove(work.file("quillor-config.json"));
        if (c.config != nullptr)
            writeConfigFile(work, "quillor-config.json", c.config);
        // The client case gets as far as its first connection: adapters of
        // its own (in memory) let it, with root or without.
        auto p = start(c.args, testDaemonWithFakeAdapters(kQuillorExe));
        EXPECT_EQ(p->wait(), 1);
        EXPECT_NE(p->output().find(c.message), std::string::npos) << p->output();
        if (c.config != nullptr) {
            EXPECT_NE(p->output().find("Config file quillor-config.json"), std::string::npos) << p->output();
        }
        // The lock file's info lines show unless the log goes elsewhere or is off.
        auto given = [&](const char* arg) { return std::find(c.args.begin(), c.args.end(), arg) != c.args.end(); };
        const bool consoleLog = !given("-b") && !given("off");
        EXPECT_EQ(p->output().find("Lockfile deleted") != std::string::npos, consoleLog) << p->output();
        EXPECT_NE(p->output().find("goodbye! -_~\n"), std::string::npos);
        EXPECT_FALSE(lockExists());
    }
}

// A value of the file of the wrong type stops the start with a message that
// names the key, what it takes and the value given: a text as every text
// value shows (in double quotes, escaped, cut at 256 bytes with its length),
// any other value as JSON writes it.
TEST_F(QuillorExeTest, ConfigValueOfTheWrongTypeIsNamedWithTheValueGiven) {
    const std::string longText(300, 'a');
    const struct {
        std::string config;
        std::string message;  // after "quillor: Config file quillor-config.json: "
    } cases[] = {
        {R"({"tcpBasePort": "17004"})", R"("tcpBasePort" must be a number, not the string "17004")"},
        {R"({"tcpBasePort": null})", R"("tcpBasePort" must be a number, not null)"},
        {R"({"tcpBasePort": {"port": 17004}})", R"("tcpBasePort" must be a number, not the object {"port":17004})"},
        {R"({"baseTunnelIp": 5})", R"("baseTunnelIp" must be a string, not the number 5)"},
        {R"({"subnetMask": [255, 255, 255, 0]})", R"("subnetMask" must be a string, not the array [255,255,255,0])"},
        {R"({"serviceUnitFolder": false})", R"("serviceUnitFolder" must be a string, not the boolean false)"},
        {R"({"runAsService": "maybe"})", R"("runAsService" must be true or false, not the string "maybe")"},
        {R"({"runAsService": 1})", R"("runAsService" must be true or false, not the number 1)"},
        {R"({"runAsService": 0.5e1})", R"("runAsService" must be true or false, not the number 5.0)"},
        // Neither a text nor a JSON value of the file colours the log or
        // begins a line, nor fills it.
        {R"({"tcpBasePort": "\u001b[31mRED\n"})",
         R"("tcpBasePort" must be a number, not the string "\u001b[31mRED\n")"},
        {R"({"baseTunnelIp": ["\u001b[31m"]})", R"("baseTunnelIp" must be a string, not the array ["\u001b[31m"])"},
        {R"({"baseTunnelIp": ["\u007f\u009b"]})", R"("baseTunnelIp" must be a string, not the array ["\u007f\u009b"])"},
        {R"({"runAsService": ")" + longText + R"("})",
         R"("runAsService" must be true or false, not the string ")" + std::string(256, 'a') + R"("... (300 bytes))"},
        {R"({"subnetMask": [")" + longText + R"("]})",
         R"("subnetMask" must be a string, not the array [")" + std::string(254, 'a') + "... (304 bytes)"},
    };
    TestDaemonProcess::Options apart;
    apart.separateStderr = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config.substr(0, 80));
        writeConfigFile(work, "quillor-config.json", c.config);
        auto p = start({"-t", "tcp", "-n", "0"}, kQuillorExe, {}, apart);
        EXPECT_EQ(p->wait(), 1);
        const std::string line = "quillor: Config file quillor-config.json: " + c.message + "\n";
        EXPECT_NE(p->errorOutput().find(line), std::string::npos) << line << " in:\n" << p->errorOutput();
        EXPECT_NE(p->output().find("[ERROR] Config file quillor-config.json: " + c.message + "\n"), std::string::npos)
            << p->output();
        EXPECT_EQ(p->output().find('\x1b'), std::string::npos) << p->output();
        EXPECT_EQ(p->errorOutput().find('\x1b'), std::string::npos) << p->errorOutput();
        EXPECT_FALSE(lockExists());
    }
}

TEST_F(QuillorExeTest, SettingsLayers) {
    struct Case {
        const char* name;
        const char* workConfig;    // quillor-config.json in the working directory
        const char* besideConfig;  // quillor-config.json beside the executable
        std::vector<std::string> args;
        std::vector<std::string> expected;  // parts of the settings line
    };
    const char* fileValues = R"({"tcpBasePort": 16000, "baseTunnelIp": "10.9.0.0", "subnetMask": "255.255.255.0"})";
    const Case cases[] = {
        {"defaults",
         nullptr,
         nullptr,
         {},
         {"mode=server protocol=MAILBOX connections=1 tcpBasePort=15000 serverAddress=0.0.0.0 "
          "baseTunnelIp=100.127.254.0 subnetMask=255.255.255.252 mailboxTimeoutMs=250 runAsService=N showStats=N "
          "serviceUnitFolder=default logLevel=fatal logBackend=console"}},
        {"file", fileValues, nullptr, {}, {"tcpBasePort=16000", "baseTunnelIp=10.9.0.0", "subnetMask=255.255.255.0"}},
        {"file beside the executable", nullptr, R"({"tcpBasePort": 16001})", {}, {"tcpBasePort=16001"}},
        {"working directory first",
         R"({"tcpBasePort": 16002})",
         R"({"tcpBasePort": 16001})",
         {},
         {"tcpBasePort=16002"}},
        {"named path", nullptr, nullptr, {"-c", "other.json"}, {"tcpBasePort=16003"}},
        {"missing folder falls back beside the executable",
         nullptr,
         R"({"tcpBasePort": 16001})",
         {"-c", "nowhere/quillor-config.json"},
         {"tcpBasePort=16001"}},
        {"positional client over file",
         fileValues,
         nullptr,
         {"HXR5", "client", "10.1.2.3", "17000"},
         {"mode=client protocol=MAILBOX", "tcpBasePort=17000", "serverAddress=10.1.2.3", "baseTunnelIp=10.9.0.0"}},
        {"positional client without port",
         fileValues,
         nullptr,
         {"mb", "client", "10.1.2.3"},
         {"mode=client", "tcpBasePort=16000", "serverAddress=10.1.2.3"}},
        {"positional server", nullptr, nullptr, {"tcp", "srv", "0"}, {"mode=server protocol=TCP connections=0"}},
        {"named over file",
         fileValues,
         nullptr,
         {"-p", "18000", "--tunnel-ip", "10.8.0.0", "--subnet-mask", "255.255.0.0", "--mailbox-timeout", "500",
          "--stats"},
         {"tcpBasePort=18000", "baseTunnelIp=10.8.0.0", "subnetMask=255.255.0.0", "mailboxTimeoutMs=500",
          "showStats=Y"}},
        {"named client",
         nullptr,
         nullptr,
         {"-m", "client", "-a", "10.1.2.3", "-t", "hxr5"},
         {"mode=client protocol=MAILBOX", "serverAddress=10.1.2.3"}},
        {"named protocol takes the positional spellings",
         nullptr,
         nullptr,
         {"-t", "mailbox", "-n", "0"},
         {"protocol=MAILBOX connections=0"}},
        {"service off over file", R"({"runAsService": true})", nullptr, {"-s", "off"}, {"runAsService=N"}},
        {"service from file", R"({"runAsService": true})", nullptr, {}, {"runAsService=Y"}},
        // The unit folder as the file gives it, its control characters escaped.
        {"unit folder from file",
         R"({"serviceUnitFolder": "/srv/units\u001b[31m\n"})",
         nullptr,
         {},
         {R"( serviceUnitFolder="/srv/units\u001b[31m\n" )"}},
        {"log level", nullptr, nullptr, {"-l", "trace"}, {" logLevel=trace logBackend=console"}},
        {"log level and backend by their other names",
         nullptr,
         nullptr,
         {"--loglevel", "warn", "--logger", "0"},
         {" logLevel=warn logBackend=console"}},
        // A number option: 0x hexadecimal, a leading zero octal.
        {"octal port", nullptr, nullptr, {"-p", "016000"}, {" tcpBasePort=7168 "}},
        {"hexadecimal port", nullptr, nullptr, {"-p", "0x3A98"}, {" tcpBasePort=15000 "}},
        {"octal connections, hexadecimal time-out",
         nullptr,
         nullptr,
         {"-n", "010", "--mailbox-timeout", "0x1f4"},
         {" connections=8 ", " mailboxTimeoutMs=500 "}},
        // The words of the positional form are decimal.
        {"positional port is decimal",
         nullptr,
         nullptr,
         {"tcp", "client", "10.1.2.3", "016000"},
         {" tcpBasePort=16000 "}},
    };

    // A copy of the executable in a folder of its own, so a file beside it
    // touches no other test.
    TestTempDir exeDir;
    const std::string exe = exeDir.file("quillor");
    std::filesystem::copy_file(kQuillorExe, exe);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(work.file("quillor-config.json"));
        std::filesystem::remove(exeDir.file("quillor-config.json"));
        if (c.workConfig != nullptr)
            writeConfigFile(work, "quillor-config.json", c.workConfig);
        if (c.besideConfig != nullptr)
            writeConfigFile(exeDir, "quillor-config.json", c.besideConfig);
        writeConfigFile(work, "other.json", R"({"tcpBasePort": 16003})");

        auto p = start(c.args, exe);
        ASSERT_TRUE(p->waitFor("Settings: ")) << p->output();
        ASSERT_TRUE(p->waitFor("\n"));
        const std::string& out = p->output();
        const size_t at = out.find("Settings: ");
        const std::string line = out.substr(at, out.find('\n', at) - at);
        for (const std::string& part : c.expected)
            EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
        p->signal(SIGKILL);
        p->wait();
    }
}

// The settings line goes where the log goes, and names that backend.
TEST_F(QuillorExeTest, SettingsLineNamesTheLogBackendItGoesTo) {
    ZOKReportCatcher debugLog;
    ASSERT_TRUE(debugLog.Ready());
    debugLog.Enable(ZOK_DebugUnit_ServiceGeneric);
    const std::string name = std::getenv("ZOK_DEBUG_SHM_NAME");
    auto p =
        start({"-b", "zokdebug", "-l", "info", "-t", "tcp", "-n", "0"}, kQuillorExe, {"ZOK_DEBUG_SHM_NAME=" + name});
    ASSERT_TRUE(ZOKWaitUntil([&] {
        for (const ZOKReportCatcher::Report& r : debugLog.Reports())
            if (r.text.find("Server::init: OK") != std::string::npos)
                return true;
        return false;
    })) << p->output();
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait(), 0);
    std::string line;
    for (const ZOKReportCatcher::Report& r : debugLog.Reports())
        if (r.text.find("Settings: ") != std::string::npos)
            line = r.text;
    EXPECT_NE(line.find(" logLevel=info logBackend=zokdebug"), std::string::npos) << line;
    EXPECT_EQ(p->output().find("Settings: "), std::string::npos) << p->output();
}

// A number option reads 0x as hexadecimal and a leading zero as octal: a TCP
// server given its port so listens on that port, and says so.
TEST_F(QuillorExeTest, NumberOptionsReadHexadecimalAndOctal) {
    const int port = freePort();
    ASSERT_GT(port, 0);
    char octal[16], hexadecimal[16];
    std::snprintf(octal, sizeof octal, "0%o", static_cast<unsigned>(port));
    std::snprintf(hexadecimal, sizeof hexadecimal, "0x%X", static_cast<unsigned>(port));
    for (const std::string given : {octal, hexadecimal}) {
        SCOPED_TRACE(given);
        auto p = start({"-t", "tcp", "-p", given}, testDaemonWithFakeAdapters(kQuillorExe));
        ASSERT_TRUE(p->waitFor(kConsoleReady)) << p->output();
        EXPECT_NE(p->output().find(" tcpBasePort=" + std::to_string(port) + " "), std::string::npos) << p->output();
        TcpSocket client;
        EXPECT_TRUE(client.open() && client.connect(kLoopback, static_cast<uint16_t>(port), 5000));
        p->signal(SIGTERM);
        EXPECT_EQ(p->wait(), 0) << p->output();
    }
}

// An idle server (no client) waits for one without a line: once it has
// started, its log stays as it is until someone connects; written to a pipe,
// it carries no colour codes.
TEST_F(QuillorExeTest, IdleServerLogIsQuietAndPlainOffATerminal) {
    const std::string port = std::to_string(freePort());
    auto p = start({"-m", "server", "-t", "tcp", "-p", port}, testDaemonWithFakeAdapters(kQuillorExe));
    ASSERT_TRUE(p->waitFor("Server::init: OK")) << p->output();
    p->waitFor("(text that never comes)", 300);
    const std::string started = p->output();
    p->waitFor("(text that never comes)", 1500);
    EXPECT_EQ(p->output(), started) << "an idle server writes on";
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait(), 0);
    const std::string& out = p->output();
    for (const char* line : {"Stopping Channel...", "Stopping Tunnel...", "TunnelManager error state encountered!"})
        EXPECT_LE(occurrencesOf(out, line), 1u) << line << "\n" << out;
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
}

// A stop at any moment of the start, and a closed output, end the daemon in
// order: exit code 0, no lock file left.
TEST_F(QuillorExeTest, SignalsDuringTheStartAndAClosedOutputEndInOrder) {
    const std::vector<std::string> server = {"-t", "tcp", "-n", "0"};
    // Already waiting when main begins: the earliest moment there is.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(sig);
        TestDaemonProcess::Options pending;
        pending.pendingSignals = {sig};
        auto p = start(server, kQuillorExe, {}, pending);
        EXPECT_EQ(p->wait(), 0) << p->output();
        EXPECT_NE(p->output().find("Ctrl-C handled..."), std::string::npos) << p->output();
        EXPECT_FALSE(lockExists());
    }
    // At later points of the start: with the lock taken, with the settings
    // merged, and as the run loop begins to wait (a narrow moment: a few runs).
    const std::pair<const char*, int> moments[] = {{"Lockfile ", 1}, {"Settings: ", 1}, {"Server::init: OK", 5}};
    for (const auto& [when, runs] : moments) {
        for (int run = 0; run < runs; ++run) {
            SCOPED_TRACE(when);
            auto p = start(server);
            ASSERT_TRUE(p->waitFor(when)) << p->output();
            p->signal(SIGTERM);
            EXPECT_EQ(p->wait(), 0) << p->output();
            EXPECT_FALSE(lockExists());
        }
    }

    // During a client's first connect: a server whose accept queue is full
    // never answers, so the connect would wait its whole time.
    UnansweringServer unanswering;
    ASSERT_TRUE(unanswering.ready);
    const uint16_t port = unanswering.port;
    {
        auto p = start({"-m", "client", "-t", "tcp", "-a", "127.0.0.1", "-p", std::to_string(port)},
                       testDaemonWithFakeAdapters(kQuillorExe));
        ASSERT_TRUE(p->waitFor("Settings: ")) << p->output();
        p->signal(SIGTERM);
        EXPECT_EQ(p->wait(), 0) << p->output();
        EXPECT_EQ(p->output().find("timed out"), std::string::npos) << "the connect waited its time:\n" << p->output();
        EXPECT_FALSE(lockExists());
    }

    // Nobody reads standard output: writes fail, the daemon runs on.
    TestDaemonProcess::Options closed;
    closed.closedStdout = true;
    auto p = start(server, kQuillorExe, {}, closed);
    ASSERT_TRUE(ZOKWaitUntil([&] { return lockExists(); })) << p->output();
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait(), 0) << p->output();
    EXPECT_FALSE(lockExists());
}

// What retrying cannot mend stops the start with exit 1 before a tunnel is
// offered: no adapter library beside the executable, a device port that
// cannot be made (a name that does not parse, a bus name no bus has, a
// simulator library that is not there), each named with why.
TEST_F(QuillorExeTest, WhatRetryingCannotMendStopsTheStart) {
    TestTempDir alone;  // the executable without the libraries beside it
    const std::string bare = alone.file("quillor");
    std::filesystem::copy_file(kQuillorExe, bare);
    const std::string port = std::to_string(freePort());
    // The missing library's own line says where it was looked for: beside
    // the executable, not in the working folder.
    const std::string notFound =
        "[ERROR] WindowsTun::openLibrary: libzoktun.so not found! Please ensure that "
        "libzoktun.so is placed in the quillor working dir. (Looked for " +
        alone.file("libzoktun.so") + ", beside the executable.)\n";
    const struct {
        std::string exe;
        std::vector<std::string> args;
        std::string env;
        std::string message;
        std::string alsoLogged;
    } cases[] = {
        {bare,
         {"-m", "server", "-t", "tcp", "-p", port},
         "",
         "Cannot make the tunnel's network adapter: the adapter library " + alone.file("libzoktun.so") +
             " is not there",
         notFound},
        {bare,
         {"-m", "client", "-t", "tcp", "-a", "127.0.0.1", "-p", port},
         "",
         "Cannot make the tunnel's network adapter: the adapter library",
         notFound},
        {testDaemonWithFakeAdapters(kQuillorExe),
         {},
         "ZOKHXR5_DEVICE_PORT=bogus",
         "ZOKHXR5_DEVICE_PORT=\"bogus\": unknown device port 'bogus' (none, sim or sim:<bus>)",
         ""},
        {testDaemonWithFakeAdapters(kQuillorExe),
         {},
         "ZOKHXR5_DEVICE_PORT=sim:no/such",
         "ZOKHXR5_DEVICE_PORT=\"sim:no/such\": bad simulated bus name 'no/such'",
         ""},
        {testDaemonWithFakeAdapters(kQuillorExe),
         {},
         "ZOKHXR5_DEVICE_PORT=sim:",
         "ZOKHXR5_DEVICE_PORT=\"sim:\": bad simulated bus name ''",
         ""},
        {bare,
         {},
         "ZOKHXR5_DEVICE_PORT=sim:demo",
         "ZOKHXR5_DEVICE_PORT=\"sim:demo\": cannot load " + alone.file("libzokhxr5sim.so"),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        auto p = start(c.args, c.exe, c.env.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.env});
        EXPECT_EQ(p->wait(), 1) << p->output();
        EXPECT_NE(p->output().find("[ERROR] " + c.message), std::string::npos) << p->output();
        EXPECT_NE(p->output().find(c.alsoLogged), std::string::npos) << p->output();
        EXPECT_EQ(p->output().find("Server::init"), std::string::npos) << p->output();
        EXPECT_EQ(p->output().find("TunnelManager"), std::string::npos) << p->output();
        EXPECT_FALSE(lockExists());
    }
}

// A device port that is made but cannot list its cards (here a bus object
// open to others, which the simulated driver refuses) says which port and
// why, before the line that no supported card was found.
TEST_F(QuillorExeTest, DevicePortThatCannotListItsCardsSaysWhy) {
    const std::string bus = "quillor-test-open-" + std::to_string(::getpid());
    const std::string object = "/zokhxr5sim." + bus + ".bus";
    const int fd = ::shm_open(object.c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    ::fchmod(fd, 0666);
    ::close(fd);
    auto p = start({}, testDaemonWithFakeAdapters(kQuillorExe), {"ZOKHXR5_DEVICE_PORT=sim:" + bus});
    const bool warned = p->waitFor("No supported HXR5 cards found");
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait(), 0) << p->output();
    ::shm_unlink(object.c_str());
    ASSERT_TRUE(warned) << p->output();
    const std::string& out = p->output();
    const size_t named = out.find("Looking for HXR5 cards through device port sim:" + bus);
    const size_t why =
        out.find("[WARN] Server::init: Device port sim:" + bus + " cannot list its cards: Permission denied");
    EXPECT_NE(named, std::string::npos) << out;
    EXPECT_NE(why, std::string::npos) << out;
    EXPECT_LT(why, out.find("No supported HXR5 cards found")) << out;
}

// TMPDIR=/tmp (everybody's folder) is refused, with what to do instead.
TEST_F(QuillorExeTest, SharedTmpdirIsRefusedWithWhatToDo) {
    TestDaemonProcess p(kQuillorExe, {"-t", "tcp", "-n", "0"}, work.path(), "/tmp");
    ASSERT_TRUE(p.started());
    EXPECT_EQ(p.wait(), 1);
    EXPECT_NE(p.output().find("TMPDIR: /tmp is not a directory owned by user"), std::string::npos) << p.output();
    EXPECT_NE(p.output().find("; unset TMPDIR, or set it to a folder of your own that nobody else can write"),
              std::string::npos)
        << p.output();
}

// Only a regular configuration file of at most 1 MiB is read: a fifo would
// hold up the start for ever, a huge file cost its size in memory.
TEST_F(QuillorExeTest, ConfigFileMustBeASmallRegularFile) {
    ASSERT_EQ(::mkfifo(work.file("fifo.json").c_str(), 0600), 0);
    std::filesystem::create_directory(work.file("folder.json"));
    writeConfigFile(work, "large.json", "{}");
    std::filesystem::resize_file(work.file("large.json"), 1024 * 1024 + 1);
    const std::pair<const char*, const char*> cases[] = {
        {"fifo.json", "Config file fifo.json is not a regular file"},
        {"folder.json", "Config file folder.json is not a regular file"},
        {"large.json", "Config file large.json is larger than 1048576 bytes"},
    };
    for (const auto& [file, message] : cases) {
        SCOPED_TRACE(file);
        auto p = start({"-t", "tcp", "-n", "0", "-c", file});
        EXPECT_EQ(p->wait(), 1) << p->output();
        EXPECT_NE(p->output().find(message), std::string::npos) << p->output();
        EXPECT_FALSE(lockExists());
    }
}

// A debug block of that name that is not safe (here: readable by others) is
// refused, and the daemon says so once instead of logging nothing silently.
TEST_F(QuillorExeTest, SquattedDebugLogIsReportedOnce) {
    const std::string name = "quillor-test-squat-" + std::to_string(::getpid());
    const int fd = ::shm_open(("/" + name).c_str(), O_CREAT | O_EXCL | O_RDWR, 0644);
    ASSERT_GE(fd, 0);
    ::fchmod(fd, 0644);
    ::close(fd);
    auto p = start({"-b", "zokdebug", "-t", "tcp", "-n", "0"}, kQuillorExe, {"ZOK_DEBUG_SHM_NAME=" + name});
    ASSERT_TRUE(p->waitFor("cannot be opened")) << p->output();
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait(), 0) << p->output();
    ::shm_unlink(("/" + name).c_str());
    const std::string& out = p->output();
    const std::string line = "quillor: the shared-memory debug log \"" + name + "\" cannot be opened";
    EXPECT_NE(out.find(line), std::string::npos) << out;
    EXPECT_EQ(out.find(line), out.rfind(line)) << out;
}

TEST_F(QuillorExeTest, SecondInstanceIsRefusedAndSignalsEndTheFirst) {
    struct Case {
        int sig;
        const char* staleContent;  // a lock file left behind, or none
    };
    const Case cases[] = {
        {SIGINT, nullptr},
        {SIGTERM, "999999999"},  // a dead process
        {SIGTERM, "1"},          // a live process of another program
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sig);
        if (c.staleContent != nullptr)
            tmp.write(kLockName, c.staleContent);
        auto first = start({"-t", "tcp", "-n", "0"});
        ASSERT_TRUE(first->waitFor(kConsoleReady)) << first->output();
        EXPECT_EQ(first->output().find("Stale lockfile found!") != std::string::npos, c.staleContent != nullptr);
        EXPECT_EQ(tmp.read(kLockName), std::to_string(first->processId()));

        auto second = start({"-t", "tcp", "-n", "0"});
        EXPECT_EQ(second->wait(), 1);
        EXPECT_NE(second->output().find("Existing quillor process running with lockfile!\n"), std::string::npos)
            << second->output();
        EXPECT_EQ(second->output().find("goodbye"), std::string::npos);
        EXPECT_EQ(tmp.read(kLockName), std::to_string(first->processId()));

        first->signal(c.sig);
        EXPECT_EQ(first->wait(), 0);
        const std::string& out = first->output();
        const size_t handled = out.find("\nCtrl-C handled...\n");
        ASSERT_NE(handled, std::string::npos) << out;
        EXPECT_NE(out.find("goodbye! -_~\n", handled), std::string::npos) << out;
        EXPECT_FALSE(lockExists());
        EXPECT_NE(out.find("Sockets layer initialized OK\n"), std::string::npos) << out;
        const size_t found = out.find("Found existing lockfile: ", handled);
        const size_t deleted = out.find("Lockfile deleted: ", handled);
        EXPECT_TRUE(found != std::string::npos && deleted != std::string::npos && found < deleted) << out;
    }
}

// Another process holds the card's lock, so every card call of the daemon
// waits on it: a stop signal still ends the daemon within a second, its lock
// file removed. An orderly end says goodbye with 0; one the deadline cut
// short says why, with 1.
TEST_F(QuillorExeTest, StopEndsInTimeWhileAnotherProcessHoldsTheCard) {
    HXR5SimTestBus bus;
    HXR5SimProfile::Options card;
    card.preset = "mailbox";
    card.serial = "QX0001ZOK0000042";
    ASSERT_EQ(bus.Add(card), 0) << bus.error;
    std::shared_ptr<HXR5SimCard> sim = bus.Card(0);
    ASSERT_TRUE(sim);
    auto p = start({"-m", "server", "-t", "hxr5"}, kQuillorExe, {"ZOKHXR5_DEVICE_PORT=sim:" + bus.name});
    ASSERT_TRUE(p->waitFor("TunnelManager initialized OK")) << p->output();
    int64_t stopMs = 0;
    int code = 0;
    {
        HXR5SimCard::Guard hold(*sim);
        // The daemon's mailbox keeps asking the card: it is held up at once.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int64_t t0 = SteadyClock::nowNs();
        p->signal(SIGTERM);
        code = p->wait(10000);
        stopMs = (SteadyClock::nowNs() - t0) / 1000000;
    }
    EXPECT_LT(stopMs, 3000 * kZOKSanitizerSlowdown) << p->output();
    const bool cut = p->output().find("quillor: the stop did not complete within 800 ms") != std::string::npos;
    EXPECT_EQ(code, cut ? 1 : 0) << p->output();
    EXPECT_NE(p->output().find("goodbye! -_~"), std::string::npos) << p->output();
    EXPECT_FALSE(lockExists());
}

// The card's shared object cut short under the daemon (by its owner, from
// outside) crashes nothing: the tunnel on the card resets, the card counts as
// gone, both said to be for a damaged card object, a new card in its slot
// gets a tunnel of its own, and a stop ends the daemon in order.
TEST_F(QuillorExeTest, CardObjectCutShortUnderTheDaemonIsNoCrash) {
    constexpr const char* kConnected = "connectChannel: Server Channel connected OK";
    HXR5SimTestBus bus;
    HXR5SimProfile::Options card;
    card.preset = "mailbox";
    card.serial = "QX0001ZOK0000042";
    ASSERT_EQ(bus.Add(card), 0) << bus.error;
    auto p = start({"-m", "server", "-t", "hxr5"}, testDaemonWithFakeAdapters(kQuillorExe),
                   {"ZOKHXR5_DEVICE_PORT=sim:" + bus.name});
    ASSERT_TRUE(p->waitFor(kConnected)) << p->output();
    ASSERT_EQ(bus.CutShort(0, 4096), 0);
    ASSERT_TRUE(p->waitFor("HXR5 card gone")) << p->output();
    // The card scan says why, whether or not a transfer failed first: the
    // card object is damaged (the port's text follows).
    const std::string id = "TibuIP25G_QX0001ZOK0000042";
    ASSERT_TRUE(p->waitFor(id + ": its card object is damaged (")) << p->output();
    EXPECT_NE(p->output().find("[WARN] HXR5 card gone: " + id + ": its card object is damaged ("), std::string::npos)
        << p->output();
    // A transfer that failed on it (which one comes first, if any, is the
    // threads' race with the scan) says so too.
    for (const char* who : {"RecvAddressImpl", "SendAddressImpl"}) {
        const std::string& out = p->output();
        if (out.find(std::string(who) + ": Error 1") != std::string::npos) {
            EXPECT_NE(out.find(std::string(who) + ": the card object of HXR5 card " + id + " is damaged: "),
                      std::string::npos)
                << out;
        }
    }

    ASSERT_EQ(bus.bus->RemoveCard(0), 0);
    ASSERT_EQ(bus.Add(card, 0), 0) << bus.error;
    // Reads the output for a moment, then counts the tunnels connected so far.
    const auto connections = [&] {
        p->waitFor("text the daemon never writes", 20);
        const std::string& out = p->output();
        int count = 0;
        for (size_t at = out.find(kConnected); at != std::string::npos; at = out.find(kConnected, at + 1))
            ++count;
        return count;
    };
    EXPECT_TRUE(ZOKWaitUntil([&] { return connections() >= 2; })) << p->output();
    p->signal(SIGTERM);
    const int code = p->wait(10000);
    EXPECT_GE(code, 0) << "ended by a signal: " << p->output();
    EXPECT_NE(p->output().find("goodbye! -_~"), std::string::npos) << p->output();
}

// Whatever the log level and backend, the reasons of a start that fails reach
// standard error (at the default level and backend the log lines are on
// standard output), and only they: a value refused, a client whose server is
// not there, which also names the address, the port and the system's error
// in its log, and a server with more tunnels than tunnel networks, whose
// tunnels made before are taken down after the reasons are given.
TEST_F(QuillorExeTest, StartFailureReasonsReachStandardErrorWhateverTheLevelAndBackend) {
    const std::string debugLog = "quillor-test-stderr-" + std::to_string(::getpid());
    const int basePort = freePort(3);
    const std::string port = std::to_string(basePort);
    const std::string refused = "--mode: \"clinet\" is neither server nor client";
    const std::string unreachable =
        "TcpChannel::initClient: cannot connect to the quillor server 127.0.0.1 port " + port + ": Connection refused";
    // Two /30 networks from 100.127.254.248 to the end of the range: the third tunnel has none.
    const std::string third = "[tcp_2_" + std::to_string(basePort + 2) + "]";
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> reasons;  // the "quillor: " lines, in order
    } failures[] = {
        {{"-m", "clinet"}, {refused}},
        {{"-m", "client", "-t", "tcp", "-a", "127.0.0.1", "-p", port},
         {unreachable, "Error initializing TunnelManager!", "Cannot initialize Application"}},
        {{"-t", "tcp", "--tunnel-ip", "100.127.254.248", "-n", "3", "-p", port},
         {third + " configureTun: No tunnel network left after 100.127.254.255", "Error adding TCP Server Channel!",
          "Cannot initialize Application"}},
    };
    const std::vector<std::vector<std::string>> logs = {
        {}, {"-l", "off"}, {"-l", "info"}, {"-b", "zokdebug"}, {"-b", "windebug"}};
    TestDaemonProcess::Options apart;
    apart.separateStderr = true;
    for (const auto& failure : failures) {
        for (const std::vector<std::string>& log : logs) {
            std::vector<std::string> args = log;
            args.insert(args.end(), failure.args.begin(), failure.args.end());
            SCOPED_TRACE(testing::PrintToString(args));
            auto p = start(args, testDaemonWithFakeAdapters(kQuillorExe), {"ZOK_DEBUG_SHM_NAME=" + debugLog}, apart);
            EXPECT_EQ(p->wait(), 1) << p->output() << p->errorOutput();
            std::vector<std::string> given;
            std::istringstream lines(p->errorOutput());
            for (std::string line; std::getline(lines, line);)
                if (line.rfind("quillor: ", 0) == 0)
                    given.push_back(line.substr(9));
            EXPECT_EQ(given, failure.reasons) << p->errorOutput();
            for (const std::string& reason : failure.reasons) {
                EXPECT_NE(p->errorOutput().find("quillor: " + reason + "\n"), std::string::npos) << reason << " in:\n"
                                                                                                 << p->errorOutput();
                // The log at its default level and backend has them as error lines.
                if (log.empty()) {
                    EXPECT_NE(p->output().find("[ERROR] " + reason + "\n"), std::string::npos) << p->output();
                }
            }
            EXPECT_FALSE(lockExists());
        }
    }
    ::shm_unlink(("/" + debugLog).c_str());
}

// What quillor prints by itself shows whatever the log: with -l off no log
// line, but the console handler's line on a stop signal and the farewell;
// with the log in the debug log, the banner and the lock file's lines still
// on standard output (they come before the chosen log is opened), and no
// other log line.
TEST_F(QuillorExeTest, WhatQuillorPrintsByItselfShowsWhateverTheLog) {
    const std::string debugLog = "quillor-test-own-" + std::to_string(::getpid());
    TestDaemonProcess::Options apart;
    apart.separateStderr = true;
    {
        auto p = start({"-l", "off", "-t", "tcp", "-n", "0"}, kQuillorExe, {}, apart);
        ASSERT_TRUE(ZOKWaitUntil([&] { return lockExists(); })) << p->output();
        p->signal(SIGTERM);
        EXPECT_EQ(p->wait(), 0);
        EXPECT_EQ(p->output(), "\nCtrl-C handled...\ngoodbye! -_~\n");
        EXPECT_EQ(p->errorOutput(), "");
    }
    for (const char* backend : {"zokdebug", "windebug"}) {
        SCOPED_TRACE(backend);
        auto p = start({"-b", backend, "-t", "tcp", "-n", "0"}, kQuillorExe, {"ZOK_DEBUG_SHM_NAME=" + debugLog}, apart);
        ASSERT_TRUE(p->waitFor(" written with PID ")) << p->output();
        p->signal(SIGTERM);
        EXPECT_EQ(p->wait(), 0);
        const std::regex own(
            "(\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{6} \\[INFO\\] "
            "(ZOK Tunnel Daemon: v1\\.0\\.0\\.0|Build on: .*|Message Protocol: 0|Git Commit: .*|"
            "Lockfile .*quillor\\.lockfile written with PID \\d+)\n){5}"
            "\nCtrl-C handled\\.\\.\\.\ngoodbye! -_~\n");
        EXPECT_TRUE(std::regex_match(p->output(), own)) << p->output();
        EXPECT_EQ(p->errorOutput(), "");
    }
    ::shm_unlink(("/" + debugLog).c_str());
}

// A second quillor with the same lock folder is refused, saying so on
// standard output and, with what to do, on standard error; with a lock
// folder of its own (TMPDIR) a TCP server and its client run side by side.
TEST_F(QuillorExeTest, TwoQuillorsOnOneMachineNeedALockFolderEach) {
    const std::string port = std::to_string(freePort());
    auto server = start({"-m", "server", "-t", "tcp", "-p", port}, testDaemonWithFakeAdapters(kQuillorExe));
    ASSERT_TRUE(server->waitFor(kConsoleReady)) << server->output();
    const std::vector<std::string> client = {"-m", "client", "-t", "tcp", "-a", "127.0.0.1", "-p", port};

    TestDaemonProcess::Options apart;
    apart.separateStderr = true;
    auto second = start(client, testDaemonWithFakeAdapters(kQuillorExe), {}, apart);
    EXPECT_EQ(second->wait(), 1);
    EXPECT_NE(second->output().find("Existing quillor process running with lockfile!\n"), std::string::npos)
        << second->output();
    EXPECT_NE(second->errorOutput().find("quillor: Another quillor runs with the lock file " + tmp.file(kLockName) +
                                         ": one quillor runs per lock folder; to run another beside it, give it a "
                                         "lock folder of its own (mkdir -m 700 <folder>; TMPDIR=<folder> quillor ...)"),
              std::string::npos)
        << second->errorOutput();

    TestTempDir own;
    ASSERT_EQ(::chmod(own.path().c_str(), 0700), 0);
    TestDaemonProcess beside(testDaemonWithFakeAdapters(kQuillorExe), client, work.path(), own.path());
    ASSERT_TRUE(beside.started());
    // The server gives the client its tunnel address: both run.
    EXPECT_TRUE(beside.waitFor("handleMessage_UpdateChannelConfig: Tunnel IP: 100.127.254.2")) << beside.output();
    EXPECT_TRUE(server->waitFor("TcpChannel::acceptChannel: Client connected: 127.0.0.1")) << server->output();
    beside.signal(SIGTERM);
    EXPECT_EQ(beside.wait(), 0) << beside.output();
    server->signal(SIGTERM);
    EXPECT_EQ(server->wait(), 0) << server->output();
}

// What the configuration file holds cannot write into the log: a value's
// escape sequence and line end are shown escaped, a 900 kB key is cut, and
// a key given twice runs on its last value, with a warning naming it.
TEST_F(QuillorExeTest, ConfigFileCannotWriteIntoTheLog) {
    writeConfigFile(work, "quillor-config.json",
                    R"({"serviceUnitFolder": "/tmp/x\u001b[31mRED\n[ERROR] forged line", ")" +
                        std::string(900000, 'k') + R"(": 1, "tcpBasePort": "x", "tcpBasePort": 15001})");
    auto p = start({"-t", "tcp", "-n", "0"});
    ASSERT_TRUE(p->waitFor(kConsoleReady)) << p->output().substr(0, 4000);
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait(), 0);
    const std::string& out = p->output();
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out.substr(0, 4000);
    EXPECT_EQ(out.find("\n[ERROR] forged line"), std::string::npos) << out.substr(0, 4000);
    EXPECT_NE(out.find("serviceUnitFolder=\"/tmp/x\\u001b[31mRED\\n[ERROR] forged line\""), std::string::npos)
        << out.substr(0, 4000);
    EXPECT_NE(out.find("unknown key \"" + std::string(256, 'k') + "\"... (900000 bytes) ignored"), std::string::npos)
        << out.substr(0, 4000);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LT(line.size(), 1000u) << line.substr(0, 2000);
    EXPECT_NE(out.find("[WARN] Config file quillor-config.json: key \"tcpBasePort\" given more than once: only its "
                       "last value is taken"),
              std::string::npos)
        << out.substr(0, 4000);
    EXPECT_NE(out.find(" tcpBasePort=15001 "), std::string::npos) << out.substr(0, 4000);
}

namespace {

// Whether `text` shows on a terminal as it is: valid UTF-8 (as the base
// library's decoder reads it) whose only control character is the line end.
::testing::AssertionResult inertText(const std::string& text) {
    std::wstring wide;
    if (!ZOKString::ToWString(text, wide))
        return ::testing::AssertionFailure() << "bytes that are no UTF-8 in:\n" << text.substr(0, 4000);
    for (wchar_t c : wide)
        if ((c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F))
            return ::testing::AssertionFailure() << "control character " << static_cast<uint32_t>(c) << " in:\n"
                                                 << text.substr(0, 4000);
    return ::testing::AssertionSuccess();
}

}  // namespace

// Outside text that reaches the log or standard error (a file's bytes that
// are no UTF-8, a configured unit folder, a path, an option's name, the
// environment) shows there escaped: no raw control byte, no byte that is no
// UTF-8, and no value that begins a line of its own.
TEST_F(QuillorExeTest, OutsideTextReachesTheLogAndStandardErrorEscaped) {
    constexpr int kOut = 1, kErr = 2;
    const std::string forged = "\\u001b[31mRED\\n[ERROR] forged line";  // as the JSON file writes it
    const std::string shownForged = "\\u001b[31mRED\\n[ERROR] forged line";
    TestTempDir units;
    const std::string folder = units.file("u\x1b[31mRED\n[ERROR] forged line");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string shownFolder = units.path() + "/u" + shownForged;
    const struct {
        const char* what;
        std::string file;  // the working folder's quillor-config.json, when not empty
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string lockFolder;  // TMPDIR, when not the test's own
        int code;
        std::string shown;
        int where;
    } cases[] = {
        {"the JSON reader's error on the 8-bit CSI",
         "{\"serviceUnitFolder\": \"ok\x9b"
         "31mRED\"}",
         {"-m", "server", "-t", "tcp", "-n", "0"},
         {},
         "",
         1,
         "ill-formed UTF-8 byte; last read: '\"ok\xEF\xBF\xBD'",
         kOut | kErr},
        {"the JSON reader's error on 0xFF",
         "{\"serviceUnitFolder\": \"ok\xff"
         "RED\"}",
         {"-m", "server", "-t", "tcp", "-n", "0"},
         {},
         "",
         1,
         "last read: '\"ok\xEF\xBF\xBD'",
         kOut | kErr},
        {"a unit folder that is not there",
         "{\"serviceUnitFolder\": \"/tmp/x" + forged + "\"}",
         {"-m", "server", "-t", "tcp", "-n", "0", "-s", "install"},
         {},
         "",
         1,
         "QuillorService::install: unit folder /tmp/x" + shownForged + ": No such file or directory",
         kOut | kErr},
        {"a unit folder that is there",
         "{\"serviceUnitFolder\": \"" + units.path() + "/u" + forged + "\"}",
         {"-m", "server", "-t", "tcp", "-n", "0", "-s", "install"},
         {},
         "",
         0,
         "QuillorService::install: unit file " + shownFolder + "/zok-tunnel-service.service written, but ",
         kOut},
        {"a named file that is not there",
         "",
         {"-c", work.file("no\x1b[31m\n[ERROR]where.json"), "-t", "tcp", "-n", "0"},
         {},
         "",
         1,
         "Config file " + work.path() + "/no\\u001b[31m\\n[ERROR]where.json not found (nor ",
         kOut | kErr},
        {"an option no one knows",
         "",
         {"--fo\x1b[31mo\n[ERROR] x"},
         {},
         "",
         1,
         "Unknown arg: fo\\u001b[31mo\\n[ERROR] x",
         kErr},
        {"a device port no one knows",
         "",
         {"-m", "server"},
         {"ZOKHXR5_DEVICE_PORT=sim:a\x1b[31m\nb\x9b"},
         "",
         1,
         "\"sim:a\\u001b[31m\\nb\xEF\xBF\xBD\": bad simulated bus name 'a\\u001b[31m\\nb\xEF\xBF\xBD'",
         kOut | kErr},
        {"a lock folder that is not there",
         "",
         {"-t", "tcp", "-n", "0"},
         {},
         tmp.file("l\x1b[31m\n[ERROR] x"),
         1,
         "TMPDIR: cannot use " + tmp.path() + "/l\\u001b[31m\\n[ERROR] x: No such file or directory",
         kErr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(work.file("quillor-config.json"));
        if (!c.file.empty())
            writeConfigFile(work, "quillor-config.json", c.file);
        TestDaemonProcess::Options options;
        options.separateStderr = true;
        TestDaemonProcess p(kQuillorExe, c.args, work.path(), c.lockFolder.empty() ? tmp.path() : c.lockFolder, c.env,
                            options);
        ASSERT_TRUE(p.started());
        EXPECT_EQ(p.wait(), c.code) << p.output() << p.errorOutput();
        const std::string& out = p.output();
        const std::string& err = p.errorOutput();
        EXPECT_TRUE(inertText(out));
        EXPECT_TRUE(inertText(err));
        EXPECT_EQ(
            (out.find(c.shown) != std::string::npos ? kOut : 0) | (err.find(c.shown) != std::string::npos ? kErr : 0),
            c.where)
            << c.shown << "\n--- standard output:\n"
            << out << "--- standard error:\n"
            << err;
        EXPECT_EQ((out + err).find("\n[ERROR] forged"), std::string::npos);
    }
}

// A card's serial may hold any byte from 1 to 127 but '.': one that holds an
// escape sequence and a line break is shown escaped in the prefix of its
// tunnel's lines, each of which stays one line, and in the line of a standby
// server that finds the card in use.
TEST_F(QuillorExeTest, CardSerialOfControlBytesLeavesEachLineOfItsTunnelOneLine) {
    HXR5SimTestBus bus;
    HXR5SimProfile::Options card;
    card.preset = "mailbox";
    card.serial = "Q\x1b[31m\n[ERROR]";
    ASSERT_EQ(bus.Add(card), 0) << bus.error;
    const std::string exe = testDaemonWithFakeAdapters(kQuillorExe);
    const std::vector<std::string> env = {"ZOKHXR5_DEVICE_PORT=sim:" + bus.name};
    const std::string prefix = "[TibuIP25G_Q\\u001b[31m\\n[ERROR]] ";
    auto p = start({"-m", "server"}, exe, env);
    ASSERT_TRUE(p->waitFor(prefix + "connectChannel: Server Channel connected OK")) << p->output();
    EXPECT_NE(p->output().find(prefix + "TunnelManager initialized OK\n"), std::string::npos) << p->output();
    TestTempDir standbyLocks;
    auto standby = std::make_unique<TestDaemonProcess>(exe, std::vector<std::string>{"-m", "server"}, work.path(),
                                                       standbyLocks.path(), env);
    ASSERT_TRUE(standby->waitFor("HXR5 card TibuIP25G_Q\\u001b[31m\\n[ERROR] is in use by process " +
                                 std::to_string(p->processId()) + ", which holds its mailbox lock"))
        << standby->output();
    standby->signal(SIGTERM);
    EXPECT_EQ(standby->wait(), 0) << standby->output();
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait(), 0) << p->output();
    const struct {
        std::string out;
        int lines;  // at least, of the serial
    } runs[] = {{p->output(), 5}, {standby->output(), 1}};
    for (const auto& [out, lines] : runs) {
        EXPECT_TRUE(inertText(out));
        // Every line that holds the serial's tail holds the whole of it.
        int tunnelLines = 0;
        std::istringstream text(out);
        for (std::string line; std::getline(text, line);) {
            // The serial's "[ERROR]", not a level tag (which stands at 27).
            size_t at = line.find("[ERROR]");
            if (at == 27)
                at = line.find("[ERROR]", at + 1);
            if (at == std::string::npos)
                continue;
            EXPECT_TRUE(line.rfind("20", 0) == 0 && line.find(" [") == 26) << line;
            EXPECT_NE(line.find("Q\\u001b[31m\\n[ERROR]"), std::string::npos) << line;
            ++tunnelLines;
        }
        EXPECT_GE(tunnelLines, lines) << out;
    }
}

// The file's "tcpBasePort" with a fraction runs as its whole part, as the
// file format has it, and says so.
TEST_F(QuillorExeTest, TcpBasePortWithAFractionRunsAsItsWholePartWithAWarning) {
    writeConfigFile(work, "quillor-config.json", R"({"tcpBasePort": 15000.5})");
    auto p = start({"-t", "tcp", "-n", "0"});
    ASSERT_TRUE(p->waitFor(kConsoleReady)) << p->output();
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait(), 0);
    EXPECT_NE(p->output().find("[WARN] Config file quillor-config.json: \"tcpBasePort\" 15000.5 is no whole port "
                               "number: taken as 15000"),
              std::string::npos)
        << p->output();
    EXPECT_NE(p->output().find(" tcpBasePort=15000 "), std::string::npos) << p->output();
}

// A configuration file that another user could have written steers nothing:
// in a folder anyone can write (as /tmp), another user's file, or one others
// may write, found or named with -c (a link followed), stops the start,
// naming the file and what is wrong. (Giving a file away needs root.)
TEST_F(QuillorExeTest, ConfigFileAnotherUserCouldHaveWrittenIsRefused) {
    constexpr uid_t kOtherUser = 65534;
    const bool root = ::geteuid() == 0;
    ASSERT_EQ(::chmod(work.path().c_str(), 01777), 0);
    TestTempDir exeDir;
    const std::string exe = exeDir.file("quillor");
    std::filesystem::copy_file(kQuillorExe, exe);
    TestTempDir elsewhere;
    const std::string theirs = writeConfigFile(elsewhere, "theirs.json", R"({"runAsService": true})");
    if (root) {
        ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    }
    std::filesystem::create_symlink(theirs, work.file("link.json"));
    const std::string otherUser =
        "belongs to user 65534, and root obeys only a file of root's: another user could "
        "have written it (give it to root with chown, or remove it)";
    const std::string changed = "another user could change it (take that right away with chmod go-w)";
    const struct {
        const char* where;  // "work", "beside" or "link"
        mode_t mode;
        bool otherOwner;
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {"work", 0644, true, {}, "Config file quillor-config.json " + otherUser},
        {"work",
         0666,
         false,
         {},
         "Config file quillor-config.json can be written by every user (mode 0666): " + changed},
        {"work",
         0620,
         false,
         {},
         "Config file quillor-config.json can be written by its group (mode 0620): " + changed},
        {"beside", 0644, true, {}, "Config file " + exeDir.file("quillor-config.json") + " " + otherUser},
        {"link", 0644, true, {"-c", "link.json"}, "Config file link.json " + otherUser},
    };
    bool skipped = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.otherOwner && !root) {
            skipped = true;
            continue;
        }
        std::filesystem::remove(work.file("quillor-config.json"));
        std::filesystem::remove(exeDir.file("quillor-config.json"));
        if (c.where != std::string("link")) {
            const std::string path =
                writeConfigFile(c.where == std::string("beside") ? exeDir : work, "quillor-config.json",
                                R"({"runAsService": true, "tcpBasePort": 16000})", c.mode);
            if (c.otherOwner) {
                ASSERT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
            }
        }
        std::vector<std::string> args = {"-m", "server", "-t", "tcp"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        TestDaemonProcess::Options apart;
        apart.separateStderr = true;
        auto p = start(args, exe, {}, apart);
        EXPECT_EQ(p->wait(), 1) << p->output();
        EXPECT_NE(p->errorOutput().find("quillor: " + c.message + "\n"), std::string::npos) << p->errorOutput();
        EXPECT_EQ(p->output().find("Starting quillor systemd service"), std::string::npos) << p->output();
        EXPECT_EQ(p->output().find("Settings: "), std::string::npos) << p->output();
        EXPECT_FALSE(lockExists());
    }
    // The same file of the user that runs quillor, writable by it alone, is obeyed.
    std::filesystem::remove(work.file("quillor-config.json"));
    writeConfigFile(work, "quillor-config.json", R"({"tcpBasePort": 16000})", 0644);
    auto p = start({"-m", "server", "-t", "tcp", "-n", "0"}, exe);
    ASSERT_TRUE(p->waitFor(kConsoleReady)) << p->output();
    p->signal(SIGTERM);
    EXPECT_EQ(p->wait(), 0);
    EXPECT_NE(p->output().find(" tcpBasePort=16000 "), std::string::npos) << p->output();
    if (skipped)
        GTEST_SKIP() << "the cases of another user's file need root (to give a file away)";
}

// A stop signal that comes once the program's own code runs but before main
// has put its handler in place waits for the handler: the run ends in order,
// not killed by the signal. Sent from the initialiser of a library loaded
// first (before main and the program's own initialisers), and from outside
// while that initialiser holds the program stopped: SIGTERM is blocked there,
// and not yet caught.
TEST_F(QuillorExeTest, StopSignalBeforeTheHandlerIsInPlaceWaitsForIt) {
    const std::vector<std::string> server = {"-t", "tcp", "-n", "0"};
    const std::string preload = std::string("LD_PRELOAD=") + QUILLOR_STOP_AT_START_PRELOAD;
    for (const bool fromOutside : {false, true}) {
        SCOPED_TRACE(fromOutside ? "from outside, the program held before main" : "from an initialiser");
        std::vector<std::string> env = {preload};
        if (fromOutside)
            env.push_back("STOP_AT_START_HOLD=1");
        auto p = start(server, kQuillorExe, env);
        if (fromOutside) {
            ASSERT_TRUE(ZOKWaitUntil([&] { return stoppedQuillor(p->processId()); })) << p->output();
            const TermDisposition held = termDisposition(p->processId());
            EXPECT_TRUE(held.blocked) << "SIGTERM waits from the program's first own code on";
            EXPECT_FALSE(held.caught) << "before main's handler is in place";
            p->signal(SIGTERM);
            p->signal(SIGCONT);
        }
        EXPECT_EQ(p->wait(), 0) << "(-1: killed by the signal)\n" << p->output();
        EXPECT_NE(p->output().find("Ctrl-C handled..."), std::string::npos) << p->output();
        EXPECT_NE(p->output().find("goodbye! -_~\n"), std::string::npos) << p->output();
        EXPECT_FALSE(lockExists());
    }
}

// A file named with -c that is not there is read by its file name beside the
// executable, with a warning that names both. One that is there neither, a
// link loop (named as a loop, not as missing) and a file that goes on past a
// NUL byte stop the start, naming the file.
TEST_F(QuillorExeTest, NamedConfigFileThatIsNotThereIsLoopedOrHasANul) {
    TestTempDir exeDir;
    const std::string exe = exeDir.file("quillor");
    std::filesystem::copy_file(kQuillorExe, exe);
    writeConfigFile(exeDir, "x.json", R"({"tcpBasePort": 16004})");
    {
        auto p = start({"-t", "tcp", "-n", "0", "-c", "/nonexistent/dir/x.json"}, exe);
        ASSERT_TRUE(p->waitFor(kConsoleReady)) << p->output();
        p->signal(SIGTERM);
        EXPECT_EQ(p->wait(), 0) << p->output();
        EXPECT_NE(p->output().find("[WARN] Config file /nonexistent/dir/x.json not found: reading " +
                                   exeDir.file("x.json") + " beside the executable instead\n"),
                  std::string::npos)
            << p->output();
        EXPECT_NE(p->output().find(" tcpBasePort=16004 "), std::string::npos) << p->output();
    }

    std::filesystem::create_symlink("loop-b.json", work.file("loop-a.json"));
    std::filesystem::create_symlink("loop-a.json", work.file("loop-b.json"));
    std::filesystem::create_symlink("self.json", exeDir.file("self.json"));
    const std::string withNul = std::string(R"({"tcpBasePort": 16005})") + '\0' + "junk";
    writeConfigFile(work, "nul.json", withNul);
    const struct {
        std::vector<std::string> config;
        bool defaultFile;  // the file is the default one in the working folder
        std::string message;
    } cases[] = {
        {{"-c", "/nonexistent/dir/y.json"},
         false,
         "Config file /nonexistent/dir/y.json not found (nor " + exeDir.file("y.json") + ")"},
        {{"-c", "loop-a.json"},
         false,
         "Config file loop-a.json is a loop of symbolic links: Too many levels of "
         "symbolic links"},
        {{"-c", "/nonexistent/dir/self.json"},
         false,
         "Config file " + exeDir.file("self.json") + " is a loop of symbolic links"},
        {{"-c", "nul.json"}, false, "Config file nul.json is not valid JSON: a NUL byte at offset 22"},
        {{}, true, "Config file quillor-config.json is not valid JSON: a NUL byte at offset 22"},
    };
    TestDaemonProcess::Options apart;
    apart.separateStderr = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::filesystem::remove(work.file("quillor-config.json"));
        if (c.defaultFile)
            writeConfigFile(work, "quillor-config.json", withNul);
        std::vector<std::string> args = {"-t", "tcp", "-n", "0"};
        args.insert(args.end(), c.config.begin(), c.config.end());
        auto p = start(args, exe, {}, apart);
        EXPECT_EQ(p->wait(), 1) << p->output() << p->errorOutput();
        EXPECT_NE(p->errorOutput().find("quillor: " + c.message), std::string::npos) << p->errorOutput();
        EXPECT_EQ(p->output().find("Settings: "), std::string::npos) << p->output();
        if (c.message.find("loop") != std::string::npos) {
            EXPECT_EQ(p->output().find("not found"), std::string::npos) << p->output();
        }
        EXPECT_FALSE(lockExists());
    }
}

// Standard error carries the kinds of line the README names, and no other:
// the reasons of a failed start after "quillor: ", the parser's "Unknown arg",
// a TCP channel's error report (the step, a colon, the system's error text),
// the lock folder's "Failed to get temp directory on Linux." with its reason,
// and the adapter library's own lines.
// A client whose server does not answer its first connect (the server's
// queue of connections is full: the handshake's packets are dropped) stops
// once the connect's time is over, with exit code 1, and says where it tried
// and why as a refused one does; its reasons on standard error are those of
// the failed connect and nothing of a tunnel that ran.
TEST_F(QuillorExeTest, AClientWhoseServerDoesNotAnswerStopsWhenItsConnectTimesOut) {
    UnansweringServer unanswering;
    ASSERT_TRUE(unanswering.ready);
    const uint16_t port = unanswering.port;
    TestDaemonProcess::Options apart;
    apart.separateStderr = true;
    auto p = start({"-m", "client", "-t", "tcp", "-a", "127.0.0.1", "-p", std::to_string(port)},
                   testDaemonWithFakeAdapters(kQuillorExe), {}, apart);
    EXPECT_EQ(p->wait(), 1) << p->output() << p->errorOutput();
    const std::string reason = "TcpChannel::initClient: cannot connect to the quillor server 127.0.0.1 port " +
                               std::to_string(port) + ": Connection timed out";
    EXPECT_NE(p->output().find("[ERROR] " + reason + "\n"), std::string::npos) << p->output();
    std::vector<std::string> reasons;
    std::istringstream lines(p->errorOutput());
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("quillor: ", 0) == 0)
            reasons.push_back(line);
    EXPECT_EQ(reasons, (std::vector<std::string>{"quillor: " + reason, "quillor: Error initializing TunnelManager!",
                                                 "quillor: Cannot initialize Application"}))
        << p->errorOutput();
    EXPECT_NE(p->errorOutput().find("TcpChannel::initClient connect error: Connection timed out\n"), std::string::npos)
        << p->errorOutput();
    EXPECT_FALSE(lockExists());
}

TEST_F(QuillorExeTest, StandardErrorCarriesOnlyTheKindsOfLineTheReadmeNames) {
    const std::regex kinds[] = {
        std::regex("quillor: .+"),
        std::regex("Unknown arg: .+"),
        std::regex("TcpChannel::\\w+.*: .+"),
        std::regex("Failed to get temp directory on Linux\\."),
        std::regex("LockFile::tempDirectory: .+"),
        std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{4} \\[[-+!]\\] .*"),
    };
    const std::string port = std::to_string(freePort());
    // One quillor holds the test's lock folder; the others get one of their own.
    auto holder = start({"-t", "tcp", "-n", "0"});
    ASSERT_TRUE(holder->waitFor(kConsoleReady)) << holder->output();
    TestTempDir own;
    ASSERT_EQ(::chmod(own.path().c_str(), 0700), 0);
    writeConfigFile(work, "bad.json", "{\"tcpBasePort\": 16000,");
    const struct {
        std::vector<std::string> args;
        std::string lockFolder;  // TMPDIR
        std::string line;        // a line standard error has
    } cases[] = {
        {{"--bogus"}, own.path(), "Unknown arg: bogus"},
        {{"-m", "clinet"}, own.path(), "quillor: --mode: \"clinet\" is neither server nor client"},
        {{"tcp", "client", "127.0.0.1", "9999999999"},
         own.path(),
         "quillor: Base port \"9999999999\" is outside 1..65535"},
        {{"-m", "client", "-t", "tcp", "-a", "127.0.0.1", "-p", port},
         own.path(),
         "TcpChannel::initClient connect error: Connection refused"},
        {{"-t", "tcp", "-n", "0"}, work.file("no-such-folder"), "Failed to get temp directory on Linux."},
        {{"-t", "tcp", "-n", "0"}, tmp.path(), "quillor: Another quillor runs with the lock file"},
        {{"-t", "tcp", "-n", "0", "-c", "bad.json"}, own.path(), "quillor: Config file bad.json is not valid JSON"},
    };
    TestDaemonProcess::Options apart;
    apart.separateStderr = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        TestDaemonProcess p(testDaemonWithFakeAdapters(kQuillorExe), c.args, work.path(), c.lockFolder, {}, apart);
        ASSERT_TRUE(p.started());
        EXPECT_EQ(p.wait(), 1) << p.output() << p.errorOutput();
        EXPECT_NE(p.errorOutput().find(c.line), std::string::npos) << p.errorOutput();
        std::istringstream lines(p.errorOutput());
        for (std::string line; std::getline(lines, line);) {
            const bool known = std::any_of(std::begin(kinds), std::end(kinds),
                                           [&](const std::regex& kind) { return std::regex_match(line, kind); });
            EXPECT_TRUE(known) << "a line of no kind the README names: " << line;
        }
    }
    holder->signal(SIGTERM);
    EXPECT_EQ(holder->wait(), 0);
}

// The running instance holds its lock folder too: its lock file removed, or
// replaced with a stale one, by hand lets no second instance start beside it.
TEST_F(QuillorExeTest, LockFileRemovedOrReplacedByHandLetsNoSecondInstanceStart) {
    const std::vector<std::string> server = {"-t", "tcp", "-n", "0"};
    auto first = start(server);
    ASSERT_TRUE(first->waitFor(kConsoleReady)) << first->output();
    for (const char* stale : {static_cast<const char*>(nullptr), "999999999"}) {
        SCOPED_TRACE(stale != nullptr ? stale : "removed");
        std::filesystem::remove(tmp.file(kLockName));
        if (stale != nullptr)
            tmp.write(kLockName, stale);
        auto second = start(server);
        EXPECT_EQ(second->wait(), 1) << second->output();
        EXPECT_NE(second->output().find("Existing quillor process running with lockfile!\n"), std::string::npos)
            << second->output();
        EXPECT_EQ(second->output().find("Server::init"), std::string::npos) << second->output();
        EXPECT_EQ(lockExists(), stale != nullptr);
    }
    first->signal(SIGTERM);
    EXPECT_EQ(first->wait(), 0) << first->output();
    // Its holder gone, the file left there is stale and the next start runs.
    auto next = start(server);
    ASSERT_TRUE(next->waitFor(kConsoleReady)) << next->output();
    EXPECT_NE(next->output().find("Stale lockfile found!"), std::string::npos) << next->output();
    next->signal(SIGTERM);
    EXPECT_EQ(next->wait(), 0) << next->output();
}

#endif  // QUILLOR_EXE
