#include "quillor_service.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "io_waiter.h"
#include "logger.h"
#include "notify_socket_listener_test_support.h"
#include "quillor_app.h"
#include "service_manager_fake.h"
#include "systemd_service_manager.h"
#include "temp_dir_test_support.h"
#include "zok_file.h"

namespace {

using Clock = std::chrono::steady_clock;

// Bound of every wait on a condition, generous for a loaded machine.
constexpr uint32_t kBoundMs = 30000;
// An idle wait that a stop must cut short: a stop that waited it out takes
// twice the bound the tests allow.
constexpr uint32_t kLongIdleMs = 10000;

// An application whose loop runs like the server's: ask the hook, do a pass
// (also the last one, after the hook said stop), and wait for work (up to
// idleWaitMs) when there was none; the wait watches nothing but the stops
// the application is handed.
class LoopApp : public QuillorApp {
public:
    // Initialised, as start-up leaves an application before it starts the service.
    explicit LoopApp(uint32_t idleWaitMs) : QuillorApp(QuillorSettings()), idleWaitMs(idleWaitMs) { init(); }
    void watchStop(int descriptor) override { stops.push_back({descriptor, true, false}); }
    void unwatchStop(int descriptor) override {
        std::erase_if(stops, [descriptor](const IoWaiter::Item& item) { return item.descriptor == descriptor; });
    }
    bool init() override { return running = true; }
    void run() override {
        runCalls++;
        while (running) {
            if (!AppIsRunning)
                return;
            running = AppIsRunning();
            readWrite();
        }
    }
    bool readWrite() override {
        passes++;
        if (idleWaitMs)
            IoWaiter::wait(stops.data(), stops.size(), idleWaitMs);
        return true;
    }
    void stop() override { running = false; }
    bool addChannel(const std::string&, const QuillorSettings&) override { return false; }

    const uint32_t idleWaitMs;
    std::vector<IoWaiter::Item> stops;  // watched while handed
    std::atomic<int> runCalls{0};
    std::atomic<long> passes{0};
};

// Captures the console log; restores the logger afterwards.
class QuillorServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedLevel = Logger::getLevel();
        savedFilter = Logger::getRepeatFilter();
        Logger::init(Logger::kConsole);
        Logger::setLevel(LogLevel::Fatal);
        Logger::setRepeatFilter(false);
        saved = std::cout.rdbuf(captured.rdbuf());
        ASSERT_FALSE(temp.path().empty());
    }
    void TearDown() override {
        std::cout.rdbuf(saved);
        Logger::setLevel(savedLevel);
        Logger::setRepeatFilter(savedFilter);
    }
    std::string takeLog() {
        std::cout.flush();
        std::string text = captured.str();
        captured.str("");
        return text;
    }
    // Each of `lines` appears in `log`, in this order.
    static void expectInOrder(const std::string& log, std::initializer_list<const char*> lines) {
        size_t at = 0;
        for (const char* line : lines) {
            const size_t found = log.find(line, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\nlog:\n" << log;
            at = found + 1;
        }
    }

    TestTempDir temp;
    std::ostringstream captured;
    std::streambuf* saved = nullptr;
    LogLevel savedLevel = LogLevel::Info;
    bool savedFilter = false;
};

const char* const kInstalled = "Successfully installed the \"ZOK Tunnel Service\" service.";
const char* const kInstallFailed = "Something went wrong installing \"ZOK Tunnel Service\" service!";
const char* const kUninstalled = "Successfully removed the \"ZOK Tunnel Service\" service.";
const char* const kUninstallFailed = "Something went wrong uninstalling the \"ZOK Tunnel Service\" service!";
const char* const kNotFound = "The service \"ZOK Tunnel Service\" was not found for uninstallation!";

// A sequence that should fail, the reported results and the lines they log.
struct Step {
    const char* action;
    bool result;
    std::initializer_list<const char*> lines;
    const char* absent;  // a line that must not appear, or nullptr
};
const Step kLifecycle[] = {
    {"install", true, {"Attempting to install the \"ZOK Tunnel Service\" service...", kInstalled}, kInstallFailed},
    {"install", false, {"Attempting to install the \"ZOK Tunnel Service\" service...", kInstallFailed}, kInstalled},
    {"uninstall", true, {"Attempting to uninstall the \"ZOK Tunnel Service\" service...", kUninstalled}, kNotFound},
    {"uninstall",
     false,
     {"Attempting to uninstall the \"ZOK Tunnel Service\" service...", kNotFound, kUninstallFailed},
     kUninstalled},
};

}  // namespace

