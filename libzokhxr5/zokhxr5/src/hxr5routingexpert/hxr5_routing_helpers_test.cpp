/*
 * Checks the routing helpers against fixed crosspoint and widget numbers, mostly through tables of
 * cases run in a loop. Devices are not named but searched for by the widgets and features a case
 * needs, so the tests follow the device tables. Results are filled with unrelated values before
 * many calls, which shows that a helper clears or overwrites them even when it fails. The
 * select-register tests use the small FixtureLanes map as their lookup, while the route-ROM tests
 * depend on which outputs the expert knows.
 */
#include "hxr5_routing_helpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <utility>
#include <vector>

#include "hxr5_device_features.h"
#include "hxr5_device_value_tables.h"
#include "hxr5_types_test_support.h"

namespace {

// The first known device that fits, DEVICE_ID_NOTFOUND when none does.
HXR5DeviceID FindDevice(const std::function<bool(HXR5DeviceID)>& fits) {
    // Table order decides which device is taken when several fit, so a predicate must state every
    // property its test relies on.
    for (size_t i = 0; i < kHXR5NumKnownDeviceIDs; ++i)
        if (fits(kHXR5KnownDeviceIDs[i]))
            return kHXR5KnownDeviceIDs[i];
    return DEVICE_ID_NOTFOUND;
}

bool Has(HXR5DeviceID device, HXR5WidgetID widget) { return HXR5DeviceSupportsWidget(device, widget); }

TEST(RoutingHelpers, ExpertWrappers) {
    // The stale entry must be gone after the call, as the exact comparison below shows.
    HXR5InputCrosspointSet inputs = {HXR5_XptOEInput};
    EXPECT_TRUE(GetWidgetInputs(HXR5_WgtHDMIOut1v2, inputs));
    EXPECT_EQ(inputs, (HXR5InputCrosspointSet{In(100), In(101), In(102), In(103)}));
    // An SDI input widget only produces signals. Having no inputs gives false, and the four
    // entries of the call before must not survive.
    EXPECT_FALSE(GetWidgetInputs(HXR5_WgtSDIIn1, inputs));
    EXPECT_TRUE(inputs.empty());

    HXR5OutputCrosspointSet outputs = {HXR5_XptBlack};
    EXPECT_TRUE(GetWidgetOutputs(HXR5_WgtFrameBuffer1, outputs));
    // One widget can produce several outputs; all four belong to frame buffer 1.
    EXPECT_EQ(outputs, (HXR5OutputCrosspointSet{Out(8), Out(112), Out(136), Out(240)}));
    EXPECT_FALSE(GetWidgetOutputs(HXR5_WgtDualLinkIn1, outputs));
    EXPECT_TRUE(outputs.empty());

    EXPECT_EQ(GetWidgetType(HXR5_WgtHDMIOut1v6), 34u);
    // The invalid widget has no row in the widget table, so its type is the invalid one.
    EXPECT_EQ(GetWidgetType(HXR5_WIDGET_INVALID), HXR5_WgtType_Invalid);
    EXPECT_EQ(GetWidgetOfTypeOnChannel(HXR5_WgtType_HDMIOutV6, HXR5_CHANNEL3), HXR5_WgtHDMIOut3v6);
    // No widget pairs this type with channel 2, which must give the invalid widget and not one
    // from another channel.
    EXPECT_EQ(GetWidgetOfTypeOnChannel(HXR5_WgtType_UpDownConverter, HXR5_CHANNEL2), HXR5_WIDGET_INVALID);
}

TEST(RoutingHelpers, WidgetOfOutputPerDevice) {
    // Has widget 114 but none of the first three HDMI input 1 forms, so the search must pass over
    // lower-numbered producers of output 23.
    const HXR5DeviceID only114 = FindDevice([](HXR5DeviceID d) {
        return Has(d, HXR5_WgtHDMIIn1v4) && !Has(d, HXR5_WgtHDMIIn1) && !Has(d, HXR5_WgtHDMIIn1v2) &&
               !Has(d, HXR5_WgtHDMIIn1v3);
    });
    // Has none of the five producers of output 23, so the output is known but no candidate fits
    // the device.
    const HXR5DeviceID noHDMIIn = FindDevice([](HXR5DeviceID d) {
        for (uint32_t w : {34u, 58u, 92u, 114u, 128u})
            if (Has(d, static_cast<HXR5WidgetID>(w)))
                return false;
        return true;
    });
    // Without such devices the cases would run with DEVICE_ID_NOTFOUND, which means any device,
    // and would test something else.
    ASSERT_NE(only114, DEVICE_ID_NOTFOUND);
    ASSERT_NE(noHDMIIn, DEVICE_ID_NOTFOUND);

    const struct {
        uint32_t output;
        HXR5DeviceID device;
        bool found;
        // Expected number of the widget; 129 is HXR5_WIDGET_INVALID.
        uint32_t widget;
    } cases[] = {
        {23, DEVICE_ID_NOTFOUND, true, 34},  // HDMI input 1 on any device: the lowest of 34, 58, 92, 114, 128
        {23, only114, true, 114},
        {23, noHDMIIn, false, 129},
        {8, DEVICE_ID_NOTFOUND, true, 0},
        {1, DEVICE_ID_NOTFOUND, true, 10},  // SDI input 1 before its 3G and 12G forms
        {0, DEVICE_ID_NOTFOUND, false, 129},
        {4, DEVICE_ID_NOTFOUND, false, 129},
        {255, DEVICE_ID_NOTFOUND, false, 129},
        {23, HXR5DeviceID(0), false, 129},  // unknown device
    };
    for (const auto& c : cases) {
        // Starts as a valid widget, so a failed search has to overwrite it to pass.
        HXR5WidgetID widget = HXR5_WgtCSC1;
        EXPECT_EQ(GetWidgetOfOutputXpt(Out(c.output), widget, c.device), c.found)
            << c.output << " on " << std::hex << c.device;
        EXPECT_EQ(widget, c.widget) << c.output << " on " << std::hex << c.device;
    }
}

TEST(RoutingHelpers, DeviceWidgetsAndInputs) {
    // The set starts with an entry so that the unknown device is seen to empty it.
    HXR5WidgetSet widgets = {HXR5_WgtCSC1};
    EXPECT_FALSE(GetWidgetsOfDevice(HXR5DeviceID(0), widgets));
    EXPECT_TRUE(widgets.empty());
    HXR5InputCrosspointSet inputs = {HXR5_XptOEInput};
    // DEVICE_ID_NOTFOUND is no wildcard here, unlike in GetWidgetOfOutputXpt: it supports no
    // widgets, so the call fails.
    EXPECT_FALSE(GetDeviceInputXpts(DEVICE_ID_NOTFOUND, inputs));
    EXPECT_TRUE(inputs.empty());

    // Frame buffers 1 and 2, with and without the features that show their second inputs.
    auto hasBoth = [](HXR5DeviceID d) { return Has(d, HXR5_WgtFrameBuffer1) && Has(d, HXR5_WgtFrameBuffer2); };
    // The SDI output is asked for as well, because the check further down needs a "DS2" input that
    // does not belong to a frame buffer.
    const HXR5DeviceID plain = FindDevice([&](HXR5DeviceID d) {
        return hasBoth(d) && !HXR5DeviceFeatureTsiMux(d) && !HXR5DeviceFeatureQuadQuadMode(d) &&
               Has(d, HXR5_Wgt3GSDIOut1);
    });
    const HXR5DeviceID tsi = FindDevice([&](HXR5DeviceID d) { return hasBoth(d) && HXR5DeviceFeatureTsiMux(d); });
    // TsiMux is ruled out so that quad-quad mode alone is seen to keep the second inputs.
    const HXR5DeviceID quadQuad = FindDevice(
        [&](HXR5DeviceID d) { return hasBoth(d) && HXR5DeviceFeatureQuadQuadMode(d) && !HXR5DeviceFeatureTsiMux(d); });
    ASSERT_NE(plain, DEVICE_ID_NOTFOUND);
    ASSERT_NE(tsi, DEVICE_ID_NOTFOUND);
    ASSERT_NE(quadQuad, DEVICE_ID_NOTFOUND);

    // These widgets of the plain device are used again in the ownership loop at the end, so the
    // set must not be refilled in between.
    ASSERT_TRUE(GetWidgetsOfDevice(plain, widgets));
    EXPECT_TRUE(widgets.count(HXR5_WgtFrameBuffer1) && widgets.count(HXR5_WgtFrameBuffer2));
    const struct {
        HXR5DeviceID device;
        bool secondInputs;
    } cases[] = {{plain, false}, {tsi, true}, {quadQuad, true}};
    for (const auto& c : cases) {
        ASSERT_TRUE(GetDeviceInputXpts(c.device, inputs)) << std::hex << c.device;
        EXPECT_TRUE(inputs.count(HXR5_XptFrameBuffer1Input) && inputs.count(HXR5_XptFrameBuffer2Input));
        // A set counts 0 or 1, which compares directly with the bool: present exactly when the
        // device shows second inputs.
        EXPECT_EQ(inputs.count(HXR5_XptFrameBuffer1DS2Input), c.secondInputs) << std::hex << c.device;
        EXPECT_EQ(inputs.count(HXR5_XptFrameBuffer2DS2Input), c.secondInputs) << std::hex << c.device;
    }
    // Only the frame buffers lose their "DS2" inputs.
    ASSERT_TRUE(GetDeviceInputXpts(plain, inputs));
    EXPECT_TRUE(inputs.count(HXR5_XptSDIOut1InputDS2));
    // Every input belongs to a widget of the device.
    for (HXR5InputCrosspointID input : inputs) {
        bool owned = false;
        for (HXR5WidgetID widget : widgets) {
            HXR5InputCrosspointSet own;
            GetWidgetInputs(widget, own);
            // One owner is enough; the same input may belong to several widgets of the device.
            owned |= own.count(input) != 0;
        }
        EXPECT_TRUE(owned) << input;
    }
}

TEST(RoutingHelpers, RouteROMRegisterDecoding) {
    // Input and outputs follow from the register number. Register 4094 is 1022 past the first:
    // 1022 >> 2 = 255 is the input, the remainder 2 starts its bits at output 64, and bit 2 gives
    // 66 and 194. Registers 3071 and 4096 lie just outside the range on either side.
    const struct {
        uint32_t reg;
        uint32_t value;
        bool result;
        // Signed, because a rejected register gives the invalid input, -1.
        int32_t input;
        std::vector<uint32_t> outputs;
    } cases[] = {
        // bit 0 stands for 0 and 128 (neither known), bit 8 for 8 and 136 (both known)
        {3248, 0x00000101, true, 44, {8, 136}},
        // bit 0 of the second register: 32 and 160, and no widget produces 160
        {3073, 0x00000001, true, 0, {32}},
        {3072, 0x00000000, true, 0, {}},
        // every bit of the fourth register of input 0: 96..127 and 224..255, where known
        {3075, 0xFFFFFFFF, true, 0, {98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110,
                                     111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123,
                                     124, 125, 224, 225, 232, 233, 234, 235, 236, 237, 238, 239, 240,
                                     241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253}},
        {3599, 0x80000000, true, 131, {}},     // 127 and 255: neither known
        {4095, 0x00000001, true, 255, {224}},  // 96 is not known
        {4094, 0x00000004, true, 255, {66, 194}},
        {3071, 0xFFFFFFFF, false, -1, {}},
        {4096, 0xFFFFFFFF, false, -1, {}},
        {0, 0, false, -1, {}},
    };
    for (const auto& c : cases) {
        HXR5InputCrosspointID input = HXR5_XptOEInput;
        // Output 1 is in none of the expected lists: without append it must go, even when the
        // register is rejected.
        HXR5OutputCrosspointSet outputs = {Out(1)};
        EXPECT_EQ(GetRouteROMInfoFromReg(c.reg, c.value, input, outputs), c.result) << c.reg;
        EXPECT_EQ(input, c.input) << c.reg;
        HXR5OutputCrosspointSet expected;
        for (uint32_t x : c.outputs)
            expected.insert(Out(x));
        EXPECT_EQ(outputs, expected) << c.reg;
    }

    // With append the outputs of earlier registers stay.
    HXR5InputCrosspointID input;
    HXR5OutputCrosspointSet outputs = {Out(1)};
    // Bit 8 alone adds 8 and 136 to the output 1 already there.
    EXPECT_TRUE(GetRouteROMInfoFromReg(3248, 0x100, input, outputs, true));
    EXPECT_EQ(outputs, (HXR5OutputCrosspointSet{Out(1), Out(8), Out(136)}));
    // A rejected register must not clear the set either when append is asked for; the three
    // outputs remain.
    EXPECT_FALSE(GetRouteROMInfoFromReg(5000, 0x100, input, outputs, true));
    EXPECT_EQ(outputs.size(), 3u);
}

// A few rows of the crosspoint-select map: register 137 drives inputs 0, 131,
// 130 and 76 in lanes 0..3, register 141 inputs 123, 122, 100 and 126; input
// 42 has no select register.
bool FixtureLanes(HXR5InputCrosspointID input, uint32_t& regNum, uint32_t& lane) {
    const struct {
        int32_t input;
        uint32_t regNum;
        uint32_t lane;
    } rows[] = {
        {0, 137, 0},   {131, 137, 1}, {130, 137, 2}, {76, 137, 3},
        {123, 141, 0}, {122, 141, 1}, {100, 141, 2}, {126, 141, 3},
    };
    // A miss leaves both values at 0xFFFFFFFF, the same start values the helpers use before a
    // lookup.
    regNum = lane = 0xFFFFFFFF;
    for (const auto& row : rows) {
        if (row.input == input) {
            regNum = row.regNum;
            lane = row.lane;
            return true;
        }
    }
    return false;
}

TEST(RoutingHelpers, SelectRegistersForInputs) {
    HXR5RegisterInfoList registers = {HXR5RegisterInfo(1)};
    // Inputs 0 and 131 share register 137, and 100 and 126 share 141, so four mapped inputs give
    // two records. Input 42 adds none.
    EXPECT_TRUE(InputXptsToSelectRegisterInfos({In(100), In(0), In(42), In(131), In(126)}, registers, FixtureLanes));
    EXPECT_EQ(registers,
              (HXR5RegisterInfoList{HXR5RegisterInfo(137, 0, 0xFFFFFFFF, 0), HXR5RegisterInfo(141, 0, 0xFFFFFFFF, 0)}));
    // No register to read is still a success, with an empty list that replaces the two records
    // from before.
    EXPECT_TRUE(InputXptsToSelectRegisterInfos({In(42)}, registers, FixtureLanes));
    EXPECT_TRUE(registers.empty());
}

TEST(RoutingHelpers, SelectRegistersToConnections) {
    typedef std::vector<std::pair<int32_t, uint32_t>> Pairs;
    // The value 0x08FF0A05 for register 141 reads from the lowest byte up: 5 for input 123 in lane
    // 0, 10 for 122, 255 for 100 and 8 for 126. In the case of the incomplete record, input 0 is
    // handled before input 100, so its connection is kept although the result is false.
    const struct {
        const char* what;
        HXR5InputCrosspointSet inputs;
        HXR5RegisterInfoList registers;
        bool result;
        Pairs connections;
    } cases[] = {
        {"lane 2 holding output 5", {In(100)}, {HXR5RegisterInfo(141, 0x00050000)}, true, {{100, 5}}},
        {"lane 2 holding nothing", {In(100)}, {HXR5RegisterInfo(141, 0x0000FFFF)}, true, {}},
        {"every lane its own byte",
         {In(123), In(122), In(100), In(126)},
         {HXR5RegisterInfo(141, 0x08FF0A05)},
         true,
         {{100, 255}, {122, 10}, {123, 5}, {126, 8}}},
        {"inputs whose register was not read, or that have none, are left out",
         {In(0), In(42), In(100)},
         {HXR5RegisterInfo(137, 0x01010101)},
         true,
         {{0, 1}}},
        {"the first record of a register counts",
         {In(0)},
         {HXR5RegisterInfo(137, 0x02), HXR5RegisterInfo(137, 0x03)},
         true,
         {{0, 2}}},
        {"a record not read whole stops the decoding",
         {In(0), In(100), In(126)},
         {HXR5RegisterInfo(137, 0x08), HXR5RegisterInfo(141, 0x05000000, 0xFF000000, 24)},
         false,
         {{0, 8}}},
        {"a shifted record too", {In(100)}, {HXR5RegisterInfo(141, 0x00050000, 0xFFFFFFFF, 8)}, false, {}},
    };
    for (const auto& c : cases) {
        // The entry for input 5 is in no expected list, so it shows that the map is cleared on
        // failure as well as on success.
        HXR5ConnectionMap connections = {{In(5), Out(5)}};
        EXPECT_EQ(SelectRegisterInfosToConnections(c.inputs, c.registers, connections, FixtureLanes), c.result)
            << c.what;
        Pairs got;
        // The map is walked in ascending input order, so the expected pairs are listed that way
        // and not by lane.
        for (const auto& [input, output] : connections)
            got.emplace_back(input, output);
        EXPECT_EQ(got, c.connections) << c.what;
    }
}

TEST(RoutingHelpers, RouteROMList) {
    HXR5RegisterInfoList registers = {HXR5RegisterInfo(1)};
    EXPECT_TRUE(ListRouteROMRegisters(registers));
    // Four registers for each of 256 inputs. An assertion, since the loop below is only meaningful
    // for the full list.
    ASSERT_EQ(registers.size(), 1024u);
    for (size_t i = 0; i < registers.size(); ++i)
        ASSERT_EQ(registers[i], HXR5RegisterInfo(3072 + i, 0, 0xFFFFFFFF, 0)) << i;
}

TEST(RoutingHelpers, RouteROMToConnections) {
    typedef std::vector<std::pair<int32_t, uint32_t>> Pairs;
    // Pairs are ordered by input first and by insertion within an input. In the first case
    // register 3249 precedes 3248 in the list, so input 44 gets 32 before 8 and 136, while input 0
    // comes first although its register is last.
    const struct {
        const char* what;
        HXR5RegisterInfoList registers;
        bool result;
        Pairs connections;
    } cases[] = {
        {"register by register in list order, ascending within one",
         {HXR5RegisterInfo(3249, 0x1), HXR5RegisterInfo(3248, 0x101), HXR5RegisterInfo(3072, 0x100)},
         true,
         {{0, 8}, {0, 136}, {44, 32}, {44, 8}, {44, 136}}},
        {"registers outside the route ROM are ignored",
         {HXR5RegisterInfo(136, 0xFFFFFFFF), HXR5RegisterInfo(3073, 0x1), HXR5RegisterInfo(4096, 0xFFFFFFFF)},
         true,
         {{0, 32}}},
        {"a repeated register adds its outputs again",
         {HXR5RegisterInfo(3073, 0x1), HXR5RegisterInfo(3073, 0x1)},
         true,
         {{0, 32}, {0, 32}}},
        {"nothing known granted", {HXR5RegisterInfo(3072, 0x1), HXR5RegisterInfo(3073, 0x0)}, false, {}},
        {"only other registers", {HXR5RegisterInfo(100, 0xFFFFFFFF)}, false, {}},
        {"empty list", {}, false, {}},
    };
    for (const auto& c : cases) {
        // Cleared in each case, also for the empty list, which returns before any register is
        // looked at.
        HXR5ConnectionMultimap connections = {{In(5), Out(5)}};
        EXPECT_EQ(RouteROMRegistersToConnections(c.registers, connections), c.result) << c.what;
        Pairs got;
        for (const auto& [input, output] : connections)
            got.emplace_back(input, output);
        EXPECT_EQ(got, c.connections) << c.what;
    }

    // A whole ROM read back: every connection is one its register's bits grant.
    HXR5RegisterInfoList rom;
    ListRouteROMRegisters(rom);
    // Setting all bits makes every register grant all it can: 4 registers * 32 bits * 2 outputs is
    // 256 numbers per input, of which only the known ones remain.
    for (HXR5RegisterInfo& info : rom)
        info.fRegValue = 0xFFFFFFFF;
    HXR5ConnectionMultimap all;
    ASSERT_TRUE(RouteROMRegistersToConnections(rom, all));
    // 256 inputs, each granted every one of the 173 known outputs.
    EXPECT_EQ(all.size(), 256u * 173u);
}

TEST(RoutingHelpers, Printers) {
    const struct {
        // A function per case, because the printed values have different types.
        std::function<void(std::ostream&)> print;
        const char* text;
    } cases[] = {
        {[](std::ostream& o) {
             o << HXR5Connection{HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1YUV};
         },
         "HXR5_XptSDIOut1Input <== HXR5_XptFrameBuffer1YUV"},
        {[](std::ostream& o) {
             o << HXR5InputCrosspointSet{HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1Input};
         },
         "HXR5_XptFrameBuffer1Input, HXR5_XptSDIOut1Input"},
        {[](std::ostream& o) { o << HXR5InputCrosspointSet{}; }, ""},
        {[](std::ostream& o) {
             o << HXR5WidgetSet{HXR5_WgtCSC1, HXR5_WgtFrameBuffer1, HXR5_WgtFrameSync1};
         },
         "FB1,CSC1,FS1"},
        {[](std::ostream& o) { o << HXR5WidgetSet{}; }, ""},
    };
    // The sets print in ascending enumerator order and not as written in the case: FS1 is given
    // before nothing else yet ends last, and FB1 moves ahead of CSC1. Widgets are joined by a bare
    // comma, inputs by a comma and a blank, and an empty set prints nothing.
    for (const auto& c : cases) {
        std::ostringstream out;
        c.print(out);
        EXPECT_EQ(out.str(), c.text);
    }
}

}  // namespace
