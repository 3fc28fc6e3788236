/*
 * Exercises the settings layers one at a time: the defaults, the JSON file, the positional words
 * and the named options, then validate() and channelSettings() on the merged result. The loops
 * that load or apply settings build a new QuillorSettings for each row, so a field the input does
 * not reach must still show its default. File rows pass through writeConfig into a temporary
 * folder, and option rows through applyArgs, which runs a real parser before applyOptions.
 * Refusals are checked twice, by the error text and by what was or was not stored. Warnings are
 * read from captured log output, which is process-wide state and has to be put back.
 */
#include "quillor_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "log_capture_test_support.h"
#include "logger.h"
#include "temp_dir_test_support.h"
#include "zok_command_line_parser.h"
#include "zok_file.h"

namespace {

// A configuration file only its owner may write, whatever the umask.
std::string writeConfig(const TestTempDir& dir, const std::string& name, const std::string& text) {
    const std::string path = dir.write(name, text);
    // With no perm_options given, the call replaces the mode instead of adding to it. Under umask
    // 0002 a new file would be 0664, and this makes it 0644. Without the step the loader could
    // refuse the file as one another user may have written, and the tests would depend on the
    // machine's umask.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    return path;
}

// applyOptions on a command line of the daemon's kind of options.
bool applyArgs(QuillorSettings& settings, std::vector<const char*> args, std::string& error) {
    ZOKCommandLineParser parser(ZOKCommandLineParser::kNoHelpOption | ZOKCommandLineParser::kNoUsageOption);
    // Only these names are registered, so a case that uses another option needs its name added
    // here. applyOptions reads its values from this parser.
    for (const char* name : {"port", "subnet-mask", "mailbox-timeout", "tunnel-ip"}) {
        ZOKCommandLineOption option({name}, "", "");
        option.SetValueKind(ZOKCommandLineOption::ValueKind::kRequired);
        parser.AddOption(option);
    }
    // Takes the place of argv[0], so {"--port", "70000"} is parsed with a count of 3. `args` is a
    // copy, so the caller's table row stays unchanged.
    args.insert(args.begin(), "quillor");
    // A parser failure gets a text of its own, so that a row expecting a refusal by applyOptions
    // cannot pass merely because the command line was never parsed.
    if (!parser.Parse(static_cast<int>(args.size()), args.data())) {
        error = "the parser refused the arguments";
        return false;
    }
    return applyOptions(settings, parser, error);
}

}  // namespace

TEST(QuillorSettingsTest, Defaults) {
    const QuillorSettings s;
    EXPECT_EQ(s.protocol, ChannelProtocol::MAILBOX);
    EXPECT_EQ(s.cardId, "");
    EXPECT_EQ(s.mode, AppMode::SERVER);
    EXPECT_EQ(s.connections, 1u);
    EXPECT_EQ(s.mailboxOffset, 0x400000u);
    EXPECT_EQ(s.mailboxTimeoutMs, 250u);
    EXPECT_EQ(s.mailboxDelayUs, 0u);
    EXPECT_EQ(s.tcpBasePort, 15000);
    EXPECT_EQ(s.channelPort, 15000);
    EXPECT_FALSE(s.runAsService);
    EXPECT_FALSE(s.showStats);
    EXPECT_EQ(s.baseTunnelIp.toString(), "100.127.254.0");
    EXPECT_EQ(s.serverAddress.toString(), "0.0.0.0");
    EXPECT_EQ(s.subnetMask.toString(), "255.255.255.252");
    EXPECT_EQ(protocolName(ChannelProtocol::TCP), "TCP");
    EXPECT_EQ(protocolName(ChannelProtocol::MAILBOX), "MAILBOX");
    // The cast is well defined because the enum has a fixed underlying type, int32_t. It shows
    // that a value outside the enumerators still gets a name.
    EXPECT_EQ(protocolName(static_cast<ChannelProtocol>(7)), "INVALID");
}

