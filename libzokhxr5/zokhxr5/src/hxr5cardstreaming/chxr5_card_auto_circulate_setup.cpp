// AutoCirculate set-up: the request is checked, the frames are taken as given
// or found free under the frame-buffer allocation lock, the driver gets its
// init command, and overlaps with other users of the frames and a ring longer
// than its audio buffer holds are warned about.
#include "chxr5_card_streaming.h"
#include "hxr5_frame_usage_map.h"
#include "hxr5_video_conversions.h"
#include "zok_auto_lock.h"
#include "zok_debug.h"
#include "zok_lock.h"
#include "zok_string.h"

namespace {

// Ring set-up funnels four public overloads into AutoCirculateInit, which settles the frame range,
// checks it, sends one init command and then looks for trouble worth a warning. Frames come from
// the caller or from FindUnallocatedFrames, which briefly disables the channel's own frame stores
// to see what others use. The allocation lock is held from before that search until after the
// driver has the ring. Once the driver accepts the init, later findings are only reported and the
// result stays true.
constexpr uint32_t kMaxChannel = 7;
constexpr uint32_t kMaxFrame = 511;

// Option bits of the set-ups.
constexpr uint32_t kWithRP188 = 0x1;
constexpr uint32_t kWithAnc = 0x40;
// This bit is a negative: setting it clears the with-audio byte of the init command.
constexpr uint32_t kWithoutAudio = 0x80;
constexpr uint32_t kDriverFlags = 0x300;      // bits 8 and 9 into the flags word
constexpr uint32_t kMultiLinkAudio = 0x1C00;  // bits 10-12 into bits 16-18 of the audio-system word
// Bit 10 moves to bit 16: 0x400 << 6 is 0x10000, clear of the system number in the low bits.
constexpr uint32_t kMultiLinkShift = 6;
// The option bit behind each byte argument 1..8 (bytes 32..39); byte 32 is with-audio.
constexpr uint32_t kByteOptionBits[8] = {0, 0, 2, 3, 4, 5, 6, 1};

// One lock object serves all cards in the process, so set-ups on different cards wait for each
// other too.
ZOKLock gFrameBufferAllocationLock("com.zok.hxr5.mutex.FBAlloc");

// Pads to three digits, so 7 gives "007" while 127 and 1000 stay whole. The size test also keeps
// the unsigned 3 - size() from wrapping.
std::string Three(uint32_t n) {
    std::string text = std::to_string(n);
    return text.size() < 3 ? std::string(3 - text.size(), '0') + text : text;
}

// A region word as "Frm  nnn" (one) or "Frms nnn-mmm".
std::string RegionText(uint32_t region) {
    // The high half is the first frame and the low half the count: 0x00780008 gives "Frms
    // 120-127".
    const uint32_t first = region >> 16;
    const uint32_t count = region & 0xFFFF;
    return count == 1 ? "Frm  " + Three(first) : "Frms " + Three(first) + "-" + Three(first + count - 1);
}

// The bounds are inclusive, and the ranges of the two functions do not meet, so at most one of
// them holds for a format. Values between the ranges, such as 110, count as neither.
bool IsQuadFormat(uint32_t format) { return (format >= 80 && format <= 109) || (format >= 200 && format <= 307); }
bool IsQuadQuadFormat(uint32_t format) { return (format >= 350 && format <= 360) || (format >= 400 && format <= 414); }

}  // namespace

ZOKLock& CHXR5CardStreaming::FrameBufferAllocationLock() { return gFrameBufferAllocationLock; }

bool CHXR5CardStreaming::AutoCirculateInitForInput(uint32_t channel, const HXR5ACFrameRange& range,
                                                   HXR5AudioSystem audioSystem, uint32_t options, uint8_t numChannels) {
    if (range.IsEmpty())
        return false;
    // A range without a count passes 0, which leaves AutoCirculateInit to work from the first and
    // last frame numbers.
    return AutoCirculateInitForInput(channel, range.countGiven ? range.frameCount : 0, audioSystem, options,
                                     numChannels, range.firstFrame, range.lastFrame);
}

