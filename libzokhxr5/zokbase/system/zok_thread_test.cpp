/*
 * Exercises ZOKThread with real system threads: starting, stopping, restarting, priorities, exit
 * codes and the debug reports. Most tests drive a CountingThread, whose atomic fields carry what
 * the body saw back to the test; the others attach a lambda or use the plain base class. Since the
 * scheduler decides when a body runs, the tests poll conditions through WaitFor, with a bound,
 * before they check results. Where reports matter, a ZOKReportCatcher is created before the thread
 * so that it is there for the thread's whole life.
 */
#include "zok_thread.h"

#include "zok_report_catcher_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "zok_wait_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// A report text naming the thread object, as "%p" prints it.
std::string WithAddress(const char* format, const void* thread, int value = 0) {
    char text[256];
    // A format without %d may be used as well: snprintf ignores the surplus argument.
    snprintf(text, sizeof text, format, thread, value);
    return text;
}

// Bound of a wait on a condition, generous for a loaded machine under
// ThreadSanitizer, milliseconds.
constexpr int kBoundMs = 30000;

// Waits until `condition()` holds; false when the bound ran out first.
template <typename Condition>
bool WaitFor(Condition condition, int ms = kBoundMs) {
    const Clock::time_point start = Clock::now();
    while (!condition()) {
        // The condition gets one last look after the bound, so a change that came during the final
        // sleep still counts.
        if (ZOKMillisecondsSince(start) > ms)
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Waits (bounded) until the thread object reports that its thread has ended.
bool EndsWithin(ZOKThread& thread, int ms = kBoundMs) {
    // Active also closes the handle of an ended thread, so a GetExitCode after this wait reads the
    // code from the thread kept in mLast.
    return WaitFor([&] { return !thread.Active(); }, ms);
}

// Counts loop passes until told to stop; ignores the stop flag while stubborn.
class CountingThread : public ZOKThread {
public:
    // The order matters: while stubborn is set the body never leaves its pass, and the unlimited
    // Stop would not return. Stopping here, and not in the base destructor, keeps the fields below
    // alive until the body is done with them.
    ~CountingThread() override {
        stubborn = false;
        Stop();
    }
    bool ThreadLoop() override {
        seenId = GetThreadId();
        isCurrent = IsCurrentThread();
        ++passes;  // last: a caller that sees a pass sees what it recorded
        // Stays inside one pass, so ThreadProc does not get back to its Terminate check.
        while (stubborn)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return true;
    }
    ZOKStatus ThreadInit() override { return initResult; }
    ZOKStatus ThreadFlush() override {
        flushed = true;
        return ZOK_STATUS_SUCCESS;
    }

    std::atomic<int> passes{0};
    std::atomic<uint32_t> seenId{0};
    std::atomic<bool> isCurrent{false};
    std::atomic<bool> stubborn{false};
    std::atomic<bool> flushed{false};
    // Not atomic, unlike the fields above: a test sets it before Start.
    ZOKStatus initResult = ZOK_STATUS_SUCCESS;
};

TEST(ZOKThread, RunsDerivedBodyAndStopsOnRequest) {
    CountingThread thread;
    EXPECT_FALSE(thread.Active());
    EXPECT_EQ(thread.Stop(), ZOK_STATUS_SUCCESS);  // never started
    ASSERT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(thread.Active());
    EXPECT_FALSE(thread.IsCurrentThread());
    // Stop could otherwise arrive before the first pass, leaving isCurrent and seenId unset.
    ASSERT_TRUE(WaitFor([&] { return thread.passes > 0; }));
    EXPECT_TRUE(thread.isCurrent);
    EXPECT_NE(thread.seenId.load(), ZOKThread::GetThreadId());

    // Bounded, so that a body that fails to end shows up as a time-out and not as a hanging test.
    EXPECT_EQ(thread.Stop(kBoundMs), ZOK_STATUS_SUCCESS);
    EXPECT_FALSE(thread.Active());
    EXPECT_TRUE(thread.flushed);
    // 99 is neither of the two exit codes, so a value left unwritten would be noticed.
    uint32_t code = 99;
    EXPECT_EQ(thread.GetExitCode(&code), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(code, 1u);
}

TEST(ZOKThread, StartWhileRunningMakesNoSecondThreadAndRestartIsFresh) {
    CountingThread thread;
    ASSERT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return thread.passes > 0; }));
    const uint32_t first = thread.seenId;
    EXPECT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
    // A pass sleeps one millisecond, so a second thread would have time to overwrite seenId with
    // its own id.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(thread.seenId.load(), first);

    EXPECT_EQ(thread.Stop(), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(thread.Terminate());
    // Reset while no thread runs, so the wait below can only be met by a pass of the new one.
    thread.passes = 0;
    ASSERT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);  // a new thread with a cleared stop flag
    EXPECT_FALSE(thread.Terminate());
    ASSERT_TRUE(WaitFor([&] { return thread.passes > 0; }));
    EXPECT_TRUE(thread.Active());
    EXPECT_EQ(thread.Stop(), ZOK_STATUS_SUCCESS);
}

