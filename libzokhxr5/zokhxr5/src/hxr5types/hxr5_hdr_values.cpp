/*
 * Converts HDR metadata from register integers to floats, scaling the chromaticities and the
 * minimum luminance and copying the other values.
 */
#include "hxr5_hdr_values.h"

bool HXR5HDRRegisterValuesToFloats(HXR5HDRFloatValues& out, const HXR5HDRRegisterValues& in) {
    const uint16_t chroma[8] = {in.greenPrimaryX, in.greenPrimaryY, in.bluePrimaryX, in.bluePrimaryY,
                                in.redPrimaryX,   in.redPrimaryY,   in.whitePointX,  in.whitePointY};
    // Rejection needs all eight values above 50000; a single one in range lets the whole set
    // through, including the others.
    bool allAbove = true;
    for (const uint16_t c : chroma)
        allAbove = allAbove && c > 50000;
    // Returns before the first write, so the caller's output keeps its old contents.
    if (allAbove)
        return false;
    // With this unit 50000 becomes 1.0, and a minimum luminance of 50 becomes 0.005 with the next.
    constexpr float kChromaUnit = 0.00002f;
    constexpr float kLuminanceUnit = 0.0001f;
    float* targets[8] = {&out.greenPrimaryX, &out.greenPrimaryY, &out.bluePrimaryX, &out.bluePrimaryY,
                         &out.redPrimaryX,   &out.redPrimaryY,   &out.whitePointX,  &out.whitePointY};
    for (int i = 0; i < 8; ++i)
        *targets[i] = float(chroma[i]) * kChromaUnit;
    out.maxMasteringLuminance = in.maxMasteringLuminance;
    out.minMasteringLuminance = float(in.minMasteringLuminance) * kLuminanceUnit;
    out.maxContentLightLevel = in.maxContentLightLevel;
    out.maxFrameAverageLightLevel = in.maxFrameAverageLightLevel;
    out.electroOpticalTransferFunction = in.electroOpticalTransferFunction;
    out.staticMetadataDescriptorID = in.staticMetadataDescriptorID;
    return true;
}
