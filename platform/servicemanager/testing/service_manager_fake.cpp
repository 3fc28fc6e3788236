/*
 * Imitates a service manager with a folder of small text files and a log of calls. openManager
 * must succeed before records can be created, opened, queried or deleted, and runDispatcher needs
 * setStartedByManager(true) first. The dispatcher runs the service main on a worker thread and
 * turns its calling thread into a delivery loop: injectControl queues, the loop calls the handler,
 * and setServiceStatus passes reports on to waitForState and the record file. One mutex and one
 * condition variable tie these threads together.
 */
#include "service_manager_fake.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// A record file: one "key=value" line per field.
std::string recordText(const ServiceConfig& config, ServiceState state) {
    // The keys must match those readRecord compares, and the enums are stored as numbers that it
    // casts back.
    std::ostringstream out;
    out << "name=" << config.name << "\n"
        << "displayName=" << config.displayName << "\n"
        << "binaryPath=" << config.binaryPath << "\n"
        << "serviceType=" << config.serviceType << "\n"
        << "startType=" << static_cast<uint32_t>(config.startType) << "\n"
        << "errorControl=" << config.errorControl << "\n"
        << "state=" << static_cast<uint32_t>(state) << "\n";
    return out.str();
}

}  // namespace

ServiceManagerFake::ServiceManagerFake(const std::string& folder) : folder(folder) {}

std::string ServiceManagerFake::recordPath(const std::string& name) const {
    // Record names are the test's own; keep them inside the folder.
    std::string file;
    // With the folder "/t", the name "../x" becomes "/t/.._x.record"; a separator left in place
    // would climb out of the folder or point into a subfolder.
    for (char c : name)
        file += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    return folder + "/" + file + ".record";
}

// Expects the lock to be held, as do writeRecord and the calls to readRecord in this class; the
// mutex is not recursive, so none of them may take it again.
void ServiceManagerFake::record(const std::string& call) { callLog.push_back(call); }

