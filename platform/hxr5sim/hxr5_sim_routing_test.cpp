// The routing registers of a simulated card: the route ROM a device gets from
// its widgets (read-only, announced in register 67), a card made without one,
// and select registers whose lanes keep what was written while the lanes no
// input uses stay 0.
#include "hxr5_sim_routing.h"

#include <gtest/gtest.h>

#include "hxr5_sim_test_support.h"

namespace {

constexpr uint32_t kTibu4 = 0x10518400;

std::shared_ptr<HXR5SimCard> AddCard(HXR5SimTestBus& bus, uint32_t deviceID, bool routeROM = true) {
    HXR5SimProfile::Options options;
    options.preset = std::to_string(deviceID);
    options.routeROM = routeROM;
    const int slot = bus.Add(options);
    EXPECT_GE(slot, 0) << bus.error;
    return slot < 0 ? nullptr : bus.Card(static_cast<uint32_t>(slot));
}

uint32_t Read(HXR5SimCard& card, uint32_t number) {
    uint32_t value = 0;
    EXPECT_EQ(card.ReadRegister(number, value), 0u) << "register " << number;
    return value;
}

// Input 44 (SDI output 1) is described by registers 3248..3251; bit i of
// 3248 + k stands for outputs 32k + i and 32k + i + 128.
TEST(HXR5SimRoutingTest, RouteROMGrantsTheOutputsOfTheDevicesWidgets) {
    const std::vector<uint32_t> rom = HXR5SimRouting::RouteROM(kTibu4);
    ASSERT_EQ(rom.size(), 1024u);
    const uint32_t sdiOut1 = (3248 - 3072);
    struct Case {
        const char* what;
        uint32_t output;
        bool granted;
    };
    const Case cases[] = {
        {"frame buffer 1 (8, with 136)", 8, true},
        {"CSC 1 video (5)", 5, true},
        {"SDI input 1 (1)", 1, true},
        {"LUT 5 (171 with 43)", 171, true},
        {"test pattern: no such widget (29)", 29, false},
        {"HDMI input: no such widget (23)", 23, false},
        {"black (0)", 0, false},
    };
    for (const Case& c : cases) {
        const uint32_t pair = c.output & 0x7F;
        EXPECT_EQ((rom[sdiOut1 + pair / 32] >> (pair % 32)) & 1, c.granted ? 1u : 0u) << c.what;
    }
    // Input 117 (3D LUT) belongs to no widget of this device: no outputs at all.
    for (uint32_t k = 0; k < 4; ++k)
        EXPECT_EQ(rom[4 * 117 + k], 0u);
}

TEST(HXR5SimRoutingTest, CardCarriesItsRouteROMReadOnly) {
    HXR5SimTestBus bus;
    std::shared_ptr<HXR5SimCard> card = AddCard(bus, kTibu4);
    ASSERT_TRUE(card);
    const std::vector<uint32_t> rom = HXR5SimRouting::RouteROM(kTibu4);
    EXPECT_EQ(Read(*card, 67) & 1, 1u) << "the flag that announces the ROM";
    for (uint32_t r : {3072u, 3248u, 3249u, 4095u}) {
        EXPECT_EQ(Read(*card, r), rom[r - 3072]) << r;
        EXPECT_EQ(card->WriteRegister(r, ~rom[r - 3072]), 0u);
        EXPECT_EQ(Read(*card, r), rom[r - 3072]) << "read-only " << r;
    }
    EXPECT_EQ(card->WriteRegister(67, 0), 0u);
    EXPECT_EQ(Read(*card, 67) & 1, 1u) << "the flag stays";
    EXPECT_EQ(card->WriteRegister(67, 0x2), 0u);
    EXPECT_EQ(Read(*card, 67), 0x3u) << "the other bits of 67 are plain";

    std::shared_ptr<HXR5SimCard> bare = AddCard(bus, kTibu4, false);
    ASSERT_TRUE(bare);
    EXPECT_EQ(Read(*bare, 67) & 1, 0u);
    EXPECT_EQ(Read(*bare, 3248), 0u);
}

TEST(HXR5SimRoutingTest, SelectLanesKeepWhatWasWritten) {
    HXR5SimTestBus bus;
    std::shared_ptr<HXR5SimCard> card = AddCard(bus, kTibu4);
    ASSERT_TRUE(card);
    // kRegXptSelectGroup1 (136): lanes of inputs 32, 16, 128, 127.
    EXPECT_EQ(card->WriteRegister(136, 0x04030201), 0u);
    EXPECT_EQ(card->WriteRegister(136, 0x99, 0x00FF0000, 16), 0u);
    EXPECT_EQ(Read(*card, 136), 0x04990201u) << "one lane written, three kept";
    // kRegXptSelectGroup7 (163): inputs 124 and 77 in lanes 0 and 2; lanes 1 and 3 unused.
    EXPECT_EQ(card->WriteRegister(163, 0xFFFFFFFF), 0u);
    EXPECT_EQ(Read(*card, 163), 0x00FF00FFu);
}

}  // namespace
