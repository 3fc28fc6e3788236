// Short forms the value tables of the tests use: a model by its row of the
// capability tables, a frame geometry and a crosspoint by number, and the text
// a value's operator<< writes. Tests only.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "hxr5_device_id.h"
#include "hxr5_routing_types.h"
#include "hxr5_video_types.h"

inline HXR5DeviceID Row(uint32_t row) { return HXR5DeviceIDFromRow(row); }

inline HXR5FrameGeometry G(uint32_t geometry) { return static_cast<HXR5FrameGeometry>(geometry); }

inline HXR5InputCrosspointID In(int32_t x) { return static_cast<HXR5InputCrosspointID>(x); }
inline HXR5OutputCrosspointID Out(uint32_t x) { return static_cast<HXR5OutputCrosspointID>(x); }

template <typename T>
std::string Text(const T& value) {
    std::ostringstream out;
    out << value;
    return out.str();
}
