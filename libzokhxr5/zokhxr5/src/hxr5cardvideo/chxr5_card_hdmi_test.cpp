// HDMI controls on simulated cards of every HDMI hardware version: the
// register lookups per output and input, the output control fields with
// their value ranges, bit depth over two registers, the input fields, and
// the status word.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"

namespace {

// Runs every public output lookup against a version 6 card, a version 4 card and one without HDMI,
// then checks the input lookup with four inputs and with one.
TEST(CardHDMITest, RegisterLookupsFollowTheHDMIVersion) {
    using Lookup = bool (CHXR5Card::*)(uint32_t&, uint32_t);
    struct Row {
        // A member pointer lets one loop call each named getter, so a getter that passes the wrong
        // kind shows up as a wrong register number.
        Lookup lookup;
        // Written as plain numbers instead of the driver's constants, so a changed constant fails
        // the test.
        uint32_t legacy, v6[4];
    };
    const Row rows[] = {
        {&CHXR5Card::GetHDMIOutControlRegister, 125, {10646, 10656, 10667, 10678}},
        {&CHXR5Card::GetHDMIOutStatusRegister, 126, {10647, 10657, 10668, 10679}},
        {&CHXR5Card::GetHDMIInputControlRegister, 127, {10648, 10658, 10669, 10680}},
        {&CHXR5Card::GetHDMIOutStatusWordRegister, 10641, {10641, 10659, 10670, 10681}},
        {&CHXR5Card::GetHDMIOutHDRGreenPrimaryRegister, 330, {10649, 10660, 10671, 10682}},
        {&CHXR5Card::GetHDMIOutHDRBluePrimaryRegister, 331, {10650, 10661, 10672, 10683}},
        {&CHXR5Card::GetHDMIOutHDRRedPrimaryRegister, 332, {10651, 10662, 10673, 10684}},
        {&CHXR5Card::GetHDMIOutHDRWhitePointRegister, 333, {10652, 10663, 10674, 10685}},
        {&CHXR5Card::GetHDMIOutHDRMasteringLuminanceRegister, 334, {10653, 10664, 10675, 10686}},
        {&CHXR5Card::GetHDMIOutHDRLightLevelRegister, 335, {10654, 10665, 10676, 10687}},
        {&CHXR5Card::GetHDMIOutHDRControlRegister, 336, {10655, 10666, 10677, 10688}},
    };
    CHXR5SimulatedCard v6("0x11033300");  // version 6, two outputs
    CHXR5SimulatedCard v4("0x10798400");  // version 4, one output
    CHXR5SimulatedCard v0("mailbox");     // no HDMI
    for (const Row& row : rows) {
        uint32_t reg = 0;
        for (uint32_t output = 0; output < 2; ++output) {
            ASSERT_TRUE((v6.card.get()->*row.lookup)(reg, output));
            EXPECT_EQ(reg, row.v6[output]);
        }
        // The register table has an entry for output 2; the refusal comes from the card's output
        // count.
        EXPECT_FALSE((v6.card.get()->*row.lookup)(reg, 2)) << "two outputs";
        ASSERT_TRUE((v4.card.get()->*row.lookup)(reg, 0));
        EXPECT_EQ(reg, row.legacy);
        // Version 4 has one register for all outputs, yet an output the card lacks is still
        // refused.
        EXPECT_FALSE((v4.card.get()->*row.lookup)(reg, 1));
        EXPECT_FALSE((v0.card.get()->*row.lookup)(reg, 0));
    }

    // Inputs: one input uses 126/127, several their own blocks.
    CHXR5SimulatedCard four("0x10767400");  // four HDMI inputs
    uint32_t reg = 9;
    const uint32_t status[] = {7445, 9493, 11283, 12307};
    for (uint32_t input = 0; input < 4; ++input) {
        ASSERT_TRUE(four.card->GetHDMIInputRegister(reg, input, false));
        EXPECT_EQ(reg, status[input]);
        ASSERT_TRUE(four.card->GetHDMIInputRegister(reg, input, true));
        // The control register follows directly after the status register of the same input.
        EXPECT_EQ(reg, status[input] + 1);
    }
    // Input 4 is the first one past the count. The number left by the loop must be cleared, which
    // the next line checks.
    EXPECT_FALSE(four.card->GetHDMIInputRegister(reg, 4, false));
    EXPECT_EQ(reg, 0u);
    // Passes if the lookup works or if this card has no HDMI input at all.
    ASSERT_TRUE(v4.card->GetHDMIInputRegister(reg, 0, true) || v4.card->GetNumSupported(kCountHDMIInputs) == 0);
    CHXR5SimulatedCard one("0x10710800");
    ASSERT_TRUE(one.card->GetHDMIInputRegister(reg, 0, true));
    // With a single input the shared register is named, not 7446 from the per-input block.
    EXPECT_EQ(reg, 127u);
    EXPECT_FALSE(one.card->GetHDMIInputRegister(reg, 1, true));
}

TEST(CardHDMITest, OutputControlFieldsAndRanges) {
    CHXR5SimulatedCard c("0x11033300");
    // The version 6 registers of output 1. Using the second output shows that the output number
    // really reaches the lookup.
    const uint32_t control1 = 10656, input1 = 10658;
    // The standard has to come before SetHDMIOutControlBit1 below: its four-bit field includes bit
    // 1 and would clear it again.
    ASSERT_TRUE(c.card->SetHDMIOutVideoStandard(9, 1));
    ASSERT_TRUE(c.card->SetHDMIOutVideoRate(12, 1));
    ASSERT_TRUE(c.card->SetHDMIOutSourceSampling(2, 1));
    ASSERT_TRUE(c.card->SetHDMIOutRange(HXR5_HDMIRangeFull, 1));
    ASSERT_TRUE(c.card->SetHDMIOutProtocol(HXR5_HDMIProtocolDVI, 1));
    ASSERT_TRUE(c.card->SetHDMIOutAudioLoopback(true, 1));
    ASSERT_TRUE(c.card->SetHDMIOutColorSpace(HXR5_HDMIColorSpaceRGB, 1));
    ASSERT_TRUE(c.card->SetHDMIOutControlBit1(true, 1));
    // The fields add up to 0xD008190B. The low digit is 0xB because standard 9 and control bit 1
    // share the lowest four bits.
    EXPECT_EQ(c.Get(control1), 9u | 2u | 12u << 9 | 2u << 18 | 1u << 28 | 1u << 30 | 1u << 31 | 1u << 8);
    EXPECT_EQ(c.Get(10646), 0u) << "output 0's register untouched";
    ASSERT_TRUE(c.card->SetHDMIOutPrefer420(true, 1));
    ASSERT_TRUE(c.card->SetHDMIOutSwapAudio34(true, 1));
    ASSERT_TRUE(c.card->SetHDMIOutForceParams(true, 1));
    ASSERT_TRUE(c.card->SetHDMIOutCenterCut(true, 1));
    // These four switches are in the output's input control register, 0x010000C2 in total, and not
    // in the control register checked above.
    EXPECT_EQ(c.Get(input1), 1u << 7 | 1u << 6 | 1u << 1 | 1u << 24);

    // Out-of-range values are refused before any access.
    const uint32_t before = c.Get(control1);
    EXPECT_FALSE(c.card->SetHDMIOutVideoRate(0, 1));
    EXPECT_FALSE(c.card->SetHDMIOutVideoRate(19, 1));
    EXPECT_FALSE(c.card->SetHDMIOutSourceSampling(3, 1));
    EXPECT_FALSE(c.card->SetHDMIOutRange(2, 1));
    EXPECT_FALSE(c.card->SetHDMIOutProtocol(HXR5HDMIProtocol(2), 1));
    EXPECT_FALSE(c.card->SetHDMIOutColorSpace(HXR5_HDMIColorSpaceAuto, 1));
    EXPECT_FALSE(c.card->SetHDMIOutBitDepth(HXR5HDMIBitDepth(3), 1));
    // One comparison covers all seven refused calls, since a stray write to the control register
    // by any of them would remain visible.
    EXPECT_EQ(c.Get(control1), before);

    HXR5HDMIColorSpace space = HXR5_HDMIColorSpaceAuto;
    ASSERT_TRUE(c.card->GetHDMIOutColorSpace(space, 1));
    EXPECT_EQ(space, HXR5_HDMIColorSpaceRGB);
    // Output 0 was never written, so its RGB bit is 0 and reads as YCbCr.
    ASSERT_TRUE(c.card->GetHDMIOutColorSpace(space, 0));
    EXPECT_EQ(space, HXR5_HDMIColorSpaceYCbCr) << "never Auto";
    uint32_t value = 0;
    ASSERT_TRUE(c.card->GetHDMIOutVideoRate(value, 1));
    EXPECT_EQ(value, 12u);
    // Starts at a valid standard, so that the 16 below must come from the failing call.
    value = 1;
    EXPECT_FALSE(c.card->GetHDMIOutVideoStandard(value, 2));
    // 16 can't be a stored standard, because the field holds at most 15.
    EXPECT_EQ(value, 16u);

    // Version 1 keeps the standard in three bits.
    CHXR5SimulatedCard v1("0x10266400");
    ASSERT_TRUE(v1.card->SetHDMIOutVideoStandard(9, 0));
    // 9 is binary 1001; the three-bit mask drops bit 3 and leaves 1.
    EXPECT_EQ(v1.Get(kRegHDMIOutControl), 1u);
    ASSERT_TRUE(v1.card->SetHDMIOutControlBit7(true));
    // Bit 7 adds 0x80 and the standard written before it stays.
    EXPECT_EQ(v1.Get(kRegHDMIOutControl), 0x81u);
}

TEST(CardHDMITest, BitDepthSpansTwoRegisters) {
    struct Depth {
        HXR5HDMIBitDepth depth;
        // The expected content of both registers after the depth has been set.
        uint32_t control, inputControl;
    };
    CHXR5SimulatedCard c("0x10798400");
    for (const Depth& d :
         {Depth{HXR5_HDMI8Bit, 0, 0}, Depth{HXR5_HDMI10Bit, 1u << 14, 0}, Depth{HXR5_HDMI12Bit, 2u << 20, 1u << 26}}) {
        // Every depth bit starts out set, so each case also proves that the bits it doesn't use
        // are cleared. Starting from 0 would hide a missing clear.
        c.Set(kRegHDMIOutControl, 1u << 14 | 3u << 20);
        c.Set(kRegHDMIInputControl, 1u << 26);
        ASSERT_TRUE(c.card->SetHDMIOutBitDepth(d.depth, 0));
        EXPECT_EQ(c.Get(kRegHDMIOutControl), d.control);
        EXPECT_EQ(c.Get(kRegHDMIInputControl), d.inputControl);
        // Starts at the invalid value, so the comparison can't pass unless the getter stores a
        // depth.
        HXR5HDMIBitDepth depth = HXR5HDMIBitDepth(3);
        ASSERT_TRUE(c.card->GetHDMIOutBitDepth(depth, 0));
        EXPECT_EQ(depth, d.depth);
    }
    // The input control write fails: both control fields are still written.
    c.Set(kRegHDMIOutControl, 0);
    // Makes one write to the input control register fail with EIO. That is the last of the three
    // writes.
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegisterWrite, kRegHDMIInputControl, EIO, 1), 0u);
    EXPECT_FALSE(c.card->SetHDMIOutBitDepth(HXR5_HDMI12Bit, 0));
    // The call reports failure, yet the 12-bit code 0x200000 is in the control register: nothing
    // is rolled back.
    EXPECT_EQ(c.Get(kRegHDMIOutControl), 2u << 20);
}

