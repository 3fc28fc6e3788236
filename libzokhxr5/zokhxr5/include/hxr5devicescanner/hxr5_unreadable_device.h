// HXR5UnreadableDevice: a device that the driver lists but that the device
// scanner could not open, so that it has no record: its index, the instance
// ID the driver gives it (for reports) and the device port's error of its
// open (kSuccess when the port raised none: the library refused what it
// opened). A plain value.
#pragma once

#include <cstdint>
#include <string>

struct HXR5UnreadableDevice {
    uint32_t deviceIndex = 0;
    std::string instanceID;
    uint32_t error = 0;
    bool operator==(const HXR5UnreadableDevice&) const = default;
};
