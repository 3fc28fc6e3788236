// VANC mode and VANC data shift of a card's channels: the geometry each
// standard takes for "tall" and "taller", the warnings where it has none, what
// the getter derives, and the failures of the setter.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_config_test_support.h"
#include "chxr5_transport_test_support.h"

namespace {

using C = CHXR5Card;

// The standard (bits 7-9) and geometry (bits 3-6) of a global control register.
constexpr uint32_t Controls(uint32_t standard, uint32_t geometry) { return standard << 7 | geometry << 3; }

// Each row gives a name, a device, the registers before the call, the call, its expected result
// and the registers expected to change. An empty last list stands for a call that should leave the
// registers as they were, either because it is refused or because the geometry stays. Calls
// without a channel work on channel 1, whose standard and geometry are in kRegGlobalControl.
TEST(CardVancTest, RegisterStatesOfTheModes) {
    CHXR5ConfigCards cards;
    // Controls(1, 1) is 1 << 7 | 1 << 3 = 0x88, which is 720p at 1280x720; tall changes the
    // geometry to 9, giving 0xC8. The other geometry codes follow from the rows in the same way:
    // 0, 8 and 4 are 1920 wide with 1080, 1112 and 1114 lines; 10, 13 and 5 are the same heights
    // at 2048; 2, 6 and 14 belong to 525; 3, 7 and 15 to 625; 11 and 12 to 2K.
    const std::vector<HXR5RegisterStateCase> cases = {
        {"720p taller takes tall",
         kPlainDevice,
         {{kRegGlobalControl, Controls(1, 1)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALLER); },
         true,
         {{kRegGlobalControl, Controls(1, 9)}}},
        {"720p off",
         kQuadQuadDevice,
         {{kRegGlobalControl, Controls(1, 9)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_OFF); },
         true,
         {{kRegGlobalControl, Controls(1, 1)}}},
        {"1080 2048 wide, tall",
         kQuadQuadDevice,
         {{kRegGlobalControl, Controls(0, 10)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALL); },
         true,
         {{kRegGlobalControl, Controls(0, 13)}}},
        {"1080 1920 wide, tall",
         kPlainDevice,
         {{kRegGlobalControl, Controls(0, 0)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALL); },
         true,
         {{kRegGlobalControl, Controls(0, 8)}}},
        {"1080p taller",
         kExtraChannelDevice,
         {{kRegGlobalControl, Controls(4, 0)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALLER); },
         true,
         {{kRegGlobalControl, Controls(4, 4)}}},
        {"1080 taller off",
         kEightChannelDevice,
         {{kRegGlobalControl, Controls(0, 4)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_OFF); },
         true,
         {{kRegGlobalControl, Controls(0, 0)}}},
        {"1080 2048 wide, taller off",
         kEightChannelDevice,
         {{kRegGlobalControl, Controls(0, 5)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_OFF); },
         true,
         {{kRegGlobalControl, Controls(0, 10)}}},
        {"1080 of another geometry stays",
         kPlainDevice,
         {{kRegGlobalControl, Controls(0, 1)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALL); },
         true,
         {}},
        {"2Kx1080p off",
         kPlainDevice,
         {{kRegGlobalControl, Controls(6, 0)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_OFF); },
         true,
         {{kRegGlobalControl, Controls(6, 10)}}},
        {"2Kx1080i taller",
         kPlainDevice,
         {{kRegGlobalControl, Controls(7, 0)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALLER); },
         true,
         {{kRegGlobalControl, Controls(7, 5)}}},
        {"525 taller",
         kQuadQuadDevice,
         {{kRegGlobalControl, Controls(2, 2)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALLER); },
         true,
         {{kRegGlobalControl, Controls(2, 14)}}},
        {"525 tall",
         kQuadQuadDevice,
         {{kRegGlobalControl, Controls(2, 2)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALL); },
         true,
         {{kRegGlobalControl, Controls(2, 6)}}},
        {"625 tall",
         kExtraChannelDevice,
         {{kRegGlobalControl, Controls(3, 3)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALL); },
         true,
         {{kRegGlobalControl, Controls(3, 7)}}},
        {"625 taller",
         kExtraChannelDevice,
         {{kRegGlobalControl, Controls(3, 3)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALLER); },
         true,
         {{kRegGlobalControl, Controls(3, 15)}}},
        {"2K taller takes tall",
         kPlainDevice,
         {{kRegGlobalControl, Controls(5, 11)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALLER); },
         true,
         {{kRegGlobalControl, Controls(5, 12)}}},
        // Quad squares make 1080p the UHD standard: its geometry stays.
        {"UHD tall",
         kPlainDevice,
         {{kRegGlobalControl, Controls(4, 0)}, {kRegGlobalControl2, 0x8}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALL); },
         true,
         {}},
        {"mode 3",
         kPlainDevice,
         {{kRegGlobalControl, Controls(0, 0)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_INVALID); },
         false,
         {}},
        // Without independent channel mode every channel is channel 1.
        {"channel 3, shared controls",
         kExtraChannelDevice,
         {{kRegGlobalControl, Controls(3, 3)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALL, HXR5_CHANNEL3); },
         true,
         {{kRegGlobalControl, Controls(3, 7)}}},
        {"channel 3, independent",
         kExtraChannelDevice,
         {{kRegGlobalControl2, kIndependent}, {kRegGlobalControlCh3, Controls(3, 3)}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALL, HXR5_CHANNEL3); },
         true,
         {{kRegGlobalControlCh3, Controls(3, 7)}}},
        {"channel 9, independent",
         kQuadQuadDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALL, HXR5Channel(8)); },
         false,
         {}},
        {"the extra channel off",
         kExtraChannelDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_OFF, kMR); },
         true,
         {}},
        {"the extra channel tall",
         kExtraChannelDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetVANCMode(HXR5_VANCMODE_TALL, kMR); },
         false,
         {}},
        {"a set",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent},
          {kRegGlobalControl, Controls(1, 1)},
          {kRegGlobalControlCh8, Controls(2, 2)}},
         [](C& c) {
             // Both channels get the same mode but different geometries, since each is looked up
             // by its own standard: 720p goes from 1 to 9 and 525 from 2 to 6. The independent bit
             // is needed, or both calls would work on channel 1.
             return c.SetVANCMode({HXR5_CHANNEL1, HXR5_CHANNEL8}, HXR5_VANCMODE_TALL);
         },
         true,
         {{kRegGlobalControl, Controls(1, 9)}, {kRegGlobalControlCh8, Controls(2, 6)}}},
        {"data enable, taller",
         kPlainDevice,
         {{kRegGlobalControl, Controls(2, 2)}},
         [](C& c) { return c.SetVANCDataEnable(true, true); },
         true,
         {{kRegGlobalControl, Controls(2, 14)}}},
        {"data enable off",
         kPlainDevice,
         {{kRegGlobalControl, Controls(2, 14)}},
         [](C& c) { return c.SetVANCDataEnable(false, false); },
         true,
         {{kRegGlobalControl, Controls(2, 2)}}},
        {"checked, tall",
         kPlainDevice,
         {{kRegGlobalControl, Controls(3, 3)}},
         [](C& c) { return c.SetVANCDataEnableChecked(true, false); },
         true,
         {{kRegGlobalControl, Controls(3, 7)}}},
        {"checked, taller without VANC",
         kPlainDevice,
         {{kRegGlobalControl, Controls(3, 3)}},
         [](C& c) { return c.SetVANCDataEnableChecked(false, true); },
         false,
         {}},
        {"data shift",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetVANCShiftMode(HXR5_CHANNEL7, true); },
         true,
         {{kRegCh7Control, 0x80000000}}},
        {"data shift off",
         kPlainDevice,
         {{kRegCh2Control, 0x80000081}},
         [](C& c) { return c.SetVANCShiftMode(HXR5_CHANNEL2, false); },
         true,
         {{kRegCh2Control, 0x81}}},
        {"data shift of a set",
         kPlainDevice,
         {},
         [](C& c) {
             // The row leaves independent channel mode off, yet both control registers change,
             // because the shift setter does not redirect to channel 1 as the mode setter does.
             return c.SetVANCShiftMode(HXR5ChannelSet{HXR5_CHANNEL1, HXR5_CHANNEL4}, true);
         },
         true,
         {{kRegCh1Control, 0x80000000}, {kRegCh4Control, 0x80000000}}},
        {"no data shift on channel 9",
         kPlainDevice,
         {},
         [](C& c) { return c.SetVANCShiftMode(HXR5Channel(8), true); },
         false,
         {}},
        {"no data shift on the extra channel",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetVANCShiftMode(kMR, true); },
         false,
         {}},
        {"the extra channel unshifted",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetVANCShiftMode(kMR, false); },
         true,
         {}},
    };
    // A new row for the mode of another channel must set kIndependent, as those for channel 9 and
    // the extra channel do. Without it the call is turned into one on channel 1, and the refusal
    // that the row expects would not be reached.
    RunRegisterStateCases(cards, cases);
}