bool CHXR5CardStreaming::AutoCirculateInitForInput(uint32_t channel, uint16_t frameCount, HXR5AudioSystem audioSystem,
                                                   uint32_t options, uint8_t numChannels, uint16_t startFrame,
                                                   uint16_t endFrame) {
    return AutoCirculateInit(false, channel, frameCount, audioSystem, options, numChannels, startFrame, endFrame);
}

bool CHXR5CardStreaming::AutoCirculateInitForOutput(uint32_t channel, const HXR5ACFrameRange& range,
                                                    HXR5AudioSystem audioSystem, uint32_t options,
                                                    uint8_t numChannels) {
    if (range.IsEmpty())
        return false;
    return AutoCirculateInitForOutput(channel, range.countGiven ? range.frameCount : 0, audioSystem, options,
                                      numChannels, range.firstFrame, range.lastFrame);
}

bool CHXR5CardStreaming::AutoCirculateInitForOutput(uint32_t channel, uint16_t frameCount, HXR5AudioSystem audioSystem,
                                                    uint32_t options, uint8_t numChannels, uint16_t startFrame,
                                                    uint16_t endFrame) {
    return AutoCirculateInit(true, channel, frameCount, audioSystem, options, numChannels, startFrame, endFrame);
}

// Does the work of both directions; the output flag picks the crosspoint, the log names and the
// two output-only checks of ancillary data. Every refusal comes before or at the driver call, so
// false means no later step ran.
bool CHXR5CardStreaming::AutoCirculateInit(bool output, uint32_t channel, uint16_t frameCount,
                                           HXR5AudioSystem audioSystem, uint32_t options, uint8_t numChannels,
                                           uint16_t startFrame, uint16_t endFrame) {
    const char* const method =
        output ? "CHXR5Card::AutoCirculateInitForOutput" : "CHXR5Card::AutoCirculateInitForInput";
    auto error = [&](const std::string& text) {
        ReportAC(ZOK_DebugSeverity_Error, method, __LINE__, text);
        return false;
    };
    auto warn = [&](const std::string& text) { ReportAC(ZOK_DebugSeverity_Warning, method, __LINE__, text); };
    // The channel is checked before anything else because it is used for the log text, the
    // crosspoint and the frame search.
    if (channel > kMaxChannel)
        return error(": Ch" + std::to_string(channel + 1) + " is illegal channel value");
    const std::string dir = (output ? ": Output Ch" : ": Input Ch") + std::to_string(channel + 1);
    if (numChannels < 1 || numChannels > 8)
        return error(dir + ": illegal 'inNumChannels' value '" + std::to_string(numChannels) + "' -- must be 1-8");
    ZOKLock& lock = FrameBufferAllocationLock();
    if (!lock.IsInitialized())
        return error(dir + ": FBAllocLock mutex not ready");
    // The lock has to cover both the search and the init command. Released between them, it would
    // let another set-up find the same frames still free. As a local object it holds until the
    // method returns.
    ZOKAutoLock held(&lock);

    uint32_t start = startFrame;
    uint32_t end = endFrame;
    // Zero for both numbers means that no range was given. A range of 0-7 still counts as given
    // because its end is not zero, and it wins over a frame count.
    if (start != 0 || end != 0) {
        if (frameCount != 0)
            warn(dir + ": FrameCount " + std::to_string(frameCount) + " ignored -- using start/end " +
                 std::to_string(start) + "/" + std::to_string(end) + " frame numbers");
    } else if (frameCount == 0) {
        return error(dir + ": Zero frames requested");
    } else {
        int32_t first = -1;
        int32_t last = -1;
        // The search reports its own reason for failing, so nothing is added here.
        if (!FindUnallocatedFrames(frameCount, first, last, HXR5Channel(channel)))
            return false;
        start = uint32_t(first);
        end = uint32_t(last);
    }
    if (end < start)
        return error(dir + ": EndFrame(" + std::to_string(end) + ") precedes StartFrame(" + std::to_string(start) +
                     ")");
    // A ring needs at least two frames, so 5-5 is refused while 5-6 passes.
    if (end == start)
        return error(dir + ": Frames " + std::to_string(start) + "-" + std::to_string(end) + " < 2 frames");
    // The limit applies to given and found ranges alike: 504-511 passes, and 505-512 fails on its
    // end. Testing the start first names the more telling number when both are too high.
    if (start > kMaxFrame)
        return error(dir + ": Start frame " + std::to_string(start) + " exceeds max " + std::to_string(kMaxFrame));
    if (end > kMaxFrame)
        return error(dir + ": End frame " + std::to_string(end) + " exceeds max " + std::to_string(kMaxFrame));
    // This only warns; the multi-link bits still go to the driver.
    if ((options & kMultiLinkAudio) != 0 && !IsSupported(kFeatureAudioSlaveMode64Ch))
        warn(dir + ": MultiLink Audio requested, but device doesn't support it");
    const uint32_t systems = GetNumSupported(kCountAudioSystems);
    // Systems count from zero, so with 4 systems the value 4 is refused as AudSys5. An invalid
    // system is let through as a ring without audio, and a reported count of zero turns the check
    // off.
    if (audioSystem != HXR5_AUDIOSYSTEM_INVALID && systems != 0 && audioSystem >= systems)
        return error(": Invalid audio system specified: AudSys" + std::to_string(uint32_t(audioSystem) + 1) +
                     " -- exceeds max legal AudSys" + std::to_string(systems));
    if (output && (options & kWithAnc) != 0) {
        HXR5VANCMode mode = HXR5_VANCMODE_INVALID;
        if (GetVANCMode(mode, HXR5Channel(channel)) && (mode == HXR5_VANCMODE_TALL || mode == HXR5_VANCMODE_TALLER))
            warn(dir + "AUTOCIRCULATE_WITH_ANC set, but also has " + HXR5VANCModeToString(mode, false) +
                 " set -- this may cause anc insertion problems");
    }

    // The init command.
    const HXR5Channel ch = HXR5Channel(channel);
    HXR5AutoCirculateCommand init(HXR5_AC_CMD_INIT,
                                  output ? HXR5ChannelToOutputCrosspoint(ch) : HXR5ChannelToInputCrosspoint(ch));
    // Packs the system number and the shifted multi-link bits into one word: system 1 with option
    // 0x400 gives 0x10001.
    const uint32_t audioWord = uint32_t(audioSystem) | ((options & kMultiLinkAudio) << kMultiLinkShift);
    init.SetLVal(1, start);
    init.SetLVal(2, end);
    init.SetLVal(3, audioWord);
    init.SetLVal(4, numChannels);
    init.SetLVal(6, options & kDriverFlags);
    // The flags are taken out again so that the test against 7 sees the bare system number. Audio
    // is switched on only if the option does not forbid it and that number is 0 to 7.
    const uint32_t plainSystem = audioWord & ~HXR5AutoCirculateStatusMessage::kAudioFlagsMask;
    init.SetBVal(1, (options & kWithoutAudio) == 0 && plainSystem <= 7 ? 1 : 0);
    // Byte 1 was set above, so the table's first entry is not read. Byte 2 takes option bit 0,
    // byte 7 takes bit 6, and byte 8 takes bit 1, out of sequence.
    for (uint32_t n = 2; n <= 8; ++n)
        init.SetBVal(n, (options >> kByteOptionBits[n - 1]) & 1);
    // This must follow the loop, which has just written 0 to byte 7 for the missing ancillary
    // option.
    if (output && IsSupported(kFeatureS2110) && (options & kWithRP188) != 0 && (options & kWithAnc) == 0) {
        init.SetBVal(7, 1);
        warn(dir +
             ": AUTOCIRCULATE_WITH_RP188 requested without AUTOCIRCULATE_WITH_ANC -- enabled "
             "AUTOCIRCULATE_WITH_ANC anyway");
    }
    if (!AutoCirculate(init))
        return error(dir + " initialization failed");

    // Who else uses these frames.
    const HXR5FrameUsageMap map(*this);
    HXR5FrameUsageMap::RegionList freeRuns, singleRuns, multipleRuns;
    map.GetFrameRuns(freeRuns, singleRuns, multipleRuns);
    const std::string mine = "AC" + std::to_string(channel + 1);
    for (const uint32_t region : multipleRuns) {
        HXR5FrameUsageMap::OwnerSet owners;
        map.GetFrameOwners(static_cast<uint16_t>(region >> 16), owners);
        const std::string joined = ZOKString::JoinSet(owners, ", ");
        if (joined.find(mine) != std::string::npos)
            warn(dir + ": memory overlap/interference: " + RegionText(region) + ": " + joined);
    }

    // Whether the audio buffer holds as many frames as the ring.
    HXR5AutoCirculateStatusMessage status;
    // An idle or unreadable status skips the audio check, since there is no ring to measure.
    if (AutoCirculateGetStatus(channel, status) && !status.IsIdle()) {
        const HXR5AudioSystem system = status.GetAudioSystem();
        uint32_t audioChannels = 0;
        HXR5FrameRate rate = HXR5_FRAMERATE_UNKNOWN;
        HXR5AudioRate audioRate = HXR5AudioRate(0);
        // The order of these tests matters: the system is checked before it is used in queries,
        // and the frame rate is checked before the division below.
        if (system <= 7 && GetNumberAudioChannels(audioChannels, system) && GetFrameRate(rate, ch) && rate >= 1 &&
            rate <= 14 && GetAudioRate(audioRate, system) && audioRate <= 2) {
            // Four bytes per sample: 48000 Hz, 16 channels and 25 frames a second give 48000 * 4 *
            // 16 / 25 = 122880 bytes per frame. Dividing by 100.0 keeps rates such as 29.97 from
            // being cut to 29.
            const uint32_t bytesPerFrame =
                uint32_t(HXR5AudioRateToHz(audioRate) * 4 * audioChannels / (HXR5FrameRateToHundredths(rate) / 100.0));
            const uint32_t frames = status.GetFrameCount();
            // With 122880 bytes per frame the 0x400000-byte buffer holds 34 whole frames, so a
            // ring of 35 warns. The zero test guards both divisions.
            if (bytesPerFrame != 0 && frames > 0x400000 / bytesPerFrame)
                warn(dir + ":  " + std::to_string(frames) + " frames (" + std::to_string(status.fStartFrame) + "-" +
                     std::to_string(status.fEndFrame) + ") exceeds " + std::to_string(0x400000 / bytesPerFrame) +
                     "-frame max buffer capacity of AudSys" + std::to_string(uint32_t(system) + 1));
        }
    }
    ReportAC(ZOK_DebugSeverity_Info, method, __LINE__,
             dir + " initialized using frames " + std::to_string(start) + "-" + std::to_string(end));
    return true;
}

