// Video format, standard and frame rate of a card's channels: the register
// states a format leaves on devices with different quad modes, the standard
// and rate fields, and what the getters compose from them.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_config_test_support.h"

namespace {

using C = CHXR5Card;

// Each case names a device, its starting registers, one call on the card, the result that call
// must return and the register states to find afterwards. The format numbers are cast from plain
// integers, and the same number is expected again in the per-channel format registers, as in
// kVRegVideoFormatCh1 + 5 = 17 for format 17 on channel 6.
TEST(CardVideoFormatTest, RegisterStatesOfAFormat) {
    CHXR5ConfigCards cards;
    // The plain device's cases expect the default timing on output 1 only. The list below stops at
    // output 4, so the eight-channel case that sets a format for the whole device adds outputs 5-8
    // itself. In independent mode only the addressed channels' timing registers are expected, so
    // neither list is used there.
    const std::vector<HXR5RegisterValue> defaultTiming = {{kRegOutputTimingControl, 0x08001000}};
    // Devices with independent channel mode keep the timing of outputs 2-4 too.
    const std::vector<HXR5RegisterValue> defaultTimings = {{kRegOutputTimingControl, 0x08001000},
                                                           {kRegOutputTimingControlch2, 0x08001000},
                                                           {kRegOutputTimingControlch3, 0x08001000},
                                                           {kRegOutputTimingControlch4, 0x08001000}};
    // A control word packs the rate in bits 0-2 with its fourth bit at 22, the geometry in bits
    // 3-6 and the standard in bits 7-9. For 2Kp24 this is 4 << 7 | 10 << 3 | 6 = 0x256. For 720p50
    // the rate code is 8, so the low rate bits are 0 and bit 22 is set: 0x400000 | 1 << 7 | 1 << 3
    // = 0x400088. Many cases start from 0x89, which has other values in the three fields, so a
    // field left unwritten would show in the result.
    const std::vector<HXR5RegisterStateCase> cases = {
        // 1080sf25: standard 1080 (0), geometry 1920x1080, rate 25 (5), progressive picture.
        {"1080sf25",
         kPlainDevice,
         {{kRegGlobalControl, 0x89}},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(28)); },
         true,
         HXR5Join(HXR5Join({{kRegGlobalControl, 0x5}, {kVRegProgressivePicture, 1}}, HXR5ControlCopies(0x5, 28)),
                  defaultTiming)},
        // 2Kp24: standard 2Kx1080p stored as 1080p (4), geometry 2048x1080 (10), rate 24 (6).
        {"2Kp24",
         kPlainDevice,
         {},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(14)); },
         true,
         HXR5Join(HXR5Join({{kRegGlobalControl, 0x256}, {kVRegProgressivePicture, 1}}, HXR5ControlCopies(0x256, 14)),
                  defaultTiming)},
        // 1080i50 keeps the output timing when the driver's filter is 1.
        {"1080i50, timing kept",
         kPlainDevice,
         {{kRegGlobalControl, 0x89}, {kVRegEveryFrameTaskFilter, 1}, {kRegOutputTimingControl, 0x07F01010}},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(1)); },
         true,
         HXR5Join({{kRegGlobalControl, 0x5}, {kVRegProgressivePicture, 0}}, HXR5ControlCopies(0x5, 1))},
        {"1080i50, timing kept on request",
         kPlainDevice,
         {{kRegGlobalControl, 0x89}, {kRegOutputTimingControl, 0x07F01010}},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(1), true); },
         true,
         HXR5Join({{kRegGlobalControl, 0x5}}, HXR5ControlCopies(0x5, 1))},
        {"1080i50, default timing",
         kPlainDevice,
         {{kRegGlobalControl, 0x89}, {kRegOutputTimingControl, 0x07F01010}},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(1)); },
         true,
         HXR5Join(HXR5Join({{kRegGlobalControl, 0x5}}, HXR5ControlCopies(0x5, 1)), defaultTiming)},
        // 1080p60b: link B of channels 1-2 (kRegGlobalControl bit 15), copied to every pair.
        {"1080p60b",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(20)); },
         true,
         HXR5Join(HXR5Join({{kRegGlobalControl, 0x8003},
                            {kRegGlobalControl2, 0xE000},
                            {kVRegProgressivePicture, 1},
                            {kRegOutputTimingControlch5, 0x08001000},
                            {kRegOutputTimingControlch6, 0x08001000},
                            {kRegOutputTimingControlch7, 0x08001000},
                            {kRegOutputTimingControlch8, 0x08001000}},
                           HXR5ControlCopies(0x3, 20)),
                  defaultTimings)},
        // UHDp60 (first series) on a device with quad squares only: standard
        // 3840HFR stored as 1080p, geometry 4x1920x1080 stored as 1920x1080,
        // quad mode of both groups on.
        {"UHDp60 as squares",
         kPlainDevice,
         {{kRegGlobalControl2, 0xF00000}},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(102)); },
         true,
         HXR5Join(HXR5Join({{kRegGlobalControl, 0x201}, {kRegGlobalControl2, 0x1008}, {kVRegProgressivePicture, 1}},
                           HXR5ControlCopies(0x201, 102)),
                  defaultTiming)},
        // The same on a device with 2SI by channel pair: 2SI of all four pairs.
        {"UHDp60 as 2SI pairs",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(102)); },
         true,
         HXR5Join(HXR5Join({{kRegGlobalControl, 0x201}, {kRegGlobalControl2, 0xF00000}, {kVRegProgressivePicture, 1}},
                           HXR5ControlCopies(0x201, 102)),
                  defaultTimings)},
        // Quad squares that are on stay on, and 2SI goes off.
        {"UHDp60 keeps squares",
         kExtraChannelDevice,
         {{kRegGlobalControl2, 0xF00008}},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(102)); },
         true,
         HXR5Join(HXR5Join({{kRegGlobalControl, 0x201}, {kRegGlobalControl2, 0x1008}, {kVRegProgressivePicture, 1}},
                           HXR5ControlCopies(0x201, 102)),
                  defaultTimings)},
        // UHDp60 (second series) on a quad-quad device: per-channel 2SI bit 24
        // of channels 1-4, quad-quad and squares off.
        {"UHDp60 as per-channel 2SI",
         kQuadQuadDevice,
         {{kRegGlobalControl3, 0x1C}},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(212)); },
         true,
         HXR5Join(HXR5Join({{kRegGlobalControl, 0x1000201},
                            {kRegGlobalControl2, 0},
                            {kRegGlobalControl3, 0},
                            {kVRegProgressivePicture, 1}},
                           HXR5Join(HXR5ControlCopies(0x201, 212), {{kRegGlobalControlCh2, 0x1000201},
                                                                    {kRegGlobalControlCh3, 0x1000201},
                                                                    {kRegGlobalControlCh4, 0x1000201}})),
                  defaultTimings)},
        // UHD2p60: quad-quad of both frame-store pairs over 2SI of channels 1-4.
        {"UHD2p60",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(357)); },
         true,
         HXR5Join(HXR5Join({{kRegGlobalControl, 0x1000201}, {kRegGlobalControl3, 0xC}, {kVRegProgressivePicture, 1}},
                           HXR5Join(HXR5ControlCopies(0x201, 357), {{kRegGlobalControlCh2, 0x1000201},
                                                                    {kRegGlobalControlCh3, 0x1000201},
                                                                    {kRegGlobalControlCh4, 0x1000201}})),
                  defaultTimings)},
        {"a second-series format the device lacks",
         kPlainDevice,
         {{kRegGlobalControl, 0x89}},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(212)); },
         false,
         {}},
        {"no format",
         kPlainDevice,
         {{kRegGlobalControl, 0x89}},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(31)); },
         false,
         {}},
        // Independent channel mode: only the channel's own registers.
        {"independent 720p50 on channel 6",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent}, {kRegGlobalControlCh6, 0x5}},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(17), false, false, HXR5_CHANNEL6); },
         true,
         {{kRegGlobalControlCh6, 0x400088},
          {kVRegVideoFormatCh1 + 5, 17},
          {kVRegProgressivePicture, 1},
          {kRegOutputTimingControlch6, 0x08001000}}},
        {"independent, channel 9",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(17), false, false, HXR5Channel(9)); },
         false,
         {}},
        {"a set of channels",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetVideoFormat({HXR5_CHANNEL2, HXR5_CHANNEL3}, HXR5VideoFormat(4)); },
         true,
         {{kRegGlobalControlCh2, 0x8A},
          {kRegGlobalControlCh3, 0x8A},
          {kVRegVideoFormatCh1 + 1, 4},
          {kVRegVideoFormatCh1 + 2, 4},
          {kVRegProgressivePicture, 1},
          {kRegOutputTimingControlch2, 0x08001000},
          {kRegOutputTimingControlch3, 0x08001000}}},
    };
    // The copies passed to HXR5ControlCopies leave out the link B bit and the per-channel 2SI bit
    // 24: 1080p60b expects 0x8003 in kRegGlobalControl but copies of 0x3, and its other pairs
    // carry link B as 0xE000 in kRegGlobalControl2. With 2SI by channel pair, the four pairs are
    // bits 20-23 (0xF00000), while squares are bits 3 and 12 (0x1008). Switching to one must clear
    // the other, which is why some UHDp60 cases start with the opposite mode already on.
    RunRegisterStateCases(cards, cases);
}

