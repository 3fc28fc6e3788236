// Raising a thread above normal needs root (or CAP_SYS_NICE).
#include "zok_thread.h"
#include "zok_thread_nice_test_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <atomic>

namespace {

TEST(ZOKThreadNiceRoot, FivePrioritiesInTheirOrderOfStrength) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to raise a thread's priority";
    // Weakest to strongest: lowest, normal, above normal, highest, time-critical.
    const int32_t order[] = {ZOK_ThreadPriority_Lowest, ZOK_ThreadPriority_Normal, ZOK_ThreadPriority_AboveNormal,
                             ZOK_ThreadPriority_Highest, ZOK_ThreadPriority_TimeCritical};
    // A lower nice value is stronger, so each step must fall strictly. ZOKNativeThread uses 10, 0,
    // -5, -10 and, for root, -20.
    int previous = NiceAt(order[0]);
    for (size_t i = 1; i < std::size(order); ++i) {
        const int nice = NiceAt(order[i]);
        EXPECT_LT(nice, previous) << "priority " << order[i];
        previous = nice;
    }
    EXPECT_EQ(previous, -20);  // time-critical: the strongest there is
}

TEST(ZOKThreadNiceRoot, RunningThreadChangesPriority) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to raise a thread's priority";
    std::atomic<bool> go{false};
    // 100 lies outside the nice range of -20 to 19, so a thread that never stored its value fails
    // the checks below.
    std::atomic<int> nice{100};
    ZOKThread thread;
    thread.Attach(
        [&](ZOKThread* self, void*) {
            // The thread holds here until the new priority is set, otherwise it could read its
            // nice value too early. Checking Terminate lets the loop end without go.
            while (!go && !self->Terminate())
                usleep(1000);
            // On Linux a thread id makes getpriority report that thread alone.
            nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        },
        nullptr);
    ASSERT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(thread.SetPriority(ZOK_ThreadPriority_Highest), ZOK_STATUS_SUCCESS);
    go = true;
    EXPECT_EQ(thread.Stop(), ZOK_STATUS_SUCCESS);
    // Changing a running thread must give the same value that NiceAt reports for this priority.
    EXPECT_EQ(nice, NiceAt(ZOK_ThreadPriority_Highest));
    EXPECT_LT(nice, 0);
}

}  // namespace
