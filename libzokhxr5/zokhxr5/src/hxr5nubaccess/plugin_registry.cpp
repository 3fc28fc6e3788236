/*
 * Keeps one shared plug-in object per path, with a utilization counter that clients change
 * directly through a pointer. loadPlugin gives each newly loaded path a slot, at the same index in
 * the path list and in both counter arrays. A monitor thread compares the counters with their last
 * seen values, reports changes and unloads a plug-in whose counter has dropped to zero. One lock
 * guards the tables; the methods call each other while holding it, so the same thread must be able
 * to take it again.
 */
#include "plugin_registry.h"

#include <iostream>

#include "hxr5_hex.h"
#include "hxr5_plugin_support.h"
#include "zok_auto_lock.h"
#include "zok_debug.h"
#include "zok_string.h"
#include "zok_time.h"

namespace {

// Atomic because the monitor thread reads it while reporting and another thread may set it.
std::atomic<bool> gConsoleCopies{false};

// Built before main, in this order: the holder goes first at exit (deleting
// the registry), then its lock.
ZOKLock gRegistryLock;
PluginRegistryPtr gRegistry;

// The library is loaded from the descriptor the caller checked; the library
// search path is left as it is, whatever folder the plug-in lies in.
bool openDynamicLibrary(const std::string& path, HXR5PluginSystem::File& file, HXR5PluginPtr& outPlugin,
                        std::string& outError, bool verbose) {
    std::string reason;
    HXR5PluginSystem::Module module = HXR5PluginSystem::LoadLibrary(file, reason);
    if (!module) {
        outError = "Unable to open '" + path + "': " + reason;
        return false;
    }
    outPlugin = HXR5PluginPtr(new HXR5Plugin(module, path, verbose));
    return outPlugin.holdsObject();
}

}  // namespace

// A macro so that __FILE__ and __LINE__ name the place of the report and not this helper.
#define REGISTRY_REPORT(severity, text) report((severity), (text), __FILE__, __LINE__)

// The lock makes concurrent first callers get the same registry. The pointer stays owned by
// gRegistry, so callers must not delete it.
PluginRegistry* PluginRegistry::instance() {
    ZOKAutoLock guard(&gRegistryLock);
    if (!gRegistry.holdsObject())
        gRegistry = PluginRegistryPtr(new PluginRegistry);
    return gRegistry.get();
}

void PluginRegistry::enableConsoleCopies() { gConsoleCopies = true; }
bool PluginRegistry::consoleCopies() { return gConsoleCopies.load(); }

PluginRegistry::PluginRegistry() {
    REGISTRY_REPORT(ZOK_DebugSeverity_Notice,
                    prefix("PluginRegistry") + "PluginRegistry " + HXR5AddressText(this) + " constructed");
    // Sized once to the full slot count and not resized afterwards, because utilizationCounter
    // hands out pointers into this array.
    mCounters.assign(kSlotCount, 0);
    mLastCounters = mCounters;
    mMonitorThread.Attach(
        [](ZOKThread*, void* context) {
            if (context)
                static_cast<PluginRegistry*>(context)->monitor();
        },
        this);
    mMonitorThread.SetPriority(ZOK_ThreadPriority_Lowest);
    // Started last, since the monitor reads the counter arrays set up above.
    mMonitorThread.Start();
}

PluginRegistry::~PluginRegistry() {
    // The monitor uses this object's members, so the destructor waits for the thread to end before
    // it goes on. The plug-in table is still full when the status is collected; the registry's
    // shares go with the members, after this body.
    mStopMonitor = true;
    while (mMonitorThread.Active())
        ZOKTime::Sleep(10);
    const std::vector<std::string> lines = statusLines();
    const std::string head =
        prefix("~PluginRegistry") + "PluginRegistry singleton " + HXR5AddressText(this) + " destroyed:";
    ZOK_DEBUG_REPORT(ZOK_DebugUnit_Plugins, ZOK_DebugSeverity_Notice, head + "\n" + ZOKString::Join(lines, "\n"));
    if (consoleCopies()) {
        std::cout << "## NOTE: " << head << std::endl;
        for (const std::string& line : lines)
            std::cout << line << '\n';
        std::cout << std::flush;
    }
}

