#include "hxr5_device_port_system.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "hxr5_device_port.h"

namespace {

// The folder of the running executable, with its trailing '/'; empty when unknown.
std::string ExecutableFolder() {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return "";
    const std::string full(path, static_cast<size_t>(n));
    const size_t slash = full.rfind('/');
    return slash == std::string::npos ? "" : full.substr(0, slash + 1);
}

// Why the last dlopen failed.
std::string LoadError() {
    const char* reason = ::dlerror();
    return reason ? reason : "unknown reason";
}

}  // namespace

std::string HXR5DevicePortSystem::ErrorText(uint32_t error) {
    if (error == 0)
        return "";
    char buffer[256];
    // The GNU form returns the text, in buffer or a constant.
    const char* text = ::strerror_r(static_cast<int>(error), buffer, sizeof(buffer));
    return text ? text : "";
}

std::string HXR5DevicePortSystem::Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

HXR5DevicePort* HXR5DevicePortSystem::LoadSimulator(const std::string& bus, std::string& error) {
    // Loaded once: the ports it makes run its code until the process ends.
    static std::mutex lock;
    static void* library = nullptr;
    std::lock_guard<std::mutex> guard(lock);
    if (!library) {
        // The copy beside the executable first, by its absolute path (the
        // daemon's own folder, the build tree). Only when none lies there,
        // the one the dynamic linker finds by name as it finds the program's
        // own libraries (LD_LIBRARY_PATH, the program's RUNPATH, the system's
        // library folders): an installed device library's, in <prefix>/lib.
        const std::string folder = ExecutableFolder();
        const std::string beside = folder.empty() ? "" : folder + HXR5DevicePort::kSimulatorLibrary;
        if (!beside.empty() && ::access(beside.c_str(), F_OK) == 0) {
            library = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!library) {
                error = "cannot load " + beside + ": " + LoadError();
                return nullptr;
            }
        } else {
            library = ::dlopen(HXR5DevicePort::kSimulatorLibrary, RTLD_NOW | RTLD_LOCAL);
            if (!library) {
                error = "cannot load " + (beside.empty() ? std::string("the simulator library") : beside) +
                        " (not there) nor find it on the library path: " + LoadError();
                return nullptr;
            }
        }
    }
    ::dlerror();
    void* symbol = ::dlsym(library, HXR5DevicePort::kSimulatorEntryPoint);
    if (!symbol) {
        error = std::string("the simulator library has no entry point ") + HXR5DevicePort::kSimulatorEntryPoint;
        return nullptr;
    }
    const auto create = reinterpret_cast<HXR5SimCreateDevicePortFunction>(symbol);
    char reason[256] = {};
    HXR5DevicePort* port = create(bus.c_str(), reason, sizeof(reason));
    if (!port)
        error = reason[0] ? reason : "the simulator made no port";
    return port;
}
