// Linux side of DaemonSystem.
#include "daemon_system.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include "zok_log_text.h"
#include "zok_native_thread.h"

namespace {

std::atomic<bool>* gConsoleRunning = nullptr;
// The stop pipe: readable from the first stop signal on.
int gStopPipe[2] = {-1, -1};

constexpr char kCtrlCText[] = "\nCtrl-C handled...\n";
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Signal context: only an atomic store and write(2).
void consoleCtrlHandler(int) {
    const int saved = errno;
    if (gConsoleRunning != nullptr)
        gConsoleRunning->store(false);
    const char byte = 1;
    ssize_t ignored = ::write(gStopPipe[1], &byte, 1);
    ignored = ::write(STDOUT_FILENO, kCtrlCText, sizeof kCtrlCText - 1);
    (void)ignored;
    errno = saved;
}

sigset_t stopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kStopSignals)
        sigaddset(&set, signal);
    return set;
}

std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A lock folder must be a directory (not a link) of this user that nobody
// else can write to: in a folder others can write, another user could plant
// the lock file first (no instance starts) or rename it away (a second one
// starts).
bool isPrivateDir(const std::string& dir, std::string& error) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        error = "cannot use " + ZOKLogText::Escape(dir) + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = ZOKLogText::Escape(dir) + " is not a directory (a link is not followed)";
        return false;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        error = ZOKLogText::Escape(dir) + " is not a directory owned by user " + std::to_string(::geteuid()) +
                " and writable by it alone";
        return false;
    }
    return true;
}

// A file that steers this process must be one another user cannot have
// written: its owner this user or root, and writable by its owner alone.
bool isTrustedOwner(const struct stat& st, std::string& error) {
    const uid_t self = ::geteuid();
    if (st.st_uid != self && st.st_uid != 0) {
        error = "belongs to user " + std::to_string(st.st_uid) +
                (self == 0 ? ", and root obeys only a file of root's"
                           : ", neither to you (user " + std::to_string(self) + ") nor to root") +
                ": another user could have written it (" +
                (self == 0 ? "give it to root with chown" : "copy it to a file of your own") + ", or remove it)";
        return false;
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        error = std::string("can be written by ") + ((st.st_mode & S_IWOTH) != 0 ? "every user" : "its group") +
                " (mode " + mode + "): another user could change it (take that right away with chmod go-w)";
        return false;
    }
    return true;
}

// A folder of our own, made when missing, then checked like any other.
bool ensurePrivateDir(const std::string& dir, mode_t mode, std::string& error) {
    if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) {
        error = "cannot create " + ZOKLogText::Escape(dir) + ": " + std::strerror(errno);
        return false;
    }
    return isPrivateDir(dir, error);
}

// The folder an environment variable names, when it names one.
bool fromEnvironment(const char* variable, std::string& dir) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] == '\0')
        return false;
    dir = withoutTrailingSlash(value);
    return true;
}

}  // namespace

DaemonSystem::LocalTime DaemonSystem::localNow() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    struct tm local {};
    ::localtime_r(&now.tv_sec, &local);
    LocalTime t;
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
    static const bool opened = [] {
        ::openlog("quillor", LOG_PID, LOG_DAEMON);
        return true;
    }();
    (void)opened;
    ::syslog(LOG_DAEMON | (severity & 7), "%s", text.c_str());
}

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
    // A reader that went away costs a failed write, never the process.
    ::signal(SIGPIPE, SIG_IGN);
    gConsoleRunning = running;
    if (gStopPipe[0] < 0 && ::pipe2(gStopPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        gStopPipe[0] = gStopPipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = consoleCtrlHandler;
    sigemptyset(&action.sa_mask);
    bool ok = true;
    for (int signal : kStopSignals)
        ok = ::sigaction(signal, &action, nullptr) == 0 && ok;
    // A parent may have left them blocked: then a stop would never arrive.
    unblockStopSignals();
    return ok;
}

int DaemonSystem::consoleStopDescriptor() { return gStopPipe[0]; }

void DaemonSystem::blockStopSignals() {
    const sigset_t set = stopSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void DaemonSystem::unblockStopSignals() {
    ZOKNativeThread::PrepareForSignals();
    const sigset_t set = stopSignalSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

bool DaemonSystem::readTrustedFile(const std::string& path, size_t maxBytes, std::string& content, std::string& error) {
    content.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = std::string("cannot be opened: ") + std::strerror(errno);
        return false;
    }
    // What is checked is what is read: the open file, not the name again.
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    if (!ok) {
        error = std::string("cannot be inspected: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = "is not a regular file";
        ok = false;
    } else if (!isTrustedOwner(st, error)) {
        ok = false;
    } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        error = "is larger than " + std::to_string(maxBytes) + " bytes (" + std::to_string(st.st_size) + ")";
        ok = false;
    }
    char buffer[16384];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::string("cannot be read: ") + std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (content.size() + static_cast<size_t>(n) > maxBytes) {
            error = "is larger than " + std::to_string(maxBytes) + " bytes";  // it grew while read
            ok = false;
        } else {
            content.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return ok;
}

bool DaemonSystem::isLinkLoop(const std::string& path, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 || errno != ELOOP)
        return false;
    error = std::strerror(ELOOP);
    return true;
}

std::string DaemonSystem::lockDirectory(std::string& error) {
    std::string dir;
    bool usable = false;
    // Each refusal says what to do about it.
    const std::string own = "a folder of your own that nobody else can write (mkdir -m 700 <folder>)";
    if (fromEnvironment("TMPDIR", dir)) {
        usable = isPrivateDir(dir, error);
        if (!usable)
            error = "TMPDIR: " + error + "; unset TMPDIR, or set it to " + own;
    } else if (::geteuid() == 0) {
        dir = "/run/quillor";
        usable = ensurePrivateDir(dir, 0755, error);
        if (!usable)
            error += "; remove it (quillor makes it anew), or set TMPDIR to " + own;
    } else if (fromEnvironment("XDG_RUNTIME_DIR", dir)) {
        usable = isPrivateDir(dir, error);
        if (!usable)
            error = "XDG_RUNTIME_DIR: " + error + "; set TMPDIR to " + own;
    } else {
        // /tmp itself is everybody's: a folder of this user's within it.
        dir = "/tmp/quillor-" + std::to_string(::geteuid());
        usable = ensurePrivateDir(dir, 0700, error);
        if (!usable)
            error += "; set TMPDIR to " + own;
    }
    return usable ? dir : "";
}
