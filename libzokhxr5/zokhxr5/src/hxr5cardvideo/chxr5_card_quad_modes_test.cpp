// Quad, quad-quad and two-sample-interleave modes of a card: the queries,
// and the register states the switches leave on devices with squares only,
// 2SI by channel pair, per-channel 2SI and quad-quad mode.
#include <gtest/gtest.h>

#include "chxr5_card.h"
#include "chxr5_card_config_test_support.h"
#include "chxr5_card_test_support.h"

namespace {

// Bit 3 of kRegGlobalControl2 switches squares on for channels 1-4 and bit 12 for channels 5-8, so
// with bit 12 alone channel 4 answers off and channel 5 on.
TEST(CardQuadModesTest, QuadFrameEnableByChannelGroup) {
    CHXR5SimulatedCard tibu4("0x10518400");
    tibu4.Set(kRegGlobalControl2, 1u << 12);  // channels 5-8 only
    // Starts out true, so the off answer for channel 4 has to come from the query and not from the
    // initial value.
    bool on = true;
    ASSERT_TRUE(tibu4.card->GetQuadFrameEnable(on, HXR5_CHANNEL4));
    EXPECT_FALSE(on);
    ASSERT_TRUE(tibu4.card->GetQuadFrameEnable(on, HXR5_CHANNEL5));
    EXPECT_TRUE(on);
    // The flag is still true from channel 5 here: an invalid channel makes the query return false
    // and also clear the flag, so a caller that ignores the return value sees off.
    EXPECT_FALSE(tibu4.card->GetQuadFrameEnable(on, HXR5_CHANNEL_INVALID));
    EXPECT_FALSE(on);
}

// One flag serves the four blocks, so on entry to a block it holds what the last query left. Where
// an off answer has to be told from an untouched flag, the flag is set to true first.
TEST(CardQuadModesTest, TwoSampleInterleaveByPairOrByChannel) {
    bool on = false;
    {  // Interleave multiplexer: one bit per channel pair, 20 to 23.
        CHXR5SimulatedCard tibu4("0x10518400");
        // The pair bit is 20 plus half the zero-based channel index: channel 4 has index 3, 3 / 2
        // = 1, bit 21. Channel 2 has index 1, which gives bit 20, and that one is clear.
        tibu4.Set(kRegGlobalControl2, 1u << 21);
        ASSERT_TRUE(tibu4.card->Get2SIMode(on, HXR5_CHANNEL4));
        EXPECT_TRUE(on);
        ASSERT_TRUE(tibu4.card->Get2SIMode(on, HXR5_CHANNEL2));
        EXPECT_FALSE(on);
        // Channel 3 shares bit 21 with channel 4. The quad bits are clear, so the on answer can
        // come only from the interleave half of the combined query.
        ASSERT_TRUE(tibu4.card->GetQuadOr2SIMode(on, HXR5_CHANNEL3));
        EXPECT_TRUE(on) << "either mode";
    }
    {  // Per-channel 2SI: bit 24 of the channel's global control register.
        CHXR5SimulatedCard card("mailbox");
        // Channel 3 has the bit in its own register, so channel 1, whose bit lives in
        // kRegGlobalControl, stays off.
        card.Set(kRegGlobalControlCh3, 1u << 24);
        ASSERT_TRUE(card.card->Get2SIMode(on, HXR5_CHANNEL3));
        EXPECT_TRUE(on);
        ASSERT_TRUE(card.card->Get2SIMode(on, HXR5_CHANNEL1));
        EXPECT_FALSE(on);
    }
    {  // Per-channel 2SI with quad-quad on.
        CHXR5SimulatedCard eightK("0x10798402");
        // Bit 2 is quad-quad for frame stores 1-2. This block sets no bit 24, yet channel 2
        // answers 2SI on: quad-quad without the squares bit counts as interleaved.
        eightK.Set(kRegGlobalControl3, 1u << 2);
        ASSERT_TRUE(eightK.card->Get2SIMode(on, HXR5_CHANNEL2));
        EXPECT_TRUE(on);
        ASSERT_TRUE(eightK.card->GetQuadQuadFrameEnable(on, HXR5_CHANNEL3));
        EXPECT_FALSE(on) << "frame stores 3-4 have bit 3";
        // Bit 4 selects squares within quad-quad. It is a single bit beside the two quad-quad
        // enables, bits 2 and 3.
        eightK.Set(kRegGlobalControl3, 1u << 4);
        ASSERT_TRUE(eightK.card->GetQuadQuadSquaresEnable(on, HXR5_CHANNEL1));
        EXPECT_TRUE(on);
    }
    {  // Neither interleave kind: no 2SI, quad frame enable alone.
        CHXR5SimulatedCard quad("0x10322950");
        // Sets the four pair bits on a device without 2SI as a decoy: the query has to go by the
        // device's features, return false and clear the flag.
        quad.Set(kRegGlobalControl2, 0xF << 20);
        on = true;
        EXPECT_FALSE(quad.card->Get2SIMode(on, HXR5_CHANNEL1));
        EXPECT_FALSE(on);
        // The combined query succeeds where the 2SI query fails: a missing 2SI mode counts as off
        // and the quad bit decides. With bits 20-23 set it answers off, with bit 3 set it answers
        // on.
        ASSERT_TRUE(quad.card->GetQuadOr2SIMode(on, HXR5_CHANNEL1));
        EXPECT_FALSE(on);
        quad.Set(kRegGlobalControl2, 1u << 3);
        ASSERT_TRUE(quad.card->GetQuadOr2SIMode(on, HXR5_CHANNEL1));
        EXPECT_TRUE(on);
        on = true;
        // The two quad-quad queries differ on a device without the mode: the frame query succeeds
        // and answers off, the squares query returns false. Making them alike breaks one of these
        // expectations.
        EXPECT_TRUE(quad.card->GetQuadQuadFrameEnable(on, HXR5_CHANNEL1)) << "no quad-quad mode: answered off";
        EXPECT_FALSE(on);
        EXPECT_FALSE(quad.card->GetQuadQuadSquaresEnable(on, HXR5_CHANNEL1));
    }
}

// A case gives a name, a device, the registers set beforehand, the call, its expected return value
// and the registers expected afterwards. The last list names the registers whose value changes;
// those that keep their value are left out, such as kRegGlobalControl with bit 24 in the
// independent per-channel 2SI off case. An empty list with true means that the call succeeds and
// changes nothing.
TEST(CardQuadModesTest, RegisterStatesOfTheSwitches) {
    using C = CHXR5Card;
    // With this bit set, a switch acts on the group of the channel passed in; without it, both
    // groups follow. Quad off for channel 6 turns 0x1008 into 0x8 in independent mode, while quad
    // off for channel 1 outside it turns 0x1008 into 0. The switches leave the bit standing, so
    // the expected values repeat it.
    constexpr uint32_t kIndependent = 0x10000;  // kRegGlobalControl2 bit 16
    // Per-channel 2SI. Outside independent mode the 2SI switch sets or clears it for channels 1-4,
    // in independent mode for the given channel alone. Quad and 2SI exclude each other, so turning
    // quad on clears it.
    constexpr uint32_t kBit24 = 1u << 24;
    // 1080p60 of the source channel, as its global control fields hold it.
    constexpr uint32_t k1080p60 = 0x201;
    // The channels' format registers follow one another, so kFormat + 5 belongs to channel 6.
    // Cases load the source channel's register so that a copy into the other channels of the group
    // shows in the expected list.
    constexpr uint32_t kFormat = kVRegVideoFormatCh1;
    // The extra channel, HXR5_CHANNEL5 on kExtraChannelDevice, gets no register change from these
    // switches, but the return value depends on the direction: quad on and 2SI on return true, 2SI
    // off returns false.
    CHXR5ConfigCards cards;
    // Traces through kRegGlobalControl2: quad on turns 0xF00000 into 0x1008, clearing pair bits
    // 20-23 and setting quad bits 3 and 12. For channel 6 in independent mode 0xC04000 becomes
    // 0xD000: bits 22 and 23 go, bit 12 comes, and link B in bit 14 is copied to bit 15 for
    // channels 7-8. 2SI off for channel 6 turns 0xF00000 into 0xB00000, as index 5 / 2 = 2 picks
    // bit 22. Quad or 2SI off turns 0x301008 into 0, dropping quad and pair bits together.
    const std::vector<HXR5RegisterStateCase> cases = {
        // Squares of both groups; per-channel 2SI bits of channels 1-4 off;
        // channel 1's controls into all eight.
        {"quad on",
         kPlainDevice,
         {{kRegGlobalControl2, 0xF00000},
          {kRegGlobalControl, kBit24 | k1080p60},
          {kRegGlobalControlCh2, kBit24},
          {kFormat, 102}},
         [](C& c) { return c.SetQuadFrameEnable(true, HXR5_CHANNEL1); },
         true,
         HXR5Join(HXR5ControlCopies(k1080p60, 102), {{kRegGlobalControl2, 0x1008}, {kRegGlobalControl, k1080p60}})},
        {"quad off",
         kPlainDevice,
         {{kRegGlobalControl2, 0x1008}},
         [](C& c) { return c.SetQuadFrameEnable(false, HXR5_CHANNEL1); },
         true,
         {{kRegGlobalControl2, 0}}},
        // Independent: channel 6 (index 5) sets bit 12, clears 22 and 23 and
        // copies its controls (with the link B of its pair) into 5-8.
        {"quad on, independent, channel index 5",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent | 0xC04000}, {kRegGlobalControlCh6, 0x203}, {kFormat + 5, 9}},
         [](C& c) { return c.SetQuadFrameEnable(true, HXR5_CHANNEL6); },
         true,
         {{kRegGlobalControl2, kIndependent | 0xD000},
          {kRegGlobalControlCh5, 0x203},
          {kRegGlobalControlCh7, 0x203},
          {kRegGlobalControlCh8, 0x203},
          {kFormat + 4, 9},
          {kFormat + 6, 9},
          {kFormat + 7, 9}}},
        {"quad off, independent, channel index 5",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent | 0x1008}},
         [](C& c) { return c.SetQuadFrameEnable(false, HXR5_CHANNEL6); },
         true,
         {{kRegGlobalControl2, kIndependent | 0x8}}},
        {"quad on the extra channel",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetQuadFrameEnable(true, HXR5_CHANNEL5); },
         true,
         {}},
        // 2SI by pair, independent: channel index 3 sets bit 21, clears bit 3,
        // copies its controls into 2-3.
        {"2SI on, pair, independent, channel index 3",
         kExtraChannelDevice,
         {{kRegGlobalControl2, kIndependent | 0x8}, {kRegGlobalControlCh4, 0x205}, {kFormat + 3, 10}},
         [](C& c) { return c.Set2SIMode(true, HXR5_CHANNEL4); },
         true,
         {{kRegGlobalControl2, kIndependent | 0x200000}, {kRegGlobalControlCh3, 0x205}, {kFormat + 2, 10}}},
        {"2SI on, pairs",
         kExtraChannelDevice,
         {{kRegGlobalControl2, 0x1008}, {kFormat, 102}},
         [](C& c) { return c.Set2SIMode(true, HXR5_CHANNEL1); },
         true,
         {{kRegGlobalControl2, 0xF00000},
          {kFormat + 1, 102},
          {kFormat + 2, 102},
          {kFormat + 3, 102},
          {kFormat + 4, 102},
          {kFormat + 5, 102},
          {kFormat + 6, 102},
          {kFormat + 7, 102}}},
        {"2SI off, pair, independent, channel index 5",
         kExtraChannelDevice,
         {{kRegGlobalControl2, kIndependent | 0xF00000}},
         [](C& c) { return c.Set2SIMode(false, HXR5_CHANNEL6); },
         true,
         {{kRegGlobalControl2, kIndependent | 0xB00000}}},
        {"2SI off, pairs",
         kExtraChannelDevice,
         {{kRegGlobalControl2, 0xF00000}},
         [](C& c) { return c.Set2SIMode(false, HXR5_CHANNEL1); },
         true,
         {{kRegGlobalControl2, 0}}},
        // Per-channel 2SI: quad and pair bits off, bit 24 of channels 1-4.
        {"2SI on, per channel",
         kQuadQuadDevice,
         {{kRegGlobalControl2, 0xF01008}, {kRegGlobalControl, k1080p60}, {kFormat, 102}},
         [](C& c) { return c.Set2SIMode(true, HXR5_CHANNEL1); },
         true,
         HXR5Join(HXR5ControlCopies(k1080p60, 102), {{kRegGlobalControl2, 0},
                                                     {kRegGlobalControl, kBit24 | k1080p60},
                                                     {kRegGlobalControlCh2, kBit24 | k1080p60},
                                                     {kRegGlobalControlCh3, kBit24 | k1080p60},
                                                     {kRegGlobalControlCh4, kBit24 | k1080p60}})},
        {"2SI on, per channel, independent",
         kQuadQuadDevice,
         {{kRegGlobalControl2, kIndependent | 0x1008}},
         [](C& c) { return c.Set2SIMode(true, HXR5_CHANNEL3); },
         true,
         {{kRegGlobalControl2, kIndependent}, {kRegGlobalControlCh3, kBit24}}},
        {"2SI off, per channel",
         kQuadQuadDevice,
         {{kRegGlobalControl, kBit24},
          {kRegGlobalControlCh2, kBit24},
          {kRegGlobalControlCh3, kBit24},
          {kRegGlobalControlCh4, kBit24}},
         [](C& c) { return c.Set2SIMode(false, HXR5_CHANNEL1); },
         true,
         {{kRegGlobalControl, 0}, {kRegGlobalControlCh2, 0}, {kRegGlobalControlCh3, 0}, {kRegGlobalControlCh4, 0}}},
        {"2SI off, per channel, independent",
         kQuadQuadDevice,
         {{kRegGlobalControl2, kIndependent}, {kRegGlobalControlCh7, kBit24}, {kRegGlobalControl, kBit24}},
         [](C& c) { return c.Set2SIMode(false, HXR5_CHANNEL7); },
         true,
         {{kRegGlobalControlCh7, 0}}},
        {"no 2SI", kPlainDevice, {}, [](C& c) { return c.Set2SIMode(true, HXR5_CHANNEL1); }, false, {}},
        {"2SI on the extra channel",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.Set2SIMode(true, HXR5_CHANNEL5); },
         true,
         {}},
        {"2SI off on the extra channel",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.Set2SIMode(false, HXR5_CHANNEL5); },
         false,
         {}},
        {"quad or 2SI without per-channel controls",
         "0x10756600",
         {},
         [](C& c) { return c.SetQuadOr2SIMode(true, HXR5_CHANNEL1); },
         false,
         {}},
        {"quad or 2SI off clears both",
         kExtraChannelDevice,
         {{kRegGlobalControl2, 0x301008}},
         [](C& c) { return c.SetQuadOr2SIMode(false, HXR5_CHANNEL1); },
         true,
         {{kRegGlobalControl2, 0}}},
        // Quad-quad: 2SI of channels 1-4, both quad-quad bits, channel 1's
        // controls into 1-2.
        {"quad-quad on",
         kQuadQuadDevice,
         {{kRegGlobalControl, k1080p60}, {kFormat, 357}},
         [](C& c) { return c.SetQuadQuadFrameEnable(true, HXR5_CHANNEL1); },
         true,
         HXR5Join(HXR5ControlCopies(k1080p60, 357), {{kRegGlobalControl3, 0xC},
                                                     {kRegGlobalControl, kBit24 | k1080p60},
                                                     {kRegGlobalControlCh2, kBit24 | k1080p60},
                                                     {kRegGlobalControlCh3, kBit24 | k1080p60},
                                                     {kRegGlobalControlCh4, kBit24 | k1080p60}})},
        {"quad-quad on, independent, channel index 2",
         kQuadQuadDevice,
         {{kRegGlobalControl2, kIndependent}, {kRegGlobalControlCh3, k1080p60}, {kFormat + 2, 357}},
         [](C& c) { return c.SetQuadQuadFrameEnable(true, HXR5_CHANNEL3); },
         true,
         {{kRegGlobalControl3, 0x8},
          {kRegGlobalControlCh3, kBit24 | k1080p60},
          {kRegGlobalControlCh4, kBit24 | k1080p60},
          {kFormat + 3, 357}}},
        {"quad-quad off",
         kQuadQuadDevice,
         {{kRegGlobalControl3, 0x1C}},
         [](C& c) { return c.SetQuadQuadFrameEnable(false, HXR5_CHANNEL1); },
         true,
         {{kRegGlobalControl3, 0}}},
        {"no quad-quad",
         kPlainDevice,
         {},
         [](C& c) { return c.SetQuadQuadFrameEnable(true, HXR5_CHANNEL1); },
         false,
         {}},
        {"quad-quad squares on",
         kQuadQuadDevice,
         {{kRegGlobalControl, k1080p60}, {kFormat, 357}},
         [](C& c) { return c.SetQuadQuadSquaresEnable(true, HXR5_CHANNEL1); },
         true,
         HXR5Join(HXR5ControlCopies(k1080p60, 357), {{kRegGlobalControl3, 0x1C},
                                                     {kRegGlobalControl, kBit24 | k1080p60},
                                                     {kRegGlobalControlCh2, kBit24 | k1080p60},
                                                     {kRegGlobalControlCh3, kBit24 | k1080p60},
                                                     {kRegGlobalControlCh4, kBit24 | k1080p60}})},
        {"quad-quad squares off",
         kQuadQuadDevice,
         {{kRegGlobalControl3, 0x1C}},
         [](C& c) { return c.SetQuadQuadSquaresEnable(false, HXR5_CHANNEL1); },
         true,
         {{kRegGlobalControl3, 0xC}}},
        {"no quad-quad squares",
         kPlainDevice,
         {{kRegGlobalControl3, 0x10}},
         [](C& c) { return c.SetQuadQuadSquaresEnable(false, HXR5_CHANNEL1); },
         false,
         {}},
    };
    // The quad-quad cases tie the bits of kRegGlobalControl3 together: squares on gives 0x1C, so
    // it brings the quad-quad enables 0xC with it; squares off goes back to 0xC and leaves
    // quad-quad on; quad-quad off takes 0x1C to 0, squares included. In independent mode channel 3
    // sets bit 3 alone and the 2SI bits of channels 3 and 4.
    RunRegisterStateCases(cards, cases);
}

