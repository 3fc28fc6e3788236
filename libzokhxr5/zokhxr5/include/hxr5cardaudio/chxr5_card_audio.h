// CHXR5CardAudio: the card's audio systems: their buffers and run state,
// formats, sources and routing, and the audio mixer. Part of CHXR5Card,
// which alone is constructed.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "chxr5_card_routing.h"
#include "hxr5_audio_types.h"

class CHXR5CardAudio : public CHXR5CardRouting {
public:
    // Audio buffers and run state (chxr5_card_audio_buffers.cpp). Each audio
    // system 0..7 owns 8 MiB of frame memory: below the top of memory (system 0
    // highest) on devices with kFeatureAudioBuffersAtMemoryTop, else the last
    // frame of the channel with the system's number. Playback samples start
    // at 0 in it, captured ones at the input offset.
    // The card address of offset bytes into the block (or its input area; 0
    // unless found); systems below kQuantity2047.
    virtual bool GetAudioMemoryOffset(uint32_t offset, uint32_t& address, HXR5AudioSystem system,
                                      bool inputArea = false);
    // 1: the 4 MiB buffer, 0: 1 MiB (1 unless read). Devices with buffers at
    // the top of memory always have 4 MiB and refuse 0.
    virtual bool GetAudioBufferSize(uint32_t& size, HXR5AudioSystem system);
    virtual bool SetAudioBufferSize(uint32_t size, HXR5AudioSystem system);
    virtual bool SetAudioBufferSize(uint32_t size, const HXR5AudioSystemSet& systems);
    // 4 or 1 MiB, and the last address before the buffer wraps, by the size.
    virtual bool GetAudioInputOffset(uint32_t& offset, HXR5AudioSystem system);
    virtual bool GetAudioWrapAddress(uint32_t& address, HXR5AudioSystem system);
    // A side runs while its reset bit is clear.
    virtual bool IsAudioInputRunning(HXR5AudioSystem system, bool& running);
    virtual bool IsAudioOutputRunning(HXR5AudioSystem system, bool& running);
    // Where the hardware last wrote (input) or read (output).
    virtual bool ReadAudioLastIn(uint32_t& address, HXR5AudioSystem system);
    virtual bool ReadAudioLastOut(uint32_t& address, HXR5AudioSystem system);
    virtual bool SetAudioCaptureEnable(HXR5AudioSystem system, bool enable);
    virtual bool GetAudioCaptureEnable(HXR5AudioSystem system, bool& enable);
    virtual bool SetAudioOutputPause(HXR5AudioSystem system, bool pause);
    virtual bool GetAudioOutputPause(HXR5AudioSystem system, bool& pause);

