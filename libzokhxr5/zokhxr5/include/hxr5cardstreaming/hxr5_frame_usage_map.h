// HXR5FrameUsageMap: a snapshot of who uses which 8 MiB unit of a card's frame
// memory (audio buffers, AutoCirculate frame ranges, frames that enabled frame
// stores display or capture), with the free, singly and multiply owned runs
// and the translation of runs of units into runs of a channel's frames.
// LoadFromDevice reads the figures from an open card (never writing to it);
// the Mark forms also take figures read elsewhere. A plain value for one
// caller: no locking (callers that allocate frames from it hold the
// frame-buffer allocation lock while they build and use it).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "hxr5_device_id.h"

class CHXR5CardStreaming;

class HXR5FrameUsageMap {
public:
    using OwnerSet = std::set<std::string>;
    // A region word: first unit (or frame) in the upper 16 bits, the number of
    // units (or frames) in the lower 16 bits.
    using RegionList = std::vector<uint32_t>;

    static constexpr uint32_t kUnitSize = 0x800000;

    // One audio system's buffer as the card reports it.
    struct AudioBuffer {
        uint32_t system = 0;         // zero-based audio system
        bool addressRead = false;    // false: the buffer address could not be read
        uint64_t address = 0;        // byte address of the buffer (truncated to 32 bits)
        bool outputRunning = false;  // the card reads the buffer
        bool inputRunning = false;   // the card writes the buffer
    };

    // What one channel (zero-based, in order; the MR channel last) puts into
    // frame memory, as the card reports it.
    struct ChannelUse {
        enum Owner { kNone, kAutoCirculate, kFrameStore };
        Owner owner = kNone;
        // AutoCirculate: the status's crosspoint. Frame store: the mode
        // (1 capture, anything else display) and whether it is the MR channel.
        uint32_t crosspoint = 0;
        uint32_t mode = 2;
        bool mrChannel = false;
        // AutoCirculate: start frame's offset, end frame's offset and size.
        // Frame store: the frame's offset and size (end fields unused).
        uint32_t offset = 0;
        uint32_t size = 0;
        uint32_t endOffset = 0;
        uint32_t endSize = 0;
        uint32_t frameBytes = 0;  // bytes of one frame of the channel
        bool quadFrame = false;
        bool quadOr2SI = false;
        bool quadQuad = false;
        bool twoSI = false;
    };

    // Device ID -1, no units, frame size 0.
    HXR5FrameUsageMap() = default;
    // A snapshot of the card, every audio buffer tagged (the load's result is
    // not kept: a closed card gives the empty map).
    explicit HXR5FrameUsageMap(CHXR5CardStreaming& card);

    // Starts afresh and reads the card: its frame memory, its audio buffers
    // (only running ones with activeAudioOnly) and the frames its channels
    // use. False, with the empty map, for a closed card.
    bool LoadFromDevice(CHXR5CardStreaming& card, bool activeAudioOnly);
    // The card's audio buffers and channels, read and marked as below.
    bool MarkAudioBuffers(CHXR5CardStreaming& card, bool activeAudioOnly);
    bool MarkFrameStores(CHXR5CardStreaming& card);

    // Starts a new snapshot of a device with the given frame memory: every unit
    // gets an empty owner set. A partial last unit counts as a unit and is
    // announced on the error stream.
    void Reset(HXR5DeviceID deviceID, uint32_t frameMemoryBytes, std::ostream& errors);

    // Tags each buffer "Aud<n>" with " Read" / " Write" for running directions;
    // with activeAudioOnly idle buffers stay untagged. Always true.
    bool MarkAudioBuffers(const std::vector<AudioBuffer>& buffers, bool activeAudioOnly);

    // Tags the units of a byte range; units at or beyond the unit count also
    // get "Invalid". False, nothing marked, for an offset or count that is not
    // a multiple of the unit size or an empty tag.
    bool MarkFrames(uint32_t byteOffset, uint32_t byteCount, const std::string& tag);

    // Tags AutoCirculate ranges ("AC<n> Read/Write") and displayed or captured
    // frames ("Ch<n>"/"MR<n>" " Read/Write") of channels[i] for channel i;
    // quad and 2SI partners of a marked channel are skipped. When no channel
    // gave a frame size, it becomes channel0FrameBytes. Always true.
    bool MarkFrameStores(const std::vector<ChannelUse>& channels, uint32_t channel0FrameBytes);

    // Runs of units with no, one, and two or more owners, ascending. Always true.
    bool GetFrameRuns(RegionList& freeRuns, RegionList& singleRuns, RegionList& multipleRuns) const;

    // The unit's owners; false (and an empty set) for a unit without an entry.
    bool GetFrameOwners(uint16_t unit, OwnerSet& owners) const;

    // Regions of units to regions of whole frames of the map's frame size
    // (times 4 for quad, times 16 for quad-quad) lying inside them; regions
    // holding no whole frame are dropped. False for quad with quad-quad or a
    // frame size below one unit.
    bool TranslateRegions(RegionList& out, const RegionList& in, bool quad, bool quadQuad) const;

    // First fit: the first region of frames holding count frames gives
    // first..first + count - 1; false (both -1) when none does or count is 0.
    static bool FindFirstFit(const RegionList& frames, uint16_t count, int32_t& first, int32_t& last);

    HXR5DeviceID DeviceID() const { return mDeviceID; }
    uint16_t UnitCount() const { return mUnitCount; }
    uint32_t FrameSize() const { return mFrameSize; }

private:
    HXR5DeviceID mDeviceID = static_cast<HXR5DeviceID>(0xFFFFFFFF);
    std::map<uint16_t, OwnerSet> mOwners;
    uint16_t mUnitCount = 0;
    uint32_t mFrameSize = 0;  // bytes; 0 until a snapshot has set it
};