TEST(QuillorSettingsTest, ConfigFileValues) {
    struct Case {
        const char* json;
        // Kept apart from `failed` because loadConfigFile can also return false without an error,
        // for a default file that is absent. In these rows the two are opposites.
        bool loaded;
        bool failed;  // an error names the file
        int32_t port;
        const char* tunnelIp;
        const char* mask;
        bool service;
    };
    const Case cases[] = {
        {R"({"tcpBasePort": 16000.9})", true, false, 16000, "100.127.254.0", "255.255.255.252", false},
        {R"({"tcpBasePort": true})", true, false, 1, "100.127.254.0", "255.255.255.252", false},
        {R"({"subnetMask": "255.255.0.0"})", true, false, 15000, "100.127.254.0", "255.255.0.0", false},
        {R"({"runAsService": true, "other": [1, 2]})", true, false, 15000, "100.127.254.0", "255.255.255.252", true},
        // Faults: a clear error, no exception, the keys before the bad one applied.
        {R"({"baseTunnelIp": "10.0.0.0", "runAsService": "yes"})", false, true, 15000, "10.0.0.0", "255.255.255.252",
         false},
        {R"({"tcpBasePort": "15000"})", false, true, 15000, "100.127.254.0", "255.255.255.252", false},
        {R"({"baseTunnelIp": 5})", false, true, 15000, "100.127.254.0", "255.255.255.252", false},
        {R"({"baseTunnelIp": "10.300.0.0"})", false, true, 15000, "100.127.254.0", "255.255.255.252", false},
        {R"({"baseTunnelIp": "no address"})", false, true, 15000, "100.127.254.0", "255.255.255.252", false},
        {R"({"subnetMask": "255.255.255"})", false, true, 15000, "100.127.254.0", "255.255.255.252", false},
        {R"([1, 2, 3])", false, true, 15000, "100.127.254.0", "255.255.255.252", false},
        {R"("text")", false, true, 15000, "100.127.254.0", "255.255.255.252", false},
        {R"({"tcpBasePort": 1e12})", false, true, 15000, "100.127.254.0", "255.255.255.252", false},
        {R"({"tcpBasePort": 15000,)", false, true, 15000, "100.127.254.0", "255.255.255.252", false},
        {R"({"tcpBasePort": 1 /* comment */})", false, true, 15000, "100.127.254.0", "255.255.255.252", false},
        {"", false, true, 15000, "100.127.254.0", "255.255.255.252", false},
    };
    TestTempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The same name is used for each row, so a row relies on the write replacing the previous
        // row's text.
        const std::string path = writeConfig(dir, "config.json", c.json);
        QuillorSettings s;
        std::string error;
        EXPECT_EQ(s.loadConfigFile(path, error), c.loaded);
        EXPECT_EQ(!error.empty(), c.failed) << error;
        if (c.failed) {
            // The path has to be in the message whatever the fault, since the value alone would
            // not tell the user which file to correct.
            EXPECT_NE(error.find(path), std::string::npos) << error;
        }
        // The fields are checked after a failed load as well, which pins down how much of a
        // refused file takes effect.
        EXPECT_EQ(s.tcpBasePort, c.port);
        EXPECT_EQ(s.baseTunnelIp.toString(), c.tunnelIp);
        EXPECT_EQ(s.subnetMask.toString(), c.mask);
        EXPECT_EQ(s.runAsService, c.service);
    }
}

// The default name is also looked for beside the executable, so this needs both the working folder
// and the test binary's folder to be without a quillor-config.json.
TEST(QuillorSettingsTest, MissingConfigFileKeepsDefaultsOnlyWhenNotNamed) {
    TestTempDir dir;
    QuillorSettings s;
    std::string error;
    // The default file may be missing (the test's working folder has none).
    EXPECT_FALSE(s.loadConfigFile("", error));
    // False with an empty error is how a caller tells an absent default file, which it may pass
    // over, from a failure that has to stop the start.
    EXPECT_EQ(error, "");
    EXPECT_EQ(s.tcpBasePort, 15000);
    // A file named with -c must be there.
    const std::string named = dir.file("none/quillor-test-absent.json");
    // The folder "none" is not created, and the file name is unusual on purpose: the fallback
    // searches for that name beside the executable and must not find it there either.
    EXPECT_FALSE(s.loadConfigFile(named, error));
    EXPECT_NE(error.find("Config file " + named + " not found"), std::string::npos) << error;
    EXPECT_EQ(s.tcpBasePort, 15000);
}

TEST(QuillorSettingsTest, UnknownConfigKeyIsNamedInAWarning) {
    TestTempDir dir;
    std::ostringstream captured;
    // The stream buffer is swapped for the whole process, so anything written to std::cout until
    // the swap back lands in `captured`.
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    const LogLevel level = Logger::getLevel();
    // The level is raised to Fatal while "[WARN]" is still expected below. The test thereby
    // requires the unknown-key warning to come out whatever level is set.
    Logger::setLevel(LogLevel::Fatal);
    QuillorSettings s;
    std::string error;
    const bool loaded =
        s.loadConfigFile(writeConfig(dir, "c.json", R"({"tcpPort": 16000, "tcpBasePort": 16001})"), error);
    Logger::setLevel(level);
    // Done before the checks: `captured` ends with this function, and std::cout must not be left
    // pointing at its buffer. For the same reason the result is held in `loaded` instead of being
    // checked during the capture.
    std::cout.rdbuf(saved);
    EXPECT_TRUE(loaded) << error;
    EXPECT_EQ(s.tcpBasePort, 16001);
    EXPECT_NE(captured.str().find("[WARN]"), std::string::npos) << captured.str();
    EXPECT_NE(captured.str().find("unknown key \"tcpPort\" ignored"), std::string::npos) << captured.str();
    // The other half of the rule: a key that is known must not be reported along with the unknown
    // one.
    EXPECT_EQ(captured.str().find("unknown key \"tcpBasePort\""), std::string::npos) << captured.str();
}

