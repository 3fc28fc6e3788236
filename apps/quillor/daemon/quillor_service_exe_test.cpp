// The built executable in service mode: installing into a unit folder of the
// test's own, and a run that looks to it like a start by systemd.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "daemon_process_test_support.h"
#include "notify_socket_listener_test_support.h"
#include "temp_dir_test_support.h"

#ifdef QUILLOR_EXE

namespace {

using Clock = std::chrono::steady_clock;

class QuillorServiceExeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(work.path().empty());
        ASSERT_FALSE(tmp.path().empty());
        std::filesystem::create_directory(tmp.file("units"));
        writeConfigFile(work, "quillor-config.json",
                        "{\"runAsService\": true, \"serviceUnitFolder\": \"" + tmp.file("units") + "\"}");
    }
    std::unique_ptr<TestDaemonProcess> start(const std::vector<std::string>& args,
                                             const std::vector<std::string>& env = {},
                                             const std::string& exe = kQuillorExe) {
        auto p = std::make_unique<TestDaemonProcess>(exe, args, work.path(), tmp.path(), env);
        EXPECT_TRUE(p->started());
        return p;
    }
    std::string unitFile() const { return tmp.file("units/zok-tunnel-service.service"); }

    TestTempDir work;
    TestTempDir tmp;
};

}  // namespace

// Installing and removing speak of what systemd does: where systemd is not
// the running init system (a container), or does not load units from the
// folder, the unit is written, with a warning that it cannot be started.
TEST_F(QuillorServiceExeTest, InstallAndUninstallWithTheirMessagesAndExitCodes) {
    struct Case {
        const char* action;
        int code;
        std::vector<std::string> lines;
        bool unitAfter;
    };
    const bool systemdRuns = std::filesystem::is_directory("/run/systemd/system");
    const std::string why = systemdRuns ? "systemd does not load units from " + tmp.file("units")
                                        : "systemd is not running on this machine (there is no /run/systemd/system; "
                                          "in a container it is seldom the init system)";
    const Case cases[] = {
        {"install",
         0,
         {"Installing quillor systemd service", "Successfully installed the \"ZOK Tunnel Service\" service.",
          "[WARN] QuillorService::install: unit file " + unitFile() + " written, but " + why +
              ": the service cannot be started from it here"},
         true},
        {"install", 1, {"Something went wrong installing \"ZOK Tunnel Service\" service!", "exists already"}, true},
        {"uninstall",
         0,
         {"Uninstalling quillor systemd service", "Successfully removed the \"ZOK Tunnel Service\" service.",
          "[INFO] QuillorService::uninstall: unit file " + unitFile() + " and its enable links deleted (" + why + ")"},
         false},
        {"uninstall",
         1,
         {"The service \"ZOK Tunnel Service\" was not found for uninstallation!",
          "Something went wrong uninstalling the \"ZOK Tunnel Service\" service!"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        auto p = start({"-t", "tcp", "-n", "0", "-s", c.action});
        EXPECT_EQ(p->wait(), c.code) << p->output();
        for (const std::string& line : c.lines)
            EXPECT_NE(p->output().find(line), std::string::npos) << line << " in:\n" << p->output();
        for (const char* windows : {"reboot", "marked", "for deletion"})
            EXPECT_EQ(p->output().find(windows), std::string::npos) << windows << " in:\n" << p->output();
        EXPECT_EQ(std::filesystem::exists(unitFile()), c.unitAfter);
        if (std::string(c.action) == "install" && c.code == 0) {
            std::ifstream in(unitFile());
            const std::string text(std::istreambuf_iterator<char>(in), {});
            const std::string exe = std::filesystem::canonical(kQuillorExe).string();
            EXPECT_NE(text.find("\nExecStart=\"" + exe + "\"\n"), std::string::npos) << text;
            EXPECT_NE(text.find("\nDescription=ZOK Tunnel Service\n"), std::string::npos) << text;
            if (::access("/usr/bin/systemd-analyze", X_OK) == 0) {
                const std::string command = "/usr/bin/systemd-analyze verify '" + unitFile() + "' >/dev/null 2>&1";
                EXPECT_EQ(std::system(command.c_str()), 0) << text;
            }
        }
    }
}

TEST_F(QuillorServiceExeTest, StartedByHandEndsAtOnce) {
    auto p = start({"-t", "tcp", "-n", "0"});
    EXPECT_EQ(p->wait(), 0);
    EXPECT_NE(p->output().find("Starting quillor systemd service"), std::string::npos) << p->output();
    // Without a word of its own: no warning that systemd did not start it.
    EXPECT_EQ(p->output().find("not started by systemd"), std::string::npos) << p->output();
    EXPECT_EQ(p->output().find("[WARN]"), std::string::npos) << p->output();
    EXPECT_EQ(p->output().find("as systemd service"), std::string::npos) << p->output();
}

// A server under "systemd": a notify socket of the test's own, the
// environment systemd gives a service, SIGTERM to stop. Started without
// arguments, as the installed unit starts it, it is a mailbox server that
// runs without cards and waits for them.
TEST_F(QuillorServiceExeTest, UnderSystemdReportsStatesAndStopsOnSigterm) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{"-t", "tcp", "-n", "0"}, {"protocol=TCP connections=0"}},
        {{}, {"protocol=MAILBOX", "No supported HXR5 cards found", "Server::init: OK"}},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[1]);
        NotifySocketListener notify(tmp.file("notify" + std::to_string(run++)));
        ASSERT_TRUE(notify.isBound());

        // The mailbox server makes adapters for its tunnels: in memory here.
        auto p = start(c.args, {"NOTIFY_SOCKET=" + notify.path(), "INVOCATION_ID=00112233445566778899aabbccddeeff"},
                       testDaemonWithFakeAdapters(kQuillorExe));
        std::vector<std::string> messages;
        Clock::time_point killed{}, stopped{};
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(TestDaemonProcess::kBoundMs);
        while (Clock::now() < deadline && stopped == Clock::time_point{}) {
            const std::optional<std::string> message = notify.receive(100);
            if (!message)
                continue;
            messages.push_back(*message);
            if (messages.back().rfind("READY=1", 0) == 0) {
                // Inside the server's idle wait of 100 ms per pass.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                killed = Clock::now();
                p->signal(SIGTERM);
            }
            if (messages.back() == "STATUS=Stopped")
                stopped = Clock::now();
        }
        EXPECT_EQ(p->wait(), 0);
        const std::vector<std::string> expected = {"STATUS=Start pending", "READY=1\nSTATUS=Running",
                                                   "STOPPING=1\nSTATUS=Stop pending", "STOPPING=1\nSTATUS=Stop pending",
                                                   "STATUS=Stopped"};
        EXPECT_EQ(messages, expected) << p->output();
        ASSERT_NE(stopped, Clock::time_point{});
        // Promptly: far sooner than a stop that waited for anything but the
        // current pass (generous for a loaded machine).
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(stopped - killed).count(), 5000) << p->output();
        std::vector<std::string> lines = c.lines;
        for (const char* line : {"Starting \"ZOK Tunnel Service\" as systemd service",
                                 "Stopping \"ZOK Tunnel Service\" as systemd service",
                                 "Exiting QuillorService::ServiceMain", "goodbye! -_~"})
            lines.push_back(line);
        for (const std::string& line : lines)
            EXPECT_NE(p->output().find(line), std::string::npos) << line << " in:\n" << p->output();
    }
}

#endif
