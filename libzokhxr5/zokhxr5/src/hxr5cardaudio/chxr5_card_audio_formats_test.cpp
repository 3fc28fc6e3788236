// Audio formats, sources and routing of a card, as register-state tables on
// device profiles with different audio hardware: the field each setter
// writes and what its getter reads back, the operations with logic (channel
// count, sample rate with 192 kHz, input source and embedded input, output
// routing of AES, HDMI and the monitor), the channel pairs the hardware
// detects, and the refusals, which write nothing.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_audio_test_support.h"

namespace {

using C = CHXR5Card;
using Values = std::vector<uint32_t>;

// A getter of one out value as a read-back function (0xDEAD when it fails).
template <typename T, typename Get>
std::function<Values(C&)> Reads(Get get) {
    // The getter is captured by copy, because the returned function is stored in a case table and
    // runs after Reads has returned. T must be named at the call: it appears only as the getter's
    // out type and cannot be deduced from a lambda, while Get can.
    return [get](C& c) {
        // Starts at zero, so a getter that returns true without setting its value reads as 0 and
        // not as leftover stack content.
        T value{};
        // A bool comes back as 0 or 1 and an enumerator as its number, which lets every table
        // compare plain integers. What a refusing getter leaves in its out value is lost here;
        // RefusalsWriteNothing checks those defaults directly.
        return get(c, value) ? Values{uint32_t(value)} : Values{0xDEAD};
    };
}

// A getter of two out values.
template <typename A, typename B, typename Get>
std::function<Values(C&)> Reads2(Get get) {
    // The values keep the order of the getter's own arguments, and that order differs between
    // getters. GetAESOutputSource gives system then quad, so {3, 1} is system 3, quad 1; the HDMI
    // getters give pair or quad first, so {5, 2} is pair 5, system 2.
    return [get](C& c) {
        A a{};
        B b{};
        // A failed read yields one element, so it can never equal a two-value expectation,
        // whatever the numbers are.
        return get(c, a, b) ? Values{uint32_t(a), uint32_t(b)} : Values{0xDEAD};
    };
}

// The constants count from 0 and the enumerators from 1, as do the register names: kSys2 is
// HXR5_AUDIOSYSTEM_3 and its registers are kRegAud3Control and kRegAud3SourceSelect. Read-backs
// give the zero-based number. Index 6 has no constant here; the detection test uses
// HXR5_AUDIOSYSTEM_7 for it.
constexpr HXR5AudioSystem kSys0 = HXR5_AUDIOSYSTEM_1, kSys1 = HXR5_AUDIOSYSTEM_2, kSys2 = HXR5_AUDIOSYSTEM_3,
                          kSys3 = HXR5_AUDIOSYSTEM_4, kSys4 = HXR5_AUDIOSYSTEM_5, kSys5 = HXR5_AUDIOSYSTEM_6,
                          kSys7 = HXR5_AUDIOSYSTEM_8;
// The value decides where SetAudioAnalogLevel writes. With no preset, level 9 goes to bits 4-7 of
// kRegBOBAudioControl (9 << 4 = 0x90). With the status preset to 1, level 3 goes to bit 29 and up
// of kRegAud1Control (3 << 29 = 0x60000000).
constexpr uint32_t kBOBStatus = 13952;  // bits 0-3 set: no analog level on the breakout board

// Each row pairs a setter with a getter, so a field moved in only one of them shows up either in
// the register or in the read-back. Several flags are stored inverted: turning an embedder off
// sets bit 13 of kRegAud1Control, and setting analog channels 5-8 to receive sets bit 1 of
// kRegGlobalControl3. The second embedder row switches output index 3 off and reads index 2, which
// must still be on.
TEST(CardAudioFormatsTest, FieldAccessorsReadBackWhatTheySet) {
    CHXR5AudioCards cards;
    // A row holds its name, the device profile, the registers preset before the call, the
    // operation, its expected result, the registers expected afterwards, then a read-back with its
    // expected values. The last two may be left out, as for the breakout board select. Presets
    // with other bits set prove that a setter keeps its neighbours: lower delay 0x1FFF over
    // 0xFFFF0000 gives 0xFFFF1FFF. The monitor row shows a lossy field: system 5 is 101 in binary,
    // its low two bits give 1, and pair 3 makes the word 0x130000.
    const std::vector<HXR5AudioStateCase> cases = {
        {"loopback on puts the clock on the board reference",
         kAudioMailboxDevice,
         {{kRegAud3SourceSelect, 0x400000}},
         [](C& c) { return c.SetAudioLoopBack(1, kSys2); },
         true,
         {{kRegAud3SourceSelect, 0}, {kRegAud3Control, 0x8}},
         Reads<uint32_t>([](C& c, uint32_t& v) { return c.GetAudioLoopBack(v, kSys2); }),
         {1}},
        {"loopback off leaves the clock",
         kAudioMailboxDevice,
         {{kRegAud3SourceSelect, 0x400000}, {kRegAud3Control, 0x8}},
         [](C& c) { return c.SetAudioLoopBack(0, kSys2); },
         true,
         {{kRegAud3Control, 0}},
         Reads<uint32_t>([](C& c, uint32_t& v) { return c.GetEmbeddedAudioClock(v, kSys2); }),
         {1}},
        {"AES rate converter disabled",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioAESRateConverterDisable(true, kSys1); },
         true,
         {{kRegAud2Control, 0x80000}},
         Reads<bool>([](C& c, bool& v) { return c.GetAudioAESRateConverterDisable(v, kSys1); }),
         {1}},
        {"64-channel slave mode",
         kAudioEightSystemDevice,
         {},
         [](C& c) { return c.SetAudioSlaveMode64(kSys7, true); },
         true,
         {{kRegAud8Control, 0x800000}},
         Reads<bool>([](C& c, bool& v) { return c.GetAudioSlaveMode64(kSys7, v); }),
         {1}},
        {"control bit 2",
         kAudioIPDevice,
         {},
         [](C& c) { return c.SetAudioControlBit2(kSys0, true); },
         true,
         {{kRegAud1Control, 0x4}},
         Reads<bool>([](C& c, bool& v) { return c.GetAudioControlBit2(kSys0, v); }),
         {1}},
        {"analog level on the breakout board",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioAnalogLevel(9); },
         true,
         {{kRegBOBAudioControl, 0x90}},
         Reads<uint32_t>([](C& c, uint32_t& v) { return c.GetAudioAnalogLevel(v); }),
         {9}},
        {"analog level without the board's",
         kAudioMailboxDevice,
         {{kBOBStatus, 1}},
         [](C& c) { return c.SetAudioAnalogLevel(3); },
         true,
         {{kRegAud1Control, 0x60000000}},
         Reads<uint32_t>([](C& c, uint32_t& v) { return c.GetAudioAnalogLevel(v); }),
         {3}},
        {"embedded clock from the video input",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetEmbeddedAudioClock(1, kSys3); },
         true,
         {{kRegAud4SourceSelect, 0x400000}},
         Reads<uint32_t>([](C& c, uint32_t& v) { return c.GetEmbeddedAudioClock(v, kSys3); }),
         {1}},
        {"PCM disabled",
         kAudioEightSystemDevice,
         {},
         [](C& c) { return c.SetAudioPCMDisabled(kSys4, true); },
         true,
         {{kRegAud5SourceSelect, 0x20000}},
         Reads<bool>([](C& c, bool& v) { return c.GetAudioPCMDisabled(kSys4, v); }),
         {1}},
        {"AES sync mode",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAESSyncModeBit(kSys0, true); },
         true,
         {{kRegAud1SourceSelect, 0x40000}},
         Reads<bool>([](C& c, bool& v) { return c.GetAESSyncModeBit(kSys0, v); }),
         {1}},
        {"erase head",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioEraseHeadEnable(kSys1, true); },
         true,
         {{kRegAud2SourceSelect, 0x80000}},
         Reads<bool>([](C& c, bool& v) { return c.GetAudioEraseHeadEnable(kSys1, v); }),
         {1}},
        {"lower delay",
         kAudioMailboxDevice,
         {{kRegAud3Delay, 0xFFFF0000}},
         [](C& c) { return c.SetAudioLowerDelay(kSys2, 0x1FFF); },
         true,
         {{kRegAud3Delay, 0xFFFF1FFF}},
         Reads<uint32_t>([](C& c, uint32_t& v) { return c.GetAudioLowerDelay(kSys2, v); }),
         {0x1FFF}},
        {"upper delay",
         kAudioEightSystemDevice,
         {},
         [](C& c) { return c.SetAudioUpperDelay(kSys5, 0x1234); },
         true,
         {{kRegAud6Delay, 0x12340000}},
         Reads<uint32_t>([](C& c, uint32_t& v) { return c.GetAudioUpperDelay(kSys5, v); }),
         {0x1234}},
        {"play/capture mode",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioPlayCaptureMode(kSys3, true); },
         true,
         {{kRegGlobalControl2, 0x80}},
         Reads<bool>([](C& c, bool& v) { return c.GetAudioPlayCaptureMode(kSys3, v); }),
         {1}},
        {"monitor source keeps two bits of the system",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioOutputMonitorSource(HXR5_AudioChannel7_8, kSys5); },
         true,
         {{kRegAudioOutputSourceMap, 0x130000}},
         Reads2<HXR5AudioChannelPair, HXR5AudioSystem>(
             [](C& c, HXR5AudioChannelPair& p, HXR5AudioSystem& s) { return c.GetAudioOutputMonitorSource(p, s); }),
         {3, 1}},
        {"embedder of SDI output 1 off",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioOutputEmbedderState(0, false); },
         true,
         {{kRegAud1Control, 0x2000}},
         Reads<bool>([](C& c, bool& v) { return c.GetAudioOutputEmbedderState(0, v); }),
         {0}},
        {"embedder of SDI output 4 off",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioOutputEmbedderState(3, false); },
         true,
         {{kRegAud3Control, 0x8000}},
         Reads<bool>([](C& c, bool& v) { return c.GetAudioOutputEmbedderState(2, v); }),
         {1}},
        {"analog channels 5-8 receive",
         kAudioHDMI4Device,
         {},
         [](C& c) { return c.SetAnalogAudioTransmitEnable(1, false); },
         true,
         {{kRegGlobalControl3, 0x2}},
         Reads<bool>([](C& c, bool& v) { return c.GetAnalogAudioTransmitEnable(1, v); }),
         {0}},
        {"system audio suspended",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetSuspendSystemAudio(true); },
         true,
         {{kVRegSuspendSystemAudio, 1}},
         Reads<bool>([](C& c, bool& v) { return c.GetSuspendSystemAudio(v); }),
         {1}},
        {"breakout board analog select",
         kAudioBreakoutDevice,
         {},
         [](C& c) { return c.SetBreakoutBoardAnalogSelect(5); },
         true,
         {{kRegBOBAudioControl, 0x500}}},
        {"HDMI output of eight channels",
         kAudioHDMI4Device,
         {},
         [](C& c) { return c.SetHDMIOutAudioChannels(HXR5_HDMIAudio8Channels, 0); },
         true,
         {{kRegHDMIOutControl, 0x20000000}},
         Reads<HXR5HDMIAudioChannels>([](C& c, HXR5HDMIAudioChannels& v) { return c.GetHDMIOutAudioChannels(v, 0); }),
         {1}},
        {"HDMI input control bits 16-17",
         kAudioHDMI4Device,
         {},
         [](C& c) { return c.SetHDMIInputControlBits16(2, 0); },
         true,
         {{kRegHDMIInputControl, 0x20000}},
         Reads<uint32_t>([](C& c, uint32_t& v) { return c.GetHDMIInputControlBits16(v, 0); }),
         {2}},
        {"HDMI output control bits 16-17",
         kAudioHDMI4Device,
         {},
         [](C& c) { return c.SetHDMIOutControlBits16(3, 0); },
         true,
         {{kRegHDMIOutControl, 0x30000}},
         Reads<uint32_t>([](C& c, uint32_t& v) { return c.GetHDMIOutControlBits16(v, 0); }),
         {3}},
        {"source select whole",
         kAudioMailboxDevice,
         {{kRegAud1Counter, 77}},
         [](C& c) { return c.WriteAudioSourceSelect(0xA5A5A5A5, kSys3); },
         true,
         {{kRegAud4SourceSelect, 0xA5A5A5A5}},
         [](C& c) {
             // Two reads share this row because they differ in addressing. The source select of
             // system 3 comes from its own kRegAud4SourceSelect, whereas its counter comes from
             // kRegAud1Counter, preset to 77.
             uint32_t select = 0, counter = 0;
             // EXPECT and not ASSERT, because a fatal assertion returns without a value and does
             // not compile in a function that returns one. A failed read therefore reports itself
             // and the comparison of the values still runs.
             EXPECT_TRUE(c.ReadAudioSourceSelect(select, kSys3));
             EXPECT_TRUE(c.ReadAudioCounter(counter, kSys3));
             return Values{select, counter};
         },
         {0xA5A5A5A5, 77}},
    };
    RunAudioStateCases(cards, cases);
}

