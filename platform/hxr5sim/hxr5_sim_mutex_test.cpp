// The shared lock of a bus or card: a holder that keeps it longer than a
// waiter spins sends the waiter to the timed wait of the steady clock, which
// ends at its deadline, takes the lock when it is let go (the state it guards
// handed over whole), and takes it over from a holder that died meanwhile.
// Under ThreadSanitizer these run the production wait too, which the
// sanitizer is told of: a wait it did not see would show as a race on the
// guarded state.
#include "hxr5_sim_mutex.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <new>
#include <thread>

#include "zok_wait_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// A lock and the state it guards in memory a child made by fork shares.
struct Shared {
    HXR5SimMutexStorage lock;
    uint64_t state;
};

class HXR5SimMutexTest : public ::testing::Test {
protected:
    void SetUp() override {
        void* at = ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(at, MAP_FAILED);
        shared = new (at) Shared();
        ASSERT_EQ(HXR5SimMutex::Initialise(shared->lock), 0);
    }
    void TearDown() override {
        if (shared)
            ::munmap(shared, sizeof(Shared));
    }
    Shared* shared = nullptr;
};

TEST_F(HXR5SimMutexTest, AWaiterTakesTheLockWhenItIsLetGoWithTheStateWhole) {
    constexpr int kRounds = 20;
    std::atomic<int> held{0};
    std::thread holder([&] {
        for (int round = 0; round < kRounds; ++round) {
            ASSERT_EQ(HXR5SimMutex::LockWithin(shared->lock, HXR5SimMutex::kWaitMs), 0);
            shared->state += 1;
            held.store(round + 1);
            // Longer than the waiter spins: it waits in the kernel.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            shared->state += 1;
            HXR5SimMutex::Unlock(shared->lock);
            ASSERT_TRUE(ZOKWaitUntil([&] { return held.load() == -(round + 1); }));
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        ASSERT_TRUE(ZOKWaitUntil([&] { return held.load() == round + 1; }));
        ASSERT_EQ(HXR5SimMutex::LockWithin(shared->lock, 10000), 0);
        EXPECT_EQ(shared->state, uint64_t(3 * round + 2)) << "both of the holder's steps, none half done";
        shared->state += 1;
        HXR5SimMutex::Unlock(shared->lock);
        held.store(-(round + 1));
    }
    holder.join();
}

TEST_F(HXR5SimMutexTest, AWaitEndsAtItsDeadline) {
    ASSERT_EQ(HXR5SimMutex::LockWithin(shared->lock, HXR5SimMutex::kWaitMs), 0);
    std::thread waiter([&] {
        const auto start = Clock::now();
        EXPECT_EQ(HXR5SimMutex::LockWithin(shared->lock, 100), ETIMEDOUT);
        const auto waited = Clock::now() - start;
        EXPECT_GE(waited, std::chrono::milliseconds(100));
        EXPECT_LT(waited, std::chrono::milliseconds(kZOKWaitBoundMs));
    });
    waiter.join();
    HXR5SimMutex::Unlock(shared->lock);
}

TEST_F(HXR5SimMutexTest, AWaiterTakesTheLockOverFromAHolderThatDies) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (HXR5SimMutex::LockWithin(shared->lock, HXR5SimMutex::kWaitMs) != 0)
            ::_exit(1);
        shared->state = 7;
        const char byte = 1;
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(1);
        // Dies holding the lock while the parent waits for it.
        ::usleep(100000);
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(HXR5SimMutex::LockWithin(shared->lock, 10000), EOWNERDEAD);
    EXPECT_EQ(shared->state, 7u) << "taken as it stands";
    shared->state = 8;
    HXR5SimMutex::Unlock(shared->lock);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(HXR5SimMutex::LockWithin(shared->lock, HXR5SimMutex::kWaitMs), 0) << "made consistent again";
    EXPECT_EQ(shared->state, 8u);
    HXR5SimMutex::Unlock(shared->lock);
}

}  // namespace
