// CHXR5CardStreaming: the SDI ancillary extractors and the HDMI auxiliary extractors,
// which copy the packets of each incoming frame into the ancillary regions at
// the end of a frame: their line programming per standard, enabling, buffer
// addresses, DID lists and status; with them the sizes of the regions and
// the helpers the inserters share.
#include "chxr5_card_streaming.h"
#include "hxr5_anc_engine_registers.h"
#include "hxr5_device_features.h"
#include "hxr5_frame_size.h"

namespace {

constexpr uint32_t kLow11 = 0x7FF;
constexpr uint32_t kHigh11 = 0x7FF0000;
constexpr uint32_t kLow12 = 0xFFF;
constexpr uint32_t kHigh12 = 0xFFF0000;
constexpr uint32_t kWhole = 0xFFFFFFFF;
// Highest standard that has a row below. A larger value passed by a caller counts as "not given"
// and makes the engine take the channel's standard.
constexpr uint32_t kLastStandard = HXR5_STANDARD_4096i;

// Each register packs four DIDs, one per byte, so five registers give the twenty places.
constexpr uint32_t kSDIDIDRegisters = 5;  // twenty DIDs
constexpr uint32_t kAuxDIDRegisters = 4;  // sixteen

// The extractors' line programming of a standard: V-blank start lines,
// field cut-off lines (c1, c3; c7, c8 with an extended-mode inserter), lines
// per frame, field-ID lines, analog start lines and filters, analog active
// line length.
struct ExtractorLines {
    // c[0]/c[2] are the low and high V-blank fields, c[1]/c[3] or c[7]/c[8] the cut-off, c[4] the
    // lines per frame, c[6]/c[5] the low and high field-ID fields, c[9]/c[10] the analog start
    // lines, c[11] to c[14] the filters and c[15] the active line length.
    uint32_t c[16];
};
// The order of the rows matters, since kExtractorRowOf refers to them by index. The last row
// writes zeros to all line fields.
constexpr ExtractorLines kExtractorRows[] = {
    {{561, 26, 1124, 588, 1125, 1125, 563, 7, 569, 0, 0, 0, 0, 0, 0, 0x7800000}},           // 1080i
    {{746, 745, 0, 0, 750, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0x5000000}},                       // 720p
    {{264, 30, 1, 293, 525, 3, 265, 10, 273, 4, 266, 0x20000, 0x40000, 0, 0, 0x2d00000}},   // 525
    {{311, 33, 1, 346, 625, 625, 312, 6, 319, 5, 318, 0x10000, 0x10000, 0, 0, 0x2d00000}},  // 625
    {{1122, 1125, 0, 0, 1125, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0x7800000}},                    // 1080p family
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                                     // 8K, 4K interlaced
};
// Row of kExtractorRows for each standard 0..15.
constexpr uint8_t kExtractorRowOf[kLastStandard + 1] = {0, 1, 2, 3, 4, 4, 4, 0, 4, 4, 4, 4, 5, 5, 5, 5};

// The DIDs the SDI extractors drop by default, and the auxiliary filter.
const std::set<uint8_t> kDefaultIgnoredDIDs = {0xE7, 0xE6, 0xE5, 0xE4, 0xE3, 0xE2, 0xE1, 0xE0,
                                               0xA7, 0xA6, 0xA5, 0xA4, 0xA3, 0xA2, 0xA1, 0xA0};
// A single DID: it lands in the lowest byte of the first filter register and the other fifteen
// places are written as 0.
const std::set<uint8_t> kDefaultAuxFilter = {0x02};

// Only these sizes may hold ancillary regions; AncFrameEnd refuses a channel set to another size,
// such as 2 MiB frames.
bool IsBufferFrameSize(HXR5FrameSize code) {
    return code == HXR5_FRAMESIZE_8MB || code == HXR5_FRAMESIZE_16MB || code == HXR5_FRAMESIZE_32MB;
}

// Engine registers hold 32-bit byte addresses.
constexpr uint64_t kAddressSpace = uint64_t(1) << 32;

}  // namespace

