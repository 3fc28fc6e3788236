// The video format that an input's measured frame rate, standard and raster
// describe, as the card's input status registers report them. Pure functions
// of their arguments; any thread may call them. 0 means no format.
#pragma once

#include <cstdint>

#include "hxr5_video_types.h"

// rasterCode 8 marks a 2048-wide raster. is3G: the input is a 3G level-B link;
// psf: a progressive picture on an interlaced transport; squares: four-times
// formats of the 80-121 group, else of the 200-271 group.
HXR5VideoFormat HXR5VideoFormatFromInputStatus(HXR5FrameRate rate, HXR5Standard standard, bool is3G,
                                               uint32_t rasterCode, bool psf, bool squares);
// The same with the standard of the raster code and progressive bit, squares.
HXR5VideoFormat HXR5VideoFormatFromInputFields(HXR5FrameRate rate, uint32_t rasterCode, bool progressive, bool is3G,
                                               bool psf);
