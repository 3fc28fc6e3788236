/*
 * Checks the shared-memory debug log through the raw bytes it leaves behind. ZOKDebug writes
 * through its own attachment while a Reader maps the block of the same name and reads fields at
 * fixed offsets, so a shifted layout fails a test. The fixture sets a fresh block name in the
 * environment before each test opens the log. Reports are recorded only while some reference is
 * held, which either Reader::Hold or Open(true) provides. Children forks workers, releases them
 * together and gathers their exit codes.
 */
#include "zok_debug.h"

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "zok_atomic.h"
#include "zok_memory.h"

namespace {

// Binding offsets of the block, as a debug viewer reads them.
constexpr uint64_t kLayoutSize = 4704824;
constexpr size_t kSequence = 8, kReferences = 16, kCompleted = 40, kDropped = 48, kStatEnable = 64;
// The regions join without gaps: 568 + 65536 enable words of 4 bytes = 262712, then 4096 slots of
// 1080 bytes end at 4686392, then 256 statistics of 72 bytes end at kLayoutSize. Changing one size
// moves everything behind it.
constexpr size_t kUnitEnable = 568, kRing = 262712, kSlotSize = 1080, kStats = 4686392, kStatSize = 72;

// A reader process's view of the block: maps it by name, holds a reference
// while asked to, switches units on and reads fields at their offsets.
class Reader {
public:
    // A Reader may come before Open, in which case it creates the block unstamped. base is null
    // when the mapping fails, and the other methods need it non-null.
    explicit Reader(const std::string& name) {
        size = kLayoutSize;
        base = static_cast<uint8_t*>(ZOKMemory::AllocateShared(&size, name.c_str(), false));
    }
    ~Reader() {
        if (holding_)
            Drop();
        if (base)
            ZOKMemory::FreeShared(base);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Other processes change this count too, hence the atomic step. holding_ is a flag and not a
    // count: after two Holds in a row the destructor would give back only one reference.
    void Hold() {
        ZOKAtomic::Increment(reinterpret_cast<int32_t*>(base + kReferences));
        holding_ = true;
    }
    void Drop() {
        ZOKAtomic::Decrement(reinterpret_cast<int32_t*>(base + kReferences));
        holding_ = false;
    }

    // memcpy avoids alignment and aliasing trouble at any offset. The copy is not atomic, so Get
    // and Set are for fields that nobody else is writing at that moment.
    template <typename T>
    T Get(size_t offset) const {
        T v;
        std::memcpy(&v, base + offset, sizeof v);
        return v;
    }
    template <typename T>
    void Set(size_t offset, T v) {
        std::memcpy(base + offset, &v, sizeof v);
    }
    std::string Text(size_t offset) const { return reinterpret_cast<const char*>(base + offset); }
    void EnableUnit(uint32_t unit, uint32_t word) { Set<uint32_t>(kUnitEnable + 4 * unit, word); }
    // Does not wrap, so the caller passes a slot below 4096. Report number n lies in slot n modulo
    // 4096, which puts the first report in slot 1.
    static size_t Slot(uint64_t slot) { return kRing + slot * kSlotSize; }

    uint8_t* base = nullptr;
    uint64_t size = 0;

private:
    bool holding_ = false;
};

// Each test logs into a block of its own, removed when the last view goes.
class ZOKDebugTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart, the counter the tests of one run. Forked
        // children inherit the variable and so find the same block.
        static int counter = 0;
        name_ = "zok-shm-debug-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        ::setenv("ZOK_DEBUG_SHM_NAME", name_.c_str(), 1);
    }
    void TearDown() override {
        ZOKDebug::Close(false);
        ::unsetenv("ZOK_DEBUG_SHM_NAME");
    }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
};