// The registers are filled directly and not through SetVANCMode, so an error shared by setter and
// getter cannot cancel itself out here.
TEST(CardVancTest, TheModeFollowsStandardAndGeometry) {
    struct Case {
        const char* device;
        uint32_t controls;  // kRegGlobalControl
        uint32_t control2;  // kRegGlobalControl2
        HXR5VANCMode mode;
    };
    // Controls(0, 4) is 1080 at 1920x1114, hence taller. The last row holds 1080p at 1920x1112,
    // which would read as tall by itself; the 0x8 in the second register raises the standard to
    // UHD, where the getter answers off without looking at the geometry.
    const Case cases[] = {
        {kPlainDevice, Controls(0, 4), 0, HXR5_VANCMODE_TALLER},
        {kPlainDevice, Controls(0, 0), 0, HXR5_VANCMODE_OFF},
        {kQuadQuadDevice, Controls(4, 13), 0, HXR5_VANCMODE_TALL},
        {kQuadQuadDevice, Controls(6, 5), 0, HXR5_VANCMODE_TALLER},
        {kExtraChannelDevice, Controls(1, 9), 0, HXR5_VANCMODE_TALL},
        {kExtraChannelDevice, Controls(1, 1), 0, HXR5_VANCMODE_OFF},
        {kEightChannelDevice, Controls(2, 14), 0, HXR5_VANCMODE_TALLER},
        {kEightChannelDevice, Controls(3, 7), 0, HXR5_VANCMODE_TALL},
        {kPlainDevice, Controls(5, 12), 0, HXR5_VANCMODE_TALL},
        {kPlainDevice, Controls(4, 8), 0x8, HXR5_VANCMODE_OFF},  // UHD: never VANC
    };
    CHXR5ConfigCards cards;
    for (const Case& c : cases) {
        // The controls appear in decimal in the trace: Controls(0, 4) shows as 32.
        SCOPED_TRACE(std::string(c.device) + " controls " + std::to_string(c.controls));
        CHXR5Card& card =
            *cards.Reset(c.device, {{kRegGlobalControl, c.controls}, {kRegGlobalControl2, c.control2}}).card;
        // Starts as invalid, so the comparison below passes only if the getter has stored a mode.
        HXR5VANCMode mode = HXR5_VANCMODE_INVALID;
        ASSERT_TRUE(card.GetVANCMode(mode));
        EXPECT_EQ(mode, c.mode);
    }

    // Independent mode keeps the getter from replacing the extra channel and channel 9 with
    // channel 1, which would answer for both.
    CHXR5SimulatedCard& mr = cards.Reset(kExtraChannelDevice, {{kRegGlobalControl2, kIndependent}});
    HXR5VANCMode mode = HXR5_VANCMODE_INVALID;
    ASSERT_TRUE(mr.card->GetVANCMode(mode, kMR));
    EXPECT_EQ(mode, HXR5_VANCMODE_OFF);
    EXPECT_FALSE(mr.card->GetVANCMode(mode, HXR5Channel(8)));
    // The mode was off from the call before, so this shows that a refused channel resets the
    // output.
    EXPECT_EQ(mode, HXR5_VANCMODE_INVALID);
    // Starts as true so that the false expected next must come from the getter.
    bool shift = true;
    ASSERT_TRUE(mr.card->GetVANCShiftMode(kMR, shift));
    EXPECT_FALSE(shift);
    // Bit 31 is the shift flag, placed here without the setter.
    mr.Set(kRegCh3Control, 0x80000000);
    ASSERT_TRUE(mr.card->GetVANCShiftMode(HXR5_CHANNEL3, shift));
    EXPECT_TRUE(shift);
}

