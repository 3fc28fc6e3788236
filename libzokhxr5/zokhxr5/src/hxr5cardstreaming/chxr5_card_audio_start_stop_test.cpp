// Audio start and stop on simulated cards: the reset and start-at-VBI bits,
// the refusals, and the overlap warning of a start.
#include <gtest/gtest.h>

#include "chxr5_card.h"
#include "chxr5_card_auto_circulate_test_support.h"
#include "chxr5_card_test_support.h"
#include "hxr5_audio_system_registers.h"
#include "hxr5_hex.h"
#include "zok_report_catcher_test_support.h"

namespace {

// These tests run the calls against a simulated card and compare the control register, or the
// caught warnings, with exact values. Each case first puts the register into a known state, since
// a start or stop changes single bits and leaves the others. The value 0x300 is bits 8 and 9:
// clearing the input's bit 8 leaves 0x200, and clearing the output's bit 9 as well leaves 0. The
// last case also needs a ring set up before the start, as the warning comes from what the card
// shows at that moment.
constexpr uint32_t kStopped = 0x300;  // both reset bits

TEST(CHXR5CardAudioStartStop, StartAndStopFlipTheResetBits) {
    CHXR5SimulatedCard sim("0x10538200");
    // The table counts from zero and the enumerators from one, so index 3 belongs to
    // HXR5_AUDIOSYSTEM_4.
    const uint32_t control = kAudioSystemRegisters[3].control;
    sim.Set(control, kStopped);
    ASSERT_TRUE(sim.card->StartAudioInput(HXR5_AUDIOSYSTEM_4));
    EXPECT_EQ(sim.Get(control), 0x200u) << "input reset cleared";
    ASSERT_TRUE(sim.card->StartAudioOutput(HXR5_AUDIOSYSTEM_4));
    EXPECT_EQ(sim.Get(control), 0u);
    bool running = false;
    ASSERT_TRUE(sim.card->IsAudioInputRunning(HXR5_AUDIOSYSTEM_4, running));
    EXPECT_TRUE(running);
    ASSERT_TRUE(sim.card->StopAudioOutput(HXR5_AUDIOSYSTEM_4));
    EXPECT_EQ(sim.Get(control), 0x200u);
    ASSERT_TRUE(sim.card->StopAudioInput(HXR5_AUDIOSYSTEM_4));
    EXPECT_EQ(sim.Get(control), kStopped);

    // Taking the mark before the refused calls lets the last check prove that an out-of-range
    // system causes no register write at all, not merely a false result.
    const uint64_t mark = sim.Mark();
    EXPECT_FALSE(sim.card->StartAudioInput(HXR5AudioSystem(8)));
    EXPECT_FALSE(sim.card->StopAudioOutput(HXR5AudioSystem(8)));
    EXPECT_TRUE(sim.WritesSince(mark).empty());
}

TEST(CHXR5CardAudioStartStop, StartAtTheNextVerticalBlankNeedsTheFeature) {
    CHXR5SimulatedCard sim("0x10538200");
    const uint32_t control = kAudioSystemRegisters[0].control;
    sim.Set(control, kStopped);
    // Bit 1 of this register is what the feature test depends on here; only that bit is changed,
    // so the card's other abilities stay as simulated.
    sim.Set(kRegCanDoStatus, sim.Get(kRegCanDoStatus) & ~2u);
    EXPECT_FALSE(sim.card->StartAudioInput(HXR5_AUDIOSYSTEM_1, true));
    EXPECT_EQ(sim.Get(control), kStopped) << "the reset bit stays set";

    sim.Set(kRegCanDoStatus, sim.Get(kRegCanDoStatus) | 2u);
    ASSERT_TRUE(sim.card->StartAudioInput(HXR5_AUDIOSYSTEM_1, true));
    // The output has not been started yet, so its reset bit 0x200 is still there beside the
    // input's start bit.
    EXPECT_EQ(sim.Get(control), 0x200u | (1u << kAudioControlInputStartAtVBIBit));
    ASSERT_TRUE(sim.card->StartAudioOutput(HXR5_AUDIOSYSTEM_1, true));
    EXPECT_EQ(sim.Get(control), (1u << kAudioControlInputStartAtVBIBit) | (1u << kAudioControlOutputStartAtVBIBit));
}

// 1 GiB of frame memory with the buffers at its top: audio system 0 owns unit
// 127, where AutoCirculate plays frames 120-127 on channel 1. The start
// still succeeds and warns once.
TEST(CHXR5CardAudioStartStop, StartWarnsOfAnOverlapWithAnAutoCirculateRing) {
    CHXR5SimulatedCard sim("0x10538200");
    // With all systems in reset, the one started below is the only one running when the map is
    // read.
    for (const HXR5AudioSystemRegisters& r : kAudioSystemRegisters)
        sim.Set(r.control, kStopped);
    ASSERT_TRUE(sim.card->SetFrameSize(HXR5_FRAMESIZE_8MB));  // frames of one unit
    ASSERT_TRUE(InitACRing(*sim.card, HXR5CROSSPOINT_CHANNEL1, 120, 127));
    ZOKReportCatcher catcher;
    // Without an active audio unit StartAudioSide returns before it builds the map, and there
    // would be no warning to catch.
    catcher.Enable(ZOK_DebugUnit_AudioGeneric);
    ASSERT_TRUE(sim.card->StartAudioInput(HXR5_AUDIOSYSTEM_1));
    // The report begins with the card's own address, so the expected prefix has to be built from
    // this object at run time.
    const std::string prefix =
        " " + HXR5Hex(reinterpret_cast<uintptr_t>(sim.card.get()), 16) + "::CHXR5Card::StartAudioInput: ";
    EXPECT_EQ(
        catcher.TextsAfter(ZOK_DebugUnit_AudioGeneric, prefix),
        (std::vector<std::pair<uint32_t, std::string>>{
            {ZOK_DebugSeverity_Warning, "Aud1 memory overlap/interference: 8MB Frm  127: AC1 Read, Aud1 Write"}}));

    // System 2 (unit 126) lies inside the ring too; system 0's output joins its input.
    ASSERT_TRUE(sim.card->StartAudioOutput(HXR5_AUDIOSYSTEM_1));
    const std::string output =
        " " + HXR5Hex(reinterpret_cast<uintptr_t>(sim.card.get()), 16) + "::CHXR5Card::StartAudioOutput: ";
    // The prefix names the output start, which keeps the earlier input warning out of this list.
    // The owner now reads "Read Write" because both sides of the system run.
    EXPECT_EQ(
        catcher.TextsAfter(ZOK_DebugUnit_AudioGeneric, output),
        (std::vector<std::pair<uint32_t, std::string>>{
            {ZOK_DebugSeverity_Warning, "Aud1 memory overlap/interference: 8MB Frm  127: AC1 Read, Aud1 Read Write"}}));
}

}  // namespace
