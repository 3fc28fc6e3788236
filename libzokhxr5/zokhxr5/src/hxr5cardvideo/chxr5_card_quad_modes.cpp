// CHXR5CardVideo: quad, quad-quad and two-sample-interleave (2SI) modes, the
// ganging of frame stores for rasters larger than one store handles. A
// switching sequence stops at the first write that fails.
#include "chxr5_card_video.h"

namespace {

// kRegGlobalControl2: quad mode of channels 1-4 and 5-8.
constexpr uint32_t kQuad14Bit = 3;
constexpr uint32_t kQuad58Bit = 12;
// kRegGlobalControl2: 2SI of channel pairs 1-2, 3-4, 5-6, 7-8 (bits 20..23).
constexpr uint32_t k2SIPairFirstBit = 20;
// Each channel's global control register: 2SI of that channel (feature 80).
constexpr uint32_t kChannel2SIBit = 24;
// kRegGlobalControl3: quad-quad of frame stores 1-2 and 3-4, quad-quad squares.
constexpr uint32_t kQuadQuad12Bit = 2;
constexpr uint32_t kQuadQuad34Bit = 3;
constexpr uint32_t kQuadQuadSquaresBit = 4;
// kRegSDIInput3GStatus bits 16-19: 2SI sync failure of SDI inputs 1-4.
constexpr uint32_t kTsiSyncFailMask = 0xF0000;
// Moves the four status bits down to bits 0 to 3, so that a zero-based input number can select its
// bit directly.
constexpr uint32_t kTsiSyncFailShift = 16;

constexpr uint32_t kG2 = kRegGlobalControl2;

}  // namespace

// Picks the ganging mode for callers that do not care which one is used: 2SI where the device has
// it in either form, otherwise quad.
bool CHXR5CardVideo::SetQuadOr2SIMode(bool on, HXR5Channel channel) {
    if (!IsSupported(kFeatureChannelGlobalControls))
        return false;
    // An MR channel counts as permanently ganged. Asking for on succeeds without a write, and
    // asking for off is refused. SetQuadFrameEnable and Set2SIMode follow the same rule.
    if (IsMRChannel(channel))
        return on;
    if (IsInvalidChannel(channel))
        return false;
    const bool has2SI = IsSupported(kFeatureChannelTsiMode) || IsSupported(kFeatureTsiMux);
    if (!on) {
        // Both modes go off; a device without 2SI has only the quad mode to clear.
        const bool tsiOff = !has2SI || Set2SIMode(false, channel);
        // Runs even when clearing 2SI failed, so that as much as possible is switched off. The
        // result is true only if both steps worked.
        const bool quadOff = SetQuadFrameEnable(false, channel);
        return tsiOff && quadOff;
    }
    return has2SI ? Set2SIMode(true, channel) : SetQuadFrameEnable(true, channel);
}

bool CHXR5CardVideo::GetQuadOr2SIMode(bool& on, HXR5Channel channel) {
    bool quad = false;
    const bool quadRead = GetQuadFrameEnable(quad, channel);
    bool tsi = false;
    bool tsiRead = true;
    if (IsSupported(kFeatureTsiMux) || IsSupported(kFeatureChannelTsiMode))
        tsiRead = Get2SIMode(tsi, channel);
    // on needs both reads to succeed, while the return value reflects the quad read alone.
    on = quadRead && tsiRead && (quad || tsi);
    return quadRead;
}

