// Quad, quad-quad and two-sample-interleave mode queries of a card.
#include <gtest/gtest.h>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"

namespace {

// The tests set single mode bits on simulated devices that differ in interleave and quad-quad
// support, then ask the card about channels inside and outside the group a bit serves. The output
// flag is reused between queries, and often holds the opposite of the expected answer, so a call
// that stores nothing would be noticed. Failure and "mode is off" are kept apart: the return value
// tells the first, the flag the second.
TEST(CardQuadModesTest, QuadFrameEnableByChannelGroup) {
    CHXR5SimulatedCard tibu4("0x10518400");
    tibu4.Set(kRegGlobalControl2, 1u << 12);  // channels 5-8 only
    bool on = true;
    ASSERT_TRUE(tibu4.card->GetQuadFrameEnable(on, HXR5_CHANNEL4));
    EXPECT_FALSE(on);
    ASSERT_TRUE(tibu4.card->GetQuadFrameEnable(on, HXR5_CHANNEL5));
    EXPECT_TRUE(on);
    EXPECT_FALSE(tibu4.card->GetQuadFrameEnable(on, HXR5_CHANNEL_INVALID));
    EXPECT_FALSE(on);
}

TEST(CardQuadModesTest, TwoSampleInterleaveByPairOrByChannel) {
    bool on = false;
    {  // Interleave multiplexer: one bit per channel pair, 20 to 23.
        CHXR5SimulatedCard tibu4("0x10518400");
        // Channels count from zero, so channel 4 is index 3 and uses bit 20 + 3 / 2 = 21, while
        // channel 2 is index 1 and uses bit 20.
        tibu4.Set(kRegGlobalControl2, 1u << 21);
        ASSERT_TRUE(tibu4.card->Get2SIMode(on, HXR5_CHANNEL4));
        EXPECT_TRUE(on);
        ASSERT_TRUE(tibu4.card->Get2SIMode(on, HXR5_CHANNEL2));
        EXPECT_FALSE(on);
        // Quad bit 3 is clear here, so the combined answer comes from the interleave bit alone.
        ASSERT_TRUE(tibu4.card->GetQuadOr2SIMode(on, HXR5_CHANNEL3));
        EXPECT_TRUE(on) << "either mode";
    }
    {  // Per-channel 2SI: bit 24 of the channel's global control register.
        CHXR5SimulatedCard card("mailbox");
        card.Set(kRegGlobalControlCh3, 1u << 24);
        ASSERT_TRUE(card.card->Get2SIMode(on, HXR5_CHANNEL3));
        EXPECT_TRUE(on);
        ASSERT_TRUE(card.card->Get2SIMode(on, HXR5_CHANNEL1));
        EXPECT_FALSE(on);
    }
    {  // Per-channel 2SI with quad-quad on.
        CHXR5SimulatedCard eightK("0x10798402");
        // Quad-quad on the channel's frame-store pair implies 2SI: Get2SIMode answers on without
        // looking at bit 24 of the channel's own register.
        eightK.Set(kRegGlobalControl3, 1u << 2);
        ASSERT_TRUE(eightK.card->Get2SIMode(on, HXR5_CHANNEL2));
        EXPECT_TRUE(on);
        ASSERT_TRUE(eightK.card->GetQuadQuadFrameEnable(on, HXR5_CHANNEL3));
        EXPECT_FALSE(on) << "frame stores 3-4 have bit 3";
        // Bit 4 is set alone, which shows that the squares flag is answered independently of the
        // quad-quad bits 2 and 3.
        eightK.Set(kRegGlobalControl3, 1u << 4);
        ASSERT_TRUE(eightK.card->GetQuadQuadSquaresEnable(on, HXR5_CHANNEL1));
        EXPECT_TRUE(on);
    }
    {  // Neither interleave kind: no 2SI, quad frame enable alone.
        CHXR5SimulatedCard quad("0x10322950");
        // All four pair bits are set, yet they must not count on a device that has neither
        // interleave feature.
        quad.Set(kRegGlobalControl2, 0xF << 20);
        on = true;
        EXPECT_FALSE(quad.card->Get2SIMode(on, HXR5_CHANNEL1));
        EXPECT_FALSE(on);
        // Succeeds although Get2SIMode fails on this device: the combined query asks for 2SI only
        // where a feature for it exists.
        ASSERT_TRUE(quad.card->GetQuadOr2SIMode(on, HXR5_CHANNEL1));
        EXPECT_FALSE(on);
        quad.Set(kRegGlobalControl2, 1u << 3);
        ASSERT_TRUE(quad.card->GetQuadOr2SIMode(on, HXR5_CHANNEL1));
        EXPECT_TRUE(on);
        on = true;
        EXPECT_TRUE(quad.card->GetQuadQuadFrameEnable(on, HXR5_CHANNEL1)) << "no quad-quad mode: answered off";
        EXPECT_FALSE(on);
        EXPECT_FALSE(quad.card->GetQuadQuadSquaresEnable(on, HXR5_CHANNEL1));
    }
}

}  // namespace
