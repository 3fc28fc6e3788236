// Audio buffers and run state of a card, on device profiles with different
// audio-system counts: where each system's buffer lies (below the top of
// frame memory, or in the last frame of the matching channel), its size with
// the input offset and wrap address, the run state, capture enable, output
// pause and last addresses, and system numbers that every method refuses.
#include <gtest/gtest.h>

#include "chxr5_card.h"
#include "chxr5_card_audio_test_support.h"

namespace {

using C = CHXR5Card;
using Values = std::vector<uint32_t>;

// The lambda runs later, against whichever card a case prepares, so it captures its arguments by
// value. Result and address go into one vector, which lets a case compare both at once.
std::function<Values(C&)> Address(uint32_t offset, HXR5AudioSystem system, bool input) {
    return [=](C& c) {
        // Starting from 7 shows whether a refusal really resets the address: the refused cases
        // expect 0, which this value could not supply by itself.
        uint32_t address = 7;
        const bool ok = c.GetAudioMemoryOffset(offset, address, system, input);
        return Values{ok, address};
    };
}

// Size, input offset and wrap address.
std::function<Values(C&)> Figures(HXR5AudioSystem system) {
    // Packs the size bit and the two figures derived from it, so a case can check that they agree:
    // size 1 goes with 0x400000 and 0x3FC000, size 0 with 0x100000 and 0xFF000.
    return [=](C& c) {
        // 9 is none of the expected figures, so a getter that returned true without storing its
        // output would fail the comparison.
        uint32_t size = 9, offset = 9, wrap = 9;
        const bool ok = c.GetAudioBufferSize(size, system) && c.GetAudioInputOffset(offset, system) &&
                        c.GetAudioWrapAddress(wrap, system);
        return Values{ok, size, offset, wrap};
    };
}

// System index n starts (n + 1) x 8 MiB below the top of frame memory. HXR5_AUDIOSYSTEM_3 is index
// 2, hence 24 MiB below 2 GiB, and its input area lies 4 MiB higher, at 20 MiB below. Index 7 of
// the eight-system device gives 64 - 4 = 60 MiB below 1 GiB.
TEST(CardAudioBuffersTest, BuffersBelowTheTopOfFrameMemory) {
    CHXR5AudioCards cards;
    // For cases that only read: it touches nothing and succeeds, as the expected result true
    // requires.
    auto none = [](C&) { return true; };
    // A case gives its name, device, registers set beforehand, the action, the action's expected
    // result and the register values expected afterwards. The optional last two entries are a
    // read-out function and the values it must return.
    const std::vector<HXR5AudioStateCase> cases = {
        // 2 GiB of frame memory, four systems.
        {"system 2",
         kAudioMailboxDevice,
         {},
         none,
         true,
         {},
         Address(0, HXR5_AUDIOSYSTEM_3, false),
         {1, 0x80000000u - 24 * kMiB}},
        {"system 2's input area",
         kAudioMailboxDevice,
         {},
         none,
         true,
         {},
         Address(0, HXR5_AUDIOSYSTEM_3, true),
         {1, 0x80000000u - 20 * kMiB}},
        {"an offset into system 0's input area",
         kAudioMailboxDevice,
         {},
         none,
         true,
         {},
         Address(0x1234, HXR5_AUDIOSYSTEM_1, true),
         {1, 0x80000000u - 4 * kMiB + 0x1234}},
        {"system 4 of four", kAudioMailboxDevice, {}, none, true, {}, Address(0, HXR5_AUDIOSYSTEM_5, false), {0, 0}},
        {"system 4 with the mixer",
         kAudioMailboxDevice,
         {{kRegGlobalControl2, kMixerBit}},
         none,
         true,
         {},
         Address(0, HXR5_AUDIOSYSTEM_5, false),
         {1, 0x80000000u - 40 * kMiB}},
        // 1 GiB, eight systems.
        {"system 7 of eight",
         kAudioEightSystemDevice,
         {},
         none,
         true,
         {},
         Address(0, HXR5_AUDIOSYSTEM_8, true),
         {1, 0x40000000u - 60 * kMiB}},
        {"an offset past 32 bits",
         kAudioMailboxDevice,
         {},
         none,
         true,
         {},
         Address(0xFFFFFFFF, HXR5_AUDIOSYSTEM_1, false),
         {0, 0}},
        // Always the 4 MiB buffer, whatever the size bit says.
        {"the size bit clear",
         kAudioMailboxDevice,
         {},
         none,
         true,
         {},
         Figures(HXR5_AUDIOSYSTEM_2),
         {1, 1, 0x400000, 0x3FC000}},
        {"size 0 refused",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioBufferSize(0, HXR5_AUDIOSYSTEM_3); },
         false,
         {}},
        {"size 1 written",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioBufferSize(1, HXR5_AUDIOSYSTEM_3); },
         true,
         {{kRegAud3Control, 0x80000000}}},
        {"a set of systems, one refused",
         kAudioEightSystemDevice,
         {},
         [](C& c) {
             // The invalid system makes the whole call false, yet the writes for systems 2 and 8
             // stand. A false result for a set therefore does not mean that nothing changed.
             return c.SetAudioBufferSize(
                 1, HXR5AudioSystemSet{HXR5_AUDIOSYSTEM_2, HXR5_AUDIOSYSTEM_8, HXR5_AUDIOSYSTEM_INVALID});
         },
         false,
         {{kRegAud2Control, 0x80000000}, {kRegAud8Control, 0x80000000}}},
    };
    RunAudioStateCases(cards, cases);
}