TEST(CardHDMITest, InputFields) {
    CHXR5SimulatedCard c("0x10710800");  // version 4, one input
    // Sets lock (bit 0), RGB (bit 2), two channels (bit 12) and protocol (bit 27), one for each
    // getter that follows.
    c.Set(kRegHDMIInputStatus, 1u | 1u << 2 | 1u << 12 | 1u << 27);
    bool locked = false;
    uint32_t value = 9;
    ASSERT_TRUE(c.card->GetHDMIInputLock(locked, 0));
    EXPECT_TRUE(locked);
    ASSERT_TRUE(c.card->GetHDMIInputColorMode(value, 0));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(c.card->GetHDMIInputProtocol(value, 0));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(c.card->GetHDMIInputAudioChannels(value, 0));
    EXPECT_EQ(value, uint32_t(HXR5_HDMIAudio2Channels));
    EXPECT_FALSE(c.card->GetHDMIInputAudioChannels(value, 1));
    // The refused input still stores the preset 2.
    EXPECT_EQ(value, 2u);

    ASSERT_TRUE(c.card->SetHDMIInput8ChannelSource(false, 0));
    ASSERT_TRUE(c.card->SetHDMIInputRGBGamut(1, 0));
    ASSERT_TRUE(c.card->SetHDMIInputSwapAudio34(true, 0));
    // Three setters share this register, giving 0x10000030. Bit 4 is set because the 8-channel
    // source was turned off.
    EXPECT_EQ(c.Get(kRegHDMIInputControl), 1u << 4 | 1u << 28 | 1u << 5);
    // Starts as true, so the false below must come from the getter.
    bool on = true;
    ASSERT_TRUE(c.card->GetHDMIInput8ChannelSource(on, 0));
    EXPECT_FALSE(on);
    // This field exists for input 0 only.
    EXPECT_FALSE(c.card->SetHDMIInputBits4To5(1, 1));

    // Bit depth: control bits 12-13 from version 2; 3 is stored and refused.
    c.Set(kRegHDMIInputControl, 3u << 12);
    EXPECT_FALSE(c.card->GetHDMIInputBitDepth(value, 0));
    // The stored 3 is handed back although the call returns false.
    EXPECT_EQ(value, 3u);
    c.Set(kRegHDMIInputControl, 2u << 12);
    ASSERT_TRUE(c.card->GetHDMIInputBitDepth(value, 0));
    EXPECT_EQ(value, 2u);
    CHXR5SimulatedCard v1("0x10266400");
    // Version 1 reports the depth in status bit 3, so the control register isn't set up here.
    v1.Set(kRegHDMIInputStatus, 1u << 3);
    ASSERT_TRUE(v1.card->GetHDMIInputBitDepth(value, 0));
    EXPECT_EQ(value, 1u);
    // The input's depth follows its source: no setting is claimed.
    for (uint32_t depth : {0u, 1u, 2u, 3u})
        EXPECT_FALSE(c.card->SetHDMIInputBitDepth(depth, 0)) << depth;

    // The DVI device's lock needs bits 0 and 1.
    CHXR5SimulatedCard dvi("0x10266401");
    // The same status word would count as locked on the other devices.
    dvi.Set(kRegHDMIInputStatus, 1);
    ASSERT_TRUE(dvi.card->GetHDMIInputLock(locked, 0));
    EXPECT_FALSE(locked);
    dvi.Set(kRegHDMIInputStatus, 3);
    ASSERT_TRUE(dvi.card->GetHDMIInputLock(locked, 0));
    EXPECT_TRUE(locked);

    // The HDMI-only device swaps audio in each input's own control register.
    CHXR5SimulatedCard four("0x10767400");
    ASSERT_TRUE(four.card->SetHDMIInputSwapAudio34(true, 2));
    // Input 2's control register gets bit 5, 0x20.
    EXPECT_EQ(four.Get(11284), 1u << 5);
    ASSERT_TRUE(four.card->GetHDMIInputSwapAudio34(on, 2));
    EXPECT_TRUE(on);

    // 0x1B is binary 1 1011: the low four bits give 0xB, and bit 4 is the separate flag.
    c.Set(10632, 0x1B);  // input 1's AVI information
    ASSERT_TRUE(c.card->GetHDMIInputAVIInfo(value, 1));
    EXPECT_EQ(value, 0xBu);
    ASSERT_TRUE(c.card->GetHDMIInputAVIInfoBit4(on, 1));
    EXPECT_TRUE(on);
    // There is no information register for a third input, and the value is cleared on refusal.
    EXPECT_FALSE(c.card->GetHDMIInputAVIInfo(value, 2));
    EXPECT_EQ(value, 0u);
}