bool CHXR5CardVideo::SetQuadQuadFrameEnable(bool on, HXR5Channel channel) {
    // Unlike the quad and 2SI setters, this one refuses an MR channel whether it is asked for on
    // or off.
    if (!IsSupported(kFeatureQuadQuadMode) || IsMRChannel(channel) || IsInvalidChannel(channel))
        return false;
    const bool independent = IsIndependentChannelMode();
    bool result = true;
    if (on) {
        // The frame stores of the pair (all four outside independent mode)
        // first go into quad or 2SI mode; channels 5-8 have no pair of their own.
        uint32_t first = 0, count = 4;
        // In independent mode channel 1 or 2 gives stores 0 and 1, and channel 3 or 4 gives stores
        // 2 and 3. For channels 5-8 the count is 0, so the loop below does nothing.
        if (independent)
            first = channel < HXR5_CHANNEL3 ? 0 : 2, count = channel < HXR5_CHANNEL5 ? 2 : 0;
        for (uint32_t c = first; c < first + count && result; ++c)
            result = SetQuadOr2SIMode(true, HXR5Channel(c));
    } else {
        // Squares build on quad-quad, so they are cleared first. The quad or 2SI mode of the frame
        // stores is left as it is.
        result = SetQuadQuadSquaresEnable(false, channel);
    }
    if (!result)
        return false;
    // Outside independent mode both pairs switch together, whichever channel was named.
    if (!independent)
        result = WriteBits({{kRegGlobalControl3, kQuadQuad12Bit, on}, {kRegGlobalControl3, kQuadQuad34Bit, on}});
    else
        result = WriteBits({{kRegGlobalControl3, channel < HXR5_CHANNEL3 ? kQuadQuad12Bit : kQuadQuad34Bit, on}});
    if (!on || !result)
        return result;
    const uint32_t group = channel < HXR5_CHANNEL3 ? 0 : 2;
    // Needed above all in independent mode with per-channel 2SI, where Set2SIMode sets one
    // channel's bit and copies nothing; here both stores of the pair get the channel's global
    // controls.
    return CopyGlobalControls(channel, HXR5Channel(group), HXR5Channel(group + 1));
}

bool CHXR5CardVideo::GetQuadQuadFrameEnable(bool& on, HXR5Channel channel) {
    on = false;
    // A device without quad-quad is simply not in that mode, so this is a successful answer of
    // off. GetQuadQuadSquaresEnable fails in the same situation.
    if (!IsSupported(kFeatureQuadQuadMode))
        return true;
    const uint32_t bit = channel <= HXR5_CHANNEL2 ? kQuadQuad12Bit : kQuadQuad34Bit;
    return ReadFlag(kRegGlobalControl3, 1u << bit, bit, on);
}

bool CHXR5CardVideo::SetQuadQuadSquaresEnable(bool on, HXR5Channel) {
    if (!IsSupported(kFeatureQuadQuadMode))
        return false;
    // Squares span all four frame stores, so these are ganged first, then both pairs go into
    // quad-quad, and the squares bit is written last. SetQuadQuadFrameEnable calls back into this
    // method only with false, which skips this block, so the two cannot recurse endlessly.
    if (on) {
        for (HXR5Channel c : {HXR5_CHANNEL1, HXR5_CHANNEL2, HXR5_CHANNEL3, HXR5_CHANNEL4})
            if (!SetQuadOr2SIMode(true, c))
                return false;
        // Both calls are needed in independent mode, where each covers a single pair. Otherwise
        // the first already sets both bits.
        if (!SetQuadQuadFrameEnable(true, HXR5_CHANNEL1) || !SetQuadQuadFrameEnable(true, HXR5_CHANNEL3))
            return false;
    }
    return WriteBits({{kRegGlobalControl3, kQuadQuadSquaresBit, on}});
}

bool CHXR5CardVideo::GetQuadQuadSquaresEnable(bool& on, HXR5Channel) {
    on = false;
    if (!IsSupported(kFeatureQuadQuadMode))
        return false;
    return ReadFlag(kRegGlobalControl3, 1u << kQuadQuadSquaresBit, kQuadQuadSquaresBit, on);
}

