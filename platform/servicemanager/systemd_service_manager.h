// SystemdServiceManager: the service-manager layer on systemd. A service
// record is a unit file in the unit folder (root's system folder by
// default); the process counts as started by the service manager when it
// has the environment systemd gives a service (NOTIFY_SOCKET or
// INVOCATION_ID, and SYSTEMD_EXEC_PID, when set, naming this process).
// Status reports go to systemd's notify socket; SIGTERM and SIGINT arrive as
// ServiceControl::kStop, SIGHUP as kParamChange. One dispatcher per process
// at a time. Linux code in linux/.
#pragma once

#include <mutex>
#include <string>

#include "service_manager_if.h"

class SystemdServiceManager : public ServiceManagerIF {
public:
    static constexpr const char* kSystemUnitFolder = "/etc/systemd/system";
    // Present while systemd is the running init system (sd_booted(3)).
    static constexpr const char* kRunningMarker = "/run/systemd/system";

    // `unitFolder` empty: the system folder. `runningMarker`: the folder
    // whose presence says that systemd runs (tests name their own).
    explicit SystemdServiceManager(const std::string& unitFolder, const std::string& runningMarker = kRunningMarker);
    ~SystemdServiceManager() override;
    SystemdServiceManager(const SystemdServiceManager&) = delete;
    SystemdServiceManager& operator=(const SystemdServiceManager&) = delete;

    bool openManager(ManagerAccess access, std::string& error) override;
    void closeManager() override;
    bool createService(const ServiceConfig& config, std::string& error) override;
    bool openService(const std::string& name, std::string& error) override;
    bool queryServiceState(const std::string& name, ServiceState& state, std::string& error) override;
    bool deleteService(const std::string& name, std::string& error) override;
    std::string describeCreated(const std::string& name, bool& warning) const override;
    std::string describeDeleted(const std::string& name, bool& warning) const override;
    bool isStartedByManager() const override { return startedByServiceManager(); }
    bool runDispatcher(const std::string& name, ServiceMainFn serviceMain, std::string& error) override;
    bool registerControlHandler(const std::string& name, HandlerFn handler, std::string& error) override;
    bool setServiceStatus(const ServiceStatus& status, std::string& error) override;
    // The card driver offers no device events to this layer yet: the
    // registration is accepted and no kDeviceEvent is ever delivered.
    bool registerDeviceNotification(const std::string& interfaceClass, std::string& error) override;

    // Whether this process's environment says systemd started it.
    static bool startedByServiceManager();
    // Whether `folder` is one the system's systemd loads units from (only
    // there is a unit's state systemd's, and a running one is kept).
    static bool isSystemUnitFolder(const std::string& folder);
    // The unit file a service name is kept in; empty (with `error`) when
    // no unit name can be made from it.
    std::string unitPath(const std::string& name, std::string& error) const;

private:
    // Whether systemd is the running init system here.
    bool systemdRuns() const;
    // Whether the unit folder is the one the running systemd reads; only
    // then is systemd asked about states and told to reload.
    bool systemdReadsFolder() const;
    // systemctl daemon-reload after a unit changed; a failure is kept for
    // the description.
    void reloadUnits();
    // What systemd makes of a unit changed in the folder: why it cannot be
    // started here (empty when it can), and a failed reload.
    std::string whyNotStartable() const;
    // Removes the links named `unit` in the unit folder's *.wants and
    // *.requires folders.
    void removeEnableLinks(const std::string& unit) const;

    std::string unitFolder;
    const std::string runningMarker;
    std::string reloadError;  // of the last daemon-reload, empty when it worked
    bool managerOpen = false;
    std::mutex handlerLock;  // the handler is set on the service thread, called on the dispatcher's
    HandlerFn handler;
    std::mutex notifyLock;      // status reports come from both threads
    int notifySocket = -1;      // datagram socket to systemd, -1 without one
    std::string notifyAddress;  // NOTIFY_SOCKET as given
};
