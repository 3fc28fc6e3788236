// ServiceManagerIF: what the daemon's service logic needs from the system's
// service manager: open it, create, look up, query and delete a service
// record, run a dispatcher that calls the service's main function on a
// thread of its own and delivers controls to its handler, take status
// reports, and register for device notifications. Errors come back as false
// with a clear text; no call throws. Implementations are used by one service
// object at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Service states, numbered as the service manager reports them.
enum class ServiceState : uint32_t {
    Stopped = 1,
    StartPending = 2,
    StopPending = 3,
    Running = 4,
    ContinuePending = 5,
    PausePending = 6,
    Paused = 7,
};

// "Stopped", "Start pending", ...; "Unknown" for any other value.
const char* serviceStateName(ServiceState state);

// Control codes a handler receives.
namespace ServiceControl {
constexpr uint32_t kStop = 1;
constexpr uint32_t kPause = 2;
constexpr uint32_t kContinue = 3;
constexpr uint32_t kInterrogate = 4;
constexpr uint32_t kShutdown = 5;
constexpr uint32_t kParamChange = 6;
constexpr uint32_t kDeviceEvent = 11;
constexpr uint32_t kHardwareProfileChange = 12;
constexpr uint32_t kPowerEvent = 13;
}  // namespace ServiceControl

// Bits of ServiceStatus::controlsAccepted.
namespace ServiceAccept {
constexpr uint32_t kStop = 0x01;
constexpr uint32_t kPauseContinue = 0x02;
constexpr uint32_t kShutdown = 0x04;
constexpr uint32_t kPowerEvent = 0x40;
}  // namespace ServiceAccept

// One status report of a running service.
struct ServiceStatus {
    uint32_t serviceType = 0;
    ServiceState currentState = ServiceState::Stopped;
    uint32_t controlsAccepted = 0;  // ServiceAccept bits
    uint32_t win32ExitCode = 0;
    uint32_t serviceSpecificExitCode = 0;
    uint32_t checkPoint = 0;
    uint32_t waitHint = 0;  // milliseconds
};

enum class ServiceStartType : uint32_t {
    Boot = 0,
    System = 1,
    Auto = 2,
    Demand = 3,
    Disabled = 4,  // installed, not started on its own
};

// What a new service record holds.
struct ServiceConfig {
    std::string name;
    std::string displayName;
    std::string binaryPath;       // absolute path of the program, started without arguments
    uint32_t serviceType = 0x10;  // a process of its own
    ServiceStartType startType = ServiceStartType::Disabled;
    uint32_t errorControl = 0;  // failures to start are ignored
};

enum class ManagerAccess {
    Connect,        // look up, query and delete records
    CreateService,  // also create records
};

class ServiceManagerIF {
public:
    // The service's main function, run on the dispatcher's own thread.
    using ServiceMainFn = std::function<void()>;
    // Control handler: control code, event type, event data (may be null);
    // returns 0 when handled. Called on the dispatcher's calling thread.
    using HandlerFn = std::function<uint32_t(uint32_t control, uint32_t eventType, const void* eventData)>;

    virtual ~ServiceManagerIF() = default;

    virtual bool openManager(ManagerAccess access, std::string& error) = 0;
    virtual void closeManager() = 0;

    // False when a record of that name exists already.
    virtual bool createService(const ServiceConfig& config, std::string& error) = 0;
    // False when there is no record of that name.
    virtual bool openService(const std::string& name, std::string& error) = 0;
    virtual bool queryServiceState(const std::string& name, ServiceState& state, std::string& error) = 0;
    virtual bool deleteService(const std::string& name, std::string& error) = 0;

    // After createService or deleteService of `name` succeeded: where the
    // record is, what the service manager made of it and what to do next,
    // in its own terms, for the log. `warning` is set when the service
    // cannot be started here (the service manager does not run on this
    // machine, or does not read the records from where this one keeps them).
    virtual std::string describeCreated(const std::string& name, bool& warning) const = 0;
    virtual std::string describeDeleted(const std::string& name, bool& warning) const = 0;

    // Whether the service manager started this process, so that a dispatcher
    // can run.
    virtual bool isStartedByManager() const = 0;

    // Runs `serviceMain` on a thread of its own and delivers controls to the
    // registered handler until it returns; then returns true. Returns false at
    // once when this process was not started by the service manager.
    virtual bool runDispatcher(const std::string& name, ServiceMainFn serviceMain, std::string& error) = 0;
    // From inside the service's main function.
    virtual bool registerControlHandler(const std::string& name, HandlerFn handler, std::string& error) = 0;
    virtual bool setServiceStatus(const ServiceStatus& status, std::string& error) = 0;
    // Device arrival and removal of the given device-interface class reach the
    // handler as ServiceControl::kDeviceEvent.
    virtual bool registerDeviceNotification(const std::string& interfaceClass, std::string& error) = 0;
};

// The platform's own service manager, keeping its records in `recordFolder`
// (empty: the system's folder).
std::unique_ptr<ServiceManagerIF> createSystemServiceManager(const std::string& recordFolder);
