// Reference source, register write mode and output timing of a card: how
// each source is coded on devices with one or two banks of codes, IP
// references and the HDMI device's names; where the write mode and the
// timing go with and without independent channel mode; the offsets, their
// limits and the step of one line that goes by way of three.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_config_test_support.h"

namespace {

using C = CHXR5Card;
// Uses the bank and PCR bits beside the code, so the SFP sources are tested on it both as written
// and as read.
constexpr const char* kIPVideoDevice = "0x10646706";
// Its reference is read from register 14091, while setting it still goes through the code and the
// bits of kRegGlobalControl2.
constexpr const char* kIPSelectorDevice = "0x11001400";
constexpr const char* kFramePulseDevice = "0x10710800";
// Codes 4, 6 and 7 are read as HDMI inputs 2, 3 and 4 on this device.
constexpr const char* kHDMIDevice = "0x10767400";
// 1080i50 on channel 1, a format the timing getters can read.
constexpr uint32_t k1080i50 = 0x5;
// Both halves at their defaults, which is offset 0: 0x0800 is 2048 vertically, 0x1000 is 4096
// horizontally.
constexpr uint32_t kDefaultTiming = 0x08001000;

// Pins the code in bits 10-12 of kRegGlobalControl and, where the device uses them, the bank and
// PCR bits of kRegGlobalControl2. Registers left at their old value are not in the expected list,
// so the external case on kQuadQuadDevice names the LTC register alone: code 0 was there already.
TEST(CardReferenceTimingTest, RegisterStatesOfTheReference) {
    CHXR5ConfigCards cards;
    // Input 6 is 1 << 10 = 0x400 with bank bit 0x1. SFP 2 PCR is code 5, 0x1400, with bank and PCR
    // together 0x3. SFP 1 PTP starts with a stale PCR bit 0x2 and must end at 0x1. On the
    // four-channel device free run leaves the bank bit at 1, since the bit is not written there.
    // In the case that turns the frame pulse off 0x340 becomes 0x300: bit 6 goes and the source
    // field 3 stays.
    const std::vector<HXR5RegisterStateCase> cases = {
        // Eight channels: input 6 is code 1 of the second bank.
        {"input 6",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetReference(HXR5_REFERENCE_INPUT6); },
         true,
         {{kRegGlobalControl, 0x400}, {kRegGlobalControl2, 0x1}}},
        {"input 2 clears the bank",
         kEightChannelDevice,
         {{kRegGlobalControl2, 0x1}},
         [](C& c) { return c.SetReference(HXR5_REFERENCE_INPUT2); },
         true,
         {{kRegGlobalControl, 0x800}, {kRegGlobalControl2, 0}}},
        // Four channels: one bank, kRegGlobalControl2 untouched.
        {"free run",
         kQuadQuadDevice,
         {{kRegGlobalControl2, 0x1}},
         [](C& c) { return c.SetReference(HXR5_REFERENCE_FREERUN); },
         true,
         {{kRegGlobalControl, 0xC00}}},
        {"HDMI input 4",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetReference(HXR5_REFERENCE_HDMI_INPUT4); },
         true,
         {{kRegGlobalControl, 0x1C00}}},
        {"HDMI input 2",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetReference(HXR5_REFERENCE_HDMI_INPUT2); },
         true,
         {{kRegGlobalControl, 0x1000}}},
        // External turns the reference connector's LTC off (inverted on this device).
        {"external, inverted LTC switch",
         kPlainDevice,
         {{kRegGlobalControl, 0xC00}},
         [](C& c) { return c.SetReference(HXR5_REFERENCE_EXTERNAL); },
         true,
         {{kRegGlobalControl, 0}, {kRegFS1ReferenceSelect, 0x30}}},
        {"external",
         kQuadQuadDevice,
         {{kRegFS1ReferenceSelect, 0x130}},
         [](C& c) { return c.SetReference(HXR5_REFERENCE_EXTERNAL); },
         true,
         {{kRegFS1ReferenceSelect, 0x100}}},
        {"SFP 1 PTP",
         kIPVideoDevice,
         {{kRegGlobalControl2, 0x2}},
         [](C& c) { return c.SetReference(HXR5_REFERENCE_SFP1_PTP); },
         true,
         {{kRegGlobalControl, 0x1000}, {kRegGlobalControl2, 0x1}}},
        {"SFP 2 PCR",
         kIPVideoDevice,
         {},
         [](C& c) { return c.SetReference(HXR5_REFERENCE_SFP2_PCR); },
         true,
         {{kRegGlobalControl, 0x1400}, {kRegGlobalControl2, 0x3}}},
        {"SFP 1 PCR through the selector device",
         kIPSelectorDevice,
         {{kRegGlobalControl2, 0x2}},
         [](C& c) { return c.SetReference(HXR5_REFERENCE_SFP1_PCR); },
         true,
         {{kRegGlobalControl, 0x1000}, {kRegGlobalControl2, 0x3}}},
        {"frame pulse turned off",
         kFramePulseDevice,
         {{kRegGlobalControl3, 0x340}},
         [](C& c) { return c.SetReference(HXR5_REFERENCE_INPUT1); },
         true,
         {{kRegGlobalControl, 0x400}, {kRegGlobalControl3, 0x300}}},
        {"frame pulse kept",
         kFramePulseDevice,
         {{kRegGlobalControl3, 0x340}},
         [](C& c) { return c.SetReference(HXR5_REFERENCE_INPUT1, true); },
         true,
         {{kRegGlobalControl, 0x400}}},
        {"no source 19", kQuadQuadDevice, {}, [](C& c) { return c.SetReference(HXR5ReferenceSource(19)); }, false, {}},
        {"frame pulse on",
         kFramePulseDevice,
         {},
         [](C& c) { return c.SetFramePulseEnable(true); },
         true,
         {{kRegGlobalControl3, 0x40}}},
        {"frame pulse reference",
         kFramePulseDevice,
         {{kRegGlobalControl3, 0x40}},
         [](C& c) { return c.SetFramePulseReference(HXR5_REFERENCE_INPUT2); },
         true,
         {{kRegGlobalControl3, 0x240}}},
        {"no frame pulse", kQuadQuadDevice, {}, [](C& c) { return c.SetFramePulseEnable(true); }, false, {}},
        {"no frame pulse reference",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetFramePulseReference(HXR5_REFERENCE_INPUT2); },
         false,
         {}},
    };
    // The refusals are part of the table: source 19 has no code, and the frame pulse calls on a
    // device without the feature return false. Their empty lists say that no register may change
    // on the way out.
    RunRegisterStateCases(cards, cases);
}

