// Mixers, matte colour and video limiting of a card: the fields each setter
// writes, the matte packing, the mixer count that bounds every operation, and
// what the getters leave when a register cannot be read.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_config_test_support.h"
#include "chxr5_transport_test_support.h"

namespace {

using C = CHXR5Card;

// Takes Y first, while the register holds Cb in its lowest bits. The tests pass colours in this
// order.
HXR5MatteColor Matte(uint16_t y, uint16_t cb, uint16_t cr) {
    HXR5MatteColor color;
    color.fY = y;
    color.fCb = cb;
    color.fCr = cr;
    return color;
}

TEST(CardMixersTest, RegisterStatesOfTheSetters) {
    CHXR5ConfigCards cards;
    // The tables are indexed from zero: these are the control registers of the second and fourth
    // mixers.
    const uint32_t vp2 = kVideoProcessingRegisters[1];
    const uint32_t vp4 = kVideoProcessingRegisters[3];
    // Each case holds a label, a device, the register values to start from, the call, its expected
    // result and the register values expected afterwards. Starting values are chosen to show what
    // a write preserves or replaces: VANC from the background turns 0x2001 into 0x1, so bit 0
    // survives, and limiting goes from 0x800 to 0x1000, so the old field value is cleared and not
    // merged.
    const std::vector<HXR5RegisterStateCase> cases = {
        {"matte Y 64, Cb and Cr 512",
         kPlainDevice,
         {},
         [](C& c) { return c.SetMixerMatteColor(0, Matte(64, 512, 512)); },
         true,
         {{kRegFlatMatteValue, 0x20000200}}},
        {"matte Y 40 is black",
         kQuadQuadDevice,
         {{kRegFlatMatte2Value, 0x12345678}},
         [](C& c) { return c.SetMixerMatteColor(1, Matte(40, 0, 0)); },
         true,
         {{kRegFlatMatte2Value, 0}}},
        {"matte codes of 10 bits",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetMixerMatteColor(3, Matte(1023, 0xFFFF, 0x7FF)); },
         true,
         {{kRegFlatMatte4Value, 0x3FFEFFFF}}},
        {"limiting legal broadcast",
         kPlainDevice,
         {{kRegVidProc1Control, 0x800}},
         [](C& c) { return c.SetVideoLimiting(HXR5_VIDEOLIMITING_LEGALBROADCAST); },
         true,
         {{kRegVidProc1Control, 0x1000}}},
        {"limiting off",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetVideoLimiting(HXR5_VIDEOLIMITING_OFF); },
         true,
         {{kRegVidProc1Control, 0x800}}},
        {"VANC from the foreground",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetMixerVancOutputFromForeground(1, true); },
         true,
         {{vp2, 0x2000}}},
        {"VANC from the background",
         kQuadQuadDevice,
         {{vp2, 0x2001}},
         [](C& c) { return c.SetMixerVancOutputFromForeground(1, false); },
         true,
         {{vp2, 0x1}}},
        {"foreground unshaped",
         kPlainDevice,
         {},
         [](C& c) { return c.SetMixerFGInputControl(0, HXR5MIXERINPUTCONTROL_UNSHAPED); },
         true,
         {{kRegVidProc1Control, 0x200000}}},
        {"background shaped",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetMixerBGInputControl(3, HXR5MIXERINPUTCONTROL_SHAPED); },
         true,
         {{vp4, 0x400000}}},
        {"mode foreground off",
         kQuadQuadDevice,
         {{vp2, 0x1000000}},
         [](C& c) { return c.SetMixerMode(1, HXR5MIXERMODE_FOREGROUND_OFF); },
         true,
         {{vp2, 0x3000000}}},
        {"mode split",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetMixerMode(3, HXR5MIXERMODE_SPLIT); },
         true,
         {{vp4, 0x2000000}}},
        {"coefficient",
         kPlainDevice,
         {},
         [](C& c) { return c.SetMixerCoefficient(1, 0x12345678); },
         true,
         {{kRegMixer2Coefficient, 0x12345678}}},
        {"foreground matte",
         kPlainDevice,
         {},
         [](C& c) { return c.SetMixerFGMatteEnabled(0, true); },
         true,
         {{kRegVidProc1Control, 0x40000}}},
        {"background matte",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetMixerBGMatteEnabled(3, true); },
         true,
         {{vp4, 0x80000}}},
        {"bit 14",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetMixerControlBit14(0, true); },
         true,
         {{kRegVidProc1Control, 0x4000}}},
    };
    // Cases for mixer index 3 use the eight-channel device, because the mixer count of the device
    // bounds the index.
    RunRegisterStateCases(cards, cases);
}

