/*
 * Runs the registry against copies of a real test plug-in and checks both its return values and
 * the reports it writes. The fixture copies the library into a test folder and catches the plug-in
 * reports; Load opens the file as a client would and passes it on. Most tests build their own
 * registry, so slots start empty, and compare the process-wide count of destroyed plug-ins with a
 * value taken beforehand.
 */
#include "plugin_registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <memory>

#include "hxr5_plugin_test_support.h"
#include "zok_report_catcher_test_support.h"

namespace {

class PluginRegistryTest : public testing::Test {
protected:
    void SetUp() override {
        catcher.Enable(ZOK_DebugUnit_Plugins);
        ASSERT_TRUE(folder.Copy("zoktestplugin", "plugin"));
        path = folder.PluginPath("plugin");
    }

    // Loads path into the registry from a freshly opened descriptor.
    bool Load(PluginRegistry& registry, const std::string& file, HXR5PluginPtr& plugin, std::string& error) {
        // Closed on return if the path was already loaded; after a real load LoadLibrary has taken
        // the descriptor out of it.
        HXR5PluginSystem::File opened;
        std::string detail;
        if (HXR5PluginSystem::Open(file, opened, detail) != HXR5PluginSystem::OpenFailure::None)
            return false;
        return registry.loadPlugin(file, folder.Folder(), opened, plugin, error, false);
    }

    std::string Self(PluginRegistry& registry, const char* method) {
        return std::string("PluginRegistry::") + method + ": " + HXR5AddressText(&registry);
    }

    // Waits because the reports may come from the monitor thread. Without a readable log it
    // returns true at once, so the report checks then pass without checking anything.
    bool Seen(const std::string& text) {
        return ZOKWaitUntil([&] { return !catcher.Ready() || catcher.Count(text) > 0; });
    }

    ZOKReportCatcher catcher;
    HXR5PluginTestFolder folder;
    std::string path;
};

}  // namespace

TEST_F(PluginRegistryTest, OneLibraryPerPathSharedByEveryLoad) {
    PluginRegistry registry;
    HXR5PluginPtr first, second;
    std::string error;
    ASSERT_TRUE(Load(registry, path, first, error)) << error;
    const auto reports = catcher.Reports().size();
    ASSERT_TRUE(Load(registry, path, second, error));
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(catcher.Reports().size(), reports);  // the second load reports nothing
    // A value no slot has here, which shows that hasPath sets the index itself.
    size_t index = 99;
    EXPECT_TRUE(registry.hasPath(path, index));
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(registry.hasPath(path + "x", index));
    // After a miss the index equals the number of paths, here one.
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(registry.statusLines(), std::vector<std::string>{path + "\t0\tloaded"});

    std::string none;
    // The unopened file does not matter, since the empty path is refused first. The call still
    // empties the plug-in passed in, as checked below.
    EXPECT_FALSE(
        registry.loadPlugin("", folder.Folder(), *std::make_unique<HXR5PluginSystem::File>(), first, none, false));
    EXPECT_EQ(none, "PluginRegistry::loadPlugin: empty path");
    EXPECT_FALSE(first.holdsObject());
}

TEST_F(PluginRegistryTest, TheMonitorUnloadsAPluginWhoseCounterFallsToZero) {
    PluginRegistry registry;
    HXR5PluginPtr plugin;
    std::string error;
    ASSERT_TRUE(Load(registry, path, plugin, error)) << error;
    plugin = HXR5PluginPtr();  // the registry holds the only share now
    const uint32_t destroyed = HXR5Plugin::destroyedCount();
    uint32_t* counter = registry.utilizationCounter(path);
    ASSERT_NE(counter, nullptr);

    const std::string monitor = "PluginRegistry::monitor: PluginRegistry " + HXR5AddressText(&registry) + ": Plugin '" +
                                path + "' utilization ";
    // Each new value waits for the report of the one before. The monitor only samples, so a value
    // overwritten between two passes would go unnoticed.
    std::atomic_ref<uint32_t>(*counter).store(2);
    EXPECT_TRUE(Seen(monitor + "increased from 0 to 2"));
    std::atomic_ref<uint32_t>(*counter).store(1);
    EXPECT_TRUE(Seen(monitor + "decreased from 2 to 1"));
    // The look-up also gives the test a share, which must be dropped again or the library would
    // outlive the unload below.
    EXPECT_TRUE(registry.pluginForPath(path, plugin));  // not unloaded
    plugin = HXR5PluginPtr();
    EXPECT_EQ(registry.utilization(path), 1u);

    std::atomic_ref<uint32_t>(*counter).store(0);
    EXPECT_TRUE(Seen(monitor + "decreased from 1 to 0"));
    EXPECT_TRUE(Seen(Self(registry, "unloadPlugin") + ": '" + path + "' unloaded"));
    // Needs its own wait: unloadPlugin writes its report before it lets go of the last share.
    EXPECT_TRUE(ZOKWaitUntil([&] { return HXR5Plugin::destroyedCount() > destroyed; }));
    // The slot outlives the plug-in, so the path is still listed.
    EXPECT_EQ(registry.statusLines(), std::vector<std::string>{path + "\t0\t---"});

    // Loaded again it takes a second slot; the first is still the one handed out.
    ASSERT_TRUE(Load(registry, path, plugin, error)) << error;
    if (catcher.Ready()) {
        EXPECT_EQ(catcher.Count(Self(registry, "loadPlugin") + ": '" + path +
                                "': 'pluginForPath' returned false, but 'hasPath' returned true, count=0"),
                  1);
    }
    // Two slots with one path give two equal lines, because count and state are looked up by path.
    EXPECT_EQ(registry.statusLines(), (std::vector<std::string>{path + "\t0\tloaded", path + "\t0\tloaded"}));
    EXPECT_EQ(registry.utilizationCounter(path), counter);
}

