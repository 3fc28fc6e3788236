// CHXR5Card: frame stores and the extra channel: the independent-channel-mode
// switch on which every global-control accessor depends.
#include "chxr5_card.h"

namespace {

constexpr uint32_t kIndependentChannelModeMask = 1u << 16;  // in kRegGlobalControl2

}  // namespace

bool CHXR5Card::SetIndependentChannelMode(bool on) {
    if (!IsSupported(kFeatureIndependentChannelMode))
        return false;
    return WriteRegister(kRegGlobalControl2, on ? 1 : 0, kIndependentChannelModeMask, 16);
}

bool CHXR5Card::GetIndependentChannelMode(bool& on) {
    if (!IsSupported(kFeatureIndependentChannelMode))
        return false;
    return ReadFlag(kRegGlobalControl2, kIndependentChannelModeMask, 16, on);
}

bool CHXR5Card::IsIndependentChannelMode() {
    bool on = false;
    return IsSupported(kFeatureIndependentChannelMode) && GetIndependentChannelMode(on) && on;
}

bool CHXR5Card::IsMRChannel(uint32_t channel) { return IsMRSupported() && channel == GetNumSupported(kQuantity2009); }
