/*
 * Checks ZOKMemory through its public calls: first plain aligned blocks, then named shared blocks.
 * Each shared test builds its own name with MemTestName, so no test finds another's block, and it
 * gives back the references it took. The tests of refused calls set up a ZOKReportCatcher before
 * those calls and compare what it gathered, so the wording of the error reports is fixed here as
 * well as the return values.
 */
#include "zok_memory.h"

#include "zok_report_catcher_test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// Names unique to this test run, so that parallel runs never meet.
std::string MemTestName(const char* tag) {
    // The process id keeps parallel processes apart and the counter keeps calls within one process
    // apart, so the same tag can be used in a loop. Process 812 asking for "round" as its third
    // name gets "zok-memtest-812-round-3".
    static int counter = 0;
    return "zok-memtest-" + std::to_string(getpid()) + "-" + tag + "-" + std::to_string(++counter);
}

TEST(ZOKMemoryAligned, GivesAlignedWritableMemory) {
    // Each alignment is tried with sizes below and above it where possible; 100 bytes at 4096
    // shows that the size need not be a multiple of the alignment.
    for (uint64_t alignment : {1ULL, 2ULL, 16ULL, 64ULL, 4096ULL, 1ULL << 20}) {
        for (uint64_t size : {1ULL, 100ULL, 8192ULL}) {
            auto* p = static_cast<unsigned char*>(ZOKMemory::AllocateAligned(size, alignment));
            ASSERT_NE(p, nullptr) << size << " @" << alignment;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << size << " @" << alignment;
            memset(p, 0xA5, size);
            ZOKMemory::FreeAligned(p);
        }
    }
}

TEST(ZOKMemoryAligned, RefusesSizeZeroAndBadAlignment) {
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    EXPECT_EQ(ZOKMemory::AllocateAligned(0, 4096), nullptr);
    EXPECT_EQ(ZOKMemory::AllocateAligned(64, 48), nullptr);  // not a power of two
    ZOKMemory::FreeAligned(nullptr);                         // reports, frees nothing

    // Reports are compared exactly and in call order. A tab separates the method from the message
    // here, while the AllocateShared reports in the next test use two blanks.
    const char* expected[] = {
        "ZOKMemory::AllocateAligned\tsize is 0",
        "ZOKMemory::AllocateAligned\tallocation failed size=64 alignment=48",
        "ZOKMemory::FreeAligned\tmemory address is NULL",
    };
    const std::vector<ZOKReportCatcher::Report> seen = reports.Reports();
    // Must stop the test on a mismatch, because the loop below indexes expected by the number of
    // reports seen.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].text, expected[i]);
        EXPECT_EQ(seen[i].unit, 0u);
        EXPECT_EQ(seen[i].severity, 3u);
    }
}

TEST(ZOKMemoryShared, RefusesBadArguments) {
    uint64_t size = 4096;
    uint64_t zero = 0;
    // 4294967296 is already whole pages and one more than a 32-bit size can hold, so it is the
    // smallest page-aligned size to be refused.
    uint64_t huge = 1ULL << 32;
    uint64_t wraps = ~0ULL;
    const std::string name = MemTestName("bad");
    const std::string path = "a/b" + name;
    const std::string tooLarge =
        "ZOKMemory::AllocateShared  CreateFileMapping failed (err=" + std::to_string(EFBIG) + ")";
    const std::string notAName =
        "ZOKMemory::AllocateShared  CreateFileMapping failed (err=" + std::to_string(EINVAL) + ")";
    // Holds bare pointers to the locals above, so those sizes and strings must outlive the table.
    struct Case {
        uint64_t* size;
        const char* name;
        std::string report;
    };
    const Case cases[] = {
        {nullptr, name.c_str(), "ZOKMemory::AllocateShared  size is NULL"},
        {&zero, name.c_str(), "ZOKMemory::AllocateShared  size is 0"},
        {&size, nullptr, "ZOKMemory::AllocateShared  share name is NULL"},
        {&size, "", "ZOKMemory::AllocateShared  share name is empty"},
        {&huge, name.c_str(), tooLarge},   // the rounded size would not fit the 32-bit mapping size
        {&wraps, name.c_str(), tooLarge},  // rounding up would wrap to a tiny block
        {&size, path.c_str(), notAName},
    };
    for (const Case& c : cases) {
        // A new catcher for each case, so that the count of one report below belongs to this call
        // alone.
        ZOKReportCatcher reports;
        ASSERT_TRUE(reports.Ready());
        EXPECT_EQ(ZOKMemory::AllocateShared(c.size, c.name), nullptr) << c.report;
        const std::vector<ZOKReportCatcher::Report> seen = reports.Reports();
        ASSERT_EQ(seen.size(), 1u) << c.report;
        EXPECT_EQ(seen[0].text, c.report);
        EXPECT_EQ(seen[0].severity, 3u);
    }
    // A refused call leaves the caller's size as it was, neither rounded nor cleared.
    EXPECT_EQ(zero, 0u);
    EXPECT_EQ(huge, 1ULL << 32);
}

