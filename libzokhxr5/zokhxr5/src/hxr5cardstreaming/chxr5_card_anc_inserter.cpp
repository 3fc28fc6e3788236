// CHXR5CardStreaming: the SDI ancillary inserters, which read the packets of a frame's
// ancillary regions and insert them into the outgoing video: their line
// programming per standard, the extended-mode probe, enabling, buffer
// addresses with the byte counts to insert, and the IP parameters.
#include "chxr5_card_streaming.h"
#include "hxr5_anc_engine_registers.h"
#include "hxr5_device_features.h"

namespace {

// WriteFields entries take the form register, mask, shift, value, so each mask marks the bits a
// value may occupy after its shift. kHigh12 is one bit wider than kHigh11 because total line
// lengths reach 2640 (0xA50), past the 2047 that 11 bits hold.
constexpr uint32_t kLow10 = 0x3FF;
constexpr uint32_t kLow11 = 0x7FF;
constexpr uint32_t kHigh11 = 0x7FF0000;
constexpr uint32_t kHigh12 = 0xFFF0000;
constexpr uint32_t kLow16 = 0xFFFF;
constexpr uint32_t kHigh16 = 0xFFFF0000;
constexpr uint32_t kWhole = 0xFFFFFFFF;

// The inserters' line programming of a standard: first active lines of the
// two fields, active and total line length, lines per frame, field-ID lines
// (i5, i6; i7, i8 in the extended mode), pixel delay in the extended mode.
struct InserterLines {
    // InitAncInserter picks the entries by position, so their order is fixed. i5 and i6 share one
    // register with i7 and i8: the extended mode decides which pair is written, and i9 is written
    // only in that mode.
    uint32_t i[10];
};
// kInserterRowOf refers to these rows by position, so a new row belongs at the end. Progressive
// rows hold 0 for the second field's first line and for i5 and i6. The all-zero row is still
// programmed, and InitAncInserter succeeds with it.
constexpr InserterLines kInserterRows[] = {
    {{21, 564, 1920, 2200, 1125, 1125, 563, 7, 569, 8}},  // 1080i
    {{26, 0, 1280, 1280, 750, 0, 0, 7, 0, 8}},            // 720p
    {{21, 283, 720, 720, 525, 3, 265, 10, 273, 8}},       // 525
    {{23, 336, 720, 864, 625, 625, 312, 6, 319, 8}},      // 625
    {{42, 0, 1920, 2640, 1125, 0, 0, 7, 0, 8}},           // 1080p, 3840 progressive
    {{42, 0, 2048, 2640, 1125, 0, 0, 7, 0, 8}},           // 2K, 4096 progressive
    {{21, 564, 2048, 2200, 1125, 1125, 563, 7, 569, 8}},  // 2Kx1080i
    {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},                     // 8K, 4K interlaced
};
// Row of kInserterRows for each standard 0..15.
constexpr uint8_t kInserterRowOf[HXR5_STANDARD_4096i + 1] = {0, 1, 2, 3, 4, 5, 5, 6, 4, 5, 4, 5, 7, 7, 7, 7};

}  // namespace

// Sets the probe bit and reads it back: firmware with the extended mode keeps it, other firmware
// returns 0. The bit is not cleared afterwards, so a successful probe leaves it set in the control
// register. On failure extended is false.
bool CHXR5CardStreaming::ProbeAncInserterExtendedMode(uint32_t output, bool& extended) {
    extended = false;
    uint32_t i = 0;
    return AncEngineBlock(AncEngine::kSDIInserter, output, false, i) &&
           WriteBit(i + kAncInsControl, kAncInsExtendedProbeBit, true) &&
           ReadBit(i + kAncInsControl, kAncInsExtendedProbeBit, extended);
}

