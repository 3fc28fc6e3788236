// Which register belongs to which channel, mixer or port of the card: the
// per-channel register lists (indexed by channel 0..7, four entries for the
// mixers, two for the UARTs) and the fields that lie in different registers
// or bits for different channels. Constant data for any thread.
#pragma once

#include <array>
#include <cstdint>
#include <set>

#include "hxr5_channel_types.h"
#include "hxr5_register_names.h"

// An ordered set of channels; operations on a set visit it in ascending order.
typedef std::set<HXR5Channel> HXR5ChannelSet;

// One bit-field of one register: a read gives (value & mask) >> shift.
struct HXR5RegisterField {
    // The same register can serve several channels, as kRegGlobalControl2 does for channels 3-8
    // below, so a write has to keep the bits outside the mask.
    uint32_t registerNumber;
    // Selects the bits where they sit in the register, before the shift, so a new value is shifted
    // left first and then masked.
    uint32_t mask;
    // Equals the number of zero bits below the mask. With mask 0x2000 and shift 13, a register
    // value of 0x6000 gives 0x2000 >> 13 = 1; a smaller shift would return a scaled value.
    uint32_t shift;
};

// Indexed by HXR5Channel. HXR5_CHANNEL_INVALID is 8, one past the end, and operator[] does not
// check, so test the channel before indexing. An initializer with fewer than eight entries still
// compiles and leaves the rest as register number 0.
typedef std::array<uint32_t, 8> HXR5ChannelRegisters;

// Channel 1's entry is also the register that holds the link B and RP188 output bits of channels 1
// and 2 in the field tables below, so writing it as a whole for channel 1 would disturb channel 2.
constexpr HXR5ChannelRegisters kGlobalControlRegisters = {
    kRegGlobalControl,    kRegGlobalControlCh2, kRegGlobalControlCh3, kRegGlobalControlCh4,
    kRegGlobalControlCh5, kRegGlobalControlCh6, kRegGlobalControlCh7, kRegGlobalControlCh8};
constexpr HXR5ChannelRegisters kChannelControlRegisters = {kRegCh1Control, kRegCh2Control, kRegCh3Control,
                                                           kRegCh4Control, kRegCh5Control, kRegCh6Control,
                                                           kRegCh7Control, kRegCh8Control};
constexpr HXR5ChannelRegisters kOutputFrameRegisters = {kRegCh1OutputFrame, kRegCh2OutputFrame, kRegCh3OutputFrame,
                                                        kRegCh4OutputFrame, kRegCh5OutputFrame, kRegCh6OutputFrame,
                                                        kRegCh7OutputFrame, kRegCh8OutputFrame};
constexpr HXR5ChannelRegisters kInputFrameRegisters = {kRegCh1InputFrame, kRegCh2InputFrame, kRegCh3InputFrame,
                                                       kRegCh4InputFrame, kRegCh5InputFrame, kRegCh6InputFrame,
                                                       kRegCh7InputFrame, kRegCh8InputFrame};
constexpr HXR5ChannelRegisters kPCIAccessFrameRegisters = {
    kRegCh1PCIAccessFrame, kRegCh2PCIAccessFrame, kRegCh3PCIAccessFrame, kRegCh4PCIAccessFrame,
    kRegCh5PCIAccessFrame, kRegCh6PCIAccessFrame, kRegCh7PCIAccessFrame, kRegCh8PCIAccessFrame};
// Indexed from 0 by SDI output, not by HXR5OutputDestination: HXR5_OUTPUTDEST_SDI1 is 2 and would
// pick the third output's register.
constexpr HXR5ChannelRegisters kSDIOutControlRegisters = {kRegSDIOut1Control, kRegSDIOut2Control, kRegSDIOut3Control,
                                                          kRegSDIOut4Control, kRegSDIOut5Control, kRegSDIOut6Control,
                                                          kRegSDIOut7Control, kRegSDIOut8Control};
constexpr HXR5ChannelRegisters kOutputTimingRegisters = {
    kRegOutputTimingControl,    kRegOutputTimingControlch2, kRegOutputTimingControlch3, kRegOutputTimingControlch4,
    kRegOutputTimingControlch5, kRegOutputTimingControlch6, kRegOutputTimingControlch7, kRegOutputTimingControlch8};