TEST(ZOKMemoryShared, RoundsUpToWholePages) {
    // 4704824 bytes are 1148 pages and 2616 bytes over, so 1149 pages or 4706304 bytes come back;
    // 4096 is already whole and gains no page.
    const std::pair<uint64_t, uint64_t> cases[] = {{1, 4096}, {4096, 4096}, {4097, 8192}, {4704824, 4706304}};
    for (const auto& [asked, expected] : cases) {
        const std::string name = MemTestName("round");
        uint64_t size = asked;
        auto* p = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&size, name.c_str()));
        ASSERT_NE(p, nullptr) << asked;
        EXPECT_EQ(size, expected) << asked;
        p[size - 1] = 1;  // the whole reported size is mapped
        EXPECT_TRUE(ZOKMemory::FreeShared(p));
    }
}

TEST(ZOKMemoryShared, SameNameIsCountedPerProcess) {
    const std::string name = MemTestName("count");
    // 5000 bytes become two pages, 8192 bytes, and that is the size the second call must report
    // although it asks for 100000.
    uint64_t first = 5000;
    auto* a = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&first, name.c_str()));
    ASSERT_NE(a, nullptr);
    uint64_t second = 100000;
    auto* b = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&second, name.c_str()));
    EXPECT_EQ(b, a);
    EXPECT_EQ(second, 8192u);  // the first call's size; the one asked for is ignored

    a[0] = 42;
    EXPECT_TRUE(ZOKMemory::FreeShared(a));
    EXPECT_EQ(b[0], 42);  // still mapped after the first release
    EXPECT_TRUE(ZOKMemory::FreeShared(b));
    EXPECT_FALSE(ZOKMemory::FreeShared(b));  // no reference left
}

TEST(ZOKMemoryShared, GlobalAndLocalNamesAreDifferentBlocks) {
    const std::string name = MemTestName("scope");
    uint64_t size = 4096;
    // Both blocks are held at once, since different addresses prove nothing about blocks that are
    // not mapped together.
    auto* global = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&size, name.c_str(), true));
    auto* local = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&size, name.c_str(), false));
    ASSERT_NE(global, nullptr);
    ASSERT_NE(local, nullptr);
    EXPECT_NE(global, local);
    global[0] = 1;
    local[0] = 2;
    // Had both names led to one block, the later write through local would show here as 2.
    EXPECT_EQ(global[0], 1);
    EXPECT_TRUE(ZOKMemory::FreeShared(global));
    EXPECT_TRUE(ZOKMemory::FreeShared(local));
}

TEST(ZOKMemoryShared, BlockReleasedEverywhereStartsAfreshZeroFilled) {
    const std::string name = MemTestName("fresh");
    uint64_t size = 4096;
    auto* p = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&size, name.c_str()));
    ASSERT_NE(p, nullptr);
    // A pattern without zero bytes, so that anything left over from this block is visible in the
    // next one.
    memset(p, 0x5A, size);
    EXPECT_TRUE(ZOKMemory::FreeShared(p));

    auto* q = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&size, name.c_str()));
    ASSERT_NE(q, nullptr);
    for (uint64_t i = 0; i < size; ++i)
        ASSERT_EQ(q[i], 0) << "byte " << i << " survived the last release";
    EXPECT_TRUE(ZOKMemory::FreeShared(q));
}

TEST(ZOKMemoryShared, FreeOfAnUnknownAddressChangesNothing) {
    const std::string name = MemTestName("unknown");
    uint64_t size = 4096;
    auto* p = static_cast<unsigned char*>(ZOKMemory::AllocateShared(&size, name.c_str()));
    ASSERT_NE(p, nullptr);
    int local = 0;
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    EXPECT_FALSE(ZOKMemory::FreeShared(&local));
    // An address inside the block is refused like a foreign one: only the exact start that
    // AllocateShared returned counts. Each of the three refusals makes its own report.
    EXPECT_FALSE(ZOKMemory::FreeShared(p + 1));
    EXPECT_FALSE(ZOKMemory::FreeShared(nullptr));
    EXPECT_EQ(reports.Count("ZOKMemory::FreeShared  memory not found"), 3);
    p[0] = 7;  // still mapped
    EXPECT_TRUE(ZOKMemory::FreeShared(p));
}

}  // namespace
