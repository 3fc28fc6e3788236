/*
 * Checks the daemon's start-up decisions one by one, without running `main`: names are parsed, a
 * command line is merged into settings, the cards' port is chosen and the adapter check is asked.
 * Most tests walk a table of cases and label each failure with its input. The option test follows
 * start-up's path, where options are registered, the parser reads the arguments, and
 * `applyOptions` then writes to the settings. The port test changes the process-wide default port
 * and has to put it back before it ends.
 */
#include "quillor_daemon.h"

#include <gtest/gtest.h>

#include <vector>

#include "hxr5_device_port.h"
#include "zok_command_line_parser.h"

TEST(QuillorDaemonTest, LogBackendNames) {
    // The near misses matter as much as the names: "Zok" and "Console" pin the exact case, and "3"
    // shows that a number outside the known ones falls back to 0 instead of being passed through.
    const std::pair<const char*, int32_t> cases[] = {
        {"1", 1},       {"zokdebug", 1}, {"zok", 1}, {"ZOK", 1}, {"2", 2}, {"windebug", 2},
        {"console", 0}, {"Console", 0},  {"Zok", 0}, {"", 0},    {"3", 0},
    };
    for (const auto& [text, backend] : cases)
        EXPECT_EQ(QuillorDaemon::parseLogBackend(text), backend) << text;
}

TEST(QuillorDaemonTest, LogLevelNames) {
    // The numbers pin the enumerators' values, so reordering `LogLevel` fails here. 8 is the
    // fallback: "console" names a log backend, not a level, and lands there with "Info" and the
    // empty string.
    const std::pair<const char*, int> cases[] = {
        {"info", 0}, {"warn", 1},  {"error", 2},   {"fatal", 3}, {"debug", 4}, {"pass", 5},
        {"fail", 6}, {"trace", 7}, {"console", 8}, {"Info", 8},  {"", 8},
    };
    for (const auto& [text, level] : cases)
        EXPECT_EQ(static_cast<int>(QuillorDaemon::parseLogLevel(text)), level) << text;
}

TEST(QuillorDaemonTest, NamedOptions) {
    struct Case {
        std::vector<const char*> args;
        bool serviceBefore;  // as a configuration file may have set it
        // Expected result of `applyOptions`, and also whether `error` must stay empty.
        bool applied;
        bool service;
        uint32_t connections;
        int32_t port;
        const char* error;  // part of the reason when not applied
    };
    // Without `-s` the earlier service setting survives, while `-s no` clears it. Numbers take a
    // base prefix: "0x10" gives 16 and "017", read as octal, gives 15. A refused line leaves the
    // settings alone: the client case asks for 3 connections, yet 1 remains.
    const Case cases[] = {
        {{"quillor", "-s", "install"}, false, true, true, 1, 15000, ""},
        {{"quillor", "--service=uninstall"}, false, true, true, 1, 15000, ""},
        {{"quillor", "-s", "no"}, true, true, false, 1, 15000, ""},
        {{"quillor", "-n", "0x10", "-p", "017"}, true, true, true, 16, 15, ""},
        {{"quillor", "-n", "junk"}, false, false, false, 1, 15000, "--connections: \"junk\" is not a number"},
        {{"quillor", "-m", "client", "-n", "3"}, false, false, false, 1, 15000, "Client mode needs the address"},
    };
    for (const Case& c : cases) {
        // Copied into strings because a vector of `const char*` would be printed with its pointer
        // values.
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
        // The parser's built-in help and usage options are turned off because `addOptions`
        // registers its own.
        ZOKCommandLineParser parser(ZOKCommandLineParser::kNoHelpOption | ZOKCommandLineParser::kNoUsageOption |
                                    ZOKCommandLineParser::kStrict);
        QuillorDaemon::addOptions(parser);
        ASSERT_TRUE(parser.Parse(static_cast<int>(c.args.size()), c.args.data()));
        QuillorSettings s;
        s.runAsService = c.serviceBefore;
        std::string error;
        EXPECT_EQ(applyOptions(s, parser, error), c.applied);
        EXPECT_EQ(error.empty(), c.applied) << error;
        // An applied case has an empty `c.error`, which `find` locates at position 0, so this line
        // checks only the refused ones.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(s.runAsService, c.service);
        EXPECT_EQ(s.connections, c.connections);
        EXPECT_EQ(s.tcpBasePort, c.port);
    }
}

