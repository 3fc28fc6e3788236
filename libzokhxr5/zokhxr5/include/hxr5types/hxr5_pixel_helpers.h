// Pixel helpers of the device library: one row of a 10-bit YCbCr frame buffer
// (three 10-bit components per 32-bit little-endian word) to and from 16-bit
// component values. Pure functions; two threads must not pack one row at once.
#pragma once

#include <cstdint>
#include <vector>

#include "hxr5_buffer.h"
#include "hxr5_raster_descriptor.h"

// The whole row, 3 values per word of the line pitch (the padding words too).
bool HXR5Unpack10BitYUVLineToUWords(std::vector<uint16_t>& values, const HXR5Buffer& frameBuffer,
                                    const HXR5RasterDescriptor& raster, uint16_t line);
// Writes whole groups of 12 values (four words) from the start of the row, up
// to 2 x pixels per line values; a last partial group is not written.
bool HXR5Pack10BitYUVLineFromUWords(const std::vector<uint16_t>& values, HXR5Buffer& frameBuffer,
                                    const HXR5RasterDescriptor& raster, uint16_t line);
