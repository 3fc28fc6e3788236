/*
 * Exercises the process-wide register expert through its public queries: names, decoded values,
 * classes and crosspoint lookups. The tests share one lazily built database, so several of them
 * check that the build count is still one after their queries. Two tests cover decoders that query
 * the expert again from inside a running query, which has to work on the same thread without
 * blocking.
 */
#include "register_expert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

#include "register_decoders_global.h"

namespace {

// Run as the first test of its process (as ctest runs every test), this is
// the first query of the process.
TEST(RegisterExpert, ManyFirstQueriesAtOnceBuildOneDatabase) {
    // The latch holds the threads back until all 12 have arrived, so that their first queries
    // compete to build the database.
    constexpr int kThreads = 12;
    std::latch start(kThreads);
    std::vector<std::string> names(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // only its own element of the presized vector, so the writes need no lock.
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            names[i] = RegisterExpert::GetRegisterName(static_cast<uint32_t>(i));
        });
    }
    // Joining first makes the names written by the threads visible here and ends their queries
    // before the counts are read.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(RegisterExpert::InstancesBuilt(), 1);
    EXPECT_EQ(RegisterExpert::InstancesAlive(), 1);
    EXPECT_EQ(names[0], "kRegGlobalControl");
    EXPECT_EQ(names[11], "kRegMixer1Coefficient");
}

TEST(RegisterExpert, Names) {
    // 65535 is the last number printed with four hex digits and 65536 the first with eight.
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "kRegGlobalControl"},      {5, "kRegCh2Control"},          {136, "kRegXptSelectGroup1"},
        {188, "kRegSDIIn1VPIDA"},      {511, "kRegReserved511"},       {262176, "kRegIDSwitch"},
        {262145, "kRegPWMFanControl"}, {262177, "kRegPWMFanStatus"},   {65535, "Reg 0xFFFF"},
        {65536, "Reg 0x00010000"},     {0xFFFFFFFF, "Reg 0xFFFFFFFF"},
    };
    for (const auto& [number, name] : cases)
        EXPECT_EQ(RegisterExpert::GetRegisterName(number), name) << number;
}

TEST(RegisterExpert, ValueTextsAndClasses) {
    // The expert is given the default device and the direct call device 0, so the match also
    // requires that the text does not depend on the device.
    for (uint32_t value : {0u, 0x00400001u, 0xFFFFFFFFu})
        EXPECT_EQ(RegisterExpert::GetRegisterValueText(0, value), DecodeGlobalControlReg(0, value, HXR5DeviceID(0)));
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(2, 0xFFFFFFFF), "");  // base decoder
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(70000, 1), "");       // no decoder
    EXPECT_TRUE(RegisterExpert::IsRegisterOfClass(188, "kRegClass_ReadOnly"));
    // Register 188 holds an input VPID and 234 an output VPID; both are in the VPID class, but
    // only the input one is read-only.
    EXPECT_FALSE(RegisterExpert::IsRegisterOfClass(234, "kRegClass_ReadOnly"));
    EXPECT_TRUE(RegisterExpert::RegistersOfClass("").empty());
    // Class names are case-sensitive, and an unknown one gives an empty set, not an error.
    EXPECT_TRUE(RegisterExpert::RegistersOfClass("kregclass_readonly").empty());
    const std::set<uint32_t> channel2 = RegisterExpert::RegistersOfClass("kRegClass_Channel2");
    for (uint32_t reg : {236u, 237u, 238u, 239u, 5u, 377u})
        EXPECT_EQ(channel2.count(reg), 1u) << reg;
    const std::set<uint32_t> vpid = RegisterExpert::RegistersOfClass("kRegClass_VPID");
    for (uint32_t reg : {188u, 189u, 234u, 235u, 430u, 431u, 432u, 433u})
        EXPECT_EQ(vpid.count(reg), 1u) << reg;
    EXPECT_EQ(RegisterExpert::InstancesBuilt(), 1);
}