constexpr HXR5ChannelRegisters kRP188DBBRegisters = {kRegRP188InOut1DBB, kRegRP188InOut2DBB, kRegRP188InOut3DBB,
                                                     kRegRP188InOut4DBB, kRegRP188InOut5DBB, kRegRP188InOut6DBB,
                                                     kRegRP188InOut7DBB, kRegRP188InOut8DBB};
// The low half of a 64-bit value. The same index in kRP188High32Registers gives the upper half, so
// both lists must keep the same channel order.
constexpr HXR5ChannelRegisters kRP188Low32Registers = {
    kRegRP188InOut1Bits0_31, kRegRP188InOut2Bits0_31, kRegRP188InOut3Bits0_31, kRegRP188InOut4Bits0_31,
    kRegRP188InOut5Bits0_31, kRegRP188InOut6Bits0_31, kRegRP188InOut7Bits0_31, kRegRP188InOut8Bits0_31};
constexpr HXR5ChannelRegisters kRP188High32Registers = {
    kRegRP188InOut1Bits32_63, kRegRP188InOut2Bits32_63, kRegRP188InOut3Bits32_63, kRegRP188InOut4Bits32_63,
    kRegRP188InOut5Bits32_63, kRegRP188InOut6Bits32_63, kRegRP188InOut7Bits32_63, kRegRP188InOut8Bits32_63};
// The first register of each SDI input's block of eight, and its error counts.
constexpr HXR5ChannelRegisters kSDIInputErrorRegisters = {2048, 2056, 2064, 2072, 2080, 2088, 2096, 2104};
// Each entry is the input's block start plus one. For SDI input 3, HXR5_INPUTSOURCE_SDI3 -
// HXR5_INPUTSOURCE_SDI1 = 7 - 5 = 2, which gives block 2064 and count register 2065.
constexpr HXR5ChannelRegisters kSDIInputErrorCountRegisters = {2049, 2057, 2065, 2073, 2081, 2089, 2097, 2105};

// Indexed by mixer 0..3, as are the two lists that follow; a channel index of 4..7 would read past
// the end.
constexpr std::array<uint32_t, 4> kVideoProcessingRegisters = {kRegVidProc1Control, kRegVidProc2Control,
                                                               kRegVidProc3Control, kRegVidProc4Control};
constexpr std::array<uint32_t, 4> kMixerCoefficientRegisters = {kRegMixer1Coefficient, kRegMixer2Coefficient,
                                                                kRegMixer3Coefficient, kRegMixer4Coefficient};
constexpr std::array<uint32_t, 4> kFlatMatteRegisters = {kRegFlatMatteValue, kRegFlatMatte2Value, kRegFlatMatte3Value,
                                                         kRegFlatMatte4Value};
constexpr std::array<uint32_t, 2> kUARTControlRegisters = {kRegRS422Control, kRegRS4222Control};

// Fields in kRegGlobalControl (channels 1-2) or kRegGlobalControl2 (3-8).
constexpr std::array<HXR5RegisterField, 8> kLinkBModeFields = {{
    {kRegGlobalControl, 0x8000, 15},
    {kRegGlobalControl, 0x8000, 15},
    {kRegGlobalControl2, 0x2000, 13},
    {kRegGlobalControl2, 0x2000, 13},
    {kRegGlobalControl2, 0x4000, 14},
    {kRegGlobalControl2, 0x4000, 14},
    {kRegGlobalControl2, 0x8000, 15},
    {kRegGlobalControl2, 0x8000, 15},
}};
// Here each channel has a bit of its own, while in kLinkBModeFields two neighbouring channels
// share one. The bit does not follow from the channel number: channels 3-6 use bits 28-31, but
// channels 7 and 8 use 26 and 27. Channels 1 and 3 have the same mask in different registers, so
// take register and mask from the same entry.
constexpr std::array<HXR5RegisterField, 8> kRP188OutputEnableFields = {{
    {kRegGlobalControl, 0x10000000, 28},
    {kRegGlobalControl, 0x20000000, 29},
    {kRegGlobalControl2, 0x10000000, 28},
    {kRegGlobalControl2, 0x20000000, 29},
    {kRegGlobalControl2, 0x40000000, 30},
    {kRegGlobalControl2, 0x80000000, 31},
    {kRegGlobalControl2, 0x04000000, 26},
    {kRegGlobalControl2, 0x08000000, 27},
}};

// The 2-bit code of an RP188 source channel 1..8 (index 0..7).
constexpr std::array<uint32_t, 8> kRP188SourceCodes = {0, 2, 1, 3, 0, 2, 1, 3};
