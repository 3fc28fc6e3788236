// The registers of the card's audio systems 0..7 and the fields of their
// control and source-select registers, shared by the buffer, format, routing
// and start/stop operations of the card. Constant data for any thread.
#pragma once

#include <array>
#include <cstdint>

#include "hxr5_audio_types.h"
#include "hxr5_register_names.h"

struct HXR5AudioSystemRegisters {
    uint32_t control;
    uint32_t sourceSelect;
    uint32_t inputLastAddress;
    uint32_t outputLastAddress;
    uint32_t delay;
    // The register that says which channel pairs the input carries, and the
    // shift of this system's byte in it (bit i of the byte: pair i present).
    uint32_t detect;
    uint32_t detectShift;
};

constexpr uint32_t kHXR5AudioSystemCount = 8;

constexpr std::array<HXR5AudioSystemRegisters, kHXR5AudioSystemCount> kAudioSystemRegisters = {{
    {kRegAud1Control, kRegAud1SourceSelect, kRegAud1InputLastAddr, kRegAud1OutputLastAddr, kRegAud1Delay,
     kRegAud1Detect, 0},
    {kRegAud2Control, kRegAud2SourceSelect, kRegAud2InputLastAddr, kRegAud2OutputLastAddr, kRegAud2Delay,
     kRegAud1Detect, 8},
    {kRegAud3Control, kRegAud3SourceSelect, kRegAud3InputLastAddr, kRegAud3OutputLastAddr, kRegAud3Delay,
     kRegAudDetect2, 0},
    {kRegAud4Control, kRegAud4SourceSelect, kRegAud4InputLastAddr, kRegAud4OutputLastAddr, kRegAud4Delay,
     kRegAudDetect2, 8},
    {kRegAud5Control, kRegAud5SourceSelect, kRegAud5InputLastAddr, kRegAud5OutputLastAddr, kRegAud5Delay,
     kRegAudioDetect5678, 0},
    {kRegAud6Control, kRegAud6SourceSelect, kRegAud6InputLastAddr, kRegAud6OutputLastAddr, kRegAud6Delay,
     kRegAudioDetect5678, 8},
    {kRegAud7Control, kRegAud7SourceSelect, kRegAud7InputLastAddr, kRegAud7OutputLastAddr, kRegAud7Delay,
     kRegAudioDetect5678, 16},
    {kRegAud8Control, kRegAud8SourceSelect, kRegAud8InputLastAddr, kRegAud8OutputLastAddr, kRegAud8Delay,
     kRegAudioDetect5678, 24},
}};

// Bits of an audio system's control register.
constexpr uint32_t kAudioControlCaptureEnableBit = 0;
constexpr uint32_t kAudioControlBit2 = 2;
constexpr uint32_t kAudioControlLoopbackBit = 3;
constexpr uint32_t kAudioControlInputResetBit = 8;   // 1 holds the input side stopped
constexpr uint32_t kAudioControlOutputResetBit = 9;  // 1 holds the output side stopped
constexpr uint32_t kAudioControlInputStartAtVBIBit = 10;
constexpr uint32_t kAudioControlOutputPauseBit = 11;
constexpr uint32_t kAudioControlEmbedderOddDisableBit = 13;  // SDI output 2k+1 of system 2k
constexpr uint32_t kAudioControlOutputStartAtVBIBit = 14;
constexpr uint32_t kAudioControlEmbedderEvenDisableBit = 15;  // SDI output 2k+2 of system 2k
constexpr uint32_t kAudioControl8ChannelBit = 16;             // with bit 20 clear; clear: 6 channels
constexpr uint32_t kAudioControl96kBit = 18;
constexpr uint32_t kAudioControlAESConverterDisableBit = 19;
constexpr uint32_t kAudioControl16ChannelBit = 20;
constexpr uint32_t kAudioControlSlaveMode64Bit = 23;
constexpr uint32_t kAudioControlAnalogLevelMask = 0x60000000;  // kRegAud1Control only
constexpr uint32_t kAudioControlAnalogLevelShift = 29;
constexpr uint32_t kAudioControlBufferSizeBit = 31;  // 1: 4 MiB, 0: 1 MiB

// Fields of an audio system's source-select register.
constexpr uint32_t kAudioSourceCodeMask = 0xFFFF;  // written whole; the code is bits 0-3
constexpr uint32_t kAudioSourceEmbeddedLowBit = 16;
constexpr uint32_t kAudioSourcePCMDisabledBit = 17;
constexpr uint32_t kAudioSourceAESSyncModeBit = 18;
constexpr uint32_t kAudioSourceEraseHeadBit = 19;
constexpr uint32_t kAudioSourceEmbeddedClockBit = 22;  // 1: from the video input, 0: board reference
constexpr uint32_t kAudioSourceEmbeddedHighBit = 23;
constexpr uint32_t kAudioSourceAESPairs4To7AbsentMask = 0xF0000000;  // kRegAud1SourceSelect only
constexpr uint32_t kAudioSourceAESPairs4To7AbsentShift = 28;

// op(system) for each member in ascending order, without stopping at a
// failure; true when none failed (also for an empty set).
template <typename Operation>
bool HXR5ForEachAudioSystem(const HXR5AudioSystemSet& systems, Operation op) {
    uint32_t failures = 0;
    for (HXR5AudioSystem system : systems)
        failures += op(system) ? 0 : 1;
    return failures == 0;
}
