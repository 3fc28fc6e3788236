// RP188 and LTC time code registers of a card: the DBB fields, the time
// code words, the source channels of bypass, the analog LTC ports with their
// presence and frame-timing fields.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_config_test_support.h"

namespace {

using C = CHXR5Card;

// Table test of the setters. Each case lists a name, the device, registers preset before the call,
// the call itself, the expected return value and the expected registers. The presets matter where
// a field shares its register: with 0x00FFFFFF in place, filter 0x1AB must yield 0xABFFFFFF, which
// shows both the cut to eight bits and the untouched lower bits.
TEST(CardRP188Test, RegisterStatesOfTheSetters) {
    CHXR5ConfigCards cards;
    // The device chosen for a case decides the outcome as much as the arguments do. Switching the
    // LTC input on sets bits 4 and 5 (0x30) on kQuadQuadDevice, but clears them on kPlainDevice,
    // where 0x130 becomes 0x100 and the embedded-input bit 8 survives. Likewise, output index 1 is
    // accepted on kQuadQuadDevice and refused on kEightChannelDevice.
    const std::vector<HXR5RegisterStateCase> cases = {
        {"data",
         kPlainDevice,
         {{kRegRP188InOut1DBB, 0xAB0000CD}},
         [](C& c) { return c.SetRP188Data(HXR5_CHANNEL1, HXR5RP188(0x112, 0x01020304, 0x05060708)); },
         true,
         {{kRegRP188InOut1DBB, 0xAB000012},
          {kRegRP188InOut1Bits0_31, 0x01020304},
          {kRegRP188InOut1Bits32_63, 0x05060708}}},
        {"the invalid record",
         kPlainDevice,
         {},
         [](C& c) { return c.SetRP188Data(HXR5_CHANNEL1, HXR5RP188()); },
         false,
         {}},
        {"data of channel 9",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetRP188Data(HXR5Channel(8), HXR5RP188(1, 2, 3)); },
         false,
         {}},
        {"filter",
         kEightChannelDevice,
         {{kRegRP188InOut8DBB, 0x00FFFFFF}},
         [](C& c) { return c.SetRP188FilterDBB(HXR5_CHANNEL8, 0x1AB); },
         true,
         {{kRegRP188InOut8DBB, 0xABFFFFFF}}},
        {"bypass on",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.EnableRP188Bypass(HXR5_CHANNEL3); },
         true,
         {{kRegRP188InOut3DBB, 0x800000}}},
        {"bypass off",
         kQuadQuadDevice,
         {{kRegRP188InOut3DBB, 0xFFFFFFFF}},
         [](C& c) { return c.DisableRP188Bypass(HXR5_CHANNEL3); },
         true,
         {{kRegRP188InOut3DBB, 0xFF7FFFFF}}},
        // Channel 3 passes on what channel 6 receives: code 2.
        {"source",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetRP188Source(HXR5_CHANNEL3, HXR5_CHANNEL6); },
         true,
         {{kRegRP188InOut3DBB, 0x400000}}},
        {"source channel 9",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetRP188Source(HXR5_CHANNEL3, HXR5Channel(8)); },
         false,
         {}},
        {"output enable, channel 2",
         kPlainDevice,
         {},
         [](C& c) { return c.SetRP188Mode(HXR5_CHANNEL2, 1); },
         true,
         {{kRegGlobalControl, 0x20000000}}},
        {"output enable, channel 6",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetRP188Mode(HXR5_CHANNEL6, 1); },
         true,
         {{kRegGlobalControl2, 0x80000000}}},
        {"LTC input on",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetLTCInputEnable(true); },
         true,
         {{kRegFS1ReferenceSelect, 0x30}}},
        {"LTC input on, inverted switch",
         kPlainDevice,
         {{kRegFS1ReferenceSelect, 0x130}},
         [](C& c) { return c.SetLTCInputEnable(true); },
         true,
         {{kRegFS1ReferenceSelect, 0x100}}},
        {"embedded LTC input",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetLTCEmbeddedInputEnable(true); },
         true,
         {{kRegFS1ReferenceSelect, 0x100}}},
        {"LTC output 2",
         kQuadQuadDevice,
         {},
         [](C& c) {
             // DBB gets a value that appears in neither expected register, since the output
             // carries the two time-code words alone.
             HXR5RP188Struct record;
             record.DBB = 9, record.Low = 0x11223344, record.High = 0x55667788;
             return c.WriteAnalogLTCOutput(1, record);
         },
         true,
         {{kRegLTC2AnalogBits0_31, 0x11223344}, {kRegLTC2AnalogBits32_63, 0x55667788}}},
        {"LTC output 1 of the RP188 form",
         kEightChannelDevice,
         {},
         [](C& c) { return c.WriteAnalogLTCOutputRP188(0, HXR5RP188(9, 0xA, 0xB)); },
         true,
         {{kRegLTCAnalogBits0_31, 0xA}, {kRegLTCAnalogBits32_63, 0xB}}},
        {"no second LTC output",
         kEightChannelDevice,
         {},
         [](C& c) { return c.WriteAnalogLTCOutputRP188(1, HXR5RP188(9, 0xA, 0xB)); },
         false,
         {}},
        // Frame timing: the channel less one in three bits.
        {"LTC input 1 follows channel 3",
         kPlainDevice,
         {},
         [](C& c) { return c.SetLTCInputFrameTiming(0, HXR5_CHANNEL3); },
         true,
         {{kRegLTCStatusControl, 0x2}}},
        {"LTC input 2 follows channel 8",
         kPlainDevice,
         {},
         [](C& c) { return c.SetLTCInputFrameTiming(1, HXR5_CHANNEL8); },
         true,
         {{kRegLTCStatusControl, 0xC00}}},
        {"LTC input 1 follows channel 1",
         kPlainDevice,
         {{kRegLTCStatusControl, 0x101}},
         [](C& c) { return c.SetLTCInputFrameTiming(0, HXR5_CHANNEL1); },
         true,
         {{kRegLTCStatusControl, 0x10F}}},
        {"no third LTC input",
         kPlainDevice,
         {},
         [](C& c) { return c.SetLTCInputFrameTiming(2, HXR5_CHANNEL1); },
         false,
         {}},
        {"LTC output 2 follows channel 5",
         kQuadQuadDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetLTCOutputFrameTiming(1, HXR5_CHANNEL5); },
         true,
         {{kRegLTCStatusControl, 0x300000}}},
        {"LTC output timing outside independent mode",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetLTCOutputFrameTiming(1, HXR5_CHANNEL5); },
         false,
         {}},
    };
    // Worked values of the timing cases: channel 8 has index 7, stored as 6, and 6 << 9 is 0xC00
    // for input 2. Channel 1 has index 0, stored as 7, and 7 << 1 is 0xE, which joins the preset
    // presence bits 0x101 to make 0x10F. Channel 5 is stored as 3, and 3 << 20 is 0x300000 for
    // output 2.
    RunRegisterStateCases(cards, cases);
}

