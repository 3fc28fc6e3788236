// CHXR5Card: quad, quad-quad and two-sample-interleave (2SI) modes, the
// ganging of frame stores for rasters larger than one store handles.
#include "chxr5_card.h"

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

}  // namespace

bool CHXR5Card::GetQuadOr2SIMode(bool& on, HXR5Channel channel) {
    bool quad = false;
    const bool quadRead = GetQuadFrameEnable(quad, channel);
    bool tsi = false;
    bool tsiRead = true;
    if (IsSupported(kFeatureTsiMux) || IsSupported(kFeatureChannelTsiMode))
        tsiRead = Get2SIMode(tsi, channel);
    on = quadRead && tsiRead && (quad || tsi);
    return quadRead;
}

bool CHXR5Card::GetQuadQuadFrameEnable(bool& on, HXR5Channel channel) {
    on = false;
    if (!IsSupported(kFeatureQuadQuadMode))
        return true;
    const uint32_t bit = channel <= HXR5_CHANNEL2 ? kQuadQuad12Bit : kQuadQuad34Bit;
    return ReadFlag(kRegGlobalControl3, 1u << bit, bit, on);
}

bool CHXR5Card::GetQuadQuadSquaresEnable(bool& on, HXR5Channel) {
    on = false;
    if (!IsSupported(kFeatureQuadQuadMode))
        return false;
    return ReadFlag(kRegGlobalControl3, 1u << kQuadQuadSquaresBit, kQuadQuadSquaresBit, on);
}

bool CHXR5Card::GetQuadFrameEnable(bool& on, HXR5Channel channel) {
    on = false;
    if (IsMRChannel(channel)) {
        on = true;
        return true;
    }
    if (IsInvalidChannel(channel))
        return false;
    const uint32_t bit = channel <= HXR5_CHANNEL4 ? kQuad14Bit : kQuad58Bit;
    return ReadFlag(kRegGlobalControl2, 1u << bit, bit, on);
}

bool CHXR5Card::Get2SIMode(bool& on, HXR5Channel channel) {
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
        if (quadQuad) {
            on = read;
            return read;
        }
        return ReadFlag(kGlobalControlRegisters[channel], 1u << kChannel2SIBit, kChannel2SIBit, on);
    }
    const uint32_t bit = k2SIPairFirstBit + channel / 2;
    return ReadFlag(kRegGlobalControl2, 1u << bit, bit, on);
}