// The channel count uses two bits of the control register: bit 20 for 16 channels, bit 16 for 8,
// neither for 6. The rate uses two registers: bit 18 of the system's control register for 96 kHz,
// and one bit per system in kRegReserved115 for 192 kHz, with 48 kHz when both are clear. A setter
// has to clear the bit it does not want as well as set the one it does.
TEST(CardAudioFormatsTest, ChannelCountAndSampleRate) {
    CHXR5AudioCards cards;
    // The system is captured by value, since the read-back runs from the table long after this
    // parameter is gone.
    auto count = [](HXR5AudioSystem s) {
        return Reads<uint32_t>([s](C& c, uint32_t& v) { return c.GetNumberAudioChannels(v, s); });
    };
    // The getter returns false when the 96 kHz and 192 kHz bits are both set, which Reads turns
    // into the 0xDEAD of the table's last row.
    auto rate = [](HXR5AudioSystem s) {
        return Reads<HXR5AudioRate>([s](C& c, HXR5AudioRate& v) { return c.GetAudioRate(v, s); });
    };
    // Presets hold the opposite setting, so a bit left behind is caught. Going from 16 to 8
    // channels must turn 0x100000 into 0x10000, not 0x110000. For 96 kHz on system 2, bit 2 (0x4)
    // of kRegReserved115 must go. For 48 kHz on system 5, 0x21 loses bit 5 (0x20) and keeps 0x1,
    // which is not this system's bit. The first system refuses 192 kHz and still reads 48 kHz.
    const std::vector<HXR5AudioStateCase> cases = {
        {"16 channels",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetNumberAudioChannels(16, kSys1); },
         true,
         {{kRegAud2Control, 0x100000}},
         count(kSys1),
         {16}},
        {"8 channels",
         kAudioMailboxDevice,
         {{kRegAud2Control, 0x100000}},
         [](C& c) { return c.SetNumberAudioChannels(8, kSys1); },
         true,
         {{kRegAud2Control, 0x10000}},
         count(kSys1),
         {8}},
        {"6 channels",
         kAudioEightSystemDevice,
         {{kRegAud8Control, 0x110000}},
         [](C& c) { return c.SetNumberAudioChannels(6, kSys7); },
         true,
         {{kRegAud8Control, 0}},
         count(kSys7),
         {6}},
        {"7 channels",
         kAudioMailboxDevice,
         {{kRegAud2Control, 0x10000}},
         [](C& c) { return c.SetNumberAudioChannels(7, kSys1); },
         false,
         {},
         count(kSys1),
         {8}},
        {"a set of systems, one not there",
         kAudioMailboxDevice,
         {},
         [](C& c) {
             // A set of systems is not all or nothing. The two systems that exist get their
             // 16-channel bit and the call still returns false for the third, so a false result
             // here does not mean that the card is unchanged.
             return c.SetNumberAudioChannels(16, HXR5AudioSystemSet{kSys0, kSys2, HXR5_AUDIOSYSTEM_INVALID});
         },
         false,
         {{kRegAud1Control, 0x100000}, {kRegAud3Control, 0x100000}}},
        {"96 kHz",
         kAudioMailboxDevice,
         {{kRegReserved115, 0x4}},
         [](C& c) { return c.SetAudioRate(HXR5_AUDIO_96K, kSys2); },
         true,
         {{kRegAud3Control, 0x40000}, {kRegReserved115, 0}},
         rate(kSys2),
         {HXR5_AUDIO_96K}},
        {"192 kHz",
         kAudioHDMI4Device,
         {{kRegAud2Control, 0x40000}},
         [](C& c) { return c.SetAudioRate(HXR5_AUDIO_192K, kSys1); },
         true,
         {{kRegAud2Control, 0}, {kRegReserved115, 0x2}},
         rate(kSys1),
         {HXR5_AUDIO_192K}},
        {"192 kHz for the first system",
         kAudioHDMI4Device,
         {},
         [](C& c) { return c.SetAudioRate(HXR5_AUDIO_192K, kSys0); },
         false,
         {},
         rate(kSys0),
         {HXR5_AUDIO_48K}},
        {"48 kHz",
         kAudioEightSystemDevice,
         {{kRegAud6Control, 0x40000}, {kRegReserved115, 0x21}},
         [](C& c) { return c.SetAudioRate(HXR5_AUDIO_48K, kSys5); },
         true,
         {{kRegAud6Control, 0}, {kRegReserved115, 0x1}},
         rate(kSys5),
         {HXR5_AUDIO_48K}},
        {"both rate bits read as no rate",
         kAudioMailboxDevice,
         {{kRegAud2Control, 0x40000}, {kRegReserved115, 0x2}},
         [](C&) { return true; },
         true,
         {},
         rate(kSys1),
         {0xDEAD}},
    };
    RunAudioStateCases(cards, cases);

    // A rate write that fails still makes the other, and fails the call.
    CHXR5SimulatedCard& card = cards.Reset(kAudioHDMI4Device, {{kRegAud3Control, 0x40000}});
    // Fatal if it fails, because without the fault in place the expectations below would test an
    // ordinary rate change. The control register starts at 0x40000, so switching to 192 kHz has to
    // write it to clear the 96 kHz bit, and that is the write that gets EIO.
    ASSERT_EQ(card.sim->AddFault(kHXR5SimFaultRegisterWrite, kRegAud3Control, EIO, 0), 0u);
    EXPECT_FALSE(card.card->SetAudioRate(HXR5_AUDIO_192K, kSys2));
    // System 2 owns bit 2, so 1 << 2 = 0x4 shows that the 192 kHz bit was written in spite of the
    // error. There is no rollback: if the control register still holds its 96 kHz bit, the rate
    // getter finds both bits set and fails until a rate is set again.
    EXPECT_EQ(card.Get(kRegReserved115), 0x4u);
}

