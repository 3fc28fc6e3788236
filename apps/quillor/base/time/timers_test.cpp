#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "interval_timer.h"
#include "rate_meter.h"
#include "steady_clock.h"
#include "stopwatch.h"
#include "zok_clock.h"
#include "zok_time.h"

namespace {
constexpr int64_t kMs = 1000000;
constexpr int64_t kT0 = 1000 * kMs * 1000;  // an arbitrary clock reading
}  // namespace

TEST(RateMeterTest, SingleEntryAndEmptyMeter) {
    RateMeter meter(5.0);
    EXPECT_EQ(meter.max(), 0u);
    EXPECT_EQ(meter.min(), 0u);
    meter.add(1200, kT0);
    EXPECT_EQ(meter.average(kT0), 0.0);
    EXPECT_EQ(meter.peak(1.0), 0.0);
    EXPECT_EQ(meter.max(), 1200u);
    EXPECT_EQ(meter.min(), 1200u);

    // Every entry aged out: everything reads 0.
    EXPECT_EQ(meter.average(kT0 + 6000 * kMs), 0.0);
    EXPECT_EQ(meter.max(), 0u);
    EXPECT_EQ(meter.min(), 0u);
}

TEST(RateMeterTest, SteadyTrafficAndTheWindowEdge) {
    RateMeter meter(5.0);
    // 1000 bytes every 100 ms for 2 s.
    for (int i = 0; i <= 20; ++i)
        meter.add(1000, kT0 + i * 100 * kMs);
    const int64_t now = kT0 + 2000 * kMs;
    EXPECT_NEAR(meter.average(now), 10500.0, 1.0);  // 21 frames over 2 s
    EXPECT_NEAR(meter.peak(1.0), 11000.0, 1.0);     // 11 frames within 1 s

    // Two frames 10 us apart are 3000 bytes within a second, not 300 MB/s.
    RateMeter burst(5.0);
    burst.add(1500, kT0);
    burst.add(1500, kT0 + 10000);
    EXPECT_NEAR(burst.peak(1.0), 3000.0, 1e-6);

    // An entry exactly at the window's start stays; one tick later it goes.
    EXPECT_NEAR(meter.average(kT0 + 5000 * kMs), 21000.0 / 5.0, 1e-6);
    EXPECT_NEAR(meter.average(kT0 + 5000 * kMs + 1), 20000.0 / (4.9 + 1e-9), 1e-3);
}

TEST(RateMeterTest, RunningSumMatchesAFreshWalk) {
    // Varying sizes and gaps: the running sum must equal a recount of the
    // frames still inside the window after every step.
    RateMeter meter(1.0);
    std::vector<std::pair<int64_t, uint64_t>> frames;
    int64_t t = kT0;
    for (int i = 0; i < 500; ++i) {
        t += (i * 37 % 23) * kMs;
        const uint64_t bytes = 40 + (i * 613) % 1460;
        meter.add(bytes, t);
        frames.push_back({t, bytes});
        const int64_t cutoff = t - 1000 * kMs;
        uint64_t sum = 0;
        int64_t oldest = t;
        for (const auto& [when, n] : frames) {
            if (when >= cutoff) {
                sum += n;
                oldest = std::min(oldest, when);
            }
        }
        const double span = static_cast<double>(t - oldest) / 1e9;
        const double expected = span > 0 ? static_cast<double>(sum) / span : 0.0;
        ASSERT_DOUBLE_EQ(meter.average(t), expected) << i;
    }
}

