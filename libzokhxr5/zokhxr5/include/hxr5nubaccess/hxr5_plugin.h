// HXR5Plugin: one loaded plug-in library: its module, the path it was
// validated and loaded from, and whether its load and unload reports also go
// to standard output. The library is freed when the object goes, so the
// object lives exactly as long as its last HXR5PluginPtr (the registry and
// every loader and client that still uses the plug-in hold one).
#pragma once

#include <cstdint>
#include <string>

#include "hxr5_counted_ptr.h"
#include "hxr5_plugin_system.h"

class HXR5Plugin {
public:
    HXR5Plugin(HXR5PluginSystem::Module module, const std::string& path, bool verbose);
    ~HXR5Plugin();
    HXR5Plugin(const HXR5Plugin&) = delete;
    HXR5Plugin& operator=(const HXR5Plugin&) = delete;

    HXR5PluginSystem::Module moduleHandle() const { return mModuleHandle; }
    const std::string& path() const { return mPath; }
    // Both a module and a path.
    bool isLoaded() const { return mModuleHandle != nullptr && !mPath.empty(); }

    // The export's address, or null (with "'dlsym' failed for '<name>': <reason>"
    // in error when the lookup itself failed). error is emptied first.
    void* getSymbol(const std::string& name, std::string& error) const;

    // Plug-in objects made and destroyed in this process.
    static uint32_t createdCount();
    static uint32_t destroyedCount();

private:
    HXR5PluginSystem::Module mModuleHandle;  // null after destruction
    std::string mPath;
    bool mVerbose;
};

using HXR5PluginPtr = HXR5CountedPtr<HXR5Plugin>;
