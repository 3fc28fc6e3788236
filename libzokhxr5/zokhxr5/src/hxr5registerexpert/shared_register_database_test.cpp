/*
 * Checks when the shared database is built, reused, destroyed and logged. The tests share
 * BuildSmall, which counts its calls in gBuilds and throws while gFailuresLeft is above zero; the
 * fixture resets both before a test. Comparing gBuilds with Total and Extant tells attempted
 * builds from completed and living ones.
 */
#include "shared_register_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <new>
#include <thread>
#include <vector>

#include "zok_report_catcher_test_support.h"

namespace {

// Each test owns its builder's counters; the builders are plain functions.
std::atomic<int> gBuilds{0};
// Number of coming builds that are to fail; a failing build uses up one.
std::atomic<int> gFailuresLeft{0};
// Must point to a living database object before kNestedNameDecoder runs, as the decoder
// dereferences it unchecked.
SharedRegisterDatabase* gNested = nullptr;

// A decoder that asks the shared database for a name while it is decoding.
struct NestedNameDecoder : RegisterDecoder {
    // Treats the decoded value as a register number and looks up its name. The inner Run takes the
    // lock that the outer one already holds on this thread, and raises the use count from 2 to 3
    // until it returns.
    std::string operator()(uint32_t, uint32_t value, HXR5DeviceID) const override {
        return "names " + gNested->Run([&](const RegisterDatabase& db) { return db.FindRegisterName(value); });
    }
};
const NestedNameDecoder kNestedNameDecoder;

std::unique_ptr<RegisterDatabase> BuildSmall() {
    // Counted before the possible throw, so failed attempts are included.
    ++gBuilds;
    if (gFailuresLeft > 0) {
        --gFailuresLeft;
        throw std::bad_alloc();
    }
    // Slow enough that threads that queried at once all wait for this build.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto db = std::make_unique<RegisterDatabase>();
    // Register 1 has a name and a decoder, register 2 a name alone; the log test expects these as
    // 2 names and 1 decoder.
    db->AddRegister(1, "kRegOne", &kNestedNameDecoder, kRegAccess_ReadOnly, "kRegClass_Info");
    db->AssignRegisterName(2, "kRegTwo");
    return db;
}

class SharedRegisterDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        gBuilds = 0;
        gFailuresLeft = 0;
    }
};

TEST_F(SharedRegisterDatabaseTest, ManyFirstQueriesAtOnceBuildOnce) {
    SharedRegisterDatabase shared(&BuildSmall, "RegisterExpert");
    constexpr int kThreads = 16;
    // Holds the threads back until all 16 have arrived, so that their first queries compete for
    // the same build.
    std::latch start(kThreads);
    // Sized in advance, so each thread writes its own element without a lock and nothing is
    // reallocated.
    std::vector<std::string> names(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            names[i] = shared.Run([](const RegisterDatabase& db) { return db.FindRegisterName(1); });
        });
    }
    // The joins also make the threads' writes to names visible before they are read below.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(gBuilds, 1);
    EXPECT_EQ(shared.Total(), 1);
    EXPECT_EQ(shared.Extant(), 1);
    for (const std::string& name : names)
        EXPECT_EQ(name, "kRegOne");
}

TEST_F(SharedRegisterDatabaseTest, ADecoderMayQueryWhileItDecodes) {
    SharedRegisterDatabase shared(&BuildSmall, "RegisterExpert");
    gNested = &shared;
    // Register 1 is decoded with value 2, so the nested query looks up register 2 and the text
    // becomes "names kRegTwo".
    const std::string text =
        shared.Run([](const RegisterDatabase& db) { return db.DecodeRegisterValue(1, 2, HXR5DeviceID(0xFFFFFFFF)); });
    EXPECT_EQ(text, "names kRegTwo");
    EXPECT_EQ(gBuilds, 1);
    gNested = nullptr;
}

