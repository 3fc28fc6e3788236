/*
 * Tests the fake itself, since other tests rely on its behaviour. One test checks that records
 * live in the folder and not in the object, the other that controls queued before and during a run
 * reach the handler in order. Each test gets a fresh temporary folder from the fixture.
 */
#include "service_manager_fake.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <thread>

namespace {

class ServiceManagerFakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zoksvcdb-test-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs writable memory, and the
        // finished path is then read back from pattern.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string folder;
};

}  // namespace

TEST_F(ServiceManagerFakeTest, RecordsPersistAcrossInstances) {
    std::string error;
    {
        // The inner scope destroys this instance, so what the second one reads can only come from
        // the file.
        ServiceManagerFake db(folder);
        ASSERT_TRUE(db.openManager(ManagerAccess::CreateService, error));
        ServiceConfig config;
        config.name = "a/b";
        config.binaryPath = "/x";
        ASSERT_TRUE(db.createService(config, error));
        // The same name again must be refused, and the slash in it is stored as an underscore, as
        // the last check shows.
        EXPECT_FALSE(db.createService(config, error));
        EXPECT_TRUE(db.setServiceState("a/b", ServiceState::Running));
    }
    ServiceManagerFake again(folder);
    ASSERT_TRUE(again.openManager(ManagerAccess::Connect, error));
    ServiceState state;
    ASSERT_TRUE(again.queryServiceState("a/b", state, error));
    EXPECT_EQ(state, ServiceState::Running);
    EXPECT_TRUE(std::filesystem::exists(folder + "/a_b.record"));
}

TEST_F(ServiceManagerFakeTest, DispatcherDeliversControlsUntilServiceMainEnds) {
    ServiceManagerFake db(folder);
    std::string error;
    EXPECT_FALSE(db.runDispatcher(
        "s", [] {}, error));  // not started by the manager
    db.setStartedByManager(true);
    // The handler appends on the thread that called runDispatcher while the service main polls the
    // size on the worker, so both go through this lock.
    std::mutex seenLock;
    std::vector<uint32_t> seen;
    const auto seenCount = [&] {
        std::lock_guard<std::mutex> guard(seenLock);
        return seen.size();
    };
    db.injectControl(ServiceControl::kPause);  // queued until a handler exists
    ASSERT_TRUE(db.runDispatcher(
        "s",
        [&] {
            std::string e;
            db.registerControlHandler(
                "s",
                [&](uint32_t control, uint32_t, const void*) {
                    std::lock_guard<std::mutex> guard(seenLock);
                    seen.push_back(control);
                    return 0u;
                },
                e);
            // Must follow the registration, because a status without a handler is refused.
            ServiceStatus running;
            running.currentState = ServiceState::Running;
            db.setServiceStatus(running, e);
            db.injectControl(ServiceControl::kStop);
            // Keeps the service main running until both controls have arrived, which shows that
            // they are delivered alongside it and not only after it ends.
            while (seenCount() < 2)
                std::this_thread::yield();
        },
        error));
    EXPECT_EQ(seen, (std::vector<uint32_t>{ServiceControl::kPause, ServiceControl::kStop}));
    EXPECT_TRUE(db.controlsOnDispatcherThread());
    // No record named "s" was created, yet the report is kept.
    ASSERT_EQ(db.statusReports().size(), 1u);
    EXPECT_EQ(db.calls().back(), "dispatcher done");
}
