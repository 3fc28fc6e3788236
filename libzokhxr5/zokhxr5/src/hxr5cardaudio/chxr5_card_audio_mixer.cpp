// CHXR5CardAudio: the audio mixer of devices with kFeatureAudioMixer: the source
// and channel pair of its three stereo inputs (main, auxiliary 1 and 2), their
// gains and mutes, the main output's mutes and the level meters, which are
// read in one batched read. Nothing here reports: a refusal or a failed
// register access is a false result.
#include <cstddef>

#include "chxr5_card_audio.h"

namespace {

constexpr uint32_t kAll = 0xFFFFFFFF;

constexpr uint32_t kMainInput = 0;
constexpr uint32_t kInputCount = 3;
constexpr uint32_t kMainPairs = 8;

// kRegAudioMixerChannelSelect: the main input's pair in bits 0-2, the
// meters' sample count as a power of two in bits 8-15.
constexpr uint32_t kChannelSelectMask = 0x7;
constexpr uint32_t kSampleCountMask = 0xFF00;
constexpr uint32_t kSampleCountShift = 8;
constexpr uint32_t kMaxSampleCount = 32768;

constexpr uint32_t kOutputMuteMask = 0xFFFF;
constexpr uint32_t kInputMuteBits = 0x3;  // left, right
constexpr uint32_t kRegister2368Mask = 0x3F00;
constexpr uint32_t kRegister2368Shift = 8;

// Each input's fields: the source in kRegAudioMixerInputSelects (3 bits),
// the gain register of its left and right channel (the main input has one
// for both), its mute bits in kRegAudioMixerMutes and its level register
// (the main input's are per pair).
struct MixerInput {
    // The source fields start at bits 0, 4 and 8, so each 3-bit field is followed by one bit the
    // masks never touch.
    uint32_t sourceShift;
    uint32_t gainRegisters[2];
    uint32_t muteShift;
    uint32_t levelRegister;
};

// The index is the input number used throughout, so the rows must stay in the order main,
// auxiliary 1, auxiliary 2. The mute shifts 16, 18 and 20 put two bits per input directly above
// the 16 output mutes in the same register.
constexpr MixerInput kMixerInputs[kInputCount] = {
    {0, {kRegAudioMixerMainGain, kRegAudioMixerMainGain}, 16, kRegAudioMixerMainInputLevelsPair0},
    {4, {kRegAudioMixerAux1GainCh1, kRegAudioMixerAux1GainCh2}, 18, kRegAudioMixerAux1InputLevels},
    {8, {kRegAudioMixerAux2GainCh1, kRegAudioMixerAux2GainCh2}, 20, kRegAudioMixerAux2InputLevels},
};

constexpr uint32_t kSourceMask = 0x7;

// An entry of a batched read that the driver gave back as invalid.
bool IsInvalidEntry(const HXR5RegisterInfo& info) {
    // The mask and shift are tested as well as the all-ones pattern: a zero mask selects no bits,
    // and a shift above 31 is outside a 32-bit register.
    const bool allOnes =
        info.fRegNum == kAll && info.fRegValue == kAll && info.fRegMask == kAll && info.fRegShift == kAll;
    return allOnes || info.fRegMask == 0 || info.fRegShift > 31;
}

}  // namespace

bool CHXR5CardAudio::GetAudioMixerInputSource(uint32_t input, HXR5AudioSystem& source) {
    // The out value is preset before any check, so a caller that ignores the result sees the
    // invalid source and not its own old value.
    source = HXR5_AUDIOSYSTEM_INVALID;
    if (!HasAudioMixer() || input >= kInputCount)
        return false;
    const uint32_t shift = kMixerInputs[input].sourceShift;
    uint32_t value = 0;
    if (!ReadField(kRegAudioMixerInputSelects, kSourceMask << shift, shift, value))
        return false;
    source = HXR5AudioSystem(value);
    return true;
}

bool CHXR5CardAudio::SetAudioMixerInputSource(uint32_t input, HXR5AudioSystem source) {
    // The comparison is deliberately not >=: the count itself is accepted. With a count of 4, the
    // sources 0 to 4 pass and 5 is refused.
    if (!HasAudioMixer() || input >= kInputCount || source > GetNumSupported(kCountAudioSystems))
        return false;
    const uint32_t shift = kMixerInputs[input].sourceShift;
    // The mask confines the write to this input's field. Source 4 on input 2 becomes 4 << 8 =
    // 0x400, and the other inputs keep their sources.
    return WriteRegister(kRegAudioMixerInputSelects, source, kSourceMask << shift, shift);
}

