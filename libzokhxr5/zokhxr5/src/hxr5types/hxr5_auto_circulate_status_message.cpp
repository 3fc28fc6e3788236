/*
 * Builds a status message for a crosspoint and resets its fields; Clear leaves the header alone,
 * so a cleared message keeps its type and size.
 */
#include "hxr5_auto_circulate_status_message.h"

#include <cstring>

HXR5AutoCirculateStatusMessage::HXR5AutoCirculateStatusMessage(HXR5Crosspoint crosspoint)
    : fHeader(HXR5_TYPE_AC_STATUS, kSize) {
    Clear();
    // Must follow Clear, which sets the crosspoint to invalid.
    fCrosspoint = crosspoint;
}

void HXR5AutoCirculateStatusMessage::Clear() {
    fCrosspoint = HXR5CROSSPOINT_INVALID;
    fState = 0;
    fStartFrame = 0;
    fEndFrame = 0;
    fWord48 = 0;
    std::memset(fWords56, 0, sizeof(fWords56));
    fAudioSystem = HXR5_AUDIOSYSTEM_INVALID;
}