// Reads known register contents back through the getters, then makes single registers fail to pin
// down what each getter leaves in its output argument. The faults come last because they stay on
// the registers that the earlier checks need.
TEST(CardRP188Test, GettersReadTheirFields) {
    CHXR5ConfigCards cards;
    // Channel 6: filter 0x5A, bypass, source code 1, DBB 0x33.
    CHXR5SimulatedCard& sim = cards.Reset(kEightChannelDevice, {{kRegRP188InOut6DBB, 0x5AA00033},
                                                                {kRegRP188InOut6Bits0_31, 0x10203040},
                                                                {kRegRP188InOut6Bits32_63, 0x50607080},
                                                                {kRegLTCAnalogBits0_31, 0x1234},
                                                                {kRegLTCAnalogBits32_63, 0x5678}});
    CHXR5Card& card = *sim.card;
    HXR5RP188 data;
    ASSERT_TRUE(card.GetRP188Data(HXR5_CHANNEL6, data));
    // The filter and bypass bits of 0x5AA00033 must not leak into the record: just the low byte
    // 0x33 is DBB.
    EXPECT_EQ(data, HXR5RP188(0x33, 0x10203040, 0x50607080));
    uint16_t filter = 0;
    ASSERT_TRUE(card.GetRP188FilterDBB(HXR5_CHANNEL6, filter));
    EXPECT_EQ(filter, 0x5A);
    bool on = false;
    ASSERT_TRUE(card.IsRP188BypassEnabled(HXR5_CHANNEL6, on));
    EXPECT_TRUE(on);
    // Starts from a channel other than the expected one, so the check below can't pass on a stale
    // value.
    HXR5Channel source = HXR5_CHANNEL1;
    ASSERT_TRUE(card.GetRP188Source(HXR5_CHANNEL6, source));
    EXPECT_EQ(source, HXR5_CHANNEL7) << "code 1 of channels 5-8";
    // The source codes of channels 1-4: 0, 1, 2, 3 name 0, 2, 1, 3.
    const HXR5Channel byCode[] = {HXR5_CHANNEL1, HXR5_CHANNEL3, HXR5_CHANNEL2, HXR5_CHANNEL4};
    // Goes through all four codes by placing them in bits 21-22 with the rest of the register
    // zero. Channel 2 is in the lower group, so no 4 is added to the result.
    for (uint32_t code = 0; code < 4; ++code) {
        sim.Set(kRegRP188InOut2DBB, code << 21);
        ASSERT_TRUE(card.GetRP188Source(HXR5_CHANNEL2, source));
        EXPECT_EQ(source, byCode[code]) << "code " << code;
    }
    HXR5RP188 ltc;
    ASSERT_TRUE(card.ReadAnalogLTCInputRP188(0, ltc));
    // DBB is expected as 0, not as the invalid value, because a successful analog read fills it
    // with zero.
    EXPECT_EQ(ltc, HXR5RP188(0, 0x1234, 0x5678));
    HXR5RP188Struct bare;
    ASSERT_TRUE(card.ReadAnalogLTCInput(0, bare));
    EXPECT_EQ(bare.Low, 0x1234u);

    // Channel 9 and reads that fail leave the invalid record; the mode reads 2.
    EXPECT_FALSE(card.GetRP188Data(HXR5Channel(8), data));
    EXPECT_FALSE(data.IsValid());
    // The fault is on the last of the three registers read, so the DBB and low words have already
    // been read successfully. The record must still come back invalid as a whole.
    ASSERT_EQ(sim.sim->AddFault(kHXR5SimFaultRegister, kRegRP188InOut6Bits32_63, EIO, 0), 0u);
    EXPECT_FALSE(card.GetRP188Data(HXR5_CHANNEL6, data));
    EXPECT_FALSE(data.IsValid());
    ASSERT_EQ(sim.sim->AddFault(kHXR5SimFaultRegister, kRegLTCAnalogBits32_63, EIO, 0), 0u);
    // Recognisable values show whether the failed call below touches its argument.
    ltc = HXR5RP188(1, 2, 3);
    EXPECT_FALSE(card.ReadAnalogLTCInputRP188(0, ltc));
    EXPECT_EQ(ltc, HXR5RP188(1, 2, 3)) << "copied only on success";
    EXPECT_FALSE(card.ReadAnalogLTCInput(0, bare));
    // The struct form behaves differently from the RP188 form above: it resets its argument before
    // reading, so a failure leaves the invalid marker instead of the earlier 0x1234.
    EXPECT_EQ(bare.Low, HXR5RP188::kInvalid);
    // The output-enable field of channel 6 is in kRegGlobalControl2, so the fault must be placed
    // there and not on kRegGlobalControl.
    ASSERT_EQ(sim.sim->AddFault(kHXR5SimFaultRegister, kRegGlobalControl2, EIO, 0), 0u);
    // Starts at 0, so the 2 expected below must come from the getter.
    uint32_t mode = 0;
    EXPECT_FALSE(card.GetRP188Mode(HXR5_CHANNEL6, mode));
    EXPECT_EQ(mode, 2u);
}