bool CHXR5CardVideo::SetQuadFrameEnable(bool on, HXR5Channel channel) {
    if (!IsSupported(kFeatureChannelGlobalControls))
        return false;
    if (IsMRChannel(channel))
        return on;
    if (IsInvalidChannel(channel))
        return false;
    const bool independent = IsIndependentChannelMode();
    const bool upperGroup = channel >= HXR5_CHANNEL5;
    // Switching off clears only quad bits: that of the channel's group of four in independent
    // mode, otherwise both. 2SI bits are not touched.
    if (!on) {
        if (independent)
            return WriteBits({{kG2, upperGroup ? kQuad58Bit : kQuad14Bit, 0}});
        return WriteBits({{kG2, kQuad14Bit, 0}, {kG2, kQuad58Bit, 0}});
    }
    if (!independent) {
        // Quad and 2SI exclude each other, so setting the quad bits also clears the four pair bits
        // and the per-channel 2SI bits of channels 1-4.
        if (!WriteBits({{kG2, kQuad14Bit, 1},
                        {kG2, kQuad58Bit, 1},
                        {kG2, 20, 0},
                        {kG2, 21, 0},
                        {kG2, 22, 0},
                        {kG2, 23, 0},
                        {kRegGlobalControl, kChannel2SIBit, 0},
                        {kRegGlobalControlCh2, kChannel2SIBit, 0},
                        {kRegGlobalControlCh3, kChannel2SIBit, 0},
                        {kRegGlobalControlCh4, kChannel2SIBit, 0}}))
            return false;
        return CopyGlobalControls(channel, HXR5_CHANNEL1, HXR5_CHANNEL8);
    }
    if (upperGroup) {
        // Bits 22 and 23 are the 2SI pairs 5-6 and 7-8; the pairs of channels 1-4 keep their mode.
        if (!WriteBits({{kG2, kQuad58Bit, 1}, {kG2, 22, 0}, {kG2, 23, 0}}))
            return false;
        return CopyGlobalControls(channel, HXR5_CHANNEL5, HXR5_CHANNEL8);
    }
    if (!WriteBits({{kG2, kQuad14Bit, 1}, {kG2, 20, 0}, {kG2, 21, 0}}))
        return false;
    return CopyGlobalControls(channel, HXR5_CHANNEL1, HXR5_CHANNEL4);
}

bool CHXR5CardVideo::GetQuadFrameEnable(bool& on, HXR5Channel channel) {
    on = false;
    if (IsMRChannel(channel)) {
        // Matches SetQuadFrameEnable: an MR channel is reported as quad without a register read.
        on = true;
        return true;
    }
    if (IsInvalidChannel(channel))
        return false;
    const uint32_t bit = channel <= HXR5_CHANNEL4 ? kQuad14Bit : kQuad58Bit;
    return ReadFlag(kRegGlobalControl2, 1u << bit, bit, on);
}

