// HXR5CSCMethod: how a colour-space converter computes: the basic matrix, the
// enhanced one, or enhanced quad, where the first converter of a group of four
// drives the whole group. A plain enumeration.
#pragma once

#include <cstdint>

enum HXR5CSCMethod : uint32_t {
    HXR5_CSC_METHOD_UNKNOWN = 0,
    HXR5_CSC_METHOD_BASIC = 1,
    HXR5_CSC_METHOD_ENHANCED = 2,
    HXR5_CSC_METHOD_ENHANCED_QUAD = 3,
};
