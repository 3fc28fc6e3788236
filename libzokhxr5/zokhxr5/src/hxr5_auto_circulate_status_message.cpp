/*
 * Resets a status message to no crosspoint, no audio system and zeroed figures; the constructor
 * does this before storing its crosspoint, which Clear would overwrite.
 */
#include "hxr5_auto_circulate_status_message.h"

#include <cstring>

HXR5AutoCirculateStatusMessage::HXR5AutoCirculateStatusMessage(uint32_t crosspoint)
    : fHeader(HXR5_TYPE_AC_STATUS, kSize) {
    Clear();
    fCrosspoint = crosspoint;
}

void HXR5AutoCirculateStatusMessage::Clear() {
    fCrosspoint = kNoCrosspoint;
    fState = 0;
    fStartFrame = 0;
    fEndFrame = 0;
    fWord48 = 0;
    std::memset(fWords56, 0, sizeof(fWords56));
    fAudioSystem = kNoAudioSystem;
}
