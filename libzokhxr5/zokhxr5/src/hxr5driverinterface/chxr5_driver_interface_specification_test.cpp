// Opening by a device specification on simulated cards: each local form
// opens the card it names, refused specifications leave the object closed,
// virtual devices declared by files open by their URL with their own index,
// and one that leads back to its own index stops after 32 nested opens.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "chxr5_device_scanner.h"
#include "chxr5_virtual_device_files.h"
#include "hxr5_hex.h"
#include "hxr5_plugin_test_support.h"
#include "temp_dir_test_support.h"
#include "zok_report_catcher_test_support.h"

namespace {

// Three cards (serials AB123456 and CD654321 on the two of one model) and
// virtual-device folders of the test's own.
class SpecificationOpenTest : public testing::Test {
protected:
    void SetUp() override {
        catcher.Enable(ZOK_DebugUnit_DriverInterface);
        HXR5DevicePort::SetDefault(cards.port);
        ASSERT_FALSE(vdevs.path().empty() || plugins.path().empty());
        CHXR5VirtualDeviceFiles::SetFolders(vdevs.path(), plugins.path());
        for (const auto& [preset, serial] :
             {std::pair{"mailbox", "MB000001"}, {"legacy", "AB123456"}, {"legacy", "CD654321"}})
            ASSERT_GE(cards.Add(CHXR5SimCards::Profile(preset, serial)), 0) << cards.bus.error;
    }
    void TearDown() override {
        CHXR5VirtualDeviceFiles::SetFolders("", "");
        HXR5DevicePort::SetDefault(nullptr);
    }

    static std::string Self(const CHXR5DriverInterface& object) {
        return HXR5Hex(reinterpret_cast<uintptr_t>(&object), 16) + "::CHXR5DriverInterface::";
    }
    int Reported(const std::string& text) const { return catcher.Ready() ? catcher.Count(text) : 1; }

    ZOKReportCatcher catcher;
    CHXR5SimCards cards;
    TestTempDir vdevs;
    TestTempDir plugins;
};

}  // namespace

TEST_F(SpecificationOpenTest, EachLocalFormOpensTheCardItNames) {
    const std::string wqi = HXR5DeviceIDToString(DEVICE_ID_TIBUWQI, false);
    const std::string ip = HXR5DeviceIDToString(DEVICE_ID_TIBUIP_25G, false);
    struct Case {
        std::string specification;
        int index;  // -1: refused
    };
    const Case cases[] = {
        {"CD654321", 2},
        {"AB123456", 1},
        {wqi, 1},  // the first card of that model
        {ip, 0},
        {"0x10266400", 1},  // the first card with that device ID
        {"2", 2},
        {"hxr5local://2", 2},
        {"hxr5local://CD654321?verbose", 2},
        {"ZZ999999", -1},
        {"5", -1},
        {"0x10518400", -1},
    };
    for (const Case& c : cases) {
        CHXR5Card card;
        EXPECT_EQ(card.Open(c.specification), c.index >= 0) << c.specification;
        EXPECT_EQ(card.IsOpen(), c.index >= 0) << c.specification;
        if (c.index >= 0) {
            EXPECT_EQ(card.GetIndexNumber(), c.index) << c.specification;
            std::string serial;
            card.GetSerialNumberString(serial);
            EXPECT_EQ(serial, std::vector<std::string>({"MB000001", "AB123456", "CD654321"})[c.index])
                << c.specification;
        }
    }
    // The reports of refused specifications (the cases above may have made
    // some at the same object address: only new ones count).
    struct Refusal {
        const char* specification;
        std::string report;  // after the object's prefix
    };
    const Refusal refusals[] = {
        {"ZZ999999", "Open: Failed to open local device serial 'ZZ999999'"},
        {"hxr5local://70000", "Open: Bad device specification 'hxr5local://70000': Index number above 65535"},
        {"ab_cdefg", "Open: Bad device specification 'ab_cdefg': Illegal serial number character '_' (0x5F)"},
    };
    for (const Refusal& r : refusals) {
        CHXR5Card card;
        ASSERT_TRUE(card.Open("1"));
        const int before = catcher.Count(Self(card) + r.report);
        EXPECT_FALSE(card.Open(r.specification)) << r.specification;
        EXPECT_FALSE(card.IsOpen()) << r.specification;
        if (catcher.Ready()) {
            EXPECT_EQ(catcher.Count(Self(card) + r.report), before + 1) << r.specification;
        }
    }
}

