// Linux code of SystemdServiceManager: unit files, the notify socket, the
// signals systemd stops a service with, and systemctl for states.
#include "systemd_service_manager.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "systemd_unit.h"
#include "zok_log_text.h"
#include "zok_native_thread.h"

extern char** environ;

namespace {

std::string errnoText(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// A path or another text from outside (the configured unit folder, the
// environment, systemctl's output) as the messages show it: escaped, so that
// it begins no line of its own in the log it reaches.
std::string shown(const std::string& text) { return ZOKLogText::Escape(text); }

// The dispatcher's self-pipe; the signal handler only writes the signal
// number into it.
int gSignalPipe = -1;
// Written by the worker thread once the service's main function has returned or thrown. Signal
// numbers start at 1, so 0 cannot be mistaken for one.
constexpr unsigned char kServiceMainDone = 0;
// Written when the service registers its handler (no signal has this number).
constexpr unsigned char kHandlerRegistered = 0xFF;
// runDispatcher saves and restores the earlier actions by index into this array, so both loops
// must walk it in the same order.
const int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Runs in signal context, where only async-signal-safe calls such as write are allowed; locks,
// allocation and the service's handler are left to the dispatcher's loop. errno is put back
// because the interrupted code may be about to read it.
void onSignal(int signal) {
    const int saved = errno;
    if (gSignalPipe >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signal);
        (void)!::write(gSignalPipe, &byte, 1);
    }
    errno = saved;
}

// Runs on the dispatcher's thread, not in the signal handler. SIGHUP (1) asks for a parameter
// change, while SIGTERM (15) and SIGINT (2) both become a stop.
uint32_t controlForSignal(int signal) {
    return signal == SIGHUP ? ServiceControl::kParamChange : ServiceControl::kStop;
}

// One write may take only part of the text, so the loop goes on from what was accepted: with 300
// of 500 bytes taken, the next call offers the last 200. An empty text succeeds without a write.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// The first candidate this process may execute wins; nullptr when there is none. PATH is not
// consulted, so the environment cannot choose the program.
const char* systemctlPath() {
    static const char* const kCandidates[] = {"/usr/bin/systemctl", "/bin/systemctl"};
    for (const char* candidate : kCandidates)
        if (::access(candidate, X_OK) == 0)
            return candidate;
    return nullptr;
}

// Runs systemctl with fixed arguments (no shell, no search path) and gives
// its standard output; false when it cannot be run or exits non-zero.
bool runSystemctl(const std::vector<std::string>& args, std::string& output, std::string& error) {
    const char* program = systemctlPath();
    if (program == nullptr) {
        error = "systemctl not found";
        return false;
    }
    // Close-on-exec keeps both pipe ends out of the child; only the copy that adddup2 makes on
    // standard output survives the exec. Standard error is not redirected, so it goes where this
    // process's own does.
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = errnoText("pipe", errno);
        return false;
    }
    // The array only borrows the strings of args and ends with the null pointer that posix_spawn
    // needs. args must stay unchanged until the spawn returns.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, hence rc in the message
    // below. The parent then closes its write end in either case: while it stayed open, the read
    // loop would never see the end of the output.
    const int rc = ::posix_spawn(&pid, program, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        error = errnoText("cannot run systemctl", rc);
        return false;
    }
    output.clear();
    char buffer[256];
    // Read to the end before waiting: a child with more output than the pipe holds would block in
    // its write, and a waitpid placed first would then never return.
    for (;;) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        output.append(buffer, static_cast<size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        error = "systemctl " + (args.empty() ? std::string() : args[0]) + " failed";
        return false;
    }
    return true;
}

}  // namespace

// An empty recordFolder makes the constructor fall back to kSystemUnitFolder.
std::unique_ptr<ServiceManagerIF> createSystemServiceManager(const std::string& recordFolder) {
    return std::make_unique<SystemdServiceManager>(recordFolder);
}

SystemdServiceManager::SystemdServiceManager(const std::string& unitFolder, const std::string& runningMarker)
    : unitFolder(unitFolder.empty() ? kSystemUnitFolder : unitFolder), runningMarker(runningMarker) {
    // Trailing slashes go, so that paths can be joined with one '/': "/etc/systemd/system//" loses
    // both, while "/" alone stays. The member needs this-> because the parameter of the same name
    // hides it.
    while (this->unitFolder.size() > 1 && this->unitFolder.back() == '/')
        this->unitFolder.pop_back();
}

// runDispatcher sets the socket to -1 after closing it, so it is not closed a second time here.
SystemdServiceManager::~SystemdServiceManager() {
    if (notifySocket >= 0)
        ::close(notifySocket);
}