TEST_F(PluginRegistryTest, UnloadingWhatIsNotLoaded) {
    PluginRegistry registry;
    std::string error = "untouched";
    EXPECT_FALSE(registry.unloadPlugin("", error));
    // The empty path leaves the error text alone, unlike the path that was not loaded.
    EXPECT_EQ(error, "untouched");
    EXPECT_FALSE(registry.unloadPlugin(path, error));
    EXPECT_EQ(error, Self(registry, "unloadPlugin") + ": '" + path + "' requested to unload, but not loaded");
}

TEST_F(PluginRegistryTest, AClientsShareKeepsTheLibraryAfterTheUnload) {
    PluginRegistry registry;
    HXR5PluginPtr held;
    std::string error;
    ASSERT_TRUE(Load(registry, path, held, error)) << error;
    const uint32_t destroyed = HXR5Plugin::destroyedCount();
    ASSERT_TRUE(registry.unloadPlugin(path, error));
    // The test's share keeps the object alive, so its symbols can still be looked up.
    EXPECT_EQ(HXR5Plugin::destroyedCount(), destroyed);
    EXPECT_NE(held->getSymbol("GetRegistrationInfo", error), nullptr);
    held = HXR5PluginPtr();
    // Dropping the last share destroys the plug-in at once, in this thread, so no wait is needed.
    EXPECT_EQ(HXR5Plugin::destroyedCount(), destroyed + 1);
}

TEST_F(PluginRegistryTest, DestructionReportsTheStatusAndFreesTheLibraries) {
    const uint32_t destroyed = HXR5Plugin::destroyedCount();
    std::string address;  // of the registry, as its reports write it
    {
        PluginRegistry registry;
        address = HXR5AddressText(&registry);
        // Declared after the registry and so destroyed before it, which leaves the registry with
        // the last share when its destructor runs.
        HXR5PluginPtr plugin;
        std::string error;
        ASSERT_TRUE(Load(registry, path, plugin, error)) << error;
    }
    EXPECT_EQ(HXR5Plugin::destroyedCount(), destroyed + 1);
    if (!catcher.Ready())
        GTEST_SKIP() << "no debug log to read the reports from";
    const std::string head = "PluginRegistry::~PluginRegistry: PluginRegistry singleton " + address + " destroyed:\n";
    EXPECT_EQ(catcher.Count(head + path + "\t0\tloaded"), 1);
    // The library goes after the status report.
    std::vector<std::string> order;
    // Keeps the two kinds of report in the order written, cut to 20 characters to drop the
    // addresses and paths. The status comes first because the shares are released only after the
    // destructor's body.
    for (const auto& r : catcher.Reports())
        if (r.text.rfind(head, 0) == 0 || r.text.rfind("HXR5Plugin::~HXR5Plugin:", 0) == 0)
            order.push_back(r.text.substr(0, 20));
    EXPECT_EQ(order, (std::vector<std::string>{head.substr(0, 20), "HXR5Plugin::~HXR5Plu"}));
}

// Past its 256 slots a registry refuses cleanly and its monitor goes on.
TEST_F(PluginRegistryTest, PastTheLastSlotLoadsAreRefused) {
    PluginRegistry registry;
    std::string error;
    HXR5PluginPtr plugin;
    // Hard links: 256 paths of one file, which the system loads once.
    for (size_t i = 0; i <= PluginRegistry::kSlotCount; ++i) {
        // Hard links and not symbolic ones, which Open refuses. Each link is a path of its own and
        // takes a slot, although the file behind them is the same.
        const std::string link = folder.Folder() + "link" + std::to_string(i) + ".so";
        ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
        const bool loaded = Load(registry, link, plugin, error);
        if (i < PluginRegistry::kSlotCount) {
            ASSERT_TRUE(loaded) << i << ": " << error;
            continue;
        }
        // Reached only for i = 256, when all slots from 0 to 255 are taken.
        EXPECT_FALSE(loaded);
        EXPECT_FALSE(plugin.holdsObject());
        EXPECT_EQ(error, Self(registry, "loadPlugin") + ": '" + link + "': all 256 utilization slots are taken");
        size_t index = 0;
        // The refused path must not have been recorded, or the path list would outgrow the
        // counters.
        EXPECT_FALSE(registry.hasPath(link, index));
        EXPECT_EQ(registry.statusLines().size(), PluginRegistry::kSlotCount);
    }
    const std::string first = folder.Folder() + "link0.so";
    // A change in slot 0 must still be noticed, which shows that the monitor works with a full
    // table.
    std::atomic_ref<uint32_t>(*registry.utilizationCounter(first)).store(1);
    EXPECT_TRUE(Seen("PluginRegistry::monitor: PluginRegistry " + HXR5AddressText(&registry) + ": Plugin '" + first +
                     "' utilization increased from 0 to 1"));
}

// Uses the process-wide registry, which lives on until exit, so it needs neither the fixture nor a
// plug-in.
TEST(PluginRegistryInstance, OneRegistryPerProcess) {
    PluginRegistry* registry = PluginRegistry::instance();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(PluginRegistry::instance(), registry);
}
