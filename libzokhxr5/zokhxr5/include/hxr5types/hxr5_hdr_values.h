// HDR static metadata as the card's HDR registers hold it and as people read
// it, and the conversion between the two. Plain values; pure function.
#pragma once

#include <cstdint>

struct HXR5HDRRegisterValues {
    uint16_t greenPrimaryX, greenPrimaryY;  // units of 0.00002
    uint16_t bluePrimaryX, bluePrimaryY;
    uint16_t redPrimaryX, redPrimaryY;
    uint16_t whitePointX, whitePointY;
    uint16_t maxMasteringLuminance;      // whole units
    uint16_t minMasteringLuminance;      // units of 0.0001
    uint16_t maxContentLightLevel;       // whole units
    uint16_t maxFrameAverageLightLevel;  // whole units
    uint8_t electroOpticalTransferFunction;
    uint8_t staticMetadataDescriptorID;
};

struct HXR5HDRFloatValues {
    float greenPrimaryX, greenPrimaryY;
    float bluePrimaryX, bluePrimaryY;
    float redPrimaryX, redPrimaryY;
    float whitePointX, whitePointY;
    uint16_t maxMasteringLuminance;
    float minMasteringLuminance;  // whole units
    uint16_t maxContentLightLevel;
    uint16_t maxFrameAverageLightLevel;
    uint8_t electroOpticalTransferFunction;
    uint8_t staticMetadataDescriptorID;
};

// False, with the output untouched, when all eight chromaticities are above 50000.
bool HXR5HDRRegisterValuesToFloats(HXR5HDRFloatValues& out, const HXR5HDRRegisterValues& in);
