// Thread priorities become per-thread nice values.
#include "zok_thread.h"
#include "zok_thread_nice_test_support.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <atomic>

namespace {

TEST(ZOKThreadNice, LowestIsWeakerThanNormal) {
    const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    if (own != 0)
        GTEST_SKIP() << "the test process runs at nice " << own;
    EXPECT_EQ(NiceAt(ZOK_ThreadPriority_Normal), 0);
    EXPECT_GT(NiceAt(ZOK_ThreadPriority_Lowest), 0);
    // A bad stored priority leaves the thread where it was created.
    EXPECT_EQ(NiceAt(9), 0);
}

}  // namespace