TEST(CardRP188Test, LTCPresenceAndSwitches) {
    CHXR5ConfigCards cards;
    // LTC is present on the reference input (bit 17) and on the second analog port (bit 8), while
    // the presence bit 0 of the first port is clear. Each source can thus be told apart.
    CHXR5SimulatedCard& sim = cards.Reset(kQuadQuadDevice, {{kRegStatus, 1u << 17}, {kRegLTCStatusControl, 0x100}});
    CHXR5Card& card = *sim.card;
    uint64_t mark = sim.Mark();
    bool present = false;
    ASSERT_TRUE(card.GetLTCInputPresent(present, 0));
    EXPECT_TRUE(present) << "LTC on the reference input";
    // Once the reference input reports LTC, the getter returns without reading
    // kRegLTCStatusControl.
    EXPECT_EQ(sim.ReadsSince(mark), std::vector<uint32_t>{kRegStatus});
    sim.Set(kRegStatus, 0);
    // With the reference bit gone, the getter falls through to bit 0. The call succeeds and
    // reports absence, which is different from failing.
    ASSERT_TRUE(card.GetLTCInputPresent(present, 0));
    EXPECT_FALSE(present);
    ASSERT_TRUE(card.GetLTCInputPresent(present, 1));
    EXPECT_TRUE(present);
    EXPECT_FALSE(card.GetLTCInputPresent(present, 2)) << "two LTC inputs";

    bool on = false;
    // Bits 8 and 4 are set and bit 5 is clear, so a getter that needed both reference bits would
    // report off here.
    sim.Set(kRegFS1ReferenceSelect, 0x110);
    ASSERT_TRUE(card.GetLTCInputEnable(on));
    EXPECT_TRUE(on);
    ASSERT_TRUE(card.GetLTCEmbeddedInputEnable(on));
    EXPECT_TRUE(on);
    // The same bit 4 that means on for the device above must read as off here.
    CHXR5Card& inverted = *cards.Reset(kPlainDevice, {{kRegFS1ReferenceSelect, 0x10}}).card;
    ASSERT_TRUE(inverted.GetLTCInputEnable(on));
    EXPECT_FALSE(on) << "the switch of this device is inverted";
}

