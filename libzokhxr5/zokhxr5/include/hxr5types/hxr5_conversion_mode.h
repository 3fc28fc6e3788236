// HXR5ConversionMode: a mode of the card's up, down and cross converter, each
// naming a source and a destination video format (HXR5ConversionModeToInputFormat,
// HXR5ConversionModeToOutputFormat). Modes 13 to 16 name no formats.
#pragma once

#include <cstdint>

enum HXR5ConversionMode : uint32_t {
    HXR5_CONVERSIONMODE_FIRST = 0,
    HXR5_CONVERSIONMODE_LAST = 30,
    HXR5_CONVERSIONMODE_INVALID = 37,  // no mode
};
