// Frame geometry, frame-buffer format and frame size of a card's frame
// stores, and the frame figures the card caches from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_config_test_support.h"
#include "chxr5_card_test_support.h"
#include "chxr5_transport_test_support.h"
#include "hxr5_frame_arithmetic.h"

namespace {

// The geometry register holds the code of 1920x1080 throughout; the quad bits alone make the
// reported geometry grow.
TEST(CardFrameGeometryTest, QuadModesReportTheFourTimesGeometry) {
    HXR5FrameGeometry geometry = HXR5_FG_INVALID;
    {  // Interleave multiplexer device, quad mode of channels 1-4 on.
        CHXR5SimulatedCard tibu4("0x10518400");
        tibu4.Set(kRegGlobalControl, 0);
        tibu4.Set(kRegGlobalControl2, kQuad14);
        ASSERT_TRUE(tibu4.card->GetFrameGeometry(geometry, HXR5_CHANNEL1));
        EXPECT_EQ(geometry, HXR5_FG_4x1920x1080);
        // Clearing this register turns off quad mode and leaves the channels sharing their
        // controls, so channel 3 is answered from channel 1's register.
        tibu4.Set(kRegGlobalControl2, 0);
        ASSERT_TRUE(tibu4.card->GetFrameGeometry(geometry, HXR5_CHANNEL3));
        EXPECT_EQ(geometry, HXR5_FG_1920x1080);
    }
    {  // Quad-quad device: quadrupled once more.
        CHXR5SimulatedCard eightK("0x10798402");
        eightK.Set(kRegGlobalControl2, kQuad14);
        // Bit 2 enables quad-quad mode. With quad mode on as well, both steps apply: 1920x1080 to
        // 4x1920x1080 to 4x3840x2160.
        eightK.Set(kRegGlobalControl3, 1u << 2);
        ASSERT_TRUE(eightK.card->GetFrameGeometry(geometry, HXR5_CHANNEL1));
        EXPECT_EQ(geometry, HXR5_FG_4x3840x2160);
    }
}

TEST(CardFrameGeometryTest, ChannelSelectionAndFailures) {
    CHXR5SimulatedCard tibu4("0x10518400");
    // The two registers get different codes, 2 and 5, so the value returned tells which of them
    // was used.
    tibu4.Set(kRegGlobalControl, 2u << 3);
    tibu4.Set(kRegGlobalControlCh6, 5u << 3);
    HXR5FrameGeometry geometry = HXR5_FG_INVALID;
    // Marks a point in the record of register reads, so that the check below can show channel 6's
    // register was not even looked at.
    uint64_t mark = tibu4.Mark();
    ASSERT_TRUE(tibu4.card->GetFrameGeometry(geometry, HXR5_CHANNEL6));
    EXPECT_EQ(geometry, HXR5FrameGeometry(2)) << "without independent channel mode every channel is channel 1";
    std::vector<uint32_t> reads = tibu4.ReadsSince(mark);
    EXPECT_EQ(std::count(reads.begin(), reads.end(), uint32_t(kRegGlobalControlCh6)), 0);

    tibu4.Set(kRegGlobalControl2, kIndependent);
    ASSERT_TRUE(tibu4.card->GetFrameGeometry(geometry, HXR5_CHANNEL6));
    EXPECT_EQ(geometry, HXR5FrameGeometry(5)) << "the channel's own global control register";
    // The invalid channel is refused because independent mode is on; with shared controls it would
    // be replaced by channel 1.
    EXPECT_FALSE(tibu4.card->GetFrameGeometry(geometry, HXR5_CHANNEL_INVALID));
    EXPECT_EQ(geometry, HXR5_FG_INVALID);

    ASSERT_EQ(tibu4.sim->AddFault(kHXR5SimFaultRegister, kRegGlobalControlCh6, EIO, 0), 0u);
    // Starts from a valid geometry, so finding HXR5_FG_INVALID afterwards shows that the call
    // reset it before the failing read.
    geometry = HXR5FrameGeometry(1);
    EXPECT_FALSE(tibu4.card->GetFrameGeometry(geometry, HXR5_CHANNEL6));
    EXPECT_EQ(geometry, HXR5_FG_INVALID) << "the initial value stays";
}

TEST(CardFrameGeometryTest, FrameBufferFormatOfAChannel) {
    CHXR5SimulatedCard tibu4("0x10518400");
    // The two parts of the format, 0x14 and 0x40, make 0x54, which must be joined again to 16 + 10
    // = 26.
    tibu4.Set(kRegCh3Control, 0xA << 1 | 1u << 6);
    HXR5FrameBufferFormat format = HXR5_FBF_INVALID;
    ASSERT_TRUE(tibu4.card->GetFrameBufferFormat(HXR5_CHANNEL3, format));
    EXPECT_EQ(format, HXR5FrameBufferFormat(16 + 0xA));
    EXPECT_FALSE(tibu4.card->GetFrameBufferFormat(HXR5_CHANNEL_INVALID, format));

    // The extra channel of a device with one: 8-bit YCbCr, no register.
    CHXR5SimulatedCard tibu5("0x10798400");
    // Both getters must answer from fixed values. An empty list of reads also shows that
    // recognising the extra channel takes no register access.
    const uint64_t mark = tibu5.Mark();
    format = HXR5_FBF_INVALID;
    HXR5FrameGeometry geometry = HXR5_FG_INVALID;
    ASSERT_TRUE(tibu5.card->GetFrameBufferFormat(HXR5Channel(4), format));
    ASSERT_TRUE(tibu5.card->GetFrameGeometry(geometry, HXR5Channel(4)));
    EXPECT_EQ(format, HXR5_FBF_8BIT_YCBCR);
    EXPECT_EQ(geometry, HXR5_FG_4x1920x1080);
    EXPECT_TRUE(tibu5.ReadsSince(mark).empty());
}

// Follows the override from off to on, through a quad geometry and a refused code, and finally
// into a second card object opened on the same registers.
TEST(CardFrameSizeTest, TheOverrideSetsTheCachedFrameFigures) {
    CHXR5SimulatedCard card("mailbox");
    // The expected counts are expressed in this number, so the test does not depend on how much
    // memory the card has.
    const uint32_t available = card.card->GetNumAvailableFrames();
    uint32_t size = 1, count = 1;
    EXPECT_FALSE(card.card->GetFrameSizeAndCount(size, count)) << "no override yet";
    // Both values started at 1, so a sum of 2 stands for neither having been written.
    EXPECT_EQ(size + count, 2u);

    // Bits outside the size field, which must survive the write: the result is 0x20100005.
    card.Set(kRegCh1Control, 0x5);
    ASSERT_TRUE(card.card->SetFrameSize(HXR5_FRAMESIZE_4MB));
    EXPECT_EQ(card.Get(kRegCh1Control), 0x5u | 1u << 20 | 1u << 29);
    EXPECT_EQ(card.card->GetFrameBufferSize(), 4u << 20);
    // The available frames are counted at 8 MiB, so twice as many fit at 4 MiB.
    EXPECT_EQ(card.card->GetNumFrameBuffers(), 2 * available);
    HXR5FrameSize code = HXR5_FRAMESIZE_2MB;
    ASSERT_TRUE(card.card->GetFrameSize(HXR5_CHANNEL1, code));
    EXPECT_EQ(code, HXR5_FRAMESIZE_4MB);
    EXPECT_TRUE(card.card->GetFrameSizeOverride());

    card.Set(kRegGlobalControl2, kQuad14);  // a four-times geometry on channel 1
    // Setting the quad bits directly in the register does not touch the cached figures, so the
    // same size is set again to have them worked out anew: 4 MiB times 4, with a quarter of the
    // count.
    ASSERT_TRUE(card.card->SetFrameSize(HXR5_FRAMESIZE_4MB));
    EXPECT_EQ(card.card->GetFrameBufferSize(), 16u << 20);
    EXPECT_EQ(card.card->GetNumFrameBuffers(), 2 * available / 4);

    // Kept to show that a refused code neither alters the size field nor drops the override bit.
    const uint32_t before = card.Get(kRegCh1Control);
    EXPECT_FALSE(card.card->SetFrameSize(HXR5FrameSize(16))) << "not a frame-size code";
    EXPECT_EQ(card.Get(kRegCh1Control), before);
    EXPECT_FALSE(card.card->GetFrameSize(HXR5_CHANNEL_INVALID, code));
    // A refused channel must replace the earlier 4 MB code with the invalid one, 16.
    EXPECT_EQ(code, HXR5FrameSize(16));

    // A card opened on a card with the override takes its figures from it.
    card.Set(kRegGlobalControl2, 0);
    // Code 3 with the override bit. Quad mode was cleared just before, as it would turn the
    // expected 16 MiB into 64 MiB.
    card.Set(kRegCh1Control, 3u << 20 | 1u << 29);
    // Opened through the same port, so it sees the registers set above; its figures must be right
    // without any setter being called.
    CHXR5Card second(0, "", card.cards.port);
    ASSERT_TRUE(second.IsOpen());
    EXPECT_EQ(second.GetFrameBufferSize(), 16u << 20);
    EXPECT_EQ(second.GetNumFrameBuffers(), available / 2);
}

using C = CHXR5Card;
// The VPID values of channel 3 (transfer characteristics, colorimetry, luminance).
constexpr uint32_t kVPIDCh3 = 10530 + 3 * 2;

// A table of setter calls. A row gives its name, the device, the registers to start from, the
// call, the return value expected and the registers expected afterwards.
TEST(CardFrameGeometryTest, RegisterStatesOfTheSetters) {
    CHXR5ConfigCards cards;
    // The geometry codes sit at bit 3, so 0x48 is code 9 and 0x50 code 10. The same call for
    // channel 6 lands in a different register depending on whether independent mode is on. The
    // refused calls expect false and list no registers.
    const std::vector<HXR5RegisterStateCase> cases = {
        // The register holds one frame store's geometry: the quad bits hold the rest.
        {"4x3840x2160",
         kPlainDevice,
         {{kRegGlobalControl, 0x8}},
         [](C& c) { return c.SetFrameGeometry(HXR5_FG_4x3840x2160); },
         true,
         {{kRegGlobalControl, 0}}},
        {"4x2048x1080",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetFrameGeometry(HXR5_FG_4x2048x1080); },
         true,
         {{kRegGlobalControl, 0x50}}},
        {"1280x740 of channel 6, shared controls",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetFrameGeometry(HXR5_FG_1280x740, false, HXR5_CHANNEL6); },
         true,
         {{kRegGlobalControl, 0x48}}},
        {"1280x740 of channel 6, independent",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetFrameGeometry(HXR5_FG_1280x740, false, HXR5_CHANNEL6); },
         true,
         {{kRegGlobalControlCh6, 0x48}}},
        {"channel 9, independent",
         kQuadQuadDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetFrameGeometry(HXR5_FG_1280x740, false, HXR5Channel(8)); },
         false,
         {}},
        {"the extra channel",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetFrameGeometry(HXR5_FG_1920x1080, false, kMR); },
         false,
         {}},
        {"no geometry", kQuadQuadDevice, {}, [](C& c) { return c.SetFrameGeometry(HXR5_FG_INVALID); }, false, {}},
        // Format 26: bits 1-4 take 0xA, bit 6 the 16; the VPID values follow.
        {"format 26 of channel 3",
         kQuadQuadDevice,
         {{kRegCh3Control, 0x81}},
         [](C& c) { return c.SetFrameBufferFormat(HXR5_CHANNEL3, HXR5FrameBufferFormat(26), false, 1, 2, 3); },
         true,
         {{kRegCh3Control, 0xD5}, {kVPIDCh3, 1}, {kVPIDCh3 + 1, 2}, {kVPIDCh3 + 2, 3}}},
        {"10-bit RGB of a set",
         kPlainDevice,
         {{kRegCh1Control, 0x5E}, {kRegCh2Control, 0x40}},
         [](C& c) {
             // Channel 1 starts at 0x5E, with all five format bits set, and channel 2 with just
             // the high one. Both must end at 0x8, which shows that the high bit is cleared as
             // well as set.
             return c.SetFrameBufferFormat({HXR5_CHANNEL1, HXR5_CHANNEL2}, HXR5_FBF_10BIT_RGB);
         },
         true,
         {{kRegCh1Control, 0x8}, {kRegCh2Control, 0x8}}},
        {"8-bit YCbCr on the extra channel",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetFrameBufferFormat(kMR, HXR5_FBF_8BIT_YCBCR); },
         true,
         {}},
        {"10-bit YCbCr on the extra channel",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetFrameBufferFormat(kMR, HXR5_FBF_10BIT_YCBCR); },
         false,
         {}},
        {"format of channel 9",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetFrameBufferFormat(HXR5Channel(8), HXR5_FBF_10BIT_RGB); },
         false,
         {}},
        {"frame size code",
         kQuadQuadDevice,
         {{kRegCh1Control, 0x300001}},
         [](C& c) { return c.SetFrameSizeCode(HXR5_CHANNEL3, HXR5_FRAMESIZE_8MB); },
         true,
         {{kRegCh1Control, 0x200001}}},
        {"frame size code 4",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetFrameSizeCode(HXR5_CHANNEL1, HXR5FrameSize(4)); },
         false,
         {}},
    };
    // To cover another setter, add a row above; the helper needs no change as long as the row has
    // the same six parts.
    RunRegisterStateCases(cards, cases);
}