TEST(ZOKThread, StopTimesOutOnABodyThatIgnoresTheFlag) {
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    CountingThread thread;
    thread.stubborn = true;
    ASSERT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
    // Once a pass is counted the body is committed to the stubborn loop. A Stop before that could
    // be seen by the Terminate check, and the thread would end in time.
    ASSERT_TRUE(WaitFor([&] { return thread.passes > 0; }));
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(thread.Stop(50), ZOK_STATUS_TIMEOUT);
    const std::vector<ZOKReportCatcher::Report> seen = reports.Reports();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, "ZOKThread::Stop  timeout waiting to stop");
    EXPECT_EQ(seen[0].unit, 0u);
    EXPECT_EQ(seen[0].severity, 4u);
    const long waited = ZOKMillisecondsSince(start);
    EXPECT_GE(waited, 50);
    // 30000 / 3 allows 10 seconds for a 50 ms time-out, far above scheduling delays but still well
    // below kBoundMs.
    EXPECT_LT(waited, kBoundMs / 3);  // its own time-out, not a wait for the body
    EXPECT_TRUE(thread.Active());
    EXPECT_TRUE(thread.Terminate());  // the flag stays set
    uint32_t code = 0;
    // The timed-out Stop left the thread in mHandle, so its code is not available yet.
    EXPECT_EQ(thread.GetExitCode(&code), ZOK_STATUS_BUSY);

    thread.stubborn = false;
    // The second Stop waits on the same thread, which now finishes its pass and finds the flag
    // still raised.
    EXPECT_EQ(thread.Stop(kBoundMs), ZOK_STATUS_SUCCESS);
}

TEST(ZOKThread, DefaultBodyEndsWithinTheStopTimeout) {
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    ZOKThread thread;  // neither derived nor attached: warns and sleeps a second per pass
    ASSERT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
    // The first pass has begun once its warning is in (a busy machine may start it late).
    ASSERT_TRUE(WaitFor([&] { return !reports.Reports().empty(); }));
    const Clock::time_point start = Clock::now();
    EXPECT_EQ(thread.Stop(kBoundMs), ZOK_STATUS_SUCCESS);
    EXPECT_LT(ZOKMillisecondsSince(start), kBoundMs / 3);  // the pass's second of sleep, not the time-out
    const std::vector<ZOKReportCatcher::Report> seen = reports.Reports();
    ASSERT_EQ(seen.size(), 1u);  // one pass
    EXPECT_EQ(seen[0].text, "ZOKThread::ThreadLoop\t looping doing nothing");
    EXPECT_EQ(seen[0].severity, 4u);
}

// Start succeeds all the same, because it answers for the launch and not for what ThreadInit
// returns later on the new thread.
TEST(ZOKThread, FailedInitEndsTheBodyAtOnce) {
    CountingThread thread;
    thread.initResult = ZOK_STATUS_FAIL;
    ASSERT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
    ASSERT_TRUE(EndsWithin(thread));
    EXPECT_EQ(thread.passes, 0);
    EXPECT_FALSE(thread.flushed);
}

TEST(ZOKThread, ExitCodeIsOneAfterANormalEndAndZeroAfterAnException) {
    struct Case {
        bool throws;
        uint32_t exitCode;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 0}}) {
        // A new catcher for each case keeps the throwing case's report out of the other's count.
        ZOKReportCatcher reports;
        ASSERT_TRUE(reports.Ready());
        ZOKThread thread;
        std::atomic<int> calls{0};
        // Plain variables written by the body; the test reads them only after EndsWithin has seen
        // the thread end.
        void* seenContext = nullptr;
        ZOKThread* seenThread = nullptr;
        int context = 0;
        ASSERT_EQ(thread.Attach(
                      [&, c](ZOKThread* self, void* ctx) {
                          seenThread = self;
                          seenContext = ctx;
                          ++calls;
                          if (c.throws)
                              throw std::runtime_error("body failed");
                      },
                      &context),
                  ZOK_STATUS_SUCCESS);
        ASSERT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
        ASSERT_TRUE(EndsWithin(thread));
        uint32_t code = 99;
        EXPECT_EQ(thread.GetExitCode(&code), ZOK_STATUS_SUCCESS);
        EXPECT_EQ(code, c.exitCode) << (c.throws ? "throwing" : "returning");
        // An attached function replaces the whole body, so it is called once and not repeated as
        // ThreadLoop is.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seenThread, &thread);
        EXPECT_EQ(seenContext, &context);
        const std::vector<ZOKReportCatcher::Report> seen = reports.Reports();
        ASSERT_EQ(seen.size(), c.throws ? 1u : 0u);
        if (c.throws) {
            EXPECT_EQ(seen[0].text,
                      WithAddress("ZOKThread(%p)::ThreadProcStatic exception in thread function", &thread));
            EXPECT_EQ(seen[0].unit, 0u);
            EXPECT_EQ(seen[0].severity, 3u);
        }
    }
    // Called directly on the test's own thread: a null implementation is turned away before it is
    // used.
    EXPECT_EQ(ZOKThread::ThreadProcStatic(nullptr), 0u);
}

