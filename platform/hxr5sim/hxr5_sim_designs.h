// HXR5SimDesigns: the simulated card's own table of the devices that a design
// taking partial bitstreams can become: the device of each (design ID,
// bitfile ID) pair of a bitstream's UserID. Constant data; any thread.
#pragma once

#include <cstdint>

class HXR5SimDesigns {
public:
    static constexpr uint32_t kNoDevice = 0xFFFFFFFF;

    // The device ID of the pair; kNoDevice for a pair not listed.
    static uint32_t DeviceOf(uint32_t designID, uint32_t bitfileID);
};
