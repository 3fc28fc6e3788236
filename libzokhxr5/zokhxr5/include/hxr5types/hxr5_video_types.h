// Video enumerations shared by all device code (frame-buffer format, standard,
// geometry, frame rate, VANC mode, limiting, converter modes, video format)
// and their to-text functions. All functions are pure and thread-safe; a value
// without a text gives an empty string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Pixel format of a frame buffer; HXR5_FBF_INVALID is the invalid value.
enum HXR5FrameBufferFormat : uint32_t {
    HXR5_FBF_10BIT_YCBCR = 0,
    HXR5_FBF_8BIT_YCBCR = 1,
    HXR5_FBF_ARGB = 2,
    HXR5_FBF_RGBA = 3,
    HXR5_FBF_10BIT_RGB = 4,
    HXR5_FBF_8BIT_YCBCR_YUY2 = 5,
    HXR5_FBF_ABGR = 6,
    HXR5_FBF_10BIT_DPX = 7,
    HXR5_FBF_10BIT_YCBCR_DPX = 8,
    HXR5_FBF_8BIT_DVCPRO = 9,
    HXR5_FBF_8BIT_YCBCR_420PL3 = 10,
    HXR5_FBF_8BIT_HDV = 11,
    HXR5_FBF_24BIT_RGB = 12,
    HXR5_FBF_24BIT_BGR = 13,
    HXR5_FBF_10BIT_YCBCRA = 14,
    HXR5_FBF_10BIT_DPX_LE = 15,
    HXR5_FBF_48BIT_RGB = 16,
    HXR5_FBF_12BIT_RGB_PACKED = 17,
    HXR5_FBF_PRORES_DVCPRO = 18,
    HXR5_FBF_PRORES_HDV = 19,
    HXR5_FBF_10BIT_RGB_PACKED = 20,
    HXR5_FBF_10BIT_ARGB = 21,
    HXR5_FBF_16BIT_ARGB = 22,
    HXR5_FBF_8BIT_YCBCR_422PL3 = 23,
    HXR5_FBF_10BIT_RAW_RGB = 24,
    HXR5_FBF_10BIT_RAW_YCBCR = 25,
    HXR5_FBF_10BIT_YCBCR_420PL3_LE = 26,
    HXR5_FBF_10BIT_YCBCR_422PL3_LE = 27,
    HXR5_FBF_10BIT_YCBCR_420PL2 = 28,
    HXR5_FBF_10BIT_YCBCR_422PL2 = 29,
    HXR5_FBF_8BIT_YCBCR_420PL2 = 30,
    HXR5_FBF_8BIT_YCBCR_422PL2 = 31,
    HXR5_FBF_INVALID = 32,
};

// Video standard (raster family and scan).
enum HXR5Standard : uint32_t {
    HXR5_STANDARD_1080 = 0,
    HXR5_STANDARD_720 = 1,
    HXR5_STANDARD_525 = 2,
    HXR5_STANDARD_625 = 3,
    HXR5_STANDARD_1080p = 4,
    HXR5_STANDARD_2K = 5,
    HXR5_STANDARD_2Kx1080p = 6,
    HXR5_STANDARD_2Kx1080i = 7,
    HXR5_STANDARD_3840x2160p = 8,
    HXR5_STANDARD_4096x2160p = 9,
    HXR5_STANDARD_3840HFR = 10,
    HXR5_STANDARD_4096HFR = 11,
    HXR5_STANDARD_7680 = 12,
    HXR5_STANDARD_8192 = 13,
    HXR5_STANDARD_3840i = 14,
    HXR5_STANDARD_4096i = 15,
    HXR5_STANDARD_INVALID = 16,
};

// Frame-buffer size in pixels and lines; 4..9 and 12..15 also hold VANC lines.
enum HXR5FrameGeometry : uint32_t {
    HXR5_FG_1920x1080 = 0,
    HXR5_FG_1280x720 = 1,
    HXR5_FG_720x486 = 2,
    HXR5_FG_720x576 = 3,
    HXR5_FG_1920x1114 = 4,
    HXR5_FG_2048x1114 = 5,
    HXR5_FG_720x508 = 6,
    HXR5_FG_720x598 = 7,
    HXR5_FG_1920x1112 = 8,
    HXR5_FG_1280x740 = 9,
    HXR5_FG_2048x1080 = 10,
    HXR5_FG_2048x1556 = 11,
    HXR5_FG_2048x1588 = 12,
    HXR5_FG_2048x1112 = 13,
    HXR5_FG_720x514 = 14,
    HXR5_FG_720x612 = 15,
    HXR5_FG_4x1920x1080 = 16,
    HXR5_FG_4x2048x1080 = 17,
    HXR5_FG_4x3840x2160 = 18,
    HXR5_FG_4x4096x2160 = 19,
    HXR5_FG_INVALID = 20,
};