// Start-up makes the cards' port, the one ZOKHXR5_DEVICE_PORT chooses as the
// process default, only for the application that opens cards.
TEST(QuillorDaemonTest, TheDevicePortIsMadeForTheMailboxServerOnly) {
    std::string error;
    const std::shared_ptr<HXR5DevicePort> chosen = HXR5DevicePort::Create("none", error);
    ASSERT_TRUE(chosen) << error;
    // From here on a default port exists, so the null results below come from the mode and
    // protocol, not from a lack of a port.
    HXR5DevicePort::SetDefault(chosen);
    QuillorSettings settings;
    settings.mode = AppMode::SERVER;
    settings.protocol = ChannelProtocol::MAILBOX;
    EXPECT_EQ(QuillorDaemon::makeDevicePort(settings, error), chosen);
    EXPECT_EQ(error, "");
    settings.protocol = ChannelProtocol::TCP;
    EXPECT_EQ(QuillorDaemon::makeDevicePort(settings, error), nullptr);
    EXPECT_EQ(error, "");
    settings.mode = AppMode::CLIENT;
    EXPECT_EQ(QuillorDaemon::makeDevicePort(settings, error), nullptr);
    EXPECT_EQ(error, "");
    // The default outlives the test, so it is cleared for whatever runs next in the process. The
    // checks above are EXPECTs, which let a failing run still get here.
    HXR5DevicePort::SetDefault(nullptr);
}

// Start-up asks the adapter's factory whether adapters can be made, for what
// makes tunnels only, and a refusal stops the start with the factory's reason.
TEST(QuillorDaemonTest, TheAdaptersAreCheckedThroughTheFactories) {
    std::vector<AppMode> asked;
    // The check refuses every time, so an empty result below can only mean it was not consulted.
    // It captures `asked` by reference to record each call.
    TunnelFactories factories{nullptr, nullptr, [&](const QuillorSettings& s) {
                                  asked.push_back(s.mode);
                                  return std::string("no right to make adapters");
                              }};
    struct Case {
        const char* what;
        AppMode mode;
        ChannelProtocol protocol;
        uint32_t connections;
        bool service;
        const char* action;
        bool checked;
    };
    const Case cases[] = {
        {"a TCP client", AppMode::CLIENT, ChannelProtocol::TCP, 1, false, "", true},
        {"a TCP server", AppMode::SERVER, ChannelProtocol::TCP, 2, false, "", true},
        {"a mailbox server", AppMode::SERVER, ChannelProtocol::MAILBOX, 1, false, "", true},
        {"the service run", AppMode::SERVER, ChannelProtocol::TCP, 1, true, "on", true},
        {"a TCP server without connections", AppMode::SERVER, ChannelProtocol::TCP, 0, false, "", false},
        {"installing the service", AppMode::SERVER, ChannelProtocol::TCP, 1, true, "install", false},
        {"removing the service", AppMode::SERVER, ChannelProtocol::TCP, 1, true, "uninstall", false},
        {"an invalid protocol", AppMode::SERVER, ChannelProtocol::INVALID, 1, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QuillorSettings s;
        s.mode = c.mode;
        s.protocol = c.protocol;
        s.connections = c.connections;
        s.runAsService = c.service;
        // The list is shared by all cases; without this, calls from earlier rows would be counted
        // again.
        asked.clear();
        const std::string error = QuillorDaemon::checkAdapters(s, c.action, factories);
        // Comparing whole lists also catches a second call: a checked case must ask exactly once,
        // with its own mode.
        EXPECT_EQ(asked, c.checked ? std::vector<AppMode>{c.mode} : std::vector<AppMode>{});
        EXPECT_EQ(error, c.checked ? "Cannot make the tunnel's network adapter: no right to make adapters" : "");
    }
    // Factories without a check have nothing checked.
    EXPECT_EQ(QuillorDaemon::checkAdapters(QuillorSettings(), "", TunnelFactories{}), "");
}