TEST(CardHDMITest, RasterizerAnd3DAndStatusWord) {
    CHXR5SimulatedCard c("0x10798400");
    ASSERT_TRUE(c.card->SetRasterizerBit8(true));
    ASSERT_TRUE(c.card->SetRasterizerBit2(true));
    ASSERT_TRUE(c.card->SetRasterizerBits0To1(3));
    // 0x100 from bit 8, 4 from bit 2 and 3 from the two-bit field; no write disturbs the others.
    EXPECT_EQ(c.Get(kRegRasterizerControl), 0x107u);
    ASSERT_TRUE(c.card->SetHDMIOut3DBit3(true));
    ASSERT_TRUE(c.card->SetHDMIOut3DBits4To7(0xA));
    // 0xA in bits 4 to 7 gives 0xA0, and bit 3 adds 8.
    EXPECT_EQ(c.Get(kRegHDMIOut3DControl), 0xA8u);

    c.Set(kVRegHDMIOutStatus1, 0x12345678);
    HXR5HDMIOutputStatus status, expected;
    // The expected fields come from the same decoder, so this checks that the right register's
    // word reaches it, not how the word is split up.
    expected.SetFromRegValue(0x12345678);
    ASSERT_TRUE(c.card->GetHDMIOutStatus(status, 0));
    EXPECT_EQ(status.fVideoStandard, expected.fVideoStandard);
    EXPECT_EQ(status.fVideoRate, expected.fVideoRate);
    EXPECT_EQ(status.fEnabled, expected.fEnabled);

    // Version 1: no rasterizer, no status word.
    CHXR5SimulatedCard v1("0x10266400");
    // Marks the current point so that the check below looks only at reads made by the three
    // refused calls.
    const uint64_t mark = v1.Mark();
    EXPECT_FALSE(v1.card->SetRasterizerBit8(true));
    EXPECT_FALSE(v1.card->SetRasterizerBits0To1(1));
    EXPECT_FALSE(v1.card->GetHDMIOutStatus(status, 0));
    // The version must be checked before the hardware is accessed; a refusal after a read would
    // fail here.
    EXPECT_TRUE(v1.ReadsSince(mark).empty());
    // No HDMI output: no 3D control.
    CHXR5SimulatedCard none("mailbox");
    EXPECT_FALSE(none.card->SetHDMIOut3DBit3(true));
}

}  // namespace
