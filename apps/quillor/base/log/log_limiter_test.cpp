#include "log_limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "log_capture_test_support.h"
#include "steady_clock.h"
#include "zok_wait_test_support.h"

namespace {

// One event of the kind: two lines, an info and a warning.
void event(LogLimiter& limiter, const std::string& kind, int i) {
    LogLimiter::Event e(limiter, kind);
    if (limiter.shows(LogLevel::Info))
        Logger::log(LogLevel::Info, "[t] %s %d first line", kind.c_str(), i);
    if (limiter.shows(LogLevel::Warn))
        Logger::log(LogLevel::Warn, "[t] %s %d second line", kind.c_str(), i);
}

}  // namespace

// A flood of events of two kinds: of each, the first events of the period
// show their lines, the rest are held back, and once the period is over one
// summary per kind counts them, at the gravest level of the lines held back.
// Lines outside an event always show.
TEST(LogLimiter, ShowsTheFirstEventsOfAKindAndThenCountsTheRest) {
    LogCapture log(LogLevel::Fatal);
    LogLimiter limiter("[t] ", 2, 1000);
    for (int i = 0; i < 500; ++i) {
        event(limiter, "ping events", i);
        event(limiter, "pong events", i);
        if (limiter.shows(LogLevel::Info))
            Logger::log(LogLevel::Info, "[t] own line %d", i);
    }
    std::string text = log.take();
    EXPECT_EQ(occurrencesOf(text, "first line"), 4u) << text.substr(0, 2000);
    EXPECT_EQ(occurrencesOf(text, "second line"), 4u);
    EXPECT_NE(text.find("ping events 1 second line"), std::string::npos);
    EXPECT_EQ(text.find("ping events 2 "), std::string::npos);
    EXPECT_EQ(occurrencesOf(text, "own line"), 500u);
    EXPECT_EQ(limiter.heldEvents(), 996u);

    ASSERT_TRUE(ZOKWaitUntil([&] {
        limiter.flush();
        text += log.take();
        return occurrencesOf(text, "more in the last") == 2;
    })) << text.substr(text.size() > 2000 ? text.size() - 2000 : 0);
    EXPECT_NE(text.find("[WARN] [t] ping events: 498 more in the last "), std::string::npos) << text.substr(0, 100);
    EXPECT_NE(text.find(" s, their 996 log lines held back"), std::string::npos);
    EXPECT_NE(text.find("[WARN] [t] pong events: 498 more"), std::string::npos);
    limiter.flush();
    EXPECT_EQ(log.take(), "") << "a summary is written once";

    // The next period shows the first events again.
    event(limiter, "ping events", 1000);
    EXPECT_NE(log.take().find("ping events 1000 first line"), std::string::npos);
}

// An owner that waits for its source learns how long until a summary is
// due: nothing held back, no time; held back, at most the period; and once
// the period is over, at once (and the flush then writes it).
TEST(LogLimiter, SaysWhenTheNextSummaryIsDue) {
    LogCapture log(LogLevel::Fatal);
    LogLimiter limiter("[t] ", 1, 400);
    EXPECT_EQ(limiter.msUntilDue(), -1);
    event(limiter, "ping events", 0);
    EXPECT_EQ(limiter.msUntilDue(), -1) << "an event shown holds nothing back";
    event(limiter, "ping events", 1);
    const int64_t due = limiter.msUntilDue();
    EXPECT_GE(due, 0);
    EXPECT_LE(due, 400);
    ASSERT_TRUE(ZOKWaitUntil([&] { return limiter.msUntilDue() == 0; }));
    limiter.flush();
    EXPECT_NE(log.take().find("ping events: 1 more in the last "), std::string::npos);
    EXPECT_EQ(limiter.msUntilDue(), -1);
}

// An owner that ends writes what it holds back before the period is over:
// every kind's count once, and nothing is left due.
TEST(LogLimiter, FlushAllWritesEveryCountBeforeItsPeriodIsOver) {
    LogCapture log(LogLevel::Fatal);
    LogLimiter limiter("[t] ", 2, 60000);
    for (int i = 0; i < 7; ++i)
        event(limiter, "ping events", i);
    event(limiter, "pong events", 0);
    for (int i = 0; i < 4; ++i)
        event(limiter, "reset events", i);
    limiter.flush();
    EXPECT_EQ(log.take().find(" more in the last "), std::string::npos) << "the period is not over";
    limiter.flushAll();
    const std::string text = log.take();
    EXPECT_EQ(occurrencesOf(text, "[t] ping events: 5 more in the last "), 1u) << text;
    EXPECT_EQ(occurrencesOf(text, "their 10 log lines held back"), 1u) << text;
    EXPECT_EQ(occurrencesOf(text, "[t] reset events: 2 more in the last "), 1u) << text;
    EXPECT_EQ(occurrencesOf(text, "pong events"), 0u) << "nothing of it was held back\n" << text;
    EXPECT_EQ(limiter.msUntilDue(), -1);
    limiter.flushAll();
    EXPECT_EQ(log.take(), "") << "each count is written once";
}