TEST(QuillorSettingsTest, PositionalArguments) {
    struct Case {
        std::vector<const char*> args;
        bool applied;
        ChannelProtocol protocol;
        AppMode mode;
        uint32_t connections;
        const char* server;
        int32_t port;
        bool failed;
    };
    const Case cases[] = {
        {{"quillor", "TCP", "SRV", "3"}, true, ChannelProtocol::TCP, AppMode::SERVER, 3, "0.0.0.0", 15000, false},
        {{"quillor", "mb", "0", "2"}, true, ChannelProtocol::MAILBOX, AppMode::SERVER, 2, "0.0.0.0", 15000, false},
        {{"quillor", "udp", "server", "3"},
         false,
         ChannelProtocol::INVALID,
         AppMode::SERVER,
         1,
         "0.0.0.0",
         15000,
         true},
        {{"quillor", "tcp", "server", "3x"}, false, ChannelProtocol::TCP, AppMode::SERVER, 1, "0.0.0.0", 15000, true},
        {{"quillor", "tcp", "client", "10.0.0.2", "port"},
         false,
         ChannelProtocol::TCP,
         AppMode::CLIENT,
         1,
         "10.0.0.2",
         15000,
         true},
        {{"quillor", "tcp", "client", "notahost"},
         false,
         ChannelProtocol::TCP,
         AppMode::CLIENT,
         1,
         "0.0.0.0",
         15000,
         true},
        {{"quillor", "tcp", "client", "10.0.0.2", "16000"},
         true,
         ChannelProtocol::TCP,
         AppMode::CLIENT,
         1,
         "10.0.0.2",
         16000,
         false},
        // A port outside 1..65535 is refused, not run with.
        {{"quillor", "tcp", "client", "10.0.0.2", "70000"},
         false,
         ChannelProtocol::TCP,
         AppMode::CLIENT,
         1,
         "10.0.0.2",
         15000,
         true},
        // Without the port the base port stays; nothing past the arguments is read.
        {{"quillor", "tcp", "client", "10.0.0.2"},
         true,
         ChannelProtocol::TCP,
         AppMode::CLIENT,
         1,
         "10.0.0.2",
         15000,
         false},
        {{"quillor", "tcp", "client", "10.0.0.256"},
         false,
         ChannelProtocol::TCP,
         AppMode::CLIENT,
         1,
         "0.0.0.0",
         15000,
         true},
        {{"quillor", "tcp", "server"}, false, ChannelProtocol::MAILBOX, AppMode::SERVER, 1, "0.0.0.0", 15000, false},
        {{"quillor", "tcp", "server", "-3"},
         false,
         ChannelProtocol::MAILBOX,
         AppMode::SERVER,
         1,
         "0.0.0.0",
         15000,
         false},
    };
    for (const Case& c : cases) {
        // Converted to strings first, because printing a vector of char pointers would add their
        // addresses to the trace.
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
        QuillorSettings s;
        std::string error;
        // Unlike the argv of main, the vector has no null pointer after its last element, so the
        // function must go by the count alone.
        EXPECT_EQ(applyPositionalArgs(s, static_cast<int>(c.args.size()), c.args.data(), error), c.applied);
        // Separates "this form does not apply" from "applied and refused", which both return
        // false.
        EXPECT_EQ(!error.empty(), c.failed) << error;
        EXPECT_EQ(s.protocol, c.protocol);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.connections, c.connections);
        EXPECT_EQ(s.serverAddress.toString(), c.server);
        EXPECT_EQ(s.tcpBasePort, c.port);
    }
}