    // Audio formats, sources and routing (chxr5_card_audio_formats.cpp).
    // Audio systems 0..7 (a higher number is refused); channel pairs and quads
    // count from channels 1-2 and 1-4. Set forms with a set of systems set
    // each member in ascending order without stopping, true when all did.
    // Loopback 0 off or 1 on (2 unless read); looping back also puts the
    // embedded audio clock on the board reference.
    virtual bool SetAudioLoopBack(uint32_t value, HXR5AudioSystem system);
    virtual bool SetAudioLoopBack(uint32_t value, const HXR5AudioSystemSet& systems);
    virtual bool GetAudioLoopBack(uint32_t& value, HXR5AudioSystem system);
    virtual bool SetAudioAESRateConverterDisable(bool disable, HXR5AudioSystem system);
    virtual bool GetAudioAESRateConverterDisable(bool& disable, HXR5AudioSystem system);
    // Devices with kFeatureAudioSlaveMode64Ch; false unless read.
    virtual bool SetAudioSlaveMode64(HXR5AudioSystem system, bool on);
    virtual bool GetAudioSlaveMode64(HXR5AudioSystem system, bool& on);
    // IP-video devices only.
    virtual bool SetAudioControlBit2(HXR5AudioSystem system, bool on);
    virtual bool GetAudioControlBit2(HXR5AudioSystem system, bool& on);
    // One level for the whole card: 0..15 on the breakout board (kFeature108), else 0..3.
    virtual bool SetAudioAnalogLevel(uint32_t level);
    virtual bool GetAudioAnalogLevel(uint32_t& level);
    // 1: from the video input, 0: from the board reference.
    virtual bool SetEmbeddedAudioClock(uint32_t clock, HXR5AudioSystem system);
    virtual bool GetEmbeddedAudioClock(uint32_t& clock, HXR5AudioSystem system);
    // Every channel pair of the system carries non-PCM data.
    virtual bool SetAudioPCMDisabled(HXR5AudioSystem system, bool disabled);
    virtual bool GetAudioPCMDisabled(HXR5AudioSystem system, bool& disabled);
    // Systems below kQuantity2047; the erase-head getter gives false unless read.
    virtual bool SetAESSyncModeBit(HXR5AudioSystem system, bool on);
    virtual bool GetAESSyncModeBit(HXR5AudioSystem system, bool& on);
    virtual bool SetAudioEraseHeadEnable(HXR5AudioSystem system, bool on);
    virtual bool GetAudioEraseHeadEnable(HXR5AudioSystem system, bool& on);
    // 13-bit delay fields of devices with kFeatureAudioDelay.
    virtual bool SetAudioLowerDelay(HXR5AudioSystem system, uint32_t delay);
    virtual bool GetAudioLowerDelay(HXR5AudioSystem system, uint32_t& delay);
    virtual bool SetAudioUpperDelay(HXR5AudioSystem system, uint32_t delay);
    virtual bool GetAudioUpperDelay(HXR5AudioSystem system, uint32_t& delay);
    virtual bool SetAudioPlayCaptureMode(HXR5AudioSystem system, bool on);
    virtual bool GetAudioPlayCaptureMode(HXR5AudioSystem system, bool& on);
    // The analog monitor output: a pair 0..7 of a system; the register keeps
    // the two low bits of the system.
    virtual bool SetAudioOutputMonitorSource(HXR5AudioChannelPair pair, HXR5AudioSystem system);
    virtual bool GetAudioOutputMonitorSource(HXR5AudioChannelPair& pair, HXR5AudioSystem& system);
    // The audio embedder of SDI output 0..7 (true unless read).
    virtual bool SetAudioOutputEmbedderState(uint32_t output, bool enabled);
    virtual bool GetAudioOutputEmbedderState(uint32_t output, bool& enabled);
    // Analog channels 1-4 (group 0) or 5-8 (group 1) transmit rather than
    // receive; devices with kFeatureBidirectionalAnalogAudio (false unless read).
    virtual bool SetAnalogAudioTransmitEnable(uint32_t group, bool transmit);
    virtual bool GetAnalogAudioTransmitEnable(uint32_t group, bool& transmit);
    // 0 both groups transmit, 1 channels 5-8 only, 2 channels 1-4 only, 3 neither.
    virtual bool SetAnalogAudioIOConfiguration(uint32_t configuration);
    virtual bool GetAnalogAudioIOConfiguration(uint32_t& configuration);
    // The driver's switch that suspends the system's own audio.
    virtual bool SetSuspendSystemAudio(bool suspend);
    virtual bool GetSuspendSystemAudio(bool& suspend);
    virtual bool SetBreakoutBoardAnalogSelect(uint32_t value);
    // HDMI output fields, in the output's control and input control registers.
    virtual bool SetHDMIOutAudioChannels(HXR5HDMIAudioChannels channels, uint32_t output);
    virtual bool GetHDMIOutAudioChannels(HXR5HDMIAudioChannels& channels, uint32_t output);
    virtual bool SetHDMIInputControlBits16(uint32_t value, uint32_t output);
    virtual bool GetHDMIInputControlBits16(uint32_t& value, uint32_t output);
    virtual bool SetHDMIOutControlBits16(uint32_t value, uint32_t output);
    virtual bool GetHDMIOutControlBits16(uint32_t& value, uint32_t output);
    // The source-select register whole, and the card's audio counter.
    virtual bool ReadAudioSourceSelect(uint32_t& value, HXR5AudioSystem system);
    virtual bool WriteAudioSourceSelect(uint32_t value, HXR5AudioSystem system);
    virtual bool ReadAudioCounter(uint32_t& value, HXR5AudioSystem system);
    // 6, 8 or 16 channels.
    virtual bool SetNumberAudioChannels(uint32_t count, HXR5AudioSystem system);
    virtual bool SetNumberAudioChannels(uint32_t count, const HXR5AudioSystemSet& systems);
    virtual bool GetNumberAudioChannels(uint32_t& count, HXR5AudioSystem system);
    // 192 kHz is refused for the first system.
    virtual bool SetAudioRate(HXR5AudioRate rate, HXR5AudioSystem system);
    virtual bool GetAudioRate(HXR5AudioRate& rate, HXR5AudioSystem system);
    // Systems below kQuantity2046. Embedded audio and source 3 also take the
    // video input (0..7) and its clock; the getter gives the input of
    // embedded audio only (source 5 and input 8 unless read).
    virtual bool SetAudioSystemInputSource(HXR5AudioSystem system, HXR5AudioSource source, uint32_t embeddedInput);
    virtual bool GetAudioSystemInputSource(HXR5AudioSystem system, HXR5AudioSource& source, uint32_t& embeddedInput);
    // The video input 0..7 of embedded audio; systems 4..7 take inputs 4..7.
    virtual bool SetEmbeddedAudioInput(uint32_t input, HXR5AudioSystem system);
    virtual bool GetEmbeddedAudioInput(uint32_t& input, HXR5AudioSystem system);
    // Non-PCM flags of pairs 0..7 (kFeaturePCMControl); the set form sets
    // all eight, its members non-PCM, and stops at the first failure.
    virtual bool SetAudioPCMControl(HXR5AudioSystem system, HXR5AudioChannelPair pair, bool nonPCM);
    virtual bool SetAudioPCMControl(HXR5AudioSystem system, const HXR5AudioChannelPairSet& nonPCMPairs);
    virtual bool GetAudioPCMControl(HXR5AudioSystem system, HXR5AudioChannelPair pair, bool& nonPCM);
    // Every pair of the system's channel count when PCM is disabled, else
    // the pairs flagged non-PCM.
    virtual bool GetNonPCMChannelPairs(HXR5AudioSystem system, HXR5AudioChannelPairSet& pairs);
    // Pairs 0..7 the system's input carries.
    virtual bool GetDetectedAudioChannelPairs(HXR5AudioSystem system, HXR5AudioChannelPairSet& pairs);
    virtual bool IsAudioChannelPairPresent(HXR5AudioSystem system, HXR5AudioChannelPair pair, bool& present);
    // AES input pairs 0..7 that are present (kFeatureAESAudioIn).
    virtual bool GetDetectedAESChannelPairs(HXR5AudioChannelPairSet& pairs);
    // The pairs an SDI input carries (kFeatureSDIInputAudioDetect), up to the
    // device's channel count.
    virtual bool GetSDIInputAudioPairsPresent(uint32_t input, HXR5AudioChannelPairSet& pairs);
    virtual bool GetSDIInputAudioPairsAbsent(uint32_t input, HXR5AudioChannelPairSet& pairs);
    virtual bool IsSDIInputAudioPairPresent(uint32_t input, HXR5AudioChannelPair pair, bool& present);
    // AES outputs 4g+1..4g+4 (group g 0..3) take a quad 0..3 of a system 0..3
    // (the getter gives 8 and 32 unless read).
    virtual bool SetAESOutputSource(uint32_t group, HXR5AudioSystem system, HXR5AudioChannelQuad quad);
    virtual bool GetAESOutputSource(uint32_t group, HXR5AudioSystem& system, HXR5AudioChannelQuad& quad);
    // What an HDMI output plays: a pair (two channels) or a quad (eight) of a
    // system; HDMI hardware up to version 3 keeps one source for the card.
    // An output at or above kCountHDMIOutputs is refused.
    virtual bool SetHDMIOutAudioSource2Channel(HXR5AudioChannelPair pair, HXR5AudioSystem system, uint32_t output);
    virtual bool GetHDMIOutAudioSource2Channel(HXR5AudioChannelPair& pair, HXR5AudioSystem& system, uint32_t output);
    virtual bool SetHDMIOutAudioSource8Channel(HXR5AudioChannelQuad quad, HXR5AudioSystem system, uint32_t output);
    virtual bool GetHDMIOutAudioSource8Channel(HXR5AudioChannelQuad& quad, HXR5AudioSystem& system, uint32_t output);

