// TunSystem: the adapter's calls into the operating system: loading the
// adapter library by absolute path, its entry points, and the thread's last
// system error. Linux code in linux/.
#pragma once

#include <cstdint>
#include <string>

class TunSystem {
public:
    // The adapter library's file name, looked for beside the executable.
    static const char* const kLibraryFileName;

    // A handle, or null with the reason in error (set also for a path that
    // is not absolute: a bare name would be looked for along a search path).
    static void* loadLibrary(const std::string& absolutePath, std::string& error);
    // Null, with the last error set, when the library lacks the name.
    static void* lookup(void* library, const char* name);
    static void freeLibrary(void* library);

    static uint32_t lastError();
    static void setLastError(uint32_t error);
    // Whether error says a packet ring had no room left.
    static bool isBufferOverflow(uint32_t error);
    // Whether error says the adapter's interface is gone (someone deleted
    // it): the adapter carries nothing more until it is made anew.
    static bool isAdapterGone(uint32_t error);
    // The system's text of an error number.
    static std::string errorText(uint32_t error);
    // For an error that says the process may not make adapters, what gives
    // it the right (" (...)", to follow the error's text); empty otherwise.
    static std::string adapterRightsHint(uint32_t error);
};
