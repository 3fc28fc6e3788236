// The mailbox FIFOs as a driver moves blocks through them: the copy of a
// block runs without the card's lock (a register request gets through
// meanwhile, and sees the FIFO as busy), a clear in the middle of a take
// leaves the taken words and the new ones whole, and the mark of a process
// that ended in the middle of its copy (or of one whose copy threw) does
// not close the FIFO.
#include "hxr5_sim_fifo.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <new>
#include <thread>

#include "hxr5_sim_far_side.h"
#include "hxr5_sim_port_test_support.h"
#include "hxr5_sim_process.h"
#include "zok_wait_test_support.h"

namespace {

std::vector<uint32_t> Counting(uint32_t first, uint32_t count) {
    std::vector<uint32_t> words(count);
    for (uint32_t i = 0; i < count; ++i)
        words[i] = first + i;
    return words;
}

// FIFOs of four words.
class HXR5SimFifoTest : public HXR5SimSmallFifoFixture {
public:
    // A put into the send FIFO (or the receive one) of count words from `first` on.
    uint32_t Put(bool toCard, uint32_t first, uint32_t count, int64_t timeoutNs = 1000000000) {
        const std::vector<uint32_t> words = Counting(first, count);
        return card->PutWords(toCard, words.data(), count, timeoutNs);
    }
    std::vector<uint32_t> Take(bool toCard, uint32_t count, int64_t timeoutNs = 1000000000) {
        std::vector<uint32_t> words(count);
        const uint32_t r = card->TakeWords(toCard, count, timeoutNs, [&](const uint32_t* taken) {
            std::copy(taken, taken + count, words.begin());
            return 0u;
        });
        return r == 0 ? words : std::vector<uint32_t>{};
    }
};

}  // namespace

TEST_F(HXR5SimFifoTest, ABlockIsCopiedWithoutTheCardsLock) {
    // Inside the copy a register request gets the lock; Status shows the
    // send FIFO full while a block is on its way in, the receive FIFO empty
    // while one is on its way out.
    uint32_t duringPut = 0xFF, duringTake = 0xFF;
    ASSERT_EQ(card->PutWordsFrom(true, 3, 1000000000,
                                 [&](const HXR5SimFifo::Runs& runs) {
                                     for (uint32_t i = 0; i < runs.firstCount; ++i)
                                         runs.first[i] = 10 + i;
                                     return card->ReadRegister(kMailboxStatus, duringPut);
                                 }),
              0u);
    EXPECT_EQ(duringPut, 3u) << "receive empty, send busy";
    ASSERT_EQ(Put(false, 20, 2), 0u);
    ASSERT_EQ(
        card->TakeWordsInto(false, 2, 1000000000,
                            [&](const HXR5SimFifo::Runs&) { return card->ReadRegister(kMailboxStatus, duringTake); }),
        0u);
    EXPECT_EQ(duringTake, 1u) << "receive busy, send not full";
    EXPECT_EQ(Take(true, 3), Counting(10, 3));

    // A second put waits for the one on its way and lands behind it.
    std::thread second;
    ASSERT_EQ(card->PutWordsFrom(true, 2, 1000000000,
                                 [&](const HXR5SimFifo::Runs& runs) {
                                     second = std::thread([&] { EXPECT_EQ(Put(true, 50, 2), 0u); });
                                     std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                     // The block wraps round the end of the ring.
                                     EXPECT_EQ(runs.firstCount, 1u);
                                     EXPECT_EQ(runs.secondCount, 1u);
                                     runs.first[0] = 40;
                                     runs.second[0] = 41;
                                     return 0u;
                                 }),
              0u);
    second.join();
    EXPECT_EQ(Take(true, 4), (std::vector<uint32_t>{40, 41, 50, 51}));
    // A copy that fails puts nothing.
    EXPECT_EQ(card->PutWordsFrom(true, 2, 0, [](const HXR5SimFifo::Runs&) { return uint32_t(EFAULT); }),
              uint32_t(EFAULT));
    EXPECT_EQ(card->FifoCount(true), 0u);
}

TEST_F(HXR5SimFifoTest, AClearInTheMiddleOfATakeKeepsTheTakenAndTheNewWordsWhole) {
    ASSERT_EQ(Put(false, 100, 3), 0u);
    std::vector<uint32_t> taken;
    HXR5SimFarSide far(card);
    ASSERT_EQ(card->TakeWords(false, 3, 1000000000,
                              [&](const uint32_t* words) {
                                  // The host clears its receive FIFO and the far side
                                  // fills it again: the new words may not land on the
                                  // ones still being copied (the ring holds 4).
                                  EXPECT_EQ(card->WriteRegister(kMailboxControl, 2), 0u);
                                  const uint32_t fresh = 200;
                                  EXPECT_EQ(far.Push(&fresh, 1, 100), 0u);
                                  const std::vector<uint32_t> more = Counting(300, 2);
                                  EXPECT_EQ(far.Push(more.data(), 2, 0), uint32_t(ETIMEDOUT))
                                      << "no room while the cleared words are still being copied";
                                  taken.assign(words, words + 3);
                                  return 0u;
                              }),
              0u);
    EXPECT_EQ(taken, Counting(100, 3));
    EXPECT_EQ(card->FifoCount(false), 1u) << "the clear took the three, the take no more";
    EXPECT_EQ(Take(false, 1), Counting(200, 1));
    EXPECT_EQ(Put(false, 300, 4), 0u) << "the whole ring is free again";
}

