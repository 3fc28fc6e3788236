// For tests: the nice value a ZOKThread's body sees for itself when the
// thread was given a priority before it started.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>

#include <gtest/gtest.h>

#include "zok_thread.h"

inline int NiceAt(int32_t priority) {
    std::atomic<int> nice{100};
    ZOKThread thread;
    thread.SetPriority(priority);
    thread.Attach([&](ZOKThread*, void*) { nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())); }, nullptr);
    EXPECT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(thread.Stop(), ZOK_STATUS_SUCCESS);
    return nice;
}