// Stores the two regions as distances back from the end of a frame. Field 2 lies last, so its
// distance is its own size, while field 1 must also step over field 2: sizes of 8 KiB and 8 KiB
// give distances of 16 KiB and 8 KiB. SetExtractorBuffer reads them later, so addresses already
// programmed do not move until the buffers are set again.
bool CHXR5CardStreaming::SetAncFieldOffsets(uint32_t field1Size, uint32_t field2Size) {
    if (!IsSupported(kFeatureCustomAnc))
        return false;
    // Added in 64 bits so that a sum past 32 bits is seen: 0xFFFFF000 + 0x2000 is 0x100001000 and
    // is refused before either register is written, where a 32-bit sum would wrap to 0x1000.
    const uint64_t field1Distance = uint64_t(field1Size) + field2Size;
    if (field1Distance > kWhole)
        return false;
    return WriteRegister(kVRegAncField1Offset, uint32_t(field1Distance)) &&
           WriteRegister(kVRegAncField2Offset, field2Size);
}

// Turns an engine and its number into the first register of its block. The number is tested
// against the engine count in either mode; checks adds the device's features and the presence of
// the connector. base may already be filled in when the result is false, so callers use it only on
// true.
bool CHXR5CardStreaming::AncEngineBlock(AncEngine engine, uint32_t number, bool checks, uint32_t& base) {
    switch (engine) {
    case AncEngine::kSDIExtractor:
        if (number >= kAncEngineCount)
            return false;
        base = kAncExtractorBase + kAncEngineStride * number;
        return !checks ||
               (IsSupported(kFeatureVideoInput) && IsSupported(kFeatureCustomAnc) && !IsInvalidSDIInputIndex(number));
    case AncEngine::kSDIInserter:
        if (number >= kAncEngineCount)
            return false;
        base = kAncInserterBase + kAncEngineStride * number;
        return !checks ||
               (IsSupported(kFeatureVideoOutput) && IsSupported(kFeatureCustomAnc) && !IsInvalidSDIOutputIndex(number));
    case AncEngine::kAuxExtractor:
        if (number >= kAuxExtractorCount)
            return false;
        base = kAuxExtractorBase + kAncEngineStride * number;
        return !checks ||
               (IsSupported(kFeatureVideoInput) && IsSupported(kFeature86) && !IsInvalidHDMIInputIndex(number));
    }
    // Reached only by a value that is none of the enumerators above.
    return false;
}

// A channel beyond the eighth means that the caller named none, and the engine's own number then
// serves as the channel: engine 2 without a channel follows channel index 2.
uint32_t CHXR5CardStreaming::AncEngineChannel(uint32_t number, HXR5Channel channel) {
    return channel > HXR5_CHANNEL8 ? number : uint32_t(channel);
}

// A standard given by the caller wins; otherwise it is read from the channel that AncEngineChannel
// picks. On failure the output keeps its old value.
bool CHXR5CardStreaming::AncEngineStandard(uint32_t number, HXR5Channel channel, HXR5Standard given,
                                           HXR5Standard& standard) {
    if (given <= kLastStandard) {
        standard = given;
        return true;
    }
    const uint32_t used = AncEngineChannel(number, channel);
    HXR5Standard read = HXR5_STANDARD_INVALID;
    // The value read is held to the same limit as a given one, because the result indexes
    // kExtractorRowOf, which ends at kLastStandard.
    if (IsInvalidChannel(used) || !GetStandard(read, HXR5Channel(used)) || read > kLastStandard)
        return false;
    standard = read;
    return true;
}