TEST_F(QuillorServiceTest, InstallAndUninstallAgainstBothManagers) {
    ServiceManagerFake database(temp.path());
    std::filesystem::create_directory(temp.file("units"));
    SystemdServiceManager systemd(temp.file("units"));
    for (ServiceManagerIF* manager :
         {static_cast<ServiceManagerIF*>(&database), static_cast<ServiceManagerIF*>(&systemd)}) {
        LoopApp app(0);
        QuillorService service(&app, *manager);
        for (const Step& step : kLifecycle) {
            const bool result = std::string(step.action) == "install" ? service.install() : service.uninstall();
            const std::string log = takeLog();
            EXPECT_EQ(result, step.result) << step.action << "\n" << log;
            expectInOrder(log, step.lines);
            EXPECT_EQ(log.find(step.absent), std::string::npos) << log;
            if (std::string(step.action) == "install" && step.result) {
                std::string program;
                ASSERT_EQ(ZOKFile::GetExecutablePath(program), ZOK_STATUS_SUCCESS);
                if (manager == &database) {
                    ServiceConfig config;
                    ServiceState state;
                    ASSERT_TRUE(database.readRecord(QuillorService::kServiceName, config, state));
                    EXPECT_EQ(config.displayName, "ZOK Tunnel Service");
                    EXPECT_EQ(config.binaryPath, program);
                    EXPECT_EQ(config.serviceType, 0x10u);
                    EXPECT_EQ(config.startType, ServiceStartType::Disabled);
                    EXPECT_EQ(config.errorControl, 0u);
                } else {
                    std::ifstream unit(temp.file("units/zok-tunnel-service.service"));
                    const std::string text(std::istreambuf_iterator<char>(unit), {});
                    EXPECT_NE(text.find("ExecStart=\"" + program + "\"\n"), std::string::npos) << text;
                }
            }
        }
    }
}

// After the record is written or deleted the log says what the service
// manager made of it; a service that cannot be started here (the manager
// does not run) is a warning, not a failure.
TEST_F(QuillorServiceTest, InstallAndUninstallSayWhatTheServiceManagerMadeOfIt) {
    for (bool running : {true, false}) {
        SCOPED_TRACE(running);
        ServiceManagerFake database(temp.path());
        database.setManagerRunning(running);
        LoopApp app(0);
        QuillorService service(&app, database);
        const std::string record = temp.file("ZOK Tunnel Service.record");
        EXPECT_TRUE(service.install());
        std::string log = takeLog();
        expectInOrder(log, {kInstalled, running ? "[INFO] QuillorService::install: record " : "[WARN] "});
        EXPECT_NE(log.find("QuillorService::install: record " + record + " written" +
                           (running ? "\n" : ", but the service manager is not running\n")),
                  std::string::npos)
            << log;
        EXPECT_TRUE(service.uninstall());
        log = takeLog();
        expectInOrder(log, {kUninstalled, "[INFO] QuillorService::uninstall: record "});
        EXPECT_NE(log.find("QuillorService::uninstall: record " + record + " deleted"), std::string::npos) << log;
    }
}

TEST_F(QuillorServiceTest, FailuresWithoutAccessAndOnARunningService) {
    ServiceManagerFake database(temp.path());
    LoopApp app(0);
    QuillorService service(&app, database);
    database.setAccessDenied(true);
    EXPECT_FALSE(service.install());
    EXPECT_FALSE(service.uninstall());
    expectInOrder(takeLog(), {kInstallFailed, "access denied", kUninstallFailed, "access denied"});

    database.setAccessDenied(false);
    ASSERT_TRUE(service.install());
    for (ServiceState state : {ServiceState::Running, ServiceState::StopPending}) {
        ASSERT_TRUE(database.setServiceState(QuillorService::kServiceName, state));
        takeLog();
        EXPECT_FALSE(service.uninstall());
        const std::string log = takeLog();
        expectInOrder(log, {"stop it first", kUninstallFailed});
        EXPECT_EQ(log.find(kUninstalled), std::string::npos);
        std::string error;
        ASSERT_TRUE(database.openManager(ManagerAccess::Connect, error));
        EXPECT_TRUE(database.openService(QuillorService::kServiceName, error)) << "record was deleted";
    }
}