// Every channel comes back as set, channel 1 (stored as 7) too.
TEST(CardRP188Test, FrameTimingRoundTripsForEveryChannel) {
    CHXR5ConfigCards cards;
    // Independent channel mode has to be set in advance, as the output timing calls return false
    // without it.
    CHXR5Card& card = *cards.Reset(kQuadQuadDevice, {{kRegGlobalControl2, kIndependent}}).card;
    for (uint32_t c = 0; c < 8; ++c) {
        SCOPED_TRACE("channel index " + std::to_string(c));
        for (uint16_t port = 0; port < 2; ++port) {
            // Input and output are both set before either is read back, so a write that spilled
            // into the other's field of the shared register would show up.
            ASSERT_TRUE(card.SetLTCInputFrameTiming(port, HXR5Channel(c)));
            ASSERT_TRUE(card.SetLTCOutputFrameTiming(port, HXR5Channel(c)));
            // Index 9 lies outside the loop's range, so a getter that returned true without
            // storing a channel would be caught.
            HXR5Channel in = HXR5Channel(9), out = HXR5Channel(9);
            ASSERT_TRUE(card.GetLTCInputFrameTiming(port, in));
            ASSERT_TRUE(card.GetLTCOutputFrameTiming(port, out));
            EXPECT_EQ(in, HXR5Channel(c));
            EXPECT_EQ(out, HXR5Channel(c));
        }
    }
    // The timing field of output 1 holds 1, which would read as index 2. The mode is not
    // independent here, so the getter has to refuse despite the plausible value.
    CHXR5Card& shared = *cards.Reset(kQuadQuadDevice, {{kRegLTCStatusControl, 0x10000}}).card;
    HXR5Channel out = HXR5Channel(9);
    EXPECT_FALSE(shared.GetLTCOutputFrameTiming(0, out)) << "only in independent channel mode";
    // Index 8 must be refused by the channel check, since its three-bit field would equal that of
    // index 0.
    EXPECT_FALSE(shared.SetLTCInputFrameTiming(0, HXR5Channel(8)));
}

}  // namespace
