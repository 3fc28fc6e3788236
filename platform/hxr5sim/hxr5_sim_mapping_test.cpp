// Shared views whose object is cut short under the process: what lay beyond
// the new end reads as zeros instead of raising SIGBUS, every view of that
// object is marked damaged and no other, a damaged view unmapped gives its
// zero pages back (but the page of a robust lock still on a thread's list),
// and a SIGBUS that is not about a watched view still ends the process.
#include "hxr5_sim_mapping.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hxr5_sim_mutex.h"
#include "hxr5_sim_shared_object.h"

namespace {

constexpr uint64_t kPage = 4096;

// A shared object of the test's own, every byte 0x5A, removed at the end.
struct TestObject {
    explicit TestObject(uint64_t bytes) {
        static std::atomic<int> counter{0};
        name = "zokhxr5sim.mapping-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        EXPECT_EQ(object.Create(name, bytes), 0);
        if (object.IsOpen())
            std::memset(object.Address(), 0x5A, bytes);
    }
    ~TestObject() {
        object.Close();
        HXR5SimSharedObject::Remove(name);
    }
    // As the owner in another process could.
    void CutTo(uint64_t bytes) { ASSERT_EQ(::truncate(("/dev/shm/" + name).c_str(), off_t(bytes)), 0); }
    volatile uint8_t* At(uint64_t offset) { return static_cast<uint8_t*>(object.Address()) + offset; }
    int Read(uint64_t offset) { return *At(offset); }
    uint64_t Address() const { return reinterpret_cast<uint64_t>(object.Address()); }

    std::string name;
    HXR5SimSharedObject object;
};

// How many of the `pages` pages from address on are mapped in the process.
int MappedPages(uint64_t address, uint64_t pages) {
    int mapped = 0;
    for (uint64_t i = 0; i < pages; ++i) {
        unsigned char resident = 0;
        if (::mincore(reinterpret_cast<void*>(address + i * kPage), kPage, &resident) == 0)
            ++mapped;
    }
    return mapped;
}

TEST(HXR5SimMappingTest, ObjectCutShortReadsAsZerosAndMarksItsViewsOnly) {
    TestObject cut(4 * kPage);
    TestObject other(2 * kPage);
    uint64_t second = 0;
    ASSERT_EQ(HXR5SimMapping::MapShared(cut.object.Descriptor(), 0, 4 * kPage, second), 0);
    auto* view = reinterpret_cast<volatile uint8_t*>(second);
    cut.CutTo(kPage);
    EXPECT_FALSE(cut.object.IsDamaged()) << "nothing beyond the end was touched yet";

    // The first access beyond the end, a read, completes with a zero.
    EXPECT_EQ(cut.Read(2 * kPage + 5), 0);
    EXPECT_TRUE(cut.object.IsDamaged());
    EXPECT_TRUE(HXR5SimMapping::IsDamaged(second)) << "the other view of the object";
    EXPECT_FALSE(other.object.IsDamaged()) << "another object";
    EXPECT_EQ(other.Read(kPage), 0x5A);
    // Below the fault the page past the end reads as zeros too, and a write
    // there or above goes nowhere shared.
    EXPECT_EQ(cut.Read(kPage + 1), 0);
    *cut.At(3 * kPage) = 0x77;
    EXPECT_EQ(cut.Read(3 * kPage), 0x77);
    EXPECT_EQ(int(view[3 * kPage]), 0) << "the other view does not see the write";
    // What is left of the object stays shared.
    EXPECT_EQ(cut.Read(0), 0x5A);
    view[0] = 0x11;
    EXPECT_EQ(cut.Read(0), 0x11);

    // Let go, a view is no longer watched, and a damaged one gives back its
    // zero pages with the rest.
    ASSERT_EQ(HXR5SimMapping::Unmap(second, 4 * kPage), 0);
    EXPECT_FALSE(HXR5SimMapping::IsDamaged(second));
    EXPECT_EQ(MappedPages(second, 4), 0);
    EXPECT_TRUE(cut.object.IsDamaged());
    const uint64_t first = cut.Address();
    cut.object.Close();
    EXPECT_EQ(MappedPages(first, 4), 0) << "the view whose fault replaced its pages";
}

// A robust lock taken while its page was there and let go once the page was
// lost stays on the thread's list of held locks, which the C library writes
// through at the thread's next robust lock: that one page stays mapped, and
// only it. A lock taken on the lost page keeps nothing.
TEST(HXR5SimMappingTest, ALockHeldWhileItsPageWasLostKeepsOnlyThatPage) {
    constexpr uint64_t kLockAt = 256;
    TestObject other(kPage);
    auto& otherLock = *reinterpret_cast<HXR5SimMutexStorage*>(other.object.Address());
    ASSERT_EQ(HXR5SimMutex::Initialise(otherLock), 0);

    TestObject cut(4 * kPage);
    auto& lock = *reinterpret_cast<HXR5SimMutexStorage*>(static_cast<uint8_t*>(cut.object.Address()) + kLockAt);
    ASSERT_EQ(HXR5SimMutex::Initialise(lock), 0);
    ASSERT_EQ(HXR5SimMutex::LockWithin(lock, HXR5SimMutex::kWaitMs), 0);
    cut.CutTo(0);
    EXPECT_EQ(cut.Read(8), 0) << "the lock's page is lost";
    ASSERT_TRUE(cut.object.IsDamaged());
    HXR5SimMutex::Unlock(lock);
    const uint64_t address = cut.Address();
    cut.object.Close();
    EXPECT_EQ(MappedPages(address, 1), 1) << "the lock's page";
    EXPECT_EQ(MappedPages(address + kPage, 3), 0) << "the other zero pages";
    // Without that page the thread's next robust lock would write into memory that is gone.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(HXR5SimMutex::LockWithin(otherLock, HXR5SimMutex::kWaitMs), 0);
        HXR5SimMutex::Unlock(otherLock);
    }