TEST_F(QuillorServiceTest, NotStartedByTheManagerReturnsAtOnce) {
    ServiceManagerFake database(temp.path());
    LoopApp app(0);
    QuillorService service(&app, database);
    EXPECT_FALSE(app.AppIsRunning());  // not started yet
    EXPECT_FALSE(service.start());
    EXPECT_EQ(app.runCalls, 0);
    EXPECT_TRUE(database.statusReports().empty());
}

// Stop and shutdown end the run loop promptly even while it waits for work;
// the reports follow the service's state sequence.
TEST_F(QuillorServiceTest, StopControlsEndTheServiceInOrder) {
    for (uint32_t control : {ServiceControl::kStop, ServiceControl::kShutdown}) {
        ServiceManagerFake database(temp.path());
        database.setStartedByManager(true);
        LoopApp app(kLongIdleMs);  // a stop that did not end the idle wait would take all of it
        QuillorService service(&app, database);
        std::atomic<Clock::time_point> injected{Clock::time_point()};
        std::thread controller([&] {
            EXPECT_TRUE(database.waitForState(ServiceState::Running, kBoundMs));  // on failure still stop
            std::this_thread::sleep_for(std::chrono::milliseconds(20));           // inside an idle wait
            injected = Clock::now();
            database.injectControl(control);
        });
        EXPECT_TRUE(service.start());
        const auto stopMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - injected.load()).count();
        controller.join();
        EXPECT_LT(stopMs, kLongIdleMs / 2) << "control " << control;
        EXPECT_EQ(app.runCalls, 1);

        const std::vector<ServiceStatus> reports = database.statusReports();
        const ServiceState expected[] = {ServiceState::StartPending, ServiceState::Running, ServiceState::StopPending,
                                         ServiceState::StopPending, ServiceState::Stopped};
        ASSERT_EQ(reports.size(), std::size(expected));
        for (size_t i = 0; i < reports.size(); ++i) {
            EXPECT_EQ(reports[i].currentState, expected[i]) << i;
            EXPECT_EQ(reports[i].serviceType, 0x30u);
        }
        EXPECT_EQ(reports[0].controlsAccepted, 0u);
        EXPECT_EQ(reports[1].controlsAccepted, 0x47u);
        EXPECT_EQ(reports[4].controlsAccepted, 0u);
        EXPECT_TRUE(database.controlsOnDispatcherThread());
        const std::vector<std::string> calls = database.calls();
        EXPECT_NE(
            std::find(calls.begin(), calls.end(), "registerDeviceNotification {844B39E5-C98E-45A1-84DE-3BAF3F4F9F14}"),
            calls.end());
        expectInOrder(takeLog(),
                      {"Starting \"ZOK Tunnel Service\" as systemd service",
                       "Stopping \"ZOK Tunnel Service\" as systemd service", "Exiting QuillorService::ServiceMain"});
        EXPECT_FALSE(app.AppIsRunning());
    }
}

TEST_F(QuillorServiceTest, OtherControlsLeaveTheServiceRunning) {
    ServiceManagerFake database(temp.path());
    database.setStartedByManager(true);
    LoopApp app(5);
    QuillorService service(&app, database);
    const uint32_t others[] = {ServiceControl::kPause,       ServiceControl::kContinue,
                               ServiceControl::kDeviceEvent, ServiceControl::kHardwareProfileChange,
                               ServiceControl::kPowerEvent,  ServiceControl::kInterrogate};
    std::atomic<long> passesBeforeStop{0};
    std::thread controller([&] {
        EXPECT_TRUE(database.waitForState(ServiceState::Running, kBoundMs));  // on failure still stop
        for (uint32_t control : others)
            database.injectControl(control);
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kBoundMs);
        while (database.handlerResults().size() < std::size(others) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const long before = app.passes;
        while (app.passes < before + 3 && Clock::now() < deadline)  // the loop goes on
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        passesBeforeStop = app.passes.load();
        database.injectControl(ServiceControl::kStop);
    });
    EXPECT_TRUE(service.start());
    controller.join();
    EXPECT_GT(passesBeforeStop, 0);
    const std::vector<ServiceStatus> reports = database.statusReports();
    ASSERT_EQ(reports.size(), 2 + std::size(others) + 3);
    for (size_t i = 1; i <= std::size(others) + 1; ++i) {
        EXPECT_EQ(reports[i].currentState, ServiceState::Running) << i;
        EXPECT_EQ(reports[i].controlsAccepted, 0x47u) << i;
    }
    const std::vector<uint32_t> results = database.handlerResults();
    EXPECT_EQ(results, std::vector<uint32_t>(std::size(others) + 1, 0u));
}

