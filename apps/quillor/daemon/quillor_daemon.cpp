#include "quillor_daemon.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "build_info.h"
#include "daemon_system.h"
#include "hxr5_device_port.h"
#include "lock_file.h"
#include "quillor_app.h"
#include "service_hook.h"
#include "stop_deadline.h"
#include "zok_command_line_parser.h"
#include "zok_debug.h"
#include "zok_log_text.h"

std::atomic<bool> QuillorDaemon::consoleRunning{false};
bool QuillorDaemon::consoleHandlerInstalled = false;
bool QuillorDaemon::winsockStarted = false;

namespace {

using ValueKind = ZOKCommandLineOption::ValueKind;

struct OptionRow {
    std::vector<std::string> names;
    const char* defaultValue;
    const char* help;
    ValueKind kind;
    const char* shown;  // what the help text gives as the default; null: nothing
};

const std::vector<OptionRow>& optionTable() {
    constexpr ValueKind kValue = ValueKind::kRequired;
    constexpr ValueKind kFlag = ValueKind::kNone;
    static const std::vector<OptionRow> rows = {
        {{"m", "mode"}, "server", "Mode of operation (server|client).", kValue, "server"},
        {{"t", "protocol"}, "hxr5", "Communication protocol (tcp|hxr5).", kValue, "hxr5 (mb and mailbox name it too)"},
        {{"a", "address"},
         "",
         "Network address of quillor server when in client mode.",
         kValue,
         "none: a client needs it"},
        {{"p", "port"}, "15000", "Base network port (for TCP protocol).", kValue, "15000"},
        {{"n", "connections"}, "1", "Number of connections to open.", kValue, "1"},
        {{"b", "logbackend", "logger"},
         "console",
         "Logger backend to use (console|zokdebug|windebug).",
         kValue,
         "console"},
        {{"l", "loglevel"},
         "",
         "Log Level to use (info|warn|error|fatal|pass|fail|trace|off).",
         kValue,
         "fatal (a ceiling: lines of info, warn, error and fatal; debug is taken too, but no debug line is ever "
         "written)"},
        {{"stats"}, "", "Show network statistics.", kFlag, "off"},
        {{"mailbox-timeout"}, "250", "Mailbox FIFO Send/Recv timeout (msec).", kValue, "250 (1 to 10000)"},
        {{"mailbox-delay"}, "0", "Mailbox FIFO Send/Recv delay (usec).", kValue, "0 (no effect on Linux)"},
        {{"tunnel-ip", "tun-ip"}, "100.127.254.0", "Tunnel base IPv4 address.", kValue, "100.127.254.0"},
        {{"subnet-mask"},
         "255.255.255.252",
         "Tunnel IPv4 subnet mask.",
         kValue,
         "255.255.255.252 (/8 to /30; the mailbox server's tunnels only: a TCP tunnel is always a /30)"},
        {{"v", "version"}, "", "Print the quillor version string.", kFlag, nullptr},
        {{"c", "config"},
         QuillorSettings::kConfigFileName,
         "Path to (optional) JSON configuration file.",
         kValue,
         QuillorSettings::kConfigFileName},
        {{"s", "service"},
         "0",
         "Manage quillor systemd service (install|uninstall|on|off)",
         kValue,
         "off (also 0, false or no; on, 1, true or yes run quillor as the service)"},
    };
    return rows;
}

// "--mode" for a message: the first long name, else the short one.
std::string optionName(const OptionRow& row) {
    for (const std::string& name : row.names)
        if (name.size() > 1)
            return "--" + name;
    return "-" + row.names.front();
}

bool oneOf(const std::string& text, std::initializer_list<const char*> names) {
    for (const char* name : names)
        if (text == name)
            return true;
    return false;
}

// Words only, fewer than the old positional form has: what of the form they
// begin is wrong or missing; empty when the first word begins no such form.
std::string checkShortPositionalForm(int argc, const char* const* argv) {
    if (argc < 2 || argv[1] == nullptr || !protocolNamed(argv[1], true))
        return "";
    const std::string form = ": the old positional form is quillor " + std::string(argv[1]) +
                             " server <connections>, or quillor tcp client <server address> [<port>]";
    if (argc < 3 || argv[2] == nullptr)
        return "Protocol " + ZOKLogText::Quote(argv[1]) + " alone is no command" + form;
    const std::optional<AppMode> mode = modeNamed(argv[2], true);
    if (!mode)
        return "Mode " + ZOKLogText::Quote(argv[2]) + " is unknown (server, srv or 0; client or 1)" + form;
    const bool server = *mode == AppMode::SERVER;
    return ZOKLogText::Quote(std::string(argv[1]) + " " + argv[2]) + " lacks " +
           (server ? "the number of connections" : "the server address") + form;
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
    for (const OptionRow& row : optionTable()) {
        ZOKCommandLineOption option(row.names, row.help, row.defaultValue);
        option.SetValueKind(row.kind);
        parser.AddOption(option);
    }
    parser.AddHelpOption(false);
    parser.AddUsageOption(false);
}

std::string QuillorDaemon::helpText(const ZOKCommandLineParser& parser) {
    // The parser's usage line, then one line per option in table order, the
    // built-in help and usage last: names, description and default each in
    // a column of its own, long names under long names (an option without a
    // short name is indented by the width of one).
    struct Line {
        std::string names;
        std::string description;
        const char* shown;
    };
    const auto namesOf = [](const std::vector<std::string>& names) {
        std::string text = names.front().size() == 1 ? "  " : "      ";
        for (size_t n = 0; n < names.size(); ++n)
            text += (n == 0 ? "" : ", ") + std::string(names[n].size() == 1 ? "-" : "--") + names[n];
        return text;
    };
    std::vector<Line> rows;
    for (const OptionRow& row : optionTable())
        rows.push_back({namesOf(row.names), row.help, row.shown});
    rows.push_back({namesOf({"?", "help"}), "Print the help text", nullptr});
    rows.push_back({namesOf({"usage"}), "Print the usage text", nullptr});
    size_t namesWidth = 0;
    size_t descriptionWidth = 0;
    for (const Line& row : rows) {
        namesWidth = std::max(namesWidth, row.names.size());
        descriptionWidth = std::max(descriptionWidth, row.description.size());
    }
    const std::string generated = parser.GetHelpText();
    std::string text = generated.substr(0, generated.find('\n')) + "\n";
    for (const Line& row : rows) {
        std::string line = row.names + std::string(namesWidth + 2 - row.names.size(), ' ') + row.description;
        if (row.shown != nullptr)
            line += std::string(descriptionWidth + 2 - row.description.size(), ' ') + "default: " + row.shown;
        text += line + "\n";
    }
    text +=
        "\n"
        "A client takes -m client -t tcp -a <server address>; a mailbox (hxr5) tunnel's client is the card's far "
        "side.\n"
        "Old positional form: quillor <tcp|hxr5|mb|mailbox> <server|srv|0> <connections>, or\n"
        "                     quillor tcp <client|1> <server address> [<port>]\n"
        "Configuration file keys: baseTunnelIp, subnetMask, runAsService, tcpBasePort, serviceUnitFolder.\n"
        "  The file must belong to you or root and be writable by its owner alone.\n"
        "Environment (every variable quillor reads):\n"
        "  ZOKHXR5_DEVICE_PORT is the device port a mailbox server reaches its cards through:\n"
        "  unset or none (no cards), sim (the simulated cards of bus $HXR5SIM_BUS, else of bus default) or\n"
        "  sim:<bus>. TMPDIR names the lock folder: one quillor runs per lock folder, so two quillors on one\n"
        "  machine need a folder each (mkdir -m 700 <folder>; TMPDIR=<folder> quillor ...). Without\n"
        "  TMPDIR the lock folder is /run/quillor for root, else $XDG_RUNTIME_DIR, else /tmp/quillor-<uid>.\n"
        "  ZOK_DEBUG_SHM_NAME names the shared-memory debug log of -b zokdebug (else zok-shm-debug).\n"
        "  NOTIFY_SOCKET or INVOCATION_ID, which systemd gives a service (and SYSTEMD_EXEC_PID, which names\n"
        "  the service's process), tell a start in service mode that systemd started quillor; without them\n"
        "  it ends at once. HOME: the card scan of a mailbox server run by a user other than root also\n"
        "  reads the virtual-device files in $HOME/.local/share/ZOK/ (root's: /var/lib/ZOK/).\n"
        "Exit code: 0 after an orderly run or stop (Ctrl-C, SIGTERM), 1 on every failure.\n";
    return text;
}

std::string QuillorDaemon::checkCommandLine(const ZOKCommandLineParser& parser, int argc, const char* const* argv) {
    for (const OptionRow& row : optionTable()) {
        const std::string& name = row.names.front();
        if (!parser.IsSet(name))
            continue;
        const std::string option = optionName(row);
        const size_t values = parser.GetValueCount(name);
        if (row.kind == ValueKind::kRequired && values == 0)
            return option + " was given without a value";
        if (row.kind == ValueKind::kNone && values > 0)
            return option + " takes no value (given " + ZOKLogText::Quote(parser.GetValue(name).AsString()) + ")";
    }
    const auto value = [&](const char* name) { return parser.GetValue(name).AsString(); };
    if (parser.IsSet("logger") &&
        !oneOf(value("logger"), {"console", "0", "zokdebug", "zok", "ZOK", "1", "windebug", "2"}))
        return "--logbackend: " + ZOKLogText::Quote(value("logger")) +
               " is no log backend (console, zokdebug or windebug)";
    if (parser.IsSet("loglevel") && parseLogLevel(value("loglevel")) == LogLevel::Off && value("loglevel") != "off")
        return "--loglevel: " + ZOKLogText::Quote(value("loglevel")) +
               " is no log level (info, warn, error, fatal, debug, pass, fail, trace or off)";
    if (parser.IsSet("service") &&
        !oneOf(value("service"), {"install", "uninstall", "0", "off", "false", "no", "1", "on", "true", "yes"}))
        return "--service: " + ZOKLogText::Quote(value("service")) +
               " is neither install, uninstall nor off (0, off, false or no; 1, on, true or yes run the service)";

    // Words that are no option's value: the old positional form, when the
    // whole command line is one (it is checked with the settings), else a
    // mistake.
    bool anyOption = false;
    for (int i = 1; i < argc; ++i)
        anyOption = anyOption || (argv[i] != nullptr && argv[i][0] == '-');
    if (!parser.GetPositionalArgs().empty())
        return "Unexpected argument " + ZOKLogText::Quote(parser.GetPositionalArgs().front()) + " after \"--\"";
    const std::vector<std::string>& stray = parser.GetUnclaimedArgs();
    if (stray.empty() || (!anyOption && argc >= 4))
        return "";
    if (!anyOption) {
        if (const std::string error = checkShortPositionalForm(argc, argv); !error.empty())
            return error;
    }
    // A word right after a flag was meant as its value, most likely.
    std::string after;
    for (int i = 2; i < argc && after.empty(); ++i) {
        if (argv[i] == nullptr || argv[i - 1] == nullptr || stray.front() != argv[i])
            continue;
        for (const OptionRow& row : optionTable())
            for (const std::string& name : row.names)
                if (row.kind == ValueKind::kNone && argv[i - 1] == (name.size() == 1 ? "-" : "--") + name)
                    after = " (" + optionName(row) + " takes no value)";
    }
    return "Unexpected argument " + ZOKLogText::Quote(stray.front()) + after +
           ": options begin with a dash, and the old positional form needs all its words and no option "
           "(see --help)";
}

int32_t QuillorDaemon::parseLogBackend(const std::string& text) {
    if (text == "1" || text == "zokdebug" || text == "zok" || text == "ZOK")
        return Logger::kDebugLog;
    if (text == "2" || text == "windebug")
        return Logger::kSystemLog;
    return Logger::kConsole;
}

namespace {

// The log levels by the names the command line gives them.
constexpr std::pair<const char*, LogLevel> kLevelNames[] = {
    {"info", LogLevel::Info},   {"warn", LogLevel::Warn}, {"error", LogLevel::Error}, {"fatal", LogLevel::Fatal},
    {"debug", LogLevel::Debug}, {"pass", LogLevel::Pass}, {"fail", LogLevel::Fail},   {"trace", LogLevel::Trace},
};

std::string levelName(LogLevel level) {
    for (const auto& [name, named] : kLevelNames)
        if (named == level)
            return name;
    return "off";
}

std::string backendName(int32_t backend) {
    switch (backend) {
    case Logger::kDebugLog: return "zokdebug";
    case Logger::kSystemLog: return "windebug";
    default: return "console";
    }
}

}  // namespace

LogLevel QuillorDaemon::parseLogLevel(const std::string& text) {
    for (const auto& [name, level] : kLevelNames)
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

std::string QuillorDaemon::describeSettings(const QuillorSettings& s, LogLevel level, int32_t backend) {
    // The unit folder comes from the configuration file: shown as its values
    // are; none given (or an empty one) is the service manager's own.
    const std::string unitFolder = s.serviceUnitFolder.empty() ? "default" : ZOKLogText::Quote(s.serviceUnitFolder);
    return std::string("Settings: mode=") + (s.mode == AppMode::SERVER ? "server" : "client") +
           " protocol=" + protocolName(s.protocol) + " connections=" + std::to_string(s.connections) +
           " tcpBasePort=" + std::to_string(s.tcpBasePort) + " serverAddress=" + s.serverAddress.toString() +
           " baseTunnelIp=" + s.baseTunnelIp.toString() + " subnetMask=" + s.subnetMask.toString() +
           " mailboxTimeoutMs=" + std::to_string(s.mailboxTimeoutMs) + " runAsService=" + yesNo(s.runAsService) +
           " showStats=" + yesNo(s.showStats) + " serviceUnitFolder=" + unitFolder + " logLevel=" + levelName(level) +
           " logBackend=" + backendName(backend);
}

std::shared_ptr<HXR5DevicePort> QuillorDaemon::makeDevicePort(const QuillorSettings& settings, std::string& error) {
    error.clear();
    if (settings.mode != AppMode::SERVER || settings.protocol != ChannelProtocol::MAILBOX)
        return nullptr;
    // A choice that cannot be made (a name that does not parse, a bus name
    // no bus can have, a simulator library that does not load) would leave a
    // server that never sees a card: it stops the start instead.
    std::string reason;
    std::shared_ptr<HXR5DevicePort> port = HXR5DevicePort::GetDefault(reason);
    if (!reason.empty()) {
        // The port's reason may repeat the value as it stands.
        error = std::string(HXR5DevicePort::kSelectionVariable) + "=" +
                ZOKLogText::Quote(HXR5DevicePort::GetSelection()) + ": " + ZOKLogText::Escape(reason);
        return nullptr;
    }
    return port;
}

std::string QuillorDaemon::checkAdapters(const QuillorSettings& settings, const std::string& serviceAction,
                                         const TunnelFactories& factories) {
    // Installing or removing the service makes no tunnel, nor does a TCP
    // server without connections.
    if (settings.runAsService && (serviceAction == "install" || serviceAction == "uninstall"))
        return "";
    if (settings.mode == AppMode::SERVER && settings.protocol == ChannelProtocol::TCP && settings.connections == 0)
        return "";
    if (settings.protocol == ChannelProtocol::INVALID)
        return "";
    if (!factories.adapterCheck)
        return "";
    if (const std::string reason = factories.adapterCheck(settings); !reason.empty())
        return "Cannot make the tunnel's network adapter: " + reason;
    return "";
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
            // Whoever runs a second quillor needs to know how two can run.
            if (lockFile()->heldByAnother())
                Logger::log(LogLevel::Error,
                            "Another quillor runs with the lock file %s: one quillor runs per lock folder; to run "
                            "another beside it, give it a lock folder of its own (mkdir -m 700 <folder>; "
                            "TMPDIR=<folder> quillor ...)",
                            ZOKLogText::Escape(lockFile()->path()).c_str());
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

void QuillorDaemon::reportStartFailure() {
    // The reasons reach standard error whatever the level and the backend
    // (a log at its default level and backend is on standard output).
    const std::vector<std::string> reasons = Logger::keptErrors();
    Logger::keepErrors(false);
    for (const std::string& reason : reasons)
        std::cerr << "quillor: " << reason << "\n";
    if (reasons.empty())
        std::cerr << "quillor: the start failed\n";
    std::cerr << std::flush;
}

void QuillorDaemon::startRunning() { Logger::keepErrors(false); }

int QuillorDaemon::shutdownDaemon(int exitCode) {
    // What remains waits on nothing another process holds.
    StopDeadline::finish();
    if (exitCode != 0 && Logger::keepingErrors())
        reportStartFailure();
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
        startRunning();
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
    startRunning();
    return runServiceAction(app, ServiceAction::Start) ? 0 : 1;
}

int QuillorDaemon::main(int argc, char** argv, const TunnelFactories& factories) {
    // First of all: a stop signal at any moment of the start ends it in order
    // (every wait of the start is handed its descriptor), and a closed output
    // never kills the process.
    consoleRunning.store(true);
    consoleHandlerInstalled = DaemonSystem::installConsoleHandler(&consoleRunning);

    Logger::setLevel(LogLevel::Fatal);
    Logger::setRepeatFilter(true);

    ZOKCommandLineParser parser(ZOKCommandLineParser::kNoHelpOption | ZOKCommandLineParser::kNoUsageOption |
                                ZOKCommandLineParser::kStrict);
    addOptions(parser);
    if (!parser.Parse(argc, argv))
        return 1;
    if (parser.IsSet("help")) {
        std::cout << helpText(parser) << std::flush;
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
    // A command line the parser took but that means nothing stops here too,
    // before anything is started.
    if (const std::string error = checkCommandLine(parser, argc, argv); !error.empty()) {
        std::cerr << "quillor: " << error << std::endl;
        return 1;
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

    // Until the application runs, a start that fails gives its reasons on
    // standard error too.
    Logger::keepErrors(true);
    bool refused = false;
    try {
        if (!startDaemon(backend, refused)) {
            if (refused) {
                reportStartFailure();
                return 1;
            }
            Logger::log(LogLevel::Error, "Error starting quillor!");
            return shutdownDaemon(1);
        }
        Logger::log(LogLevel::Debug, "quillor log filter enabled? %c", yesNo(Logger::getRepeatFilter()));
        if (!consoleRunning)
            return shutdownDaemon(0);

        // A start that fails says why in the log, and on standard error.
        const auto failStart = [](const std::string& reason) {
            Logger::log(LogLevel::Error, "%s", reason.c_str());
            return shutdownDaemon(1);
        };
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
            Logger::log(LogLevel::Info, "%s", describeSettings(settings, Logger::getLevel(), backend).c_str());
            error = settings.validate();
        }
        if (!error.empty())
            return failStart(error);

        if (parser.IsSet("mailbox-delay"))
            Logger::log(LogLevel::Warn, "--mailbox-delay has no effect on Linux: the mailbox waits for its FIFOs");
        // What retrying cannot mend stops the start before a tunnel is offered.
        std::shared_ptr<HXR5DevicePort> port = makeDevicePort(settings, error);
        if (error.empty())
            error = checkAdapters(settings, parser.GetValue("service").AsString(), factories);
        if (!error.empty())
            return failStart(error);

        std::unique_ptr<QuillorApp> app = createApplication(settings, factories, std::move(port));
        if (!consoleRunning) {  // stopped while it was made
            app.reset();
            return shutdownDaemon(0);
        }
        if (!app) {
            Logger::log(LogLevel::Error, "Cannot initialize Application");
            return shutdownDaemon(1);
        }
        // The console's stop ends the application's waits at once, those of
        // a client's first connect among them.
        app->watchStop(DaemonSystem::consoleStopDescriptor());
        const int exitCode = runApplication(*app, settings, parser);
        // A start that failed gives its reasons before its tunnels are taken
        // down: what the teardown logs (a channel closed that never had a
        // connection says so at error level) is no reason.
        if (exitCode != 0 && Logger::keepingErrors())
            reportStartFailure();
        app.reset();
        return shutdownDaemon(exitCode);
    } catch (const std::exception& e) {
        Logger::log(LogLevel::Fatal, "quillor stopped on an unexpected error: %s", e.what());
    } catch (...) {
        Logger::log(LogLevel::Fatal, "quillor stopped on an unexpected error");
    }
    return shutdownDaemon(1);
}