bool CHXR5CardAudio::GetAudioMixerInputChannelSelect(uint32_t input, HXR5AudioChannelPair& pair) {
    pair = HXR5_AUDIO_CHANNEL_PAIR_INVALID;
    if (!HasAudioMixer() || input >= kInputCount)
        return false;
    // An auxiliary input has a single pair and no select field, so its answer is fixed and needs
    // no register access.
    if (input != kMainInput) {
        pair = HXR5_AudioChannel1_2;
        return true;
    }
    uint32_t value = 0;
    if (!ReadField(kRegAudioMixerChannelSelect, kChannelSelectMask, 0, value))
        return false;
    pair = HXR5AudioChannelPair(value);
    return true;
}

bool CHXR5CardAudio::SetAudioMixerInputChannelSelect(uint32_t input, HXR5AudioChannelPair pair) {
    // Auxiliary inputs are refused even for pair 0, the one pair their getter reports.
    if (!HasAudioMixer() || input != kMainInput || pair >= kMainPairs)
        return false;
    return WriteRegister(kRegAudioMixerChannelSelect, pair, kChannelSelectMask, 0);
}

bool CHXR5CardAudio::GetAudioMixerInputGain(uint32_t input, uint32_t channel, uint32_t& gain) {
    gain = 0;
    if (!HasAudioMixer() || input >= kInputCount || channel > 1)
        return false;
    return ReadField(kMixerInputs[input].gainRegisters[channel], kAll, 0, gain);
}

bool CHXR5CardAudio::SetAudioMixerInputGain(uint32_t input, uint32_t channel, uint32_t gain) {
    if (!HasAudioMixer() || input >= kInputCount || channel > 1)
        return false;
    // The gain takes the whole register, so no mask or range check is needed. For the main input
    // both channels name the same register, and setting one side changes the other.
    return WriteRegister(kMixerInputs[input].gainRegisters[channel], gain);
}

bool CHXR5CardAudio::GetAudioMixerInputChannelsMute(uint32_t input, uint32_t& mutes) {
    mutes = 0;
    if (!HasAudioMixer() || input >= kInputCount)
        return false;
    const uint32_t shift = kMixerInputs[input].muteShift;
    // For input 1 the mask is 0x3 << 18 = 0xC0000, and the shift brings the result back to bit 0
    // for left and bit 1 for right.
    return ReadField(kRegAudioMixerMutes, kInputMuteBits << shift, shift, mutes);
}

bool CHXR5CardAudio::SetAudioMixerInputChannelsMute(uint32_t input, uint32_t mutes) {
    // A larger value would have bits outside this input's two-bit field, where its neighbours'
    // mutes are.
    if (!HasAudioMixer() || input >= kInputCount || mutes > kInputMuteBits)
        return false;
    const uint32_t shift = kMixerInputs[input].muteShift;
    return WriteRegister(kRegAudioMixerMutes, mutes, kInputMuteBits << shift, shift);
}

bool CHXR5CardAudio::GetAudioMixerOutputChannelsMute(uint16_t& mutes) {
    mutes = 0;
    uint32_t value = 0;
    if (!HasAudioMixer() || !ReadField(kRegAudioMixerMutes, kOutputMuteMask, 0, value))
        return false;
    mutes = uint16_t(value);
    return true;
}

bool CHXR5CardAudio::SetAudioMixerOutputChannelsMute(uint16_t mutes) {
    return HasAudioMixer() && WriteRegister(kRegAudioMixerMutes, mutes, kOutputMuteMask, 0);
}

// Neither this getter nor its setter asks HasAudioMixer(), so both also work on a device without
// the mixer.
bool CHXR5CardAudio::GetAudioMixerLevelsSampleCount(uint32_t& count) {
    count = 0;
    uint32_t power = 0;
    if (!ReadField(kRegAudioMixerChannelSelect, kSampleCountMask, kSampleCountShift, power))
        return false;
    // The field is eight bits wide and can hold up to 255, but shifting a 32-bit value by 32 or
    // more is undefined in C++.
    if (power > 31)
        return false;  // no count of 32 bits
    count = 1u << power;
    return true;
}