bool CHXR5CardVideo::Set2SIMode(bool on, HXR5Channel channel) {
    const bool perChannel = IsSupported(kFeatureChannelTsiMode);
    if (!perChannel && !IsSupported(kFeatureTsiMux))
        return false;
    if (IsMRChannel(channel))
        return on;
    if (IsInvalidChannel(channel))
        return false;
    const bool independent = IsIndependentChannelMode();
    // The register table is indexed only after the MR and invalid channels have been turned away
    // above.
    const uint32_t own = kGlobalControlRegisters[channel];
    // Two channels share a bit: channel 5 has index 4, so 20 + 4 / 2 selects bit 22, and channel 6
    // selects the same one.
    const uint32_t pairBit = k2SIPairFirstBit + channel / 2;
    if (!on) {
        if (perChannel) {
            if (independent)
                return WriteBits({{own, kChannel2SIBit, 0}});
            return WriteBits({{kRegGlobalControl, kChannel2SIBit, 0},
                              {kRegGlobalControlCh2, kChannel2SIBit, 0},
                              {kRegGlobalControlCh3, kChannel2SIBit, 0},
                              {kRegGlobalControlCh4, kChannel2SIBit, 0}});
        }
        if (independent)
            return WriteBits({{kG2, pairBit, 0}});
        return WriteBits({{kG2, 20, 0}, {kG2, 21, 0}, {kG2, 22, 0}, {kG2, 23, 0}});
    }
    // The group whose global controls follow the channel's.
    uint32_t first = 0, last = 7;
    if (perChannel) {
        // With per-channel 2SI both the quad bits and the pair bits are cleared before any channel
        // bit is set, so that the older modes are not left on beside it. A failure here leaves the
        // channel bits unchanged.
        if (!WriteBits(
                {{kG2, kQuad14Bit, 0}, {kG2, kQuad58Bit, 0}, {kG2, 20, 0}, {kG2, 21, 0}, {kG2, 22, 0}, {kG2, 23, 0}}))
            return false;
        // Affects this channel alone, so there is no group to copy global controls to.
        if (independent)
            return WriteBits({{own, kChannel2SIBit, 1}});
        if (!WriteBits({{kRegGlobalControl, kChannel2SIBit, 1},
                        {kRegGlobalControlCh2, kChannel2SIBit, 1},
                        {kRegGlobalControlCh3, kChannel2SIBit, 1},
                        {kRegGlobalControlCh4, kChannel2SIBit, 1}}))
            return false;
    } else if (independent) {
        // Quad covers four channels and 2SI a pair, so enabling 2SI for one pair ends quad mode
        // for its whole group of four.
        const uint32_t quadBit = channel < HXR5_CHANNEL5 ? kQuad14Bit : kQuad58Bit;
        if (!WriteBits({{kG2, pairBit, 1}, {kG2, quadBit, 0}}))
            return false;
        // Clearing the lowest bit rounds down to the start of the pair: channel 6, index 5, gives
        // first 4 and last 5.
        first = channel & ~1u;
        last = first + 1;
    } else {
        if (!WriteBits(
                {{kG2, kQuad14Bit, 0}, {kG2, kQuad58Bit, 0}, {kG2, 20, 1}, {kG2, 21, 1}, {kG2, 22, 1}, {kG2, 23, 1}}))
            return false;
    }
    // Outside independent mode the range is still 0 to 7, so all eight channels follow this one.
    return CopyGlobalControls(channel, HXR5Channel(first), HXR5Channel(last));
}

bool CHXR5CardVideo::Get2SIMode(bool& on, HXR5Channel channel) {
    on = false;
    const bool perChannel = IsSupported(kFeatureChannelTsiMode);
    if (!perChannel && !IsSupported(kFeatureTsiMux))
        return false;
    if (IsMRChannel(channel)) {
        on = true;
        return true;
    }
    if (IsInvalidChannel(channel))
        return false;
    if (perChannel) {
        bool quadQuad = false;
        const bool read = GetQuadQuadFrameEnable(quadQuad, channel);
        // On devices with per-channel 2SI, quad-quad counts as 2SI, and the channel's own bit is
        // not consulted.
        if (quadQuad) {
            on = read;
            return read;
        }
        return ReadFlag(kGlobalControlRegisters[channel], 1u << kChannel2SIBit, kChannel2SIBit, on);
    }
    // Both channels of a pair get the same answer, because the bit is shared, as in Set2SIMode.
    const uint32_t bit = k2SIPairFirstBit + channel / 2;
    return ReadFlag(kRegGlobalControl2, 1u << bit, bit, on);
}

bool CHXR5CardVideo::GetTsiMuxSyncFail(bool& failed, uint32_t input) {
    failed = false;
    if (!IsSupported(kFeatureTsiMux) || input > 7)
        return false;
    uint32_t bits = 0;
    if (!ReadField(kRegSDIInput3GStatus, kTsiSyncFailMask, kTsiSyncFailShift, bits))
        return false;
    // Inputs count from zero: a register value of 0x40000 gives a field of 4, so input 2 has
    // failed and input 1 has not.
    failed = ((bits >> input) & 1) != 0;
    return true;
}