// Computes the address just past a frame and the size of that frame. Frame 3 of 8 MiB ends at 8
// MiB * 4 = 32 MiB; in quad mode each frame is 32 MiB, so the same frame ends at 128 MiB. The
// distances of the regions are subtracted from this end.
bool CHXR5CardStreaming::AncFrameEnd(uint32_t number, uint32_t frame, HXR5Channel channel, HXR5FrameSize frameSize,
                                     bool checkChannel, uint64_t& end, uint64_t& frameBytes) {
    const uint32_t used = AncEngineChannel(number, channel);
    if (checkChannel && IsInvalidChannel(used))
        return false;
    HXR5FrameSize code = frameSize;
    // A given 8, 16 or 32 MiB is used without asking the channel. Any other value means "the
    // channel's size", which must then be one of the three itself.
    if (!IsBufferFrameSize(code) && (!GetFrameSize(HXR5Channel(used), code) || !IsBufferFrameSize(code)))
        return false;
    frameBytes = HXR5FrameSizeToByteCount(code);
    bool on = false;
    // The two modes multiply independently, so with both on a frame counts sixteen times its base
    // size.
    if (GetQuadOr2SIMode(on, HXR5Channel(used)) && on)
        frameBytes *= 4;
    on = false;
    if (GetQuadQuadFrameEnable(on, HXR5Channel(used)) && on)
        frameBytes *= 4;
    // 64-bit: a frame past the memory is refused, never wrapped onto another.
    end = frameBytes * (uint64_t(frame) + 1);
    // The product stays within 64 bits even at the extremes: 32 MiB * 16 * 2^32 is 2^61. When the
    // memory size comes out as 0, only the 32-bit address limit applies.
    const uint64_t memory = uint64_t(GetFrameBufferSize()) * GetNumFrameBuffers();
    // end is exclusive, so it may equal 2^32: the last byte of the frame is then 0xFFFFFFFF, which
    // still fits a register.
    return end <= kAddressSpace && (memory == 0 || end <= memory);
}

// Refuses an address that needs more than 32 bits instead of cutting it off. This matters for a
// frame ending exactly at 2^32 with a distance of 0, where the start would otherwise be written as
// 0.
bool CHXR5CardStreaming::WriteAncAddress(uint32_t registerNumber, uint64_t address) {
    return address < kAddressSpace && WriteRegister(registerNumber, uint32_t(address));
}

// Writes the fields in list order and stops at the first failure; fields already written stay
// written. The mask limits each write, so neighbouring bits of a shared register survive.
bool CHXR5CardStreaming::WriteFields(std::initializer_list<FieldWrite> writes) {
    for (const FieldWrite& w : writes)
        if (!WriteRegister(w.registerNumber, w.value, w.mask, w.shift))
            return false;
    return true;
}

// Unpacks four DIDs per register, lowest byte first. Zero bytes are skipped rather than ending the
// list, so gaps are allowed: 0x00610000 yields just 0x61. If a read fails, the set keeps what was
// gathered until then.
bool CHXR5CardStreaming::ReadDIDRegisters(uint32_t first, uint32_t count, std::set<uint8_t>& dids) {
    dids.clear();
    for (uint32_t r = 0; r < count; ++r) {
        uint32_t value = 0;
        if (!ReadRegister(first + r, value))
            return false;
        for (uint32_t byte = 0; byte < 4; ++byte)
            if (const uint8_t did = uint8_t(value >> (8 * byte)); did != 0)
                dids.insert(did);
    }
    return true;
}

// Packs the set in ascending order, lowest DID in the lowest byte: {0x00, 0x41, 0x42} becomes
// 0x4241. Every register of the list is written, so places left over are cleared, and DIDs beyond
// 4 * count are dropped while the call still succeeds.
bool CHXR5CardStreaming::WriteDIDRegisters(uint32_t first, uint32_t count, const std::set<uint8_t>& dids) {
    auto next = dids.lower_bound(1);  // 0 marks an empty place
    for (uint32_t r = 0; r < count; ++r) {
        uint32_t value = 0;
        for (uint32_t byte = 0; byte < 4 && next != dids.end(); ++byte, ++next)
            value |= uint32_t(*next) << (8 * byte);
        if (!WriteRegister(first + r, value))
            return false;
    }
    return true;
}

