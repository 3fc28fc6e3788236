// Frame geometry, frame-buffer format and frame size of a card's frame
// stores, and the frame figures the card caches from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"

namespace {

// Each test loads raw register values into a simulated card, calls one of the card's queries or
// setters, and compares the result with what those bits should mean. Mark() and ReadsSince()
// bracket some calls, so a test can also prove which registers were left unread. Outputs are often
// preset to a value the call must replace or must leave alone, which exposes the behaviour on
// failure. The frame-size test depends on its order, since each step builds on the register
// contents and cached figures left by the one before.
constexpr uint32_t kQuad14 = 1u << 3;        // kRegGlobalControl2
constexpr uint32_t kIndependent = 1u << 16;  // kRegGlobalControl2

TEST(CardFrameGeometryTest, QuadModesReportTheFourTimesGeometry) {
    HXR5FrameGeometry geometry = HXR5_FG_INVALID;
    {  // Interleave multiplexer device, quad mode of channels 1-4 on.
        CHXR5SimulatedCard tibu4("0x10518400");
        // Geometry code 0 is plain 1920x1080, so the factor of four expected below can come only
        // from the quad bit.
        tibu4.Set(kRegGlobalControl, 0);
        tibu4.Set(kRegGlobalControl2, kQuad14);
        ASSERT_TRUE(tibu4.card->GetFrameGeometry(geometry, HXR5_CHANNEL1));
        EXPECT_EQ(geometry, HXR5_FG_4x1920x1080);
        tibu4.Set(kRegGlobalControl2, 0);
        // Channel 3 shares quad bit 3 with channel 1, so clearing that bit brings it back to the
        // plain geometry too.
        ASSERT_TRUE(tibu4.card->GetFrameGeometry(geometry, HXR5_CHANNEL3));
        EXPECT_EQ(geometry, HXR5_FG_1920x1080);
    }
    {  // Quad-quad device: quadrupled once more.
        CHXR5SimulatedCard eightK("0x10798402");
        eightK.Set(kRegGlobalControl2, kQuad14);
        // Bit 2 is quad-quad for frame stores 1-2. With quad also on, 1920x1080 grows to
        // 4x1920x1080 and then to 4x3840x2160.
        eightK.Set(kRegGlobalControl3, 1u << 2);
        ASSERT_TRUE(eightK.card->GetFrameGeometry(geometry, HXR5_CHANNEL1));
        EXPECT_EQ(geometry, HXR5_FG_4x3840x2160);
    }
}

TEST(CardFrameGeometryTest, ChannelSelectionAndFailures) {
    CHXR5SimulatedCard tibu4("0x10518400");
    // The geometry code sits from bit 3 upwards, so 2u << 3 stores code 2 here and 5u << 3 stores
    // code 5 for channel 6. Two different codes show which register answered.
    tibu4.Set(kRegGlobalControl, 2u << 3);
    tibu4.Set(kRegGlobalControlCh6, 5u << 3);
    HXR5FrameGeometry geometry = HXR5_FG_INVALID;
    uint64_t mark = tibu4.Mark();
    ASSERT_TRUE(tibu4.card->GetFrameGeometry(geometry, HXR5_CHANNEL6));
    EXPECT_EQ(geometry, HXR5FrameGeometry(2)) << "without independent channel mode every channel is channel 1";
    std::vector<uint32_t> reads = tibu4.ReadsSince(mark);
    // The right value alone would not prove the choice of register; the read log shows that
    // channel 6's register was not touched.
    EXPECT_EQ(std::count(reads.begin(), reads.end(), uint32_t(kRegGlobalControlCh6)), 0);

    tibu4.Set(kRegGlobalControl2, kIndependent);
    ASSERT_TRUE(tibu4.card->GetFrameGeometry(geometry, HXR5_CHANNEL6));
    EXPECT_EQ(geometry, HXR5FrameGeometry(5)) << "the channel's own global control register";
    // GlobalControlRegisterOf checks the channel only while independent mode is on; with the mode
    // off it answers channel 1's register for any channel.
    EXPECT_FALSE(tibu4.card->GetFrameGeometry(geometry, HXR5_CHANNEL_INVALID));
    EXPECT_EQ(geometry, HXR5_FG_INVALID);

    ASSERT_EQ(tibu4.sim->AddFault(kHXR5SimFaultRegister, kRegGlobalControlCh6, EIO, 0), 0u);
    // A valid code is preset so that HXR5_FG_INVALID afterwards must have been stored by the
    // failing call.
    geometry = HXR5FrameGeometry(1);
    EXPECT_FALSE(tibu4.card->GetFrameGeometry(geometry, HXR5_CHANNEL6));
    EXPECT_EQ(geometry, HXR5_FG_INVALID) << "the initial value stays";
}

TEST(CardFrameGeometryTest, FrameBufferFormatOfAChannel) {
    CHXR5SimulatedCard tibu4("0x10518400");
    // The format is split over the register: bits 1 to 4 hold its low part and bit 6 adds 16. The
    // value 0x54 therefore means 10 + 16 = 26.
    tibu4.Set(kRegCh3Control, 0xA << 1 | 1u << 6);
    HXR5FrameBufferFormat format = HXR5_FBF_INVALID;
    ASSERT_TRUE(tibu4.card->GetFrameBufferFormat(HXR5_CHANNEL3, format));
    EXPECT_EQ(format, HXR5FrameBufferFormat(16 + 0xA));
    EXPECT_FALSE(tibu4.card->GetFrameBufferFormat(HXR5_CHANNEL_INVALID, format));

    // The extra channel of a device with one: 8-bit YCbCr, no register.
    CHXR5SimulatedCard tibu5("0x10798400");
    const uint64_t mark = tibu5.Mark();
    format = HXR5_FBF_INVALID;
    HXR5FrameGeometry geometry = HXR5_FG_INVALID;
    // Channels count from zero, so index 4 is the one just past four frame stores, the position
    // IsMRChannel recognises.
    ASSERT_TRUE(tibu5.card->GetFrameBufferFormat(HXR5Channel(4), format));
    ASSERT_TRUE(tibu5.card->GetFrameGeometry(geometry, HXR5Channel(4)));
    EXPECT_EQ(format, HXR5_FBF_8BIT_YCBCR);
    EXPECT_EQ(geometry, HXR5_FG_4x1920x1080);
    EXPECT_TRUE(tibu5.ReadsSince(mark).empty());
}

TEST(CardFrameSizeTest, TheOverrideSetsTheCachedFrameFigures) {
    CHXR5SimulatedCard card("mailbox");
    const uint32_t available = card.card->GetNumAvailableFrames();
    uint32_t size = 1, count = 1;
    EXPECT_FALSE(card.card->GetFrameSizeAndCount(size, count)) << "no override yet";
    // Both outputs started at 1, so a sum of 2 shows that the refused call left them alone.
    EXPECT_EQ(size + count, 2u);

    // These low bits have nothing to do with the frame size and must survive the masked write that
    // follows.
    card.Set(kRegCh1Control, 0x5);
    ASSERT_TRUE(card.card->SetFrameSize(HXR5_FRAMESIZE_4MB));
    // The size code goes to bit 20 upwards (4 MB is code 1) and bit 29 turns the override on,
    // giving 0x20100005.
    EXPECT_EQ(card.Get(kRegCh1Control), 0x5u | 1u << 20 | 1u << 29);
    EXPECT_EQ(card.card->GetFrameBufferSize(), 4u << 20);
    // The available count is in 8 MB frames, so halving the frame size doubles the number of
    // buffers.
    EXPECT_EQ(card.card->GetNumFrameBuffers(), 2 * available);
    HXR5FrameSize code = HXR5_FRAMESIZE_2MB;
    ASSERT_TRUE(card.card->GetFrameSize(HXR5_CHANNEL1, code));
    EXPECT_EQ(code, HXR5_FRAMESIZE_4MB);
    EXPECT_TRUE(card.card->GetFrameSizeOverride());

    card.Set(kRegGlobalControl2, kQuad14);  // a four-times geometry on channel 1
    // The size is set again so that the cached figures are worked out for the new geometry: 4 MB x
    // 4 = 16 MB per frame, and a quarter of the previous count.
    ASSERT_TRUE(card.card->SetFrameSize(HXR5_FRAMESIZE_4MB));
    EXPECT_EQ(card.card->GetFrameBufferSize(), 16u << 20);
    EXPECT_EQ(card.card->GetNumFrameBuffers(), 2 * available / 4);

    const uint32_t before = card.Get(kRegCh1Control);
    EXPECT_FALSE(card.card->SetFrameSize(HXR5FrameSize(16))) << "not a frame-size code";
    EXPECT_EQ(card.Get(kRegCh1Control), before);
    EXPECT_FALSE(card.card->GetFrameSize(HXR5_CHANNEL_INVALID, code));
    // A failed query does not keep the earlier 4 MB code; it stores 16, the value SetFrameSize
    // refused above as no frame-size code.
    EXPECT_EQ(code, HXR5FrameSize(16));

    // A card opened on a card with the override takes its figures from it.
    card.Set(kRegGlobalControl2, 0);
    // Code 3 is 16 MB (2 MB shifted left by 3). Quad mode was cleared just before, so no factor of
    // four applies and the count is half the 8 MB figure.
    card.Set(kRegCh1Control, 3u << 20 | 1u << 29);
    CHXR5Card second(0, "", card.cards.port);
    ASSERT_TRUE(second.IsOpen());
    EXPECT_EQ(second.GetFrameBufferSize(), 16u << 20);
    EXPECT_EQ(second.GetNumFrameBuffers(), available / 2);
}

}  // namespace
