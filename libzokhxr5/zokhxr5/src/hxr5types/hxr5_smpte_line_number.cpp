/*
 * Looks up the first and last active line numbers of a video standard's two fields in one constant
 * table. The constructor copies the first lines from the table's first pair and keeps the
 * standard, and GetLastActiveLine uses that standard to find the table again. A standard without a
 * table gives zeros, not an error.
 */
#include "hxr5_smpte_line_number.h"

namespace {

constexpr HXR5SmpteLineTable kProgressiveUHD = {{{42, 43}, {10, 11}, {8, 9}}, {2201, 0}};
constexpr HXR5SmpteLineTable k8K = {{{42, 43}, {10, 11}, {8, 9}}, {4361, 0}};

// Indexed by the standard's numeric value, so the row order must follow the enum.
constexpr HXR5SmpteLineTable kTables[16] = {
    {{{21, 584}, {5, 568}, {4, 567}}, {560, 1123}},     // 1080i
    {{{26, 27}, {6, 7}, {6, 7}}, {745, 745}},           // 720p
    {{{21, 283}, {10, 272}, {7, 269}}, {263, 525}},     // 525
    {{{23, 336}, {12, 325}, {5, 318}}, {310, 623}},     // 625
    {{{42, 43}, {10, 11}, {8, 9}}, {1121, 1121}},       // 1080p
    {{{211, 1201}, {211, 1201}, {211, 1201}}, {0, 0}},  // 2K
    {{{42, 43}, {10, 11}, {8, 9}}, {1121, 1121}},       // 2Kx1080p
    {{{21, 584}, {5, 568}, {4, 567}}, {0, 0}},          // 2Kx1080i
    kProgressiveUHD,
    kProgressiveUHD,
    kProgressiveUHD,
    kProgressiveUHD,
    k8K,
    k8K,
    k8K,
    k8K,
};

}  // namespace

const HXR5SmpteLineTable* HXR5SmpteLineTable::Of(HXR5Standard standard) {
    return uint32_t(standard) < 16 ? &kTables[standard] : nullptr;
}

HXR5SmpteLineNumber::HXR5SmpteLineNumber(HXR5Standard standard)
    : fFirstActiveLine{0, 0}, fFirstFieldTop(standard != HXR5_STANDARD_525), fStandard(standard) {
    if (const HXR5SmpteLineTable* table = HXR5SmpteLineTable::Of(standard)) {
        fFirstActiveLine[0] = table->firstLine[0][0];
        fFirstActiveLine[1] = table->firstLine[0][1];
    }
}

uint32_t HXR5SmpteLineNumber::GetLastActiveLine(uint32_t field) const {
    const HXR5SmpteLineTable* table = HXR5SmpteLineTable::Of(fStandard);
    if (!table || field > 1)
        return 0;
    // The two limits swap when fFirstFieldTop is false: for 525, field 0 ends at 525 and field 1
    // at 263.
    const bool firstLimit = (field == 0) == fFirstFieldTop;
    return table->lastLine[firstLimit ? 0 : 1];
}