// These cases call the single-field setters, so the bits outside the field have to survive. They
// also show which register a channel argument reaches: without independent mode channel 5 lands in
// the shared kRegGlobalControl, with it in kRegGlobalControlCh5.
TEST(CardVideoFormatTest, RegisterStatesOfTheFields) {
    CHXR5ConfigCards cards;
    // The rate code is split: 13 is binary 1101, so 5 goes to bits 0-2 and the 8 becomes bit 22,
    // giving 0x400005. Going to 25 fps must clear bit 22 as well, or code 5 would read back as 13.
    // A code that needs a fifth bit has no place in the register and is refused. The standard
    // field holds three bits, so the larger standards are stored as their base: 4 << 7 = 0x200 for
    // the 1080p family and 0 for 4096i, while 625 is 3 << 7 = 0x180.
    const std::vector<HXR5RegisterStateCase> cases = {
        {"rate 15 fps: code 13 over bits 0-2 and 22",
         kPlainDevice,
         {},
         [](C& c) { return c.SetFrameRate(HXR5_FRAMERATE_1500); },
         true,
         {{kRegGlobalControl, 0x400005}}},
        {"rate 25 clears bit 22",
         kPlainDevice,
         {{kRegGlobalControl, 0x400007}},
         [](C& c) { return c.SetFrameRate(HXR5_FRAMERATE_2500); },
         true,
         {{kRegGlobalControl, 0x5}}},
        {"no rate of five bits", kPlainDevice, {}, [](C& c) { return c.SetFrameRate(HXR5_FRAMERATE_1898); }, false, {}},
        {"no rate on the extra channel",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetFrameRate(HXR5_FRAMERATE_2500, kMR); },
         false,
         {}},
        {"channel 5 without independent mode",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetStandard(HXR5_STANDARD_625, HXR5_CHANNEL5); },
         true,
         {{kRegGlobalControl, 0x180}}},
        {"channel 5 in independent mode",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetStandard(HXR5_STANDARD_625, HXR5_CHANNEL5); },
         true,
         {{kRegGlobalControlCh5, 0x180}}},
        {"8K stored as 1080p",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetStandard(HXR5_STANDARD_8192); },
         true,
         {{kRegGlobalControl, 0x200}}},
        {"3840HFR stored as 1080p",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetStandard(HXR5_STANDARD_3840HFR); },
         true,
         {{kRegGlobalControl, 0x200}}},
        {"4096i stored as 1080",
         kQuadQuadDevice,
         {{kRegGlobalControl, 0x380}},
         [](C& c) { return c.SetStandard(HXR5_STANDARD_4096i); },
         true,
         {{kRegGlobalControl, 0}}},
        {"2Kx1080p stored as 1080p",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetStandard(HXR5_STANDARD_2Kx1080p); },
         true,
         {{kRegGlobalControl, 0x200}}},
        {"525",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetStandard(HXR5_STANDARD_525); },
         true,
         {{kRegGlobalControl, 0x100}}},
        // The extra channel's standard goes where its getter reads it (bits
        // 0-3), not into bits 7-9, which share bits with its input frame.
        {"extra channel standard",
         kExtraChannelDevice,
         {{kRegMROutControl, 0x100300}},
         [](C& c) { return c.SetStandard(HXR5_STANDARD_2K, kMR); },
         true,
         {{kRegMROutControl, 0x100305}}},
        {"link B", kPlainDevice, {}, [](C& c) { return c.SetLinkBMode(true); }, true, {{kRegGlobalControl, 0x8000}}},
        {"link B of channel 6",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetLinkBMode(true, HXR5_CHANNEL6); },
         true,
         {{kRegGlobalControl2, 0x14000}}},
        {"link B of channel 8",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetLinkBMode(true, HXR5_CHANNEL8); },
         true,
         {{kRegGlobalControl2, 0x18000}}},
        {"no link B on the extra channel",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetLinkBMode(true, kMR); },
         false,
         {}},
        {"link B off on the extra channel",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetLinkBMode(false, kMR); },
         true,
         {}},
        {"progressive picture",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetProgressivePicture(1); },
         true,
         {{kVRegProgressivePicture, 1}}},
        {"default video out mode",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetDefaultVideoOutMode(0x1234); },
         true,
         {{kVRegDefaultVideoOutMode, 0x1234}}},
        {"filter 2",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetVReg10270(2); },
         true,
         {{kVRegEveryFrameTaskFilter, 2}}},
        {"filter 3", kQuadQuadDevice, {}, [](C& c) { return c.SetVReg10270(3); }, false, {}},
    };
    // Link B belongs to a channel pair, not to one channel. Channel 6 sets bit 14 of
    // kRegGlobalControl2 and channel 8 sets bit 15, and both leave the independent-mode bit
    // 0x10000 in place, hence 0x14000 and 0x18000. The extra channel has no link B, so turning it
    // on fails, but turning it off succeeds without a register to change, which lets a caller
    // clear it on whichever channel it handles.
    RunRegisterStateCases(cards, cases);
}

