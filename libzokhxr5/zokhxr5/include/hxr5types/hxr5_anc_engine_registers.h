// Register blocks of the card's ancillary-data engines: the SDI extractors
// and inserters (eight each) and the HDMI auxiliary extractors (four), each a
// block of 0x40 registers, with the register offsets and control bits the
// card's engine methods program. Data only.
#pragma once

#include <cstdint>

#include "hxr5_video_types.h"

constexpr uint32_t kAncEngineStride = 0x40;
constexpr uint32_t kAncExtractorBase = 0x1000;
constexpr uint32_t kAncInserterBase = 0x1200;
constexpr uint32_t kAuxExtractorBase = 0x1DC0;
constexpr uint32_t kAncEngineCount = 8;  // SDI extractors, and SDI inserters
constexpr uint32_t kAuxExtractorCount = 4;

// Offsets in an SDI extractor block; the HDMI auxiliary extractor has the
// same offsets 0-3 and 6-11 (no field-2 end), its DID filter at 12-15.
enum HXR5AncExtractorRegister : uint32_t {
    kAncExtControl = 0,
    kAncExtF1Start = 1,
    kAncExtF1End = 2,
    kAncExtF2Start = 3,
    kAncExtF2End = 4,
    kAncExtFieldCutoff = 5,
    kAncExtMemoryTotal = 6,
    kAncExtF1Usage = 7,
    kAncExtF2Usage = 8,
    kAncExtVBlankLines = 9,
    kAncExtLinesPerFrame = 10,
    kAncExtFieldIDLines = 11,
    kAncExtIgnoreDID = 12,  // 12..16, four DIDs each, byte 0 first; 0 is an empty place
    kAncExtAnalogStartLine = 17,
    kAncExtAnalogF1YFilter = 18,  // 18..21: F1 Y, F2 Y, F1 C, F2 C
    kAncExtAnalogActLineLen = 27,
};

// Offsets in an SDI inserter block.
enum HXR5AncInserterRegister : uint32_t {
    kAncInsFieldBytes = 0,  // low 16 bits of the field-1 count in bits 0-15, of field 2 in bits 16-31
    kAncInsControl = 1,
    kAncInsF1Start = 2,
    kAncInsF2Start = 3,
    kAncInsPixelDelay = 4,
    kAncInsActiveStart = 5,
    kAncInsPixelsPerLine = 6,
    kAncInsLinesPerFrame = 7,
    kAncInsFieldIDLines = 8,
    kAncInsChromaBlankLines = 11,
    kAncInsF1ChromaMask = 12,
    kAncInsF2ChromaMask = 13,
    kAncInsFieldBytesHigh = 14,  // the high 16 bits, laid out as kAncInsFieldBytes
    kAncInsRTPPayloadID = 16,
    kAncInsRTPSSRC = 17,
    kAncInsIPChannel = 18,
};

// Control bits of the extractors (SDI and HDMI auxiliary).
constexpr uint32_t kAncExtHancYBit = 0;
constexpr uint32_t kAncExtVancYBit = 4;
constexpr uint32_t kAncExtHancCBit = 8;
constexpr uint32_t kAncExtVancCBit = 12;
constexpr uint32_t kAncExtProgressiveBit = 16;
constexpr uint32_t kAncExtSyncMask = 0x3000000;  // 0 per field, 1 per frame, 2 at once
constexpr uint32_t kAncExtSyncShift = 24;
constexpr uint32_t kAncExtSyncFrame = 1;
constexpr uint32_t kAncExtDisableBit = 28;  // memory writes disabled
constexpr uint32_t kAuxExtFilterInclusionBit = 29;
constexpr uint32_t kAncExtSDDemuxBit = 30;
constexpr uint32_t kAncExtOverrunBit = 28;       // in the memory total and usage registers
constexpr uint32_t kAncExtUsageMask = 0xFFFFFF;  // bytes written

// Control bits of the inserters.
constexpr uint32_t kAncInsHancYBit = 0;
constexpr uint32_t kAncInsVancYBit = 4;
constexpr uint32_t kAncInsHancCBit = 8;
constexpr uint32_t kAncInsVancCBit = 12;
constexpr uint32_t kAncInsProgressiveBit = 24;
constexpr uint32_t kAncInsDisableBit = 28;  // memory reads disabled
constexpr uint32_t kAncInsExtendedProbeBit = 29;
constexpr uint32_t kAncInsSDSplitBit = 31;

// Standards whose engines run progressive, and the SD standards.
constexpr bool HXR5AncProgressiveStandard(uint32_t standard) {
    return standard == HXR5_STANDARD_720 || standard == HXR5_STANDARD_1080p || standard == HXR5_STANDARD_2Kx1080p ||
           (standard >= HXR5_STANDARD_3840x2160p && standard <= HXR5_STANDARD_8192);
}
constexpr bool HXR5AncSDStandard(uint32_t standard) {
    return standard == HXR5_STANDARD_525 || standard == HXR5_STANDARD_625;
}