    TestObject again(4 * kPage);
    auto& lost = *reinterpret_cast<HXR5SimMutexStorage*>(static_cast<uint8_t*>(again.object.Address()) + kLockAt);
    ASSERT_EQ(HXR5SimMutex::Initialise(lost), 0);
    again.CutTo(0);
    EXPECT_EQ(again.Read(8), 0);
    ASSERT_EQ(HXR5SimMutex::LockWithin(lost, HXR5SimMutex::kWaitMs), 0) << "a plain lock on the zero page";
    HXR5SimMutex::Unlock(lost);
    const uint64_t lostAddress = again.Address();
    again.object.Close();
    EXPECT_EQ(MappedPages(lostAddress, 4), 0);
}

// The first accesses beyond the end may be writes, from several threads at
// once, each page faulting on its own (from the top down): a page that one
// thread's fault replaced and wrote is not replaced again by another's.
TEST(HXR5SimMappingTest, WritesBeyondTheEndFromManyThreadsAllHold) {
    constexpr uint64_t kPages = 64;
    constexpr int kThreads = 8;
    TestObject cut(kPages * kPage);
    cut.CutTo(0);
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&cut, t] {
            for (uint64_t page = kPages; page-- > 0;)
                *cut.At(page * kPage + uint64_t(t)) = static_cast<uint8_t>(t + 1);
        });
    for (std::thread& w : writers)
        w.join();
    EXPECT_TRUE(cut.object.IsDamaged());
    for (uint64_t page = 0; page < kPages; ++page)
        for (int t = 0; t < kThreads; ++t)
            ASSERT_EQ(cut.Read(page * kPage + uint64_t(t)), t + 1) << "page " << page << ", thread " << t;
}

// Ended as the process would end without the watch: by the signal, or in a
// sanitizer build by the sanitizer's report, which takes the system's place.
bool EndedOnBusError(int status) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return WIFEXITED(status) && WEXITSTATUS(status) != 0;
#else
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS;
#endif
}

// A mapping of a file cut short that is not a watched view.
volatile uint8_t* UnwatchedMappingCutShort() {
    const std::string path = "/dev/shm/zokhxr5sim.mapping-unwatched-" + std::to_string(::getpid());
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 || ::ftruncate(fd, 2 * kPage) != 0)
        std::_Exit(4);
    void* at = ::mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::unlink(path.c_str());
    if (at == MAP_FAILED || ::ftruncate(fd, 0) != 0)
        std::_Exit(4);
    return static_cast<volatile uint8_t*>(at);
}

// Sets up the watch in a process that is about to die: a watched view of an
// object whose name is gone already, so that nothing is left behind.
void WatchAView() {
    static TestObject watched(kPage);
    HXR5SimSharedObject::Remove(watched.name);
}

void EarlierHandler(int) {
    std::fputs("earlier handler\n", stderr);
    std::_Exit(3);
}

TEST(HXR5SimMappingDeathTest, BusErrorsElsewhereStillEndTheProcess) {
    // A process of its own for each: the watch is set up anew in it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            WatchAView();
            (void)*UnwatchedMappingCutShort();
            std::_Exit(0);
        },
        EndedOnBusError, "")
        << "a mapping that is not watched";
    EXPECT_EXIT(
        {
            WatchAView();
            ::raise(SIGBUS);
            std::_Exit(0);
        },
        EndedOnBusError, "")
        << "a SIGBUS sent, not a fault";
    EXPECT_EXIT(
        {
            std::signal(SIGBUS, EarlierHandler);
            WatchAView();
            (void)*UnwatchedMappingCutShort();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(3), "earlier handler")
        << "the handler that was there before the watch gets the others";
}

}  // namespace
