// HXR5MatteColor: the flat colour a mixer keys in, as three 10-bit YCbCr
// codes (Y is the full code, 64 for black). A plain value.
#pragma once

#include <cstdint>

struct HXR5MatteColor {
    bool operator==(const HXR5MatteColor&) const = default;

    uint16_t fCb = 0;
    uint16_t fY = 0;
    uint16_t fCr = 0;
};