// One source select register holds three things: the source code in the low 16 bits, the embedded
// input in bits 16 (low) and 23 (high), and the embedded clock in bit 22. Embedded audio from
// input 2 is therefore code 1, high input bit 0x800000 and clock 0x400000, together 0xC00001. On a
// device with a breakout board the call also writes the analog select in bits 8-11 of
// kRegBOBAudioControl.
TEST(CardAudioFormatsTest, InputSourceAndEmbeddedInput) {
    CHXR5AudioCards cards;
    // Reads is not used here because the out values matter on failure too. The result flag goes
    // first, followed by both values, so the row with code 5 can expect {0,
    // HXR5_AUDIO_SOURCE_INVALID, 8}. Input 8 means that no embedded input applies, and it also
    // comes back for the AES, analog and other non-embedded sources.
    auto source = [](HXR5AudioSystem s) {
        return [s](C& c) {
            HXR5AudioSource src;
            uint32_t input = 0;
            // The result is kept and not asserted, since a false is the expected outcome for a
            // code that matches no source.
            const bool ok = c.GetAudioSystemInputSource(s, src, input);
            return Values{ok, src, input};
        };
    };
    // The number read back is not always the number set: only the stored bits come back, plus 4
    // for systems 4-7.
    auto input = [](HXR5AudioSystem s) {
        return Reads<uint32_t>([s](C& c, uint32_t& v) { return c.GetEmbeddedAudioInput(v, s); });
    };
    // Only the low two bits of an embedded input are stored. Input 6 is 110, so system 5 sets bit
    // 23, clears bit 16 and reads 2 + 4 = 6. Input 5 on system 0 stores 01 and reads 1. With one
    // SDI input the getter uses bit 16 alone: input 7 writes both bits (0x810000) but reads 1. A
    // non-embedded source replaces just the code: AES turns 0xC00001 into 0xC00000, ignoring its
    // input argument and leaving clock and input as they were.
    const std::vector<HXR5AudioStateCase> cases = {
        // Four SDI inputs: the high bit is written, and systems 4-7 count from input 4.
        {"embedded input 6 of system 5",
         kAudioAESDevice,
         {},
         [](C& c) { return c.SetEmbeddedAudioInput(6, kSys5); },
         true,
         {{kRegAud6SourceSelect, 0x800000}},
         input(kSys5),
         {6}},
        {"embedded input 5 of system 0",
         kAudioAESDevice,
         {{kRegAud1SourceSelect, 0x800000}},
         [](C& c) { return c.SetEmbeddedAudioInput(5, kSys0); },
         true,
         {{kRegAud1SourceSelect, 0x10000}},
         input(kSys0),
         {1}},
        // One SDI input, one HDMI input: only the low bit for inputs 0-3.
        {"embedded input 2, one SDI input",
         kAudioLegacyDevice,
         {{kRegAud1SourceSelect, 0x800000}},
         [](C& c) { return c.SetEmbeddedAudioInput(2, kSys0); },
         true,
         {{kRegAud1SourceSelect, 0x800000}},
         input(kSys0),
         {0}},
        {"embedded input 7, one SDI input",
         kAudioLegacyDevice,
         {},
         [](C& c) { return c.SetEmbeddedAudioInput(7, kSys0); },
         true,
         {{kRegAud1SourceSelect, 0x810000}},
         input(kSys0),
         {1}},
        {"embedded input 8", kAudioAESDevice, {}, [](C& c) { return c.SetEmbeddedAudioInput(8, kSys0); }, false, {}},
        {"embedded audio from input 2",
         kAudioAESDevice,
         {{kRegAud2SourceSelect, 0xFFFF}},
         [](C& c) { return c.SetAudioSystemInputSource(kSys1, HXR5_AUDIO_SOURCE_EMBEDDED, 2); },
         true,
         {{kRegAud2SourceSelect, 0xC00001}},
         source(kSys1),
         {1, HXR5_AUDIO_SOURCE_EMBEDDED, 2}},
        {"AES",
         kAudioAESDevice,
         {{kRegAud2SourceSelect, 0x00C00001}},
         [](C& c) { return c.SetAudioSystemInputSource(kSys1, HXR5_AUDIO_SOURCE_AES, 3); },
         true,
         {{kRegAud2SourceSelect, 0xC00000}},
         source(kSys1),
         {1, HXR5_AUDIO_SOURCE_AES, 8}},
        {"source 3 from input 1",
         kAudioLegacyDevice,
         {},
         [](C& c) { return c.SetAudioSystemInputSource(kSys0, HXR5_AUDIO_SOURCE_3, 1); },
         true,
         {{kRegAud1SourceSelect, 0x41000A}},
         source(kSys0),
         {1, HXR5_AUDIO_SOURCE_3, 8}},
        {"source 4",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioSystemInputSource(kSys3, HXR5_AUDIO_SOURCE_4, 0); },
         true,
         {{kRegAud4SourceSelect, 11}},
         source(kSys3),
         {1, HXR5_AUDIO_SOURCE_4, 8}},
        {"analog with the breakout board's select",
         kAudioBreakoutDevice,
         {},
         [](C& c) { return c.SetAudioSystemInputSource(kSys0, HXR5_AUDIO_SOURCE_ANALOG, 0); },
         true,
         {{kRegAud1SourceSelect, 9}, {kRegBOBAudioControl, 0x100}},
         source(kSys0),
         {1, HXR5_AUDIO_SOURCE_ANALOG, 8}},
        {"AES clears the breakout board's select",
         kAudioBreakoutDevice,
         {{kRegBOBAudioControl, 0x1F0}},
         [](C& c) { return c.SetAudioSystemInputSource(kSys1, HXR5_AUDIO_SOURCE_AES, 0); },
         true,
         {{kRegBOBAudioControl, 0xF0}}},
        {"an unknown code",
         kAudioMailboxDevice,
         {{kRegAud1SourceSelect, 5}},
         [](C&) { return true; },
         true,
         {},
         source(kSys0),
         {0, HXR5_AUDIO_SOURCE_INVALID, 8}},
        {"source 5",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioSystemInputSource(kSys0, HXR5_AUDIO_SOURCE_INVALID, 0); },
         false,
         {}},
        // One audio system and no mixer: kQuantity2046 is 1.
        {"system 1 of a one-system device",
         kAudioLegacyDevice,
         {},
         [](C& c) { return c.SetAudioSystemInputSource(kSys1, HXR5_AUDIO_SOURCE_AES, 0); },
         false,
         {}},
        // The code stays written; the clock is not switched.
        {"a refused embedded input",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioSystemInputSource(kSys0, HXR5_AUDIO_SOURCE_EMBEDDED, 9); },
         false,
         {{kRegAud1SourceSelect, 1}}},
        // The breakout board's select, written last, does not hide the failure.
        {"a refused embedded input before the board's select",
         kAudioBreakoutDevice,
         {{kRegBOBAudioControl, 0x100}},
         [](C& c) { return c.SetAudioSystemInputSource(kSys0, HXR5_AUDIO_SOURCE_EMBEDDED, 9); },
         false,
         {{kRegAud1SourceSelect, 1}, {kRegBOBAudioControl, 0}}},
    };
    RunAudioStateCases(cards, cases);
}

