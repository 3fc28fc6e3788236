/*
 * Maps each unit of a card's frame memory to the set of tags naming what uses it, then reports
 * free, singly used and shared stretches. LoadFromDevice resets the map and marks audio buffers,
 * then frame stores; the marking methods that take a card only gather records for the overloads
 * that take vectors. Marks accumulate, so two tags on a unit mean shared memory. Regions travel as
 * one word, first unit in the upper 16 bits and count in the lower. TranslateRegions relies on the
 * frame size that marking the frame stores leaves behind.
 */
#include "hxr5_frame_usage_map.h"

#include <iostream>
#include <ostream>

#include "chxr5_card_streaming.h"
#include "hxr5_channel_types.h"

namespace {

// Decides the direction of an AutoCirculate channel: a crosspoint that matches the input of one of
// the eight channels writes to memory, and the rest are tagged as reading.
bool IsInputCrosspoint(uint32_t crosspoint) {
    for (uint32_t channel = 0; channel < 8; ++channel)
        if (HXR5ChannelToInputCrosspoint(static_cast<HXR5Channel>(channel)) == crosspoint)
            return true;
    return false;
}

// First unit 5 with count 3 gives 0x00050003. Both numbers have to fit in 16 bits.
uint32_t RegionWord(uint32_t first, uint32_t count) { return (first << 16) | (count & 0xFFFF); }

}  // namespace

// The load's result is dropped here. A closed card leaves an empty map with device ID 0xFFFFFFFF.
HXR5FrameUsageMap::HXR5FrameUsageMap(CHXR5CardStreaming& card) { LoadFromDevice(card, false); }

// The old contents go before the card is checked, so a failed load cannot leave another card's map
// behind. Reset must precede the marking, which compares units with mUnitCount.
bool HXR5FrameUsageMap::LoadFromDevice(CHXR5CardStreaming& card, bool activeAudioOnly) {
    mOwners.clear();
    mDeviceID = static_cast<HXR5DeviceID>(0xFFFFFFFF);
    mUnitCount = 0;
    mFrameSize = 0;
    if (!card.IsOpen())
        return false;
    Reset(card.GetDeviceID(), card.GetNumSupported(kSizeFrameMemory), std::cerr);
    return MarkAudioBuffers(card, activeAudioOnly) && MarkFrameStores(card);
}

bool HXR5FrameUsageMap::MarkAudioBuffers(CHXR5CardStreaming& card, bool activeAudioOnly) {
    std::vector<AudioBuffer> buffers;
    const uint32_t systems = card.GetNumSupported(kQuantity2047);
    for (uint32_t a = 0; a < systems; ++a) {
        AudioBuffer buffer;
        buffer.system = a;
        const HXR5AudioSystem system = static_cast<HXR5AudioSystem>(a);
        uint32_t address = 0;
        buffer.addressRead = card.GetAudioMemoryOffset(0, address, system, false);
        buffer.address = address;
        bool running = false;
        // A failed read counts as not running.
        buffer.outputRunning = card.IsAudioOutputRunning(system, running) && running;
        running = false;
        buffer.inputRunning = card.IsAudioInputRunning(system, running) && running;
        buffers.push_back(buffer);
    }
    return MarkAudioBuffers(buffers, activeAudioOnly);
}

bool HXR5FrameUsageMap::MarkFrameStores(CHXR5CardStreaming& card) {
    std::vector<ChannelUse> channels;
    // A card with MR support has one more index to look at, after the ordinary channels.
    const uint32_t count = card.GetNumSupported(kQuantity2009) + (card.IsMRSupported() ? 1 : 0);
    for (uint32_t i = 0; i < count; ++i) {
        const HXR5Channel channel = static_cast<HXR5Channel>(i);
        ChannelUse use;
        bool independent = false;
        uint64_t offset = 0;
        uint64_t size = 0;
        HXR5AutoCirculateStatusMessage status;
        bool enabled = false;
        // AutoCirculate is asked first, so a channel it runs is recorded once, with its whole
        // frame range, and not also as a plain frame store.
        if (card.AutoCirculateGetStatus(i, status) && status.fState != 0) {
            use.owner = ChannelUse::kAutoCirculate;
            use.crosspoint = status.fCrosspoint;
            card.GetFrameInfo(static_cast<uint16_t>(status.fStartFrame), channel, use.frameBytes, independent,
                              use.quadOr2SI, use.quadQuad, use.quadFrame, use.twoSI, offset, size);
            use.offset = static_cast<uint32_t>(offset);
            uint64_t endOffset = 0;
            uint64_t endSize = 0;
            card.GetFrameOffsetAndSize(static_cast<uint16_t>(status.fEndFrame), channel, endOffset, endSize);
            use.endOffset = static_cast<uint32_t>(endOffset);
            use.endSize = static_cast<uint32_t>(endSize);
        } else if (card.IsChannelEnabled(channel, enabled) && enabled) {
            use.owner = ChannelUse::kFrameStore;
            HXR5Mode mode = HXR5_MODE_INVALID;
            card.GetMode(channel, mode);
            use.mode = mode;
            uint32_t frame = 0;
            if (mode == HXR5_MODE_CAPTURE)
                card.GetInputFrame(channel, frame);
            else
                card.GetOutputFrame(channel, frame);
            card.GetFrameInfo(static_cast<uint16_t>(frame), channel, use.frameBytes, independent, use.quadOr2SI,
                              use.quadQuad, use.quadFrame, use.twoSI, offset, size);
            use.offset = static_cast<uint32_t>(offset);
            use.size = static_cast<uint32_t>(size);
            use.mrChannel = card.IsMRChannel(i);
        }
        // Idle channels are added too, without an owner, because MarkFrameStores takes the
        // position in the list as the channel number.
        channels.push_back(use);
    }
    // Passed on as a fallback, used only when no channel in use supplied a frame size.
    HXR5FrameSize code = HXR5_FRAMESIZE_2MB;
    card.GetFrameSize(HXR5_CHANNEL1, code);
    return MarkFrameStores(channels, HXR5FrameSizeToByteCount(code));
}

