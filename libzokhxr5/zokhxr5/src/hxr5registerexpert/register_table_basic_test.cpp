/*
 * Checks the register database as SetupBasicRegs alone leaves it, using literal register numbers
 * so that a changed constant or a shifted array entry shows up. Both tests read one shared
 * database, which is built on first use and never changed afterwards. The first compares whole
 * class sets in both directions, from class to registers and from register to classes; the second
 * checks decoders by address and counts decoders and names. No other setup function may run on
 * this database, since the totals are exact.
 */
#include <gtest/gtest.h>

#include "register_tables.h"

namespace {

const RegisterDatabase& BasicTable() {
    // A function-local static is initialised once, on the first call, so the tests can run in any
    // order or singly.
    static const RegisterDatabase db = [] {
        RegisterDatabase built;
        SetupBasicRegs(built);
        return built;
    }();
    return db;
}

TEST(BasicRegisterTable, Classes) {
    const RegisterDatabase& db = BasicTable();
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_ReadOnly"),
              (std::set<uint32_t>{50, 195, 67, 88, 89, 63, 22, 288, 458, 459, 119}));
    EXPECT_TRUE(db.FindRegistersOfClass("kRegClass_WriteOnly").empty());
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Channel1"),
              (std::set<uint32_t>{0, 267, 108, 1, 2, 4, 3, 129, 14, 165, 20, 21, 22, 232, 256, 131}));
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Info"), (std::set<uint32_t>{50, 195, 67, 88, 89, 63}));
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Interrupt"), (std::set<uint32_t>{20, 21, 266, 265}));
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Channel8"),
              (std::set<uint32_t>{383, 396, 399, 398, 397, 477, 266, 265, 457, 459, 256}));
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Timecode"), (std::set<uint32_t>{21, 95}));
    // Register 266 serves channels 5 to 8, so the loop also proves that channels 1 to 4 are
    // absent.
    for (int channel = 1; channel <= 8; ++channel)
        EXPECT_EQ(db.RegisterHasClass(266, "kRegClass_Channel" + std::to_string(channel)), channel >= 5) << channel;
    // Its row lists no class; this one comes from the read-only access alone.
    EXPECT_EQ(db.FindClassesOfRegister(119), std::set<std::string>{"kRegClass_ReadOnly"});
    for (uint32_t reg : {310u, 311u, 312u, 313u, 262176u, 262145u, 262177u})
        EXPECT_TRUE(db.FindClassesOfRegister(reg).empty()) << reg;
    // Frame registers get one direction class and one channel class, and nothing more.
    EXPECT_EQ(db.FindClassesOfRegister(4), (std::set<std::string>{"kRegClass_Input", "kRegClass_Channel1"}));
    EXPECT_EQ(db.FindClassesOfRegister(397), (std::set<std::string>{"kRegClass_Output", "kRegClass_Channel8"}));
    // The last entry of the seven-entry timing array, hence Channel7.
    EXPECT_EQ(db.FindClassesOfRegister(483), (std::set<std::string>{"kRegClass_Output", "kRegClass_Channel7"}));
}

TEST(BasicRegisterTable, DecodersAndNames) {
    const RegisterDatabase& db = BasicTable();
    // 3 global, 7 + 8 x 5 + 7 + 2 per-channel, 6 information, 4 interrupt,
    // 7 input status, the reference select, the system monitor, transmit,
    // conversion, 4 watchdog and the 3 registers above 512.
    EXPECT_EQ(db.GetSizes().decoders, 87u);
    // Comparing addresses works because RegisterDecoderFor returns a reference to the same object
    // for the same ID.
    EXPECT_EQ(db.FindDecoder(0), &RegisterDecoderFor(RegisterDecoderID::DecodeGlobalControlReg));
    EXPECT_EQ(db.FindDecoder(2), &RegisterDecoderFor(RegisterDecoderID::Base));
    EXPECT_EQ(db.FindDecoder(399), &RegisterDecoderFor(RegisterDecoderID::Base));
    EXPECT_EQ(db.FindDecoder(257), &RegisterDecoderFor(RegisterDecoderID::DecodeChannelControlReg));
    EXPECT_EQ(db.FindDecoder(483), &RegisterDecoderFor(RegisterDecoderID::DecodeSDIOutTimingCtrl));
    EXPECT_EQ(db.FindDecoder(484), nullptr);  // channel 8 has no output timing register here
    EXPECT_EQ(db.FindDecoder(313), &RegisterDecoderFor(RegisterDecoderID::DecodeWatchdogKick));
    EXPECT_EQ(db.FindDecoder(262177), &RegisterDecoderFor(RegisterDecoderID::DecodePWMFanMonitor));
    // Only the three registers above 512 are named here.
    EXPECT_EQ(db.GetSizes().names, 3u);
    EXPECT_EQ(db.FindRegisterName(262176), "kRegIDSwitch");
    EXPECT_EQ(db.FindRegisterName(262145), "kRegPWMFanControl");
    EXPECT_EQ(db.FindRegisterName(262177), "kRegPWMFanStatus");
}

}  // namespace