// Two mixers: index 2 is refused by every operation before any register access.
TEST(CardMixersTest, AMixerBeyondTheCountIsRefused) {
    CHXR5ConfigCards cards;
    CHXR5SimulatedCard& sim = cards.Reset(kQuadQuadDevice);
    CHXR5Card& card = *sim.card;
    // The test depends on this count. Index 2 still lies inside the four-entry register tables, so
    // it is the device's own count that has to refuse it.
    ASSERT_EQ(card.GetNumSupported(kCountMixers), 2u);
    bool flag = false;
    uint32_t value = 0;
    HXR5MixerInputControl control = HXR5MIXERINPUTCONTROL_FULLRASTER;
    HXR5MixerMode mode = HXR5MIXERMODE_MIX;
    HXR5MatteColor color;
    // The lambdas share the locals above by reference, and getters reset them even when they
    // refuse. By the time SetMixerBGInputControl runs, control is already INVALID; this does not
    // matter, since the index is checked before the value is used. A new mixer operation should
    // get an entry here.
    const std::vector<std::pair<const char*, std::function<bool()>>> operations = {
        {"SetMixerVancOutputFromForeground", [&] { return card.SetMixerVancOutputFromForeground(2, true); }},
        {"GetMixerVancOutputFromForeground", [&] { return card.GetMixerVancOutputFromForeground(2, flag); }},
        {"SetMixerFGInputControl", [&] { return card.SetMixerFGInputControl(2, control); }},
        {"GetMixerFGInputControl", [&] { return card.GetMixerFGInputControl(2, control); }},
        {"SetMixerBGInputControl", [&] { return card.SetMixerBGInputControl(2, control); }},
        {"GetMixerBGInputControl", [&] { return card.GetMixerBGInputControl(2, control); }},
        {"SetMixerMode", [&] { return card.SetMixerMode(2, mode); }},
        {"GetMixerMode", [&] { return card.GetMixerMode(2, mode); }},
        {"SetMixerCoefficient", [&] { return card.SetMixerCoefficient(2, 1); }},
        {"GetMixerCoefficient", [&] { return card.GetMixerCoefficient(2, value); }},
        {"GetMixerInputsInSync", [&] { return card.GetMixerInputsInSync(2, flag); }},
        {"GetMixerFGMatteEnabled", [&] { return card.GetMixerFGMatteEnabled(2, flag); }},
        {"SetMixerFGMatteEnabled", [&] { return card.SetMixerFGMatteEnabled(2, true); }},
        {"GetMixerBGMatteEnabled", [&] { return card.GetMixerBGMatteEnabled(2, flag); }},
        {"SetMixerBGMatteEnabled", [&] { return card.SetMixerBGMatteEnabled(2, true); }},
        {"GetMixerMatteColor", [&] { return card.GetMixerMatteColor(2, color); }},
        {"SetMixerMatteColor", [&] { return card.SetMixerMatteColor(2, Matte(64, 512, 512)); }},
        {"GetMixerControlBit26", [&] { return card.GetMixerControlBit26(2, flag); }},
        {"SetMixerControlBit14", [&] { return card.SetMixerControlBit14(2, true); }},
        {"GetMixerControlBit14", [&] { return card.GetMixerControlBit14(2, flag); }},
    };
    for (const auto& [name, operation] : operations) {
        // Taken anew for every operation, so that requests made by the card's setup or by an
        // earlier entry are not counted.
        const uint64_t mark = sim.Mark();
        EXPECT_FALSE(operation()) << name;
        // A false result alone could also come from a failed register access; zero requests shows
        // that the index check refused the call.
        EXPECT_EQ(HXR5SimRegisterRequestsSince(*sim.sim, mark), 0u) << name;
    }
}

