#include "register_expert.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "register_decoders_global.h"

namespace {

// Run as the first test of its process (as ctest runs every test), this is
// the first query of the process.
TEST(RegisterExpert, ManyFirstQueriesAtOnceBuildOneDatabase) {
    constexpr int kThreads = 12;
    std::latch start(kThreads);
    std::vector<std::string> names(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            names[i] = RegisterExpert::GetRegisterName(static_cast<uint32_t>(i));
        });
    }
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(RegisterExpert::InstancesBuilt(), 1);
    EXPECT_EQ(RegisterExpert::InstancesAlive(), 1);
    EXPECT_EQ(names[0], "kRegGlobalControl");
    EXPECT_EQ(names[11], "kRegMixer1Coefficient");
}

TEST(RegisterExpert, Names) {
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
    for (uint32_t value : {0u, 0x00400001u, 0xFFFFFFFFu})
        EXPECT_EQ(RegisterExpert::GetRegisterValueText(0, value), DecodeGlobalControlReg(0, value, HXR5DeviceID(0)));
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(2, 0xFFFFFFFF), "");  // base decoder
    EXPECT_EQ(RegisterExpert::GetRegisterValueText(70000, 1), "");       // no decoder
    EXPECT_TRUE(RegisterExpert::IsRegisterOfClass(188, "kRegClass_ReadOnly"));
    EXPECT_FALSE(RegisterExpert::IsRegisterOfClass(234, "kRegClass_ReadOnly"));
    EXPECT_TRUE(RegisterExpert::RegistersOfClass("").empty());
    EXPECT_TRUE(RegisterExpert::RegistersOfClass("kregclass_readonly").empty());
    const std::set<uint32_t> channel2 = RegisterExpert::RegistersOfClass("kRegClass_Channel2");
    for (uint32_t reg : {236u, 237u, 238u, 239u, 5u, 377u})
        EXPECT_EQ(channel2.count(reg), 1u) << reg;
    EXPECT_EQ(RegisterExpert::RegistersOfClass("kRegClass_VPID").size(), 32u);
    EXPECT_EQ(RegisterExpert::InstancesBuilt(), 1);
}

}  // namespace
