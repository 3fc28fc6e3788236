// HXR5DevicePort: the operating-system services through which the device
// library reaches a card's kernel driver: the present devices of the driver's
// interface, open and close, one synchronous control request at a time, and
// the events that the driver signals. A driver interface is handed a port (a
// simulated card, a faulty one, later a real driver); without one it takes the
// process-wide default. Every call is safe from any thread; a handle or event
// is used only on the port that made it, and only until it is closed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hxr5_guid.h"

class HXR5DevicePortEvents;

// One present device of an interface.
struct HXR5DeviceInterfaceMember {
    std::string devicePath;  // what Open takes
    std::string instanceID;  // the device instance ID, for reports
};

class HXR5DevicePort {
public:
    // Errors: 0 is success; any other value is the port's system error number
    // (errno on Linux), whose text ErrorText gives.
    static constexpr uint32_t kSuccess = 0;

    typedef uint64_t Handle;  // an open device
    typedef uint64_t Event;   // an event; travels as the u64 of the event records
    static constexpr Handle kInvalidHandle = ~uint64_t(0);
    static constexpr Event kNoEvent = 0;
    static constexpr uint32_t kWaitForever = 0xFFFFFFFF;

    enum class WaitResult { Signalled, TimedOut, Failed };

    virtual ~HXR5DevicePort();

    // Member `index` (0, 1, 2, ...) of the present devices of the interface.
    // Nonzero when there is no such member (the list ends at the first
    // missing one) or the list cannot be read; `member` is then unchanged.
    virtual uint32_t GetInterfaceMember(const HXR5Guid& interfaceGuid, uint32_t index,
                                        HXR5DeviceInterfaceMember& member) = 0;

    // Opens a member's device path for reading and writing. Shared: others may
    // have the device open at the same time; otherwise the open asks for it
    // alone (a driver may refuse while another handle is open).
    virtual uint32_t Open(const std::string& devicePath, bool shared, Handle& handle) = 0;
    virtual uint32_t Close(Handle handle) = 0;

    // One control request, complete when the call returns. `in` and `out` may
    // be the same buffer (the driver reads the request before it answers);
    // either may be null with a size of 0. bytesReturned: bytes of `out` that
    // the driver wrote, also when it then fails.
    virtual uint32_t IoControl(Handle handle, uint32_t controlCode, const void* in, uint32_t inSize, void* out,
                               uint32_t outSize, uint32_t& bytesReturned) = 0;

    // The text of an error code, without a trailing full stop; empty when
    // the system has none.
    virtual std::string ErrorText(uint32_t error) const;
    // What the port is, for messages: its selection text ("none",
    // "sim:<bus>"); "driver" unless the port says otherwise.
    virtual std::string GetName() const;

    // Events: unnamed, auto-reset (a successful wait resets it, so one signal
    // releases one waiter), created not signalled. The driver signals the
    // events handed to it in subscription records.
    virtual uint32_t CreateEvent(Event& event);
    virtual uint32_t SignalEvent(Event event);
    // timeoutMs 0 only looks; kWaitForever waits without end.
    virtual WaitResult WaitEvent(Event event, uint32_t timeoutMs);
    virtual uint32_t CloseEvent(Event event);
    // A descriptor that polls readable while the event is signalled (an
    // eventfd on Linux), for callers that wait on several things at once;
    // consume the signal with WaitEvent(event, 0). -1 for an unknown event.
    virtual int GetEventDescriptor(Event event);

    // The port of driver interfaces that are given none. Chosen on first use
    // by the environment variable below (see Create); SetDefault replaces it
    // (null goes back to the environment's choice at the next GetDefault).
    static std::shared_ptr<HXR5DevicePort> GetDefault();
    // The same; `reason` says why the environment's choice could not be made
    // when the default is the driverless port in its stead (empty otherwise).
    static std::shared_ptr<HXR5DevicePort> GetDefault(std::string& reason);
    static void SetDefault(std::shared_ptr<HXR5DevicePort> port);
    // The environment's choice as it stands (empty when unset).
    static std::string GetSelection();

    static constexpr const char* kSelectionVariable = "ZOKHXR5_DEVICE_PORT";

    // A port by selection text: "" or "none" gives the port of a machine
    // without the driver (no members); "sim" gives the simulated driver on
    // the bus that the simulator's own variable names (else its default bus),
    // "sim:<bus>" on that bus. The simulator is the shared library below,
    // loaded from the executable's folder, or where none lies there, by name
    // along the library path (an installed library's folder, <prefix>/lib,
    // which the installed CMake package puts on its applications' RUNPATH).
    // Null, with the reason in error, for any other text or a library that
    // cannot be loaded.
    static std::shared_ptr<HXR5DevicePort> Create(const std::string& selection, std::string& error);

    // The simulator library and its entry point:
    //   extern "C" HXR5DevicePort* <kSimulatorEntryPoint>(const char* bus,
    //                                                     char* error, size_t errorSize);
    // It returns a new port (deleted through its virtual destructor) or null
    // with a NUL-terminated reason in error. A null or empty bus selects the
    // simulator's default bus.
    static constexpr const char* kSimulatorLibrary = "libzokhxr5sim.so";
    static constexpr const char* kSimulatorEntryPoint = "ZOKHXR5SimCreateDevicePort";

protected:
    HXR5DevicePort();

private:
    std::unique_ptr<HXR5DevicePortEvents> events;  // the default events' table
};

typedef HXR5DevicePort* (*HXR5SimCreateDevicePortFunction)(const char* bus, char* error, size_t errorSize);