TEST_F(SpecificationOpenTest, VirtualDevicesOpenByTheirURLWithTheirOwnIndex) {
    vdevs.write("alias.vdev", R"({"urlspec": "hxr5local://CD654321", "name": "Alias"})");
    HXR5PluginTestFolder pluginFolder;
    const bool remote = pluginFolder.Ready() && pluginFolder.Install("zoktestplugin", "zokrpc");
    if (remote)
        plugins.write("studio.vdev", R"({"plugin": "zokrpc", "host": "studio", "name": "Studio"})");

    CHXR5DeviceScanner::ScanHardware();
    ASSERT_EQ(CHXR5DeviceScanner::GetNumDevices(), remote ? 5u : 4u);
    HXR5DeviceInfo alias;
    ASSERT_TRUE(CHXR5DeviceScanner::GetDeviceInfoAtIndex(3, alias, false));
    EXPECT_TRUE(alias.isVirtual);
    EXPECT_EQ(alias.displayName, "Alias - 3");

    CHXR5Card card;
    ASSERT_TRUE(card.Open(uint16_t(3)));
    EXPECT_EQ(card.GetIndexNumber(), 3);
    EXPECT_EQ(card.GetDeviceID(), DEVICE_ID_TIBUWQI);
    EXPECT_EQ(CHXR5DriverInterface::VirtualDeviceNesting(), 0u);
    CHXR5Card byName;
    ASSERT_TRUE(CHXR5DeviceScanner::FindDeviceByName("alias", byName));
    EXPECT_EQ(byName.GetIndexNumber(), 3);

    if (!remote)
        GTEST_SKIP() << "the test PKI is missing: the plug-in device was not tried";
    HXR5DeviceInfo studio;
    ASSERT_TRUE(CHXR5DeviceScanner::GetDeviceInfoAtIndex(4, studio, false));
    EXPECT_EQ(studio.url, "zokrpc://studio/?displayname=Studio%20-%204");
    CHXR5Card device;
    ASSERT_TRUE(CHXR5DeviceScanner::GetDeviceAtIndex(4, device));
    EXPECT_TRUE(device.IsRemote());
    EXPECT_EQ(device.GetIndexNumber(), 4);
    EXPECT_EQ(device.GetRemoteText(), "test device at 'studio'");
}

TEST_F(SpecificationOpenTest, AVirtualDeviceLeadingBackToItsOwnIndexStopsAfter32Opens) {
    vdevs.write("loop.vdev", R"({"urlspec": "hxr5local://3"})");
    CHXR5DeviceScanner::ScanHardware();
    CHXR5Card card;
    EXPECT_FALSE(card.Open(uint16_t(3)));
    EXPECT_FALSE(card.IsOpen());
    EXPECT_EQ(CHXR5DriverInterface::VirtualDeviceNesting(), 0u);
    EXPECT_EQ(Reported(Self(card) + "Open: Failed: 32 '.vdev' bounces -- limit exceeded"), 1);
    // An index with neither a card nor a record fails without a report.
    const size_t before = catcher.Ready() ? catcher.Reports().size() : 0;
    EXPECT_FALSE(card.Open(uint16_t(4)));
    EXPECT_EQ(catcher.Ready() ? catcher.Reports().size() : 0, before);
}

// The nesting is counted per thread: chains opened on two threads at once each
// go the whole 32 opens deep before they stop.
TEST_F(SpecificationOpenTest, EachThreadCountsItsOwnNesting) {
    vdevs.write("loop.vdev", R"({"urlspec": "hxr5local://3"})");
    CHXR5DeviceScanner::ScanHardware();
    constexpr int kChainsPerThread = 8;
    std::atomic<int> wrong{0};
    std::latch start(2);
    auto chains = [&] {
        start.arrive_and_wait();
        for (int i = 0; i < kChainsPerThread; ++i) {
            CHXR5Card card;
            if (card.Open(uint16_t(3)) || CHXR5DriverInterface::VirtualDeviceNesting() != 0)
                ++wrong;
        }
    };
    std::thread first(chains), second(chains);
    first.join();
    second.join();
    EXPECT_EQ(wrong.load(), 0);
    if (!catcher.Ready())
        return;
    int bounces = 0, nestedFailures = 0;
    for (const auto& r : catcher.Reports()) {
        bounces += r.text.find("::Open: Failed: 32 '.vdev' bounces -- limit exceeded") != std::string::npos;
        nestedFailures += r.text.find("::Open: Failed to open local device 3 query '?vdevfpath=") != std::string::npos;
    }
    EXPECT_EQ(bounces, 2 * kChainsPerThread);
    EXPECT_EQ(nestedFailures, 2 * kChainsPerThread * 32);
}
