// TestDaemonProcess: runs the built quillor executable as a user would, in
// its own working directory and with its own TMPDIR (so its lock file is its
// own), and collects its standard output and error. Bounded: every wait has
// a time-out and the destructor kills what still runs. Tests only.
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "temp_dir_test_support.h"

#ifdef QUILLOR_EXE
// The built daemon (the test executables are told where it is).
inline const std::string kQuillorExe = QUILLOR_EXE;
#endif

// A copy of the executable in a folder of its own, beside the fake adapter
// library in the real one's place (and the simulated card's driver): adapters
// it makes live in memory, so a test runs tunnels without root and without
// touching the machine's interfaces. Made once per test process.
inline std::string testDaemonWithFakeAdapters(const std::string& executable) {
    static TestTempDir folder;
    static std::string copy;
    if (copy.empty() && !folder.path().empty()) {
        const std::filesystem::path bin = std::filesystem::path(executable).parent_path();
        std::error_code error;
        std::filesystem::copy_file(executable, folder.file("quillor"), error);
        std::filesystem::copy_file(bin / "libzoktun_fake.so", folder.file("libzoktun.so"), error);
        std::filesystem::copy_file(bin / "libzokhxr5sim.so", folder.file("libzokhxr5sim.so"), error);
        if (std::filesystem::exists(folder.file("quillor")) && std::filesystem::exists(folder.file("libzoktun.so")))
            copy = folder.file("quillor");
    }
    return copy;
}

// A configuration file in `dir`, with the mode given whatever the umask (a
// file others can write is refused); its path.
inline std::string writeConfigFile(const TestTempDir& dir, const std::string& name, const std::string& text,
                                   mode_t mode = 0644) {
    const std::string path = dir.write(name, text);
    ::chmod(path.c_str(), mode);
    return path;
}

// How the process starts, apart from its arguments and environment.
struct TestDaemonOptions {
    // Signals blocked when the program starts; the pending ones have also
    // been sent already, so they wait for the program to take them.
    std::vector<int> pendingSignals;
    std::vector<int> blockedSignals;
    // Standard output is a pipe nobody reads (its reader is gone).
    bool closedStdout = false;
    // Standard error is collected apart (errorOutput), not with standard output.
    bool separateStderr = false;
};

class TestDaemonProcess {
public:
    using Options = TestDaemonOptions;

    // Default bound of a wait, milliseconds: generous for a loaded machine.
    static constexpr int kBoundMs = 30000;

    TestDaemonProcess(const std::string& executable, const std::vector<std::string>& args, const std::string& workDir,
                      const std::string& tmpDir, const std::vector<std::string>& extraEnv = {},
                      const Options& options = {}) {
        std::vector<std::string> argvText = {executable};
        argvText.insert(argvText.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argvText)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> envText = {"TMPDIR=" + tmpDir, "PATH=/usr/bin:/bin", "LANG=C"};
        envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
        std::vector<char*> envp;
        for (std::string& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);

        int fds[2];
        int dead[2] = {-1, -1};
        int errs[2] = {-1, -1};
        if (::pipe2(fds, O_CLOEXEC) != 0 || (options.closedStdout && ::pipe2(dead, O_CLOEXEC) != 0) ||
            (options.separateStderr && ::pipe2(errs, O_CLOEXEC) != 0))
            return;
        pid = ::fork();
        if (pid == 0) {
            sigset_t set;
            sigemptyset(&set);
            for (int s : options.blockedSignals)
                sigaddset(&set, s);
            for (int s : options.pendingSignals)
                sigaddset(&set, s);
            ::sigprocmask(SIG_BLOCK, &set, nullptr);
            for (int s : options.pendingSignals)
                ::kill(::getpid(), s);
            ::dup2(options.closedStdout ? dead[1] : fds[1], STDOUT_FILENO);
            ::dup2(options.separateStderr ? errs[1] : fds[1], STDERR_FILENO);
            if (::chdir(workDir.c_str()) == 0)
                ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        if (options.closedStdout) {
            ::close(dead[0]);
            ::close(dead[1]);
        }
        if (options.separateStderr) {
            ::close(errs[1]);
            errFd = errs[0];
        }
        readFd = fds[0];
    }

    ~TestDaemonProcess() {
        if (pid > 0 && !exited) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (readFd >= 0)
            ::close(readFd);
        if (errFd >= 0)
            ::close(errFd);
    }
    TestDaemonProcess(const TestDaemonProcess&) = delete;
    TestDaemonProcess& operator=(const TestDaemonProcess&) = delete;

    bool started() const { return pid > 0; }
    int processId() const { return pid; }

    // Reads output until `text` has appeared; false on time-out or end of output.
    bool waitFor(const std::string& text, int timeoutMs = kBoundMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (collected.find(text) == std::string::npos) {
            if (!readSome(deadline))
                return collected.find(text) != std::string::npos;
        }
        return true;
    }

    void signal(int sig) {
        if (pid > 0 && !exited)
            ::kill(pid, sig);
    }

    // The exit code after reading all output; -1 when it ended on a signal,
    // -2 when it did not end in time (it is then killed).
    int wait(int timeoutMs = kBoundMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (readSome(deadline)) {
        }
        if (pid <= 0)
            return -2;
        if (!exited) {
            int status = 0;
            while (::waitpid(pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, nullptr, 0);
                    exited = true;
                    return exitCode = -2;
                }
                ::usleep(2000);
            }
            exited = true;
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        return exitCode;
    }

    // Standard output, and standard error unless it is collected apart.
    const std::string& output() const { return collected; }
    // Standard error when Options::separateStderr was given.
    const std::string& errorOutput() const { return collectedErrors; }

private:
    // False at the end of all output or the deadline.
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        if (readFd < 0 && errFd < 0)
            return false;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        struct pollfd p[2] = {{readFd, POLLIN, 0}, {errFd, POLLIN, 0}};
        if (::poll(p, 2, static_cast<int>(left.count())) <= 0)
            return false;
        drain(p[0], readFd, collected);
        drain(p[1], errFd, collectedErrors);
        return true;
    }
    static void drain(const pollfd& p, int& fd, std::string& into) {
        if (fd < 0 || p.revents == 0)
            return;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) {
            ::close(fd);
            fd = -1;
            return;
        }
        into.append(buffer, static_cast<size_t>(n));
    }

    int pid = -1;
    int readFd = -1;
    int errFd = -1;
    bool exited = false;
    int exitCode = -2;
    std::string collected;
    std::string collectedErrors;
};
