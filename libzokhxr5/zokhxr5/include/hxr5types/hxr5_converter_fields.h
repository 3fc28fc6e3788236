// The single-field settings of the card's converter, processing amplifier,
// analog video stages and stereo compressor: name, register, mask, shift.
// CHXR5Card has a Set<name> (value) and a Get<name> (out value) for each,
// one register access each; none asks the device's capabilities. Data only.
#pragma once

// clang-format off
#define HXR5_CONVERTER_FIELDS(X)                                   \
    X(UpConvertMode,                   131,   0x700,      8)      \
    X(ConverterOutStandard,            131,   0x7000,     12)     \
    X(ConverterOutRate,                131,   0x78000000, 27)     \
    X(ConverterInStandard,             131,   0x7,        0)      \
    X(ConverterInRate,                 131,   0x7800000,  23)     \
    X(ConverterPulldown,               131,   0x40,       6)      \
    X(ConversionControlBits16To17,     131,   0x30000,    16)     \
    /* bit 17 alone; a write also clears bit 16 */                 \
    X(UpConvertLine21Mode,             131,   0x30000,    17)     \
    X(DownConvertMode,                 131,   0x30,       4)      \
    X(IsoConvertMode,                  131,   0x700000,   20)     \
    X(ConverterOutPsF,                 131,   0x8000,     15)     \
    X(ProcAmpSDRegsInitialized,        10200, 0xFFFFFFFF, 0)      \
    X(ProcAmpStandardDefBrightness,    10201, 0xFFFFFFFF, 0)      \
    X(ProcAmpStandardDefContrast,      10202, 0xFFFFFFFF, 0)      \
    X(ProcAmpStandardDefSaturation,    10203, 0xFFFFFFFF, 0)      \
    X(ProcAmpStandardDefHue,           10204, 0xFFFFFFFF, 0)      \
    X(ProcAmpStandardDefCbOffset,      10205, 0xFFFFFFFF, 0)      \
    X(ProcAmpStandardDefCrOffset,      10206, 0xFFFFFFFF, 0)      \
    X(ProcAmpHDRegsInitialized,        10220, 0xFFFFFFFF, 0)      \
    X(ProcAmpHighDefBrightness,        10221, 0xFFFFFFFF, 0)      \
    X(ProcAmpHighDefContrast,          10222, 0xFFFFFFFF, 0)      \
    X(ProcAmpHighDefSaturationCb,      10223, 0xFFFFFFFF, 0)      \
    X(ProcAmpHighDefSaturationCr,      10224, 0xFFFFFFFF, 0)      \
    X(ProcAmpHighDefCbOffset,          10226, 0xFFFFFFFF, 0)      \
    X(ProcAmpHighDefCrOffset,          10227, 0xFFFFFFFF, 0)      \
    X(ProcAmpC1Y,                      84,    0xFFF,      0)      \
    X(ProcAmpC1CB,                     84,    0xFFF0000,  16)     \
    X(ProcAmpC1CR,                     85,    0xFFF,      0)      \
    X(ProcAmpC2CB,                     85,    0xFFF0000,  16)     \
    X(ProcAmpC2CR,                     86,    0xFFF,      0)      \
    X(ProcAmpOffsetY,                  86,    0xFFF0000,  16)     \
    X(AnalogInputControl,              82,    0x1F,       0)      \
    X(AnalogOutBits13To15,             128,   0xE000,     13)     \
    X(AnalogOutBits21To24,             128,   0x1E00000,  21)     \
    X(StereoCompressorBits0To3,        192,   0xF,        0)      \
    X(StereoCompressorBits4To7,        192,   0xF0,       4)      \
    X(StereoCompressorBit4,            192,   0x10,       4)      \
    X(StereoCompressorBit5,            192,   0x20,       5)      \
    X(StereoCompressorBit6,            192,   0x40,       6)      \
    X(StereoCompressorBit7,            192,   0x80,       7)      \
    X(StereoCompressorBits8To10,       192,   0x700,      8)      \
    X(StereoCompressorBits16To23,      192,   0xFF0000,   16)     \
    X(StereoCompressorBits24To31,      192,   0xFF000000, 24)
// clang-format on
