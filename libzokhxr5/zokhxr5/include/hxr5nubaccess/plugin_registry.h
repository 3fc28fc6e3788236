// PluginRegistry: the one place where plug-in libraries are loaded and freed.
// It keeps each loaded plug-in under its path, shares it with every loader of
// that path, and owns 256 utilization counters (one slot per path, taken for
// good at its first load) that plug-ins raise while their clients exist. A
// monitor thread compares the counters every 250 ms and drops the registry's
// share of a plug-in whose counter fell back to 0; the library itself is freed
// when the last share goes, so a client that still holds one keeps its code.
// The process-wide registry (instance) lives until the process ends; every
// operation may run on any thread and holds the registry's recursive lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "hxr5_counted_ptr.h"
#include "hxr5_plugin.h"
#include "hxr5_plugin_system.h"
#include "zok_lock.h"
#include "zok_thread.h"

class PluginRegistry {
public:
    static constexpr size_t kSlotCount = 256;
    static constexpr uint32_t kMonitorIntervalMs = 250;

    // The process-wide registry, built on first use.
    static PluginRegistry* instance();
    // Once set (by a loader whose parameters hold "debugregistry"), every
    // report of every registry also goes to standard output.
    static void enableConsoleCopies();
    static bool consoleCopies();

    // A registry of its own with its monitor running; the process uses instance().
    PluginRegistry();
    // Stops the monitor, reports the status lines and releases every share.
    ~PluginRegistry();
    PluginRegistry(const PluginRegistry&) = delete;
    PluginRegistry& operator=(const PluginRegistry&) = delete;

    // outPlugin holds the plug-in of path afterwards: the one already loaded,
    // or the library loaded now from file (the descriptor the caller checked).
    // False with the reason in outError for an empty path, a load that failed,
    // or when all 256 slots are taken (nothing is registered then).
    bool loadPlugin(const std::string& path, const std::string& folder, HXR5PluginSystem::File& file,
                    HXR5PluginPtr& outPlugin, std::string& outError, bool verbose);
    // Drops the registry's share of the plug-in of path; its slot stays.
    bool unloadPlugin(const std::string& path, std::string& outError);
    // The first slot of path; false (index = number of paths) when absent.
    bool hasPath(const std::string& path, size_t& index);
    bool pluginForPath(const std::string& path, HXR5PluginPtr& plugin);
    // The counter of path's first slot, 0 when absent.
    uint32_t utilization(const std::string& path);
    // Per path: path, TAB, counter, TAB, "loaded", "unloaded" or "---".
    std::vector<std::string> statusLines();
    // The counter of path's first slot, for the plug-in to keep; stays valid
    // for the registry's life. Null when path is absent.
    uint32_t* utilizationCounter(const std::string& path);

    ZOKLock& lock() { return mLock; }

private:
    void monitor();
    void monitorPass();
    void report(int32_t severity, const std::string& text, const char* file, int32_t line);
    std::string prefix(const char* method) const;

    std::vector<std::string> mPaths;                // in order of loading; index = slot; never shrinks
    std::vector<uint32_t> mCounters;                // kSlotCount; never moves (plug-ins hold addresses)
    std::vector<uint32_t> mLastCounters;            // the monitor's last reading of each counter
    std::map<std::string, HXR5PluginPtr> mPlugins;  // loaded now
    ZOKLock mLock;
    ZOKThread mMonitorThread;
    std::atomic<bool> mStopMonitor{false};
};

using PluginRegistryPtr = HXR5CountedPtr<PluginRegistry>;