// Programs an SDI extractor for a standard and puts its DID list, components and sync field in a
// known state. The disable bit is left as it was, so this neither starts nor stops the engine. The
// buffer addresses are zeroed, so the field buffers have to be set after this call, not before.
bool CHXR5CardStreaming::InitAncExtractor(uint32_t input, HXR5Channel channel, HXR5Standard standard) {
    uint32_t e = 0;
    HXR5Standard used = HXR5_STANDARD_INVALID;
    bool extended = false;
    // Everything that can be refused is settled before the first extractor write. The probe comes
    // last because it works on the inserter of the same number and may leave the extended-mode bit
    // set there.
    if (!AncEngineBlock(AncEngine::kSDIExtractor, input, true, e) ||
        !AncEngineStandard(input, channel, standard, used) || !ProbeAncInserterExtendedMode(input, extended))
        return false;
    // Both lookups stay in range because AncEngineStandard succeeds only for standards up to
    // kLastStandard. Standard 7, for instance, selects row 0.
    const uint32_t* c = kExtractorRows[kExtractorRowOf[used]].c;
    const uint32_t control = e + kAncExtControl;
    const uint32_t cutoff = e + kAncExtFieldCutoff;
    const uint32_t vblank = e + kAncExtVBlankLines;
    const uint32_t fieldID = e + kAncExtFieldIDLines;
    const uint32_t analog = e + kAncExtAnalogStartLine;
    const uint32_t filters = e + kAncExtAnalogF1YFilter;
    // The cut-off lines depend on the probe: for 1080i they are 7 and 569 with an extended-mode
    // inserter, 26 and 588 without. The writes to control go through single-bit masks, so its
    // other bits are kept.
    return WriteFields({
               {control, 1u << kAncExtProgressiveBit, kAncExtProgressiveBit, HXR5AncProgressiveStandard(used)},
               {vblank, kLow11, 0, c[0]},
               {cutoff, kLow11, 0, extended ? c[7] : c[1]},
               {vblank, kHigh11, 16, c[2]},
               {cutoff, kHigh11, 16, extended ? c[8] : c[3]},
               {e + kAncExtLinesPerFrame, kLow11, 0, c[4]},
               {fieldID, kHigh11, 16, c[5]},
               {fieldID, kLow11, 0, c[6]},
               {analog, kLow11, 0, c[9]},
               {analog, kHigh11, 16, c[10]},
               {filters + 0, kWhole, 0, c[11]},
               {filters + 1, kWhole, 0, c[12]},
               {filters + 2, kWhole, 0, c[13]},
               {filters + 3, kWhole, 0, c[14]},
           }) &&
           WriteDIDRegisters(e + kAncExtIgnoreDID, kSDIDIDRegisters, kDefaultIgnoredDIDs) &&
           WriteFields({
               {e + kAncExtAnalogActLineLen, kWhole, 0, c[15]},
               {control, 1u << kAncExtSDDemuxBit, kAncExtSDDemuxBit, HXR5AncSDStandard(used)},
               {control, 1u << kAncExtHancCBit, kAncExtHancCBit, 1},
               {control, 1u << kAncExtHancYBit, kAncExtHancYBit, 1},
               {control, 1u << kAncExtVancCBit, kAncExtVancCBit, 1},
               {control, 1u << kAncExtVancYBit, kAncExtVancYBit, 1},
               {control, kAncExtSyncMask, kAncExtSyncShift, kAncExtSyncFrame},
               {e + kAncExtF1Start, kWhole, 0, 0},
               {e + kAncExtF1End, kWhole, 0, 0},
               {e + kAncExtF2Start, kWhole, 0, 0},
               {e + kAncExtF2End, kWhole, 0, 0},
           });
}

