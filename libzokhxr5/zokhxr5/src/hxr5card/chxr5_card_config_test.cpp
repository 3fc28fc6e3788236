// The card configuration as a whole, on device profiles whose capability
// tables differ: every setter read back through its getter, and the setters
// that must fail when the card refuses a register write or a bit does not
// stick.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_config_test_support.h"

namespace {

using C = CHXR5Card;

// Sets a value and reads it back through the getter.
template <typename T, typename Set, typename Get>
std::function<void(C&)> Trip(T value, Set set, Get get) {
    // Captures by copy, because the returned function is stored in a table row and runs long after
    // the arguments of Trip are gone. The body returns nothing, which the ASSERT macros need: a
    // failed one leaves just this lambda, and the loop over rows and devices goes on.
    return [=](C& card) {
        // A setter may ignore the value it is handed. The "disabled" row passes false, but its
        // setter calls DisableChannel, which takes no value; false is there as what
        // IsChannelEnabled must report afterwards.
        ASSERT_TRUE(set(card, value)) << "set";
        // Value-initialised, so a getter that returns true without writing to out leaves zero or
        // false here and fails the comparison wherever the expected value is something else, such
        // as 7 for the output frame. T must therefore be constructible from empty braces,
        // HXR5RP188 and HXR5MatteColor included.
        T out{};
        // Stops before the comparison when the read fails, so that one broken getter gives one
        // failure and not a second one about a value that was never read.
        ASSERT_TRUE(get(card, out)) << "get";
        // Needs operator== for T, so a new structure type used in a row must be comparable as a
        // whole and not just by one of its members.
        EXPECT_EQ(out, value);
    };
}

// One row of the table. It stays an aggregate so that rows can be written as brace lists, and the
// default of the last member lets a row that suits all the profiles leave the device list out.
struct RoundTrip {
    // Goes into the failure trace together with the device name, so it should be unique among the
    // rows.
    const char* what;
    // The type of the value is hidden behind std::function here: rows for bool, uint32_t, enums
    // and structures have different T in Trip but must sit in one vector.
    std::function<void(C&)> check;
    // The profiles it runs on; every profile when empty.
    std::vector<const char*> devices = {};
};

// Has the same vector type as RoundTrip::devices because the loop below picks one or the other in
// a conditional expression. A profile added here is at once used by the rows without a device
// list, so it must support what those rows set. kEightChannelDevice is not in the list and serves
// only the refused-write cases.
const std::vector<const char*> kProfiles = {kQuadQuadDevice, kPlainDevice, kExtraChannelDevice};

// Checks setter and getter against each other and not against register values, so an error made
// the same way in both would not show here. Register contents are compared in the refused-write
// test below.
TEST(CardConfigTest, EverySetterReadsBackThroughItsGetter) {
    // Some setters depend on other state, and their rows establish it first, joined by && so that
    // a failed preparation counts as a failed set: taller VANC follows the 525 standard, the
    // timing offsets follow video format 1, and LTC output timing follows independent channel
    // mode. Rows for modes that not all profiles have name their devices; format 102 runs on the
    // plain and extra-channel cards, while 212 and 357 run on the quad-quad one. The analog LTC
    // row writes output 0 and reads input 0, so it also relies on the simulated card joining the
    // two.
    const std::vector<RoundTrip> trips = {
        // Frame stores.
        {"mode", Trip(
                     HXR5_MODE_CAPTURE, [](C& c, HXR5Mode v) { return c.SetMode(HXR5_CHANNEL2, v); },
                     [](C& c, HXR5Mode& v) { return c.GetMode(HXR5_CHANNEL2, v); })},
        {"DRT display", Trip(
                            true, [](C& c, bool v) { return c.SetDRTDisplay(HXR5_CHANNEL3, v); },
                            [](C& c, bool& v) { return c.GetDRTDisplay(HXR5_CHANNEL3, v); })},
        {"field 17", Trip(
                         6u, [](C& c, uint32_t v) { return c.SetChannelControlField17(HXR5_CHANNEL1, v); },
                         [](C& c, uint32_t& v) { return c.GetChannelControlField17(HXR5_CHANNEL1, v); })},
        {"bit 18", Trip(
                       true, [](C& c, bool v) { return c.SetChannelControlBit18(HXR5_CHANNEL4, v); },
                       [](C& c, bool& v) { return c.GetChannelControlBit18(HXR5_CHANNEL4, v); })},
        {"flip", Trip(
                     true, [](C& c, bool v) { return c.SetFlipVertical(HXR5_CHANNEL2, v); },
                     [](C& c, bool& v) { return c.GetFlipVertical(HXR5_CHANNEL2, v); })},
        {"channel 1 bit 5", Trip(
                                true, [](C& c, bool v) { return c.SetCh1ControlBit5(v); },
                                [](C& c, bool& v) { return c.GetCh1ControlBit5(v); })},
        {"output frame", Trip(
                             7u, [](C& c, uint32_t v) { return c.SetOutputFrame(HXR5_CHANNEL3, v); },
                             [](C& c, uint32_t& v) { return c.GetOutputFrame(HXR5_CHANNEL3, v); })},
        {"input frame", Trip(
                            9u, [](C& c, uint32_t v) { return c.SetInputFrame(HXR5_CHANNEL4, v); },
                            [](C& c, uint32_t& v) { return c.GetInputFrame(HXR5_CHANNEL4, v); })},
        {"input frame of the extra channel",
         Trip(
             0x3Au, [](C& c, uint32_t v) { return c.SetInputFrame(kMR, v); },
             [](C& c, uint32_t& v) { return c.GetInputFrame(kMR, v); }),
         {kExtraChannelDevice}},
        {"PCI access frame", Trip(
                                 5u, [](C& c, uint32_t v) { return c.SetPCIAccessFrame(HXR5_CHANNEL2, v, false); },
                                 [](C& c, uint32_t& v) { return c.GetPCIAccessFrame(HXR5_CHANNEL2, v); })},
        {"disabled", Trip(
                         false, [](C& c, bool) { return c.DisableChannel(HXR5_CHANNEL2); },
                         [](C& c, bool& v) { return c.IsChannelEnabled(HXR5_CHANNEL2, v); })},
        {"dither", Trip(
                       true, [](C& c, bool v) { return c.SetDither8BitInputs(HXR5_CHANNEL1, v); },
                       [](C& c, bool& v) { return c.GetDither8BitInputs(HXR5_CHANNEL1, v); })},
        {"independent channel mode",
         Trip(
             true, [](C& c, bool v) { return c.SetIndependentChannelMode(v); },
             [](C& c, bool& v) { return c.GetIndependentChannelMode(v); }),
         {kQuadQuadDevice, kExtraChannelDevice}},
        // Video format, standard and rate.
        {"1080i50", Trip(
                        HXR5VideoFormat(1), [](C& c, HXR5VideoFormat v) { return c.SetVideoFormat(v); },
                        [](C& c, HXR5VideoFormat& v) { return c.GetVideoFormat(v); })},
        {"720p50", Trip(
                       HXR5VideoFormat(17), [](C& c, HXR5VideoFormat v) { return c.SetVideoFormat(v); },
                       [](C& c, HXR5VideoFormat& v) { return c.GetVideoFormat(v); })},
        {"UHDp60",
         Trip(
             HXR5VideoFormat(102), [](C& c, HXR5VideoFormat v) { return c.SetVideoFormat(v); },
             [](C& c, HXR5VideoFormat& v) { return c.GetVideoFormat(v); }),
         {kPlainDevice, kExtraChannelDevice}},
        {"UHDp60 of the second series",
         Trip(
             HXR5VideoFormat(212), [](C& c, HXR5VideoFormat v) { return c.SetVideoFormat(v); },
             [](C& c, HXR5VideoFormat& v) { return c.GetVideoFormat(v); }),
         {kQuadQuadDevice}},
        {"UHD2p60",
         Trip(
             HXR5VideoFormat(357), [](C& c, HXR5VideoFormat v) { return c.SetVideoFormat(v); },
             [](C& c, HXR5VideoFormat& v) { return c.GetVideoFormat(v); }),
         {kQuadQuadDevice}},
        {"standard", Trip(
                         HXR5_STANDARD_625, [](C& c, HXR5Standard v) { return c.SetStandard(v); },
                         [](C& c, HXR5Standard& v) { return c.GetStandard(v); })},
        {"rate code 13", Trip(
                             HXR5_FRAMERATE_1500, [](C& c, HXR5FrameRate v) { return c.SetFrameRate(v); },
                             [](C& c, HXR5FrameRate& v) { return c.GetFrameRate(v); })},
        {"link B",
         Trip(
             true, [](C& c, bool v) { return c.SetLinkBMode(v); }, [](C& c, bool& v) { return c.GetLinkBMode(v); })},
        {"progressive picture", Trip(
                                    1u, [](C& c, uint32_t v) { return c.SetProgressivePicture(v); },
                                    [](C& c, uint32_t& v) { return c.GetProgressivePicture(v); })},
        {"default video out mode", Trip(
                                       0xABCDu, [](C& c, uint32_t v) { return c.SetDefaultVideoOutMode(v); },
                                       [](C& c, uint32_t& v) { return c.GetDefaultVideoOutMode(v); })},
        {"task filter", Trip(
                            2u, [](C& c, uint32_t v) { return c.SetVReg10270(v); },
                            [](C& c, uint32_t& v) { return c.GetVReg10270(v); })},
        // Quad modes.
        {"quad squares", Trip(
                             true, [](C& c, bool v) { return c.SetQuadFrameEnable(v, HXR5_CHANNEL1); },
                             [](C& c, bool& v) { return c.GetQuadFrameEnable(v, HXR5_CHANNEL1); })},
        {"2SI",
         Trip(
             true, [](C& c, bool v) { return c.Set2SIMode(v, HXR5_CHANNEL1); },
             [](C& c, bool& v) { return c.Get2SIMode(v, HXR5_CHANNEL1); }),
         {kQuadQuadDevice, kExtraChannelDevice}},
        {"quad or 2SI", Trip(
                            true, [](C& c, bool v) { return c.SetQuadOr2SIMode(v, HXR5_CHANNEL1); },
                            [](C& c, bool& v) { return c.GetQuadOr2SIMode(v, HXR5_CHANNEL1); })},
        {"quad-quad",
         Trip(
             true, [](C& c, bool v) { return c.SetQuadQuadFrameEnable(v, HXR5_CHANNEL1); },
             [](C& c, bool& v) { return c.GetQuadQuadFrameEnable(v, HXR5_CHANNEL1); }),
         {kQuadQuadDevice}},
        {"quad-quad squares",
         Trip(
             true, [](C& c, bool v) { return c.SetQuadQuadSquaresEnable(v, HXR5_CHANNEL1); },
             [](C& c, bool& v) { return c.GetQuadQuadSquaresEnable(v, HXR5_CHANNEL1); }),
         {kQuadQuadDevice}},
        // VANC on a 525 raster.
        {"VANC taller", Trip(
                            HXR5_VANCMODE_TALLER,
                            [](C& c, HXR5VANCMode v) { return c.SetStandard(HXR5_STANDARD_525) && c.SetVANCMode(v); },
                            [](C& c, HXR5VANCMode& v) { return c.GetVANCMode(v); })},
        {"VANC shift", Trip(
                           true, [](C& c, bool v) { return c.SetVANCShiftMode(HXR5_CHANNEL2, v); },
                           [](C& c, bool& v) { return c.GetVANCShiftMode(HXR5_CHANNEL2, v); })},
        // Mixers.
        {"video limiting",
         Trip(
             HXR5_VIDEOLIMITING_LEGALBROADCAST, [](C& c, HXR5VideoLimiting v) { return c.SetVideoLimiting(v); },
             [](C& c, HXR5VideoLimiting& v) { return c.GetVideoLimiting(v); })},
        {"VANC from the foreground", Trip(
                                         true, [](C& c, bool v) { return c.SetMixerVancOutputFromForeground(1, v); },
                                         [](C& c, bool& v) { return c.GetMixerVancOutputFromForeground(1, v); })},
        {"foreground input",
         Trip(
             HXR5MIXERINPUTCONTROL_SHAPED, [](C& c, HXR5MixerInputControl v) { return c.SetMixerFGInputControl(1, v); },
             [](C& c, HXR5MixerInputControl& v) { return c.GetMixerFGInputControl(1, v); })},
        {"background input", Trip(
                                 HXR5MIXERINPUTCONTROL_UNSHAPED,
                                 [](C& c, HXR5MixerInputControl v) { return c.SetMixerBGInputControl(0, v); },
                                 [](C& c, HXR5MixerInputControl& v) { return c.GetMixerBGInputControl(0, v); })},
        {"mix mode", Trip(
                         HXR5MIXERMODE_FOREGROUND_OFF, [](C& c, HXR5MixerMode v) { return c.SetMixerMode(1, v); },
                         [](C& c, HXR5MixerMode& v) { return c.GetMixerMode(1, v); })},
        {"coefficient", Trip(
                            0x10000u, [](C& c, uint32_t v) { return c.SetMixerCoefficient(0, v); },
                            [](C& c, uint32_t& v) { return c.GetMixerCoefficient(0, v); })},
        {"foreground matte", Trip(
                                 true, [](C& c, bool v) { return c.SetMixerFGMatteEnabled(1, v); },
                                 [](C& c, bool& v) { return c.GetMixerFGMatteEnabled(1, v); })},
        {"background matte", Trip(
                                 true, [](C& c, bool v) { return c.SetMixerBGMatteEnabled(0, v); },
                                 [](C& c, bool& v) { return c.GetMixerBGMatteEnabled(0, v); })},
        {"matte", Trip(
                      HXR5MatteColor{512, 64, 512}, [](C& c, HXR5MatteColor v) { return c.SetMixerMatteColor(1, v); },
                      [](C& c, HXR5MatteColor& v) { return c.GetMixerMatteColor(1, v); })},
        {"mixer bit 14", Trip(
                             true, [](C& c, bool v) { return c.SetMixerControlBit14(0, v); },
                             [](C& c, bool& v) { return c.GetMixerControlBit14(0, v); })},
        // Reference and timing.
        {"reference", Trip(
                          HXR5_REFERENCE_INPUT2, [](C& c, HXR5ReferenceSource v) { return c.SetReference(v); },
                          [](C& c, HXR5ReferenceSource& v) { return c.GetReference(v); })},
        {"register write mode",
         Trip(
             HXR5_REGWRITE_IMMEDIATE, [](C& c, HXR5RegWriteMode v) { return c.SetRegisterWriteMode(v); },
             [](C& c, HXR5RegWriteMode& v) { return c.GetRegisterWriteMode(v); })},
        {"horizontal offset",
         Trip(
             -12,
             [](C& c, int32_t v) { return c.SetVideoFormat(HXR5VideoFormat(1)) && c.SetHorizontalTimingOffset(v); },
             [](C& c, int32_t& v) { return c.GetHorizontalTimingOffset(v); })},
        {"vertical offset",
         Trip(
             30, [](C& c, int32_t v) { return c.SetVideoFormat(HXR5VideoFormat(1)) && c.SetVerticalTimingOffset(v); },
             [](C& c, int32_t& v) { return c.GetVerticalTimingOffset(v); })},
        {"output timing", Trip(
                              0x07F01010u, [](C& c, uint32_t v) { return c.SetOutputTimingControl(v); },
                              [](C& c, uint32_t& v) { return c.GetOutputTimingControl(v); })},
        // RP188 and LTC.
        {"RP188 mode", Trip(
                           1u, [](C& c, uint32_t v) { return c.SetRP188Mode(HXR5_CHANNEL3, v); },
                           [](C& c, uint32_t& v) { return c.GetRP188Mode(HXR5_CHANNEL3, v); })},
        {"RP188 data",
         Trip(
             HXR5RP188(0x12, 0x34, 0x56), [](C& c, HXR5RP188 v) { return c.SetRP188Data(HXR5_CHANNEL2, v); },
             [](C& c, HXR5RP188& v) { return c.GetRP188Data(HXR5_CHANNEL2, v); })},
        {"RP188 filter", Trip(
                             uint16_t(0xA5), [](C& c, uint16_t v) { return c.SetRP188FilterDBB(HXR5_CHANNEL4, v); },
                             [](C& c, uint16_t& v) { return c.GetRP188FilterDBB(HXR5_CHANNEL4, v); })},
        {"RP188 bypass", Trip(
                             true, [](C& c, bool) { return c.EnableRP188Bypass(HXR5_CHANNEL1); },
                             [](C& c, bool& v) { return c.IsRP188BypassEnabled(HXR5_CHANNEL1, v); })},
        {"RP188 source", Trip(
                             HXR5_CHANNEL2, [](C& c, HXR5Channel v) { return c.SetRP188Source(HXR5_CHANNEL4, v); },
                             [](C& c, HXR5Channel& v) { return c.GetRP188Source(HXR5_CHANNEL4, v); })},
        {"LTC input", Trip(
                          true, [](C& c, bool v) { return c.SetLTCInputEnable(v); },
                          [](C& c, bool& v) { return c.GetLTCInputEnable(v); })},
        {"embedded LTC input", Trip(
                                   true, [](C& c, bool v) { return c.SetLTCEmbeddedInputEnable(v); },
                                   [](C& c, bool& v) { return c.GetLTCEmbeddedInputEnable(v); })},
        {"LTC input timing", Trip(
                                 HXR5_CHANNEL1, [](C& c, HXR5Channel v) { return c.SetLTCInputFrameTiming(1, v); },
                                 [](C& c, HXR5Channel& v) { return c.GetLTCInputFrameTiming(1, v); })},
        {"LTC output timing",
         Trip(
             HXR5_CHANNEL1,
             [](C& c, HXR5Channel v) { return c.SetIndependentChannelMode(true) && c.SetLTCOutputFrameTiming(0, v); },
             [](C& c, HXR5Channel& v) { return c.GetLTCOutputFrameTiming(0, v); }),
         {kQuadQuadDevice, kExtraChannelDevice}},
        {"LTC output into input 1",
         Trip(
             HXR5RP188(0, 0x01234567, 0x89ABCDEF), [](C& c, HXR5RP188 v) { return c.WriteAnalogLTCOutputRP188(0, v); },
             [](C& c, HXR5RP188& v) { return c.ReadAnalogLTCInputRP188(0, v); })},
        // Geometry, format and frame size.
        {"geometry", Trip(
                         HXR5_FG_720x486, [](C& c, HXR5FrameGeometry v) { return c.SetFrameGeometry(v); },
                         [](C& c, HXR5FrameGeometry& v) { return c.GetFrameGeometry(v); })},
        {"format", Trip(
                       HXR5_FBF_10BIT_ARGB,
                       [](C& c, HXR5FrameBufferFormat v) { return c.SetFrameBufferFormat(HXR5_CHANNEL2, v); },
                       [](C& c, HXR5FrameBufferFormat& v) { return c.GetFrameBufferFormat(HXR5_CHANNEL2, v); })},
        {"frame size code",
         Trip(
             HXR5_FRAMESIZE_16MB, [](C& c, HXR5FrameSize v) { return c.SetFrameSizeCode(HXR5_CHANNEL1, v); },
             [](C& c, HXR5FrameSize& v) { return c.GetFrameSize(HXR5_CHANNEL1, v); })},
        {"frame size", Trip(
                           HXR5_FRAMESIZE_8MB, [](C& c, HXR5FrameSize v) { return c.SetFrameSize(v); },
                           [](C& c, HXR5FrameSize& v) { return c.GetFrameSize(HXR5_CHANNEL1, v); })},
    };
    // Declared outside the loops so that the same set of simulated cards serves all the rows;
    // Reset prepares the right one before each check.
    CHXR5ConfigCards cards;
    // An empty device list selects kProfiles: the "mode" row runs three times, "UHDp60" twice and
    // "quad-quad" once. Both arms of the conditional are constant vectors that outlive the inner
    // loop, so iterating over the result is sound.
    for (const RoundTrip& trip : trips)
        for (const char* device : trip.devices.empty() ? kProfiles : trip.devices) {
            // The assertions sit inside Trip and report the same source lines whichever row fails,
            // so this trace is what tells the rows apart. Its scope is one pass of the inner loop,
            // and the text goes away before the next device.
            SCOPED_TRACE(std::string(trip.what) + " on " + device);
            // Each check gets its card through Reset, because the rows set overlapping state: the
            // format, standard, rate and geometry rows all act on the video setup, and a value
            // left by one could hide a failure of the next.
            trip.check(*cards.Reset(device).card);
        }
}

// The setters report false when the card refuses one of their writes;
// a multi-step setter keeps the steps it has done, and the format setter
// carries out the rest of its steps.
TEST(CardConfigTest, ARefusedWriteFailsTheSetter) {
    // One refused write and what must remain after it. Exactly one register is refused per case,
    // so a multi-step setter shows by the registers it leaves how far it got and whether it went
    // on.
    struct Case {
        // Names the case in the trace. Two cases of one setter add which step is refused, as the
        // two for RP188 data do.
        const char* what;
        // Chosen per case, since the same setter touches different registers on different
        // profiles: format 17 with the timing register refused runs on the quad-quad card, where
        // outputs 2 to 4 have timing registers of their own to check.
        const char* device;
        // Register values in place before the fault is added. They matter where the operation has
        // to change something to be seen, as in clearing 0x80 from the channel control registers.
        std::vector<HXR5RegisterValue> before;
        uint32_t refused;  // the register whose writes fail
        // Must return false in each case. It gets the open card alone, so whatever it depends on
        // has to come from the seeded registers.
        std::function<bool(C&)> operation;
        // Holds only the registers whose contents the operation changes. The enable case seeds
        // three control registers and lists two of them, because the refused one keeps its 0x80.
        // An empty list says that the refusal leaves nothing behind.
        std::vector<HXR5RegisterValue> after;  // what the other steps left
    };
    // The cases pin down two behaviours. Some setters stop at the first refusal: RP188 data goes
    // out as DBB, low word, high word, so refusing the high word leaves 0x12 and 0x34, and
    // refusing the low word leaves 0x12 alone. The write mode likewise reaches the first two
    // control registers and not the fourth. Others go on: the video format setter still sets rate,
    // progressive flag and timing after its own register is refused. Changing the order of writes
    // in a setter, or returning early from one that goes on, breaks the expected lists.
    const Case cases[] = {
        // The video format's own register is refused: standard, geometry,
        // rate, progressive flag and timing are set all the same.
        {"video format",
         kPlainDevice,
         {{kRegOutputTimingControl, 0x07F01010}},
         kVRegVideoFormatCh1,
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(17)); },
         {{kRegGlobalControl, 0x400088}, {kVRegProgressivePicture, 1}, {kRegOutputTimingControl, 0x08001000}}},
        // The timing of outputs 2-4 is set before the refused main register.
        {"video format, timing refused",
         kQuadQuadDevice,
         {},
         kRegOutputTimingControl,
         [](C& c) { return c.SetVideoFormat(HXR5VideoFormat(17)); },
         HXR5Join(HXR5ControlCopies(0x400088, 17), {{kRegGlobalControl, 0x400088},
                                                    {kVRegProgressivePicture, 1},
                                                    {kRegOutputTimingControlch2, 0x08001000},
                                                    {kRegOutputTimingControlch3, 0x08001000},
                                                    {kRegOutputTimingControlch4, 0x08001000}})},
        {"frame rate",
         kExtraChannelDevice,
         {},
         kRegGlobalControl,
         [](C& c) { return c.SetFrameRate(HXR5_FRAMERATE_1500); },
         {}},
        {"RP188 data: the high word",
         kQuadQuadDevice,
         {},
         kRegRP188InOut2Bits32_63,
         [](C& c) { return c.SetRP188Data(HXR5_CHANNEL2, HXR5RP188(0x12, 0x34, 0x56)); },
         {{kRegRP188InOut2DBB, 0x12}, {kRegRP188InOut2Bits0_31, 0x34}}},
        {"RP188 data: the low word",
         kPlainDevice,
         {},
         kRegRP188InOut2Bits0_31,
         [](C& c) { return c.SetRP188Data(HXR5_CHANNEL2, HXR5RP188(0x12, 0x34, 0x56)); },
         {{kRegRP188InOut2DBB, 0x12}}},
        {"LTC output: the high word",
         kExtraChannelDevice,
         {},
         kRegLTCAnalogBits32_63,
         [](C& c) { return c.WriteAnalogLTCOutputRP188(0, HXR5RP188(0, 0x34, 0x56)); },
         {{kRegLTCAnalogBits0_31, 0x34}}},
        {"LTC input enable",
         kQuadQuadDevice,
         {},
         kRegFS1ReferenceSelect,
         [](C& c) { return c.SetLTCInputEnable(true); },
         {}},
        {"enable channels 1-3",
         kPlainDevice,
         {{kRegCh1Control, 0x80}, {kRegCh2Control, 0x80}, {kRegCh3Control, 0x80}},
         kRegCh2Control,
         [](C& c) {
             // The refusal for channel 2 does not end the loop over the channels: channel 3 is
             // still enabled, its 0x80 becoming 0, while channel 2 keeps its value. The result is
             // false although two of the three succeeded, so a caller cannot take false to mean
             // that nothing changed.
             return c.EnableChannels({HXR5_CHANNEL1, HXR5_CHANNEL2, HXR5_CHANNEL3});
         },
         {{kRegCh1Control, 0}, {kRegCh3Control, 0}}},
        {"copy global controls",
         kQuadQuadDevice,
         {{kRegGlobalControl, 0x19D}, {kVRegVideoFormatCh1, 33}},
         kRegGlobalControlCh3,
         [](C& c) { return c.CopyGlobalControls(HXR5_CHANNEL1, HXR5_CHANNEL2, HXR5_CHANNEL4); },
         {{kRegGlobalControlCh2, 0x19D}, {kVRegVideoFormatCh1 + 1, 33}, {kVRegVideoFormatCh1 + 2, 33}}},
        {"quad squares",
         kPlainDevice,
         {{kRegGlobalControl, 0x201}},
         kRegGlobalControl2,
         [](C& c) { return c.SetQuadFrameEnable(true, HXR5_CHANNEL1); },
         {}},
        {"quad-quad",
         kQuadQuadDevice,
         {},
         kRegGlobalControl3,
         [](C& c) { return c.SetQuadQuadFrameEnable(true, HXR5_CHANNEL1); },
         {{kRegGlobalControl, 0x1000000},
          {kRegGlobalControlCh2, 0x1000000},
          {kRegGlobalControlCh3, 0x1000000},
          {kRegGlobalControlCh4, 0x1000000}}},
        // The bank bit names the second bank of codes: without it the
        // reference would be another one.
        {"reference bank",
         kEightChannelDevice,
         {},
         kRegGlobalControl2,
         [](C& c) { return c.SetReference(HXR5_REFERENCE_INPUT6); },
         {{kRegGlobalControl, 0x400}}},
        {"write mode of every frame store",
         kEightChannelDevice,
         {},
         kRegGlobalControlCh3,
         [](C& c) { return c.SetRegisterWriteMode(HXR5_REGWRITE_IMMEDIATE); },
         {{kRegGlobalControl, 0x200000}, {kRegGlobalControlCh2, 0x200000}}},
        {"horizontal offset",
         kPlainDevice,
         {{kRegGlobalControl, 0x5}, {kRegOutputTimingControl, 0x08001000}},
         kRegOutputTimingControl,
         [](C& c) { return c.SetHorizontalTimingOffset(100); },
         {}},
        {"frame size",
         kQuadQuadDevice,
         {},
         kRegCh1Control,
         [](C& c) { return c.SetFrameSize(HXR5_FRAMESIZE_4MB); },
         {}},
        {"VANC shift",
         kExtraChannelDevice,
         {},
         kRegCh4Control,
         [](C& c) { return c.SetVANCShiftMode(HXR5_CHANNEL4, true); },
         {}},
        {"mixer mode",
         kPlainDevice,
         {},
         kRegVidProc2Control,
         [](C& c) { return c.SetMixerMode(1, HXR5MIXERMODE_SPLIT); },
         {}},
        {"progressive picture",
         kQuadQuadDevice,
         {},
         kVRegProgressivePicture,
         [](C& c) { return c.SetProgressivePicture(1); },
         {}},
    };
    // Shared by all the cases. Several of them use the same device, so each must begin with Reset
    // and not count on what an earlier case left.
    CHXR5ConfigCards cards;
    // The cases run in table order but do not build on one another, so one can be added, moved or
    // removed on its own.
    for (const Case& c : cases) {
        // The operation and the register comparison have the same source lines for all the cases,
        // so a failure is traced to its case by this text.
        SCOPED_TRACE(std::string(c.what) + " on " + c.device);
        // The seeding comes before the fault. The enable case seeds kRegCh2Control, the very
        // register it then refuses, and a fault already in place could get in the way of that.
        CHXR5SimulatedCard& sim = cards.Reset(c.device, c.before);
        // Worked out from the seeded card before the operation runs. Done afterwards, registers
        // the operation had changed by mistake could slip into the expectation and go unnoticed.
        const std::map<uint32_t, uint32_t> expected = HXR5ExpectedConfigRegisters(sim, c.after);
        // A return of 0 means that the fault was accepted. This is an ASSERT because without the
        // fault the operation would succeed and the two checks below would fail for the wrong
        // reason. The loop never removes the fault itself; the next case relies on Reset for a
        // card that takes its writes.
        ASSERT_EQ(sim.sim->AddFault(kHXR5SimFaultRegisterWrite, c.refused, EIO, 0), 0u);
        // EXPECT and not ASSERT, so the registers are compared even when the setter wrongly
        // reports success; that comparison then shows what it did.
        EXPECT_FALSE(c.operation(*sim.card));
        // Checks the steps that were carried out and also that no other configuration register
        // moved, which the return value alone cannot tell.
        HXR5ExpectConfigRegisters(sim, expected);
    }
}

