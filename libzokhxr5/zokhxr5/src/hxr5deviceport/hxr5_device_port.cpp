/*
 * Chooses the device port a process works through and gives ports their default events. Create
 * turns a selection text into a port, and GetDefault builds one from the environment's text on
 * first use, then hands out the same shared object until SetDefault replaces it. A text that
 * yields no port falls back to the no-driver port, with the reason kept beside it. Event calls go
 * to a table owned by the port, so an event number has meaning only for the port that created it.
 */
#include "hxr5_device_port.h"

#include <cstring>
#include <mutex>

#include "hxr5_device_port_events.h"
#include "hxr5_device_port_system.h"
#include "hxr5_no_driver_port.h"
#include "zok_debug.h"

namespace {

// Guards the port and its reason together, so a caller cannot get one port with another's reason.
std::mutex gDefaultLock;
std::shared_ptr<HXR5DevicePort> gDefault;
std::string gDefaultReason;  // why the environment's choice is not the default

}  // namespace

HXR5DevicePort::HXR5DevicePort() : events(std::make_unique<HXR5DevicePortEvents>()) {}

// Defined where HXR5DevicePortEvents is a complete type, which the owning unique_ptr needs to
// delete it.
HXR5DevicePort::~HXR5DevicePort() = default;

std::string HXR5DevicePort::ErrorText(uint32_t error) const { return HXR5DevicePortSystem::ErrorText(error); }

std::string HXR5DevicePort::GetName() const { return "driver"; }

uint32_t HXR5DevicePort::CreateEvent(Event& event) {
    // Set first, because the table leaves the number alone when it cannot create an event.
    event = kNoEvent;
    return events->Create(event);
}

uint32_t HXR5DevicePort::SignalEvent(Event event) { return events->Signal(event); }

HXR5DevicePort::WaitResult HXR5DevicePort::WaitEvent(Event event, uint32_t timeoutMs) {
    switch (events->Wait(event, timeoutMs)) {
    case HXR5DevicePortEvents::WaitResult::Signalled: return WaitResult::Signalled;
    case HXR5DevicePortEvents::WaitResult::TimedOut: return WaitResult::TimedOut;
    default: return WaitResult::Failed;
    }
}

uint32_t HXR5DevicePort::CloseEvent(Event event) { return events->Close(event); }

int HXR5DevicePort::GetEventDescriptor(Event event) { return events->Descriptor(event); }

std::shared_ptr<HXR5DevicePort> HXR5DevicePort::Create(const std::string& selection, std::string& error) {
    error.clear();
    if (selection.empty() || selection == "none")
        return std::make_shared<HXR5NoDriverPort>();
    // A search from position 0 can match only at the start, so "xsim:a" is not taken for a
    // simulator.
    if (selection == "sim" || selection.rfind("sim:", 0) == 0) {
        // "sim" alone takes the simulator's default bus; "sim:" names a bus
        // and names none, which no bus can be.
        if (selection == "sim:") {
            error = "bad simulated bus name '' (sim:<bus> needs a name of letters, digits, '_' and '-')";
            return nullptr;
        }
        // More than 4 characters means a name follows the colon: "sim:lab" gives "lab", while
        // "sim" passes an empty name.
        const std::string bus = selection.size() > 4 ? selection.substr(4) : "";
        HXR5DevicePort* port = HXR5DevicePortSystem::LoadSimulator(bus, error);
        return std::shared_ptr<HXR5DevicePort>(port);
    }
    error = "unknown device port '" + selection + "' (none, sim or sim:<bus>)";
    return nullptr;
}

std::shared_ptr<HXR5DevicePort> HXR5DevicePort::GetDefault() {
    std::string reason;
    return GetDefault(reason);
}

std::shared_ptr<HXR5DevicePort> HXR5DevicePort::GetDefault(std::string& reason) {
    std::lock_guard<std::mutex> guard(gDefaultLock);
    // Also true after SetDefault(nullptr), which makes the next call read the environment again.
    if (!gDefault) {
        std::string error;
        gDefault = Create(GetSelection(), error);
        gDefaultReason.clear();
        if (!gDefault) {
            ZOKDebug::Report(ZOK_DebugUnit_DriverInterface, ZOK_DebugSeverity_Error, __FILE__, __LINE__,
                             "HXR5DevicePort::GetDefault: " + error + "; no driver is used");
            // Storing the fallback means a bad selection is reported once and not tried again on
            // each call.
            gDefault = std::make_shared<HXR5NoDriverPort>();
            gDefaultReason = error;
        }
    }
    reason = gDefaultReason;
    return gDefault;
}

void HXR5DevicePort::SetDefault(std::shared_ptr<HXR5DevicePort> port) {
    std::lock_guard<std::mutex> guard(gDefaultLock);
    gDefault = std::move(port);
    gDefaultReason.clear();
}

std::string HXR5DevicePort::GetSelection() { return HXR5DevicePortSystem::Environment(kSelectionVariable); }