// The auxiliary counterpart of InitAncExtractor. It uses the same rows, but writes 12-bit fields
// and needs no inserter probe, since no cut-off lines are written. Analog lines, component bits
// and the field 2 end address are not touched either; the disable and filter-inclusion bits keep
// their values.
bool CHXR5CardStreaming::InitAuxExtractor(uint32_t input, HXR5Channel channel, HXR5Standard standard) {
    uint32_t x = 0;
    HXR5Standard used = HXR5_STANDARD_INVALID;
    if (!AncEngineBlock(AncEngine::kAuxExtractor, input, true, x) || !AncEngineStandard(input, channel, standard, used))
        return false;
    const uint32_t* c = kExtractorRows[kExtractorRowOf[used]].c;
    const uint32_t control = x + kAncExtControl;
    const uint32_t vblank = x + kAncExtVBlankLines;
    const uint32_t fieldID = x + kAncExtFieldIDLines;
    return WriteFields({
               {control, 1u << kAncExtProgressiveBit, kAncExtProgressiveBit, HXR5AncProgressiveStandard(used)},
               {vblank, kLow12, 0, c[0]},
               {vblank, kHigh12, 16, c[2]},
               {x + kAncExtLinesPerFrame, kLow12, 0, c[4]},
               {fieldID, kHigh12, 16, c[5]},
               {fieldID, kLow12, 0, c[6]},
           }) &&
           WriteDIDRegisters(x + kAncExtIgnoreDID, kAuxDIDRegisters, kDefaultAuxFilter) &&
           WriteFields({
               {control, kAncExtSyncMask, kAncExtSyncShift, kAncExtSyncFrame},
               {x + kAncExtF1Start, kWhole, 0, 0},
               {x + kAncExtF1End, kWhole, 0, 0},
               {x + kAncExtF2Start, kWhole, 0, 0},
           });
}

// Passes false for checks, so only the engine number is tested and the bits can be set on a device
// without SDI inputs. The disable bit is not changed, so components chosen here take part only
// once the extractor is enabled.
bool CHXR5CardStreaming::SetAncExtractorComponents(uint32_t input, bool vancY, bool vancC, bool hancY, bool hancC) {
    uint32_t e = 0;
    if (!AncEngineBlock(AncEngine::kSDIExtractor, input, false, e))
        return false;
    const uint32_t control = e + kAncExtControl;
    return WriteBits({{control, kAncExtVancYBit, vancY},
                      {control, kAncExtVancCBit, vancC},
                      {control, kAncExtHancYBit, hancY},
                      {control, kAncExtHancCBit, hancC}});
}

// Disabling clears the four component bits before it sets the disable bit. Enabling clears the
// disable bit and nothing else, so after a disable the components must be chosen again with
// SetAncExtractorComponents or InitAncExtractor.
bool CHXR5CardStreaming::EnableAncExtractor(uint32_t input, bool enable) {
    uint32_t e = 0;
    if (!AncEngineBlock(AncEngine::kSDIExtractor, input, true, e))
        return false;
    const uint32_t control = e + kAncExtControl;
    if (!enable && !WriteBits({{control, kAncExtHancCBit, 0},
                               {control, kAncExtHancYBit, 0},
                               {control, kAncExtVancCBit, 0},
                               {control, kAncExtVancYBit, 0}}))
        return false;
    return WriteBits({{control, kAncExtDisableBit, !enable}});
}

// Changes the disable bit alone; unlike the SDI version, it clears no component bits when
// disabling.
bool CHXR5CardStreaming::EnableAuxExtractor(uint32_t input, bool enable) {
    uint32_t x = 0;
    return AncEngineBlock(AncEngine::kAuxExtractor, input, true, x) &&
           WriteBits({{x + kAncExtControl, kAncExtDisableBit, !enable}});
}

// Common reader of the control register for both kinds of extractor, with the full feature and
// connector checks.
bool CHXR5CardStreaming::GetExtractorControlBit(AncEngine engine, uint32_t input, uint32_t bit, bool& on) {
    uint32_t base = 0;
    return AncEngineBlock(engine, input, true, base) && ReadBit(base + kAncExtControl, bit, on);
}