// A remainder adds one more unit: memory of ten units and some bytes gives eleven, and the
// leftover is reported on the stream.
void HXR5FrameUsageMap::Reset(HXR5DeviceID deviceID, uint32_t frameMemoryBytes, std::ostream& errors) {
    mOwners.clear();
    mDeviceID = deviceID;
    mFrameSize = 0;
    uint32_t count = frameMemoryBytes / kUnitSize;
    if (const uint32_t leftover = frameMemoryBytes % kUnitSize; leftover != 0) {
        ++count;
        errors << leftover << " leftover/spare bytes -- last frame is partial frame" << std::endl;
    }
    mUnitCount = static_cast<uint16_t>(count);
    // Indexing creates an empty owner set for each unit. Without these entries GetFrameRuns would
    // have no free units to report.
    for (uint32_t unit = 0; unit < count; ++unit)
        mOwners[static_cast<uint16_t>(unit)];
}

// Each system takes one unit. System 0 with output and input both running is tagged "Aud1 Read
// Write"; an idle one is plain "Aud1", or left out when only active audio is wanted.
bool HXR5FrameUsageMap::MarkAudioBuffers(const std::vector<AudioBuffer>& buffers, bool activeAudioOnly) {
    for (const AudioBuffer& buffer : buffers) {
        if (!buffer.addressRead)
            continue;
        if (activeAudioOnly && !buffer.outputRunning && !buffer.inputRunning)
            continue;
        std::string tag = "Aud" + std::to_string(buffer.system + 1);
        if (buffer.outputRunning)
            tag += " Read";
        if (buffer.inputRunning)
            tag += " Write";
        MarkFrames(static_cast<uint32_t>(buffer.address), kUnitSize, tag);
    }
    return true;
}

// Offset and length must be whole units and the tag not empty, otherwise nothing is marked.
bool HXR5FrameUsageMap::MarkFrames(uint32_t byteOffset, uint32_t byteCount, const std::string& tag) {
    if (byteOffset % kUnitSize != 0 || byteCount % kUnitSize != 0 || tag.empty())
        return false;
    uint16_t unit = static_cast<uint16_t>(byteOffset / kUnitSize);
    for (uint32_t n = byteCount / kUnitSize; n != 0; --n, ++unit) {
        // Indexing also creates entries beyond the card's memory. These get "Invalid" as a second
        // tag, so GetFrameRuns lists them among the shared units.
        OwnerSet& owners = mOwners[unit];
        owners.insert(tag);
        if (unit >= mUnitCount)
            owners.insert("Invalid");
    }
    return true;
}

