// HXR5CSCCoefficientSet: the ten custom coefficients of a colour-space
// converter as raw register field values (11 or 13 bits; the register write
// keeps only the field's bits). A plain value.
#pragma once

#include <cstdint>

struct HXR5CSCCoefficientSet {
    uint32_t coefficient1 = 0;
    uint32_t coefficient2 = 0;
    uint32_t coefficient3 = 0;
    uint32_t coefficient4 = 0;
    uint32_t coefficient5 = 0;
    uint32_t coefficient6 = 0;
    uint32_t coefficient7 = 0;
    uint32_t coefficient8 = 0;
    uint32_t coefficient9 = 0;
    uint32_t coefficient10 = 0;

    // coefficient1 .. coefficient10 by index 0..9.
    uint32_t& operator[](uint32_t index) { return this->*kFields[index]; }
    uint32_t operator[](uint32_t index) const { return this->*kFields[index]; }
    bool operator==(const HXR5CSCCoefficientSet&) const = default;

    static constexpr uint32_t kCount = 10;

private:
    static constexpr uint32_t HXR5CSCCoefficientSet::*kFields[kCount] = {
        &HXR5CSCCoefficientSet::coefficient1, &HXR5CSCCoefficientSet::coefficient2,
        &HXR5CSCCoefficientSet::coefficient3, &HXR5CSCCoefficientSet::coefficient4,
        &HXR5CSCCoefficientSet::coefficient5, &HXR5CSCCoefficientSet::coefficient6,
        &HXR5CSCCoefficientSet::coefficient7, &HXR5CSCCoefficientSet::coefficient8,
        &HXR5CSCCoefficientSet::coefficient9, &HXR5CSCCoefficientSet::coefficient10,
    };
};