bool CHXR5CardAudio::SetAudioMixerLevelsSampleCount(uint32_t count) {
    if (count == 0 || count > kMaxSampleCount)
        return false;
    uint32_t power = 0;
    // Finds the highest set bit, which rounds the count down to a power of two. For 1000, 1000 >>
    // 9 is 1 and 1000 >> 10 is 0, so power ends at 9 and the count used is 512. The limit of 32768
    // keeps power at 15 or less.
    while ((count >> (power + 1)) != 0)
        ++power;
    return WriteRegister(kRegAudioMixerChannelSelect, power, kSampleCountMask, kSampleCountShift);
}

bool CHXR5CardAudio::GetAudioMixerControlWord(uint32_t& word) {
    word = 0;
    // Only register A is read, while the setter writes the word to A and then to B.
    return HasAudioMixer() && ReadField(kRegAudioMixerControlWordA, kAll, 0, word);
}

bool CHXR5CardAudio::SetAudioMixerControlWord(uint32_t word) {
    if (!HasAudioMixer())
        return false;
    WriteRegister(kRegAudioMixerControlWordA, word);
    return WriteRegister(kRegAudioMixerControlWordB, word);
}

bool CHXR5CardAudio::GetAudioRegister2368Field(uint32_t& value) {
    value = 0;
    return IsSupported(kFeature103) && ReadField(kRegAudio2368, kRegister2368Mask, kRegister2368Shift, value);
}

bool CHXR5CardAudio::SetAudioRegister2368Field(uint32_t value) {
    // The limit is 0x3F00 >> 8 = 0x3F, so 63 is the largest value that fits the six-bit field.
    if (!IsSupported(kFeature103) || value > (kRegister2368Mask >> kRegister2368Shift))
        return false;
    return WriteRegister(kRegAudio2368, value, kRegister2368Mask, kRegister2368Shift);
}

bool CHXR5CardAudio::GetAudioMixerInputLevels(uint32_t input, const HXR5AudioChannelPairSet& pairs,
                                              std::vector<uint32_t>& levels) {
    levels.clear();
    if (!HasAudioMixer() || input >= kInputCount)
        return false;
    // An auxiliary input passes a pair count of 1, so any pair but 0 is refused by the shared
    // reader.
    return ReadAudioMixerLevels(
        input == kMainInput ? kRegAudioMixerMainInputLevelsPair0 : kMixerInputs[input].levelRegister,
        input == kMainInput ? kMainPairs : 1, pairs, levels);
}

bool CHXR5CardAudio::GetAudioMixerOutputLevels(const HXR5AudioChannelPairSet& pairs, std::vector<uint32_t>& levels) {
    levels.clear();
    if (!HasAudioMixer())
        return false;
    return ReadAudioMixerLevels(kRegAudioMixerMainOutputLevelsPair0, kMainPairs, pairs, levels);
}

bool CHXR5CardAudio::ReadAudioMixerLevels(uint32_t firstRegister, uint32_t pairCount,
                                          const HXR5AudioChannelPairSet& pairs, std::vector<uint32_t>& levels) {
    HXR5RegisterInfoList registers;
    // An empty set stands for every pair of the input or output, not for none.
    if (pairs.empty()) {
        for (uint32_t pair = 0; pair < pairCount; ++pair)
            registers.emplace_back(firstRegister + pair);
    }
    for (HXR5AudioChannelPair pair : pairs) {
        // A single pair out of range refuses the whole request before anything is read, and levels
        // stays as the caller cleared it.
        if (pair >= pairCount)
            return false;
        registers.emplace_back(firstRegister + pair);  // the set's order is the registers' order
    }
    if (!ReadRegisters(registers)) {
        // After a failed read the list still has two entries per requested pair, all zero. A
        // refusal leaves it empty instead, so the size tells the two apart.
        levels.assign(registers.size() * 2, 0);
        return false;
    }
    for (const HXR5RegisterInfo& info : registers) {
        // An invalid entry gives zeros and is not skipped, because a caller finds a pair's levels
        // by position: the n-th pair is at 2n and 2n + 1.
        const uint32_t value = IsInvalidEntry(info) ? 0 : info.fRegValue;
        levels.push_back(value & 0xFFFF);  // left
        levels.push_back(value >> 16);     // right
    }
    return true;
}