bool CHXR5CardStreaming::InitAncInserter(uint32_t output, HXR5Channel channel, HXR5Standard standard) {
    uint32_t i = 0;
    HXR5Standard used = HXR5_STANDARD_INVALID;
    if (!AncEngineBlock(AncEngine::kSDIInserter, output, true, i) ||
        !AncEngineStandard(output, channel, standard, used))
        return false;
    // Field 1 lies between the two distances: a field-2 distance beyond the
    // field-1 distance is no layout, and is refused before anything is written.
    uint32_t distance1 = 0, distance2 = 0;
    bool extended = false;
    // The probe comes last because it writes to the card; the short-circuit keeps a refused layout
    // from touching any register. Equal distances pass and give an empty field 1.
    if (!ReadRegister(kVRegAncField1Offset, distance1) || !ReadRegister(kVRegAncField2Offset, distance2) ||
        distance2 > distance1 || !ProbeAncInserterExtendedMode(output, extended))
        return false;
    // Distances count back from the frame's end, so field 1 runs from distance1 to distance2 and
    // field 2 from there to the end. With distances 0x3579B and 0x23456, field 1 has 0x12345 bytes
    // and field 2 has 0x23456.
    const uint32_t field1Bytes = distance1 - distance2;
    const uint32_t field2Bytes = distance2;
    const uint32_t* r = kInserterRows[kInserterRowOf[used]].i;
    const uint32_t control = i + kAncInsControl;
    const uint32_t active = i + kAncInsActiveStart;
    const uint32_t pixels = i + kAncInsPixelsPerLine;
    const uint32_t fieldID = i + kAncInsFieldIDLines;
    const uint32_t delay = i + kAncInsPixelDelay;
    // The delay register's whole-width entry follows its two partial ones, so r[9] or 0 is what
    // remains. Byte counts are split across two registers, field 1 in the low halves: 0x12345 and
    // 0x23456 become 0x34562345 and 0x00020001. The disable bit is not among the entries, so an
    // inserter keeps its enabled state.
    return WriteFields({
        {active, kLow11, 0, r[0]},
        {active, kHigh11, 16, r[1]},
        {pixels, kLow11, 0, r[2]},
        {pixels, kHigh12, 16, r[3]},
        {i + kAncInsLinesPerFrame, kLow11, 0, r[4]},
        {fieldID, kHigh11, 16, extended ? r[7] : r[5]},
        {fieldID, kLow11, 0, extended ? r[8] : r[6]},
        {control, 1u << kAncInsProgressiveBit, kAncInsProgressiveBit, HXR5AncProgressiveStandard(used)},
        {control, 1u << kAncInsSDSplitBit, kAncInsSDSplitBit, HXR5AncSDStandard(used)},
        {control, 1u << kAncInsHancCBit, kAncInsHancCBit, 0},
        {control, 1u << kAncInsHancYBit, kAncInsHancYBit, 0},
        {control, 1u << kAncInsVancCBit, kAncInsVancCBit, 1},
        {control, 1u << kAncInsVancYBit, kAncInsVancYBit, 1},
        {delay, kLow10, 0, 0},
        {delay, kHigh11, 16, 0},
        {i + kAncInsChromaBlankLines, kWhole, 0, 0},
        {i + kAncInsF1ChromaMask, kWhole, 0, 0},
        {i + kAncInsF2ChromaMask, kWhole, 0, 0},
        {delay, kWhole, 0, extended ? r[9] : 0},
        {i + kAncInsFieldBytes, kWhole, 0, (field1Bytes & kLow16) | (field2Bytes << 16)},
        {i + kAncInsFieldBytesHigh, kWhole, 0, (field1Bytes >> 16) | (field2Bytes & kHigh16)},
    });
}

// The VANC bits are written before the probe, so they stay changed if the probe fails. Without the
// extended mode the call still returns true and leaves the HANC bits as they were.
bool CHXR5CardStreaming::SetAncInserterComponents(uint32_t output, bool vancY, bool vancC, bool hancY, bool hancC) {
    uint32_t i = 0;
    bool extended = false;
    if (!AncEngineBlock(AncEngine::kSDIInserter, output, false, i))
        return false;
    const uint32_t control = i + kAncInsControl;
    if (!WriteBits({{control, kAncInsVancYBit, vancY}, {control, kAncInsVancCBit, vancC}}) ||
        !ProbeAncInserterExtendedMode(output, extended))
        return false;
    // Firmware without the extended mode inserts no HANC packets.
    return !extended || WriteBits({{control, kAncInsHancYBit, hancY}, {control, kAncInsHancCBit, hancC}});
}

bool CHXR5CardStreaming::EnableAncInserter(uint32_t output, bool enable) {
    uint32_t i = 0;
    if (!AncEngineBlock(AncEngine::kSDIInserter, output, true, i))
        return false;
    const uint32_t control = i + kAncInsControl;
    // Components and chroma blanking are cleared before the disable bit is set, and a failed write
    // here returns with that bit untouched. Enabling again does not restore them: InitAncInserter
    // or SetAncInserterComponents must turn the components back on.
    if (!enable && !(WriteBits({{control, kAncInsHancCBit, 0},
                                {control, kAncInsHancYBit, 0},
                                {control, kAncInsVancCBit, 0},
                                {control, kAncInsVancYBit, 0}}) &&
                     WriteFields({{i + kAncInsChromaBlankLines, kWhole, 0, 0},
                                  {i + kAncInsF1ChromaMask, kWhole, 0, 0},
                                  {i + kAncInsF2ChromaMask, kWhole, 0, 0}})))
        return false;
    // The hardware bit means disabled, hence the inversion here and in IsAncInserterEnabled.
    return WriteBits({{control, kAncInsDisableBit, !enable}});
}

