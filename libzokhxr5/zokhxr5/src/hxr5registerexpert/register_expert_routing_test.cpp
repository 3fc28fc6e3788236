#include "register_expert_routing.h"

#include <gtest/gtest.h>

#include "hxr5_types_test_support.h"
#include "register_expert.h"

// Without a map of their own, the conversions ask the register expert where
// each input is selected.
TEST(RoutingHelpers, SelectRegistersOfTheRegisterExpert) {
    for (int32_t x = 0; x < 132; ++x) {
        uint32_t regNum = 0;
        uint32_t lane = 0;
        const bool selected = GetCrosspointSelectGroupRegisterInfo(In(x), regNum, lane);
        HXR5RegisterInfoList registers;
        EXPECT_TRUE(InputXptsToSelectRegisterInfos({In(x)}, registers));
        EXPECT_EQ(registers, selected ? HXR5RegisterInfoList{HXR5RegisterInfo(regNum)} : HXR5RegisterInfoList{}) << x;
        HXR5ConnectionMap connections;
        EXPECT_TRUE(SelectRegisterInfosToConnections({In(x)}, {HXR5RegisterInfo(regNum, 0x01010101)}, connections));
        EXPECT_EQ(connections.size(), selected ? 1u : 0u) << x;
    }
}

// The card's own map: input 0 is lane 0 and input 131 lane 1 of
// kRegXptSelectGroup2 (137), input 100 lane 2 of kRegXptSelectGroup6 (141);
// input 42 has no select register.
TEST(RoutingHelpers, ReadBackOnTheCardsSelectRegisters) {
    const HXR5InputCrosspointSet inputs{In(0), In(42), In(100), In(131)};
    HXR5RegisterInfoList registers;
    EXPECT_TRUE(InputXptsToSelectRegisterInfos(inputs, registers));
    EXPECT_EQ(registers, (HXR5RegisterInfoList{HXR5RegisterInfo(137), HXR5RegisterInfo(141)}));

    registers[0].fRegValue = 0x00000508;
    registers[1].fRegValue = 0x00170000;
    HXR5ConnectionMap connections;
    EXPECT_TRUE(SelectRegisterInfosToConnections(inputs, registers, connections));
    EXPECT_EQ(connections, (HXR5ConnectionMap{{In(0), Out(8)}, {In(100), Out(23)}, {In(131), Out(5)}}));
}