bool HXR5FrameUsageMap::MarkFrameStores(const std::vector<ChannelUse>& channels, uint32_t channel0FrameBytes) {
    // Channels whose memory is already covered by an earlier channel of the same group.
    std::set<uint32_t> skip;
    for (uint32_t i = 0; i < channels.size(); ++i) {
        if (skip.count(i) != 0)
            continue;
        const ChannelUse& use = channels[i];
        const std::string number = std::to_string(i + 1);
        if (use.owner == ChannelUse::kAutoCirculate) {
            // Each channel in use overwrites this value, so the last one sets the frame size for
            // TranslateRegions.
            mFrameSize = use.frameBytes;
            const char* direction = IsInputCrosspoint(use.crosspoint) ? " Write" : " Read";
            // Covers the start frame through the whole of the end frame. With 8 MB frames 4 to 7,
            // the length is 56 + 8 - 32 = 32 MB.
            MarkFrames(use.offset, use.endOffset + use.endSize - use.offset, "AC" + number + direction);
        } else if (use.owner == ChannelUse::kFrameStore) {
            mFrameSize = use.frameBytes;
            const char* direction = use.mode == 1 ? " Write" : " Read";
            MarkFrames(use.offset, use.size, (use.mrChannel ? "MR" : "Ch") + number + direction);
        } else {
            continue;  // no owner: no mode flags, no partners
        }
        // A quad frame on index 0 or 4 stands for four channels, so the next three are passed
        // over. Otherwise a two-sample-interleave pair on an even index passes over just its
        // neighbour.
        if (use.quadFrame && (i == 0 || i == 4)) {
            skip.insert({i + 1, i + 2, i + 3});
        } else if (use.quadOr2SI && !use.quadQuad && use.twoSI && i % 2 == 0 && i < 8) {
            skip.insert(i + 1);
        }
    }
    if (mFrameSize == 0)
        mFrameSize = channel0FrameBytes;
    return true;
}

// Neighbouring units join a run only when their owner sets are equal. Units 0 to 3 free and 4 to 5
// held by one tag give 0x00000004 in the free list and 0x00040002 in the single list.
bool HXR5FrameUsageMap::GetFrameRuns(RegionList& freeRuns, RegionList& singleRuns, RegionList& multipleRuns) const {
    freeRuns.clear();
    singleRuns.clear();
    multipleRuns.clear();
    auto emit = [&](uint32_t first, uint32_t last, const OwnerSet& owners) {
        RegionList& list = owners.empty() ? freeRuns : owners.size() == 1 ? singleRuns : multipleRuns;
        list.push_back(RegionWord(first, last - first + 1));
    };
    auto it = mOwners.begin();
    if (it == mOwners.end())
        return true;
    uint32_t first = it->first;
    uint32_t last = it->first;
    const OwnerSet* owners = &it->second;
    for (++it; it != mOwners.end(); ++it) {
        // A unit with no entry between two entries also ends a run.
        if (it->second != *owners || it->first != last + 1) {
            emit(first, last, *owners);
            first = it->first;
            owners = &it->second;
        }
        last = it->first;
    }
    // The loop closes a run only on meeting the next one, so the last is still open here.
    emit(first, last, *owners);
    return true;
}

// A free unit returns true with an empty set; false means the map has no entry for it.
bool HXR5FrameUsageMap::GetFrameOwners(uint16_t unit, OwnerSet& owners) const {
    owners.clear();
    const auto it = mOwners.find(unit);
    if (it == mOwners.end())
        return false;
    owners = it->second;
    return true;
}

bool HXR5FrameUsageMap::TranslateRegions(RegionList& out, const RegionList& in, bool quad, bool quadQuad) const {
    out.clear();
    if (quad && quadQuad)
        return false;
    if (in.empty())
        return true;
    // Units per frame: a frame of two units gives 2, or 8 for quad and 32 for quad-quad. Zero,
    // from an unset or smaller frame size, is refused below.
    uint16_t factor = static_cast<uint16_t>(mFrameSize / kUnitSize);
    if (quad)
        factor = static_cast<uint16_t>(factor * 4);
    if (quadQuad)
        factor = static_cast<uint16_t>(factor * 16);
    if (factor == 0)
        return false;
    if (factor == 1) {
        out = in;
        return true;
    }
    // With four units per frame, units 3 to 12 have end 13, so firstFrame is 6 / 4 = 1 and
    // endFrame 13 / 4 = 3: frames 1 and 2. Units 5 to 6 give 2 and 1, hold no whole frame and are
    // dropped.
    for (const uint32_t region : in) {
        const uint32_t first = region >> 16;
        const uint32_t end = first + (region & 0xFFFF);  // one past the last unit
        // Only whole frames inside the region: a frame rounded up at the start
        // and cut at the end never reaches into memory next to it.
        const uint32_t firstFrame = (first + factor - 1) / factor;
        const uint32_t endFrame = end / factor;
        if (endFrame > firstFrame)
            out.push_back(RegionWord(firstFrame, endFrame - firstFrame));
    }
    return true;
}

// Takes the first region long enough, not the tightest. For count 3, region 0x00080004 gives 8 and
// 10, the last being inclusive. Both stay -1 when nothing fits or the count is zero.
bool HXR5FrameUsageMap::FindFirstFit(const RegionList& frames, uint16_t count, int32_t& first, int32_t& last) {
    first = -1;
    last = -1;
    if (count == 0)
        return false;
    for (const uint32_t region : frames) {
        if ((region & 0xFFFF) >= count) {
            first = static_cast<int32_t>(region >> 16);
            last = first + count - 1;
            return true;
        }
    }
    return false;
}