// On these devices the size bit decides the layout, so the same expectations run twice for each
// system: with the bit clear, then after it is set.
TEST(CardAudioBuffersTest, BuffersInTheLastFrameOfTheMatchingChannel) {
    // One audio system (TibuWQI) and two (Tibu3G), neither with buffers at the top.
    for (const char* device : {kAudioLegacyDevice, "0x10294700"}) {
        SCOPED_TRACE(device);
        CHXR5AudioCards cards;
        CHXR5SimulatedCard& card = cards.Reset(device);
        C& c = *card.card;
        const uint32_t systems = c.GetNumSupported(kCountAudioSystems);
        ASSERT_GE(systems, 1u);
        // The second system's buffer lies in the last frame of channel 2, so that channel's format
        // is set before its frame size and count are used.
        if (systems > 1) {
            ASSERT_TRUE(c.SetFrameBufferFormat(HXR5_CHANNEL2, HXR5_FBF_ARGB));
        }
        for (uint32_t s = 0; s < systems; ++s) {
            SCOPED_TRACE(s);
            const HXR5AudioSystem system = HXR5AudioSystem(s);
            HXR5FrameGeometry geometry;
            HXR5FrameBufferFormat format;
            ASSERT_TRUE(c.GetFrameGeometry(geometry, HXR5Channel(s)));
            ASSERT_TRUE(c.GetFrameBufferFormat(HXR5Channel(s), format));
            // The expected address comes from the card's own geometry and format, not from fixed
            // numbers, so the loop holds for both devices.
            const uint32_t frameBytes = c.GetFrameBufferSizeFor(geometry, format);
            const uint32_t frames = c.GetFrameCountForFormat(geometry, format);
            ASSERT_GT(frameBytes, 0u);
            // With a single frame the last one would start at 0, and the checks below could not
            // tell a correct base from a missing one.
            ASSERT_GT(frames, 1u);
            const uint32_t lastFrame = frameBytes * (frames - 1);
            EXPECT_EQ(Address(0x10, system, false)(c), (Values{1, lastFrame + 0x10}));
            // The 1 MiB buffer: its input area 1 MiB in.
            EXPECT_EQ(Figures(system)(c), (Values{1, 0, 0x100000, 0xFF000}));
            EXPECT_EQ(Address(0, system, true)(c), (Values{1, lastFrame + 0x100000}));
            // Setting the size bit moves the input area from 1 MiB to 4 MiB into the buffer and
            // the wrap address from 0xFF000 to 0x3FC000, while the buffer's start stays in the
            // last frame.
            ASSERT_TRUE(c.SetAudioBufferSize(1, system));
            EXPECT_EQ(card.Get(kAudioSystemRegisters[s].control), 0x80000000u);
            EXPECT_EQ(Figures(system)(c), (Values{1, 1, 0x400000, 0x3FC000}));
            EXPECT_EQ(Address(0, system, true)(c), (Values{1, lastFrame + 0x400000}));
        }
        // The first number past the device's count is refused and leaves address 0, even though
        // the register table has a row for it.
        EXPECT_EQ(Address(0, HXR5AudioSystem(systems), false)(c), (Values{0, 0}));
    }
}