// The statistics line's average and peak cover one stretch: whole seconds
// back to the oldest frame of the window. The peak is never below the
// average, and a frame or two in a moment are not stretched into a rate
// over that moment.
TEST(RateMeterTest, StatisticsReadingAgreesAveragesAndPeaks) {
    struct Case {
        const char* what;
        std::vector<std::pair<int64_t, uint64_t>> frames;  // (ms after kT0, bytes)
        int64_t readAtMs;
        double average;
        double peak;
    };
    std::vector<std::pair<int64_t, uint64_t>> steady, burst;
    for (int i = 0; i < 20; ++i)
        steady.push_back({i * 100 + 50, 1000});  // 1000 bytes every 100 ms for 2 s
    for (int i = 0; i < 10; ++i)
        burst.push_back({i * 10, 500});  // 5000 bytes in the first 100 ms
    const Case cases[] = {
        {"two frames a moment ago", {{0, 100}, {200, 76}}, 320, 176.0, 176.0},
        {"steady traffic", steady, 2000, 10000.0, 10000.0},
        {"a burst, then quiet", burst, 4950, 1000.0, 5000.0},
        {"nothing", {}, 1000, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RateMeter meter(5.0);
        for (const auto& [at, bytes] : c.frames)
            meter.add(bytes, kT0 + at * kMs);
        const RateMeter::Reading r = meter.reading(1.0, kT0 + c.readAtMs * kMs);
        EXPECT_NEAR(r.average, c.average, 1e-6);
        EXPECT_NEAR(r.peak, c.peak, 1e-6);
    }
    // Whatever the traffic: the peak is at least the average.
    RateMeter meter(5.0);
    int64_t t = kT0;
    for (int i = 0; i < 400; ++i) {
        t += (i * 53 % 41) * 7 * kMs;
        meter.add(40 + (i * 613) % 1460, t);
        const RateMeter::Reading r = meter.reading(1.0, t + (i % 7) * 90 * kMs);
        ASSERT_GE(r.peak, r.average - 1e-9) << i;
    }
}

TEST(StopwatchTest, ReadsWhileRunningKeepsLastWhenStopped) {
    Stopwatch watch;
    EXPECT_EQ(watch.elapsedSeconds(kT0), 0.0);
    watch.start(kT0);
    EXPECT_DOUBLE_EQ(watch.elapsedSeconds(kT0 + 1500 * kMs), 1.5);
    watch.reset();
    EXPECT_EQ(watch.elapsedSeconds(kT0 + 9000 * kMs), 0.0);
    watch.start(kT0);
    EXPECT_DOUBLE_EQ(watch.elapsedSeconds(kT0 + 250 * kMs), 0.25);
}

TEST(IntervalTimerTest, ExpiresAfterItsPeriod) {
    IntervalTimer timer(2000);
    EXPECT_FALSE(timer.expired(kT0));  // stopped, period not 0
    timer.start(kT0);
    EXPECT_FALSE(timer.expired(kT0 + 1999 * kMs));
    EXPECT_TRUE(timer.expired(kT0 + 2000 * kMs));
    EXPECT_EQ(timer.elapsedMs(kT0 + 1500 * kMs), 1500u);
    EXPECT_EQ(timer.elapsedMs(kT0 + 9000 * kMs), 2000u);

    // start on a running timer does not move it; restart does.
    timer.start(kT0 + 1000 * kMs);
    EXPECT_TRUE(timer.expired(kT0 + 2000 * kMs));
    timer.restart(kT0 + 1000 * kMs);
    EXPECT_FALSE(timer.expired(kT0 + 2000 * kMs));
    EXPECT_TRUE(timer.expired(kT0 + 3000 * kMs));

    timer.restart(30000, kT0);
    EXPECT_FALSE(timer.expired(kT0 + 29999 * kMs));
    EXPECT_TRUE(timer.expired(kT0 + 30000 * kMs));

    IntervalTimer stopped(1000);
    stopped.start(kT0);
    stopped.stop();
    EXPECT_FALSE(stopped.expired(kT0 + 5000 * kMs));

    IntervalTimer zero(0);
    zero.start(kT0);
    EXPECT_FALSE(zero.isRunning());
    EXPECT_TRUE(zero.expired(kT0));
}

namespace {

class FixedClock : public ZOKClock {
public:
    FixedClock(int64_t counter, int64_t frequency) : counter(counter), frequency(frequency) {}
    bool ReadCounter(int64_t* c) override { return *c = counter, true; }
    bool ReadFrequency(int64_t* f) override { return *f = frequency, true; }
    int64_t MonotonicNanoseconds() override { return 0; }
    void SleepUntil(int64_t) override {}

private:
    int64_t counter;
    int64_t frequency;
};

}  // namespace

TEST(SteadyClockTest, CounterToNanoseconds) {
    struct Case {
        int64_t counter;
        int64_t frequency;
        int64_t ns;
    };
    const Case cases[] = {
        {3, 10000000, 300},
        {7, 3, 2333333333},
        // Large counters must not overflow on the way.
        {int64_t{1} << 60, 1000000000, int64_t{1} << 60},
        {9000000000000000000, 2400000000, 3750000000000000000},
    };
    for (const Case& c : cases) {
        FixedClock clock(c.counter, c.frequency);
        ZOKClock* previous = ZOKTime::SetClock(&clock);
        EXPECT_EQ(SteadyClock::nowNs(), c.ns) << c.counter << " at " << c.frequency;
        ZOKTime::SetClock(previous);
    }
}

// A wait of msUntil's milliseconds never ends before the time it is for.
TEST(SteadyClockTest, MillisecondsUntilATimeAreRoundedUp) {
    const struct {
        int64_t atNs;
        int64_t ms;
    } cases[] = {
        {kT0 - kMs, 0}, {kT0, 0}, {kT0 + 1, 1}, {kT0 + kMs, 1}, {kT0 + kMs + 1, 2}, {kT0 + 2500 * kMs, 2500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SteadyClock::msUntil(c.atNs, kT0), c.ms) << c.atNs - kT0 << " ns ahead";
}