// The warnings name what was asked and what is used instead; the info report
// names mode, standard and geometry.
TEST(CardVancTest, ReportsOfTheSetter) {
    ZOKReportCatcher catcher;
    ASSERT_TRUE(catcher.Ready());
    // The lookup below accepts reports of this unit alone, the one under which the setter's
    // messages are expected.
    catcher.Enable(ZOK_DebugUnit_VideoGeneric);
    CHXR5ConfigCards cards;
    CHXR5Card& card = *cards.Reset(kPlainDevice, {{kRegGlobalControl, Controls(1, 1)}}).card;
    // The text carries the class name CHXR5Card although the method is defined in CHXR5CardVideo.
    // The prefix is built once and serves for all three steps.
    const std::string prefix = HXR5TransportPrefix(&card) + "CHXR5Card::SetVANCMode: ";
    // Compares the whole text, so any change of wording in the setter has to be made here too. The
    // catcher is not emptied between the steps; each step therefore looks for a text that the
    // earlier ones do not produce.
    auto has = [&](uint32_t severity, const std::string& text) {
        for (const ZOKReportCatcher::Report& r : catcher.Reports())
            if (r.unit == ZOK_DebugUnit_VideoGeneric && r.severity == severity && r.text == prefix + text)
                return true;
        return false;
    };
    ASSERT_TRUE(card.SetVANCMode(HXR5_VANCMODE_TALLER));
    EXPECT_TRUE(has(ZOK_DebugSeverity_Warning, "'taller' mode requested for 720p -- using 'tall' geometry instead"));
    // The info report keeps the requested taller beside the 740-line geometry that was used.
    EXPECT_TRUE(has(ZOK_DebugSeverity_Info, "'" + card.GetDisplayName() +
                                                "' Ch1: set to HXR5_VANCMODE_TALLER for HXR5_STANDARD_720 and "
                                                "HXR5_FG_1280x740"));
    // The result of Reset is not taken: the steps from here on go on using the card reference from
    // the first Reset, so a Reset for the same device must keep that object alive.
    cards.Reset(kPlainDevice, {{kRegGlobalControl, Controls(5, 11)}});
    ASSERT_TRUE(card.SetVANCMode(HXR5_VANCMODE_TALLER));
    EXPECT_TRUE(has(ZOK_DebugSeverity_Warning,
                    "'taller' mode requested for 2K standard 'HXR5_STANDARD_2K' -- using 'tall' instead"));
    // Controls(4, 0) is 1080p at 1920x1080, and 0x8 makes it UHD. The setter still succeeds,
    // because writing back the current geometry is no failure.
    cards.Reset(kPlainDevice, {{kRegGlobalControl, Controls(4, 0)}, {kRegGlobalControl2, 0x8}});
    ASSERT_TRUE(card.SetVANCMode(HXR5_VANCMODE_TALL));
    EXPECT_TRUE(has(ZOK_DebugSeverity_Warning,
                    "'tall' or 'taller' mode requested for 'HXR5_STANDARD_3840x2160p' -- using non-VANC geometry "
                    "instead"));
}