TEST_F(ZOKDebugTest, FreshBlockIsStampedAtTheBindingOffsets) {
    ASSERT_EQ(ZOKDebug::GetShareName(), Name());
    ASSERT_EQ(ZOKDebug::Open(false), ZOK_STATUS_SUCCESS);
    Reader r(Name());
    ASSERT_NE(r.base, nullptr);
    // AllocateShared rounds up to whole pages: 4704824 bytes need 1149 pages of 4096, which is
    // 4706304.
    EXPECT_EQ(r.size, 4706304u);
    EXPECT_EQ(std::memcmp(r.base, "GUBD", 4), 0);
    // Offset 0 shows the four letters again as a little-endian number. Offset 16 is the reference
    // count, still 0 after Open(false). The two 512s agree with the text fields of a slot: 56 +
    // 512 = 568 and 568 + 512 = 1080.
    const struct {
        size_t offset;
        uint32_t value;
    } header[] = {
        {0, 0x44425547},
        {4, 110},
        {16, 0},
        {20, 4096},
        {24, 512},
        {28, 512},
        {32, 65536},
        {36, 0},
        {56, 256},
        {60, 0},
        {kUnitEnable + 4 * 0, 0},
        {kUnitEnable + 4 * 1, 2},
        {kUnitEnable + 4 * 2, 0},
    };
    for (const auto& h : header)
        EXPECT_EQ(r.Get<uint32_t>(h.offset), h.value) << "offset " << h.offset;
    for (size_t offset : {kSequence, kCompleted, kDropped, kStatEnable, kStatEnable + 24})
        EXPECT_EQ(r.Get<uint64_t>(offset), 0u) << "offset " << offset;
    // Other users can neither read log texts nor forge records.
    struct stat st = {};
    ASSERT_EQ(::stat(("/dev/shm/" + Name()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(ZOKDebug::IsActive(1));
    EXPECT_FALSE(ZOKDebug::IsActive(3));
    EXPECT_FALSE(ZOKDebug::IsActive(70000));
}

// The Reader maps the block without calling Hold, so the reference count stays 0. Even an enabled
// unit then takes no sequence number, and a report to a disabled one is not counted as dropped.
TEST_F(ZOKDebugTest, NothingMovesWithoutAReader) {
    ASSERT_EQ(ZOKDebug::Open(false), ZOK_STATUS_SUCCESS);
    Reader r(Name());
    ZOKDebug::Report(ZOK_DebugUnit_Critical, ZOK_DebugSeverity_Error, "a.cpp", 1, "unread");
    ZOKDebug::Report(ZOK_DebugUnit_ServiceGeneric, ZOK_DebugSeverity_Error, "a.cpp", 1, "disabled");
    EXPECT_EQ(r.Get<uint64_t>(kSequence), 0u);
    EXPECT_EQ(r.Get<uint64_t>(kCompleted), 0u);
    EXPECT_EQ(r.Get<uint64_t>(kDropped), 0u);
    EXPECT_EQ(r.Get<uint64_t>(Reader::Slot(1)), 0u);
}

TEST_F(ZOKDebugTest, ReportReadsBackFieldByField) {
    ASSERT_EQ(ZOKDebug::Open(false), ZOK_STATUS_SUCCESS);
    Reader r(Name());
    r.Hold();
    const int64_t before =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    ZOKDebug::Report(ZOK_DebugUnit_Critical, ZOK_DebugSeverity_Error, "src/card.cpp", 42, "hello");
    const size_t s = Reader::Slot(1);
    EXPECT_EQ(r.Get<uint64_t>(s + 0), 1u);
    EXPECT_GT(r.Get<uint64_t>(s + 8), 0u);
    EXPECT_GE(r.Get<int64_t>(s + 16), before);
    EXPECT_LE(r.Get<int64_t>(s + 16), before + 5);
    // The unit, a copy of its enable word (2 for the critical unit in a fresh block) and the
    // severity, where 3 is error.
    EXPECT_EQ(r.Get<uint32_t>(s + 24), 1u);
    EXPECT_EQ(r.Get<uint32_t>(s + 28), 2u);
    EXPECT_EQ(r.Get<uint32_t>(s + 32), 3u);
    EXPECT_EQ(r.Get<int32_t>(s + 36), 42);
    EXPECT_EQ(r.Get<uint64_t>(s + 40), static_cast<uint64_t>(::getpid()));
    EXPECT_EQ(r.Get<uint64_t>(s + 48), static_cast<uint64_t>(::gettid()));
    EXPECT_EQ(r.Text(s + 56), "src/card.cpp");
    EXPECT_EQ(r.Text(s + 568), "hello");
    EXPECT_EQ(r.Get<uint64_t>(kSequence), 1u);
    EXPECT_EQ(r.Get<uint64_t>(kCompleted), 1u);

    // With a reference held, a disabled unit raises the dropped counter but uses up no sequence
    // number.
    ZOKDebug::Report(ZOK_DebugUnit_ServiceGeneric, ZOK_DebugSeverity_Error, "a.cpp", 1, "disabled");
    EXPECT_EQ(r.Get<uint64_t>(kDropped), 1u);
    EXPECT_EQ(r.Get<uint64_t>(kSequence), 1u);
}

TEST_F(ZOKDebugTest, UnitsSeveritiesAndTextsAreBounded) {
    ASSERT_EQ(ZOKDebug::Open(false), ZOK_STATUS_SUCCESS);
    Reader r(Name());
    r.Hold();
    // Units out of range are stored as unit 0, which is off in a fresh block, so without this word
    // those reports would be dropped. The values 7 and 9 show that the slot copies the word
    // itself.
    r.EnableUnit(0, 7);
    r.EnableUnit(5, 9);
    const std::string longText(600, 'x');
    // A null storedFile stands for the long name cut to 511 characters, as a 512-byte field keeps
    // one byte for the terminator. Severities outside 0 to 7 become 4, while 0 and 7 themselves
    // pass unchanged.
    const struct {
        int32_t unit, severity;
        const char* file;
        const std::string text;
        uint32_t storedUnit, storedEnable, storedSeverity;
        const char* storedFile;
        size_t storedLength;
    } cases[] = {
        {70000, 9, "f.cpp", "big unit", 0, 7, 4, "f.cpp", 8},
        {-1, -1, "f.cpp", "negative", 0, 7, 4, "f.cpp", 8},
        {5, 7, nullptr, "no file", 5, 9, 7, "unknown", 7},
        {5, 0, longText.c_str(), longText, 5, 9, 0, nullptr, 511},
    };
    uint64_t slot = 0;
    for (const auto& c : cases) {
        ZOKDebug::Report(c.unit, c.severity, c.file, 3, c.text);
        const size_t s = Reader::Slot(++slot);
        EXPECT_EQ(r.Get<uint64_t>(s), slot);
        EXPECT_EQ(r.Get<uint32_t>(s + 24), c.storedUnit);
        EXPECT_EQ(r.Get<uint32_t>(s + 28), c.storedEnable);
        EXPECT_EQ(r.Get<uint32_t>(s + 32), c.storedSeverity);
        EXPECT_EQ(r.Text(s + 56), c.storedFile ? c.storedFile : std::string(511, 'x'));
        EXPECT_EQ(r.Text(s + 568).size(), c.storedLength);
    }
    ZOKDebug::ReportFormat(5, 6, "f.cpp", 4, "%d-%s", 7, "x");
    EXPECT_EQ(r.Text(Reader::Slot(++slot) + 568), "7-x");
    ZOKDebug::ReportFormat(5, 6, "f.cpp", 4, nullptr);
    EXPECT_EQ(r.Text(Reader::Slot(++slot) + 568), "no message");
    ZOKDebug::ReportFormat(5, 6, "f.cpp", 4, "%s", longText.c_str());
    EXPECT_EQ(r.Text(Reader::Slot(++slot) + 568), std::string(511, 'x'));
    EXPECT_EQ(r.Get<uint64_t>(kCompleted), slot);
}

TEST_F(ZOKDebugTest, RingWraps) {
    ASSERT_EQ(ZOKDebug::Open(false), ZOK_STATUS_SUCCESS);
    Reader r(Name());
    r.Hold();
    // Setting the counter saves writing 4096 reports. The next number is 4097, and 4097 modulo
    // 4096 is 1, yet the slot stores the full 4097, so a viewer can tell one turn of the ring from
    // the next.
    r.Set<uint64_t>(kSequence, 4096);
    ZOKDebug::Report(ZOK_DebugUnit_Critical, ZOK_DebugSeverity_Info, "f.cpp", 1, "wrapped");
    EXPECT_EQ(r.Get<uint64_t>(Reader::Slot(1)), 4097u);
    EXPECT_EQ(r.Text(Reader::Slot(1) + 568), "wrapped");
}

TEST_F(ZOKDebugTest, ReferencesCountAttachmentsOnce) {
    ASSERT_EQ(ZOKDebug::Open(true), ZOK_STATUS_SUCCESS);
    Reader r(Name());
    EXPECT_EQ(r.Get<int32_t>(kReferences), 1);
    // A second Open(true) in the same process adds no reference, so a single Close(true) takes the
    // count from 1 to 0. r keeps the block mapped, so the count can be read after the Close.
    EXPECT_EQ(ZOKDebug::Open(true), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(r.Get<int32_t>(kReferences), 1);
    EXPECT_EQ(ZOKDebug::Close(true), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(r.Get<int32_t>(kReferences), 0);
    // A drop without a reference leaves the count at 0.
    ASSERT_EQ(ZOKDebug::Open(false), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(ZOKDebug::Close(true), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(r.Get<int32_t>(kReferences), 0);
    EXPECT_EQ(ZOKDebug::Close(true), ZOK_STATUS_SUCCESS);  // not attached
    EXPECT_FALSE(ZOKDebug::IsActive(1));
}

TEST_F(ZOKDebugTest, StatisticsAndTimers) {
    // The three errors differ: INITIALIZE when not attached, FAIL when the statistic exists but
    // its enable bit is clear, RANGE from 256 up.
    EXPECT_EQ(ZOKDebug::StatTimerStart(17), ZOK_STATUS_INITIALIZE);
    ASSERT_EQ(ZOKDebug::Open(false), ZOK_STATUS_SUCCESS);
    Reader r(Name());
    EXPECT_EQ(ZOKDebug::StatTimerStart(255), ZOK_STATUS_FAIL);
    EXPECT_EQ(ZOKDebug::StatTimerStart(256), ZOK_STATUS_RANGE);
    EXPECT_EQ(ZOKDebug::StatTimerStop(256), ZOK_STATUS_RANGE);
    // Statistic n is bit n % 64 of enable word n / 64, so 17 is in the first word. Its record
    // starts at 4686392 + 17 * 72 = 4687616.
    r.Set<uint64_t>(kStatEnable, uint64_t(1) << 17);
    const size_t stat = kStats + 17 * kStatSize;
    EXPECT_EQ(ZOKDebug::StatTimerStop(17), ZOK_STATUS_SUCCESS);  // never started: nothing added
    EXPECT_EQ(r.Get<uint32_t>(stat + 8), 0u);
    EXPECT_EQ(ZOKDebug::StatTimerStart(17), ZOK_STATUS_SUCCESS);
    EXPECT_NE(r.Get<uint64_t>(stat + 16), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(ZOKDebug::StatTimerStop(17), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(r.Get<uint32_t>(stat + 8), 1u);
    const uint32_t elapsed = r.Get<uint32_t>(stat + 24);
    EXPECT_GE(elapsed, 3000u);
    EXPECT_EQ(r.Get<uint32_t>(stat + 4), elapsed);  // maximum
    EXPECT_EQ(r.Get<uint32_t>(stat + 0), 0u);       // the minimum starts at 0
    EXPECT_EQ(ZOKDebug::StatTimerStart(16), ZOK_STATUS_FAIL);
    // 255 / 64 is word 3, at byte 24, and 255 - 192 is bit 63, the last of the mask.
    r.Set<uint64_t>(kStatEnable + 24, uint64_t(1) << 63);
    EXPECT_EQ(ZOKDebug::StatTimerStart(255), ZOK_STATUS_SUCCESS);
}

TEST_F(ZOKDebugTest, StampingClearsOnlyAFreshBlock) {
    {
        // A block found unstamped is cleared completely.
        Reader r(Name());
        // These writes precede the first Open, so the block has content but no stamp. The last one
        // lies inside the ring and shows that more than the header is cleared.
        r.Set<uint64_t>(kSequence, 77);
        r.EnableUnit(9, 1);
        r.Set<char>(Reader::Slot(3) + 568, 'z');
        ASSERT_EQ(ZOKDebug::Open(false), ZOK_STATUS_SUCCESS);
        EXPECT_EQ(r.Get<uint64_t>(kSequence), 0u);
        EXPECT_EQ(r.Get<uint32_t>(kUnitEnable + 4 * 9), 0u);
        EXPECT_EQ(r.Get<char>(Reader::Slot(3) + 568), 0);

        // One found stamped keeps its enable words and counters.
        r.EnableUnit(9, 1);
        r.Set<uint64_t>(kDropped, 5);
        // The mapping in r keeps the block alive across Close, so the next Open meets the same
        // stamped bytes.
        ASSERT_EQ(ZOKDebug::Close(false), ZOK_STATUS_SUCCESS);
        ASSERT_EQ(ZOKDebug::Open(false), ZOK_STATUS_SUCCESS);
        EXPECT_EQ(r.Get<uint32_t>(kUnitEnable + 4 * 9), 1u);
        EXPECT_EQ(r.Get<uint64_t>(kDropped), 5u);

        // Another version is refused and the process stays detached.
        ASSERT_EQ(ZOKDebug::Close(false), ZOK_STATUS_SUCCESS);
        r.Set<uint32_t>(4, 111);
        EXPECT_EQ(ZOKDebug::Open(false), ZOK_STATUS_FAIL);
        EXPECT_FALSE(ZOKDebug::IsActive(1));
        EXPECT_EQ(ZOKDebug::StatTimerStart(0), ZOK_STATUS_INITIALIZE);
    }
}

// Child processes for the multi-process tests. Each runs body(index) and exits
// with its result; the parent waits a bounded time and kills stragglers.
class Children {
public:
    // The body runs in the child while this object is still being built: the pipe is ready, but
    // the process list holds only the siblings started earlier.
    Children(int count, const std::function<int(int, const Children&)>& body) {
        if (::pipe(go_) != 0)
            return;
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            // The child must close its copy of the write end. A pipe hangs up only when its last
            // write end closes, so a forgotten copy would keep the children waiting after Go.
            if (pid == 0) {
                ::close(go_[1]);
                // _exit runs no destructors. If the child returned into the test instead, its own
                // ~Children would kill the siblings forked before it.
                _exit(body(i, *this));
            }
            if (pid > 0)
                pids_.push_back(pid);
        }
        ::close(go_[0]);
    }
    ~Children() {
        for (pid_t pid : pids_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (go_[1] >= 0)
            ::close(go_[1]);
    }
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;

    // In a child: waits up to 10 s for the parent's go.
    bool WaitForGo() const {
        // No byte is ever sent. Closing the write end wakes poll with POLLHUP, which is reported
        // although only POLLIN is asked for; a time-out gives 0 and therefore false.
        struct pollfd p = {go_[0], POLLIN, 0};
        return ::poll(&p, 1, 10000) == 1;
    }
    void Go() {
        ::close(go_[1]);
        // Keeps the destructor from closing a descriptor number that may be in use for something
        // else by then.
        go_[1] = -1;
    }
    // True when every child exited with 0 within the time.
    bool Wait(int timeoutMs) {
        bool ok = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!pids_.empty() && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            // Collects any child of this process, so two Children objects must not run at once. A
            // result of 0 means that none has ended yet.
            const pid_t done = ::waitpid(-1, &status, WNOHANG);
            if (done <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            // The system may reuse a collected pid, so it must leave the list that the destructor
            // kills.
            std::erase(pids_, done);
            ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        return ok && pids_.empty();
    }
    // Shrinks as Wait collects children, so it gives the number started only before Wait.
    size_t Started() const { return pids_.size(); }

private:
    int go_[2] = {-1, -1};
    std::vector<pid_t> pids_;
};

TEST_F(ZOKDebugTest, ProcessesAndThreadsEachGetTheirOwnSlot) {
    constexpr int kProcesses = 4, kThreads = 4, kReports = 150, kDisabled = 10;
    // Forked before the parent opens the log, so no child inherits an attachment and each opens
    // the block itself.
    Children children(kProcesses, [&](int p, const Children& self) {
        if (ZOKDebug::Open(false) != ZOK_STATUS_SUCCESS || !self.WaitForGo())
            return 1;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([p, t] {
                for (int k = 0; k < kReports; ++k) {
                    ZOKDebug::ReportFormat(ZOK_DebugUnit_Testing, ZOK_DebugSeverity_Info, "w.cpp", k, "p%d t%d r%d", p,
                                           t, k);
                    if (k < kDisabled)
                        ZOKDebug::Report(ZOK_DebugUnit_Watcher, ZOK_DebugSeverity_Info, "w.cpp", k, "off");
                }
            });
        for (auto& th : threads)
            th.join();
        return ZOKDebug::Close(false) == ZOK_STATUS_SUCCESS ? 0 : 2;
    });
    ASSERT_EQ(children.Started(), size_t(kProcesses));

    ASSERT_EQ(ZOKDebug::Open(true), ZOK_STATUS_SUCCESS);  // the reader holds the log
    Reader r(Name());
    // Has to follow Open, because stamping clears the enable words while later attachments keep
    // them, and to precede Go, or the first reports would be dropped.
    r.EnableUnit(ZOK_DebugUnit_Testing, 1);
    children.Go();
    ASSERT_TRUE(children.Wait(20000));

    constexpr uint64_t kTotal = uint64_t(kProcesses) * kThreads * kReports;
    // 4 * 4 * 150 = 2400 reports stay within one turn of the ring, so report s is still in slot s
    // and none has been overwritten.
    static_assert(kTotal < 4096);
    EXPECT_EQ(r.Get<uint64_t>(kSequence), kTotal);
    EXPECT_EQ(r.Get<uint64_t>(kCompleted), kTotal);
    EXPECT_EQ(r.Get<uint64_t>(kDropped), uint64_t(kProcesses) * kThreads * kDisabled);
    std::set<std::string> texts;
    std::set<uint64_t> writers;
    for (uint64_t s = 1; s <= kTotal; ++s) {
        ASSERT_EQ(r.Get<uint64_t>(Reader::Slot(s)), s);
        texts.insert(r.Text(Reader::Slot(s) + 568));
        writers.insert(r.Get<uint64_t>(Reader::Slot(s) + 48));
    }
    // Each text names its process, thread and round, so 2400 different texts mean that no record
    // was lost or written twice.
    EXPECT_EQ(texts.size(), kTotal);
    EXPECT_TRUE(texts.count("p3 t3 r149"));
    EXPECT_EQ(writers.size(), size_t(kProcesses * kThreads));
}

TEST_F(ZOKDebugTest, ProcessesRacingToStampAFreshBlockStampItOnce) {
    constexpr int kProcesses = 8;
    Reader r(Name());  // keeps the block alive, unstamped
    Children children(kProcesses, [&](int, const Children& self) {
        if (!self.WaitForGo())
            return 1;
        return ZOKDebug::Open(true) == ZOK_STATUS_SUCCESS ? 0 : 2;
    });
    children.Go();
    ASSERT_TRUE(children.Wait(20000));
    EXPECT_EQ(r.Get<uint32_t>(4), 110u);
    // Each child exits without Close and leaves its reference behind, 8 in all. A second stamping
    // would have reset the count and lost the references taken before it.
    EXPECT_EQ(r.Get<int32_t>(kReferences), kProcesses);
}

TEST_F(ZOKDebugTest, CloseWaitsForReportsInFlight) {
    ASSERT_EQ(ZOKDebug::Open(false), ZOK_STATUS_SUCCESS);
    Reader r(Name());
    r.Hold();
    // The writers stay below one turn of the ring: two writers that share a
    // slot a turn apart would race on it by design, which is not what is tested.
    constexpr uint64_t kReports = 3000;
    // The writers advance this counter while the loop below reads it, so a plain Get would be a
    // data race.
    std::atomic_ref<uint64_t> sequence(*reinterpret_cast<uint64_t*>(r.base + kSequence));
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int t = 0; t < 3; ++t)
        writers.emplace_back([&] {
            // Three writers can pass the check together, so the counter may end slightly above
            // 3000, still far below 4096.
            while (!stop.load() && sequence.load() < kReports)
                ZOKDebug::Report(ZOK_DebugUnit_Critical, ZOK_DebugSeverity_Info, "f.cpp", 1, "busy");
        });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Runs at least 200 rounds, and more until 3000 reports are in, since reports made while
    // detached take no number. The deadline ends the loop if the writers make no progress.
    for (int i = 0; i < 200 || (sequence.load() < kReports && std::chrono::steady_clock::now() < deadline); ++i) {
        ZOKDebug::Close(false);
        ZOKDebug::Open(false);
    }
    stop = true;
    for (auto& th : writers)
        th.join();
    // A report that lost the block between taking its number and finishing would leave the
    // completed counter behind.
    EXPECT_EQ(r.Get<uint64_t>(kSequence), r.Get<uint64_t>(kCompleted));
}

TEST(ZOKDebugNames, UnitsAndSeverities) {
    // The entries sit at the edges of the ranges: 60 is a named unit, 61 and 84 are placeholders,
    // and 85 is the first number past them.
    const struct {
        uint32_t unit;
        const char* name;
    } units[] = {
        {0, "ZOK_DebugUnit_Unknown"},
        {1, "ZOK_DebugUnit_Critical"},
        {38, "ZOK_DebugUnit_DriverInterface"},
        {60, "ZOK_DebugUnit_Stream"},
        {61, "ZOK_DebugUnit_Unused_61"},
        {84, "ZOK_DebugUnit_Unused_84"},
        {85, ""},
    };
    for (const auto& u : units)
        EXPECT_EQ(ZOKDebug::GetUnitName(u.unit), u.name);
    EXPECT_EQ(ZOKDebug::GetSeverityName(0), "emergency");
    EXPECT_EQ(ZOKDebug::GetSeverityName(3), "error");
    EXPECT_EQ(ZOKDebug::GetSeverityName(7), "debug");
    EXPECT_EQ(ZOKDebug::GetSeverityName(8), "");
}

TEST(ZOKDebugTimeStamp, CountsMicroseconds) {
    const uint64_t a = ZOKDebug::GetTimeStamp();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const uint64_t b = ZOKDebug::GetTimeStamp();
    // A sleep of 2 ms is 2000 microseconds. The upper limit would catch a nanosecond counter,
    // which would advance by at least 2000000.
    EXPECT_GE(b - a, 2000u);
    EXPECT_LT(b - a, 2000000u);
}

}  // namespace
