// CHXR5CardAudio: the older forms of the audio operations, each over the
// operation it names.
#include "chxr5_card_audio.h"

// The null test has to come first, since && then skips the dereference. Passing *address selects
// the reference overload.
bool CHXR5CardAudio::ReadAudioLastOut(uint32_t* address, HXR5AudioSystem system) {
    return address != nullptr && ReadAudioLastOut(*address, system);
}

bool CHXR5CardAudio::ReadAudioLastIn(uint32_t* address, HXR5AudioSystem system) {
    return address != nullptr && ReadAudioLastIn(*address, system);
}

bool CHXR5CardAudio::SetAudioOutputMonitorSource(int32_t pair, int32_t system) {
    return SetAudioOutputMonitorSource(HXR5AudioChannelPair(pair), HXR5AudioSystem(system));
}

bool CHXR5CardAudio::GetAudioOutputMonitorSource(HXR5AudioChannelPair* pair, HXR5AudioSystem* system) {
    if (!pair || !system)
        return false;
    // The read works on a local copy that starts from the caller's value, so *system changes only
    // on success.
    HXR5AudioSystem read = *system;
    if (!GetAudioOutputMonitorSource(*pair, read))
        return false;
    *system = read;
    return true;
}

bool CHXR5CardAudio::GetAudioOutputEmbedderState(uint32_t output, bool* enabled) {
    return enabled != nullptr && GetAudioOutputEmbedderState(output, *enabled);
}

bool CHXR5CardAudio::SetAudioOutputEmbedderState(HXR5Channel output, bool enabled) {
    // The cast selects the uint32_t overload. Without it the call would choose this same function
    // again and recurse without end.
    return SetAudioOutputEmbedderState(uint32_t(output), enabled);
}
