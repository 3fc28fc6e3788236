#include "quillor_service.h"

#include <exception>
#include <string>

#include "daemon_system.h"
#include "logger.h"
#include "quillor_app.h"
#include "stop_deadline.h"
#include "stop_event.h"
#include "zok_file.h"

namespace {

// Controls the handler only logs, with their texts.
struct LoggedControl {
    uint32_t control;
    const char* text;
};
const LoggedControl kLoggedControls[] = {
    {ServiceControl::kPause, "SERVICE_CONTROL_PAUSE"},
    {ServiceControl::kContinue, "SERVICE_CONTROL_CONTINUE"},
    {ServiceControl::kDeviceEvent, "SERVICE_CONTROL_DEVICEEVENT"},
    {ServiceControl::kHardwareProfileChange, "SERVICE_CONTROL_DEVICEEVENT"},
    {ServiceControl::kPowerEvent, "SERVICE_CONTROL_POWEREVENT"},
};

}  // namespace

QuillorService::QuillorService(QuillorApp* app, ServiceManagerIF& manager) : app(app), manager(manager) {
    if (app != nullptr)
        app->AppIsRunning = [this] { return isRunning(); };
    Logger::log(LogLevel::Debug, "QuillorService ctor: running=%c", serviceRunning ? 'Y' : 'N');
}

QuillorService::~QuillorService() {
    dropStopEvent();
    if (app != nullptr)
        app->AppIsRunning = nullptr;
}

bool QuillorService::install() {
    Logger::log(LogLevel::Info, "Attempting to install the \"%s\" service...", kServiceName);
    std::string error;
    bool ok = manager.openManager(ManagerAccess::CreateService, error);
    if (ok) {
        ServiceConfig config;
        config.name = kServiceName;
        config.displayName = kServiceName;
        if (ZOKFile::GetExecutablePath(config.binaryPath) != ZOK_STATUS_SUCCESS) {
            error = "cannot find the path of this program";
            ok = false;
        } else {
            ok = manager.createService(config, error);
        }
        manager.closeManager();
    }
    if (!ok) {
        Logger::log(LogLevel::Error, "Something went wrong installing \"%s\" service!", kServiceName);
        Logger::log(LogLevel::Error, "QuillorService::install: %s", error.c_str());
        return false;
    }
    Logger::log(LogLevel::Info, "Successfully installed the \"%s\" service.", kServiceName);
    // What the service manager makes of it: where systemd does not run (a
    // container) the unit is written but cannot be started.
    bool warning = false;
    const std::string outcome = manager.describeCreated(kServiceName, warning);
    Logger::log(warning ? LogLevel::Warn : LogLevel::Info, "QuillorService::install: %s", outcome.c_str());
    return true;
}

bool QuillorService::uninstall() {
    Logger::log(LogLevel::Info, "Attempting to uninstall the \"%s\" service...", kServiceName);
    std::string error;
    const auto fail = [&error] {
        Logger::log(LogLevel::Error, "Something went wrong uninstalling the \"%s\" service!", kServiceName);
        if (!error.empty())
            Logger::log(LogLevel::Error, "QuillorService::uninstall: %s", error.c_str());
        return false;
    };
    if (!manager.openManager(ManagerAccess::Connect, error))
        return fail();
    bool ok = true;
    ServiceState state = ServiceState::Stopped;
    if (!manager.openService(kServiceName, error)) {
        Logger::log(LogLevel::Error, "The service \"%s\" was not found for uninstallation!", kServiceName);
        ok = false;
    } else if (!manager.queryServiceState(kServiceName, state, error)) {
        ok = false;
    } else if (state != ServiceState::Stopped) {
        // Deleting a running service would leave it running without a record.
        Logger::log(LogLevel::Error, "The service \"%s\" is %s: stop it first, then uninstall it.", kServiceName,
                    serviceStateName(state));
        error.clear();
        ok = false;
    } else if (!manager.deleteService(kServiceName, error)) {
        ok = false;
    }
    manager.closeManager();
    if (!ok)
        return fail();
    // systemd forgets a unit as soon as it reloads its units: no reboot.
    Logger::log(LogLevel::Info, "Successfully removed the \"%s\" service.", kServiceName);
    bool warning = false;
    const std::string outcome = manager.describeDeleted(kServiceName, warning);
    Logger::log(warning ? LogLevel::Warn : LogLevel::Info, "QuillorService::uninstall: %s", outcome.c_str());
    return true;
}

bool QuillorService::start() {
    Logger::log(LogLevel::Debug, "QuillorService::start");
    serviceRunning = true;
    auto event = std::make_unique<StopEvent>();
    if (!event->valid()) {
        Logger::log(LogLevel::Error, "QuillorService::start: cannot create the stop event");
        serviceRunning = false;
        return false;
    }
    // The run loop's waits end on it at once (before the service thread
    // runs the application).
    if (app != nullptr)
        app->watchStop(event->descriptor());
    {
        std::lock_guard<std::mutex> guard(eventLock);
        stopEvent = std::move(event);
    }
    std::string error;
    const bool dispatched = manager.runDispatcher(
        kServiceName, [this] { ServiceMain(); }, error);
    // A start by hand ends here without a word, as it always has; a
    // dispatcher that fails under the service manager is said.
    if (!dispatched && manager.isStartedByManager())
        Logger::log(LogLevel::Warn, "QuillorService::start: %s", error.c_str());
    // Without a dispatch ServiceMain never ran to drop the event.
    dropStopEvent();
    return dispatched;
}