TEST(CardQuadModesTest, InterleaveSyncFailureOfTheFirstFourInputs) {
    CHXR5ConfigCards cards;
    // 0x24F000 has bits 12-15, 18 and 21 set. Index 2 reads bit 16 + 2 = 18 and reports a failure,
    // index 1 reads bit 17 and does not. Bit 21 is where index 5 would land if the same sum went
    // on past the fourth input, and bits 12-15 catch a field that starts too low.
    CHXR5SimulatedCard& card = cards.Reset(kExtraChannelDevice, {{kRegSDIInput3GStatus, 0x24F000}});
    bool failed = false;
    ASSERT_TRUE(card.card->GetTsiMuxSyncFail(failed, 2));
    EXPECT_TRUE(failed);
    ASSERT_TRUE(card.card->GetTsiMuxSyncFail(failed, 1));
    EXPECT_FALSE(failed);
    // Taken here so that the reads of the two queries above do not count in the comparison below.
    const uint64_t mark = card.Mark();
    failed = true;
    ASSERT_TRUE(card.card->GetTsiMuxSyncFail(failed, 5));
    EXPECT_FALSE(failed) << "inputs 5-8 have no bit";
    // One read is expected although the answer for index 5 does not depend on the value, so a
    // shortcut that returns before reading fails here.
    EXPECT_EQ(card.ReadsSince(mark), std::vector<uint32_t>{kRegSDIInput3GStatus}) << "the register is read";
    // Index 8 is past the last input and makes the query return false, unlike index 5, which is
    // valid but has no flag.
    EXPECT_FALSE(card.card->GetTsiMuxSyncFail(failed, 8));
    // The four flag bits are set, yet a device without the multiplexer returns false instead of
    // reporting failures. The earlier card is not used after this point, as the same holder now
    // sets up another device.
    CHXR5Card& without = *cards.Reset(kQuadQuadDevice, {{kRegSDIInput3GStatus, 0xF0000}}).card;
    EXPECT_FALSE(without.GetTsiMuxSyncFail(failed, 0)) << "no interleave multiplexer";
}

}  // namespace