// The same setters write to different places depending on the profile. On kAudioAESDevice the HDMI
// source goes into the top byte of kRegAudioOutputSourceMap; on kAudioHDMI4Device it is spread
// over the output's two HDMI registers. The read-backs are shared by both, so callers must get the
// same pair, quad and system from either layout.
TEST(CardAudioFormatsTest, OutputRouting) {
    CHXR5AudioCards cards;
    // Each group of four AES outputs has a 4-bit field at group * 4, holding the system in its
    // upper two bits and the quad in its lower two. Group 2 with system 3 and quad 1 gives 3 << 2
    // | 1 = 0xD, shifted by 8 to 0xD00. A group beyond the device's outputs is refused even when
    // its field holds something, as group 3 does with 0x5000.
    auto aes = [](uint32_t group) {
        return Reads2<HXR5AudioSystem, HXR5AudioChannelQuad>(
            [group](C& c, HXR5AudioSystem& s, HXR5AudioChannelQuad& q) { return c.GetAESOutputSource(group, s, q); });
    };
    // In the source map, pair 5 sits at bit 24 and system 2 at bit 28, giving 0x25000000. In the
    // HDMI registers the pair is split: pair 6 is quad 1 (0x20 in kRegHDMIOutControl) and pair 2
    // within that quad (2 << 29 = 0x40000000 in kRegHDMIInputControl), beside system 3 at bit 20
    // (0x300000). Choosing a pair also clears the eight-channel bit 0x20000000.
    auto hdmi2 = Reads2<HXR5AudioChannelPair, HXR5AudioSystem>(
        [](C& c, HXR5AudioChannelPair& p, HXR5AudioSystem& s) { return c.GetHDMIOutAudioSource2Channel(p, s, 0); });
    // The source map has no quad field, so a quad is written as its two pairs, each as system << 2
    // | pair. Quad 1 of system 1 is pairs 2 and 3: 4 | 2 = 6 and 4 | 3 = 7, hence 0x76000000. Quad
    // 0 of system 3 gives 0xC and 0xD, hence 0xDC000000. The HDMI registers store the quad itself
    // at bit 5 and set the eight-channel bit.
    auto hdmi8 = Reads2<HXR5AudioChannelQuad, HXR5AudioSystem>(
        [](C& c, HXR5AudioChannelQuad& q, HXR5AudioSystem& s) { return c.GetHDMIOutAudioSource8Channel(q, s, 0); });
    // The configuration number is the two direction bits as they stand in kRegGlobalControl3: bit
    // 0 for channels 1-4 and bit 1 for 5-8, where a set bit means receive. Configuration 2 leaves
    // 1-4 transmitting and lets 5-8 receive.
    auto analog = Reads<uint32_t>([](C& c, uint32_t& v) { return c.GetAnalogAudioIOConfiguration(v); });
    // A row whose operation just returns true tests the getter alone against preset registers; its
    // empty register list goes with an operation that writes nothing.
    const std::vector<HXR5AudioStateCase> cases = {
        {"AES outputs 9-12",
         kAudioAESDevice,
         {},
         [](C& c) { return c.SetAESOutputSource(2, kSys3, HXR5_AudioChannel5_8); },
         true,
         {{kRegAudioOutputSourceMap, 0xD00}},
         aes(2),
         {3, 1}},
        {"AES outputs 13-16 of a device with 8",
         kAudioBreakoutDevice,
         {{kRegAudioOutputSourceMap, 0x5000}},
         [](C&) { return true; },
         true,
         {},
         aes(3),
         {0xDEAD}},
        {"HDMI pair 5 through the source map",
         kAudioAESDevice,
         {},
         [](C& c) { return c.SetHDMIOutAudioSource2Channel(HXR5_AudioChannel11_12, kSys2, 0); },
         true,
         {{kRegAudioOutputSourceMap, 0x25000000}},
         hdmi2,
         {5, 2}},
        {"HDMI quad 1 through the source map",
         kAudioAESDevice,
         {},
         [](C& c) { return c.SetHDMIOutAudioSource8Channel(HXR5_AudioChannel5_8, kSys1, 0); },
         true,
         {{kRegAudioOutputSourceMap, 0x76000000}},
         hdmi8,
         {1, 1}},
        {"HDMI quad 0 through the source map",
         kAudioAESDevice,
         {},
         [](C& c) { return c.SetHDMIOutAudioSource8Channel(HXR5_AudioChannel1_4, kSys3, 0); },
         true,
         {{kRegAudioOutputSourceMap, 0xDC000000}},
         hdmi8,
         {0, 3}},
        {"HDMI pair 6 in the output's registers",
         kAudioHDMI4Device,
         {{kRegHDMIOutControl, 0x20000000}},
         [](C& c) { return c.SetHDMIOutAudioSource2Channel(HXR5_AudioChannel13_14, kSys3, 0); },
         true,
         {{kRegHDMIInputControl, 0x40300000}, {kRegHDMIOutControl, 0x20}},
         hdmi2,
         {6, 3}},
        {"HDMI quad 1 in the output's registers",
         kAudioHDMI4Device,
         {},
         [](C& c) { return c.SetHDMIOutAudioSource8Channel(HXR5_AudioChannel5_8, kSys2, 0); },
         true,
         {{kRegHDMIInputControl, 0x200000}, {kRegHDMIOutControl, 0x20000020}},
         hdmi8,
         {1, 2}},
        {"analog channels 1-4 transmit only",
         kAudioHDMI4Device,
         {},
         [](C& c) { return c.SetAnalogAudioIOConfiguration(2); },
         true,
         {{kRegGlobalControl3, 0x2}},
         analog,
         {2}},
        {"analog channels 5-8 transmit only",
         kAudioHDMI4Device,
         {},
         [](C& c) { return c.SetAnalogAudioIOConfiguration(1); },
         true,
         {{kRegGlobalControl3, 0x1}},
         analog,
         {1}},
        {"analog all receive",
         kAudioHDMI4Device,
         {},
         [](C& c) { return c.SetAnalogAudioIOConfiguration(3); },
         true,
         {{kRegGlobalControl3, 0x3}},
         analog,
         {3}},
        {"analog all transmit",
         kAudioHDMI4Device,
         {{kRegGlobalControl3, 0x3}},
         [](C& c) { return c.SetAnalogAudioIOConfiguration(0); },
         true,
         {{kRegGlobalControl3, 0}},
         analog,
         {0}},
    };
    RunAudioStateCases(cards, cases);
}