// The control value 0x066C2000 splits into bit 13 for VANC, bits 18 and 19 for the mattes, 2 in
// the foreground field (0x200000), 1 in the background field (0x400000), 2 in the mode field
// (0x2000000) and bit 26. Bit 27 is clear, which means in sync.
TEST(CardMixersTest, GettersReadTheirFields) {
    CHXR5ConfigCards cards;
    // Mixer 2: VANC from FG, FG unshaped, BG shaped, split, both mattes, bit 26, in sync.
    CHXR5SimulatedCard& sim = cards.Reset(
        kEightChannelDevice,
        {{kVideoProcessingRegisters[1], 0x066C2000}, {kRegFlatMatte2Value, 0x20000200}, {kRegMixer2Coefficient, 7}});
    CHXR5Card& card = *sim.card;
    bool flag = false;
    ASSERT_TRUE(card.GetMixerVancOutputFromForeground(1, flag));
    EXPECT_TRUE(flag);
    HXR5MixerInputControl control = HXR5MIXERINPUTCONTROL_INVALID;
    ASSERT_TRUE(card.GetMixerFGInputControl(1, control));
    EXPECT_EQ(control, HXR5MIXERINPUTCONTROL_UNSHAPED);
    // The two input fields hold different values, so a getter that used the other one's mask would
    // be caught even though control is reused.
    ASSERT_TRUE(card.GetMixerBGInputControl(1, control));
    EXPECT_EQ(control, HXR5MIXERINPUTCONTROL_SHAPED);
    HXR5MixerMode mode = HXR5MIXERMODE_INVALID;
    ASSERT_TRUE(card.GetMixerMode(1, mode));
    EXPECT_EQ(mode, HXR5MIXERMODE_SPLIT);
    // flag is still true from the VANC check, but the getter clears it first, so a true result has
    // to come from the register.
    ASSERT_TRUE(card.GetMixerFGMatteEnabled(1, flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(card.GetMixerBGMatteEnabled(1, flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(card.GetMixerControlBit26(1, flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(card.GetMixerInputsInSync(1, flag));
    EXPECT_TRUE(flag) << "bit 27 is 0";
    // With bit 27 set the read still succeeds; only the answer changes to false.
    sim.Set(kVideoProcessingRegisters[1], 1u << 27);
    ASSERT_TRUE(card.GetMixerInputsInSync(1, flag));
    EXPECT_FALSE(flag);
    uint32_t coefficient = 0;
    ASSERT_TRUE(card.GetMixerCoefficient(1, coefficient));
    // The coefficient comes back as the whole register, with no shift or scaling.
    EXPECT_EQ(coefficient, 7u);
    HXR5MatteColor color;
    ASSERT_TRUE(card.GetMixerMatteColor(1, color));
    EXPECT_EQ(color, Matte(64, 512, 512));
    // Writing and reading back does not preserve luma below 64: Y 40 is stored as code 0 and
    // returns as 64. Cb and Cr differ so that swapped fields would show.
    ASSERT_TRUE(card.SetMixerMatteColor(1, Matte(40, 1, 2)));
    ASSERT_TRUE(card.GetMixerMatteColor(1, color));
    EXPECT_EQ(color, Matte(64, 1, 2)) << "Y 40 is stored as black";
    sim.Set(kRegVidProc1Control, 0x1000);
    // Starts from a value other than the expected one, so the check cannot pass unless the getter
    // assigns it.
    HXR5VideoLimiting limiting = HXR5_VIDEOLIMITING_OFF;
    ASSERT_TRUE(card.GetVideoLimiting(limiting));
    EXPECT_EQ(limiting, HXR5_VIDEOLIMITING_LEGALBROADCAST);

    // A register that cannot be read leaves the stated initial values.
    ASSERT_EQ(sim.sim->AddFault(kHXR5SimFaultRegister, kVideoProcessingRegisters[1], EIO, 0), 0u);
    // Preset to a valid control, so that the reset to INVALID is visible after the failed read.
    control = HXR5MIXERINPUTCONTROL_FULLRASTER;
    EXPECT_FALSE(card.GetMixerFGInputControl(1, control));
    // 3 is the INVALID control.
    EXPECT_EQ(control, 3);
    mode = HXR5MIXERMODE_MIX;
    EXPECT_FALSE(card.GetMixerMode(1, mode));
    // 4 is the INVALID mode, one more than the two-bit field can hold.
    EXPECT_EQ(mode, 4);
    // The matte colour lives in a different register from the mixer controls, so it needs its own
    // fault.
    ASSERT_EQ(sim.sim->AddFault(kHXR5SimFaultRegister, kRegFlatMatte2Value, EIO, 0), 0u);
    color = Matte(1, 2, 3);
    EXPECT_FALSE(card.GetMixerMatteColor(1, color));
    // Y 0 marks a colour that was not read, since a successful read adds 64 and never yields less
    // than that.
    EXPECT_EQ(color, Matte(0, 0, 0));
}

// Each setter reports what it sets before its write, even one that fails.
TEST(CardMixersTest, TheSettersReport) {
    ZOKReportCatcher catcher;
    ASSERT_TRUE(catcher.Ready());
    // Must come before the setters run, because the counts below rely on reports from this unit
    // being caught.
    catcher.Enable(ZOK_DebugUnit_VideoGeneric);
    CHXR5ConfigCards cards;
    CHXR5SimulatedCard& sim = cards.Reset(kPlainDevice);
    CHXR5Card& card = *sim.card;
    // The prefix and display name are taken from the card itself, so the expected texts do not
    // depend on how this device is named.
    const std::string prefix = HXR5TransportPrefix(&card) + "CHXR5Card::";
    const std::string name = "'" + card.GetDisplayName() + "'";
    // Only writes to the first flat matte register fail. The matte setter therefore returns false
    // while the setters after it, which use other registers, succeed.
    ASSERT_EQ(sim.sim->AddFault(kHXR5SimFaultRegisterWrite, kRegFlatMatteValue, EIO, 0), 0u);
    EXPECT_FALSE(card.SetMixerMatteColor(0, Matte(64, 512, 512)));
    EXPECT_TRUE(card.SetMixerVancOutputFromForeground(1, false));
    EXPECT_TRUE(card.SetMixerMode(1, HXR5MIXERMODE_MIX));
    EXPECT_TRUE(card.SetVideoLimiting(HXR5_VIDEOLIMITING_LEGALSDI));
    // Y 64 is logged as its stored code 0, and 512 appears as 200 in three hex digits. The count
    // of 1 shows that the failed write was still reported, and just once.
    EXPECT_EQ(catcher.Count(prefix + "SetMixerMatteColor: " + name +
                            " Mixer1: set to YCbCr=0|512|512:000|200|200, write 0x20000200 into reg " +
                            std::to_string(kRegFlatMatteValue)),
              1);
    // Mixer index 1 is reported as Mixer2.
    EXPECT_EQ(catcher.Count(prefix + "SetMixerVancOutputFromForeground: " + name + " Mixer2: Vanc from BG"), 1);
    EXPECT_EQ(catcher.Count(prefix + "SetMixerMode: " + name + " Mixer2: mode=HXR5MIXERMODE_MIX"), 1);
    EXPECT_EQ(catcher.Count(prefix + "SetVideoLimiting: " + name + " set to HXR5_VIDEOLIMITING_LEGALSDI"), 1);
}

}  // namespace
