/*
 * Runs CreateClient against real test plug-ins that are installed and signed in a temporary test
 * folder. The tests follow a client from creation through register and parameter calls to its
 * release, and watch the registry's utilization count and the captured reports on the way. Checks
 * on reports are made only when the catcher is ready; the others run regardless.
 */
#include "hxr5_rpc_client_api.h"

#include <gtest/gtest.h>

#include <memory>

#include "hxr5_plugin.h"
#include "hxr5_plugin_test_support.h"
#include "hxr5_test_plugin.h"
#include "plugin_registry.h"
#include "zok_report_catcher_test_support.h"

namespace {

class HXR5RPCClientAPITest : public testing::Test {
protected:
    void SetUp() override {
        catcher.Enable(ZOK_DebugUnit_Plugins);
        catcher.Enable(ZOK_DebugUnit_RPCClient);
        // A skip in SetUp also keeps the test body from running, so the tests need no check of
        // their own.
        if (!folder.Ready())
            GTEST_SKIP() << "openssl could not make the test certificates";
    }

    static HXR5Dictionary Params(const std::string& scheme, const std::string& query = "") {
        HXR5Dictionary params;
        params.insert("scheme", scheme);
        params.insert("host", "remotehost");
        if (!query.empty())
            params.insert("query", query);
        return params;
    }

    int ClientReports(const std::string& start) { return Starting(start, ZOK_DebugUnit_RPCClient); }
    // Counts the reports of one unit that begin with the given text; an empty start counts all
    // reports of that unit.
    int Starting(const std::string& start, int32_t unit = ZOK_DebugUnit_Plugins) {
        int n = 0;
        for (const auto& r : catcher.Reports())
            n += int32_t(r.unit) == unit && r.text.rfind(start, 0) == 0;
        return n;
    }

    ZOKReportCatcher catcher;
    HXR5PluginTestFolder folder;
};

}  // namespace

TEST_F(HXR5RPCClientAPITest, AClientOfASignedPluginServesItsDevice) {
    ASSERT_TRUE(folder.Install("zoktestplugin", "remote"));
    // The query configures the test plug-in's device, and the expectations below read the same
    // values back: the board ID from register 50, feature 92, quantity 2038 and the two items of
    // list 14.
    HXR5Dictionary params = Params("remote", "?boardid=0x10518400&bool92=1&num2038=4&items14=20_21");
    std::unique_ptr<HXR5RPCClientAPI> client(HXR5RPCClientAPI::CreateClient(params));
    ASSERT_NE(client, nullptr) << params.valueForKey("errors");
    // The factory got the loader's parameters: paths, certificate and registration entries.
    const HXR5Dictionary connect = client->HXR5GetConnectParams();
    EXPECT_EQ(connect.valueForKey("PluginPath"), folder.PluginPath("remote"));
    EXPECT_EQ(connect.valueForKey("ShortName"), HXR5TestPlugin::kShortName);
    if (catcher.Ready()) {
        EXPECT_EQ(ClientReports("HXR5RPCClientAPI::CreateClient: 'CreateClient' created client instance " +
                                HXR5AddressText(client.get())),
                  1);
    }

    uint32_t value = 0;
    EXPECT_TRUE(client->HXR5ReadRegister(50, value, 0xFFFFFFFF, 0));
    EXPECT_EQ(value, 0x10518400u);
    // Mask 0xFF0 with shift 4 addresses bits 4 to 11, so 0xAB is placed as 0xAB0 and must read
    // back as 0xAB.
    EXPECT_TRUE(client->HXR5WriteRegister(1, 0xAB, 0xFF0, 4));
    EXPECT_TRUE(client->HXR5ReadRegister(1, value, 0xFF0, 4));
    EXPECT_EQ(value, 0xABu);
    bool feature = false;
    EXPECT_TRUE(client->HXR5GetBoolParam(92, feature));
    EXPECT_TRUE(feature);
    // Number 93 is not in the query, so the call itself must fail; the value is not looked at.
    EXPECT_FALSE(client->HXR5GetBoolParam(93, feature));
    uint32_t quantity = 0;
    EXPECT_TRUE(client->HXR5GetNumericParam(2038, quantity));
    EXPECT_EQ(quantity, 4u);
    std::set<uint32_t> items;
    EXPECT_TRUE(client->HXR5GetSupportedItems(14, items));
    EXPECT_EQ(items, (std::set<uint32_t>{20, 21}));

    // The plug-in counts its client while it lives.
    PluginRegistry* registry = PluginRegistry::instance();
    EXPECT_EQ(registry->utilization(folder.PluginPath("remote")), 1u);
    // Releasing the wrapper must also release the plug-in's own client, which brings the count
    // back to 0.
    client.reset();
    EXPECT_EQ(registry->utilization(folder.PluginPath("remote")), 0u);
}