TEST_F(HXR5SimFifoTest, TheMarkOfAProcessThatEndedMidCopyDoesNotCloseTheFifo) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Process 1 lives as long as the machine; a mark with another start time
    // than its own is that of an earlier process given the same id.
    const uint64_t initStart = HXR5SimProcess::StartTime(1);
    ASSERT_NE(initStart, 0u);
    struct Case {
        const char* what;
        uint32_t pid;
        uint64_t start;
        bool put;
        uint32_t expected;
    };
    for (const Case& c : {Case{"a put of a process that ended", uint32_t(child), 1, true, 0},
                          Case{"a take of a process that ended", uint32_t(child), 1, false, 0},
                          Case{"a put of a live process", 1, initStart, true, uint32_t(ETIMEDOUT)},
                          Case{"a take of a live process", 1, initStart, false, uint32_t(ETIMEDOUT)},
                          Case{"a put of an ended process whose id is given out again", 1, initStart + 1, true, 0},
                          Case{"a take of an ended process whose id is given out again", 1, initStart + 1, false, 0},
                          Case{"a put of an ended process whose id is now this one's", uint32_t(::getpid()),
                               HXR5SimProcess::StartTime() + 1, true, 0}}) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Put(true, 1, 1), 0u);
        {
            HXR5SimCard::Guard guard(*card);
            ASSERT_TRUE(guard.Held());
            HXR5SimFifoShared& fifo = card->Shared().toCard;
            (c.put ? fifo.putterStart : fifo.takerStart) = c.start;
            (c.put ? fifo.putter : fifo.taker).store(c.pid);
        }
        uint32_t word = 0;
        EXPECT_EQ(c.put ? Put(true, 2, 1, 50000000)
                        : card->TakeWords(true, 1, 50000000, [&](const uint32_t* w) { return word = *w, 0u; }),
                  c.expected);
        HXR5SimCard::Guard guard(*card);
        card->Shared().toCard.putter.store(0);
        card->Shared().toCard.taker.store(0);
        card->FifoLocked(true).Clear();
    }
}

// A copy that throws (its callback cannot allocate) leaves no mark behind:
// the next put or take of any thread goes through, and nothing of the
// broken-off block counts.
TEST_F(HXR5SimFifoTest, ACopyThatThrowsLeavesTheFifoOpen) {
    const auto throwing = [](const HXR5SimFifo::Runs&) -> uint32_t { throw std::bad_alloc(); };
    EXPECT_THROW(card->PutWordsFrom(true, 2, 1000000000, throwing), std::bad_alloc);
    EXPECT_EQ(card->FifoCount(true), 0u) << "the broken-off put did not count";
    std::thread other([&] { EXPECT_EQ(Put(true, 7, 2, 50000000), 0u) << "a put of another thread"; });
    other.join();

    EXPECT_THROW(card->TakeWordsInto(true, 2, 1000000000, throwing), std::bad_alloc);
    EXPECT_THROW(card->TakeWords(true, 1, 1000000000, [](const uint32_t*) -> uint32_t { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_EQ(card->FifoCount(true), 2u) << "the broken-off takes took nothing";
    std::thread taker([&] { EXPECT_EQ(Take(true, 2, 50000000), Counting(7, 2)) << "a take of another thread"; });
    taker.join();
}

// A wait for words or for room ends with a stop the waiting thread watches,
// at once, whatever its time-out: EINTR, nothing moved. A stop raised before
// the wait ends it before it begins.
TEST_F(HXR5SimFifoTest, AWaitEndsWhenTheStopItsThreadWatchesIsRaised) {
    // Far longer than the test's bound on a wait: only the stop can end it in time.
    constexpr int64_t kLong = 3LL * kHXR5SimWaitBoundMs * 1000000;
    ASSERT_EQ(Put(true, 1, 4), 0u);  // the send FIFO full, the receive FIFO empty
    for (const bool forWords : {true, false}) {
        SCOPED_TRACE(forWords ? "waiting for words" : "waiting for room");
        HXR5SimCancel stop;
        std::atomic<uint32_t> result{0xFFFF};
        std::thread waiter([&] {
            const HXR5SimCancel::Watch watch(stop);
            result = forWords ? card->TakeWords(false, 1, kLong, [](const uint32_t*) { return 0u; })
                              : Put(true, 9, 1, kLong);
        });
        // Raised while it waits (or before: either way it ends).
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop.Raise();
        waiter.join();
        EXPECT_EQ(result.load(), uint32_t(EINTR));
        const HXR5SimCancel::Watch watch(stop);
        EXPECT_EQ(card->TakeWords(false, 1, kLong, [](const uint32_t*) { return 0u; }), uint32_t(EINTR));
    }
    EXPECT_EQ(Take(true, 4), Counting(1, 4)) << "nothing of the stopped put went in";
}

namespace {

void Nothing(int) {}

}  // namespace

// A signal that a handler takes ends a waiting transfer as it ends a
// driver's wait: EINTR. So a process can end a thread's transfer from another
// thread with a signal to it.
TEST_F(HXR5SimFifoTest, ASignalEndsAWait) {
    struct sigaction action = {}, before = {};
    action.sa_handler = Nothing;
    sigemptyset(&action.sa_mask);
    ASSERT_EQ(sigaction(SIGUSR2, &action, &before), 0);
    std::atomic<bool> done{false};
    std::atomic<uint32_t> result{0xFFFF};
    std::thread waiter([&] {
        result = card->TakeWords(false, 1, 3LL * kHXR5SimWaitBoundMs * 1000000, [](const uint32_t*) { return 0u; });
        done = true;
    });
    // Until it has taken the signal inside its wait.
    EXPECT_TRUE(ZOKWaitUntil([&] {
        pthread_kill(waiter.native_handle(), SIGUSR2);
        return done.load();
    }));
    waiter.join();
    sigaction(SIGUSR2, &before, nullptr);
    EXPECT_EQ(result.load(), uint32_t(EINTR));
}
