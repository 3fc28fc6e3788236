// CHXR5CardVideo: the older forms of the video operations, each over the
// operation it names.
#include "chxr5_card_video.h"

// Older signatures are turned into calls of the current ones by converting arguments or checking
// pointers; here wide counts only while enable is set.
bool CHXR5CardVideo::SetVANCEnable(const HXR5ChannelSet& channels, bool enable, bool wide) {
    const HXR5VANCMode mode = !enable ? HXR5_VANCMODE_OFF : wide ? HXR5_VANCMODE_TALLER : HXR5_VANCMODE_TALL;
    return SetVANCMode(channels, mode);
}

bool CHXR5CardVideo::SetVANCModeLegacy(HXR5VANCMode mode, uint32_t, uint32_t, HXR5Channel channel) {
    return SetVANCMode(mode, channel);
}

bool CHXR5CardVideo::GetVReg10270(uint32_t* value) { return value != nullptr && GetVReg10270(*value); }

// A negative value becomes a large unsigned one, -1 for instance 0xFFFFFFFF, and is refused by the
// range check of the unsigned form.
bool CHXR5CardVideo::SetVReg10270(int32_t value) { return SetVReg10270(uint32_t(value)); }

bool CHXR5CardVideo::SetRegisterWriteMode(int32_t mode, int32_t channel) {
    return SetRegisterWriteMode(HXR5RegWriteMode(mode), HXR5Channel(channel));
}

bool CHXR5CardVideo::SetRegisterWriteMode(const HXR5RegWriteMode* mode, HXR5Channel channel) {
    // The null test comes first, so a null mode returns false before it is dereferenced.
    return mode != nullptr && SetRegisterWriteMode(*mode, channel);
}

bool CHXR5CardVideo::SetLTCInputEnable(int32_t on) { return SetLTCInputEnable(on != 0); }

bool CHXR5CardVideo::GetLTCInputEnable(bool* on) { return on != nullptr && GetLTCInputEnable(*on); }