// Finds the first run of free frames long enough for the request. The caller is expected to hold
// the allocation lock, as AutoCirculateInit does; this method does not take it.
bool CHXR5CardStreaming::FindUnallocatedFrames(uint16_t frameCount, int32_t& firstFrame, int32_t& lastFrame,
                                               HXR5Channel channel) {
    static const char* const kMethod = "CHXR5Card::FindUnallocatedFrames";
    auto error = [&](const std::string& text) {
        ReportAC(ZOK_DebugSeverity_Error, kMethod, __LINE__, text);
        return false;
    };
    // Refusals before the fit search leave both results at -1.
    firstFrame = -1;
    lastFrame = -1;
    if (!IsOpen())
        return error(": Not open");
    if (frameCount == 0)
        return error(": Must request at least one frame");

    // The frames the channel's own frame stores show are not in use by others.
    HXR5ChannelSet own;
    bool quad = false;
    bool quadQuad = false;
    bool enabled = false;
    // A disabled or invalid channel leaves the set empty and both quad flags false, so no frame
    // store is touched and the search uses plain frames.
    if (channel != HXR5_CHANNEL_INVALID && IsChannelEnabled(channel, enabled) && enabled) {
        own.insert(channel);
        HXR5VideoFormat format = HXR5VideoFormat(0);
        if (GetVideoFormat(format, channel)) {
            quad = IsQuadFormat(format);
            quadQuad = IsQuadQuadFormat(format);
        }
        const HXR5Channel next = HXR5Channel(channel + 1);
        bool nextEnabled = false;
        // Quad and quad-quad formats bring in the next channel's frame store as well, but only if
        // it is enabled; a store that was off must not be switched on afterwards.
        if ((quad || quadQuad) && IsChannelEnabled(next, nextEnabled) && nextEnabled)
            own.insert(next);
    }
    HXR5FrameUsageMap::RegionList freeRuns, singleRuns, multipleRuns;
    HXR5FrameUsageMap map;
    // The map has to be loaded between the disabling and the enabling, or the channel's present
    // frames would count as taken.
    if (!own.empty())
        DisableChannels(own);
    map.LoadFromDevice(*this, false);
    map.GetFrameRuns(freeRuns, singleRuns, multipleRuns);
    // Whatever the map gave, the frame stores are put back; one that stays
    // disabled fails the search.
    if (!own.empty() && !EnableChannels(own)) {
        std::string names;
        for (const HXR5Channel c : own)
            names += (names.empty() ? "Ch" : ", Ch") + std::to_string(c + 1);
        return error(": Failed to re-enable " + names);
    }

    if (freeRuns.empty())
        return error(": No free regions");
    HXR5FrameUsageMap::RegionList frames;
    // Free runs are counted in 8MB units, and the request in frames of the target size, so they
    // are converted before the fit. A run too small for one whole frame can vanish here, which is
    // why emptiness is tested again.
    if (!map.TranslateRegions(frames, freeRuns, quad, quadQuad))
        return error(": TranslateRegions failed");
    if (frames.empty())
        return error(": No free regions after translation");
    const std::string q = quad ? " quad" : quadQuad ? " quad-quad" : "";
    if (!HXR5FrameUsageMap::FindFirstFit(frames, frameCount, firstFrame, lastFrame)) {
        std::string table = std::to_string(freeRuns.size()) + " free region(s):\n    Tgt Frms   8MB Frms\n";
        for (const uint32_t region : freeRuns) {
            // A free region that holds no whole frame has no target frames.
            HXR5FrameUsageMap::RegionList one;
            // Each run is converted alone so that its row can show both numberings side by side.
            map.TranslateRegions(one, {region}, quad, quadQuad);
            // All three forms are 15 characters wide to keep the second column aligned: "none"
            // with 11 spaces, "Frm  127" with 7, and "Frms 120-127" with 3.
            std::string target = "none           ";
            if (!one.empty())
                target = RegionText(one.front()) + ((one.front() & 0xFFFF) == 1 ? "       " : "   ");
            const uint32_t first = region >> 16;
            const uint32_t count = region & 0xFFFF;
            table += target + Three(first) + (count == 1 ? "" : "-" + Three(first + count - 1)) + "\n";
        }
        return error(": Cannot find " + std::to_string(frameCount) + " contiguous" + q + " frames in these " + table);
    }
    ReportAC(ZOK_DebugSeverity_Info, kMethod, __LINE__,
             ": Found requested " + std::to_string(frameCount) + " contiguous" + q + " frames (" +
                 std::to_string(firstFrame) + "-" + std::to_string(lastFrame) + ")");
    return true;
}
