// Channel, reference, time-code, mixer, register-write and ancillary-region
// enumerations with their to-text functions, the codes of inputs, outputs and
// streaming endpoints, and the conversions between them. Everything here is
// pure and thread-safe; a value without a text gives an empty string.
#pragma once

#include <cstdint>
#include <string>

// The card's video channels 1..8 as 0..7.
enum HXR5Channel : uint32_t {
    HXR5_CHANNEL1 = 0,
    HXR5_CHANNEL2 = 1,
    HXR5_CHANNEL3 = 2,
    HXR5_CHANNEL4 = 3,
    HXR5_CHANNEL5 = 4,
    HXR5_CHANNEL6 = 5,
    HXR5_CHANNEL7 = 6,
    HXR5_CHANNEL8 = 7,
    HXR5_CHANNEL_INVALID = 8,
};

// Timing reference of the outputs. SDI inputs 3..8 are 6..11, HDMI inputs 2..4
// are 16..18; HXR5_REFERENCE_INVALID has no text.
enum HXR5ReferenceSource : uint32_t {
    HXR5_REFERENCE_EXTERNAL = 0,
    HXR5_REFERENCE_INPUT1 = 1,
    HXR5_REFERENCE_INPUT2 = 2,
    HXR5_REFERENCE_FREERUN = 3,
    HXR5_REFERENCE_ANALOG_INPUT1 = 4,
    HXR5_REFERENCE_HDMI_INPUT1 = 5,
    HXR5_REFERENCE_INPUT3 = 6,
    HXR5_REFERENCE_INPUT4 = 7,
    HXR5_REFERENCE_INPUT5 = 8,
    HXR5_REFERENCE_INPUT6 = 9,
    HXR5_REFERENCE_INPUT7 = 10,
    HXR5_REFERENCE_INPUT8 = 11,
    HXR5_REFERENCE_SFP1_PTP = 12,
    HXR5_REFERENCE_SFP1_PCR = 13,
    HXR5_REFERENCE_SFP2_PTP = 14,
    HXR5_REFERENCE_SFP2_PCR = 15,
    HXR5_REFERENCE_HDMI_INPUT2 = 16,
    HXR5_REFERENCE_HDMI_INPUT3 = 17,
    HXR5_REFERENCE_HDMI_INPUT4 = 18,
    HXR5_REFERENCE_INVALID = 19,
};

// A source of time code: the default, then the VITC, LTC and second VITC of
// each SDI input and the two analog LTC inputs.
enum HXR5TCIndex : uint32_t {
    HXR5_TCINDEX_DEFAULT = 0,
    HXR5_TCINDEX_SDI1 = 1,
    HXR5_TCINDEX_SDI2 = 2,
    HXR5_TCINDEX_SDI3 = 3,
    HXR5_TCINDEX_SDI4 = 4,
    HXR5_TCINDEX_SDI1_LTC = 5,
    HXR5_TCINDEX_SDI2_LTC = 6,
    HXR5_TCINDEX_LTC1 = 7,
    HXR5_TCINDEX_LTC2 = 8,
    HXR5_TCINDEX_SDI5 = 9,
    HXR5_TCINDEX_SDI6 = 10,
    HXR5_TCINDEX_SDI7 = 11,
    HXR5_TCINDEX_SDI8 = 12,
    HXR5_TCINDEX_SDI3_LTC = 13,
    HXR5_TCINDEX_SDI4_LTC = 14,
    HXR5_TCINDEX_SDI5_LTC = 15,
    HXR5_TCINDEX_SDI6_LTC = 16,
    HXR5_TCINDEX_SDI7_LTC = 17,
    HXR5_TCINDEX_SDI8_LTC = 18,
    HXR5_TCINDEX_SDI1_2 = 19,
    HXR5_TCINDEX_SDI2_2 = 20,
    HXR5_TCINDEX_SDI3_2 = 21,
    HXR5_TCINDEX_SDI4_2 = 22,
    HXR5_TCINDEX_SDI5_2 = 23,
    HXR5_TCINDEX_SDI6_2 = 24,
    HXR5_TCINDEX_SDI7_2 = 25,
    HXR5_TCINDEX_SDI8_2 = 26,
    HXR5_TCINDEX_INVALID = 27,
};

// Mixer mode.
enum HXR5MixerMode : uint32_t {
    HXR5MIXERMODE_FOREGROUND_ON = 0,
    HXR5MIXERMODE_MIX = 1,
    HXR5MIXERMODE_SPLIT = 2,
    HXR5MIXERMODE_FOREGROUND_OFF = 3,
    HXR5MIXERMODE_INVALID = 4,
};

// Mixer input control.
enum HXR5MixerInputControl : uint32_t {
    HXR5MIXERINPUTCONTROL_FULLRASTER = 0,
    HXR5MIXERINPUTCONTROL_SHAPED = 1,
    HXR5MIXERINPUTCONTROL_UNSHAPED = 2,
    HXR5MIXERINPUTCONTROL_INVALID = 3,
};

// When a register write takes effect.
enum HXR5RegWriteMode : uint32_t {
    HXR5_REGWRITE_SYNCTOFIELD = 0,
    HXR5_REGWRITE_SYNCTOFRAME = 1,
    HXR5_REGWRITE_IMMEDIATE = 2,
};

// What a frame store does with its frames.
enum HXR5Mode : uint32_t {
    HXR5_MODE_DISPLAY = 0,  // plays frames out
    HXR5_MODE_CAPTURE = 1,  // records frames
    HXR5_MODE_INVALID = 2,
};

