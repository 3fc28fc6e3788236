// QuillorService: runs the daemon as the service "ZOK Tunnel Service":
// installs and removes its record, and, when the service manager started the
// process, runs the application's loop on the service's own thread until a
// stop or shutdown control arrives. The application and the manager must
// outlive the object; one QuillorService per process.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "service_manager_if.h"

class QuillorApp;
class StopEvent;

class QuillorService {
public:
    static constexpr const char* kServiceName = "ZOK Tunnel Service";
    // Device-interface class of the card's kernel driver.
    static constexpr const char* kDeviceInterfaceClass = "{844B39E5-C98E-45A1-84DE-3BAF3F4F9F14}";
    // Service type of the status reports (a Win32 service).
    static constexpr uint32_t kServiceType = 0x30;
    // Controls accepted while running: stop, pause-continue, shutdown, power event.
    static constexpr uint32_t kRunningControls = 0x47;
    // Win32 exit code of a service that stopped on an error of its own
    // (ERROR_SERVICE_SPECIFIC_ERROR: serviceSpecificExitCode holds our own code).
    static constexpr uint32_t kServiceSpecificError = 1066;

    // Sets the application's AppIsRunning hook to isRunning.
    QuillorService(QuillorApp* app, ServiceManagerIF& manager);
    ~QuillorService();
    QuillorService(const QuillorService&) = delete;
    QuillorService& operator=(const QuillorService&) = delete;

    // Each logs its progress and returns false after an error line.
    bool install();
    bool uninstall();
    // Returns when the service has stopped, or at once when the service
    // manager did not start this process (false).
    bool start();

    // Run by the dispatcher on the service's thread.
    void ServiceMain();
    // Control handler, run on the dispatcher's thread; always 0.
    uint32_t HandlerEx(uint32_t control, uint32_t eventType, const void* eventData);
    // The AppIsRunning hook: false once the stop event has been seen. It
    // only looks at the event; the application's run loop, handed the event
    // as the service starts, ends its waits when the event is set.
    bool isRunning();

    // The last status record; a stopped service with a non-zero
    // win32ExitCode ended on an error.
    ServiceStatus currentStatus() const;

private:
    // The stop event goes, and the application's run loop watches it no
    // more; from the thread that runs the application, or while none does.
    void dropStopEvent();
    // Applies `change` to the status record and reports the result.
    template <typename Change>
    void reportStatus(Change change);

    QuillorApp* app;
    ServiceManagerIF& manager;
    mutable std::mutex statusLock;  // the record is written by the service and the dispatcher thread
    ServiceStatus status;
    bool statusHandle = false;
    std::mutex eventLock;  // the handler sets the event while the service thread may drop it
    std::unique_ptr<StopEvent> stopEvent;
    std::atomic<bool> serviceRunning{false};
};