TEST_F(HXR5RPCClientAPITest, NoClientWithoutAFactoryOrWhenTheFactoryMakesNone) {
    ASSERT_TRUE(folder.Install("zoktestplugin_nofactory", "nofactory"));
    // This plug-in validates but exports no factory, so creation stops in the loader and
    // CreateClient adds no report of its own.
    HXR5Dictionary params = Params("nofactory");
    EXPECT_EQ(HXR5RPCClientAPI::CreateClient(params), nullptr);
    if (catcher.Ready()) {
        EXPECT_EQ(ClientReports(""), 0);  // the loader reported why
        EXPECT_EQ(Starting("HXR5PluginLoader::getFunctionAddress: 'CreateClient': '" + folder.PluginPath("nofactory") +
                           "': 'dlsym' failed for 'CreateClient': "),
                  1);
    }

    ASSERT_TRUE(folder.Install("zoktestplugin", "null"));
    // The factory is found this time but is told to return null. The password is there to show
    // that the report hides it.
    HXR5Dictionary nullParams = Params("null", "?nullclient&password=hunter2");
    EXPECT_EQ(HXR5RPCClientAPI::CreateClient(nullParams), nullptr);
    if (!catcher.Ready())
        GTEST_SKIP() << "no debug log to read the reports from";
    const std::string start = "HXR5RPCClientAPI::CreateClient: 'CreateClient' returned NULL client instance from: ";
    ASSERT_EQ(ClientReports(start), 1);
    for (const auto& r : catcher.Reports()) {
        if (r.unit != ZOK_DebugUnit_RPCClient)
            continue;
        EXPECT_EQ(r.severity, uint32_t(ZOK_DebugSeverity_Error));
        // The parameters in compact form (the log keeps the first 511 characters).
        EXPECT_EQ(r.text.rfind(start + "CommonName='ZOK Test Signing CA' Copyright=", 0), 0u) << r.text;
        // The log cuts long texts, so this proves only that the password is absent from the part
        // that was kept.
        EXPECT_EQ(r.text.find("hunter2"), std::string::npos) << r.text;
    }
}

// The monitor drops the registry's share at utilization 0, but a client that
// still lives keeps the library: it goes on working, and the library goes with it.
TEST_F(HXR5RPCClientAPITest, TheMonitorsUnloadLeavesALiveClientWorking) {
    ASSERT_TRUE(folder.Install("zoktestplugin", "early"));
    const std::string path = folder.PluginPath("early");
    HXR5Dictionary params = Params("early");
    std::unique_ptr<HXR5RPCClientAPI> client(HXR5RPCClientAPI::CreateClient(params));
    ASSERT_NE(client, nullptr) << params.valueForKey("errors");
    PluginRegistry* registry = PluginRegistry::instance();
    // Gives the status line of this plug-in without its path, such as "0\t---", or an empty string
    // when the registry does not list it.
    auto state = [&] {
        for (const std::string& line : registry->statusLines())
            if (line.rfind(path + "\t", 0) == 0)
                return line.substr(path.size() + 1);
        return std::string();
    };
    // The monitor must have seen the count at 1 before it is lowered; otherwise it could miss the
    // change back to 0. Without a catcher the wait ends at once.
    ASSERT_TRUE(ZOKWaitUntil([&] {
        return !catcher.Ready() ||
               catcher.Count("PluginRegistry::monitor: PluginRegistry " + HXR5AddressText(registry) + ": Plugin '" +
                             path + "' utilization increased from 0 to 1") == 1;
    }));
    // A faulty plug-in lowers its counter while its client lives.
    EXPECT_TRUE(client->HXR5WriteRegister(HXR5TestPlugin::kRegisterDropUtilization, 1, 0xFFFFFFFF, 0));
    // Waits until the registry shows utilization 0 and no loaded library, although the client
    // still exists.
    ASSERT_TRUE(ZOKWaitUntil([&] { return state() == "0\t---"; })) << state();

    // The count is shared by the process and earlier tests may have raised it, so the checks
    // compare with this starting value.
    const uint32_t destroyed = HXR5Plugin::destroyedCount();
    uint32_t value = 0;
    EXPECT_TRUE(client->HXR5ReadRegister(50, value, 0xFFFFFFFF, 0));
    EXPECT_EQ(value, HXR5TestPlugin::kDefaultBoardID);
    // Unchanged while the client lives: its share of the plug-in keeps the library loaded after
    // the registry gave up its own.
    EXPECT_EQ(HXR5Plugin::destroyedCount(), destroyed);
    client.reset();
    // The client held the last share, so exactly one more plug-in object is destroyed.
    EXPECT_EQ(HXR5Plugin::destroyedCount(), destroyed + 1);
}
