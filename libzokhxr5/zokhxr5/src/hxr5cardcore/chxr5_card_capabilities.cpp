// CHXR5CardCore: capability shortcuts, membership questions and frame counts,
// each a question to the capability query or to the frame arithmetic for the
// card's device ID.
#include "chxr5_card_core.h"
#include "hxr5_format_support.h"
#include "hxr5_frame_arithmetic.h"

bool CHXR5CardCore::FindVideoFormat(HXR5FrameRate rate, HXR5FrameGeometry geometry, HXR5Standard standard) {
    return HXR5GetSupportedVideoFormat(GetDeviceID(), rate, geometry, standard);
}

uint32_t CHXR5CardCore::GetFrameBufferSizeFor(HXR5FrameGeometry geometry, HXR5FrameBufferFormat format) {
    return HXR5DeviceFrameBufferSize(GetDeviceID(), geometry, format);
}

uint32_t CHXR5CardCore::GetBaseFrameBufferSize() { return HXR5DeviceBaseFrameSize(GetDeviceID()); }

uint32_t CHXR5CardCore::GetLastFrameForFormat(HXR5FrameGeometry geometry, HXR5FrameBufferFormat format) {
    return HXR5DeviceLastFrameForFormat(GetDeviceID(), geometry, format);
}

uint32_t CHXR5CardCore::GetFrameCountLessAudio() { return HXR5DeviceFrameCountMinusAudioSystems(GetDeviceID()); }

uint32_t CHXR5CardCore::GetFrameCountForFormatLessTwo(HXR5FrameGeometry geometry, HXR5FrameBufferFormat format) {
    return HXR5DeviceFrameCountForFormatMinus2(GetDeviceID(), geometry, format);
}

uint32_t CHXR5CardCore::GetFrameCountLessTwo() { return HXR5DeviceFrameCountMinus2(GetDeviceID()); }

uint32_t CHXR5CardCore::GetFrameCountForFormat(HXR5FrameGeometry geometry, HXR5FrameBufferFormat format) {
    return HXR5DeviceCountVideoFramesForFormat(GetDeviceID(), geometry, format);
}

// Two ways to the count. A card without audio buffers at the top of frame memory gets the figure
// the frame arithmetic gives for its device ID; the others are worked out below from the memory
// size and the audio systems the card reports. IsSupported answers false on a closed card, so that
// case takes the first path.
uint32_t CHXR5CardCore::GetNumAvailableFrames() {
    if (!IsSupported(kFeatureAudioBuffersAtMemoryTop))
        return HXR5DeviceCountVideoFrames(_boardID);
    // Frames set aside for each audio system: four when the channels can run in TSI mode,
    // otherwise one.
    const uint32_t perAudioSystem = IsSupported(kFeatureChannelTsiMode) ? 4 : 1;
    // The shift by 23 divides by 8 MiB. With 0x80000000 bytes and four audio systems at four
    // frames each, 256 - 16 leaves 240.
    uint32_t frames = (GetNumSupported(kSizeFrameMemory) >> 23) - GetNumSupported(kCountAudioSystems) * perAudioSystem;
    // Two devices give up six more frames. For the UXX3 with 0x40000000 bytes and four audio
    // systems at one frame each, that is 128 - 4 - 6 = 118.
    if (_boardID == DEVICE_ID_UXX3 || _boardID == DEVICE_ID_TIBU5_8K_MV_TX)
        frames -= 6;
    return frames;
}

// This and the similar questions below look the value up in the set for its kind; an empty set, as
// a kind without values gives, answers no.
bool CHXR5CardCore::IsVideoFormatSupported(HXR5VideoFormat format) {
    return GetSupportedItems(kHXR5ItemVideoFormats).count(format) != 0;
}

bool CHXR5CardCore::IsFrameBufferFormatSupported(HXR5FrameBufferFormat format) {
    return GetSupportedItems(kHXR5ItemFrameBufferFormats).count(format) != 0;
}

bool CHXR5CardCore::IsWidgetSupported(HXR5WidgetID widget) {
    return GetSupportedItems(kHXR5ItemWidgets).count(widget) != 0;
}

bool CHXR5CardCore::IsConversionModeSupported(HXR5ConversionMode mode) {
    return GetSupportedItems(kHXR5ItemConversionModes).count(mode) != 0;
}

bool CHXR5CardCore::IsItem16Supported(uint32_t value) { return GetSupportedItems(kHXR5ItemKind16).count(value) != 0; }

bool CHXR5CardCore::IsInputSourceSupported(HXR5InputSource source) {
    return GetSupportedItems(kHXR5ItemInputSources).count(source) != 0;
}

// IsSupported turns a failed register read into false, so a no from these shortcuts can also mean
// unanswered. Call GetBoolParam where the difference matters.
bool CHXR5CardCore::HasAudioMixer() { return IsSupported(kFeatureAudioMixer); }
bool CHXR5CardCore::IsBRYIVProduct() { return IsSupported(kFeatureBRYIVProduct); }
bool CHXR5CardCore::CanStartAudioOnVBI() { return IsSupported(kFeatureAudioStartOnVBI); }
bool CHXR5CardCore::HasCrosspointROM() { return IsSupported(kFeatureCrosspointROM); }
bool CHXR5CardCore::IsMRSupported() { return IsSupported(kFeatureExtraChannel); }
// The register behind this one is inverted: the answer is yes while its low four bits are all
// clear.
bool CHXR5CardCore::IsFeature108Set() { return IsSupported(kFeature108); }