TEST(CardReferenceTimingTest, TheReferenceAsRead) {
    struct Case {
        const char* device;
        uint32_t control;   // kRegGlobalControl
        uint32_t control2;  // kRegGlobalControl2
        // Counts only on kIPSelectorDevice; the rows of the other devices leave it 0.
        uint32_t selector;  // register 14091
        HXR5ReferenceSource source;
    };
    // Code 2 (0x800) means input 7 with the bank bit on the eight-channel device and input 2
    // without it; the four-channel device ignores a set bank bit. The selector rows hold code 1,
    // input 1, in kRegGlobalControl as a decoy, as the answer must come from the selector. The
    // last HDMI row shows that code 1 keeps its usual name there.
    const Case cases[] = {
        {kEightChannelDevice, 0x800, 0x1, 0, HXR5_REFERENCE_INPUT7},
        {kEightChannelDevice, 0x800, 0, 0, HXR5_REFERENCE_INPUT2},
        {kQuadQuadDevice, 0x800, 0x1, 0, HXR5_REFERENCE_INPUT2},  // one bank
        {kIPVideoDevice, 0x1000, 0x3, 0, HXR5_REFERENCE_SFP1_PCR},
        {kIPVideoDevice, 0x1000, 0x1, 0, HXR5_REFERENCE_SFP1_PTP},
        {kIPVideoDevice, 0x1400, 0x3, 0, HXR5_REFERENCE_SFP2_PCR},
        {kIPVideoDevice, 0x1400, 0x1, 0, HXR5_REFERENCE_SFP2_PTP},
        {kIPSelectorDevice, 0x400, 0, 1, HXR5_REFERENCE_SFP1_PCR},
        {kIPSelectorDevice, 0x400, 0, 2, HXR5_REFERENCE_SFP2_PCR},
        {kIPSelectorDevice, 0x400, 0, 0, HXR5_REFERENCE_FREERUN},
        {kHDMIDevice, 0x1000, 0, 0, HXR5_REFERENCE_HDMI_INPUT2},
        {kHDMIDevice, 0x1800, 0, 0, HXR5_REFERENCE_HDMI_INPUT3},
        {kHDMIDevice, 0x1C00, 0, 0, HXR5_REFERENCE_HDMI_INPUT4},
        {kHDMIDevice, 0x400, 0, 0, HXR5_REFERENCE_INPUT1},
    };
    CHXR5ConfigCards cards;
    for (const Case& c : cases) {
        // Names the row in a failure message. The control value is printed in decimal, so 0x800
        // shows as 2048.
        SCOPED_TRACE(std::string(c.device) + " control " + std::to_string(c.control));
        CHXR5Card& card =
            *cards
                 .Reset(c.device,
                        {{kRegGlobalControl, c.control}, {kRegGlobalControl2, c.control2}, {14091, c.selector}})
                 .card;
        // A value outside the sources, so an answer that was not written shows up.
        HXR5ReferenceSource source = HXR5ReferenceSource(99);
        ASSERT_TRUE(card.GetReference(source));
        EXPECT_EQ(source, c.source);
    }
    // 0x540 is the enable in bit 6 plus 5 in bits 8-11. The 5 is taken directly as the source
    // value, without the bank and device steps of GetReference.
    CHXR5SimulatedCard& pulse = cards.Reset(kFramePulseDevice, {{kRegGlobalControl3, 0x540}});
    bool on = false;
    ASSERT_TRUE(pulse.card->GetFramePulseEnable(on));
    EXPECT_TRUE(on);
    HXR5ReferenceSource source = HXR5_REFERENCE_EXTERNAL;
    ASSERT_TRUE(pulse.card->GetFramePulseReference(source));
    EXPECT_EQ(source, HXR5_REFERENCE_HDMI_INPUT1);
}