// A change that alters the size of a frame buffer updates the cached figures,
// unless the frame-size override decides them.
TEST(CardFrameGeometryTest, ChangesThatResizeFramesUpdateTheCache) {
    CHXR5ConfigCards cards;
    // The format is shifted by 1 because its low part starts at bit 1 of the control register.
    // This gives the first change a known old format.
    CHXR5SimulatedCard& sim = cards.Reset(kPlainDevice, {{kRegCh3Control, HXR5_FBF_8BIT_YCBCR << 1}});
    CHXR5Card& card = *sim.card;
    const HXR5DeviceID id = card.GetDeviceID();
    // The expected sizes come from the same arithmetic the card uses, so the test checks when the
    // cache is updated and not the sizes themselves.
    const uint32_t small = HXR5DeviceFrameBufferSize(id, HXR5_FG_1920x1080, HXR5_FBF_8BIT_YCBCR);
    const uint32_t large = HXR5DeviceFrameBufferSize(id, HXR5_FG_1920x1080, HXR5_FBF_10BIT_ARGB);
    // If both sizes were equal, the checks below would pass without any update, so the test stops
    // here.
    ASSERT_NE(small, large) << "the two formats differ in frame size on this device";
    ASSERT_TRUE(card.SetFrameBufferFormat(HXR5_CHANNEL3, HXR5_FBF_10BIT_ARGB));
    EXPECT_EQ(card.GetFrameBufferSize(), large);
    EXPECT_EQ(card.GetNumFrameBuffers(),
              HXR5DeviceCountVideoFramesForFormat(id, HXR5_FG_1920x1080, HXR5_FBF_10BIT_ARGB));
    // The way back is checked too: the cached size has to shrink as well as grow.
    ASSERT_TRUE(card.SetFrameBufferFormat(HXR5_CHANNEL3, HXR5_FBF_8BIT_YCBCR));
    EXPECT_EQ(card.GetFrameBufferSize(), small);
    // Two formats of one frame size leave the figures as they are.
    ASSERT_TRUE(card.SetFrameBufferFormat(HXR5_CHANNEL3, HXR5_FBF_10BIT_RGB));
    // Channel 3 is now in 10-bit RGB, a real format change that nevertheless must not move the
    // cached size.
    EXPECT_EQ(card.GetFrameBufferSize(), small);

    // A geometry follows the larger format of channels 1 and 2.
    sim.Set(kRegCh2Control, HXR5_FBF_8BIT_YCBCR << 1);
    // SetFrameGeometry takes its format from channels 1 and 2, so channel 3's 10-bit RGB plays no
    // part in the size expected here.
    ASSERT_TRUE(card.SetFrameGeometry(HXR5_FG_2048x1556));
    EXPECT_EQ(card.GetFrameBufferSize(), HXR5DeviceFrameBufferSize(id, HXR5_FG_2048x1556, HXR5_FBF_8BIT_YCBCR));
    // Makes sure this geometry really needs another size; otherwise the check before it would
    // prove nothing.
    EXPECT_NE(card.GetFrameBufferSize(), small);
    EXPECT_EQ(card.GetNumFrameBuffers(),
              HXR5DeviceCountVideoFramesForFormat(id, HXR5_FG_2048x1556, HXR5_FBF_8BIT_YCBCR));
    ASSERT_TRUE(card.SetFrameGeometry(HXR5_FG_1920x1080));
    EXPECT_EQ(card.GetFrameBufferSize(), small);

    // With the override the figures are its own: 4 MiB frames.
    ASSERT_TRUE(card.SetFrameSize(HXR5_FRAMESIZE_4MB));
    // Taken with the override already on, as the reference for the two changes that follow.
    const uint32_t count = card.GetNumFrameBuffers();
    // Without the override, this format and the next geometry would each resize the frames.
    // Neither is a four-times geometry, so the figures stay at 4 MiB and the same count.
    ASSERT_TRUE(card.SetFrameBufferFormat(HXR5_CHANNEL3, HXR5_FBF_10BIT_ARGB));
    ASSERT_TRUE(card.SetFrameGeometry(HXR5_FG_2048x1556));
    EXPECT_EQ(card.GetFrameBufferSize(), 4u << 20);
    EXPECT_EQ(card.GetNumFrameBuffers(), count);
}