// A geometry the card does not take is a mode not set.
TEST(CardVancTest, AFailedGeometryWriteFailsTheSetter) {
    CHXR5ConfigCards cards;
    for (const char* device : {kPlainDevice, kQuadQuadDevice, kExtraChannelDevice}) {
        SCOPED_TRACE(device);
        CHXR5SimulatedCard& sim = cards.Reset(device, {{kRegGlobalControl, Controls(3, 3)}});
        // Makes the write of the one register that holds the geometry fail, so SetFrameGeometry
        // must report it and the setter must pass it on.
        ASSERT_EQ(sim.sim->AddFault(kHXR5SimFaultRegisterWrite, kRegGlobalControl, EIO, 0), 0u);
        EXPECT_FALSE(sim.card->SetVANCMode(HXR5_VANCMODE_TALL));
        // The register still holds 625 at 720x576, which is 0x198.
        EXPECT_EQ(sim.Get(kRegGlobalControl), Controls(3, 3));
        // A geometry bit that does not stick: the write is taken, the mode is not.
        sim.sim->ClearFaults();
        // The mask 0x78 covers bits 3-6, the whole geometry field. Tall would change it from 3 to
        // 7, but the held bits keep the 3.
        ASSERT_TRUE(HXR5SimHoldBits(*sim.sim, kRegGlobalControl, 0x78));
        // The setter does not read the geometry back, so its true means that the writes were
        // accepted and not that the mode is in force.
        EXPECT_TRUE(sim.card->SetVANCMode(HXR5_VANCMODE_TALL)) << "the card accepted the write";
        HXR5VANCMode mode = HXR5_VANCMODE_INVALID;
        ASSERT_TRUE(sim.card->GetVANCMode(mode));
        // The getter works from the register, finds 720x576 and answers off; a caller that must be
        // sure of the mode has to ask it.
        EXPECT_EQ(mode, HXR5_VANCMODE_OFF);
    }
}

}  // namespace