// Write mode and timing follow the same rule for where a value goes: the main register on a device
// without independent channel mode, a copy per channel when the device has the mode but it is off,
// and the given channel's register alone when it is on. The cases cover the three routes for both
// settings, with index 8 as the refused one.
TEST(CardReferenceTimingTest, RegisterStatesOfWriteModeAndTiming) {
    CHXR5ConfigCards cards;
    // Immediate is mode 2, and 2 << 20 = 0x200000, expected in each of the eight global control
    // registers.
    std::vector<HXR5RegisterValue> allImmediate;
    for (uint32_t reg : kGlobalControlRegisters)
        allImmediate.push_back({reg, 0x200000});
    // The value differs from the default in both halves and is expected in the main register and
    // its seven copies.
    std::vector<HXR5RegisterValue> allTimings;
    for (uint32_t reg : kOutputTimingRegisters)
        allTimings.push_back({reg, 0x07F01010});
    // Horizontally +10000 gives 14096, cut to 6144 = 0x1800, and -10000 is cut to 2048 = 0x0800,
    // with the upper half kept. Vertically +5 gives 2053 = 0x0805, and the limits are 0x0C00 and
    // 0x0400 with the lower half 0x1005 kept. Output 3 gets 2048 - 1 = 0x07FF from a vertical half
    // of 0, because the offset counts from the default and not from the register. Its case also
    // sets k1080i50 on channel 1, whose format must be readable whichever output is set.
    const std::vector<HXR5RegisterStateCase> cases = {
        // Feature 34 outside independent mode: every frame store keeps the mode.
        {"immediate, eight stores",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetRegisterWriteMode(HXR5_REGWRITE_IMMEDIATE); },
         true,
         allImmediate},
        {"sync to frame, four stores",
         kQuadQuadDevice,
         {{kRegGlobalControlCh3, 0x200005}},
         [](C& c) { return c.SetRegisterWriteMode(HXR5_REGWRITE_SYNCTOFRAME, HXR5_CHANNEL3); },
         true,
         {{kRegGlobalControl, 0x100000},
          {kRegGlobalControlCh2, 0x100000},
          {kRegGlobalControlCh3, 0x100005},
          {kRegGlobalControlCh4, 0x100000}}},
        {"immediate, independent channel 6",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetRegisterWriteMode(HXR5_REGWRITE_IMMEDIATE, HXR5_CHANNEL6); },
         true,
         {{kRegGlobalControlCh6, 0x200000}}},
        {"immediate without independent mode",
         kPlainDevice,
         {},
         [](C& c) { return c.SetRegisterWriteMode(HXR5_REGWRITE_IMMEDIATE, HXR5_CHANNEL3); },
         true,
         {{kRegGlobalControl, 0x200000}}},
        {"write mode of channel 9",
         kPlainDevice,
         {},
         [](C& c) { return c.SetRegisterWriteMode(HXR5_REGWRITE_IMMEDIATE, HXR5Channel(8)); },
         false,
         {}},
        // The timing of every output, the main register last.
        {"timing, eight outputs",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetOutputTimingControl(0x07F01010); },
         true,
         allTimings},
        {"timing, four outputs",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetOutputTimingControl(0x07F01010); },
         true,
         {{kRegOutputTimingControl, 0x07F01010},
          {kRegOutputTimingControlch2, 0x07F01010},
          {kRegOutputTimingControlch3, 0x07F01010},
          {kRegOutputTimingControlch4, 0x07F01010}}},
        {"timing without independent mode",
         kPlainDevice,
         {},
         [](C& c) { return c.SetOutputTimingControl(0x07F01010, 2); },
         true,
         {{kRegOutputTimingControl, 0x07F01010}}},
        {"timing, independent output 3",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent}},
         [](C& c) { return c.SetOutputTimingControl(0x07F01010, 2); },
         true,
         {{kRegOutputTimingControlch3, 0x07F01010}}},
        {"timing of output 9", kEightChannelDevice, {}, [](C& c) { return c.SetOutputTimingControl(1, 8); }, false, {}},
        // Offsets from 4096 and 2048, clamped to their limits.
        {"horizontal +10000",
         kPlainDevice,
         {{kRegGlobalControl, k1080i50}, {kRegOutputTimingControl, kDefaultTiming}},
         [](C& c) { return c.SetHorizontalTimingOffset(10000); },
         true,
         {{kRegOutputTimingControl, 0x08001800}}},
        {"horizontal -10000",
         kPlainDevice,
         {{kRegGlobalControl, k1080i50}, {kRegOutputTimingControl, kDefaultTiming}},
         [](C& c) { return c.SetHorizontalTimingOffset(-10000); },
         true,
         {{kRegOutputTimingControl, 0x08000800}}},
        {"horizontal 4096 to 4097",
         kQuadQuadDevice,
         {{kRegGlobalControl, k1080i50}, {kRegOutputTimingControl, kDefaultTiming}},
         [](C& c) { return c.SetHorizontalTimingOffset(1); },
         true,
         {{kRegOutputTimingControl, 0x08001001},
          {kRegOutputTimingControlch2, 0x08001001},
          {kRegOutputTimingControlch3, 0x08001001},
          {kRegOutputTimingControlch4, 0x08001001}}},
        {"horizontal unchanged",
         kPlainDevice,
         {{kRegGlobalControl, k1080i50}, {kRegOutputTimingControl, 0x08001005}},
         [](C& c) { return c.SetHorizontalTimingOffset(5); },
         true,
         {}},
        {"vertical +5",
         kPlainDevice,
         {{kRegGlobalControl, k1080i50}, {kRegOutputTimingControl, 0x08001005}},
         [](C& c) { return c.SetVerticalTimingOffset(5); },
         true,
         {{kRegOutputTimingControl, 0x08051005}}},
        {"vertical +10000",
         kPlainDevice,
         {{kRegGlobalControl, k1080i50}, {kRegOutputTimingControl, 0x08001005}},
         [](C& c) { return c.SetVerticalTimingOffset(10000); },
         true,
         {{kRegOutputTimingControl, 0x0C001005}}},
        {"vertical -10000",
         kPlainDevice,
         {{kRegGlobalControl, k1080i50}, {kRegOutputTimingControl, 0x08001005}},
         [](C& c) { return c.SetVerticalTimingOffset(-10000); },
         true,
         {{kRegOutputTimingControl, 0x04001005}}},
        {"vertical of output 3, independent",
         kEightChannelDevice,
         {{kRegGlobalControl2, kIndependent}, {kRegGlobalControl, k1080i50}, {kRegOutputTimingControlch3, 0x1000}},
         [](C& c) { return c.SetVerticalTimingOffset(-1, 2); },
         true,
         {{kRegOutputTimingControlch3, 0x07FF1000}}},
    };
    // The unchanged case expects no change because +5 is where 0x1005 already stands, so the
    // setter returns before writing. The 4096 to 4097 case shows just the final value on four
    // outputs; the way there cannot be seen in an end state, so the next test looks at the writes.
    RunRegisterStateCases(cards, cases);
}