// A format write the card refuses fails, is reported, and the VPID values
// are kept all the same; a write that fails leaves the cached figures alone.
TEST(CardFrameGeometryTest, AFailedFormatWrite) {
    ZOKReportCatcher catcher;
    ASSERT_TRUE(catcher.Ready());
    // Enabled before the card is used, so that the reports of the setter calls below are caught.
    catcher.Enable(ZOK_DebugUnit_VideoGeneric);
    CHXR5ConfigCards cards;
    CHXR5SimulatedCard& sim = cards.Reset(kQuadQuadDevice, {{kRegCh3Control, HXR5_FBF_8BIT_YCBCR << 1}});
    CHXR5Card& card = *sim.card;
    const uint32_t size = card.GetFrameBufferSize();
    // Only writes to this register fail. The old format can still be read, so the call gets as far
    // as the write and its error report.
    ASSERT_EQ(sim.sim->AddFault(kHXR5SimFaultRegisterWrite, kRegCh3Control, EIO, 0), 0u);
    // Three different values, so that a VPID value stored in the wrong register would be noticed.
    EXPECT_FALSE(card.SetFrameBufferFormat(HXR5_CHANNEL3, HXR5_FBF_10BIT_ARGB, false, 7, 8, 9));
    EXPECT_EQ(sim.Get(kVPIDCh3), 7u);
    EXPECT_EQ(sim.Get(kVPIDCh3 + 2), 9u);
    EXPECT_EQ(card.GetFrameBufferSize(), size);
    // The full text in front of the message, including the class name and the card's display name,
    // has to match for a report to be counted.
    const std::string prefix =
        HXR5TransportPrefix(&card) + "CHXR5Card::SetFrameBufferFormat: '" + card.GetDisplayName() + "': ";
    EXPECT_EQ(catcher.Count(prefix + "Failed to change channel 3 FBF from HXR5_FBF_8BIT_YCBCR to HXR5_FBF_10BIT_ARGB"),
              1);
    // The failed write left the register alone, so the next change must still be reported as
    // coming from 8-bit YCbCr.
    sim.sim->ClearFaults();
    ASSERT_TRUE(card.SetFrameBufferFormat(HXR5_CHANNEL3, HXR5_FBF_10BIT_RGB));
    EXPECT_EQ(catcher.Count(prefix + "Channel 3 FBF changed from HXR5_FBF_8BIT_YCBCR to HXR5_FBF_10BIT_RGB"), 1);
    // The same call a second time: it succeeds, but there is no change to report.
    ASSERT_TRUE(card.SetFrameBufferFormat(HXR5_CHANNEL3, HXR5_FBF_10BIT_RGB));
    EXPECT_EQ(catcher.Count(prefix + "Channel 3 FBF changed from HXR5_FBF_10BIT_RGB to HXR5_FBF_10BIT_RGB"), 0)
        << "no report when the format stays";

    // A geometry write the card refuses.
    ASSERT_EQ(sim.sim->AddFault(kHXR5SimFaultRegisterWrite, kRegGlobalControl, EIO, 0), 0u);
    // This geometry would resize the frames if it were accepted, so an unchanged size shows that
    // the cache waited for the write to succeed.
    EXPECT_FALSE(card.SetFrameGeometry(HXR5_FG_2048x1556));
    EXPECT_EQ(card.GetFrameBufferSize(), size) << "the cache follows only a geometry the card took";
}

}  // namespace