void QuillorService::dropStopEvent() {
    std::lock_guard<std::mutex> guard(eventLock);
    if (!stopEvent)
        return;
    if (app != nullptr)
        app->unwatchStop(stopEvent->descriptor());
    stopEvent.reset();
}

template <typename Change>
void QuillorService::reportStatus(Change change) {
    std::lock_guard<std::mutex> guard(statusLock);
    change(status);
    if (!statusHandle)
        return;
    std::string error;
    if (!manager.setServiceStatus(status, error))
        Logger::log(LogLevel::Warn, "QuillorService: status report failed: %s", error.c_str());
}

void QuillorService::ServiceMain() {
    Logger::log(LogLevel::Debug, "Entering QuillorService::ServiceMain");
    // Start-up blocked the stop signals before the dispatcher took them over;
    // this thread takes them now (one that came meanwhile arrives at once).
    DaemonSystem::unblockStopSignals();
    {
        std::lock_guard<std::mutex> guard(statusLock);
        status = ServiceStatus{};
        status.serviceType = kServiceType;
        status.currentState = ServiceState::Stopped;
    }
    std::string error;
    const bool registered = manager.registerControlHandler(
        kServiceName,
        [this](uint32_t control, uint32_t eventType, const void* eventData) {
            return HandlerEx(control, eventType, eventData);
        },
        error);
    if (!registered) {
        Logger::log(LogLevel::Debug, "QuillorService Status Handle is NULL!");
        Logger::log(LogLevel::Error, "QuillorService::ServiceMain: %s", error.c_str());
    } else {
        {
            std::lock_guard<std::mutex> guard(statusLock);
            statusHandle = true;
        }
        if (!manager.registerDeviceNotification(kDeviceInterfaceClass, error))
            Logger::log(LogLevel::Warn, "QuillorService: no device notifications: %s", error.c_str());
        reportStatus([](ServiceStatus& s) { s.currentState = ServiceState::StartPending; });
        reportStatus([](ServiceStatus& s) {
            s.controlsAccepted |= kRunningControls;
            s.currentState = ServiceState::Running;
        });

        Logger::log(LogLevel::Info, "Starting \"%s\" as systemd service", kServiceName);
        // An error out of the run loop still ends the service in order, with
        // the reason in the log and a failure code in its last status.
        uint32_t exitCode = 0;
        try {
            if (app != nullptr)
                app->run();
        } catch (const std::exception& e) {
            Logger::log(LogLevel::Fatal, "quillor stopped on an unexpected error: %s", e.what());
            exitCode = kServiceSpecificError;
        } catch (...) {
            Logger::log(LogLevel::Fatal, "quillor stopped on an unexpected error");
            exitCode = kServiceSpecificError;
        }
        Logger::log(LogLevel::Info, "Stopping \"%s\" as systemd service", kServiceName);
        dropStopEvent();

        reportStatus([](ServiceStatus& s) { s.currentState = ServiceState::StopPending; });
        reportStatus([exitCode](ServiceStatus& s) {
            s.controlsAccepted &= ~kRunningControls;
            s.currentState = ServiceState::Stopped;
            if (exitCode != 0) {
                s.win32ExitCode = exitCode;
                s.serviceSpecificExitCode = 1;
            }
        });
        std::lock_guard<std::mutex> guard(statusLock);
        statusHandle = false;
    }
    Logger::log(LogLevel::Info, "Exiting QuillorService::ServiceMain");
}

uint32_t QuillorService::HandlerEx(uint32_t control, uint32_t, const void*) {
    if (control == ServiceControl::kStop || control == ServiceControl::kShutdown) {
        // The process ends within the stop deadline, whatever holds up the run loop.
        StopDeadline::arm();
        reportStatus([](ServiceStatus& s) { s.currentState = ServiceState::StopPending; });
        std::lock_guard<std::mutex> guard(eventLock);
        if (stopEvent)
            stopEvent->set();
        return 0;
    }
    for (const LoggedControl& logged : kLoggedControls)
        if (logged.control == control)
            Logger::log(LogLevel::Debug, "%s", logged.text);
    reportStatus([](ServiceStatus&) {});
    return 0;
}

bool QuillorService::isRunning() {
    // The event is dropped only on this thread (the run loop's), so it stays
    // valid for the look; the handler sets it under eventLock. Once seen it
    // stays set, so the rest of the loop's last pass does not wait again.
    StopEvent* event = stopEvent.get();
    if (event != nullptr && event->wait(0, false)) {
        if (serviceRunning.exchange(false))
            Logger::log(LogLevel::Debug, "QuillorService STOP event received. The \"%s\" will now stop...",
                        kServiceName);
        return false;
    }
    return serviceRunning;
}

ServiceStatus QuillorService::currentStatus() const {
    std::lock_guard<std::mutex> guard(statusLock);
    return status;
}