TEST(ZOKThread, StopWithoutWaitLetsTheThreadRunOut) {
    std::atomic<bool> ended{false};
    ZOKThread thread;
    thread.Attach(
        [&](ZOKThread* self, void*) {
            // An attached function has no loop around it and must poll the stop flag itself.
            while (!self->Terminate())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended = true;
        },
        nullptr);
    ASSERT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(thread.Stop(0), ZOK_STATUS_SUCCESS);
    EXPECT_FALSE(thread.Active());  // no handle any more
    EXPECT_FALSE(thread.IsCurrentThread());
    EXPECT_TRUE(WaitFor([&] { return ended.load(); }));
    uint32_t code = 0;
    // ended is set shortly before the thread is really over, so the code may still be busy for a
    // moment. The wait also keeps the thread object alive until then, since its destructor no
    // longer has a handle to wait on.
    WaitFor([&] { return thread.GetExitCode(&code) != ZOK_STATUS_BUSY; });
    EXPECT_EQ(code, 1u);
}

TEST(ZOKThread, PriorityIsStoredCheckedAndApplied) {
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    int32_t priority = 0;
    CountingThread thread;
    const std::string bad7 = WithAddress("ZOKThread(%p)::SetPriority:\t bad thread priority %d", &thread, 7);
    EXPECT_EQ(thread.GetPriority(nullptr), ZOK_STATUS_INITIALIZE);
    EXPECT_EQ(thread.GetPriority(&priority), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(priority, ZOK_ThreadPriority_Normal);

    // Stored while idle without a check; Start reports it and still starts.
    EXPECT_EQ(thread.SetPriority(7), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(reports.Count(bad7), 0);
    ASSERT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(thread.Active());
    EXPECT_EQ(reports.Count(bad7), 1);

    // 0 and 6 are the nearest values outside the range 1 to 5.
    for (int32_t bad : {0, 6, 7, -1})
        EXPECT_EQ(thread.SetPriority(bad), ZOK_STATUS_RANGE) << bad;
    EXPECT_EQ(thread.SetPriority(7), ZOK_STATUS_RANGE);
    EXPECT_EQ(reports.Count(bad7), 3);  // at Start, in the loop and once more
    EXPECT_EQ(reports.Count(WithAddress("ZOKThread(%p)::SetPriority:\t bad thread priority %d", &thread, -1)), 1);
    // Six reports in all: one from Start, four from the loop and one from the extra call with 7.
    for (const ZOKReportCatcher::Report& r : reports.Reports())
        EXPECT_EQ(r.severity, 3u) << r.text;
    EXPECT_EQ(thread.GetPriority(&priority), ZOK_STATUS_SUCCESS);
    // The rejected 7 was stored before the range check, replacing the -1 from the loop.
    EXPECT_EQ(priority, 7);
    EXPECT_EQ(thread.SetPriority(ZOK_ThreadPriority_Lowest), ZOK_STATUS_SUCCESS);  // weakening is always allowed
    EXPECT_EQ(thread.Stop(), ZOK_STATUS_SUCCESS);
}

TEST(ZOKThread, UnsupportedOperationsAndKill) {
    CountingThread thread;
    EXPECT_EQ(thread.Kill(3), ZOK_STATUS_SUCCESS);  // nothing to end
    EXPECT_EQ(thread.UnsupportedOperation(std::string("monitor")), ZOK_STATUS_FAIL);
    // The unsigned literal selects the uint32_t overload, the string above the other one.
    EXPECT_EQ(thread.UnsupportedOperation(0u), ZOK_STATUS_FAIL);
    uint32_t code = 0;
    EXPECT_EQ(thread.GetExitCode(&code), ZOK_STATUS_FAIL);  // never started

    ASSERT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(thread.Kill(3), ZOK_STATUS_FAIL);  // refused: a thread is not ended from outside
    EXPECT_TRUE(thread.Active());
    EXPECT_EQ(thread.Stop(), ZOK_STATUS_SUCCESS);
    // Stop has emptied mHandle, so Kill is back to having nothing to end.
    EXPECT_EQ(thread.Kill(3), ZOK_STATUS_SUCCESS);
}

TEST(ZOKThread, StopFromTheThreadItselfFailsInsteadOfHanging) {
    // Starts at a value other than ZOK_STATUS_FAIL, so the check below proves that Stop returned
    // it.
    std::atomic<int> result{1};
    ZOKThread thread;
    // The limit of 100 ms tells the outcomes apart: a wait that merely ran out would give
    // ZOK_STATUS_TIMEOUT, while the expected answer is that waiting for oneself fails.
    thread.Attach([&](ZOKThread* self, void*) { result = self->Stop(100); }, nullptr);
    ASSERT_EQ(thread.Start(), ZOK_STATUS_SUCCESS);
    ASSERT_TRUE(EndsWithin(thread));
    EXPECT_EQ(result, ZOK_STATUS_FAIL);
}

}  // namespace
