// HXR5DevicePortSystem: the operating-system calls of HXR5DevicePort's own
// code: error texts, the environment, and loading the simulator library
// (from the executable's folder, else by name along the library path). Linux
// code in linux/. Safe from any thread.
#pragma once

#include <cstdint>
#include <string>

class HXR5DevicePort;

class HXR5DevicePortSystem {
public:
    // The system's text of an error number; empty when it has none.
    static std::string ErrorText(uint32_t error);
    // The variable's value; empty when unset.
    static std::string Environment(const char* name);
    // A new port from the simulator library's entry point, or null with the
    // reason in error. The library stays loaded for the rest of the process.
    static HXR5DevicePort* LoadSimulator(const std::string& bus, std::string& error);
};