// The register values show the bits at work: 0x100 holds the input in reset and 0x200 the output,
// so 0x200 alone means that the input runs. Capture enable is 0x1 and output pause 0x800.
TEST(CardAudioBuffersTest, RunStateCaptureEnableAndPause) {
    CHXR5AudioCards cards;
    // Reads all four states in one go, so a case also proves that changing one flag leaves the
    // other three as they were.
    auto flags = [](HXR5AudioSystem s) {
        return [s](C& c) {
            bool input = false, output = false, capture = false, pause = false;
            const bool ok = c.IsAudioInputRunning(s, input) && c.IsAudioOutputRunning(s, output) &&
                            c.GetAudioCaptureEnable(s, capture) && c.GetAudioOutputPause(s, pause);
            return Values{ok, input, output, capture, pause};
        };
    };
    // The two addresses must come back as full 32-bit values, which is why one case uses
    // 0x7F400123, with bits set high and low.
    auto last = [](HXR5AudioSystem s) {
        return [s](C& c) {
            uint32_t in = 0, out = 0;
            const bool ok = c.ReadAudioLastIn(in, s) && c.ReadAudioLastOut(out, s);
            return Values{ok, in, out};
        };
    };
    const std::vector<HXR5AudioStateCase> cases = {
        {"both sides held in reset",
         kAudioMailboxDevice,
         {{kRegAud2Control, 0x300}},
         [](C&) { return true; },
         true,
         {},
         flags(HXR5_AUDIOSYSTEM_2),
         {1, 0, 0, 0, 0}},
        {"input runs",
         kAudioEightSystemDevice,
         {{kRegAud6Control, 0x200}},
         [](C&) { return true; },
         true,
         {},
         flags(HXR5_AUDIOSYSTEM_6),
         {1, 1, 0, 0, 0}},
        {"capture enabled",
         kAudioLegacyDevice,
         {{kRegAud1Control, 0x300}},
         [](C& c) { return c.SetAudioCaptureEnable(HXR5_AUDIOSYSTEM_1, true); },
         true,
         {{kRegAud1Control, 0x301}},
         flags(HXR5_AUDIOSYSTEM_1),
         {1, 0, 0, 1, 0}},
        {"output paused",
         kAudioEightSystemDevice,
         {{kRegAud8Control, 0x100}},
         [](C& c) { return c.SetAudioOutputPause(HXR5_AUDIOSYSTEM_8, true); },
         true,
         {{kRegAud8Control, 0x900}},
         flags(HXR5_AUDIOSYSTEM_8),
         {1, 0, 1, 0, 1}},
        {"pause cleared",
         kAudioMailboxDevice,
         {{kRegAud4Control, 0xFFFFFFFF}},
         [](C& c) { return c.SetAudioOutputPause(HXR5_AUDIOSYSTEM_4, false); },
         true,
         {{kRegAud4Control, 0xFFFFF7FF}}},
        {"last addresses",
         kAudioEightSystemDevice,
         {{kRegAud5InputLastAddr, 0x7F400123}, {kRegAud5OutputLastAddr, 0x3FC000}},
         [](C&) { return true; },
         true,
         {},
         last(HXR5_AUDIOSYSTEM_5),
         {1, 0x7F400123, 0x3FC000}},
    };
    RunAudioStateCases(cards, cases);

    // System 8 is refused by every method.
    CHXR5SimulatedCard& card = cards.Reset(kAudioEightSystemDevice);
    C& c = *card.card;
    const HXR5AudioSystem s8 = HXR5_AUDIOSYSTEM_INVALID;
    // Shared outputs for the refusals below; just the false results are checked, not what is left
    // in these variables.
    uint32_t value = 0;
    bool flag = false;
    // A refusal by this method also has to clear the address, so the expected pair is 0 and 0.
    EXPECT_EQ(Address(0, s8, false)(c), (Values{0, 0}));
    EXPECT_FALSE(c.GetAudioBufferSize(value, s8));
    EXPECT_FALSE(c.SetAudioBufferSize(1, s8));
    EXPECT_FALSE(c.GetAudioInputOffset(value, s8));
    EXPECT_FALSE(c.GetAudioWrapAddress(value, s8));
    EXPECT_FALSE(c.IsAudioInputRunning(s8, flag));
    EXPECT_FALSE(c.IsAudioOutputRunning(s8, flag));
    EXPECT_FALSE(c.ReadAudioLastIn(value, s8));
    EXPECT_FALSE(c.ReadAudioLastOut(value, s8));
    EXPECT_FALSE(c.SetAudioCaptureEnable(s8, true));
    EXPECT_FALSE(c.GetAudioCaptureEnable(s8, flag));
    EXPECT_FALSE(c.SetAudioOutputPause(s8, true));
    EXPECT_FALSE(c.GetAudioOutputPause(s8, flag));
}

}  // namespace
