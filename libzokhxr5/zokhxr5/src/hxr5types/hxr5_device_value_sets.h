// HXR5DeviceValueSets: for each device row D1..D75 the set of enumeration values
// (0..N-1) that the device supports, built at compile time from groups of
// devices with their value lists. A device may appear in one group at most;
// devices in no group and unknown devices support nothing.
#pragma once

#include "hxr5_device_table.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// One group: a device list ("D2, D3, D10") and its values ("0-7, 9" or "none").
struct HXR5DeviceGroupText {
    std::string_view devices;
    std::string_view values;
};

template <size_t N>
class HXR5DeviceValueSets {
public:
    template <size_t G>
    static consteval HXR5DeviceValueSets Parse(const HXR5DeviceGroupText (&groups)[G]) {
        HXR5DeviceValueSets table;
        HXR5DeviceRows assigned;
        for (const HXR5DeviceGroupText& group : groups) {
            const HXR5DeviceRows rows = HXR5ParseDeviceRows(group.devices);
            if (rows.Intersects(assigned))
                throw "device value sets: a device is listed twice";
            assigned = assigned.Union(rows);
            const HXR5NumberSet<N> values = HXR5NumberSet<N>::Parse(group.values);
            for (uint32_t row = 1; row <= kHXR5NumKnownDeviceIDs; ++row) {
                if (rows.Contains(row))
                    table.sets_[row] = values;
            }
        }
        return table;
    }

    // False for unknown devices and for values at or above N.
    bool Contains(HXR5DeviceID deviceID, uint64_t value) const {
        return sets_[HXR5DeviceIDToRow(deviceID)].Contains(value);
    }

private:
    HXR5NumberSet<N> sets_[kHXR5NumKnownDeviceIDs + 1] = {};  // index 0: unknown devices
};