    // Audio mixer (chxr5_card_audio_mixer.cpp), devices with kFeatureAudioMixer:
    // inputs 0 (main), 1 and 2 (auxiliary), each fed by an audio system; gains
    // are linear with 0x10000 as unity; a 1 in a mute mask mutes (input masks:
    // bit 0 left, bit 1 right). Getters preset their out value (source 8, pair 64, else 0).
    virtual bool GetAudioMixerInputSource(uint32_t input, HXR5AudioSystem& source);
    // An audio system number, or kCountAudioSystems itself.
    virtual bool SetAudioMixerInputSource(uint32_t input, HXR5AudioSystem source);
    // The auxiliary inputs always take pair 0; only the main input's is set (pairs 0..7).
    virtual bool GetAudioMixerInputChannelSelect(uint32_t input, HXR5AudioChannelPair& pair);
    virtual bool SetAudioMixerInputChannelSelect(uint32_t input, HXR5AudioChannelPair pair);
    // Channel 0 (left) or 1 (right); the main input has one gain for both.
    virtual bool GetAudioMixerInputGain(uint32_t input, uint32_t channel, uint32_t& gain);
    virtual bool SetAudioMixerInputGain(uint32_t input, uint32_t channel, uint32_t gain);
    virtual bool GetAudioMixerInputChannelsMute(uint32_t input, uint32_t& mutes);
    virtual bool SetAudioMixerInputChannelsMute(uint32_t input, uint32_t mutes);
    // Bit n mutes main output channel n + 1.
    virtual bool GetAudioMixerOutputChannelsMute(uint16_t& mutes);
    virtual bool SetAudioMixerOutputChannelsMute(uint16_t mutes);
    // Samples per meter reading: 1..32768, stored as a power of two (rounded
    // down); no feature test.
    virtual bool GetAudioMixerLevelsSampleCount(uint32_t& count);
    virtual bool SetAudioMixerLevelsSampleCount(uint32_t count);
    // One word kept in two registers (the set's result is the second write's).
    virtual bool GetAudioMixerControlWord(uint32_t& word);
    virtual bool SetAudioMixerControlWord(uint32_t word);
    // A 6-bit field of devices with kFeature103.
    virtual bool GetAudioRegister2368Field(uint32_t& value);
    virtual bool SetAudioRegister2368Field(uint32_t value);
    // Two entries per pair in ascending pair order, left (low 16 bits of the
    // meter) then right; an empty set means every pair of the input (pair 0
    // alone for an auxiliary input) or of the output. A pair the input has
    // not refuses the call with no entries; a failed read gives zeros and false.
    virtual bool GetAudioMixerInputLevels(uint32_t input, const HXR5AudioChannelPairSet& pairs,
                                          std::vector<uint32_t>& levels);
    virtual bool GetAudioMixerOutputLevels(const HXR5AudioChannelPairSet& pairs, std::vector<uint32_t>& levels);