bool CHXR5CardStreaming::IsAncExtractorEnabled(uint32_t input, bool& enabled) {
    enabled = false;
    // The hardware bit means "disabled", hence the inversion below. When the read is refused or
    // fails, enabled stays false.
    bool disabled = true;
    if (!GetExtractorControlBit(AncEngine::kSDIExtractor, input, kAncExtDisableBit, disabled))
        return false;
    enabled = !disabled;
    return true;
}

bool CHXR5CardStreaming::IsAuxExtractorEnabled(uint32_t input, bool& enabled) {
    enabled = false;
    bool disabled = true;
    if (!GetExtractorControlBit(AncEngine::kAuxExtractor, input, kAncExtDisableBit, disabled))
        return false;
    enabled = !disabled;
    return true;
}

// Reports the bit that InitAncExtractor derived from the standard, not something measured on the
// input.
bool CHXR5CardStreaming::IsAncExtractorProgressive(uint32_t input, bool& progressive) {
    return GetExtractorControlBit(AncEngine::kSDIExtractor, input, kAncExtProgressiveBit, progressive);
}

bool CHXR5CardStreaming::IsAuxExtractorProgressive(uint32_t input, bool& progressive) {
    return GetExtractorControlBit(AncEngine::kAuxExtractor, input, kAncExtProgressiveBit, progressive);
}

bool CHXR5CardStreaming::GetAuxExtractorFilterInclusion(uint32_t input, bool& inclusion) {
    return GetExtractorControlBit(AncEngine::kAuxExtractor, input, kAuxExtFilterInclusionBit, inclusion);
}

// InitAuxExtractor leaves this bit alone, so a choice made here survives a new initialisation.
bool CHXR5CardStreaming::SetAuxExtractorFilterInclusion(uint32_t input, bool inclusion) {
    uint32_t x = 0;
    return AncEngineBlock(AncEngine::kAuxExtractor, input, true, x) &&
           WriteBits({{x + kAncExtControl, kAuxExtFilterInclusionBit, inclusion}});
}

// Field 1 reaches from its distance before End to just before field 2's;
// field 2 from its distance to the end of the frame. A distance beyond the
// frame, or a field 2 that starts before field 1, would place a buffer in
// another frame's memory and is refused.
bool CHXR5CardStreaming::SetExtractorBuffer(AncEngine engine, uint32_t input, bool field2, uint32_t frame,
                                            HXR5Channel channel, HXR5FrameSize frameSize) {
    // Both checks come before a register write. The engine's own number also stands in for the
    // channel when none is given.
    uint32_t base = 0;
    uint64_t end = 0, frameBytes = 0;
    if (!AncEngineBlock(engine, input, true, base) ||
        !AncFrameEnd(input, frame, channel, frameSize, true, end, frameBytes))
        return false;
    // Read anew on each call from the registers that SetAncFieldOffsets fills, so the distances
    // must be set before the buffers.
    uint32_t distance1 = 0, distance2 = 0;
    if (!field2) {
        // distance2 may equal end only in frame 0 with a region as large as the frame; end -
        // distance2 - 1 would then wrap below zero.
        if (!ReadRegister(kVRegAncField1Offset, distance1) || !ReadRegister(kVRegAncField2Offset, distance2) ||
            distance1 > frameBytes || distance2 > distance1 || distance2 >= end)
            return false;
        // The end address is inclusive. For frame 3 of 8 MiB with distances of 16 KiB and 8 KiB,
        // end is 0x2000000 and field 1 runs from 0x1FFC000 to 0x1FFDFFF.
        return WriteAncAddress(base + kAncExtF1Start, end - distance1) &&
               WriteAncAddress(base + kAncExtF1End, end - distance2 - 1);
    }
    // Field 2 needs only its own distance, so it can be accepted with a pair of distances for
    // which field 1 is refused.
    if (!ReadRegister(kVRegAncField2Offset, distance2) || distance2 > frameBytes ||
        !WriteAncAddress(base + kAncExtF2Start, end - distance2))
        return false;
    // An auxiliary block has no register for the end of field 2, so the start alone completes the
    // buffer there.
    return engine == AncEngine::kAuxExtractor || WriteAncAddress(base + kAncExtF2End, end - 1);
}

