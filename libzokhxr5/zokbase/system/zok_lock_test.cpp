/*
 * Tests the time-outs, recursion and mutual exclusion of ZOKLock, and the scope guard ZOKAutoLock.
 * Since the owner may always try again successfully, whether a lock is taken can only be seen from
 * another thread. OtherHolder therefore occupies a lock on a second thread, and TakenElsewhere
 * tries to take one there. Upper time limits are generous, so that a loaded machine does not fail
 * the tests.
 */
#include "zok_lock.h"
#include "zok_auto_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "zok_wait_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Holds a lock on a second thread until released.
class OtherHolder {
public:
    explicit OtherHolder(ZOKLock& lock)
        : mThread([this, &lock] {
              lock.Lock();
              mHeld.set_value();
              mRelease.get_future().wait();
              lock.Unlock();
          }) {
        // Returns only once the other thread has the lock, so a test can rely on it being taken.
        mHeld.get_future().wait();
    }
    ~OtherHolder() {
        // The thread must be let go before the join, which would otherwise wait forever.
        Release();
        mThread.join();
    }
    void Release() {
        // A second set_value on a promise throws, so the exchange lets only the first of several
        // calls through, whether from a test or the destructor.
        if (!mReleased.exchange(true))
            mRelease.set_value();
    }

private:
    std::promise<void> mHeld;
    std::promise<void> mRelease;
    std::atomic<bool> mReleased{false};
    // Declared last because the thread starts at once and uses the promises above.
    std::thread mThread;
};

// Runs on a thread of its own, as the recursive lock would always admit its owner. A lock obtained
// here is given back before returning.
bool TakenElsewhere(ZOKLock& lock, uint32_t timeoutMs) {
    return std::async(std::launch::async,
                      [&] {
                          const ZOKStatus s = lock.Lock(timeoutMs);
                          if (s == ZOK_STATUS_SUCCESS)
                              lock.Unlock();
                          return s == ZOK_STATUS_SUCCESS;
                      })
        .get();
}

TEST(ZOKLock, TimeoutZeroTriesOnce) {
    ZOKLock lock;
    EXPECT_TRUE(lock.IsInitialized());
    EXPECT_EQ(lock.ReturnSelf(), &lock);
    EXPECT_EQ(lock.Lock(0), ZOK_STATUS_SUCCESS);
    lock.Unlock();

    OtherHolder other(lock);
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(lock.Lock(0), ZOK_STATUS_TIMEOUT);
    EXPECT_LT(ZOKMillisecondsSince(start), 10000);  // no wait: a wait would last as long as the holder
}

TEST(ZOKLock, OwnerTakesAgainAndFreesAfterAsManyUnlocks) {
    ZOKLock lock("com.example.test");
    EXPECT_EQ(lock.Name(), "com.example.test");
    for (uint32_t timeout : {ZOKLock::kWaitForever, 0u, 50u})
        ASSERT_EQ(lock.Lock(timeout), ZOK_STATUS_SUCCESS) << timeout;
    // Three holds need three unlocks: other threads are refused at 3, 2 and 1 holds left.
    for (int held = 3; held > 0; --held) {
        EXPECT_FALSE(TakenElsewhere(lock, 0)) << held << " holds left";
        EXPECT_EQ(lock.Unlock(), ZOK_STATUS_SUCCESS);
    }
    EXPECT_TRUE(TakenElsewhere(lock, 0));
}

TEST(ZOKLock, LimitedWaitTimesOutUnlimitedWaitGetsIt) {
    ZOKLock lock;
    OtherHolder other(lock);

    Clock::time_point start = Clock::now();
    EXPECT_EQ(lock.Lock(50), ZOK_STATUS_TIMEOUT);
    const long waited = ZOKMillisecondsSince(start);
    EXPECT_GE(waited, 50);
    EXPECT_LT(waited, 10000);  // its own time-out, generous for a loaded machine

    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        other.Release();
    });
    EXPECT_EQ(lock.Lock(), ZOK_STATUS_SUCCESS);
    lock.Unlock();
    // The thread refers to other, so it has to end before other is destroyed.
    releaser.join();
}

TEST(ZOKLock, HugeTimeoutDoesNotOverflowTheDeadline) {
    ZOKLock lock;
    OtherHolder other(lock);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        other.Release();
    });
    // A wrapped deadline would lie in the past and time out at once.
    EXPECT_EQ(lock.Lock(0xFFFFFFFE), ZOK_STATUS_SUCCESS);
    lock.Unlock();
    releaser.join();
}

TEST(ZOKLock, KeepsACounterConsistentUnderContention) {
    ZOKLock lock;
    int counter = 0;
    constexpr int kThreads = 4;
    constexpr int kRounds = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i) {
                ZOKAutoLock outer(&lock);
                // Each round nests two holds, so the total of 20000 also depends on recursion
                // keeping other threads out.
                ZOKAutoLock inner(&lock);
                ++counter;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(counter, kThreads * kRounds);
}

TEST(ZOKAutoLock, HoldsForItsScopeAlsoWhenAnExceptionPasses) {
    ZOKLock lock;
    try {
        ZOKAutoLock guard(&lock);
        EXPECT_FALSE(TakenElsewhere(lock, 0));
        throw 1;
    } catch (int) {
    }
    EXPECT_TRUE(TakenElsewhere(lock, 0));

    ZOKAutoLock nothing(nullptr);  // a null lock is allowed and does nothing
}

}  // namespace
