// The entry point of libzokhxr5sim.so, through which the device library's
// default port reaches the simulated driver without linking it.
#include <cstdio>
#include <new>

#include "hxr5_sim_bus.h"
#include "hxr5_sim_device_port.h"

extern "C" __attribute__((visibility("default"))) HXR5DevicePort* ZOKHXR5SimCreateDevicePort(const char* bus,
                                                                                             char* error,
                                                                                             size_t errorSize) {
    const std::string name = bus && *bus ? bus : HXR5SimBus::DefaultName();
    if (!HXR5SimBus::IsValidName(name)) {
        if (error && errorSize > 0)
            std::snprintf(error, errorSize, "bad simulated bus name '%s'", name.c_str());
        return nullptr;
    }
    HXR5DevicePort* port = new (std::nothrow) HXR5SimDevicePort(name);
    if (!port && error && errorSize > 0)
        std::snprintf(error, errorSize, "out of memory");
    return port;
}