// Ancillary-data region; 4..65534 have no text.
enum HXR5AncRegion : uint32_t {
    HXR5_AncRgn_Field1 = 0,
    HXR5_AncRgn_Field2 = 1,
    HXR5_AncRgn_MonField1 = 2,
    HXR5_AncRgn_MonField2 = 3,
    HXR5_AncRgn_All = 0xFFFF,
};

// An input of the card, as the supported-value sets number them.
enum HXR5InputSource : uint32_t {
    HXR5_INPUTSOURCE_ANALOG1 = 0,
    HXR5_INPUTSOURCE_HDMI1 = 1,
    HXR5_INPUTSOURCE_HDMI2 = 2,
    HXR5_INPUTSOURCE_HDMI3 = 3,
    HXR5_INPUTSOURCE_HDMI4 = 4,
    HXR5_INPUTSOURCE_SDI1 = 5,
    HXR5_INPUTSOURCE_SDI2 = 6,
    HXR5_INPUTSOURCE_SDI3 = 7,
    HXR5_INPUTSOURCE_SDI4 = 8,
    HXR5_INPUTSOURCE_SDI5 = 9,
    HXR5_INPUTSOURCE_SDI6 = 10,
    HXR5_INPUTSOURCE_SDI7 = 11,
    HXR5_INPUTSOURCE_SDI8 = 12,
    HXR5_INPUTSOURCE_INVALID = 13,  // and every larger value
};

// An output of the card.
enum HXR5OutputDestination : uint32_t {
    HXR5_OUTPUTDEST_ANALOG = 0,
    HXR5_OUTPUTDEST_HDMI = 1,
    HXR5_OUTPUTDEST_SDI1 = 2,
    HXR5_OUTPUTDEST_SDI2 = 3,
    HXR5_OUTPUTDEST_SDI3 = 4,
    HXR5_OUTPUTDEST_SDI4 = 5,
    HXR5_OUTPUTDEST_SDI5 = 6,
    HXR5_OUTPUTDEST_SDI6 = 7,
    HXR5_OUTPUTDEST_SDI7 = 8,
    HXR5_OUTPUTDEST_SDI8 = 9,
    HXR5_OUTPUTDEST_INVALID = 10,  // and every larger value
};

// The kind of an input.
enum HXR5InputKind : uint32_t {
    HXR5_INPUTKIND_SDI = 0,
    HXR5_INPUTKIND_ANALOG = 2,
    HXR5_INPUTKIND_HDMI = 3,
    HXR5_INPUTKIND_NONE = 5,
};

// A channel's streaming endpoint as the AutoCirculate interface numbers them;
// 4 and 5 are not endpoints of a channel.
enum HXR5Crosspoint : uint32_t {
    HXR5CROSSPOINT_CHANNEL1 = 0,
    HXR5CROSSPOINT_CHANNEL2 = 1,
    HXR5CROSSPOINT_INPUT1 = 2,
    HXR5CROSSPOINT_INPUT2 = 3,
    HXR5CROSSPOINT_CHANNEL3 = 6,
    HXR5CROSSPOINT_CHANNEL4 = 7,
    HXR5CROSSPOINT_INPUT3 = 8,
    HXR5CROSSPOINT_INPUT4 = 9,
    HXR5CROSSPOINT_CHANNEL5 = 10,
    HXR5CROSSPOINT_CHANNEL6 = 11,
    HXR5CROSSPOINT_CHANNEL7 = 12,
    HXR5CROSSPOINT_CHANNEL8 = 13,
    HXR5CROSSPOINT_INPUT5 = 14,
    HXR5CROSSPOINT_INPUT6 = 15,
    HXR5CROSSPOINT_INPUT7 = 16,
    HXR5CROSSPOINT_INPUT8 = 17,
    HXR5CROSSPOINT_INVALID = 18,
};

// With forDisplay the display text ("Ch1"), else the enumerator name.

std::string HXR5ChannelToString(HXR5Channel value, bool forDisplay);

std::string HXR5ReferenceSourceToString(HXR5ReferenceSource value, bool forDisplay);

std::string HXR5TCIndexToString(HXR5TCIndex value, bool forDisplay);

std::string HXR5MixerModeToString(HXR5MixerMode value, bool forDisplay);

std::string HXR5MixerInputControlToString(HXR5MixerInputControl value, bool forDisplay);

std::string HXR5RegWriteModeToString(HXR5RegWriteMode value, bool forDisplay);

std::string HXR5AncRegionToString(HXR5AncRegion value, bool forDisplay);

// Conversions; every value outside the channels or sources maps to the
// invalid value of the result (arguments are compared as unsigned numbers).
HXR5Crosspoint HXR5ChannelToInputCrosspoint(HXR5Channel channel);
HXR5Crosspoint HXR5ChannelToOutputCrosspoint(HXR5Channel channel);
// The channel's embedded LTC when isLTC (which wins), else its second VITC
// when isVITC2, else its VITC.
HXR5TCIndex HXR5ChannelToTimeCodeIndex(HXR5Channel channel, bool isLTC, bool isVITC2);
HXR5InputKind HXR5InputSourceToInputKind(HXR5InputSource source);
HXR5ReferenceSource HXR5InputSourceToReferenceSource(HXR5InputSource source);
// Analog, HDMI and SDI output 1 belong to channel 1, SDI output n to channel n.
HXR5Channel HXR5OutputDestinationToChannel(HXR5OutputDestination destination);