// A step of one goes by way of a step of three, one line apart; the offsets
// read back as set.
TEST(CardReferenceTimingTest, AStepOfOneLine) {
    CHXR5ConfigCards cards;
    CHXR5SimulatedCard& sim =
        cards.Reset(kPlainDevice, {{kRegGlobalControl, k1080i50}, {kRegOutputTimingControl, kDefaultTiming}});
    CHXR5Card& card = *sim.card;
    // Writes are collected from this mark on, as the detour shows only in their order.
    uint64_t mark = sim.Mark();
    // 4097 + 2 = 4099 = 0x1003 goes out first, then 0x1001. The call succeeds only if the line
    // counter changes between two reads, so the simulated counter has to advance.
    ASSERT_TRUE(card.SetHorizontalTimingOffset(1));
    EXPECT_EQ(HXR5SimWritesTo(*sim.sim, mark, kRegOutputTimingControl),
              (std::vector<uint32_t>{0x08001003, 0x08001001}));
    bool lineCountRead = false;
    for (uint32_t reg : sim.ReadsSince(mark))
        lineCountRead = lineCountRead || reg == kRegLineCount;
    EXPECT_TRUE(lineCountRead);
    mark = sim.Mark();
    // Going down by one mirrors it: 4096 - 2 = 4094 = 0x0FFE first, then 0x1000.
    ASSERT_TRUE(card.SetHorizontalTimingOffset(0));
    EXPECT_EQ(HXR5SimWritesTo(*sim.sim, mark, kRegOutputTimingControl),
              (std::vector<uint32_t>{0x08000FFE, 0x08001000}));

    // From 4096 to 4089 is a step of seven, so it takes no detour. The vertical call after it must
    // leave the lower half alone, or -7 would not read back.
    ASSERT_TRUE(card.SetHorizontalTimingOffset(-7));
    ASSERT_TRUE(card.SetVerticalTimingOffset(9));
    int32_t offset = 0;
    ASSERT_TRUE(card.GetHorizontalTimingOffset(offset));
    EXPECT_EQ(offset, -7);
    ASSERT_TRUE(card.GetVerticalTimingOffset(offset));
    EXPECT_EQ(offset, 9);
    uint32_t h = 0, hMin = 0, hMax = 0, v = 0, vMin = 0, vMax = 0;
    ASSERT_TRUE(card.GetOutputTimingLimits(h, hMin, hMax, v, vMin, vMax));
    EXPECT_EQ((std::vector<uint32_t>{h, hMin, hMax, v, vMin, vMax}),
              (std::vector<uint32_t>{4096, 2048, 6144, 2048, 1024, 3072}));

    // A line counter that cannot be read leaves the step of three and fails.
    sim.Set(kRegOutputTimingControl, kDefaultTiming);
    // The register was put back to 4096 because the offsets above left 4089, from which 4097 is
    // not a step of one and the line counter would not be read. With the fault in place the read
    // right after the first write fails, so 0x1003 is the one write and the final 0x1001 does not
    // go out.
    ASSERT_EQ(sim.sim->AddFault(kHXR5SimFaultRegister, kRegLineCount, EIO, 0), 0u);
    mark = sim.Mark();
    EXPECT_FALSE(card.SetHorizontalTimingOffset(1));
    EXPECT_EQ(HXR5SimWritesTo(*sim.sim, mark, kRegOutputTimingControl), std::vector<uint32_t>{0x08001003});
}

// Independent mode is set so that a channel answers from its own register: channel 7 holds 2 in
// bits 20-21, channel 1 holds 1. The mode variable starts at a value that differs from both
// answers, so the first one has to be written.
TEST(CardReferenceTimingTest, WriteModeAsRead) {
    CHXR5ConfigCards cards;
    CHXR5Card& card = *cards
                           .Reset(kEightChannelDevice, {{kRegGlobalControl, 0x100000},
                                                        {kRegGlobalControlCh7, 0x200000},
                                                        {kRegGlobalControl2, kIndependent}})
                           .card;
    HXR5RegWriteMode mode = HXR5_REGWRITE_SYNCTOFIELD;
    ASSERT_TRUE(card.GetRegisterWriteMode(mode, HXR5_CHANNEL7));
    EXPECT_EQ(mode, HXR5_REGWRITE_IMMEDIATE);
    ASSERT_TRUE(card.GetRegisterWriteMode(mode, HXR5_CHANNEL1));
    EXPECT_EQ(mode, HXR5_REGWRITE_SYNCTOFRAME);
    // Index 8 is past the last channel and is refused, as in the setter.
    EXPECT_FALSE(card.GetRegisterWriteMode(mode, HXR5Channel(8)));
}

}  // namespace