bool CHXR5CardStreaming::IsAncInserterEnabled(uint32_t output, bool& enabled) {
    enabled = false;
    uint32_t i = 0;
    bool disabled = true;
    if (!AncEngineBlock(AncEngine::kSDIInserter, output, true, i) ||
        !ReadBit(i + kAncInsControl, kAncInsDisableBit, disabled))
        return false;
    enabled = !disabled;
    return true;
}

// The field's buffer starts its distance before End; the count to insert
// goes into the field's halves of the two byte-count registers.
bool CHXR5CardStreaming::SetInserterBuffer(uint32_t output, bool field2, uint32_t frame, uint32_t fieldBytes,
                                           HXR5Channel channel, HXR5FrameSize frameSize) {
    uint32_t i = 0, distance = 0;
    uint64_t end = 0, frameBytes = 0;
    // The distance is checked against the frame size before the subtraction, so the start cannot
    // fall into the preceding frame; a distance equal to the frame size gives the frame's first
    // byte. For frame 3 of 8 MiB frames the end is 32 MiB, and a 16 KiB distance gives 0x1FFC000.
    if (!AncEngineBlock(AncEngine::kSDIInserter, output, true, i) ||
        !AncFrameEnd(output, frame, channel, frameSize, false, end, frameBytes) ||
        !ReadRegister(field2 ? kVRegAncField2Offset : kVRegAncField1Offset, distance) || distance > frameBytes ||
        !WriteAncAddress(i + (field2 ? kAncInsF2Start : kAncInsF1Start), end - distance))
        return false;
    const uint32_t mask = field2 ? kHigh16 : kLow16;
    const uint32_t shift = field2 ? 16 : 0;
    // Replaces the full region size that InitAncInserter stored as the count, so a later
    // InitAncInserter overwrites it. The mask spares the other field's half: 0x6789A for field 2
    // puts 0x789A and 0x6 into the upper halves.
    return WriteFields({{i + kAncInsFieldBytes, mask, shift, fieldBytes & kLow16},
                        {i + kAncInsFieldBytesHigh, mask, shift, fieldBytes >> 16}});
}

bool CHXR5CardStreaming::SetAncInserterField1Buffer(uint32_t output, uint32_t frame, uint32_t fieldBytes,
                                                    HXR5Channel channel, HXR5FrameSize frameSize) {
    return SetInserterBuffer(output, false, frame, fieldBytes, channel, frameSize);
}

bool CHXR5CardStreaming::SetAncInserterField2Buffer(uint32_t output, uint32_t frame, uint32_t fieldBytes,
                                                    HXR5Channel channel, HXR5FrameSize frameSize) {
    return SetInserterBuffer(output, true, frame, fieldBytes, channel, frameSize);
}

bool CHXR5CardStreaming::GetAncInserterBuffers(uint32_t output, uint64_t& field1Start, uint64_t& field2Start) {
    field1Start = field2Start = 0;
    uint32_t i = 0, start1 = 0, start2 = 0;
    // Both registers are read into locals first, so a failure of either leaves both results at 0.
    if (!AncEngineBlock(AncEngine::kSDIInserter, output, true, i) || !ReadRegister(i + kAncInsF1Start, start1) ||
        !ReadRegister(i + kAncInsF2Start, start2))
        return false;
    field1Start = start1;
    field2Start = start2;
    return true;
}

bool CHXR5CardStreaming::SetAncInserterIPParams(uint32_t output, uint32_t ipChannel, uint32_t payloadID,
                                                uint32_t ssrc) {
    uint32_t i = 0;
    // The IP video feature is tested instead of the SDI one, and before any write. Just the low 16
    // bits of ipChannel are kept, 0x12345678 becoming 0x5678, while payloadID and ssrc are written
    // unmasked.
    return AncEngineBlock(AncEngine::kSDIInserter, output, false, i) && IsSupported(kFeatureIPVideo) &&
           WriteFields({{i + kAncInsIPChannel, kWhole, 0, ipChannel & kLow16},
                        {i + kAncInsRTPPayloadID, kWhole, 0, payloadID},
                        {i + kAncInsRTPSSRC, kWhole, 0, ssrc}});
}
