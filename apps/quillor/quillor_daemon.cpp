#include "quillor_daemon.h"

#include <chrono>
#include <exception>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "build_info.h"
#include "daemon_system.h"
#include "hxr5_device_port.h"
#include "io_waiter.h"
#include "lock_file.h"
#include "quillor_app.h"
#include "service_hook.h"
#include "stop_deadline.h"
#include "zok_command_line_parser.h"
#include "zok_debug.h"

std::atomic<bool> QuillorDaemon::consoleRunning{false};
bool QuillorDaemon::consoleHandlerInstalled = false;
bool QuillorDaemon::winsockStarted = false;

namespace {

struct OptionRow {
    std::vector<std::string> names;
    const char* defaultValue;
    const char* help;
};

const std::vector<OptionRow>& optionTable() {
    static const std::vector<OptionRow> rows = {
        {{"m", "mode"}, "server", "Mode of operation (server|client)."},
        {{"t", "protocol"}, "hxr5", "Communication protocol (tcp|hxr5)."},
        {{"a", "address"}, "", "Network address of quillor server when in client mode."},
        {{"p", "port"}, "15000", "Base network port (for TCP protocol)."},
        {{"n", "connections"}, "1", "Number of connections to open."},
        {{"b", "logbackend", "logger"}, "console", "Logger backend to use (console|zokdebug|windebug)."},
        {{"l", "loglevel"}, "", "Log Level to use (info|warn|debug|trace|pass|fail|error|fatal)."},
        {{"stats"}, "", "Show network statistics."},
        {{"mailbox-timeout"}, "250", "Mailbox FIFO Send/Recv timeout (msec)."},
        {{"mailbox-delay"}, "0", "Mailbox FIFO Send/Recv delay (usec)."},
        {{"tunnel-ip", "tun-ip"}, "100.127.254.0", "Tunnel base IPv4 address."},
        {{"subnet-mask"}, "255.255.255.252", "Tunnel IPv4 subnet mask."},
        {{"v", "version"}, "", "Print the quillor version string."},
        {{"c", "config"}, QuillorSettings::kConfigFileName, "Path to (optional) JSON configuration file."},
        {{"s", "service"}, "0", "Manage quillor systemd service (install|uninstall|off)"},
    };
    return rows;
}

// The one lock of this process, held from start-up to shutdown; the stop
// deadline's thread may remove it too, under lockFileMutex.
std::unique_ptr<LockFile>& lockFile() {
    static std::unique_ptr<LockFile> lock;
    return lock;
}
std::mutex lockFileMutex;

void removeLockFile() {
    std::lock_guard<std::mutex> guard(lockFileMutex);
    if (lockFile()) {
        lockFile()->remove();
        lockFile().reset();
    }
}

// What the process says and leaves in order when its stop does not complete
// in time (the main thread never gets to shutdownDaemon then).
void lastWords() {
    Logger::log(LogLevel::Error,
                "quillor: the stop did not complete within %u ms (a card or driver call still waits); ending now",
                StopDeadline::kLimitMs);
    // Unless the main thread holds the file's mutex all this while: a file
    // left so holds no lock, and blocks no later start. (Tries, not a timed
    // lock: the thread sanitizer knows no timed one.)
    std::unique_lock<std::mutex> guard(lockFileMutex, std::defer_lock);
    for (int i = 0; i < 100 && !guard.try_lock(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (guard.owns_lock() && lockFile())
        lockFile()->remove();
    std::cout << "goodbye! -_~\n" << std::flush;
}

char yesNo(bool value) { return value ? 'Y' : 'N'; }

}  // namespace

void QuillorDaemon::addOptions(ZOKCommandLineParser& parser) {
    for (const OptionRow& row : optionTable())
        parser.AddOption(ZOKCommandLineOption(row.names, row.help, row.defaultValue));
    parser.AddHelpOption(false);
    parser.AddUsageOption(false);
}

int32_t QuillorDaemon::parseLogBackend(const std::string& text) {
    if (text == "1" || text == "zokdebug" || text == "zok" || text == "ZOK")
        return Logger::kDebugLog;
    if (text == "2" || text == "windebug")
        return Logger::kSystemLog;
    return Logger::kConsole;
}

LogLevel QuillorDaemon::parseLogLevel(const std::string& text) {
    static const std::pair<const char*, LogLevel> kNames[] = {
        {"info", LogLevel::Info},   {"warn", LogLevel::Warn}, {"error", LogLevel::Error}, {"fatal", LogLevel::Fatal},
        {"debug", LogLevel::Debug}, {"pass", LogLevel::Pass}, {"fail", LogLevel::Fail},   {"trace", LogLevel::Trace},
    };
    for (const auto& [name, level] : kNames)
        if (text == name)
            return level;
    return LogLevel::Off;
}

void QuillorDaemon::printVersion() {
    std::cout << "ZOK Tunnel Daemon v" << getVersionString() << "\n"
              << "Built on: " << getBuildTime() << "\n"
              << "Message Protocol: " << getMessageProtocol() << "\n"
              << "Git Commit: " << getGitCommit(false) << "\n"
              << std::flush;
}

std::string QuillorDaemon::describeSettings(const QuillorSettings& s) {
    return std::string("Settings: mode=") + (s.mode == AppMode::SERVER ? "server" : "client") +
           " protocol=" + protocolName(s.protocol) + " connections=" + std::to_string(s.connections) +
           " tcpBasePort=" + std::to_string(s.tcpBasePort) + " serverAddress=" + s.serverAddress.toString() +
           " baseTunnelIp=" + s.baseTunnelIp.toString() + " subnetMask=" + s.subnetMask.toString() +
           " mailboxTimeoutMs=" + std::to_string(s.mailboxTimeoutMs) + " runAsService=" + yesNo(s.runAsService) +
           " showStats=" + yesNo(s.showStats);
}

std::shared_ptr<HXR5DevicePort> QuillorDaemon::makeDevicePort(const QuillorSettings& settings) {
    if (settings.mode != AppMode::SERVER || settings.protocol != ChannelProtocol::MAILBOX)
        return nullptr;
    // A choice that cannot be made gives the port of a machine without the
    // driver, reported to the debug log, as for any user of the default.
    return HXR5DevicePort::GetDefault();
}

bool QuillorDaemon::startDaemon(int32_t backend, bool& refused) {
    refused = false;
    Logger::log(LogLevel::Info, "ZOK Tunnel Daemon: v%s", getVersionString());
    Logger::log(LogLevel::Info, "Build on: %s", getBuildTime());
    Logger::log(LogLevel::Info, "Message Protocol: %d", getMessageProtocol());
    Logger::log(LogLevel::Info, "Git Commit: %s", getGitCommit(false));

    {
        std::lock_guard<std::mutex> guard(lockFileMutex);
        lockFile() = std::make_unique<LockFile>(LockFile::kName);
        if (!checkSingleInstance(*lockFile())) {
            refused = true;
            return false;
        }
    }
    // The refusal stands (the block belongs to another user or is unsafe),
    // but a log that stays silent must say so once.
    if (!Logger::init(backend) && backend == Logger::kDebugLog)
        std::cerr << "quillor: the shared-memory debug log \"" << ZOKDebug::GetShareName()
                  << "\" cannot be opened (another user's block, or not a safe one): nothing is logged there"
                  << std::endl;
    if (!DaemonSystem::startNetworking()) {
        Logger::log(LogLevel::Error, "Error initializing the sockets layer!");
        winsockStarted = false;
        return false;
    }
    Logger::log(LogLevel::Info, "Sockets layer initialized OK");
    winsockStarted = true;
    return true;
}

int QuillorDaemon::shutdownDaemon(int exitCode) {
    // What remains waits on nothing another process holds.
    StopDeadline::finish();
    Logger::close();
    if (winsockStarted) {
        DaemonSystem::stopNetworking();
        winsockStarted = false;
    }
    removeLockFile();
    std::cout << "goodbye! -_~\n" << std::flush;
    return exitCode;
}

void QuillorDaemon::installConsoleHandler(QuillorApp* app) {
    if (app == nullptr)
        return;
    // The handler itself has been in place since the start of main.
    app->AppIsRunning = [] { return consoleRunning.load(); };
    if (!consoleHandlerInstalled)
        Logger::log(LogLevel::Warn, "quillor runs in console mode but cannot catch Ctrl-C");
}

int QuillorDaemon::runApplication(QuillorApp& app, const QuillorSettings& settings,
                                  const ZOKCommandLineParser& parser) {
    if (!settings.runAsService) {
        installConsoleHandler(&app);
        if (!app.init()) {
            if (!consoleRunning)
                return 0;  // stopped while it started
            Logger::log(LogLevel::Error, "Cannot initialize Application");
            return 1;
        }
        app.run();
        return 0;
    }

    int error = 0;
    if (!DaemonSystem::setNormalPriority(error))
        Logger::log(LogLevel::Warn, "Error setting quillor process priority to nice 0! errno=%d", error);
    const std::string action = parser.GetValue("service").AsString();
    if (action == "install") {
        Logger::log(LogLevel::Info, "Installing quillor systemd service");
        return runServiceAction(app, ServiceAction::Install) ? 0 : 1;
    }
    if (action == "uninstall") {
        Logger::log(LogLevel::Info, "Uninstalling quillor systemd service");
        return runServiceAction(app, ServiceAction::Uninstall) ? 0 : 1;
    }
    Logger::log(LogLevel::Info, "Starting quillor systemd service");
    if (!app.init())
        return 0;
    // From here the dispatcher handles the stop signals; until its service
    // thread takes them they wait, so none falls between the two handlers.
    DaemonSystem::blockStopSignals();
    if (!consoleRunning)
        return 0;
    return runServiceAction(app, ServiceAction::Start) ? 0 : 1;
}

int QuillorDaemon::main(int argc, char** argv) {
    // First of all: a stop signal at any moment of the start ends it in order
    // (and every wait of the start ends on it), and a closed output never
    // kills the process.
    consoleRunning.store(true);
    consoleHandlerInstalled = DaemonSystem::installConsoleHandler(&consoleRunning);
    IoWaiter::setWakeDescriptor(DaemonSystem::consoleStopDescriptor());

    Logger::setLevel(LogLevel::Fatal);
    Logger::setRepeatFilter(true);

    ZOKCommandLineParser parser(ZOKCommandLineParser::kNoHelpOption | ZOKCommandLineParser::kNoUsageOption |
                                ZOKCommandLineParser::kStrict);
    addOptions(parser);
    if (!parser.Parse(argc, argv))
        return 1;
    if (parser.IsSet("help")) {
        std::cout << parser.GetHelpText() << std::flush;
        return 0;
    }
    if (parser.IsSet("version")) {
        printVersion();
        return 0;
    }
    if (parser.IsSet("usage")) {
        std::cout << parser.GetUsageText() << std::flush;
        return 0;
    }
    int32_t backend = Logger::kConsole;
    if (parser.IsSet("logger"))
        backend = parseLogBackend(parser.GetValue("logger").AsString());
    if (parser.IsSet("loglevel"))
        Logger::setLevel(parseLogLevel(parser.GetValue("loglevel").AsString()));

    // From here a stop request ends the process within StopDeadline::kLimitMs,
    // whatever holds up the orderly end.
    if (!StopDeadline::start(DaemonSystem::consoleStopDescriptor(), lastWords))
        Logger::log(LogLevel::Warn, "quillor: no stop deadline; a stop may wait for what holds up the shutdown");
    struct FinishDeadline {
        ~FinishDeadline() { StopDeadline::finish(); }
    } finishDeadline;

    bool refused = false;
    try {
        if (!startDaemon(backend, refused)) {
            if (refused)
                return 1;
            Logger::log(LogLevel::Error, "Error starting quillor!");
            return shutdownDaemon(1);
        }
        Logger::log(LogLevel::Debug, "quillor log filter enabled? %c", yesNo(Logger::getRepeatFilter()));
        if (!consoleRunning)
            return shutdownDaemon(0);

        QuillorSettings settings;
        const std::string configPath = parser.IsSet("config") ? parser.GetValue("config").AsString() : "";
        std::string error;
        settings.loadConfigFile(configPath, error);
        if (error.empty())
            applyPositionalArgs(settings, argc, argv, error);
        // A value the layers cannot honour stops the start: none is replaced
        // by another and run with.
        if (error.empty())
            applyOptions(settings, parser, error);
        if (error.empty()) {
            Logger::log(LogLevel::Info, "%s", describeSettings(settings).c_str());
            error = settings.validate();
        }
        if (!error.empty()) {
            Logger::log(LogLevel::Error, "%s", error.c_str());
            // The console shows why the start failed whatever the log backend
            // or level (threshold info alone, or off, drops error lines).
            const LogLevel level = Logger::getLevel();
            if (backend != Logger::kConsole || level < LogLevel::Error || level == LogLevel::Off)
                std::cerr << "quillor: " << error << std::endl;
            return shutdownDaemon(1);
        }

        std::unique_ptr<QuillorApp> app = createApplication(settings, makeDevicePort(settings));
        if (!consoleRunning) {  // stopped during the first connect
            app.reset();
            return shutdownDaemon(0);
        }
        if (!app) {
            Logger::log(LogLevel::Error, "Cannot initialize Application");
            return shutdownDaemon(1);
        }
        const int exitCode = runApplication(*app, settings, parser);
        app.reset();
        return shutdownDaemon(exitCode);
    } catch (const std::exception& e) {
        Logger::log(LogLevel::Fatal, "quillor stopped on an unexpected error: %s", e.what());
    } catch (...) {
        Logger::log(LogLevel::Fatal, "quillor stopped on an unexpected error");
    }
    return shutdownDaemon(1);
}
