// Linux side of TunSystem.
#include "tun_system.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstring>

const char* const TunSystem::kLibraryFileName = "libzoktun.so";

void* TunSystem::loadLibrary(const std::string& absolutePath, std::string& error) {
    if (absolutePath.empty() || absolutePath.front() != '/') {
        error = "not an absolute path";
        errno = EINVAL;
        return nullptr;
    }
    // RTLD_NOW resolves the library's undefined functions here, so a missing one fails the load
    // and not a later call. RTLD_LOCAL keeps its names from resolving references in libraries
    // loaded afterwards.
    void* library = ::dlopen(absolutePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        // Read once into a variable: dlerror clears its message, so a second call would return
        // null.
        const char* reason = ::dlerror();
        error = reason != nullptr ? reason : "cannot load";
        // dlopen reports through dlerror, so errno gets a fixed value for lastError to return.
        errno = ENOEXEC;
    }
    return library;
}

void* TunSystem::lookup(void* library, const char* name) {
    ::dlerror();
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr) {
        // WindowsTun::loadLibrary saves this value before closeAll and puts it back afterwards,
        // since closing may change errno.
        errno = ENOENT;
    }
    return symbol;
}

void TunSystem::freeLibrary(void* library) { ::dlclose(library); }

// errno belongs to the calling thread and later calls may overwrite it: read it straight after the
// call that failed.
uint32_t TunSystem::lastError() { return static_cast<uint32_t>(errno); }

void TunSystem::setLastError(uint32_t error) { errno = static_cast<int>(error); }

bool TunSystem::isBufferOverflow(uint32_t error) { return error == ENOBUFS; }

bool TunSystem::isAdapterGone(uint32_t error) { return error == ENODEV; }

std::string TunSystem::errorText(uint32_t error) {
    char buffer[256];
    // The GNU form returns the text, in buffer or a constant.
    const char* text = ::strerror_r(static_cast<int>(error), buffer, sizeof(buffer));
    return text != nullptr ? text : "error " + std::to_string(error);
}

std::string TunSystem::adapterRightsHint(uint32_t error) {
    if (error == EPERM || error == EACCES)
        return " (TUN adapters need root or the CAP_NET_ADMIN capability, and /dev/net/tun open for reading and "
               "writing)";
    if (error == ENOENT || error == ENODEV)
        return " (the kernel offers no /dev/net/tun: load the tun module)";
    return "";
}