bool CHXR5CardStreaming::SetAncExtractorField1Buffer(uint32_t input, uint32_t frame, HXR5Channel channel,
                                                     HXR5FrameSize frameSize) {
    return SetExtractorBuffer(AncEngine::kSDIExtractor, input, false, frame, channel, frameSize);
}

bool CHXR5CardStreaming::SetAncExtractorField2Buffer(uint32_t input, uint32_t frame, HXR5Channel channel,
                                                     HXR5FrameSize frameSize) {
    return SetExtractorBuffer(AncEngine::kSDIExtractor, input, true, frame, channel, frameSize);
}

bool CHXR5CardStreaming::SetAuxExtractorField1Buffer(uint32_t input, uint32_t frame, HXR5Channel channel,
                                                     HXR5FrameSize frameSize) {
    return SetExtractorBuffer(AncEngine::kAuxExtractor, input, false, frame, channel, frameSize);
}

bool CHXR5CardStreaming::SetAuxExtractorField2Buffer(uint32_t input, uint32_t frame, HXR5Channel channel,
                                                     HXR5FrameSize frameSize) {
    return SetExtractorBuffer(AncEngine::kAuxExtractor, input, true, frame, channel, frameSize);
}

// Returns the addresses as the engine holds them, with inclusive ends. After InitAncExtractor they
// are all 0 until the buffers are set.
bool CHXR5CardStreaming::GetAncExtractorBuffers(uint32_t input, uint64_t& field1Start, uint64_t& field1End,
                                                uint64_t& field2Start, uint64_t& field2End) {
    field1Start = field1End = field2Start = field2End = 0;
    uint32_t e = 0;
    // Read into a local array first, so a failure halfway leaves all four outputs at 0. The loop
    // relies on the four address registers following one another from the field 1 start.
    uint32_t v[4] = {};
    if (!AncEngineBlock(AncEngine::kSDIExtractor, input, true, e))
        return false;
    for (uint32_t i = 0; i < 4; ++i)
        if (!ReadRegister(e + kAncExtF1Start + i, v[i]))
            return false;
    field1Start = v[0];
    field1End = v[1];
    field2Start = v[2];
    field2End = v[3];
    return true;
}

// Like GetAncExtractorBuffers, except that the last value is calculated: with field 1 from
// 0x1FFC000 to 0x1FFDFFF and field 2 starting at 0x1FFE000, the field 2 end is 0x1FFFFFF.
bool CHXR5CardStreaming::GetAuxExtractorBuffers(uint32_t input, uint64_t& field1Start, uint64_t& field1End,
                                                uint64_t& field2Start, uint64_t& field2End) {
    field1Start = field1End = field2Start = field2End = 0;
    uint32_t x = 0;
    uint32_t v[3] = {};
    if (!AncEngineBlock(AncEngine::kAuxExtractor, input, true, x))
        return false;
    for (uint32_t i = 0; i < 3; ++i)
        if (!ReadRegister(x + kAncExtF1Start + i, v[i]))
            return false;
    field1Start = v[0];
    field1End = v[1];
    field2Start = v[2];
    // No field-2 end register: field 2 is as long as field 1.
    field2End = uint64_t(v[2]) + v[1] - v[0];
    return true;
}

// The set is emptied before the engine check, so a refused call returns no stale DIDs.
bool CHXR5CardStreaming::GetAncExtractorIgnoredDIDs(uint32_t input, std::set<uint8_t>& dids) {
    dids.clear();
    uint32_t e = 0;
    return AncEngineBlock(AncEngine::kSDIExtractor, input, true, e) &&
           ReadDIDRegisters(e + kAncExtIgnoreDID, kSDIDIDRegisters, dids);
}