// Polarity differs between the sources. In the audio system detect registers a set bit means that
// the pair is present; in the AES and SDI input status it means that the pair is absent; in the
// PCM control it marks the pair as non-PCM. Detect and PCM control words hold four systems each,
// one byte per system, so system 6 is byte 2 of the register for systems 4-7.
TEST(CardAudioFormatsTest, ChannelPairsTheHardwareDetects) {
    CHXR5AudioCards cards;
    // Capturing the reference by copy stores the std::function itself, so the temporary passed by
    // each row may die once the row is built.
    auto pairs = [](const std::function<bool(C&, HXR5AudioChannelPairSet&)>& get) {
        return [get](C& c) {
            // The set starts with a pair that no row expects. A getter that adds to the set
            // without clearing it first, or that leaves it alone when it refuses, would bring this
            // pair back in the values.
            HXR5AudioChannelPairSet set = {HXR5_AudioChannel127_128};
            // The braces make a vector of one element, the result as 0 or 1; the pairs follow it.
            // {0} is thus a refusal with an empty set, and {1} a success that found no pairs.
            Values values = {get(c, set)};
            values.insert(values.end(), set.begin(), set.end());
            return values;
        };
    };
    // Byte 0xA5 is 10100101 in binary, giving pairs 0, 2, 5 and 7. AES status is split: bits 24-27
    // of kRegInputStatus for pairs 0-3 and bits 28-31 of kRegAud1SourceSelect for 4-7, so
    // 0x05000000 and 0x80000000 drop 0, 2 and 7. When PCM is disabled for a system, its flags no
    // longer count and every pair of its channel count is non-PCM: 8 pairs for 16 channels, 3 for
    // 6. A device without PCM control succeeds with no pairs, whatever the register holds.
    const std::vector<HXR5AudioStateCase> cases = {
        {"system 6 in byte 2 of its detect register",
         kAudioEightSystemDevice,
         {{kRegAudioDetect5678, 0xA50000}},
         [](C&) { return true; },
         true,
         {},
         pairs([](C& c, HXR5AudioChannelPairSet& s) { return c.GetDetectedAudioChannelPairs(HXR5_AUDIOSYSTEM_7, s); }),
         {1, 0, 2, 5, 7}},
        {"system 1 in byte 1",
         kAudioMailboxDevice,
         {{kRegAud1Detect, 0x03FF}},
         [](C&) { return true; },
         true,
         {},
         [](C& c) {
             // The start values are the opposite of the expected answers, so a getter that returns
             // true without writing fails the row. System 1 reads byte 1 of 0x03FF, which is 0x03:
             // pairs 0 and 1 are present and pair 2 is not. The 0xFF in byte 0 would show a read
             // from the wrong system.
             bool present1 = false, present2 = true;
             EXPECT_TRUE(c.IsAudioChannelPairPresent(kSys1, HXR5_AudioChannel3_4, present1));
             EXPECT_TRUE(c.IsAudioChannelPairPresent(kSys1, HXR5_AudioChannel5_6, present2));
             return Values{present1, present2};
         },
         {1, 0}},
        {"AES pairs 0, 2 and 7 absent",
         kAudioAESDevice,
         {{kRegInputStatus, 0x05000000}, {kRegAud1SourceSelect, 0x80000000}},
         [](C&) { return true; },
         true,
         {},
         pairs([](C& c, HXR5AudioChannelPairSet& s) { return c.GetDetectedAESChannelPairs(s); }),
         {1, 1, 3, 4, 5, 6}},
        {"no AES inputs",
         kAudioMailboxDevice,
         {},
         [](C&) { return true; },
         true,
         {},
         pairs([](C& c, HXR5AudioChannelPairSet& s) { return c.GetDetectedAESChannelPairs(s); }),
         {0}},
        {"16 channels with PCM disabled",
         kAudioMailboxDevice,
         {{kRegAud1Control, 0x100000}, {kRegAud1SourceSelect, 0x20000}, {kRegPCMControl4321, 0x1}},
         [](C&) { return true; },
         true,
         {},
         pairs([](C& c, HXR5AudioChannelPairSet& s) { return c.GetNonPCMChannelPairs(kSys0, s); }),
         {1, 0, 1, 2, 3, 4, 5, 6, 7}},
        {"6 channels with PCM disabled",
         kAudioMailboxDevice,
         {{kRegAud1SourceSelect, 0x20000}},
         [](C&) { return true; },
         true,
         {},
         pairs([](C& c, HXR5AudioChannelPairSet& s) { return c.GetNonPCMChannelPairs(kSys0, s); }),
         {1, 0, 1, 2}},
        {"pairs flagged non-PCM",
         kAudioMailboxDevice,
         {{kRegPCMControl4321, 0x82FF}},
         [](C&) { return true; },
         true,
         {},
         pairs([](C& c, HXR5AudioChannelPairSet& s) { return c.GetNonPCMChannelPairs(kSys1, s); }),
         {1, 1, 7}},
        {"no PCM control",
         kAudioLegacyDevice,
         {{kRegPCMControl4321, 0xFF}},
         [](C&) { return true; },
         true,
         {},
         pairs([](C& c, HXR5AudioChannelPairSet& s) { return c.GetNonPCMChannelPairs(kSys0, s); }),
         {1}},
        {"non-PCM pairs of a set",
         kAudioEightSystemDevice,
         {{kRegPCMControl8765, 0xFFFFFFFF}},
         [](C& c) {
             // The set replaces the whole byte of the system and does not add to it. System 5 is
             // byte 1 of this register; pairs 0 and 3 make 0x09, so 0xFFFFFFFF becomes 0xFFFF09FF,
             // with the other three systems kept. The single-pair form in the next row changes one
             // bit: system 3, pair 2 is bit 3 * 8 + 2 = 26, or 0x04000000.
             return c.SetAudioPCMControl(kSys5, HXR5AudioChannelPairSet{HXR5_AudioChannel1_2, HXR5_AudioChannel7_8});
         },
         true,
         {{kRegPCMControl8765, 0xFFFF09FF}},
         [](C& c) {
             // Pair 3 was in the set and pair 1 was not; both start at the wrong answer, so each
             // must really be read.
             bool pair3 = false, pair1 = true;
             EXPECT_TRUE(c.GetAudioPCMControl(kSys5, HXR5_AudioChannel7_8, pair3));
             EXPECT_TRUE(c.GetAudioPCMControl(kSys5, HXR5_AudioChannel3_4, pair1));
             return Values{pair3, pair1};
         },
         {1, 0}},
        {"one non-PCM pair",
         kAudioMailboxDevice,
         {},
         [](C& c) { return c.SetAudioPCMControl(kSys3, HXR5_AudioChannel5_6, true); },
         true,
         {{kRegPCMControl4321, 0x04000000}}},
        // A bit set in the detection word says the pair is absent; the device carries 8 pairs.
        {"SDI input pairs",
         kAudioMailboxDevice,
         {{2132, 0xFFFF00F0}},
         [](C&) { return true; },
         true,
         {},
         [](C& c) {
             // The preset 0xFFFF00F0 marks pairs 4-7 as absent. Bits 8-15 are clear and would read
             // as eight more present pairs, and the set bits above them as absent ones, so the two
             // lists also prove that both getters stop at the device's 8 pairs.
             HXR5AudioChannelPairSet present, absent;
             bool pair2 = false;
             EXPECT_TRUE(c.GetSDIInputAudioPairsPresent(1, present));
             EXPECT_TRUE(c.GetSDIInputAudioPairsAbsent(1, absent));
             EXPECT_TRUE(c.IsSDIInputAudioPairPresent(1, HXR5_AudioChannel5_6, pair2));
             Values v(present.begin(), present.end());
             // 99 is no pair number, and it divides the present pairs from the absent ones.
             // Without it, a pair that moved from the end of one list to the start of the other
             // would leave the same sequence.
             v.push_back(99);
             v.insert(v.end(), absent.begin(), absent.end());
             v.push_back(pair2);
             return v;
         },
         {0, 1, 2, 3, 99, 4, 5, 6, 7, 1}},
        {"SDI input 4 of a device with 4",
         kAudioMailboxDevice,
         {},
         [](C&) { return true; },
         true,
         {},
         pairs([](C& c, HXR5AudioChannelPairSet& s) { return c.GetSDIInputAudioPairsPresent(4, s); }),
         {0}},
        {"SDI input pairs without detection",
         kAudioLegacyDevice,
         {},
         [](C&) { return true; },
         true,
         {},
         pairs([](C& c, HXR5AudioChannelPairSet& s) { return c.GetSDIInputAudioPairsPresent(0, s); }),
         {0}},
    };
    RunAudioStateCases(cards, cases);
}