TEST(QuillorSettingsTest, StringToInt) {
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // -7x" gives -7. A number past 32 bits gives 0, not the nearest limit. A caller therefore
    // cannot tell a written "0" from a failure by the result.
    const std::pair<const char*, int> cases[] = {
        {"42", 42}, {"  -7x", -7}, {"abc", 0}, {"", 0}, {"99999999999", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(stringToInt(text), value) << text;
}

TEST(QuillorSettingsTest, ValidatePorts) {
    struct Case {
        ChannelProtocol protocol;
        AppMode mode;
        int32_t port;
        uint32_t connections;
        bool valid;
    };
    // The last server port is base + connections - 1: 65530 with 6 ends at 65535 and passes, with
    // 7 it would be 65536. 1 + 0xFFFFFFFF wraps to 0 in 32-bit unsigned arithmetic, so that row
    // fails if the sum is made too narrow. A client opens no counted ports, hence 9 connections at
    // 65535 pass, while the base port's own range is checked even for the mailbox.
    const Case cases[] = {
        {ChannelProtocol::TCP, AppMode::SERVER, 15000, 1, true},
        {ChannelProtocol::TCP, AppMode::SERVER, 65535, 1, true},
        {ChannelProtocol::TCP, AppMode::SERVER, 65535, 2, false},
        {ChannelProtocol::TCP, AppMode::SERVER, 65530, 6, true},
        {ChannelProtocol::TCP, AppMode::SERVER, 65530, 7, false},
        {ChannelProtocol::TCP, AppMode::SERVER, 1, 0xFFFFFFFFu, false},
        {ChannelProtocol::TCP, AppMode::SERVER, 0, 1, false},
        {ChannelProtocol::TCP, AppMode::CLIENT, 65536, 1, false},
        {ChannelProtocol::TCP, AppMode::CLIENT, 65535, 9, true},
        {ChannelProtocol::MAILBOX, AppMode::SERVER, -1, 1, false},
    };
    for (const Case& c : cases) {
        QuillorSettings s;
        // The fields are set directly, because the named options already refuse a port such as 0
        // and would keep it from reaching validate().
        s.protocol = c.protocol;
        s.mode = c.mode;
        s.tcpBasePort = c.port;
        s.connections = c.connections;
        EXPECT_EQ(s.validate().empty(), c.valid) << c.port << " + " << c.connections << ": " << s.validate();
    }
}

// A key or a value of the file reaches the log and the error texts as a
// quoted text: its control characters escaped, so that it neither colours the
// log nor begins a line of its own, and cut after 256 bytes, its length said;
// what is no UTF-8 is replaced.
TEST(QuillorSettingsTest, ConfigKeysAndValuesAreShownEscapedAndCut) {
    // The decoded value, with a real escape character and a real line break. The first row holds
    // the same text in JSON escapes, and the end of the test compares the stored field with this.
    const std::string forged = "/tmp/x\x1b[31mRED\n[ERROR] forged line";
    // Large enough to show an uncut value at once, yet below the 1048576 bytes of
    // kMaxConfigFileBytes. A larger text would be refused for its size before any key was read.
    const std::string large(900000, 'a');
    // The closing quote comes right after the 256 bytes kept; the dots and the full length stand
    // outside it, so they cannot be taken for part of the value.
    const std::string cut = "\"" + std::string(256, 'a') + "\"... (900000 bytes)";
    // The "ok\x9b" literal is split because a hex escape takes in all hex digits that follow, and
    // "31" would become part of it. The bytes EF BF BD are U+FFFD in UTF-8, which replaces the
    // invalid byte. The last row asks only for "(900", which leaves open the exact length of the
    // text the reader quotes.
    const struct {
        std::string json;
        bool loaded;
        std::string shown;  // in the log, or in the error when the file is refused
    } cases[] = {
        {R"({"serviceUnitFolder": "/tmp/x\u001b[31mRED\n[ERROR] forged line"})", true,
         "serviceUnitFolder=\"/tmp/x\\u001b[31mRED\\n[ERROR] forged line\""},
        {R"({"serviceUnitFolder": ")" + large + R"("})", true, "serviceUnitFolder=" + cut},
        {R"({")" + large + R"(": 1})", true, "unknown key " + cut + " ignored"},
        {R"({"x\u001b[31m\n[ERROR] forged": 1})", true, "unknown key \"x\\u001b[31m\\n[ERROR] forged\" ignored"},
        // DEL and the C1 controls too, which JSON lets pass; and the bytes of
        // the file that are no UTF-8, which the reader's own text quotes.
        {R"({"x\u007f\u009b31m": 1})", true, "unknown key \"x\\u007f\\u009b31m\" ignored"},
        {"{\"serviceUnitFolder\": \"ok\x9b"
         "31mRED\"}",
         false, "last read: '\"ok\xEF\xBF\xBD'"},
        {R"({"baseTunnelIp": ")" + large + R"("})", false, "\"baseTunnelIp\": " + cut + " is no IPv4 address"},
        {R"({"baseTunnelIp": "1.2.3.4\n[ERROR] forged"})", false,
         "\"baseTunnelIp\": \"1.2.3.4\\n[ERROR] forged\" is no IPv4 address"},
        // The reader's own text quotes the token it failed on.
        {R"({"serviceUnitFolder": ")" + large + "\x01\"}", false, "... (900"},
    };
    TestTempDir dir;
    for (const auto& c : cases) {
        // Cut to 80 characters, or one failure would print a row of 900000.
        SCOPED_TRACE(c.json.substr(0, 80));
        const std::string path = writeConfig(dir, "quillor-config.json", c.json);
        QuillorSettings s;
        std::string error;
        const std::string log = logOf([&] { EXPECT_EQ(s.loadConfigFile(path, error), c.loaded) << error; });
        // An accepted file shows the text in its log line and a refused one in its error, so
        // `loaded` decides where to look.
        EXPECT_NE((c.loaded ? log : error).find(c.shown), std::string::npos) << log.substr(0, 2000) << error;
        EXPECT_LT(error.size(), 1000u) << error.substr(0, 2000);
        // Every line of the log is one the logger began, none longer than a
        // value cut short makes it.
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_LT(line.size(), 1000u) << line.substr(0, 2000);
            EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
            // rfind with position 0 is a starts-with test. A line begun by the logger opens with
            // "20" and has its first " [" at offset 26. A line break let through from a value
            // would start a line with "[ERROR]", which fails both conditions.
            EXPECT_TRUE(line.rfind("20", 0) == 0 && line.find(" [") == 26) << line.substr(0, 2000);
        }
    }
    // Only what is shown is escaped: the value itself is taken as written.
    QuillorSettings s;
    std::string error;
    logOf([&] { s.loadConfigFile(writeConfig(dir, "quillor-config.json", cases[0].json), error); });
    // Guards against escaping or cutting the value before it is stored: a folder name has to reach
    // the settings byte for byte.
    EXPECT_EQ(s.serviceUnitFolder, forged);
}

// A key given more than once is taken from its last place, as the reader
// does, and said once, naming it; only the top level's keys count.
TEST(QuillorSettingsTest, ConfigKeyGivenTwiceIsNamedInAWarning) {
    // In the first row the earlier "x" has the wrong type but is never judged, since only the last
    // value counts. Three places of "tcpBasePort" still give one warning. The second row also
    // fixes the order, "tcpBasePort" before "other", which is not alphabetical. Repeats inside
    // "nested" and "list" give none.
    const struct {
        const char* json;
        int32_t port;
        std::vector<std::string> twice;  // the keys a warning names, in order
    } cases[] = {
        {R"({"tcpBasePort":"x","tcpBasePort":15001})", 15001, {"tcpBasePort"}},
        {R"({"tcpBasePort":15002,"other":1,"tcpBasePort":15001,"other":2,"tcpBasePort":15003})",
         15003,
         {"tcpBasePort", "other"}},
        {R"({"tcpBasePort":15001,"nested":{"a":1,"a":2},"list":[{"b":1,"b":2}]})", 15001, {}},
        {R"({"tcpBasePort":15001})", 15001, {}},
    };
    TestTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string path = writeConfig(dir, "quillor-config.json", c.json);
        QuillorSettings s;
        std::string error;
        const std::string log = logOf([&] { EXPECT_TRUE(s.loadConfigFile(path, error)) << error; });
        EXPECT_EQ(s.tcpBasePort, c.port);
        // The count is compared as well as the texts, so a second warning for the same key or one
        // for a nested key fails the test.
        EXPECT_EQ(occurrencesOf(log, "given more than once"), c.twice.size()) << log;
        size_t at = 0;
        for (const std::string& key : c.twice) {
            // Each search starts where the previous key was found, which checks the order too.
            // After a miss `at` is npos, and later searches from there miss as well.
            at = log.find("[WARN] Config file " + path + ": key \"" + key +
                              "\" given more than once: only its last value is taken",
                          at);
            EXPECT_NE(at, std::string::npos) << key << " in " << log;
        }
    }
}

// The fallback beside the executable is for a file name: a named path that
// is not there and whose last part is empty, "." or "..", or the
// executable's own name, stops the start saying so, instead of reading the
// executable's folder, its parent or the executable itself.
TEST(QuillorSettingsTest, NamedPathThatEndsInNoFileNameHasNoFallback) {
    std::string executable;
    // Asserted, not expected: the last row is built from this name and would test nothing useful
    // without it.
    ASSERT_EQ(ZOKFile::GetExecutablePath(executable), ZOK_STATUS_SUCCESS);
    const std::string name = std::filesystem::path(executable).filename().string();
    TestTempDir dir;
    // Never created, which matters for the "/." and "/.." rows: if the folder existed, both paths
    // would name real folders and the not-found branch would not be reached.
    const std::string nowhere = dir.file("nowhere");
    const std::pair<std::string, std::string> cases[] = {
        {dir.file("x.json/"), "and its last part \"\" names no file to look for beside the executable"},
        {nowhere + "/.", "and its last part \".\" names no file to look for beside the executable"},
        {nowhere + "/..", "and its last part \"..\" names no file to look for beside the executable"},
        {nowhere + "/" + name,
         "and its last part \"" + name + "\" names the executable itself, not a file to look for beside it"},
    };
    for (const auto& [path, says] : cases) {
        SCOPED_TRACE(path);
        QuillorSettings s;
        std::string error;
        EXPECT_FALSE(s.loadConfigFile(path, error));
        // The whole text is compared, so each kind of last part must give its own reason. A path
        // ending in "/" has an empty file name, which is why the first row shows \"\".
        EXPECT_EQ(error, "Config file " + path + " not found, " + says);
    }
}

// A tunnel base in a range no tunnel network can use is refused, naming the
// value and why, on the command line and in the file alike.
TEST(QuillorSettingsTest, TunnelBaseInAnUnusableRangeIsRefused) {
    const struct {
        const char* base;
        const char* refusal;  // null: taken
    } cases[] = {
        {"127.0.0.0", "lies in 127.0.0.0/8, the loopback range, which never leaves this machine"},
        {"127.255.255.252", "lies in 127.0.0.0/8, the loopback range"},
        {"0.0.0.0", "lies in 0.0.0.0/8, \"this network\", which stands for a host that has no address yet"},
        {"0.255.0.0", "lies in 0.0.0.0/8, \"this network\""},
        {"224.0.0.0", "lies in 224.0.0.0/4, the multicast range, whose addresses name groups, not hosts"},
        {"239.255.255.252", "lies in 224.0.0.0/4, the multicast range"},
        {"240.0.0.0", "lies in 240.0.0.0/4, the reserved range (255.255.255.255 is the broadcast address)"},
        {"255.255.255.252", "lies in 240.0.0.0/4, the reserved range"},
        {"1.0.0.0", nullptr},
        {"126.255.255.252", nullptr},
        {"128.0.0.0", nullptr},
        {"223.255.255.252", nullptr},
        {"100.127.254.0", nullptr},
    };
    TestTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        QuillorSettings named;
        std::string error;
        EXPECT_EQ(applyArgs(named, {"--tunnel-ip", c.base}, error), c.refusal == nullptr) << error;
        // A second record, so that a value stored by the option cannot hide one the file failed to
        // set.
        QuillorSettings filed;
        std::string fileError;
        const std::string path =
            writeConfig(dir, "quillor-config.json", std::string(R"({"baseTunnelIp": ")") + c.base + R"("})");
        EXPECT_EQ(filed.loadConfigFile(path, fileError), c.refusal == nullptr) << fileError;
        if (c.refusal == nullptr) {
            EXPECT_EQ(named.baseTunnelIp.toString(), c.base);
            EXPECT_EQ(filed.baseTunnelIp.toString(), c.base);
            // Needed as well as convenient: the checks below append `refusal` to a string, which
            // must not be done with a null pointer.
            continue;
        }
        // Position 0 requires the message to begin with the option's name. The file's message is
        // searched anywhere instead, because there the file comes before the key.
        EXPECT_EQ(error.find("--tunnel-ip: \"" + std::string(c.base) + "\" " + c.refusal), 0u) << error;
        EXPECT_NE(error.find(": no tunnel network can lie there"), std::string::npos) << error;
        EXPECT_NE(fileError.find("\"baseTunnelIp\": \"" + std::string(c.base) + "\" " + c.refusal), std::string::npos)
            << fileError;
        // The default has to survive, so an address that reads well but lies in a refused range
        // must not be stored before the range is checked.
        EXPECT_EQ(named.baseTunnelIp.toString(), "100.127.254.0");
        EXPECT_EQ(filed.baseTunnelIp.toString(), "100.127.254.0");
    }
}

TEST(QuillorSettingsTest, ServiceUnitFolderFromConfigFile) {
    struct Case {
        const char* json;
        bool loaded;
        const char* folder;
    };
    // An empty object is a valid file that sets nothing. The number 5 is refused and not turned
    // into the text "5", so the folder stays empty.
    const Case cases[] = {
        {R"({})", true, ""},  // the system's folder
        {R"({"serviceUnitFolder": "/opt/units"})", true, "/opt/units"},
        {R"({"serviceUnitFolder": 5})", false, ""},
    };
    TestTempDir dir;
    for (const Case& c : cases) {
        QuillorSettings s;
        std::string error;
        EXPECT_EQ(s.loadConfigFile(writeConfig(dir, "quillor-config.json", c.json), error), c.loaded) << c.json;
        EXPECT_EQ(s.serviceUnitFolder, c.folder) << c.json;
        if (!c.loaded) {
            EXPECT_NE(error.find("\"serviceUnitFolder\" must be a string"), std::string::npos) << error;
        }
    }
}

// The file's "tcpBasePort" takes a number with a fraction as its whole part
// and true as 1, as the file format has it, but never silently.
TEST(QuillorSettingsTest, TcpBasePortThatIsNoWholeNumberIsTakenWithAWarning) {
    // 15000.5 becomes 15000 and true becomes 1. Both still load, and the warning shows the value
    // as written next to the one taken, so the change can be seen in the log.
    const struct {
        const char* json;
        int32_t port;
        const char* warning;  // null: none
    } cases[] = {
        {R"({"tcpBasePort": 15000.5})", 15000, "\"tcpBasePort\" 15000.5 is no whole port number: taken as 15000"},
        {R"({"tcpBasePort": true})", 1, "\"tcpBasePort\" true is no whole port number: taken as 1"},
        {R"({"tcpBasePort": 16000})", 16000, nullptr},
    };
    TestTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        QuillorSettings s;
        std::string error;
        const std::string path = writeConfig(dir, "quillor-config.json", c.json);
        const std::string log = logOf([&] { EXPECT_TRUE(s.loadConfigFile(path, error)) << error; });
        EXPECT_EQ(s.tcpBasePort, c.port);
        if (c.warning != nullptr) {
            EXPECT_NE(log.find("[WARN] Config file " + path + ": " + c.warning), std::string::npos) << log;
        } else {
            // Looks for a warning of any kind, so a whole number must load without a single one.
            EXPECT_EQ(log.find("[WARN]"), std::string::npos) << log;
        }
    }
}