// Replaces the whole list, the defaults from InitAncExtractor included. Only the twenty lowest
// nonzero DIDs are kept; an empty set clears all the places.
bool CHXR5CardStreaming::SetAncExtractorIgnoredDIDs(uint32_t input, const std::set<uint8_t>& dids) {
    uint32_t e = 0;
    return AncEngineBlock(AncEngine::kSDIExtractor, input, true, e) &&
           WriteDIDRegisters(e + kAncExtIgnoreDID, kSDIDIDRegisters, dids);
}

bool CHXR5CardStreaming::GetAuxExtractorFilterDIDs(uint32_t input, std::set<uint8_t>& dids) {
    dids.clear();
    uint32_t x = 0;
    return AncEngineBlock(AncEngine::kAuxExtractor, input, true, x) &&
           ReadDIDRegisters(x + kAncExtIgnoreDID, kAuxDIDRegisters, dids);
}

// Holds the sixteen lowest nonzero DIDs. The count must stay at four registers, because the one
// after them in an auxiliary block does not belong to the filter.
bool CHXR5CardStreaming::SetAuxExtractorFilterDIDs(uint32_t input, const std::set<uint8_t>& dids) {
    uint32_t x = 0;
    return AncEngineBlock(AncEngine::kAuxExtractor, input, true, x) &&
           WriteDIDRegisters(x + kAncExtIgnoreDID, kAuxDIDRegisters, dids);
}

// Gives the byte count of one field. An overrun makes the call fail with bytes at 0, exactly like
// a failed read; GetExtractorOverrun tells the two apart.
bool CHXR5CardStreaming::GetExtractorBytes(AncEngine engine, uint32_t input, bool field2, uint32_t& bytes) {
    bytes = 0;
    uint32_t base = 0, usage = 0;
    if (!AncEngineBlock(engine, input, true, base) ||
        !ReadRegister(base + (field2 ? kAncExtF2Usage : kAncExtF1Usage), usage) ||
        (usage & (1u << kAncExtOverrunBit)) != 0)
        return false;
    // The bits above the count are masked off: a register value of 0x0F000010 gives 0x10 bytes.
    bytes = usage & kAncExtUsageMask;
    return true;
}

// which selects the total (0), field 1 (1) or field 2 (2) by adding it to the register of the
// total, so the three registers must stay adjacent. It is tested first, which keeps a larger value
// from reading some other register.
bool CHXR5CardStreaming::GetExtractorOverrun(AncEngine engine, uint32_t input, bool& overrun, uint32_t which) {
    overrun = false;
    uint32_t base = 0;
    return which <= 2 && AncEngineBlock(engine, input, true, base) &&
           ReadBit(base + kAncExtMemoryTotal + which, kAncExtOverrunBit, overrun);
}

bool CHXR5CardStreaming::GetAncExtractorField1Bytes(uint32_t input, uint32_t& bytes) {
    return GetExtractorBytes(AncEngine::kSDIExtractor, input, false, bytes);
}

bool CHXR5CardStreaming::GetAncExtractorField2Bytes(uint32_t input, uint32_t& bytes) {
    return GetExtractorBytes(AncEngine::kSDIExtractor, input, true, bytes);
}

bool CHXR5CardStreaming::GetAncExtractorOverrun(uint32_t input, bool& overrun, uint32_t which) {
    return GetExtractorOverrun(AncEngine::kSDIExtractor, input, overrun, which);
}

bool CHXR5CardStreaming::GetAuxExtractorField1Bytes(uint32_t input, uint32_t& bytes) {
    return GetExtractorBytes(AncEngine::kAuxExtractor, input, false, bytes);
}

bool CHXR5CardStreaming::GetAuxExtractorField2Bytes(uint32_t input, uint32_t& bytes) {
    return GetExtractorBytes(AncEngine::kAuxExtractor, input, true, bytes);
}

bool CHXR5CardStreaming::GetAuxExtractorOverrun(uint32_t input, bool& overrun, uint32_t which) {
    return GetExtractorOverrun(AncEngine::kAuxExtractor, input, overrun, which);
}