// Every row expects false and an empty register list. The arguments mostly sit just past a limit
// that another test accepts up to, such as delay 0x2000 after 0x1FFF; the feature rows use valid
// arguments on a profile that lacks the hardware, so only the capability check can refuse them.
TEST(CardAudioFormatsTest, RefusalsWriteNothing) {
    CHXR5AudioCards cards;
    // Invalid on every profile, unlike kSys4, which is a real system that the mailbox device does
    // not have. Rows with kSys8 test the range of the enum, and rows with kSys4 test the device's
    // own count.
    constexpr HXR5AudioSystem kSys8 = HXR5_AUDIOSYSTEM_INVALID;
    // Only the name and the call are listed, since profile, presets and expected outcome are the
    // same for all of these rows and are filled in by the loop below.
    const std::pair<const char*, std::function<bool(C&)>> onMailbox[] = {
        {"loopback of system 8", [](C& c) { return c.SetAudioLoopBack(1, kSys8); }},
        {"loopback 2", [](C& c) { return c.SetAudioLoopBack(2, kSys0); }},
        {"channels of system 8", [](C& c) { return c.SetNumberAudioChannels(8, kSys8); }},
        {"rate of system 8", [](C& c) { return c.SetAudioRate(HXR5_AUDIO_96K, kSys8); }},
        {"PCM disabled of system 8", [](C& c) { return c.SetAudioPCMDisabled(kSys8, true); }},
        {"clock 2", [](C& c) { return c.SetEmbeddedAudioClock(2, kSys0); }},
        {"delay of 14 bits", [](C& c) { return c.SetAudioLowerDelay(kSys0, 0x2000); }},
        {"play/capture of system 8", [](C& c) { return c.SetAudioPlayCaptureMode(kSys8, true); }},
        // Without a mixer kQuantity2047 is the count, 4.
        {"AES sync of system 4", [](C& c) { return c.SetAESSyncModeBit(kSys4, true); }},
        {"erase head of system 4", [](C& c) { return c.SetAudioEraseHeadEnable(kSys4, true); }},
        {"input source of system 4", [](C& c) { return c.SetAudioSystemInputSource(kSys4, HXR5_AUDIO_SOURCE_AES, 0); }},
        {"embedded input of system 8", [](C& c) { return c.SetEmbeddedAudioInput(0, kSys8); }},
        {"slave mode without the feature", [](C& c) { return c.SetAudioSlaveMode64(kSys0, true); }},
        {"control bit 2 without IP video", [](C& c) { return c.SetAudioControlBit2(kSys0, true); }},
        {"analog direction without the feature", [](C& c) { return c.SetAnalogAudioTransmitEnable(0, true); }},
        {"analog configuration without the feature", [](C& c) { return c.SetAnalogAudioIOConfiguration(0); }},
        {"breakout board select without the board", [](C& c) { return c.SetBreakoutBoardAnalogSelect(1); }},
        {"analog level 16", [](C& c) { return c.SetAudioAnalogLevel(16); }},
        {"embedder of SDI output 5 of 4", [](C& c) { return c.SetAudioOutputEmbedderState(4, false); }},
        {"monitor pair 8", [](C& c) { return c.SetAudioOutputMonitorSource(HXR5_AudioChannel17_18, kSys0); }},
        {"monitor system 8", [](C& c) { return c.SetAudioOutputMonitorSource(HXR5_AudioChannel1_2, kSys8); }},
        {"AES output group 4", [](C& c) { return c.SetAESOutputSource(4, kSys0, HXR5_AudioChannel1_4); }},
        {"AES output system 4", [](C& c) { return c.SetAESOutputSource(0, kSys4, HXR5_AudioChannel1_4); }},
        {"AES output quad 4", [](C& c) { return c.SetAESOutputSource(0, kSys0, HXR5_AudioChannel17_20); }},
        {"HDMI source without HDMI",
         [](C& c) { return c.SetHDMIOutAudioSource2Channel(HXR5_AudioChannel1_2, kSys0, 0); }},
        {"HDMI quad without HDMI",
         [](C& c) { return c.SetHDMIOutAudioSource8Channel(HXR5_AudioChannel1_4, kSys0, 0); }},
        {"HDMI channels without HDMI", [](C& c) { return c.SetHDMIOutAudioChannels(HXR5_HDMIAudio8Channels, 0); }},
        {"PCM control pair 8", [](C& c) { return c.SetAudioPCMControl(kSys0, HXR5_AudioChannel17_18, true); }},
        {"PCM control set with pair 8",
         [](C& c) {
             // Unlike a set of systems for the channel count, a set of pairs is refused whole: the
             // valid pair 0 must not be written either. Pair 8 would be bit 8 of the word, which
             // belongs to the next system's byte.
             return c.SetAudioPCMControl(kSys0, HXR5AudioChannelPairSet{HXR5_AudioChannel1_2, HXR5_AudioChannel17_18});
         }},
        {"source select of system 8", [](C& c) { return c.WriteAudioSourceSelect(1, kSys8); }},
    };
    std::vector<HXR5AudioStateCase> cases;
    for (const auto& [what, operation] : onMailbox)
        cases.push_back({what, kAudioMailboxDevice, {}, operation, false, {}});
    // The rows from here on need a different profile, either because it lacks a feature that the
    // mailbox device has or because it has the hardware and leaves the argument as the only reason
    // to refuse.
    cases.push_back({"delays without the feature",
                     kAudioLegacyDevice,
                     {},
                     [](C& c) { return c.SetAudioUpperDelay(kSys0, 1); },
                     false,
                     {}});
    cases.push_back({"PCM control without the feature",
                     kAudioLegacyDevice,
                     {},
                     [](C& c) { return c.SetAudioPCMControl(kSys0, HXR5_AudioChannel1_2, true); },
                     false,
                     {}});
    // The board is present on this profile, so the value alone is refused: the select has four
    // bits, and 16 would carry into bit 12.
    cases.push_back({"breakout board select 16",
                     kAudioBreakoutDevice,
                     {},
                     [](C& c) { return c.SetBreakoutBoardAnalogSelect(16); },
                     false,
                     {}});
    // The device has one HDMI output, so index 1 is the first one past the end, while pair and
    // system are valid.
    cases.push_back({"HDMI output 1 of 1",
                     kAudioHDMI4Device,
                     {},
                     [](C& c) { return c.SetHDMIOutAudioSource2Channel(HXR5_AudioChannel1_2, kSys0, 1); },
                     false,
                     {}});
    // This profile routes HDMI through the source map, where the pair has four bits at bit 24. An
    // unchecked 64 would run over into bit 30, above the system's field.
    cases.push_back({"HDMI pair 64",
                     kAudioAESDevice,
                     {},
                     [](C& c) { return c.SetHDMIOutAudioSource2Channel(HXR5_AUDIO_CHANNEL_PAIR_INVALID, kSys0, 0); },
                     false,
                     {}});
    // Only 0-3 fit the two direction bits; 4 would set bit 2 of kRegGlobalControl3, outside them.
    cases.push_back({"analog configuration 4",
                     kAudioHDMI4Device,
                     {},
                     [](C& c) { return c.SetAnalogAudioIOConfiguration(4); },
                     false,
                     {}});
    RunAudioStateCases(cards, cases);

    // The getters' defaults when they refuse.
    CHXR5SimulatedCard& card = cards.Reset(kAudioMailboxDevice);
    // Starts at a valid setting, so the 2 expected below must come from the getter. The setter
    // refuses 2 as well, which means that a caller cannot take it for on or off.
    uint32_t loopback = 0;
    EXPECT_FALSE(card.card->GetAudioLoopBack(loopback, kSys8));
    EXPECT_EQ(loopback, 2u);
    bool on = true;
    EXPECT_FALSE(card.card->GetAudioSlaveMode64(kSys0, on));
    EXPECT_FALSE(on);
    // The default differs between the flags: a refused slave mode reads as off, but a refused
    // embedder reads as on. The variable is turned round before the call so that the write is
    // visible.
    on = false;
    EXPECT_FALSE(card.card->GetAudioOutputEmbedderState(4, on));
    EXPECT_TRUE(on);
    HXR5AudioSystem system = kSys0;
    HXR5AudioChannelQuad quad = HXR5_AudioChannel1_4;
    // The group and the device's outputs are the reason here, not the variables passed in: both
    // are valid beforehand and must be replaced by the invalid values.
    EXPECT_FALSE(card.card->GetAESOutputSource(0, system, quad));
    EXPECT_EQ(system, HXR5_AUDIOSYSTEM_INVALID);
    EXPECT_EQ(quad, HXR5_AUDIO_CHANNEL_QUAD_INVALID);
    HXR5AudioSource source = HXR5_AUDIO_SOURCE_AES;
    uint32_t input = 0;
    // The invalid source and input 8 are the same pair of values that an unknown source code
    // gives, so callers have one pattern to test for.
    EXPECT_FALSE(card.card->GetAudioSystemInputSource(kSys8, source, input));
    EXPECT_EQ(source, HXR5_AUDIO_SOURCE_INVALID);
    EXPECT_EQ(input, 8u);
    // This getter has no default, in contrast to those above. A caller that ignores the result
    // keeps whatever its variable held before; 3 is used because no channel count reads back as 3.
    uint32_t count = 3;
    EXPECT_FALSE(card.card->GetNumberAudioChannels(count, kSys8));
    EXPECT_EQ(count, 3u) << "untouched";
}

}  // namespace