// A mask must leave room for a tunnel's two addresses and must not take over
// the whole address space, on the command line and in the file alike.
TEST(QuillorSettingsTest, SubnetMaskOutsideSlash8ToSlash30IsRefused) {
    // A mask of prefix n covers 1/2^n of all addresses: /1 gives 1/2 and /7 gives 1/128, while /8
    // is the first one taken. At the other end a /30 has four addresses, two of them left for the
    // tunnel's ends after the network and broadcast addresses. These rows and texts follow
    // kMinMaskPrefix and kMaxMaskPrefix and have to change with them.
    const struct {
        const char* mask;
        const char* refusal;  // null: taken
    } cases[] = {
        {"0.0.0.0", "(/0) takes over the whole address space for each tunnel"},
        {"128.0.0.0", "(/1) takes over 1/2 of the whole address space"},
        {"254.0.0.0", "(/7) takes over 1/128 of the whole address space"},
        {"255.0.0.0", nullptr},
        {"255.255.255.0", nullptr},
        {"255.255.255.252", nullptr},
        {"255.255.255.254", "(/31) leaves no room for a tunnel's two addresses"},
        {"255.255.255.255", "(/32) leaves no room for a tunnel's two addresses"},
    };
    TestTempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        QuillorSettings named;
        std::string error;
        EXPECT_EQ(applyArgs(named, {"--subnet-mask", c.mask}, error), c.refusal == nullptr) << error;
        QuillorSettings filed;
        std::string fileError;
        const std::string path =
            writeConfig(dir, "quillor-config.json", std::string(R"({"subnetMask": ")") + c.mask + R"("})");
        EXPECT_EQ(filed.loadConfigFile(path, fileError), c.refusal == nullptr) << fileError;
        if (c.refusal == nullptr) {
            EXPECT_EQ(named.subnetMask.toString(), c.mask);
            EXPECT_EQ(filed.subnetMask.toString(), c.mask);
            continue;
        }
        EXPECT_EQ(error.find("--subnet-mask: \"" + std::string(c.mask) + "\" " + c.refusal), 0u) << error;
        EXPECT_NE(error.find("give one of /8 (255.0.0.0) to /30 (255.255.255.252)"), std::string::npos) << error;
        EXPECT_NE(fileError.find("\"subnetMask\": \"" + std::string(c.mask) + "\" " + c.refusal), std::string::npos)
            << fileError;
        EXPECT_EQ(named.subnetMask.toString(), "255.255.255.252");
        EXPECT_EQ(filed.subnetMask.toString(), "255.255.255.252");
    }
}

