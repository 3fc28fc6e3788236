#include "logger.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Captures the console backend and restores the logger's settings.
class LoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLevel = Logger::getLevel();
        savedFilter = Logger::getRepeatFilter();
        Logger::init(Logger::kConsole);
        savedColour = Logger::getColour();
        saved = std::cout.rdbuf(captured.rdbuf());
    }
    void TearDown() override {
        std::cout.rdbuf(saved);
        Logger::setLevel(savedLevel);
        Logger::setRepeatFilter(savedFilter);
        Logger::setColour(savedColour);
    }
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::istringstream in(captured.str());
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        captured.str("");
        return out;
    }

    std::ostringstream captured;
    std::streambuf* saved = nullptr;
    LogLevel savedLevel = LogLevel::Info;
    bool savedFilter = false;
    bool savedColour = false;
};

const char* kLevelNames[] = {"info", "warn", "error", "fatal", "debug", "pass", "fail", "trace"};

}  // namespace

TEST_F(LoggerTest, ThresholdSelectsLevels) {
    Logger::setRepeatFilter(false);
    struct Case {
        LogLevel threshold;
        const char* written;  // one letter per level 0..7 that appears
    };
    const Case cases[] = {
        {LogLevel::Info, "i"},
        {LogLevel::Fatal, "iwef"},
        {LogLevel::Trace, "iwefpft"},  // debug never
        {LogLevel::Off, ""},
    };
    for (const Case& c : cases) {
        Logger::setLevel(c.threshold);
        for (int level = 0; level < 8; ++level)
            Logger::log(static_cast<LogLevel>(level), "level %s", kLevelNames[level]);
        std::string seen;
        for (const std::string& line : lines())
            seen += line.substr(line.find("level ") + 6, 1);
        EXPECT_EQ(seen, c.written) << static_cast<int>(c.threshold);
    }
}

// While kept, error and fatal lines are kept whatever the threshold and the
// repeat filter (the first kKeptErrors of them); nothing else is, and
// nothing once keeping stops. Keeping anew forgets what was kept.
TEST_F(LoggerTest, KeptErrorsAreTheErrorAndFatalLinesWhateverTheThreshold) {
    Logger::setRepeatFilter(true);
    for (LogLevel threshold : {LogLevel::Off, LogLevel::Info, LogLevel::Fatal}) {
        SCOPED_TRACE(static_cast<int>(threshold));
        Logger::setLevel(threshold);
        Logger::keepErrors(true);
        for (int level = 0; level < 8; ++level)
            Logger::log(static_cast<LogLevel>(level), "level %s", kLevelNames[level]);
        for (int i = 0; i < 30; ++i)
            Logger::log(LogLevel::Error, "again %d", i);
        Logger::keepErrors(false);
        Logger::log(LogLevel::Error, "after");
        const std::vector<std::string> kept = Logger::keptErrors();
        ASSERT_EQ(kept.size(), Logger::kKeptErrors);
        EXPECT_EQ(kept[0], "level error");
        EXPECT_EQ(kept[1], "level fatal");
        EXPECT_EQ(kept[2], "again 0");
        EXPECT_EQ(kept.back(), "again " + std::to_string(Logger::kKeptErrors - 3));
        lines();
    }
    Logger::keepErrors(true);
    EXPECT_TRUE(Logger::keptErrors().empty());
    Logger::keepErrors(false);
}

TEST_F(LoggerTest, LineHasTimestampColouredTagAndMessage) {
    Logger::setLevel(LogLevel::Fatal);
    Logger::setColour(true);
    Logger::log(LogLevel::Warn, "value=%d", 42);
    Logger::log(LogLevel::Fatal, "%s", "boom");
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 2u);
    const std::regex warn(R"(^\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{6} \x1b\[33;1m\[WARN\]\x1b\[0m value=42$)");
    EXPECT_TRUE(std::regex_match(got[0], warn)) << got[0];
    EXPECT_NE(got[1].find(" \x1b[41m[FATAL]\x1b[0m boom"), std::string::npos) << got[1];
    EXPECT_TRUE(std::regex_match(Logger::formatTimestamp(), std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d\.\d{6})")));
}

TEST_F(LoggerTest, RepeatFilterCollapsesARunOfOneFormat) {
    Logger::setLevel(LogLevel::Fatal);
    Logger::setRepeatFilter(true);
    for (int i = 0; i < 25; ++i)
        Logger::log(LogLevel::Info, "packet %d", i);
    Logger::log(LogLevel::Info, "another format");
    Logger::log(LogLevel::Info, "another format");

    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 23u);
    for (int i = 0; i < 20; ++i)
        EXPECT_NE(got[i].find("packet " + std::to_string(i)), std::string::npos) << got[i];
    EXPECT_TRUE(std::regex_match(got[20], std::regex(R"(^\S+ \S+ \[QUILLOR\] Last log entry repeated for 20 lines$)")))
        << got[20];
    EXPECT_NE(got[21].find("another format"), std::string::npos);
    EXPECT_NE(got[22].find("another format"), std::string::npos);
}