// The getters undo the reduction made by the setters. A UHD or 8K standard is stored as 1080p, so
// reading the standard field alone is not enough: the quad and quad-quad bits decide how often the
// base standard is multiplied by four.
TEST(CardVideoFormatTest, GettersComposeTheFields) {
    CHXR5ConfigCards cards;
    HXR5FrameRate rate = HXR5_FRAMERATE_UNKNOWN;
    HXR5Standard standard = HXR5_STANDARD_INVALID;
    bool flag = false;

    // The word is 0x400205: standard 4 in bits 7-9 and the split rate code 13. The reference stays
    // in use after later resets of the same device, so it relies on Reset handing back the same
    // card object for kPlainDevice.
    CHXR5Card& plain = *cards.Reset(kPlainDevice, {{kRegGlobalControl, 0x400005 | 4u << 7}}).card;
    ASSERT_TRUE(plain.GetFrameRate(rate));
    EXPECT_EQ(rate, HXR5_FRAMERATE_1500) << "bits 0-2 = 5 and bit 22 = 1 give 13";
    ASSERT_TRUE(plain.GetStandard(standard));
    EXPECT_EQ(standard, HXR5_STANDARD_1080p);
    ASSERT_TRUE(plain.IsProgressiveStandard(flag));
    EXPECT_TRUE(flag);
    // The standard field is still 4, and only bit 3 of kRegGlobalControl2 is new. That one bit
    // turns 1080p into 3840x2160p, and the result must still count as progressive although the
    // composed standard is a different enum value.
    cards.Reset(kPlainDevice, {{kRegGlobalControl, 4u << 7}, {kRegGlobalControl2, 0x8}});
    ASSERT_TRUE(plain.GetStandard(standard));
    EXPECT_EQ(standard, HXR5_STANDARD_3840x2160p) << "quad mode";
    ASSERT_TRUE(plain.IsProgressiveStandard(flag));
    EXPECT_TRUE(flag) << "a four-times 1080p";
    // Standard 3 is 625, which is interlaced by itself. Bit 15 adds link B, and this alone makes
    // the progressive answer true, while the SD answer still follows the standard field.
    cards.Reset(kPlainDevice, {{kRegGlobalControl, 0x8000 | 3u << 7}});
    ASSERT_TRUE(plain.IsSDStandard(flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(plain.IsProgressiveStandard(flag));
    EXPECT_TRUE(flag) << "link B";

    // Quad-quad mode quadruples once more.
    CHXR5Card& quadQuad =
        *cards.Reset(kQuadQuadDevice, {{kRegGlobalControl, 4u << 7 | 1u << 24}, {kRegGlobalControl3, 0x4}}).card;
    // Two steps lead here: bit 24 of the control word is the per-channel 2SI, which takes 1080p to
    // 3840x2160p, and bit 2 of kRegGlobalControl3 is the quad-quad mode of the first pair, which
    // takes that to 7680.
    ASSERT_TRUE(quadQuad.GetStandard(standard));
    EXPECT_EQ(standard, HXR5_STANDARD_7680);

    // The extra channel: standard bits 0-3, rate bits 4-6 of kRegMROutControl.
    CHXR5Card& mr = *cards.Reset(kExtraChannelDevice, {{kRegMROutControl, 0x0A54}}).card;
    // In 0x0A54 the lowest digit 4 is the standard and the next digit 5 is the rate. A getter that
    // used the layout of the normal channels would take the rate from bits 0-2 and return code 4
    // instead of 5.
    ASSERT_TRUE(mr.GetStandard(standard, kMR));
    EXPECT_EQ(standard, HXR5_STANDARD_1080p);
    ASSERT_TRUE(mr.GetFrameRate(rate, kMR));
    EXPECT_EQ(rate, HXR5_FRAMERATE_2500);
    // Starts as true so that the false checked below can only come from the call, which succeeds
    // here although turning link B on is refused for this channel.
    bool linkB = true;
    ASSERT_TRUE(mr.GetLinkBMode(linkB, kMR));
    EXPECT_FALSE(linkB);

    // A read that fails leaves the initial values.
    CHXR5SimulatedCard& failing = cards.Reset(kPlainDevice);
    // From here on reads of kRegGlobalControl fail with EIO. The fault is set on the simulator
    // behind the same card that the reference plain uses.
    ASSERT_EQ(failing.sim->AddFault(kHXR5SimFaultRegister, kRegGlobalControl, EIO, 0), 0u);
    // Both outputs get valid values first. The getters must replace them with UNKNOWN and INVALID
    // on failure, so that a caller who ignores the return value does not go on with a stale rate
    // or standard.
    rate = HXR5_FRAMERATE_2500;
    standard = HXR5_STANDARD_720;
    EXPECT_FALSE(plain.GetFrameRate(rate));
    EXPECT_FALSE(plain.GetStandard(standard));
    EXPECT_EQ(rate, HXR5_FRAMERATE_UNKNOWN);
    EXPECT_EQ(standard, HXR5_STANDARD_INVALID);
    // The video format depends on the same control register, so it fails too and replaces the
    // valid format 1 with the unknown one.
    HXR5VideoFormat format = HXR5VideoFormat(1);
    EXPECT_FALSE(plain.GetVideoFormat(format));
    EXPECT_EQ(format, HXR5_FORMAT_UNKNOWN);
    // A virtual register can fail as well. Its getter has no invalid enum value to return, so the
    // 7 set beforehand must become 0.
    ASSERT_EQ(failing.sim->AddFault(kHXR5SimFaultRegister, kVRegDefaultVideoOutMode, EIO, 0), 0u);
    uint32_t mode = 7;
    EXPECT_FALSE(failing.card->GetDefaultVideoOutMode(mode));
    EXPECT_EQ(mode, 0u);
}

// The geometry field is valid from the start, yet the dimensions are reported as 0 by 0 until bit
// 9 of kRegFlashProgramReg is set. A caller must therefore treat a zero size as no answer, not as
// an empty frame.
TEST(CardVideoFormatTest, FrameDimensionsNeedTheFirmwaresAnnouncement) {
    CHXR5ConfigCards cards;
    // 1080 with the tall VANC geometry (1920x1112).
    CHXR5SimulatedCard& card = cards.Reset(kPlainDevice, {{kRegGlobalControl, 8u << 3 | 5}});
    EXPECT_EQ(card.card->GetFrameDimensions(HXR5_CHANNEL1), std::make_pair(0u, 0u));
    // Only this bit changes and the card is not reset, so the control word keeps geometry code 8
    // (8 << 3 | 5 = 0x45) and the difference in the result comes from the announcement alone.
    card.Set(kRegFlashProgramReg, 1u << 9);
    EXPECT_EQ(card.card->GetFrameDimensions(HXR5_CHANNEL1), std::make_pair(1920u, 1112u));
    uint32_t lines = 0;
    // The count includes the VANC lines of the tall geometry: 1112, not the 1080 of the picture
    // itself.
    ASSERT_TRUE(card.card->GetActiveLineCount(lines));
    EXPECT_EQ(lines, 1112u);
}

}  // namespace
