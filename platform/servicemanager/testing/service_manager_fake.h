// ServiceManagerFake: the service-manager layer for tests. Service records are
// files in a folder of the test's own; every call is recorded, and so is
// every status report. A test can deny access, pretend to have started the
// process, set a record's state and inject controls, which the dispatcher
// delivers to the registered handler on its calling thread, as the real
// manager does. Thread-safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "service_manager_if.h"

class ServiceManagerFake : public ServiceManagerIF {
public:
    explicit ServiceManagerFake(const std::string& folder);
    ServiceManagerFake(const ServiceManagerFake&) = delete;
    ServiceManagerFake& operator=(const ServiceManagerFake&) = delete;

    bool openManager(ManagerAccess access, std::string& error) override;
    void closeManager() override;
    bool createService(const ServiceConfig& config, std::string& error) override;
    bool openService(const std::string& name, std::string& error) override;
    bool queryServiceState(const std::string& name, ServiceState& state, std::string& error) override;
    bool deleteService(const std::string& name, std::string& error) override;
    // "record <path> written" / "record <path> deleted"; while the manager is
    // said not to run, with that as a warning.
    std::string describeCreated(const std::string& name, bool& warning) const override;
    std::string describeDeleted(const std::string& name, bool& warning) const override;
    bool isStartedByManager() const override;
    bool runDispatcher(const std::string& name, ServiceMainFn serviceMain, std::string& error) override;
    bool registerControlHandler(const std::string& name, HandlerFn handler, std::string& error) override;
    bool setServiceStatus(const ServiceStatus& status, std::string& error) override;
    bool registerDeviceNotification(const std::string& interfaceClass, std::string& error) override;

    // Test controls.
    void setAccessDenied(bool denied);
    void setStartedByManager(bool started);
    // Whether the service manager runs on this machine (true at first).
    void setManagerRunning(bool running);
    // False when there is no such record.
    bool setServiceState(const std::string& name, ServiceState state);
    // Queued until the dispatcher runs with a registered handler.
    void injectControl(uint32_t control, uint32_t eventType = 0);
    // True once a status report with `state` has arrived, false after timeoutMs.
    bool waitForState(ServiceState state, uint32_t timeoutMs);

    // The record as stored; false when there is none.
    bool readRecord(const std::string& name, ServiceConfig& config, ServiceState& state) const;
    // One line per call, such as "createService ZOK Tunnel Service".
    std::vector<std::string> calls() const;
    std::vector<ServiceStatus> statusReports() const;
    // The handler's answers, in delivery order.
    std::vector<uint32_t> handlerResults() const;
    // The thread each injected control was delivered on differs from the
    // service's main thread; false when one was not.
    bool controlsOnDispatcherThread() const;

private:
    std::string recordPath(const std::string& name) const;
    bool writeRecord(const ServiceConfig& config, ServiceState state, bool exclusive, std::string& error);
    void record(const std::string& call);

    struct Control {
        uint32_t control;
        uint32_t eventType;
    };

    const std::string folder;
    mutable std::mutex lock;
    std::condition_variable changed;
    bool denied = false;
    bool started = false;
    bool managerRunning = true;
    bool managerOpen = false;
    bool serviceMainDone = false;
    bool wrongThread = false;
    HandlerFn handler;
    std::string dispatchedName;  // the service the dispatcher runs; its record follows the reports
    std::deque<Control> pending;
    std::vector<std::string> callLog;
    std::vector<ServiceStatus> reports;
    std::vector<uint32_t> results;
};
