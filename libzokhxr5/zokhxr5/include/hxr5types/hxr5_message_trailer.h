// HXR5MessageTrailer: the 8 bytes that close every driver message: the
// library's packed SDK version and the tag "hxr5". A plain record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

#include "hxr5_message_header.h"

constexpr uint32_t HXR5_TRAILER_TAG = HXR5FourCC('h', 'x', 'r', '5');

// SDK version packed as major bits 22-28, minor 16-21, point 10-15, build 0-9.
constexpr uint32_t HXR5PackSDKVersion(uint32_t major, uint32_t minor, uint32_t point, uint32_t build) {
    return (major & 0x7F) << 22 | (minor & 0x3F) << 16 | (point & 0x3F) << 10 | (build & 0x3FF);
}

// Version 18.0.0, build 1053 (of which the field keeps the low 10 bits).
constexpr uint32_t HXR5_SDK_VERSION_MAJOR = 18;
constexpr uint32_t HXR5_SDK_VERSION_MINOR = 0;
constexpr uint32_t HXR5_SDK_VERSION_POINT = 0;
constexpr uint32_t HXR5_SDK_BUILD_NUMBER = 1053;
constexpr uint32_t HXR5_RAW_SDK_VERSION =
    HXR5PackSDKVersion(HXR5_SDK_VERSION_MAJOR, HXR5_SDK_VERSION_MINOR, HXR5_SDK_VERSION_POINT, HXR5_SDK_BUILD_NUMBER);
static_assert(HXR5_RAW_SDK_VERSION == 0x0480001D);

struct HXR5MessageTrailer {
    HXR5MessageTrailer();

    bool IsValid() const { return fTrailerTag == HXR5_TRAILER_TAG; }
    uint32_t GetMajor() const { return (fRawVersion >> 22) & 0x7F; }
    uint32_t GetMinor() const { return (fRawVersion >> 16) & 0x3F; }
    uint32_t GetPoint() const { return (fRawVersion >> 10) & 0x3F; }
    uint32_t GetBuild() const { return fRawVersion & 0x3FF; }

    uint32_t fRawVersion;  // HXR5_RAW_SDK_VERSION
    uint32_t fTrailerTag;  // HXR5_TRAILER_TAG
};

static_assert(std::is_standard_layout_v<HXR5MessageTrailer>);
static_assert(offsetof(HXR5MessageTrailer, fRawVersion) == 0);
static_assert(offsetof(HXR5MessageTrailer, fTrailerTag) == 4);
static_assert(sizeof(HXR5MessageTrailer) == 8);

// "[hxr5 rawVers=0x0480001D clientSDK=18.0.0.29]".
std::ostream& operator<<(std::ostream& out, const HXR5MessageTrailer& trailer);
