// HXR5SmpteLineNumber: the field layout of a standard: the first SMPTE line of
// each field (no VANC) and which field comes first. A plain value.
#pragma once

#include <cstdint>

#include "hxr5_video_types.h"

struct HXR5SmpteLineNumber {
    explicit HXR5SmpteLineNumber(HXR5Standard standard = HXR5_STANDARD_INVALID);

    // The last active line of field 0 (the even rows) or 1; 0 above field 1 or
    // where the standard sets no limit.
    uint32_t GetLastActiveLine(uint32_t field = 0) const;
    // The same answer under the name other code knows it by: the last active line.
    uint32_t GetFirstActiveLine(uint32_t field = 0) const { return GetLastActiveLine(field); }

    uint32_t fFirstActiveLine[2];  // SMPTE line of the first active line of fields 1 and 2
    bool fFirstFieldTop;           // false only for 525 lines
    HXR5Standard fStandard;
};

// The SMPTE line tables by standard, shared with the raster descriptor.
struct HXR5SmpteLineTable {
    uint32_t firstLine[3][2];  // [VANC mode off, tall, taller][field 1, field 2]
    uint32_t lastLine[2];      // [field 1, field 2]; 0 = no limit
    // The row of standard s, or null above 15.
    static const HXR5SmpteLineTable* Of(HXR5Standard standard);
};
