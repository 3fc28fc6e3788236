// Conversions between the device enumerations: a video format's geometry, rate
// and standard, picture and VANC geometries, standards and formats and their
// four-times-larger forms, converter modes and their formats, rates in numbers.
// Every function is pure; a value it does not know gives the fallback stated
// beside it (or comes back unchanged where that is said). Any thread may call them.
#pragma once

#include "hxr5_audio_types.h"
#include "hxr5_channel_types.h"
#include "hxr5_conversion_mode.h"
#include "hxr5_video_types.h"

#include <cstdint>
#include <set>

// 0 -> 16, 10 -> 17, 16 -> 18, 17 -> 19; others unchanged.
HXR5FrameGeometry HXR5GeometryToQuadGeometry(HXR5FrameGeometry geometry);
// 16 -> 0, 17 -> 10, 18 -> 16, 19 -> 17; others unchanged.
HXR5FrameGeometry HXR5QuadGeometryToGeometry(HXR5FrameGeometry geometry);

// 1080 to 3840i (4096i when is4096), 1080p to 3840 (4096), 3840/4096 to 7680/8192;
// others unchanged.
HXR5Standard HXR5StandardToQuadStandard(HXR5Standard standard, bool is4096);
// The reverse of the above (HFR standards to their 1080p and 2K sources);
// others unchanged.
HXR5Standard HXR5QuadStandardToStandard(HXR5Standard standard);

// 48000, 96000 or 192000; 0 for any other value.
double HXR5AudioRateToHz(HXR5AudioRate rate);

// The picture geometry of a standard; HXR5_FG_INVALID for others.
HXR5FrameGeometry HXR5StandardToFrameGeometry(HXR5Standard standard);

// 0..7 unchanged; any other value 0.
uint32_t HXR5ChannelToIndex(HXR5Channel channel);

// The source and destination format of a converter mode; 0 for modes without.
HXR5VideoFormat HXR5ConversionModeToInputFormat(HXR5ConversionMode mode);
HXR5VideoFormat HXR5ConversionModeToOutputFormat(HXR5ConversionMode mode);

// Picture geometry, frame rate and standard of a format; HXR5_FG_INVALID,
// HXR5_FRAMERATE_UNKNOWN and HXR5_STANDARD_INVALID where there is none.
// Interlaced formats give their frame rate, not their field rate.
HXR5FrameGeometry HXR5VideoFormatToFrameGeometry(HXR5VideoFormat format);
HXR5FrameRate HXR5VideoFormatToFrameRate(HXR5VideoFormat format);
HXR5Standard HXR5VideoFormatToStandard(HXR5VideoFormat format);

// The standard of an input status register's raster code (only the low 8 bits
// count); HXR5_STANDARD_INVALID for unknown codes.
HXR5Standard HXR5InputStatusToStandard(uint32_t code, bool progressive);

// The picture geometry that a VANC geometry extends; 20 and above give
// HXR5_FG_INVALID.
HXR5FrameGeometry HXR5GetNormalizedFrameGeometry(HXR5FrameGeometry geometry);

// The geometry that holds the picture plus the VANC lines of the mode;
// HXR5_FG_INVALID for a geometry above 19 or a mode above 2.
HXR5FrameGeometry HXR5GetVANCFrameGeometry(HXR5FrameGeometry geometry, HXR5VANCMode mode);

// The geometries of one family (a picture geometry and its VANC forms); the
// quad geometries stand alone; empty above 19.
std::set<HXR5FrameGeometry> HXR5GetFrameGeometries(HXR5FrameGeometry geometry);

// The format four times larger: HD formats to the first series (80..121,
// 300..307) with firstSeries, else to the second (200..271); UHD and 4K formats
// of the second series to UHD2 and 8K either way; others unchanged.
HXR5VideoFormat HXR5GetQuadSizedVideoFormat(HXR5VideoFormat format, bool firstSeries);

// Frames per second times 100 (2997 for 29.97); 0 for unknown rates.
uint32_t HXR5FrameRateToHundredths(HXR5FrameRate rate);

// The channel's VITC, second VITC and embedded LTC indexes; empty above channel 8.
std::set<HXR5TCIndex> HXR5ChannelToTimeCodeIndexes(HXR5Channel channel);

// False for the interlaced formats 1, 2, 3, 32 and 33; true for all others,
// 0 and invalid values included.
bool HXR5VideoFormatIsProgressivePicture(HXR5VideoFormat format);
