// QuillorDaemon: the daemon's start-up and shutdown around the application:
// options, help and version, logger, single-instance lock, settings layers,
// the device port and the tunnels' factories handed to the application,
// console or service run. `main` runs once, on the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "logger.h"
#include "quillor_settings.h"
#include "tunnel_factories.h"

class HXR5DevicePort;
class QuillorApp;
class ZOKCommandLineParser;

class QuillorDaemon {
public:
    // The process exit code: 0 after an orderly run, 1 on every failure.
    // The application's tunnels get their channels and adapters from the factories.
    static int main(int argc, char** argv, const TunnelFactories& factories);

    // Registers the daemon's seventeen options, help and usage last; those
    // with a value must be given one, the flags take none.
    static void addOptions(ZOKCommandLineParser& parser);
    // The parser's help text with each option's default beside it, then the
    // positional form, the configuration keys, the environment and the exit code.
    static std::string helpText(const ZOKCommandLineParser& parser);
    // What is wrong with a command line the parser took (an option given
    // without its value, a flag with one, a log backend, log level or service
    // action that is none, a word that is neither an option's value nor part
    // of the positional form); empty when nothing is.
    static std::string checkCommandLine(const ZOKCommandLineParser& parser, int argc, const char* const* argv);
    // "1", "zokdebug", "zok", "ZOK": 1 (debug log); "2", "windebug": 2
    // (system log); anything else 0 (console). Exact and case-sensitive.
    static int32_t parseLogBackend(const std::string& text);
    // A level name, exact and case-sensitive; anything else gives Off.
    static LogLevel parseLogLevel(const std::string& text);
    static void printVersion();
    // One line with every merged value, as start-up logs it, and the log's
    // level and backend.
    static std::string describeSettings(const QuillorSettings& settings, LogLevel level, int32_t backend);
    // The device port of the cards, made once for an application that reaches
    // cards (a mailbox server): the process default as ZOKHXR5_DEVICE_PORT
    // chooses it. Null for any other application, which opens no card, and
    // null with the reason in `error` when the choice cannot be made.
    static std::shared_ptr<HXR5DevicePort> makeDevicePort(const QuillorSettings& settings, std::string& error);
    // Empty when the application may make the adapters its tunnels need
    // (the adapter factory's check); else why not. Nothing is checked for
    // what makes no tunnel (installing or removing the service, a TCP server
    // without connections).
    static std::string checkAdapters(const QuillorSettings& settings, const std::string& serviceAction,
                                     const TunnelFactories& factories);

private:
    // Banner, lock, logger, networking. False with `refused` set when
    // another instance holds the lock or it cannot be written.
    static bool startDaemon(int32_t backend, bool& refused);
    static int shutdownDaemon(int exitCode);
    // The error lines kept since the start, on standard error; keeps no more.
    static void reportStartFailure();
    // The start is over: the application runs, its errors are its own.
    static void startRunning();
    static void installConsoleHandler(QuillorApp* app);
    static int runApplication(QuillorApp& app, const QuillorSettings& settings, const ZOKCommandLineParser& parser);

    // True from the console handler's installation (the start of main) until
    // a control event.
    static std::atomic<bool> consoleRunning;
    static bool consoleHandlerInstalled;
    static bool winsockStarted;
};
