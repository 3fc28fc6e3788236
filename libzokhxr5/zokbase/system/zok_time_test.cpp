/*
 * Checks the time functions of ZOKTime against a clock whose readings the tests choose, then once
 * against the real one. The fixture installs the fake before each of its tests, so conversions,
 * failures and sleep deadlines are exact and no time passes. The last test uses no fixture and
 * measures a real sleep.
 */
#include "zok_time.h"

#include "zok_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

namespace {

// A clock the test sets by hand; sleeping moves it to the deadline.
class FakeClock : public ZOKClock {
public:
    int64_t counter = 0;
    int64_t frequency = 10000000;
    bool counterReadable = true;
    int64_t now = 0;
    int sleeps = 0;
    int64_t lastDeadline = 0;

    bool ReadCounter(int64_t* value) override {
        *value = counter;
        return counterReadable;
    }
    bool ReadFrequency(int64_t* value) override {
        *value = frequency;
        return true;
    }
    int64_t MonotonicNanoseconds() override { return now; }
    void SleepUntil(int64_t deadline) override {
        ++sleeps;
        lastDeadline = deadline;
        now = deadline;
    }
};

// Installs a fake clock for one test and restores the one before.
class ZOKTimeFake : public ::testing::Test {
protected:
    void SetUp() override { mPrevious = ZOKTime::SetClock(&clock); }
    // The fake dies with the fixture, so it must not stay installed; null stands in if it was
    // itself the clock found at set-up.
    void TearDown() override { ZOKTime::SetClock(mPrevious == &clock ? nullptr : mPrevious); }
    FakeClock clock;

private:
    ZOKClock* mPrevious = nullptr;
};

TEST_F(ZOKTimeFake, MicrosecondsFromCounterAndFrequency) {
    struct Case {
        int64_t counter;
        int64_t frequency;
        uint64_t expected;
    };
    const Case cases[] = {
        {3000000, 10000000, 300000},
        {1999, 1000, 1999000},
        {1, 3, 333333},  // truncated toward zero
        {5, 0, 0},       // no frequency
    };
    for (const Case& c : cases) {
        clock.counter = c.counter;
        clock.frequency = c.frequency;
        // Without this the second row would still divide by 10000000 and give 199 instead of
        // 1999000.
        ZOKTime::SetClock(&clock);  // forget the kept frequency
        EXPECT_EQ(ZOKTime::GetSystemMicroseconds(), c.expected) << c.counter << "/" << c.frequency;
    }
}

TEST_F(ZOKTimeFake, FrequencyIsAskedOnceAndKept) {
    EXPECT_EQ(ZOKTime::GetSystemFrequency(), 10000000);
    clock.frequency = 25;
    EXPECT_EQ(ZOKTime::GetSystemFrequency(), 10000000);
}

TEST_F(ZOKTimeFake, UnreadableCounterGivesZero) {
    clock.counter = 1234;
    clock.counterReadable = false;
    EXPECT_EQ(ZOKTime::GetSystemCounter(), 0);
    // The frequency is still valid, so 1234 ticks would give 123 if the failed read were ignored.
    EXPECT_EQ(ZOKTime::GetSystemMicroseconds(), 0u);
}

TEST_F(ZOKTimeFake, SleepWaitsUntilNowPlusTheTimeAndSaturates) {
    // Zero and negative times must return without reaching the clock at all.
    for (int32_t none : {0, -1, std::numeric_limits<int32_t>::min()})
        ZOKTime::Sleep(none);
    EXPECT_EQ(clock.sleeps, 0);

    clock.now = 5;
    ZOKTime::Sleep(20);
    // Milliseconds become nanoseconds: 5 + 20000000 = 20000005.
    EXPECT_EQ(clock.lastDeadline, 5 + 20 * 1000000LL);

    // Only 10 ns remain below the limit, so the sum would overflow; the deadline must stop at the
    // maximum.
    clock.now = std::numeric_limits<int64_t>::max() - 10;
    ZOKTime::Sleep(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(clock.lastDeadline, std::numeric_limits<int64_t>::max());
}

TEST(ZOKTimeSystem, CounterAdvancesInNanosecondsAndSleepWaits) {
    EXPECT_EQ(ZOKTime::GetSystemFrequency(), 1000000000);
    // Both readings come before the sleep, so their differences span at least its 30 ms: 30000000
    // ns or 30000 microseconds.
    const int64_t before = ZOKTime::GetSystemCounter();
    const uint64_t microBefore = ZOKTime::GetSystemMicroseconds();
    const auto start = std::chrono::steady_clock::now();
    ZOKTime::Sleep(30);
    const auto slept = std::chrono::steady_clock::now() - start;
    EXPECT_GE(slept, std::chrono::milliseconds(30));
    EXPECT_LT(slept, std::chrono::milliseconds(10000));
    EXPECT_GE(ZOKTime::GetSystemCounter() - before, 30000000);
    EXPECT_GE(ZOKTime::GetSystemMicroseconds() - microBefore, 30000u);
}

}  // namespace