TEST_F(LoggerTest, RepeatFilterIsConsistentAcrossThreads) {
    Logger::setLevel(LogLevel::Fatal);
    Logger::setRepeatFilter(true);
    Logger::log(LogLevel::Info, "start");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i)
                Logger::log(LogLevel::Info, "shared %d", i);
        });
    for (std::thread& t : threads)
        t.join();
    // One full run of 20 lines and exactly one summary, whatever the interleaving.
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 22u);
    int summaries = 0;
    for (const std::string& line : got)
        summaries += line.find("Last log entry repeated for 20 lines") != std::string::npos;
    EXPECT_EQ(summaries, 1);
}

// Colour codes only on a terminal: a file, a pipe or the journal gets plain tags.
TEST_F(LoggerTest, ConsoleColourOnlyOnATerminal) {
    Logger::setLevel(LogLevel::Fatal);
    EXPECT_EQ(Logger::getColour(), ::isatty(STDOUT_FILENO) == 1);  // as the console's init found it
    Logger::setColour(false);
    Logger::log(LogLevel::Error, "plain");
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].find('\x1b'), std::string::npos) << got[0];
    EXPECT_NE(got[0].find(" [ERROR] plain"), std::string::npos) << got[0];
}

// A cycle of a few warning and error lines, as a tunnel that fails the same
// way again and again writes it, is shortened like a run of one line; lines
// of other levels and the first line of a new kind are always written.
TEST_F(LoggerTest, RepeatFilterShortensCyclesOfWarningsAndErrors) {
    Logger::setLevel(LogLevel::Fatal);
    Logger::setRepeatFilter(true);
    Logger::setColour(false);
    // Lines with `text`; a summary counts only when `text` is its own.
    auto count = [](const std::vector<std::string>& got, const std::string& text) {
        const bool summary = text.find("[QUILLOR]") != std::string::npos || text.find("repeat") != std::string::npos;
        return std::count_if(got.begin(), got.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos && (summary || l.find("[QUILLOR]") == std::string::npos);
        });
    };
    // An idle server's cycle of three ports for 10 s (one cycle every 100 ms),
    // with its statistics line once a second.
    for (int cycle = 0; cycle < 100; ++cycle) {
        for (int port = 0; port < 3; ++port) {
            Logger::log(LogLevel::Warn, "[tcp_%d] Stopping Channel...", port);
            Logger::log(LogLevel::Warn, "[tcp_%d] Stopping Tunnel...", port);
            Logger::log(LogLevel::Error, "[tcp_%d] TunnelManager error state encountered!", port);
        }
        if (cycle % 10 == 0)
            Logger::log(LogLevel::Info, "[tcp_0] [tun] recv avg=%.2fB/sec", 0.0);
    }
    std::vector<std::string> got = lines();
    EXPECT_EQ(count(got, "Stopping Channel..."), 20);
    EXPECT_EQ(count(got, "Stopping Tunnel..."), 20);
    EXPECT_EQ(count(got, "error state encountered!"), 20);
    EXPECT_EQ(count(got, "[QUILLOR] Repeating line shown 20 times, its repeats hidden: "), 3);
    EXPECT_EQ(count(got, "[tun] recv avg"), 10);  // none hidden
    EXPECT_LE(got.size(), 3u * 20 + 3 + 10);

    // A new kind of warning is written, and the cycle after it is shown afresh.
    Logger::log(LogLevel::Warn, "[tcp_%d] Sending PING failed!", 0);
    for (int cycle = 0; cycle < 30; ++cycle) {
        Logger::log(LogLevel::Warn, "[tcp_%d] Stopping Channel...", 0);
        Logger::log(LogLevel::Error, "[tcp_%d] TunnelManager error state encountered!", 0);
    }
    got = lines();
    EXPECT_EQ(count(got, "Sending PING failed!"), 1);
    EXPECT_EQ(count(got, "Stopping Channel..."), 20);
    EXPECT_EQ(count(got, "error state encountered!"), 20);
    EXPECT_EQ(count(got, "its repeats hidden"), 2);

    // A run of a hidden line stays hidden; a run of another keeps its own summary.
    for (int i = 0; i < 25; ++i)
        Logger::log(LogLevel::Warn, "[tcp_%d] Stopping Channel...", 0);
    for (int i = 0; i < 25; ++i)
        Logger::log(LogLevel::Warn, "[tcp_%d] Sending PING failed!", 0);
    got = lines();
    EXPECT_EQ(count(got, "Stopping Channel..."), 0);
    EXPECT_EQ(count(got, "Sending PING failed!"), 20);
    EXPECT_EQ(count(got, "Last log entry repeated for 20 lines"), 1);
    EXPECT_EQ(got.size(), 21u);
}

TEST_F(LoggerTest, FormatMessage) {
    auto format = [](const char* f, ...) {
        va_list args;
        va_start(args, f);
        std::string s = Logger::formatMessage(f, args);
        va_end(args);
        return s;
    };
    EXPECT_EQ(format("%s-%04d", "x", 7), "x-0007");
    EXPECT_EQ(format(nullptr), "");
    const std::string longText(5000, 'a');
    EXPECT_EQ(format("%s", longText.c_str()), longText);
}
