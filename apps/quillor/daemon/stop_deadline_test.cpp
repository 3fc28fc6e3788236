#include "stop_deadline.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "steady_clock.h"

namespace {

int64_t msSinceNs(int64_t t0) { return (SteadyClock::nowNs() - t0) / 1000000; }

}  // namespace

// A stop that the shutdown does not complete in time ends the process after
// its last words, with exit code 1, whether it came as the stop descriptor
// (a signal) or through arm() (the service's stop control).
TEST(StopDeadlineDeathTest, AStopNotCompletedInTimeEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (bool bySignal : {true, false}) {
        SCOPED_TRACE(bySignal ? "stop descriptor" : "arm");
        const int64_t t0 = SteadyClock::nowNs();
        EXPECT_EXIT(
            {
                int stop[2];
                if (::pipe(stop) != 0)
                    std::_Exit(3);
                StopDeadline::start(
                    stop[0], [] { std::fprintf(stderr, "last words\n"); }, 200);
                if (bySignal)
                    (void)!::write(stop[1], "x", 1);
                else
                    StopDeadline::arm();
                // A shutdown held up far longer than the test waits.
                std::this_thread::sleep_for(std::chrono::seconds(60));
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(1), "last words");
        EXPECT_LT(msSinceNs(t0), 20000);
    }
}

// A shutdown that reaches finish() in time goes on undisturbed: the last
// words never run, also long after the limit.
TEST(StopDeadline, AStopCompletedInTimeIsLeftAlone) {
    static std::atomic<bool> spoken{false};
    int stop[2];
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_TRUE(StopDeadline::start(
        stop[0], [] { spoken = true; }, 200));
    ASSERT_EQ(::write(stop[1], "x", 1), 1);
    StopDeadline::finish();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_FALSE(spoken);
    // Without a stop at all, finish() ends the deadline's wait at once.
    ASSERT_TRUE(StopDeadline::start(
        -1, [] { spoken = true; }, 200));
    const int64_t t0 = SteadyClock::nowNs();
    StopDeadline::finish();
    EXPECT_LT(msSinceNs(t0), 5000);
    EXPECT_FALSE(spoken);
    ::close(stop[0]);
    ::close(stop[1]);
}
