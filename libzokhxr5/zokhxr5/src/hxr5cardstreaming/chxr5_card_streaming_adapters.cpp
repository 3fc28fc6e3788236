// CHXR5CardStreaming: the streaming operations in the forms older callers use, each
// over the operation it names.
#include "chxr5_card_streaming.h"

// Wraps the address and size in a temporary HXR5Buffer, which selects the buffer overload.
bool CHXR5CardStreaming::DMABufferLock(const void* host, uint32_t byteCount, bool option1, bool option2) {
    return DMABufferLock(HXR5Buffer(host, byteCount), option1, option2);
}

bool CHXR5CardStreaming::DMABufferUnlock(const void* host, uint32_t byteCount) {
    return DMABufferUnlock(HXR5Buffer(host, byteCount));
}

// The result is that of whichever call ran, so false means the change failed, not that audio is
// running.
bool CHXR5CardStreaming::SetAudioOutputStopped(HXR5AudioSystem system, bool stop) {
    return stop ? StopAudioOutput(system) : StartAudioOutput(system, false);
}

bool CHXR5CardStreaming::SetAudioInputStopped(HXR5AudioSystem system, bool stop) {
    return stop ? StopAudioInput(system) : StartAudioInput(system, false);
}

// The running state is read into the caller's variable and inverted in place, only after a
// successful read.
bool CHXR5CardStreaming::IsAudioOutputStopped(HXR5AudioSystem system, bool& stopped) {
    if (!IsAudioOutputRunning(system, stopped))
        return false;
    stopped = !stopped;
    return true;
}

bool CHXR5CardStreaming::IsAudioInputStopped(HXR5AudioSystem system, bool& stopped) {
    if (!IsAudioInputRunning(system, stopped))
        return false;
    stopped = !stopped;
    return true;
}

// Without kFeature86 the offsets are not touched, and the caller gets the same false as for a
// failed write.
bool CHXR5CardStreaming::SetAncFieldOffsetsIfSupported(uint32_t field1Size, uint32_t field2Size) {
    return IsSupported(kFeature86) && SetAncFieldOffsets(field1Size, field2Size);
}
