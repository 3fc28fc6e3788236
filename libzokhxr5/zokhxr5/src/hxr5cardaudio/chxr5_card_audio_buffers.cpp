// CHXR5CardAudio: where an audio system's buffer lies in frame memory, its size
// and the offsets within it, whether its input and output sides run, where
// the hardware last wrote and read, capture enable and output pause. Starting
// and stopping a side is the audio start and stop's work. Nothing here
// reports: a refusal or a failed register access is a false result.
#include "chxr5_card_audio.h"
#include "hxr5_audio_system_registers.h"

namespace {

constexpr uint32_t kAll = 0xFFFFFFFF;
constexpr uint64_t kBlockBytes = 8u << 20;  // each audio system's block of frame memory

// By the buffer-size bit: 1 is the 4 MiB buffer, 0 the 1 MiB one.
constexpr uint32_t kInputOffset[2] = {0x100000, 0x400000};
constexpr uint32_t kWrapAddress[2] = {0xFF000, 0x3FC000};

bool IsSystem(uint32_t system) { return system < kHXR5AudioSystemCount; }

}  // namespace

bool CHXR5CardAudio::GetAudioMemoryOffset(uint32_t offset, uint32_t& address, HXR5AudioSystem system, bool inputArea) {
    address = 0;
    if (!IsSystem(system) || system >= GetNumSupported(kQuantity2047))
        return false;
    uint64_t block = 0;
    if (IsSupported(kFeatureAudioBuffersAtMemoryTop)) {
        // System 0 owns the top 8 MiB, system 1 the 8 MiB below, and so on.
        const uint64_t memory = GetNumSupported(kSizeFrameMemory);
        if (memory < (system + 1) * kBlockBytes)
            return false;
        block = memory - (system + 1) * kBlockBytes;
    } else {
        // The start of the last frame of the channel with the system's number.
        HXR5FrameGeometry geometry;
        HXR5FrameBufferFormat format;
        if (!GetFrameGeometry(geometry, HXR5Channel(system)) || !GetFrameBufferFormat(HXR5Channel(system), format))
            return false;
        const uint64_t frames = GetFrameCountForFormat(geometry, format);
        if (frames == 0)
            return false;
        block = uint64_t(GetFrameBufferSizeFor(geometry, format)) * (frames - 1);
    }
    uint32_t inputOffset = 0;
    if (inputArea && !GetAudioInputOffset(inputOffset, system))
        inputOffset = kInputOffset[1];
    const uint64_t sum = block + offset + inputOffset;
    if (sum > kAll)
        return false;  // beyond a 32-bit card address
    address = uint32_t(sum);
    return true;
}

bool CHXR5CardAudio::GetAudioBufferSize(uint32_t& size, HXR5AudioSystem system) {
    size = 1;
    if (!IsSystem(system))
        return false;
    if (IsSupported(kFeatureAudioBuffersAtMemoryTop))
        return true;  // always the 4 MiB buffer
    const uint32_t bit = kAudioControlBufferSizeBit;
    return ReadField(kAudioSystemRegisters[system].control, 1u << bit, bit, size);
}

bool CHXR5CardAudio::SetAudioBufferSize(uint32_t size, HXR5AudioSystem system) {
    if (!IsSystem(system) || size > 1 || (size != 1 && IsSupported(kFeatureAudioBuffersAtMemoryTop)))
        return false;
    const uint32_t bit = kAudioControlBufferSizeBit;
    return WriteRegister(kAudioSystemRegisters[system].control, size, 1u << bit, bit);
}

bool CHXR5CardAudio::SetAudioBufferSize(uint32_t size, const HXR5AudioSystemSet& systems) {
    return HXR5ForEachAudioSystem(systems, [&](HXR5AudioSystem s) { return SetAudioBufferSize(size, s); });
}

bool CHXR5CardAudio::GetAudioInputOffset(uint32_t& offset, HXR5AudioSystem system) {
    uint32_t size = 0;
    if (!GetAudioBufferSize(size, system))
        return false;
    offset = kInputOffset[size & 1];
    return true;
}

bool CHXR5CardAudio::GetAudioWrapAddress(uint32_t& address, HXR5AudioSystem system) {
    uint32_t size = 0;
    if (!GetAudioBufferSize(size, system))
        return false;
    address = kWrapAddress[size & 1];
    return true;
}

bool CHXR5CardAudio::IsAudioInputRunning(HXR5AudioSystem system, bool& running) {
    bool reset = true;
    if (!IsSystem(system) || !ReadBit(kAudioSystemRegisters[system].control, kAudioControlInputResetBit, reset))
        return false;
    running = !reset;
    return true;
}

bool CHXR5CardAudio::IsAudioOutputRunning(HXR5AudioSystem system, bool& running) {
    bool reset = true;
    if (!IsSystem(system) || !ReadBit(kAudioSystemRegisters[system].control, kAudioControlOutputResetBit, reset))
        return false;
    running = !reset;
    return true;
}

bool CHXR5CardAudio::ReadAudioLastIn(uint32_t& address, HXR5AudioSystem system) {
    return IsSystem(system) && ReadField(kAudioSystemRegisters[system].inputLastAddress, kAll, 0, address);
}

bool CHXR5CardAudio::ReadAudioLastOut(uint32_t& address, HXR5AudioSystem system) {
    return IsSystem(system) && ReadField(kAudioSystemRegisters[system].outputLastAddress, kAll, 0, address);
}

bool CHXR5CardAudio::SetAudioCaptureEnable(HXR5AudioSystem system, bool enable) {
    return IsSystem(system) && WriteBit(kAudioSystemRegisters[system].control, kAudioControlCaptureEnableBit, enable);
}

bool CHXR5CardAudio::GetAudioCaptureEnable(HXR5AudioSystem system, bool& enable) {
    return IsSystem(system) && ReadBit(kAudioSystemRegisters[system].control, kAudioControlCaptureEnableBit, enable);
}

bool CHXR5CardAudio::SetAudioOutputPause(HXR5AudioSystem system, bool pause) {
    return IsSystem(system) && WriteBit(kAudioSystemRegisters[system].control, kAudioControlOutputPauseBit, pause);
}

bool CHXR5CardAudio::GetAudioOutputPause(HXR5AudioSystem system, bool& pause) {
    return IsSystem(system) && ReadBit(kAudioSystemRegisters[system].control, kAudioControlOutputPauseBit, pause);
}