// Lines the logger would not write at its threshold are not counted, and a
// kind whose held-back events wrote nothing gets no summary.
TEST(LogLimiter, CountsOnlyLinesTheLoggerWouldWrite) {
    LogCapture log(LogLevel::Info);  // info lines only
    LogLimiter limiter("", 1, 500);
    for (int i = 0; i < 10; ++i)
        event(limiter, "mixed", i);
    for (int i = 0; i < 10; ++i) {
        LogLimiter::Event e(limiter, "silent");
        if (limiter.shows(LogLevel::Warn))
            Logger::log(LogLevel::Warn, "silent %d", i);
    }
    std::string text;
    ASSERT_TRUE(ZOKWaitUntil([&] {
        limiter.flush();
        text += log.take();
        return text.find("mixed: 9 more") != std::string::npos;
    })) << text;
    EXPECT_NE(text.find("[INFO] mixed: 9 more in the last "), std::string::npos) << text;
    EXPECT_NE(text.find("their 9 log lines held back"), std::string::npos) << text;
    EXPECT_EQ(text.find("silent"), std::string::npos) << text;
}

// A kind that keeps filling its period gets longer periods (twice as long
// each time, up to the longest), so a flood that goes on costs fewer and
// fewer lines; after a quiet stretch the first period applies again.
TEST(LogLimiter, AFloodThatGoesOnIsSummedUpOverLongerPeriods) {
    LogCapture log(LogLevel::Fatal);
    LogLimiter limiter("", 2, 50, 400);
    auto flood = [&](int64_t ms) {
        size_t shown = 0;
        const int64_t end = SteadyClock::nowNs() + ms * 1000000;
        while (SteadyClock::nowNs() < end) {
            shown += limiter.allows("frames", LogLevel::Warn) ? 1 : 0;
            limiter.flush();
        }
        return shown;
    };
    // With 50 ms periods throughout, two seconds would show about 80.
    const size_t shown = flood(2000);
    EXPECT_GE(shown, 2u);
    EXPECT_LE(shown, 30u);
    const std::string text = log.take();
    EXPECT_NE(text.find("frames: "), std::string::npos) << text;
    // Quiet for more than two of the longest periods: the first period again,
    // two shown and the third held back.
    const int64_t quiet = SteadyClock::nowNs();
    ASSERT_TRUE(ZOKWaitUntil([&] { return SteadyClock::nowNs() - quiet > 1000 * 1000000LL; }));
    EXPECT_TRUE(limiter.allows("frames", LogLevel::Warn));
    EXPECT_TRUE(limiter.allows("frames", LogLevel::Warn));
    EXPECT_FALSE(limiter.allows("frames", LogLevel::Warn));
    std::string later;
    ASSERT_TRUE(ZOKWaitUntil([&] {
        limiter.flush();
        later += log.take();
        return later.find("frames: 1 more in the last 0.") != std::string::npos;
    })) << later;
}

// A line that belongs to an event allowed earlier (a reset's later lines,
// say) shows exactly when that event showed, and counts in its summary when
// it was held back.
TEST(LogLimiter, ALaterLineOfAnEventShowsAsTheEventDid) {
    LogCapture log(LogLevel::Fatal);
    LogLimiter limiter("[t] ", 2, 1000);
    std::string shown;
    for (int i = 0; i < 10; ++i) {
        const bool first = limiter.allows("resets", LogLevel::Error);
        const bool later = limiter.alsoShows("resets", LogLevel::Warn);
        EXPECT_EQ(first, later) << i;
        shown += first ? 'y' : 'n';
    }
    EXPECT_EQ(shown, "yynnnnnnnn");
    EXPECT_TRUE(limiter.alsoShows("another kind", LogLevel::Warn)) << "no event held back";
    std::string text;
    ASSERT_TRUE(ZOKWaitUntil([&] {
        limiter.flush();
        text += log.take();
        return text.find("more in the last") != std::string::npos;
    }));
    EXPECT_NE(text.find("[ERROR] [t] resets: 8 more in the last "), std::string::npos) << text;
    EXPECT_NE(text.find(" s, their 16 log lines held back"), std::string::npos) << text;
}