// Bits the card does not keep: the write is taken, and the setters that
// depend on the bit reading back as set fail.
TEST(CardConfigTest, ABitThatDoesNotStick) {
    // Unlike the refused writes above, the writes here succeed and the bit just stays as it was. A
    // setter notices this only by reading the register again, so the two blocks show which setters
    // do so.
    CHXR5ConfigCards cards;
    {
        // A profile on which independent channel mode works, as its round trip above shows, so the
        // failure below comes from the held bit and not from a missing capability.
        CHXR5SimulatedCard& sim = cards.Reset(kQuadQuadDevice);
        // Holds bit 16, the one that independent channel mode depends on, at its value after
        // Reset. It has to be held before the setter runs, or the mode would already be on.
        ASSERT_TRUE(HXR5SimHoldBits(*sim.sim, kRegGlobalControl2, 1u << 16));
        // This setter reports whether the write was accepted and does not read the bit back, so
        // true does not prove that the mode is on. Code that needs the mode has to ask the card,
        // as the next call does.
        EXPECT_TRUE(sim.card->SetIndependentChannelMode(true)) << "the card took the write";
        // The LTC timing setter checks the mode on the card and does not trust the earlier
        // success. The round trip row for the same setter turns the mode on first and passes.
        EXPECT_FALSE(sim.card->SetLTCOutputFrameTiming(0, HXR5_CHANNEL2)) << "independent channel mode is off";
        // The refusal must leave no part of the timing selection in the register.
        EXPECT_EQ(sim.Get(kRegLTCStatusControl), 0u);
    }
    {
        // The override bit: the frame figures cannot come from it.
        CHXR5SimulatedCard& sim = cards.Reset(kExtraChannelDevice);
        // A control run without the held bit: the override works on this profile, so the false
        // further down can be put down to the bit alone.
        ASSERT_TRUE(sim.card->SetFrameSize(HXR5_FRAMESIZE_4MB)) << "the override of this device";
        // Undoes the override just made; otherwise bit 29 would be held in its set state and the
        // setter would find what it looks for. The result is dropped and sim used further, which
        // counts on Reset handing out the same object again for the same device.
        cards.Reset(kExtraChannelDevice);
        // Bit 29 is 0x20000000 in the channel 1 control register. It is held clear here, since the
        // reset came first.
        ASSERT_TRUE(HXR5SimHoldBits(*sim.sim, kRegCh1Control, 1u << 29));
        // Read before the attempt, as the figure that must still hold after it.
        const uint32_t size = sim.card->GetFrameBufferSize();
        // The write is taken, so false can only come from the setter finding the override bit
        // still clear when it reads it back.
        EXPECT_FALSE(sim.card->SetFrameSize(HXR5_FRAMESIZE_2MB));
        // The 2 MB size is used because its code is 0: with the override bit held, the whole
        // register must stay 0. A size with another code would leave bits of its own behind.
        EXPECT_EQ(sim.Get(kRegCh1Control), 0u) << "the code is 0 and the override did not stick";
        // With the override not in force, the size must still come from where it came before, so
        // the failed call does not change how the frames are laid out.
        EXPECT_EQ(sim.card->GetFrameBufferSize(), size);
    }
}

}  // namespace
