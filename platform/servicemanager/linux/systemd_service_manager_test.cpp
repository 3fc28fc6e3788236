/*
 * Checks the systemd service manager against real unit files in temporary folders, and its
 * dispatcher against real signals and a notify socket. The record tests open a manager, create a
 * unit from a small fixed configuration, then compare the file, the messages and the folder's
 * contents with what is expected. The start and dispatcher tests steer the manager through
 * environment variables, which belong to the whole process, so each change is undone when its
 * scope ends. In the dispatcher tests the signal goes to the test process itself, and the
 * service's main function waits until the handler has reported the stop.
 */
#include "systemd_service_manager.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "notify_socket_listener_test_support.h"
#include "temp_dir_test_support.h"

namespace {

// Sets or unsets an environment variable for the test's lifetime.
class ScopedEnv {
public:
    // The old value is copied before the variable changes, because the pointer from getenv may no
    // longer be valid after setenv or unsetenv. A null `value` unsets the variable, which is a
    // different state from setting it to an empty text.
    ScopedEnv(const char* name, const char* value) : name(name) {
        if (const char* old = std::getenv(name))
            saved = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Puts back what the constructor found. Several objects in one scope are undone in reverse
    // order, so nested changes of one variable would unwind correctly too.
    ~ScopedEnv() {
        if (saved)
            ::setenv(name, saved->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    // Borrowed, not copied: the text must outlive the object, which the string literals passed
    // here do.
    const char* name;
    // Without a value when the variable was not set before, so the destructor unsets it rather
    // than leaving it empty.
    std::optional<std::string> saved;
};

// Fills in only the names and the program; start type, service type and error control keep the
// defaults of ServiceConfig. The spaces in the name make each test depend on how a unit name is
// derived from it.
ServiceConfig testConfig(const std::string& program) {
    ServiceConfig config;
    config.name = "ZOK Tunnel Service";
    config.displayName = "ZOK Tunnel Service";
    config.binaryPath = program;
    return config;
}

// A file that cannot be opened reads as an empty string, so the searches for expected text in it
// fail instead of throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(SystemdServiceManagerTest, RecordLifecycleInAUnitFolder) {
    TestTempDir folder;
    ASSERT_FALSE(folder.path().empty());
    SystemdServiceManager manager(folder.path());
    std::string error;
    ASSERT_TRUE(manager.openManager(ManagerAccess::CreateService, error)) << error;
    // Nothing has been created in the folder yet, so the lookup has to fail.
    EXPECT_FALSE(manager.openService("ZOK Tunnel Service", error));

    ASSERT_TRUE(manager.createService(testConfig("/bin/true"), error)) << error;
    // The unit name is the service name in lower case with hyphens for spaces: "ZOK Tunnel
    // Service" becomes zok-tunnel-service.service.
    const std::string unit = folder.path() + "/zok-tunnel-service.service";
    EXPECT_EQ(manager.unitPath("ZOK Tunnel Service", error), unit);
    struct stat st;
    ASSERT_EQ(::stat(unit.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so a stray
    // special bit fails the comparison as well as a wrong permission.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    // The newlines on both sides make this match a whole line, with the program path in quotes.
    EXPECT_NE(readFile(unit).find("\nExecStart=\"/bin/true\"\n"), std::string::npos);

    // A second record of the same name is refused and the first one stays.
    EXPECT_FALSE(manager.createService(testConfig("/bin/false"), error));
    EXPECT_NE(error.find("exists already"), std::string::npos) << error;
    EXPECT_NE(readFile(unit).find("/bin/true"), std::string::npos);
    // Exactly one entry may remain: neither the successful nor the refused creation leaves a
    // temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    // Starts as Running so that Stopped below can only come from the query having written it.
    ServiceState state = ServiceState::Running;
    EXPECT_TRUE(manager.openService("ZOK Tunnel Service", error));
    EXPECT_TRUE(manager.queryServiceState("ZOK Tunnel Service", state, error)) << error;
    EXPECT_EQ(state, ServiceState::Stopped);
    EXPECT_TRUE(manager.deleteService("ZOK Tunnel Service", error)) << error;
    EXPECT_FALSE(std::filesystem::exists(unit));
    // Deleting a record that is already gone is an error, not a silent success.
    EXPECT_FALSE(manager.deleteService("ZOK Tunnel Service", error));
}

// Deleting a unit that "systemctl enable" had linked leaves no dangling
// link behind, and links of other units stay.
TEST(SystemdServiceManagerTest, DeleteRemovesTheUnitsEnableLinks) {
    TestTempDir folder;
    ASSERT_FALSE(folder.path().empty());
    SystemdServiceManager manager(folder.path());
    std::string error;
    ASSERT_TRUE(manager.openManager(ManagerAccess::CreateService, error)) << error;
    ASSERT_TRUE(manager.createService(testConfig("/bin/true"), error)) << error;
    const std::filesystem::path root = folder.path();
    const std::filesystem::path unit = root / "zok-tunnel-service.service";
    // Two target folders with different endings, so that both the .wants and the .requires kind
    // are covered.
    for (const char* target : {"multi-user.target.wants", "network-online.target.requires"}) {
        std::filesystem::create_directory(root / target);
        std::filesystem::create_symlink(unit, root / target / "zok-tunnel-service.service");
    }
    // The target need not exist, since creating a symbolic link does not check it. This link sits
    // beside one that must go, so clearing the whole folder would be noticed.
    std::filesystem::create_symlink("/lib/systemd/system/other.service",
                                    root / "multi-user.target.wants" / "other.service");

    EXPECT_TRUE(manager.deleteService("ZOK Tunnel Service", error)) << error;
    // symlink_status looks at the link itself. Plain exists(path) follows it, and would report
    // false for a dangling link that was left behind, hiding the very failure tested here.
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(root / "multi-user.target.wants" / "zok-tunnel-service.service")));
    EXPECT_FALSE(std::filesystem::exists(
        std::filesystem::symlink_status(root / "network-online.target.requires" / "zok-tunnel-service.service")));
    EXPECT_TRUE(std::filesystem::is_symlink(root / "multi-user.target.wants" / "other.service"));
}

// What systemd makes of a unit written or deleted, in systemd's terms: where
// it does not run (no /run/systemd/system, as in most containers) or does
// not load units from the folder, the service cannot be started from it.
TEST(SystemdServiceManagerTest, SaysWhetherSystemdCanStartTheWrittenUnit) {
    // Both the unit folder and the marker lie in the temporary folder, so the result does not
    // depend on whether systemd runs on the test machine.
    TestTempDir folder;
    const std::string units = folder.path() + "/units";
    const std::string marker = folder.path() + "/run-systemd-system";
    std::filesystem::create_directory(units);
    const std::string unit = units + "/zok-tunnel-service.service";
    struct Case {
        bool runs;
        std::string why;
    };
    // The order matters: the marker folder is made in the second case and stays, so the case
    // without it has to come first.
    const Case cases[] = {
        {false, "systemd is not running on this machine (there is no " + marker +
                    "; in a container it is seldom the init system)"},
        {true, "systemd does not load units from " + units},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.runs)
            std::filesystem::create_directory(marker);
        // A new manager for each case, so no state from the previous one carries over.
        SystemdServiceManager manager(units, marker);
        std::string error;
        ASSERT_TRUE(manager.openManager(ManagerAccess::CreateService, error)) << error;
        ASSERT_TRUE(manager.createService(testConfig("/bin/true"), error)) << error;
        bool warning = false;
        EXPECT_EQ(manager.describeCreated("ZOK Tunnel Service", warning),
                  "unit file " + unit + " written, but " + c.why + ": the service cannot be started from it here");
        EXPECT_TRUE(warning);
        ASSERT_TRUE(manager.deleteService("ZOK Tunnel Service", error)) << error;
        // `warning` is still true from describeCreated, so the check after this call proves that
        // describeDeleted clears it.
        EXPECT_EQ(manager.describeDeleted("ZOK Tunnel Service", warning),
                  "unit file " + unit + " and its enable links deleted (" + c.why + ")");
        EXPECT_FALSE(warning);
    }
}

TEST(SystemdServiceManagerTest, WrittenUnitPassesSystemdVerify) {
    // Without an executable systemd-analyze the test is skipped rather than failed, as the tool is
    // not part of every Linux system.
    const char* analyze = ::access("/usr/bin/systemd-analyze", X_OK) == 0 ? "/usr/bin/systemd-analyze" : nullptr;
    if (analyze == nullptr)
        GTEST_SKIP() << "systemd-analyze is not installed";
    TestTempDir folder;
    // A program path that needs every kind of quoting.
    const std::string programDir = folder.path() + "/bin dir %n $X";
    std::filesystem::create_directory(programDir);
    const std::string program = programDir + "/quillor";
    // A real program is copied there because the verification looks for the command and checks
    // that it can be executed.
    std::filesystem::copy_file("/bin/true", program);
    ::chmod(program.c_str(), 0755);
    const std::string units = folder.path() + "/units";
    std::filesystem::create_directory(units);

    SystemdServiceManager manager(units);
    std::string error;
    ASSERT_TRUE(manager.openManager(ManagerAccess::CreateService, error)) << error;
    ASSERT_TRUE(manager.createService(testConfig(program), error)) << error;
    // The single quotes keep the shell from splitting the path. Standard error is joined to
    // standard output, since popen reads only the latter and the messages would otherwise be
    // missing from a failure report.
    const std::string command = std::string(analyze) + " verify '" + units + "/zok-tunnel-service.service' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    // fread returns 0 at the end of the output, which ends the loop; a short last block is
    // appended with its true length.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // pclose waits for the command and returns its wait status, which is 0 only after a normal
    // exit with code 0.
    const int rc = ::pclose(pipe);
    EXPECT_EQ(rc, 0) << output;
    // Checked apart from the exit status, so that this message fails the test even if the command
    // ends with 0.
    EXPECT_EQ(output.find("not executable"), std::string::npos) << output;
}

TEST(SystemdServiceManagerTest, OpenRefusesAMissingOrReadOnlyFolder) {
    TestTempDir folder;
    std::string error;
    SystemdServiceManager missing(folder.path() + "/none");
    // Connect, the lesser access, is already refused when the folder does not exist.
    EXPECT_FALSE(missing.openManager(ManagerAccess::Connect, error));
    EXPECT_NE(error.find("/none"), std::string::npos);
    // Root passes over permission bits, so a folder with mode 0555 would still be writable and the
    // refusal could not be seen.
    if (::geteuid() != 0) {
        ::chmod(folder.path().c_str(), 0555);
        // Mode 0555 leaves reading and searching but no writing: enough to look up records, not
        // enough to create them.
        SystemdServiceManager readOnly(folder.path());
        EXPECT_TRUE(readOnly.openManager(ManagerAccess::Connect, error));
        EXPECT_FALSE(readOnly.openManager(ManagerAccess::CreateService, error));
        ::chmod(folder.path().c_str(), 0755);
    }
}

// A unit folder is configured, and its name may hold anything: the messages
// show it, and the paths in it, escaped, so that no part of it begins a line
// of its own in the log they reach.
TEST(SystemdServiceManagerTest, MessagesShowTheUnitFolderEscaped) {
    TestTempDir folder;
    // Holds an escape character that starts a terminal colour sequence, and a newline followed by
    // text that looks like a log entry.
    const std::string name = "/u\x1b[31m\n[ERROR] x";
    const std::string units = folder.path() + name;
    const std::string shown = folder.path() + "/u\\u001b[31m\\n[ERROR] x";
    const std::string unit = shown + "/zok-tunnel-service.service";
    const std::string marker = folder.path() + "/run-systemd-system";
    std::string error;
    {
        SystemdServiceManager missing(units, marker);
        EXPECT_FALSE(missing.openManager(ManagerAccess::CreateService, error));
        EXPECT_EQ(error, "unit folder " + shown + ": No such file or directory");
    }
    {
        // The temporary stream is closed at the end of this statement, so a regular file of one
        // byte stands at the path before the manager looks at it.
        std::ofstream(units).put('x');
        SystemdServiceManager notAFolder(units, marker);
        EXPECT_FALSE(notAFolder.openManager(ManagerAccess::CreateService, error));
        EXPECT_EQ(error, "unit folder " + shown + " is not a folder");
        // The file has to go before a folder can be created under the same name.
        std::filesystem::remove(units);
    }
    std::filesystem::create_directory(units);
    // With the marker present the description gets past "systemd is not running" to the reason
    // that names the unit folder.
    std::filesystem::create_directory(marker);
    SystemdServiceManager manager(units, marker);
    ASSERT_TRUE(manager.openManager(ManagerAccess::CreateService, error)) << error;
    ASSERT_TRUE(manager.createService(testConfig("/bin/true"), error)) << error;
    bool warning = false;
    EXPECT_EQ(manager.describeCreated("ZOK Tunnel Service", warning),
              "unit file " + unit + " written, but systemd does not load units from " + shown +
                  ": the service cannot be started from it here");
    EXPECT_FALSE(manager.createService(testConfig("/bin/true"), error));
    EXPECT_EQ(error, "the service exists already: " + unit);
    ASSERT_TRUE(manager.deleteService("ZOK Tunnel Service", error)) << error;
    // The record is gone, so the lookup fails with a message built from the escaped unit path.
    EXPECT_FALSE(manager.openService("ZOK Tunnel Service", error));
    EXPECT_EQ(error, unit + ": No such file or directory");
}

// Only in systemd's own folders does a unit's state come from systemd (and
// a running service is kept on uninstall); a folder of a test's own never.
TEST(SystemdServiceManagerTest, KnowsTheFoldersSystemdLoads) {
    TestTempDir folder;
    struct Case {
        std::string folder;
        bool systemd;
    };
    // A trailing slash makes no difference, while the parent folder /etc/systemd does not count as
    // a unit folder.
    const Case cases[] = {
        {"/etc/systemd/system", true}, {"/etc/systemd/system/", true}, {"/usr/lib/systemd/system", true},
        {"/lib/systemd/system", true}, {folder.path(), false},         {folder.path() + "/none", false},
        {"/etc/systemd", false},
    };
    for (const Case& c : cases) {
        // Only cases expected to be true are skipped for a missing folder; a path that does not
        // exist must still give false.
        if (c.systemd && !std::filesystem::is_directory(c.folder))
            continue;  // this system has no such folder
        EXPECT_EQ(SystemdServiceManager::isSystemUnitFolder(c.folder), c.systemd) << c.folder;
    }
}

TEST(SystemdServiceManagerTest, RecognisesAStartBySystemd) {
    // The process id as text, the form in which SYSTEMD_EXEC_PID carries it.
    const std::string self = std::to_string(::getpid());
    // A null pointer means that the variable is unset for the case.
    struct Case {
        const char* notify;
        const char* invocation;
        const char* execPid;
        bool started;
    };
    // Either NOTIFY_SOCKET or INVOCATION_ID is enough alone. SYSTEMD_EXEC_PID adds a condition:
    // with the same invocation id, "1" gives false and this process's own id gives true.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false},
        {"/run/systemd/notify", nullptr, nullptr, true},
        {nullptr, "0123456789abcdef", nullptr, true},
        {nullptr, "0123456789abcdef", "1", false},  // inherited from another service
        {nullptr, "0123456789abcdef", self.c_str(), true},
        {"", "", nullptr, false},
    };
    for (const Case& c : cases) {
        // The three objects end with each pass, so one case's variables do not leak into the next.
        ScopedEnv notify("NOTIFY_SOCKET", c.notify);
        ScopedEnv invocation("INVOCATION_ID", c.invocation);
        ScopedEnv execPid("SYSTEMD_EXEC_PID", c.execPid);
        EXPECT_EQ(SystemdServiceManager::startedByServiceManager(), c.started)
            << (c.notify ? c.notify : "-") << " " << (c.invocation ? c.invocation : "-");
    }
}

TEST(SystemdServiceManagerTest, DispatcherReturnsAtOnceWithoutSystemd) {
    // Both variables that can mark a start by systemd are removed, in case the test itself runs
    // inside a service.
    ScopedEnv notify("NOTIFY_SOCKET", nullptr);
    ScopedEnv invocation("INVOCATION_ID", nullptr);
    SystemdServiceManager manager("");
    bool ran = false;
    std::string error;
    EXPECT_FALSE(manager.runDispatcher(
        "ZOK Tunnel Service", [&ran] { ran = true; }, error));
    EXPECT_FALSE(ran);
    // The refusal tells the user how to start the service properly, using the unit name derived
    // from the service name.
    EXPECT_NE(error.find("systemctl start zok-tunnel-service.service"), std::string::npos) << error;
}

// The dispatcher turns SIGTERM into a stop control on its own thread while
// the service's main function runs on another, and status reports reach the
// notify socket.
TEST(SystemdServiceManagerTest, SigtermBecomesStopControl) {
    TestTempDir folder;
    // Bound before NOTIFY_SOCKET names its path, so the socket is there when the first report is
    // sent.
    NotifySocketListener listener(folder.path() + "/notify");
    ASSERT_TRUE(listener.isBound());

    ScopedEnv notify("NOTIFY_SOCKET", listener.path().c_str());
    ScopedEnv invocation("INVOCATION_ID", nullptr);
    // An inherited value would name another process and make the dispatcher refuse to run.
    ScopedEnv execPid("SYSTEMD_EXEC_PID", nullptr);
    SystemdServiceManager manager("");
    // Atomic because the handler sets it on the dispatcher's thread while the main function polls
    // it on its own.
    std::atomic<bool> stopped{false};
    std::atomic<bool> handlerOnMainThread{false};
    // Written before the handler is registered, so the handler compares against a value already in
    // place.
    std::thread::id mainThread;
    std::string error;
    const auto start = std::chrono::steady_clock::now();
    // Blocks until the main function returns, which is why the lambdas may hold references to this
    // test's locals.
    const bool ok = manager.runDispatcher(
        "ZOK Tunnel Service",
        [&] {
            mainThread = std::this_thread::get_id();
            std::string e;
            manager.registerControlHandler(
                "ZOK Tunnel Service",
                [&](uint32_t control, uint32_t, const void*) {
                    // Stored before `stopped`, whose change lets the main function finish.
                    handlerOnMainThread = std::this_thread::get_id() == mainThread;
                    if (control == ServiceControl::kStop)
                        stopped = true;
                    return 0u;
                },
                e);
            ServiceStatus status;
            status.currentState = ServiceState::Running;
            EXPECT_TRUE(manager.setServiceStatus(status, e)) << e;
            ::kill(::getpid(), SIGTERM);
            // The limit of 30 seconds turns a lost signal into a failed expectation instead of a
            // test that hangs.
            while (!stopped && std::chrono::steady_clock::now() - start < std::chrono::seconds(30))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        error);
    EXPECT_TRUE(ok) << error;
    EXPECT_TRUE(stopped);
    // Its initial value is also false, so this means something only together with the check that
    // the handler ran.
    EXPECT_FALSE(handlerOnMainThread);

    // The Running report is one message of two lines. Comparing with an optional makes the lack of
    // a message an ordinary test failure.
    EXPECT_EQ(listener.receive(30000), std::optional<std::string>("READY=1\nSTATUS=Running"));
}

// systemd may send SIGTERM while the service is still starting: the stop
// waits for the handler instead of being lost.
TEST(SystemdServiceManagerTest, SigtermBeforeTheHandlerIsKept) {
    ScopedEnv notify("NOTIFY_SOCKET", nullptr);
    // With NOTIFY_SOCKET unset, this alone makes the process count as started by systemd.
    ScopedEnv invocation("INVOCATION_ID", "0123456789abcdef");
    ScopedEnv execPid("SYSTEMD_EXEC_PID", nullptr);
    SystemdServiceManager manager("");
    std::atomic<bool> stopped{false};
    std::string error;
    const bool ok = manager.runDispatcher(
        "ZOK Tunnel Service",
        [&] {
            ::kill(::getpid(), SIGTERM);
            // Registering at once could let the handler be in place before the signal is taken,
            // and the early case would go untested.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the dispatcher sees it first
            std::string e;
            // No second signal is sent after this, so the handler can only see the stop that was
            // kept.
            manager.registerControlHandler(
                "ZOK Tunnel Service",
                [&](uint32_t control, uint32_t, const void*) {
                    if (control == ServiceControl::kStop)
                        stopped = true;
                    return 0u;
                },
                e);
            // Counted from after the registration, so the earlier pause does not shorten the wait.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!stopped && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        error);
    EXPECT_TRUE(ok) << error;
    EXPECT_TRUE(stopped) << "the stop sent before the handler was registered was lost";
}