// Frame rate; the values do not follow the order of speed.
enum HXR5FrameRate : uint32_t {
    HXR5_FRAMERATE_UNKNOWN = 0,
    HXR5_FRAMERATE_6000 = 1,
    HXR5_FRAMERATE_5994 = 2,
    HXR5_FRAMERATE_3000 = 3,
    HXR5_FRAMERATE_2997 = 4,
    HXR5_FRAMERATE_2500 = 5,
    HXR5_FRAMERATE_2400 = 6,
    HXR5_FRAMERATE_2398 = 7,
    HXR5_FRAMERATE_5000 = 8,
    HXR5_FRAMERATE_4800 = 9,
    HXR5_FRAMERATE_4795 = 10,
    HXR5_FRAMERATE_12000 = 11,
    HXR5_FRAMERATE_11988 = 12,
    HXR5_FRAMERATE_1500 = 13,
    HXR5_FRAMERATE_1498 = 14,
    HXR5_FRAMERATE_1900 = 15,
    HXR5_FRAMERATE_1898 = 16,
    HXR5_FRAMERATE_1800 = 17,
    HXR5_FRAMERATE_1798 = 18,
};

// Lines above the picture that a frame buffer also holds.
enum HXR5VANCMode : uint32_t {
    HXR5_VANCMODE_OFF = 0,
    HXR5_VANCMODE_TALL = 1,
    HXR5_VANCMODE_TALLER = 2,
    HXR5_VANCMODE_INVALID = 3,
};

// The output limiter.
enum HXR5VideoLimiting : uint32_t {
    HXR5_VIDEOLIMITING_LEGALSDI = 0,
    HXR5_VIDEOLIMITING_OFF = 1,
    HXR5_VIDEOLIMITING_LEGALBROADCAST = 2,
    HXR5_VIDEOLIMITING_INVALID = 3,
};

// Aspect handling of the up-converter.
enum HXR5UpConvertMode : uint32_t {
    HXR5_UpConvertAnamorphic = 0,
    HXR5_UpConvertPillarbox4x3 = 1,
    HXR5_UpConvertZoom14x9 = 2,
    HXR5_UpConvertZoomLetterbox = 3,
    HXR5_UpConvertZoomWide = 4,
};

// Aspect handling of the down-converter.
enum HXR5DownConvertMode : uint32_t {
    HXR5_DownConvertLetterbox = 0,
    HXR5_DownConvertCrop = 1,
    HXR5_DownConvertAnamorphic = 2,
    HXR5_DownConvert14x9 = 3,
};

// Aspect handling of the same-size converter.
enum HXR5IsoConvertMode : uint32_t {
    HXR5_IsoLetterBox = 0,
    HXR5_IsoHCrop = 1,
    HXR5_IsoPillarBox = 2,
    HXR5_IsoVCrop = 3,
    HXR5_Iso14x9 = 4,
    HXR5_IsoPassThrough = 5,
};

// Video format: geometry, scan, rate and link structure in one code. The
// enumerators carry no names; the valid formats are exactly the 155 values
// 1-30, 32-37, 64-68, 80-121, 200-215, 250-271, 300-307, 350-360 and 400-414.
enum HXR5VideoFormat : uint32_t {
    HXR5_FORMAT_UNKNOWN = 0,
};

constexpr size_t kHXR5NumValidVideoFormats = 155;

// True for the 155 valid formats.
bool HXR5VideoFormatIsValid(HXR5VideoFormat format);

// With forDisplay the display text ("YUV-10"), else the enumerator name.

std::string HXR5FrameBufferFormatToString(HXR5FrameBufferFormat value, bool forDisplay);

std::string HXR5StandardToString(HXR5Standard value, bool forDisplay);

std::string HXR5FrameGeometryToString(HXR5FrameGeometry value, bool forDisplay);

std::string HXR5FrameRateToString(HXR5FrameRate value, bool forDisplay);

std::string HXR5VANCModeToString(HXR5VANCMode value, bool forDisplay);

std::string HXR5VideoLimitingToString(HXR5VideoLimiting value, bool forDisplay);

std::string HXR5UpConvertModeToString(HXR5UpConvertMode value, bool forDisplay);

std::string HXR5DownConvertModeToString(HXR5DownConvertMode value, bool forDisplay);

std::string HXR5IsoConvertModeToString(HXR5IsoConvertMode value, bool forDisplay);

// The display text of a format ("1080i50"); useFrameRate names the interlaced
// formats 1, 2, 3, 32 and 33 by frame rate ("1080i25") instead of field rate.
// "Unknown" for every value that is not a valid format, 0 included.
std::string HXR5VideoFormatToString(HXR5VideoFormat format, bool useFrameRate);
