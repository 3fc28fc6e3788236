// CHXR5CardStreaming: starting and stopping the input and output sides of an audio
// system through their reset bits, and the warning when a started system's
// buffer shares frame memory with video or other audio.
#include "chxr5_card_streaming.h"
#include "hxr5_audio_system_registers.h"
#include "hxr5_frame_usage_map.h"
#include "hxr5_hex.h"
#include "zok_debug.h"
#include "zok_string.h"

namespace {

// Audio sides are started by clearing a reset bit and stopped by setting it, in the control
// register that kAudioSystemRegisters gives for the system. Both starts go through StartAudioSide,
// which can first set a start-at-VBI bit and, once the side is released, looks for other owners of
// its memory. That look runs only while the audio debug unit is active, and what it finds is
// reported but never changes the result.
std::string Three(uint32_t n) {
    std::string text = std::to_string(n);
    return text.size() < 3 ? std::string(3 - text.size(), '0') + text : text;
}

}  // namespace

bool CHXR5CardStreaming::StartAudioInput(HXR5AudioSystem system, bool atNextVBI) {
    return StartAudioSide(system, atNextVBI, false);
}

bool CHXR5CardStreaming::StartAudioOutput(HXR5AudioSystem system, bool atNextVBI) {
    return StartAudioSide(system, atNextVBI, true);
}

bool CHXR5CardStreaming::StopAudioInput(HXR5AudioSystem system) {
    // The range test comes first so that && keeps an invalid system from indexing the register
    // table.
    return system < kHXR5AudioSystemCount &&
           WriteBit(kAudioSystemRegisters[system].control, kAudioControlInputResetBit, true);
}

bool CHXR5CardStreaming::StopAudioOutput(HXR5AudioSystem system) {
    return system < kHXR5AudioSystemCount &&
           WriteBit(kAudioSystemRegisters[system].control, kAudioControlOutputResetBit, true);
}

bool CHXR5CardStreaming::StartAudioSide(HXR5AudioSystem system, bool atNextVBI, bool output) {
    if (system >= kHXR5AudioSystemCount)
        return false;
    const uint32_t control = kAudioSystemRegisters[system].control;
    // The feature test precedes both writes, so an unsupported request leaves the register as it
    // was. The start-at-VBI bit must be set before the reset bit is cleared, because the side
    // could otherwise begin at once.
    if (atNextVBI) {
        if (!IsSupported(kFeatureAudioStartOnVBI))
            return false;
        if (!WriteBit(control, output ? kAudioControlOutputStartAtVBIBit : kAudioControlInputStartAtVBIBit, true))
            return false;
    }
    if (!WriteBit(control, output ? kAudioControlOutputResetBit : kAudioControlInputResetBit, false))
        return false;

    // The side runs; look for others in its block of frame memory.
    if (!ZOKDebug::IsActive(ZOK_DebugUnit_AudioGeneric))
        return true;
    HXR5FrameUsageMap map;
    map.LoadFromDevice(*this, true);
    HXR5FrameUsageMap::RegionList freeRuns, singleRuns, multipleRuns;
    map.GetFrameRuns(freeRuns, singleRuns, multipleRuns);
    // Owner names count from one, so system 0 looks for "Aud1".
    const std::string mine = "Aud" + std::to_string(system + 1);
    for (const uint32_t region : multipleRuns) {
        // A region packs its first unit above its length: 0x007F0001 is unit 127, count 1, and
        // prints as "8MB Frm  127". Owners are read at the first unit only and stand for the whole
        // run.
        const uint32_t first = region >> 16;
        const uint32_t count = region & 0xFFFF;
        HXR5FrameUsageMap::OwnerSet owners;
        map.GetFrameOwners(static_cast<uint16_t>(first), owners);
        const std::string joined = ZOKString::JoinSet(owners, ", ");
        if (joined.find(mine) == std::string::npos)
            continue;
        const std::string frames =
            count == 1 ? "8MB Frm  " + Three(first) : "8MB Frms " + Three(first) + "-" + Three(first + count - 1);
        ZOKDebug::Report(ZOK_DebugUnit_AudioGeneric, ZOK_DebugSeverity_Warning, "hxr5audio", __LINE__,
                         " " + HXR5Hex(reinterpret_cast<uintptr_t>(this), 16) + "::CHXR5Card::StartAudio" +
                             (output ? "Output" : "Input") + ": " + mine + " memory overlap/interference: " + frames +
                             ": " + joined);
    }
    return true;
}