TEST(RegisterExpert, CrosspointSelectLookups) {
    struct Case {
        int32_t input;
        bool found;
        uint32_t reg;
        uint32_t lane;
    };
    const Case cases[] = {
        {100, true, 141, 2},
        {0, true, 137, 0},
        {131, true, 137, 1},
        {40, true, 174, 0},
        {42, false, 0xFFFFFFFF, 0xFFFFFFFF},
        {-1, false, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    // Both results start at 7, so a failed lookup passes only if it really overwrites them with
    // 0xFFFFFFFF. A found one gives register and lane: input 100 is register 141, lane 2.
    for (const Case& c : cases) {
        uint32_t reg = 7;
        uint32_t lane = 7;
        EXPECT_EQ(GetCrosspointSelectGroupRegisterInfo(HXR5InputCrosspointID(c.input), reg, lane), c.found) << c.input;
        EXPECT_EQ(reg, c.reg) << c.input;
        EXPECT_EQ(lane, c.lane) << c.input;
    }
    // The reverse lookup answers with the invalid crosspoint both for an unused lane of a select
    // register (163, lane 1) and for a register that selects nothing (3072, in the route ROM).
    EXPECT_EQ(RegisterExpert::GetInputXptForRegisterLane(163, 1), HXR5_INPUT_CROSSPOINT_INVALID);
    EXPECT_EQ(RegisterExpert::GetInputXptForRegisterLane(136, 3), 127);
    EXPECT_EQ(RegisterExpert::GetInputXptForRegisterLane(3072, 0), HXR5_INPUT_CROSSPOINT_INVALID);
    EXPECT_EQ(RegisterExpert::RegistersOfClass("kRegClass_Routing").size(), 35u);
    EXPECT_EQ(RegisterExpert::GetRegisterName(3072), "kRegXptValidFrameBuffer1Input0");
    EXPECT_EQ(RegisterExpert::GetRegisterName(3600), "kRegXptValue0E10");
    EXPECT_EQ(RegisterExpert::GetRegisterName(136), "kRegXptSelectGroup1");
}

// The ready-register decoder asks the expert for a name while the expert runs it.
TEST(RegisterExpert, ADecoderAsksTheExpertForANameWhileItDecodes) {
    // The register's value is itself a register number, and its name comes from a nested query:
    // 10739 is 10000 + 739, hence the made-up name, and 0x12345 has no name and falls back to hex.
    // Zero gives no text.
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(10011, 10000), "VDev will set kVRegDriverVersion when 'IsReady'");
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(10011, 10739), "VDev will set VIRTUALREG_START+739 when 'IsReady'");
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(10011, 0x12345), "VDev will set Reg 0x00012345 when 'IsReady'");
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(10011, 0), "");
    EXPECT_EQ(RegisterExpert::InstancesBuilt(), 1);
}

// The select-register decoder asks the expert for the input of each lane
// while the expert is running it.
TEST(RegisterExpert, CrosspointDecodersQueryTheExpertWhileTheyDecode) {
    const HXR5DeviceID any = HXR5DeviceID(0xFFFFFFFF);
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(136, 0, any), "");
    // Lane 0 (LUT 1) takes SDI In 1; lane 1 (CSC 1 video) output 3, which has no name and no widget.
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(136, 0x00000301, any),
              "HXR5_XptLUT1Input <== HXR5_XptSDIIn1\nHXR5_XptCSC1VidInput <==  (unimpl)");
    // A model without widgets produces no output.
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(136, 0x00000001, HXR5DeviceID(0x12345678)),
              "HXR5_XptLUT1Input <== HXR5_XptSDIIn1 (unimpl)");
    // Register 163 has no input on lane 1, so even with all bits set only two lanes print,
    // separated by the single line break counted below.
    const std::string lanes02 = RegisterExpert::GetRegisterValueText(163, 0xFFFFFFFF, any);
    EXPECT_EQ(lanes02.rfind("HXR5_XptWaterMarker2Input <== ", 0), 0u) << lanes02;
    EXPECT_NE(lanes02.find("\nHXR5_XptDualLinkOut2Input <== "), std::string::npos) << lanes02;
    EXPECT_EQ(std::count(lanes02.begin(), lanes02.end(), '\n'), 1);

    // Route ROM of input 0, bits 1 and 8: outputs 1, 8 and 8 + 128 (1 + 128 is no output).
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(3072, 0x00000102, any),
              "Valid Xpts: 'SDI In 1', 'FB 1 YUV', 'FB 1 RGB'");
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(3072, 0, any), "");
    // These two numbers lie in the route ROM range, yet decode to nothing even with all bits set.
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(3600, 0xFFFFFFFF, any), "");
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(4095, 0xFFFFFFFF, any), "");
}

}  // namespace