TEST_F(SharedRegisterDatabaseTest, AFailedBuildLeavesNothingAndTheNextQueryBuildsAfresh) {
    SharedRegisterDatabase shared(&BuildSmall, "RegisterExpert");
    gFailuresLeft = 1;
    // The exception leaves Acquire before the counters are raised, and unwinding frees the lock
    // for the next query.
    EXPECT_THROW(shared.Run([](const RegisterDatabase& db) { return db.FindRegisterName(1); }), std::bad_alloc);
    EXPECT_EQ(shared.Total(), 0);
    EXPECT_EQ(shared.Extant(), 0);
    EXPECT_EQ(shared.Run([](const RegisterDatabase& db) { return db.FindRegisterName(2); }), "kRegTwo");
    // One failed and one successful attempt, whereas Total counts just the completed one.
    EXPECT_EQ(gBuilds, 2);
    EXPECT_EQ(shared.Total(), 1);
}

TEST_F(SharedRegisterDatabaseTest, LifeCycleAndItsLogLines) {
    // Declared outside the inner block so that it is still there to catch the line logged by the
    // destructor of shared.
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    reports.Enable(ZOK_DebugUnit_Enumeration);
    {
        SharedRegisterDatabase shared(&BuildSmall, "RegisterExpert");
        EXPECT_EQ(shared.Total(), 0);  // nothing is built before the first query
        const void* first = shared.Run([](const RegisterDatabase& db) { return static_cast<const void*>(&db); });
        // An equal address shows that the second query was given the same database.
        EXPECT_EQ(shared.Run([](const RegisterDatabase& db) { return static_cast<const void*>(&db); }), first);
        EXPECT_EQ(gBuilds, 1);

        // No query is running, so this drops the count from 1 to 0 and destroys the database at
        // once.
        shared.Release();
        EXPECT_EQ(shared.Total(), 1);
        EXPECT_EQ(shared.Extant(), 0);
        // A query after the release builds a new database.
        shared.Run([](const RegisterDatabase& db) { return db.HasName(1); });
        EXPECT_EQ(shared.Total(), 2);
        EXPECT_EQ(shared.Extant(), 1);
    }
    std::vector<std::string> texts;
    for (const ZOKReportCatcher::Report& r : reports.Reports()) {
        if (r.unit == ZOK_DebugUnit_Enumeration)
            texts.push_back(r.text);
    }
    // Two builds log two lines each, the counts and the map sizes, and two destructions log one
    // each: 2 * 2 + 2 = 6.
    ASSERT_EQ(texts.size(), 6u);
    // "0x", 16 lower-case hex digits, "::".
    for (const std::string& text : texts) {
        ASSERT_GT(text.size(), 20u);
        EXPECT_EQ(text.substr(0, 2), "0x");
        // The search starts after "0x" and stops at the first colon, at index 2 + 16 = 18.
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef", 2), 18u) << text;
        EXPECT_EQ(text.substr(18, 2), "::");
    }
    // Index 20 skips the 18 address characters and the "::", as the address differs from run to
    // run.
    EXPECT_EQ(texts[0].substr(20), "RegisterExpert::RegisterExpert: 1 extant, 1 total");
    EXPECT_EQ(texts[1].substr(20),
              "RegisterExpert::RegisterExpert: RegsToStrsMap=2 RegsToDecodersMap=1 ClassToRegsMMap=2 "
              "StrToRegsMMap=2 InpXptsToXptRegInfoMap=0 XptRegInfoToInpXptsMap=0 RegClasses=0");
    EXPECT_EQ(texts[2].substr(20), "RegisterExpert::~RegisterExpert: 0 extant, 1 total");
    EXPECT_EQ(texts[3].substr(20), "RegisterExpert::RegisterExpert: 1 extant, 2 total");
    EXPECT_EQ(texts[5].substr(20), "RegisterExpert::~RegisterExpert: 0 extant, 2 total");
    // The first database must be destroyed under the address it was built with.
    EXPECT_EQ(texts[0].substr(0, 18), texts[2].substr(0, 18));
}

TEST_F(SharedRegisterDatabaseTest, WithoutAQueryNothingIsBuiltOrLogged) {
    ZOKReportCatcher reports;
    ASSERT_TRUE(reports.Ready());
    reports.Enable(ZOK_DebugUnit_Enumeration);
    { SharedRegisterDatabase shared(&BuildSmall, "RegisterExpert"); }
    // The destructor frees a holder without a database, which calls no builder and logs nothing.
    EXPECT_EQ(gBuilds, 0);
    for (const ZOKReportCatcher::Report& r : reports.Reports())
        EXPECT_NE(r.unit, static_cast<uint32_t>(ZOK_DebugUnit_Enumeration)) << r.text;
}

}  // namespace