bool ServiceManagerFake::writeRecord(const ServiceConfig& config, ServiceState state, bool exclusive,
                                     std::string& error) {
    const std::string path = recordPath(config.name);
    std::error_code ec;
    // Creation passes exclusive to refuse a duplicate; state changes pass false because they
    // rewrite a record that exists.
    if (exclusive && std::filesystem::exists(path, ec)) {
        error = "the service \"" + config.name + "\" exists already";
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << recordText(config, state);
    // A stream that failed to open or write stays failed, so this one check after the flush covers
    // all three steps.
    if (!out.flush()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

bool ServiceManagerFake::readRecord(const std::string& name, ServiceConfig& config, ServiceState& state) const {
    std::ifstream in(recordPath(name), std::ios::binary);
    if (!in)
        return false;
    // Starts from defaults, so a field with no line in the file does not keep what the caller's
    // object held before.
    config = ServiceConfig{};
    state = ServiceState::Stopped;
    for (std::string line; std::getline(in, line);) {
        // Splits at the first '=' only, so "binaryPath=/opt/a=b" keeps "/opt/a=b" as its value.
        // Lines without one are skipped, and unknown keys fall through the chain below.
        const size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        // Converted for every line, though only the numeric keys use it; text that does not start
        // with a number gives 0 here.
        const uint32_t number = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        if (key == "name")
            config.name = value;
        else if (key == "displayName")
            config.displayName = value;
        else if (key == "binaryPath")
            config.binaryPath = value;
        else if (key == "serviceType")
            config.serviceType = number;
        else if (key == "startType")
            config.startType = static_cast<ServiceStartType>(number);
        else if (key == "errorControl")
            config.errorControl = number;
        else if (key == "state")
            state = static_cast<ServiceState>(number);
    }
    return true;
}

bool ServiceManagerFake::openManager(ManagerAccess access, std::string& error) {
    std::lock_guard<std::mutex> guard(lock);
    // Logged before the checks, so a refused attempt shows up in calls() too.
    record(access == ManagerAccess::CreateService ? "openManager create" : "openManager connect");
    if (denied) {
        error = "access denied";
        return false;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        error = "no service database at " + folder;
        return false;
    }
    managerOpen = true;
    return true;
}

void ServiceManagerFake::closeManager() {
    std::lock_guard<std::mutex> guard(lock);
    record("closeManager");
    managerOpen = false;
}

bool ServiceManagerFake::createService(const ServiceConfig& config, std::string& error) {
    std::lock_guard<std::mutex> guard(lock);
    record("createService " + config.name);
    if (!managerOpen) {
        error = "the service manager is not open";
        return false;
    }
    // A new record begins as Stopped, whatever the config holds.
    return writeRecord(config, ServiceState::Stopped, true, error);
}

bool ServiceManagerFake::openService(const std::string& name, std::string& error) {
    std::lock_guard<std::mutex> guard(lock);
    record("openService " + name);
    // Taking an error code keeps a file system failure from throwing; it then reads as a missing
    // service. No handle is kept, so later calls name the service again.
    std::error_code ec;
    if (!managerOpen || !std::filesystem::exists(recordPath(name), ec)) {
        error = "the service \"" + name + "\" does not exist";
        return false;
    }
    return true;
}

bool ServiceManagerFake::queryServiceState(const std::string& name, ServiceState& state, std::string& error) {
    std::lock_guard<std::mutex> guard(lock);
    record("queryServiceState " + name);
    ServiceConfig config;
    if (!managerOpen || !readRecord(name, config, state)) {
        error = "the service \"" + name + "\" does not exist";
        return false;
    }
    return true;
}

bool ServiceManagerFake::deleteService(const std::string& name, std::string& error) {
    std::lock_guard<std::mutex> guard(lock);
    record("deleteService " + name);
    std::error_code ec;
    // remove returns false for a file that was not there, so deleting twice fails the second time.
    if (!managerOpen || !std::filesystem::remove(recordPath(name), ec)) {
        error = "the service \"" + name + "\" does not exist";
        return false;
    }
    return true;
}

std::string ServiceManagerFake::describeCreated(const std::string& name, bool& warning) const {
    std::lock_guard<std::mutex> guard(lock);
    warning = !managerRunning;
    return "record " + recordPath(name) + " written" +
           (managerRunning ? "" : ", but the service manager is not running");
}

std::string ServiceManagerFake::describeDeleted(const std::string& name, bool& warning) const {
    std::lock_guard<std::mutex> guard(lock);
    warning = false;
    return "record " + recordPath(name) + " deleted" + (managerRunning ? "" : " (the service manager is not running)");
}

bool ServiceManagerFake::runDispatcher(const std::string& name, ServiceMainFn serviceMain, std::string& error) {
    std::unique_lock<std::mutex> guard(lock);
    record("runDispatcher " + name);
    if (!started) {
        error = "this process was not started by the service manager";
        return false;
    }
    // Reset for each run, or a second dispatch would see the first one's end and stop waiting at
    // once.
    serviceMainDone = false;
    dispatchedName = name;
    std::thread::id serviceThread;
    // The worker may start right away, but its calls into this object block until the wait below
    // releases the lock. Capturing serviceMain by reference holds because the worker is joined
    // before this method returns.
    std::thread worker([this, &serviceMain] {
        if (serviceMain)
            serviceMain();
        std::lock_guard<std::mutex> done(lock);
        serviceMainDone = true;
        changed.notify_all();
    });
    serviceThread = worker.get_id();
    for (;;) {
        // Without a handler, queued controls do not wake the loop; they stay in pending until one
        // is registered or the service main ends.
        changed.wait(guard, [this] { return serviceMainDone || (handler && !pending.empty()); });
        // Controls come before the end check, so those already queued when the service main
        // returns are still delivered if a handler is registered.
        if (handler && !pending.empty()) {
            const Control c = pending.front();
            pending.pop_front();
            // A copy, because the handler member can be replaced while the lock is released for
            // the call.
            HandlerFn current = handler;
            record("control " + std::to_string(c.control));
            if (std::this_thread::get_id() == serviceThread)
                wrongThread = true;
            // The handler may call back into this object, for example to report a status, and
            // would deadlock if the lock were still held. The data pointer it receives is always
            // null.
            guard.unlock();
            const uint32_t result = current(c.control, c.eventType, nullptr);
            guard.lock();
            results.push_back(result);
            continue;
        }
        if (serviceMainDone)
            break;
    }
    guard.unlock();
    worker.join();
    guard.lock();
    // From here setServiceStatus fails again, and controls injected later wait for the next run's
    // handler.
    handler = nullptr;
    record("dispatcher done");
    return true;
}

bool ServiceManagerFake::registerControlHandler(const std::string& name, HandlerFn newHandler, std::string& error) {
    std::lock_guard<std::mutex> guard(lock);
    record("registerControlHandler " + name);
    if (!newHandler) {
        error = "no control handler given";
        return false;
    }
    handler = std::move(newHandler);
    // Controls may have been queued before this call, and the dispatcher has to look at them again
    // now that they can be delivered.
    changed.notify_all();
    return true;
}

bool ServiceManagerFake::setServiceStatus(const ServiceStatus& status, std::string& error) {
    std::lock_guard<std::mutex> guard(lock);
    record(std::string("setServiceStatus ") + serviceStateName(status.currentState));
    // A status is accepted only after registerControlHandler, so a service main must register
    // first.
    if (!handler) {
        error = "no status handle";
        return false;
    }
    reports.push_back(status);
    ServiceConfig config;
    ServiceState old;
    // Rereads the record so that only its state changes. A dispatched name without a record is no
    // error: the report still counts.
    if (readRecord(dispatchedName, config, old))
        writeRecord(config, status.currentState, false, error);
    // The dispatcher and waitForState share this condition variable with different predicates, so
    // waking just one waiter could pick the wrong one.
    changed.notify_all();
    return true;
}

// Logs the class and succeeds; no device events follow by themselves, so a test sends them through
// injectControl with an event type.
bool ServiceManagerFake::registerDeviceNotification(const std::string& interfaceClass, std::string&) {
    std::lock_guard<std::mutex> guard(lock);
    record("registerDeviceNotification " + interfaceClass);
    return true;
}

void ServiceManagerFake::setAccessDenied(bool value) {
    std::lock_guard<std::mutex> guard(lock);
    // Read by openManager alone, so a manager that is already open stays usable.
    denied = value;
}

bool ServiceManagerFake::isStartedByManager() const {
    std::lock_guard<std::mutex> guard(lock);
    return started;
}

void ServiceManagerFake::setStartedByManager(bool value) {
    std::lock_guard<std::mutex> guard(lock);
    started = value;
}

void ServiceManagerFake::setManagerRunning(bool running) {
    std::lock_guard<std::mutex> guard(lock);
    // Affects only the describe texts and the creation warning; opening the manager and
    // dispatching do not look at it.
    managerRunning = running;
}

bool ServiceManagerFake::setServiceState(const std::string& name, ServiceState state) {
    std::lock_guard<std::mutex> guard(lock);
    ServiceConfig config;
    ServiceState old;
    std::string error;
    // Reading first makes a missing record fail instead of creating one. No status report is
    // added, so waitForState does not see this change.
    return readRecord(name, config, old) && writeRecord(config, state, false, error);
}

void ServiceManagerFake::injectControl(uint32_t control, uint32_t eventType) {
    std::lock_guard<std::mutex> guard(lock);
    pending.push_back({control, eventType});
    changed.notify_all();
}

bool ServiceManagerFake::waitForState(ServiceState state, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> guard(lock);
    return changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this, state] {
        // Searches the whole history, not just the latest report: after Running and then Stopped,
        // waiting for Running succeeds at once.
        for (const ServiceStatus& s : reports)
            if (s.currentState == state)
                return true;
        return false;
    });
}

std::vector<std::string> ServiceManagerFake::calls() const {
    std::lock_guard<std::mutex> guard(lock);
    // Returns a copy taken under the lock, since other threads may still be appending.
    return callLog;
}

std::vector<ServiceStatus> ServiceManagerFake::statusReports() const {
    std::lock_guard<std::mutex> guard(lock);
    return reports;
}

std::vector<uint32_t> ServiceManagerFake::handlerResults() const {
    std::lock_guard<std::mutex> guard(lock);
    return results;
}

bool ServiceManagerFake::controlsOnDispatcherThread() const {
    std::lock_guard<std::mutex> guard(lock);
    return !wrongThread;
}