// A loop with work is not held back by the stop check.
TEST_F(QuillorServiceTest, BusyLoopIsNotThrottled) {
    ServiceManagerFake database(temp.path());
    database.setStartedByManager(true);
    LoopApp app(0);
    QuillorService service(&app, database);
    // 500 passes with a 50 ms wait each would take 25 s; unthrottled they
    // take far less than the bound even on a loaded machine.
    constexpr long kPasses = 500;
    std::thread controller([&] {
        EXPECT_TRUE(database.waitForState(ServiceState::Running, kBoundMs));  // on failure still stop
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (app.passes < kPasses && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        database.injectControl(ServiceControl::kStop);
    });
    EXPECT_TRUE(service.start());
    controller.join();
    EXPECT_GE(app.passes, kPasses);
}

// The systemd form end to end in this process: a notify socket of the test's
// own, the environment systemd gives a service, and SIGTERM to stop.
TEST_F(QuillorServiceTest, UnderSystemdReportsAndStopsOnSigterm) {
    NotifySocketListener notify(temp.file("notify"));
    ASSERT_TRUE(notify.isBound());
    ::setenv("NOTIFY_SOCKET", notify.path().c_str(), 1);
    ::setenv("INVOCATION_ID", "00112233445566778899aabbccddeeff", 1);
    ::unsetenv("SYSTEMD_EXEC_PID");

    SystemdServiceManager manager(temp.path());
    LoopApp app(kLongIdleMs);
    QuillorService service(&app, manager);
    std::vector<std::string> messages;
    Clock::time_point killed, stopped;
    std::thread listener([&] {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kBoundMs);
        while (Clock::now() < deadline) {
            const std::optional<std::string> message = notify.receive(100);
            if (!message)
                continue;
            messages.push_back(*message);
            if (messages.back().rfind("READY=1", 0) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                killed = Clock::now();
                ::kill(::getpid(), SIGTERM);
            }
            if (messages.back() == "STATUS=Stopped") {
                stopped = Clock::now();
                return;
            }
        }
        service.HandlerEx(ServiceControl::kStop, 0, nullptr);  // no report in time: end the test anyway
    });
    const bool ok = service.start();
    listener.join();
    ::unsetenv("NOTIFY_SOCKET");
    ::unsetenv("INVOCATION_ID");
    EXPECT_TRUE(ok);
    const std::vector<std::string> expected = {"STATUS=Start pending", "READY=1\nSTATUS=Running",
                                               "STOPPING=1\nSTATUS=Stop pending", "STOPPING=1\nSTATUS=Stop pending",
                                               "STATUS=Stopped"};
    EXPECT_EQ(messages, expected);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(stopped - killed).count(), kLongIdleMs / 2);
}

// An error out of the run loop ends the service in order: the reason is
// logged and the last report is "stopped" with a failure code.
TEST_F(QuillorServiceTest, RunLoopErrorStopsTheServiceWithAFailureCode) {
    struct ThrowingApp : LoopApp {
        ThrowingApp() : LoopApp(0) {}
        void run() override { throw std::runtime_error("adapter vanished"); }
    };
    ServiceManagerFake database(temp.path());
    database.setStartedByManager(true);
    ThrowingApp app;
    QuillorService service(&app, database);
    EXPECT_TRUE(service.start());
    const std::vector<ServiceStatus> reports = database.statusReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().currentState, ServiceState::Stopped);
    EXPECT_NE(reports.back().win32ExitCode, 0u);
    EXPECT_NE(service.currentStatus().win32ExitCode, 0u);
    expectInOrder(takeLog(),
                  {"quillor stopped on an unexpected error: adapter vanished",
                   "Stopping \"ZOK Tunnel Service\" as systemd service", "Exiting QuillorService::ServiceMain"});
}