void PluginRegistry::report(int32_t severity, const std::string& text, const char* file, int32_t line) {
    HXR5PluginReport(file, line, severity, text, consoleCopies());
}

std::string PluginRegistry::prefix(const char* method) const { return std::string("PluginRegistry::") + method + ": "; }

// Returns the shared plug-in if the path is already loaded, leaving the file unused; otherwise
// loads from the file's open descriptor and takes a new slot. The output plug-in is emptied first,
// so a refused load does not leave the caller with an older one.
bool PluginRegistry::loadPlugin(const std::string& path, const std::string& folder, HXR5PluginSystem::File& file,
                                HXR5PluginPtr& outPlugin, std::string& outError, bool verbose) {
    (void)folder;  // reported by callers; never added to the library search path
    ZOKAutoLock guard(&mLock);
    outPlugin = HXR5PluginPtr();
    const std::string self = prefix("loadPlugin") + HXR5AddressText(this) + ": ";
    if (path.empty()) {
        outError = prefix("loadPlugin") + "empty path";
        REGISTRY_REPORT(ZOK_DebugSeverity_Error, outError);
        return false;
    }
    // Lock held from this look-up to the insertion below, so two threads asking for one path
    // cannot both load it.
    if (pluginForPath(path, outPlugin))
        return true;
    // A path found here was loaded before and then unloaded: unloadPlugin keeps its slot. The load
    // still goes on and appends another slot.
    size_t index = 0;
    if (hasPath(path, index))
        REGISTRY_REPORT(ZOK_DebugSeverity_Warning, self + "'" + path +
                                                       "': 'pluginForPath' returned false, but 'hasPath' returned "
                                                       "true, count=" +
                                                       std::to_string(utilization(path)));
    // Slots are not given back, so this counts the loads made so far and not the plug-ins now
    // loaded. With 256 slots taken, the next new load stops here.
    if (mPaths.size() >= kSlotCount) {
        outError = self + "'" + path + "': all " + std::to_string(kSlotCount) + " utilization slots are taken";
        REGISTRY_REPORT(ZOK_DebugSeverity_Error, outError);
        return false;
    }
    std::string errorText;
    if (!openDynamicLibrary(path, file, outPlugin, errorText, verbose)) {
        outError = prefix("loadPlugin") + errorText;
        REGISTRY_REPORT(ZOK_DebugSeverity_Error, outError);
        return false;
    }
    REGISTRY_REPORT(ZOK_DebugSeverity_Notice, self + "Dynamic/shared library '" + path + "' loaded");
    mPlugins[path] = outPlugin;
    mPaths.push_back(path);
    // The newest path is the last one, so its slot is the size minus one: the first load uses slot
    // 0. Both values start at zero, so the monitor sees no change yet.
    std::atomic_ref<uint32_t>(mCounters[mPaths.size() - 1]).store(0);
    mLastCounters[mPaths.size() - 1] = 0;
    return true;
}

// Drops the registry's share only; true does not mean that the library has left memory. The path
// and its counter stay, so slot indexes and counter pointers remain valid. An empty path returns
// false without a report or an error text.
bool PluginRegistry::unloadPlugin(const std::string& path, std::string& outError) {
    if (path.empty())
        return false;
    ZOKAutoLock guard(&mLock);
    HXR5PluginPtr plugin;
    const std::string self = prefix("unloadPlugin") + HXR5AddressText(this) + ": '" + path + "'";
    bool unloaded = false;
    if (pluginForPath(path, plugin)) {
        mPlugins.erase(path);
        REGISTRY_REPORT(ZOK_DebugSeverity_Notice, self + " unloaded");
        unloaded = true;
    } else {
        outError = self + " requested to unload, but not loaded";
        REGISTRY_REPORT(ZOK_DebugSeverity_Error, outError);
    }
    // Released here, under the lock: the library goes now unless a loader or
    // a client still holds a share.
    plugin = HXR5PluginPtr();
    return unloaded;
}