// At least one of the two variables must be set and not empty. When SYSTEMD_EXEC_PID is present
// too, it decides alone: a value of "812" is accepted only in process 812, not in a child that
// inherited it.
bool SystemdServiceManager::startedByServiceManager() {
    const char* notify = std::getenv("NOTIFY_SOCKET");
    const char* invocation = std::getenv("INVOCATION_ID");
    if ((notify == nullptr || notify[0] == '\0') && (invocation == nullptr || invocation[0] == '\0'))
        return false;
    // A child of some other service inherits the variables but not this one.
    const char* execPid = std::getenv("SYSTEMD_EXEC_PID");
    if (execPid != nullptr && execPid[0] != '\0')
        return std::strtol(execPid, nullptr, 10) == static_cast<long>(::getpid());
    return true;
}

// Gives an empty path, with the reason in error, when SystemdUnit refuses the name; callers test
// for the empty path before they touch a file.
std::string SystemdServiceManager::unitPath(const std::string& name, std::string& error) const {
    std::string unit;
    if (!SystemdUnit::unitName(name, unit, error))
        return "";
    return unitFolder + "/" + unit;
}

bool SystemdServiceManager::isSystemUnitFolder(const std::string& folder) {
    // The folders the system manager loads units from; compared as files, so
    // that "/lib/..." on a merged /usr and a trailing '/' match too.
    static const char* const kFolders[] = {"/etc/systemd/system", "/run/systemd/system",
                                           "/usr/local/lib/systemd/system", "/usr/lib/systemd/system",
                                           "/lib/systemd/system"};
    // stat follows links, and device and inode together identify a folder, so two spellings of one
    // folder compare equal. A folder that does not exist matches nothing.
    struct stat target;
    if (::stat(folder.c_str(), &target) != 0 || !S_ISDIR(target.st_mode))
        return false;
    for (const char* candidate : kFolders) {
        struct stat st;
        if (::stat(candidate, &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino)
            return true;
    }
    return false;
}

// lstat does not follow links: the marker has to be a real folder, and a link to one does not
// count.
bool SystemdServiceManager::systemdRuns() const {
    struct stat st;
    return ::lstat(runningMarker.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SystemdServiceManager::systemdReadsFolder() const { return systemdRuns() && isSystemUnitFolder(unitFolder); }

// Called after a unit file was added or removed. A failure is kept in reloadError and does not
// undo the file change; describeCreated and describeDeleted report it later. Clearing it first
// keeps the failure of an earlier call out of their texts.
void SystemdServiceManager::reloadUnits() {
    reloadError.clear();
    if (!systemdReadsFolder())
        return;
    std::string output;
    if (!runSystemctl({"daemon-reload"}, output, reloadError) && reloadError.empty())
        reloadError = "systemctl daemon-reload failed";
}

// Empty means that systemd runs and loads units from this folder. Otherwise the text is a clause
// that the describe methods place inside their own sentences, so it has no capital or full stop to
// add.
std::string SystemdServiceManager::whyNotStartable() const {
    if (!systemdRuns())
        return "systemd is not running on this machine (there is no " + runningMarker +
               "; in a container it is seldom the init system)";
    if (!isSystemUnitFolder(unitFolder))
        return "systemd does not load units from " + shown(unitFolder);
    return "";
}

std::string SystemdServiceManager::describeCreated(const std::string& name, bool& warning) const {
    std::string error, unit;
    const std::string path = unitPath(name, error);
    SystemdUnit::unitName(name, unit, error);
    const std::string why = whyNotStartable();
    // Either cause means the new unit cannot simply be started. The reason from whyNotStartable is
    // reported first, because the advice to run daemon-reload would not help while it holds.
    warning = !why.empty() || !reloadError.empty();
    if (!why.empty())
        return "unit file " + shown(path) + " written, but " + why + ": the service cannot be started from it here";
    if (!reloadError.empty())
        return "unit file " + shown(path) + " written, but systemd did not reload its units (" + reloadError +
               "): run \"systemctl daemon-reload\", then \"systemctl start " + unit + "\"";
    return "unit file " + shown(path) +
           " written and systemd's units reloaded (systemctl daemon-reload): \"systemctl start " + unit +
           "\" starts the service, \"systemctl enable " + unit + "\" makes it start at boot";
}

// Unlike in describeCreated, a folder that systemd does not read gives no warning, only a note in
// brackets: the files are gone all the same. A failed reload does warn.
std::string SystemdServiceManager::describeDeleted(const std::string& name, bool& warning) const {
    std::string error;
    const std::string path = unitPath(name, error);
    const std::string why = whyNotStartable();
    warning = !reloadError.empty();
    if (!why.empty())
        return "unit file " + shown(path) + " and its enable links deleted (" + why + ")";
    if (!reloadError.empty())
        return "unit file " + shown(path) + " and its enable links deleted, but systemd did not reload its units (" +
               reloadError + "): run \"systemctl daemon-reload\"";
    return "unit file " + shown(path) +
           " and its enable links deleted, and systemd's units reloaded (systemctl "
           "daemon-reload): systemd knows the service no more";
}

// Opens no connection: it checks the folder and sets managerOpen, which createService and
// openService require. queryServiceState and deleteService depend on it through openService.
bool SystemdServiceManager::openManager(ManagerAccess access, std::string& error) {
    struct stat st;
    if (::stat(unitFolder.c_str(), &st) != 0) {
        error = errnoText("unit folder " + shown(unitFolder), errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "unit folder " + shown(unitFolder) + " is not a folder";
        return false;
    }
    // Creating a file in a folder takes write and search permission; CreateService therefore asks
    // for both besides read, and other access kinds ask for read and search only.
    const int mode = access == ManagerAccess::CreateService ? (R_OK | W_OK | X_OK) : (R_OK | X_OK);
    if (::access(unitFolder.c_str(), mode) != 0) {
        error = errnoText("unit folder " + shown(unitFolder), errno);
        return false;
    }
    // Deleting needs write access too, but a look-up is allowed without it.
    managerOpen = true;
    return true;
}

void SystemdServiceManager::closeManager() { managerOpen = false; }

// The name and the whole unit text are checked before any file is made, so a refused configuration
// leaves nothing in the folder.
bool SystemdServiceManager::createService(const ServiceConfig& config, std::string& error) {
    if (!managerOpen) {
        error = "the service manager is not open";
        return false;
    }
    const std::string path = unitPath(config.name, error);
    if (path.empty())
        return false;
    std::string text;
    if (!SystemdUnit::unitText(config, text, error))
        return false;

    // Written beside the target and linked into place: the unit appears
    // whole or not at all, and an existing one is never replaced.
    const std::string temp = unitFolder + "/.quillor-unit-" + std::to_string(::getpid()) + ".tmp";
    // O_EXCL makes the open fail if anything has this name already, a link included, so the text
    // cannot end up in a file made by someone else.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        error = errnoText("cannot create " + shown(temp), errno);
        return false;
    }
    // The mode given to open is cut by the umask (077 would leave 0600), so fchmod sets 0644
    // outright. fsync comes before the link, so the content is flushed before the unit gets its
    // final name. errno is read before close can change it.
    bool ok = ::fchmod(fd, 0644) == 0 && writeAll(fd, text) && ::fsync(fd) == 0;
    if (!ok)
        error = errnoText("cannot write " + shown(temp), errno);
    // Only an effective root user sets the owner and group to root; for others the file keeps
    // those it was created with.
    if (ok && ::geteuid() == 0 && ::fchown(fd, 0, 0) != 0) {
        error = errnoText("cannot give " + shown(temp) + " to root", errno);
        ok = false;
    }
    ::close(fd);
    // link fails with EEXIST where rename would replace the target. The unlink after it runs on
    // success and failure alike: it removes only the temporary name, and a linked unit lives on
    // under its own.
    if (ok && ::link(temp.c_str(), path.c_str()) != 0) {
        error = errno == EEXIST ? "the service exists already: " + shown(path)
                                : errnoText("cannot create " + shown(path), errno);
        ok = false;
    }
    ::unlink(temp.c_str());
    if (!ok)
        return false;
    reloadUnits();
    return true;
}

// Holds nothing open; it only proves that the unit file exists. lstat looks at the entry itself,
// so a symbolic link, such as one that masks a unit, is refused as not being a unit file.
bool SystemdServiceManager::openService(const std::string& name, std::string& error) {
    if (!managerOpen) {
        error = "the service manager is not open";
        return false;
    }
    const std::string path = unitPath(name, error);
    if (path.empty())
        return false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        error = errnoText(shown(path), errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = shown(path) + " is not a unit file";
        return false;
    }
    return true;
}

bool SystemdServiceManager::queryServiceState(const std::string& name, ServiceState& state, std::string& error) {
    if (!openService(name, error))
        return false;
    // A unit in another folder is not known to the running systemd.
    if (!systemdReadsFolder()) {
        state = ServiceState::Stopped;
        return true;
    }
    std::string unit, output;
    if (!SystemdUnit::unitName(name, unit, error) ||
        !runSystemctl({"show", "--no-pager", "--property=ActiveState", "--value", unit}, output, error))
        return false;
    // systemctl ends its value with a line break, so "active\n" must become "active" to match a
    // row below.
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    struct Row {
        const char* active;
        ServiceState state;
    };
    static const Row kStates[] = {
        {"inactive", ServiceState::Stopped},        {"failed", ServiceState::Stopped},
        {"activating", ServiceState::StartPending}, {"deactivating", ServiceState::StopPending},
        {"active", ServiceState::Running},          {"reloading", ServiceState::Running},
    };
    // Several words share a state: "failed" counts as Stopped and "reloading" as Running. A word
    // outside the table is an error and leaves state as the caller had it.
    for (const Row& row : kStates)
        if (output == row.active) {
            state = row.state;
            return true;
        }
    error = "systemd reports the unknown state \"" + shown(output) + "\" for " + unit;
    return false;
}

// openService goes first, so a missing unit or a link is refused before anything is deleted. The
// enable links go only after the unit file did, and the reload comes last so that systemd sees
// both changes.
bool SystemdServiceManager::deleteService(const std::string& name, std::string& error) {
    if (!openService(name, error))
        return false;
    const std::string path = unitPath(name, error);
    if (::unlink(path.c_str()) != 0) {
        error = errnoText("cannot delete " + shown(path), errno);
        return false;
    }
    // What "systemctl enable" left behind would dangle now: the links named
    // after the unit in the folder's *.wants and *.requires folders.
    removeEnableLinks(path.substr(unitFolder.size() + 1));
    reloadUnits();
    return true;
}

// Works as far as it can: a folder that cannot be read, or a link that cannot be removed, is
// passed over without an error.
void SystemdServiceManager::removeEnableLinks(const std::string& unit) const {
    DIR* folder = ::opendir(unitFolder.c_str());
    if (folder == nullptr)
        return;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string child = entry->d_name;
        // The size test demands a name before the suffix, so ".wants" alone does not count. For
        // "multi-user.target.wants", 23 characters long, the comparison starts at 17 and matches.
        const bool dependencies = (child.size() > 6 && child.compare(child.size() - 6, 6, ".wants") == 0) ||
                                  (child.size() > 9 && child.compare(child.size() - 9, 9, ".requires") == 0);
        if (!dependencies)
            continue;
        const std::string link = unitFolder + "/" + child + "/" + unit;
        struct stat st;
        // Only symbolic links are removed; a regular file of the same name stays.
        if (::lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            ::unlink(link.c_str());
    }
    ::closedir(folder);
}

// Blocks the calling thread until serviceMain ends. The service runs on a worker thread, while
// this one turns signal bytes from the pipe into calls of the registered handler.
bool SystemdServiceManager::runDispatcher(const std::string& name, ServiceMainFn serviceMain, std::string& error) {
    if (!startedByServiceManager()) {
        std::string unit;
        if (SystemdUnit::unitName(name, unit, error))
            error = "this process was not started by systemd: start the service with \"systemctl start " + unit + "\"";
        return false;
    }
    // The pipe is global to the process, as signal actions are, so one dispatcher at a time can
    // run, whichever object it belongs to.
    if (gSignalPipe >= 0) {
        error = "a service dispatcher runs already";
        return false;
    }

    const char* address = std::getenv("NOTIFY_SOCKET");
    {
        // Set before the worker starts, so that the service's first status report finds the
        // address and socket. Should the socket fail to open, the dispatcher still runs and
        // setServiceStatus reports the error.
        std::lock_guard<std::mutex> guard(notifyLock);
        notifyAddress = address != nullptr ? address : "";
        if (!notifyAddress.empty())
            notifySocket = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    }

    int fds[2];
    // Non-blocking on both ends: the read loop below ends once the pipe is drained, and a write
    // from the signal handler cannot hang on a full pipe.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error = errnoText("pipe", errno);
        return false;
    }
    // Must precede the sigaction calls: onSignal drops a signal while this is still -1.
    gSignalPipe = fds[1];
    ZOKNativeThread::PrepareForSignals();
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    struct sigaction previous[std::size(kStopSignals)];
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        ::sigaction(kStopSignals[i], &action, &previous[i]);

    // serviceMain can be captured by reference because the thread is joined before this method
    // returns. The done byte is written after the catch, so a service that throws also ends the
    // loop.
    std::thread worker([&serviceMain, fd = fds[1]] {
        try {
            if (serviceMain)
                serviceMain();
        } catch (...) {
            // The service ends; the dispatcher reports nothing more for it.
        }
        const unsigned char done = kServiceMainDone;
        (void)!::write(fd, &done, 1);
    });

    // systemd may stop a service that is still starting: a control that
    // arrives before the handler is registered waits for it.
    std::vector<uint32_t> waiting;
    bool finished = false;
    // Say SIGTERM comes before a handler is registered: byte 15 is read and kStop waits in the
    // list. registerControlHandler then writes 0xFF, poll returns, and the same pass finds the
    // handler and delivers the stop. Controls read together with the done byte are still delivered
    // if a handler is set; otherwise they are dropped.
    while (!finished) {
        pollfd p{fds[0], POLLIN, 0};
        // An interrupted poll is no failure: the read finds the signal's byte, or nothing, and the
        // loop goes round again.
        if (::poll(&p, 1, -1) < 0 && errno != EINTR)
            break;
        unsigned char bytes[32];
        ssize_t n;
        while ((n = ::read(fds[0], bytes, sizeof bytes)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                if (bytes[i] == kServiceMainDone)
                    finished = true;
                else if (bytes[i] != kHandlerRegistered)
                    waiting.push_back(controlForSignal(bytes[i]));
            }
        }
        // Copied under the lock but called outside it, so a handler may call
        // registerControlHandler without a deadlock.
        HandlerFn current;
        {
            std::lock_guard<std::mutex> guard(handlerLock);
            current = handler;
        }
        if (current) {
            for (uint32_t control : waiting)
                current(control, 0, nullptr);
            waiting.clear();
        }
    }
    worker.join();

    // The old actions return first, then the global is cleared, and only then are the descriptors
    // closed. In another order a late signal could write into a closed descriptor, or into one
    // reused for something else.
    for (size_t i = 0; i < std::size(kStopSignals); ++i)
        ::sigaction(kStopSignals[i], &previous[i], nullptr);
    gSignalPipe = -1;
    ::close(fds[0]);
    ::close(fds[1]);
    {
        // Forgets the handler, so that a later run does not call one belonging to the service that
        // ended.
        std::lock_guard<std::mutex> guard(handlerLock);
        handler = nullptr;
    }
    std::lock_guard<std::mutex> guard(notifyLock);
    if (notifySocket >= 0)
        ::close(notifySocket);
    notifySocket = -1;
    return true;
}

// The service name is ignored, since one handler serves the whole object. An empty function is
// refused: the dispatcher would take it for no handler and keep the controls waiting.
bool SystemdServiceManager::registerControlHandler(const std::string&, HandlerFn newHandler, std::string& error) {
    if (!newHandler) {
        error = "no control handler given";
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        handler = std::move(newHandler);
    }
    // Wakes the dispatcher for the controls that came before the handler.
    if (gSignalPipe >= 0)
        (void)!::write(gSignalPipe, &kHandlerRegistered, 1);
    return true;
}

bool SystemdServiceManager::setServiceStatus(const ServiceStatus& status, std::string& error) {
    // Held until the message is sent, so runDispatcher cannot close the socket in the middle of
    // it.
    std::lock_guard<std::mutex> guard(notifyLock);
    if (notifyAddress.empty())
        return true;  // started without a notify socket: nobody listens
    if (notifySocket < 0) {
        error = "no notify socket";
        return false;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // The length must stay below that of sun_path, which leaves room for the terminator of a path.
    // Only an absolute path or an abstract name, written with a leading '@', is accepted.
    if (notifyAddress.size() >= sizeof address.sun_path || (notifyAddress[0] != '/' && notifyAddress[0] != '@')) {
        error = "unusable NOTIFY_SOCKET \"" + shown(notifyAddress) + "\"";
        return false;
    }
    std::memcpy(address.sun_path, notifyAddress.data(), notifyAddress.size());
    // The kernel takes an abstract name by its exact length, so a counted terminator would name
    // another socket. With sun_path at offset 2, "@abc" gives 2 + 4 = 6, while "/run/n" gives 2 +
    // 6 + 1 = 9.
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + notifyAddress.size());
    if (notifyAddress[0] == '@')
        address.sun_path[0] = '\0';  // abstract namespace, no terminator
    else
        length += 1;
    const std::string message = SystemdUnit::notifyMessage(status);
    if (::sendto(notifySocket, message.data(), message.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address),
                 length) < 0) {
        error = errnoText("cannot notify systemd at " + shown(notifyAddress), errno);
        return false;
    }
    return true;
}

// Registers nothing and leaves the error text alone; a caller gets success but no device events
// through this class.
bool SystemdServiceManager::registerDeviceNotification(const std::string&, std::string&) { return true; }