// Numbers with a range of their own are refused outside it, naming the
// option and the value.
TEST(QuillorSettingsTest, PortAndMailboxTimeoutOutsideTheirRangeAreRefused) {
    // Both ends of each range are taken and the next value outside is refused. 4294967295 still
    // fits in 32 unsigned bits, so it must be stopped by the range and not by the number reader;
    // kept as a signed 32-bit number it would turn into -1.
    const struct {
        std::vector<const char*> args;
        const char* refusal;  // null: taken
    } cases[] = {
        {{"--port", "65535"}, nullptr},
        {{"--port", "1"}, nullptr},
        {{"--port", "70000"}, "--port: \"70000\" is outside 1..65535"},
        {{"--port", "0"}, "--port: \"0\" is outside 1..65535"},
        {{"--mailbox-timeout", "1"}, nullptr},
        {{"--mailbox-timeout", "10000"}, nullptr},
        {{"--mailbox-timeout", "10001"}, "--mailbox-timeout: \"10001\" is outside 1..10000 (milliseconds)"},
        {{"--mailbox-timeout", "4294967295"}, "--mailbox-timeout: \"4294967295\" is outside 1..10000 (milliseconds)"},
        {{"--mailbox-timeout", "0"}, "--mailbox-timeout: \"0\" is outside 1..10000 (milliseconds)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
        QuillorSettings s;
        std::string error;
        EXPECT_EQ(applyArgs(s, c.args, error), c.refusal == nullptr) << error;
        if (c.refusal != nullptr) {
            // Compared whole, so the text applyArgs gives for a parser failure cannot pass for a
            // refusal.
            EXPECT_EQ(error, c.refusal);
            EXPECT_EQ(s.tcpBasePort, 15000);
            EXPECT_EQ(s.mailboxTimeoutMs, 250u);
        }
    }
}

// The spellings of a protocol and a mode, as the named options (exact) and
// the positional form (any case, and the mode's short words) take them.
template <typename T>
struct Spelling {
    const char* word;
    // What the lookup must return with `positional` false and true, in that order. An empty
    // optional means the word is refused in that form.
    std::optional<T> option, positional;
};

// Takes the lookup as a function pointer, so one loop serves protocolNamed and modeNamed. T is
// deduced from both arguments and must agree, so a table of modes cannot be paired with the
// protocol lookup; N comes from the table's length.
template <typename T, size_t N>
void expectSpellings(std::optional<T> (*named)(const std::string&, bool), const Spelling<T> (&cases)[N]) {
    for (const Spelling<T>& c : cases) {
        EXPECT_EQ(named(c.word, false), c.option) << c.word;
        EXPECT_EQ(named(c.word, true), c.positional) << c.word;
    }
}

TEST(QuillorSettingsTest, ProtocolAndModeSpellings) {
    const Spelling<ChannelProtocol> protocols[] = {
        {"tcp", ChannelProtocol::TCP, ChannelProtocol::TCP},
        {"hxr5", ChannelProtocol::MAILBOX, ChannelProtocol::MAILBOX},
        {"mb", ChannelProtocol::MAILBOX, ChannelProtocol::MAILBOX},
        {"mailbox", ChannelProtocol::MAILBOX, ChannelProtocol::MAILBOX},
        {"TCP", std::nullopt, ChannelProtocol::TCP},
        {"HXR5", std::nullopt, ChannelProtocol::MAILBOX},
        {"udp", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    expectSpellings(protocolNamed, protocols);
    // The short words "srv", "0" and "1" and any capital letter count only in the positional form.
    // "2" is refused there too, so digits are spellings and not enumerator values converted from a
    // number.
    const Spelling<AppMode> modes[] = {
        {"server", AppMode::SERVER, AppMode::SERVER},
        {"client", AppMode::CLIENT, AppMode::CLIENT},
        {"srv", std::nullopt, AppMode::SERVER},
        {"0", std::nullopt, AppMode::SERVER},
        {"1", std::nullopt, AppMode::CLIENT},
        {"Server", std::nullopt, AppMode::SERVER},
        {"CLIENT", std::nullopt, AppMode::CLIENT},
        {"2", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    expectSpellings(modeNamed, modes);
}

// A channel's settings from the merged ones: a card's channel gets the card,
// the mailbox registers' offset, the time-out and the subnet mask; a TCP
// channel its port (a client's also the server's address) and keeps the /30.
TEST(QuillorSettingsTest, ChannelSettingsFromTheMergedOnes) {
    // The mask, time-out and server address are set away from their defaults, so the checks can
    // tell a copied value from one left alone.
    QuillorSettings merged;
    merged.subnetMask = IPv4Address("255.255.255.0");
    merged.mailboxTimeoutMs = 900;
    merged.serverAddress = IPv4Address("10.0.0.2");
    merged.mode = AppMode::SERVER;
    merged.protocol = ChannelProtocol::MAILBOX;
    const QuillorSettings card = merged.channelSettings(0, "TIBUIP_25G_QX0001ZOK0000042");
    EXPECT_EQ(card.protocol, ChannelProtocol::MAILBOX);
    EXPECT_EQ(card.mode, AppMode::SERVER);
    EXPECT_EQ(card.cardId, "TIBUIP_25G_QX0001ZOK0000042");
    EXPECT_EQ(card.mailboxOffset, 0x400000u);
    EXPECT_EQ(card.subnetMask.toString(), "255.255.255.0");
    EXPECT_EQ(card.mailboxTimeoutMs, 900u);

    merged.protocol = ChannelProtocol::TCP;
    // `merged` still holds the /24 mask and the time-out of 900, yet the TCP channel must come out
    // with the /30 and 250. That shows the record is built from defaults with chosen fields added,
    // not copied and then trimmed. The omitted card id arrives as an empty string.
    const QuillorSettings port = merged.channelSettings(15002);
    EXPECT_EQ(port.protocol, ChannelProtocol::TCP);
    EXPECT_EQ(port.mode, AppMode::SERVER);
    EXPECT_EQ(port.channelPort, 15002);
    EXPECT_EQ(port.cardId, "");
    EXPECT_EQ(port.subnetMask.toString(), "255.255.255.252");
    EXPECT_EQ(port.mailboxTimeoutMs, 250u);

    merged.mode = AppMode::CLIENT;
    const QuillorSettings client = merged.channelSettings(15000);
    EXPECT_EQ(client.mode, AppMode::CLIENT);
    EXPECT_EQ(client.channelPort, 15000);
    // The server's address matters only to the end that connects, so it is checked here, once the
    // role has been switched to client.
    EXPECT_EQ(client.serverAddress.toString(), "10.0.0.2");
    EXPECT_EQ(client.subnetMask.toString(), "255.255.255.252");
}