    // Audio adapters (chxr5_card_audio_adapters.cpp): older forms of the
    // operations above, each forwarding to the operation it names. Getters'
    // second forms take pointers (false for null); setters' second forms take
    // plain integers or a channel for the output.
    virtual bool ReadAudioLastOut(uint32_t* address, HXR5AudioSystem system);
    virtual bool ReadAudioLastIn(uint32_t* address, HXR5AudioSystem system);
    virtual bool SetAudioOutputMonitorSource(int32_t pair, int32_t system);
    // The system is written only when the read succeeds.
    virtual bool GetAudioOutputMonitorSource(HXR5AudioChannelPair* pair, HXR5AudioSystem* system);
    virtual bool GetAudioOutputEmbedderState(uint32_t output, bool* enabled);
    virtual bool SetAudioOutputEmbedderState(HXR5Channel output, bool enabled);

protected:
    // Takes the port CHXR5Card hands down and does nothing else: only CHXR5Card opens.
    explicit CHXR5CardAudio(std::shared_ptr<HXR5DevicePort> port) : CHXR5CardRouting(std::move(port)) {}

private:
    // Audio formats: a field of the table of one system (id of that table);
    // false for a system, feature or bound the field refuses, or a value
    // wider than the field.
    bool AudioFieldOf(uint32_t id, uint32_t system, HXR5RegisterField& field);
    bool SetAudioField(uint32_t id, uint32_t system, uint32_t value);
    bool GetAudioField(uint32_t id, uint32_t system, uint32_t& value);
    bool GetAudioFlag(uint32_t id, uint32_t system, bool& value);
    HXR5RegisterField AnalogLevelField();
    bool EmbedderField(uint32_t output, HXR5RegisterField& field);
    bool PCMControlField(HXR5AudioSystem system, HXR5AudioChannelPair pair, HXR5RegisterField& field);
    // Below kCountHDMIOutputs (none without HDMI).
    bool IsHDMIOutput(uint32_t output);
    bool HDMIAudioRegister(bool inputControl, uint32_t output, uint32_t& registerNumber);
    bool SetHDMIAudioField(bool inputControl, uint32_t mask, uint32_t shift, uint32_t output, uint32_t value);
    bool GetHDMIAudioField(bool inputControl, uint32_t mask, uint32_t shift, uint32_t output, uint32_t& value);
    bool GetSDIInputAudioPairs(uint32_t input, bool present, HXR5AudioChannelPairSet& pairs);
    // The meters of pairs 0..pairCount-1 from firstRegister on, in one batched read.
    bool ReadAudioMixerLevels(uint32_t firstRegister, uint32_t pairCount, const HXR5AudioChannelPairSet& pairs,
                              std::vector<uint32_t>& levels);
};
