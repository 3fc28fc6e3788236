// Linux side of DaemonSystem.
#include "daemon_system.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <sys/resource.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace {

// A signal handler gets no argument of its own, so the flag it clears is reached through this
// pointer; the flag must outlive the installed handlers.
std::atomic<bool>* gConsoleRunning = nullptr;

constexpr char kCtrlCText[] = "\nCtrl-C handled...\n";

// Signal context: only an atomic store and write(2).
void onConsoleSignal(int) {
    // write(2) may change errno, and the interrupted code may be about to read its own.
    const int saved = errno;
    if (gConsoleRunning != nullptr)
        gConsoleRunning->store(false);
    // The minus 1 leaves out the terminating NUL.
    ssize_t ignored = ::write(STDOUT_FILENO, kCtrlCText, sizeof kCtrlCText - 1);
    (void)ignored;
    errno = saved;
}

std::string withoutTrailingSlash(std::string path) {
    // The size check keeps the root folder: "/tmp//" becomes "/tmp", but "/" stays "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Root's lock folder: made by root, not a link, writable by root alone.
bool ensureRootRuntimeDir(const char* dir, std::string& error) {
    // A folder that already exists is no failure here, but it still has to pass the checks below.
    if (::mkdir(dir, 0755) != 0 && errno != EEXIST) {
        error = std::string("cannot create ") + dir + ": " + std::strerror(errno);
        return false;
    }
    // lstat does not follow a link, so a link to a proper directory fails the S_ISDIR test below.
    struct stat st {};
    if (::lstat(dir, &st) != 0) {
        error = std::string("cannot inspect ") + dir + ": " + std::strerror(errno);
        return false;
    }
    // Mode 0755 passes, while 0775 is refused for its group write bit.
    if (!S_ISDIR(st.st_mode) || st.st_uid != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = std::string(dir) + " is not a directory owned and writable by root alone";
        return false;
    }
    return true;
}

}  // namespace

DaemonSystem::LocalTime DaemonSystem::localNow() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    ::localtime_r(&now.tv_sec, &local);
    LocalTime t;
    // tm_year counts from 1900 and tm_mon from 0, so January 2024 arrives as 124 and 0.
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    t.microsecond = static_cast<uint32_t>(now.tv_nsec / 1000);
    return t;
}

void DaemonSystem::systemLog(int32_t severity, const std::string& text) {
    // The static's initialiser runs once, even with several threads logging, so openlog comes
    // before the first syslog.
    static const bool opened = [] {
        ::openlog("quillor", LOG_PID, LOG_DAEMON);
        return true;
    }();
    (void)opened;
    ::syslog(LOG_DAEMON | (severity & 7), "%s", text.c_str());
}

uint32_t DaemonSystem::currentPid() { return static_cast<uint32_t>(::getpid()); }

bool DaemonSystem::stdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

bool DaemonSystem::setNormalPriority(int& error) {
    if (::setpriority(PRIO_PROCESS, 0, 0) != 0) {
        error = errno;
        return false;
    }
    error = 0;
    return true;
}

bool DaemonSystem::startNetworking() { return true; }

void DaemonSystem::stopNetworking() {}

bool DaemonSystem::installConsoleHandler(std::atomic<bool>* running) {
    // Set before the handlers are installed, so the first signal already finds the flag.
    gConsoleRunning = running;
    struct sigaction action {};
    action.sa_handler = onConsoleSignal;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    // sigaction stands before "&& ok", so one failure does not keep the remaining signals from
    // getting their handler.
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    return ok;
}

std::string DaemonSystem::lockDirectory(std::string& error) {
    const char* tmpdir = std::getenv("TMPDIR");
    // TMPDIR comes first, for root too; set but empty counts as unset.
    if (tmpdir != nullptr && tmpdir[0] != '\0')
        return withoutTrailingSlash(tmpdir);
    if (::geteuid() == 0) {
        static const char kRootDir[] = "/run/quillor";
        if (ensureRootRuntimeDir(kRootDir, error))
            return kRootDir;
        // Empty means failure, with the reason in error.
        return "";
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] != '\0')
        return withoutTrailingSlash(runtime);
    return "/tmp";
}

std::string DaemonSystem::currentDirectory() {
    char buffer[4096] = {};
    // A path that does not fit in the buffer with its NUL makes getcwd fail, which gives an empty
    // string.
    if (::getcwd(buffer, sizeof buffer) == nullptr)
        return "";
    return buffer;
}