// Finds the first slot of the path. On a miss the index is left at the number of slots in use,
// which is not a valid slot of any path.
bool PluginRegistry::hasPath(const std::string& path, size_t& index) {
    ZOKAutoLock guard(&mLock);
    for (index = 0; index < mPaths.size(); ++index)
        if (mPaths[index] == path)
            return true;
    return false;
}

bool PluginRegistry::pluginForPath(const std::string& path, HXR5PluginPtr& plugin) {
    ZOKAutoLock guard(&mLock);
    const auto it = mPlugins.find(path);
    plugin = it == mPlugins.end() ? HXR5PluginPtr() : it->second;
    return plugin.holdsObject();
}

// Zero means either an unknown path or an unused plug-in; hasPath tells them apart. The index
// stays good after hasPath has released the lock, because slots are not removed.
uint32_t PluginRegistry::utilization(const std::string& path) {
    size_t index = 0;
    if (!hasPath(path, index))
        return 0;
    return std::atomic_ref<uint32_t>(mCounters[index]).load();
}

// Clients must access the counter through std::atomic_ref, as the monitor does, since they change
// it without the lock. Null if the path never had a slot.
uint32_t* PluginRegistry::utilizationCounter(const std::string& path) {
    ZOKAutoLock guard(&mLock);
    size_t index = 0;
    return hasPath(path, index) ? &mCounters[index] : nullptr;
}

// One line per slot with path, count and state, separated by tabs; "---" marks a path whose
// plug-in has been unloaded.
std::vector<std::string> PluginRegistry::statusLines() {
    ZOKAutoLock guard(&mLock);
    std::vector<std::string> lines;
    for (const std::string& path : mPaths) {
        const auto it = mPlugins.find(path);
        const char* state = it == mPlugins.end() ? "---" : it->second->isLoaded() ? "loaded" : "unloaded";
        lines.push_back(path + "\t" + std::to_string(utilization(path)) + "\t" + state);
    }
    return lines;
}

void PluginRegistry::monitor() {
    const std::string self = prefix("monitor") + "PluginRegistry " + HXR5AddressText(this);
    REGISTRY_REPORT(ZOK_DebugSeverity_Notice, self + " monitor started");
    mMonitorThread.UnsupportedOperation("PluginReg" + HXR5Hex(uint32_t(reinterpret_cast<uintptr_t>(this)), 8));
    while (!mStopMonitor) {
        monitorPass();
        // The pass interval in short steps, so that a stop is seen at once.
        for (uint32_t slept = 0; slept < kMonitorIntervalMs && !mStopMonitor; slept += 10)
            ZOKTime::Sleep(10);
    }
    REGISTRY_REPORT(ZOK_DebugSeverity_Notice, self + " monitor stopped");
}

// Compares samples, so a counter that goes from 0 to 2 and back to 0 between two passes is neither
// reported nor unloaded. A plug-in nobody has counted yet also stays, since 0 equals the last
// value 0.
void PluginRegistry::monitorPass() {
    ZOKAutoLock guard(&mLock);
    const std::string self = prefix("monitor") + "PluginRegistry " + HXR5AddressText(this) + ": Plugin '";
    for (size_t i = 0; i < mPaths.size(); ++i) {
        const uint32_t now = std::atomic_ref<uint32_t>(mCounters[i]).load();
        const uint32_t last = mLastCounters[i];
        if (now == last)
            continue;
        const std::string change = now > last ? "' utilization increased from " : "' utilization decreased from ";
        REGISTRY_REPORT(ZOK_DebugSeverity_Notice,
                        self + mPaths[i] + change + std::to_string(last) + " to " + std::to_string(now));
        // Stored before the unload, so the next pass finds no change and does not ask for the
        // unload again.
        mLastCounters[i] = now;
        // A drop from 2 to 1 is only reported; a drop from 1 to 0 or from 2 to 0 unloads.
        // Unloading erases from the plug-in table but leaves mPaths alone, so the loop may go on.
        if (now < last && now == 0) {
            std::string ignored;
            unloadPlugin(mPaths[i], ignored);
        }
    }
}
