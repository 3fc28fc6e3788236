/*
 * Checks ZOKAtomic's return values, wraparound and atomicity. The first two tests use fixed values
 * on one thread; the last lets four threads share a counter and looks for a value handed out
 * twice.
 */
#include "zok_atomic.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>
#include <vector>

namespace {

TEST(ZOKAtomic, ReturnsTheNewValue) {
    struct Case {
        int32_t start;
        bool increment;
        int32_t expected;
    };
    // Both wraps are covered: INT32_MAX + 1 is formed as 0x7FFFFFFF + 1 = 0x80000000, which is
    // INT32_MIN.
    const Case cases[] = {
        {1, false, 0},
        {-1, true, 0},
        {0, false, -1},
        {41, true, 42},
        {INT32_MAX, true, INT32_MIN},
        {INT32_MIN, false, INT32_MAX},
    };
    for (const Case& c : cases) {
        int32_t v = c.start;
        const int32_t r = c.increment ? ZOKAtomic::Increment(&v) : ZOKAtomic::Decrement(&v);
        EXPECT_EQ(r, c.expected) << c.start;
        EXPECT_EQ(v, c.expected) << c.start;
    }
    // Needs a carry out of the low 32 bits; a 32-bit add would return 0.
    int64_t wide = 0xFFFFFFFFLL;
    EXPECT_EQ(ZOKAtomic::Increment(&wide), 0x100000000LL);
    int64_t minusOne = -1;
    EXPECT_EQ(ZOKAtomic::Increment(&minusOne), 0);
}

TEST(ZOKAtomic, ExchangeReturnsThePreviousValue) {
    int a = 0, b = 0;
    void* slot = &a;
    EXPECT_EQ(ZOKAtomic::Exchange(&slot, &b), &a);
    EXPECT_EQ(slot, &b);
    int64_t seq = 7;
    EXPECT_EQ(ZOKAtomic::Exchange(&seq, 9), 7);
    EXPECT_EQ(seq, 9);
}

TEST(ZOKAtomic, IncrementsFromManyThreadsGiveDistinctValues) {
    int64_t counter = 0;
    constexpr int kThreads = 4, kRounds = 10000;
    // Sized up front with one list per thread, so the threads append without a lock.
    std::vector<std::vector<int64_t>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i)
                seen[t].push_back(ZOKAtomic::Increment(&counter));
        });
    for (std::thread& t : threads)
        t.join();
    // The first increment returns 1, so index 0 stays unused and 40000 values need 40001 entries.
    std::vector<bool> hit(kThreads * kRounds + 1, false);
    for (const auto& list : seen)
        for (int64_t v : list) {
            ASSERT_TRUE(v >= 1 && v <= kThreads * kRounds);
            EXPECT_FALSE(hit[v]) << v;
            hit[v] = true;
        }
    EXPECT_EQ(counter, kThreads * kRounds);
}

}  // namespace
