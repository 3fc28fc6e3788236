/*
 * Owns one loaded library from construction to destruction, looks up symbols in it, and reports
 * each load and unload together with process-wide totals. The object takes over a handle that is
 * already open; it does not load the library itself.
 */
#include "hxr5_plugin.h"

#include <atomic>

#include "hxr5_plugin_support.h"
#include "zok_debug.h"

namespace {

// Shared by all instances and atomic, so plug-ins created or destroyed on different threads are
// still counted correctly.
std::atomic<uint32_t> gCreated{0};
std::atomic<uint32_t> gDestroyed{0};

std::string Counts() {
    return std::to_string(gCreated.load()) + " created, " + std::to_string(gDestroyed.load()) + " destroyed";
}

}  // namespace

HXR5Plugin::HXR5Plugin(HXR5PluginSystem::Module module, const std::string& path, bool verbose)
    : mModuleHandle(module), mPath(path), mVerbose(verbose) {
    // Counted before the report, so the totals in its text include this object.
    ++gCreated;
    HXR5_PLUGIN_REPORT(ZOK_DebugSeverity_Notice,
                       "HXR5Plugin::HXR5Plugin: Dynamic/shared library '" + mPath + "' (" +
                           HXR5AddressText(mModuleHandle) + ") loaded, " + Counts(),
                       mVerbose);
}

HXR5Plugin::~HXR5Plugin() {
    // A null handle is accepted and means there is nothing to free.
    if (mModuleHandle)
        HXR5PluginSystem::FreeLibrary(mModuleHandle);
    ++gDestroyed;
    HXR5_PLUGIN_REPORT(ZOK_DebugSeverity_Notice,
                       "HXR5Plugin::~HXR5Plugin: Dynamic/shared library '" + mPath + "' (" +
                           HXR5AddressText(mModuleHandle) + ") unloaded, " + Counts(),
                       mVerbose);
    // Cleared only now, because the report above still prints the handle's address and the path.
    mModuleHandle = nullptr;
    mPath.clear();
}

// A missing handle or empty name gives null with an empty error text; only a failed lookup fills
// it. Callers must test the address, not the text.
void* HXR5Plugin::getSymbol(const std::string& name, std::string& error) const {
    error.clear();
    if (!mModuleHandle || name.empty())
        return nullptr;
    std::string reason;
    void* address = HXR5PluginSystem::Symbol(mModuleHandle, name, reason);
    if (!address)
        error = "'dlsym' failed for '" + name + "': " + reason;
    return address;
}

uint32_t HXR5Plugin::createdCount() { return gCreated.load(); }
uint32_t HXR5Plugin::destroyedCount() { return gDestroyed.load(); }
