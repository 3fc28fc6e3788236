// HXR5DeviceTable: one number per device row D1..D75, built at compile time from
// a text of the form "8: D2-D4, D9; 16: the others" (or "<value>: all").
// Every known row must get exactly one value; unknown devices (row 0) answer 0.
#pragma once

#include "hxr5_device_id.h"
#include "hxr5_number_set.h"

#include <cstdint>
#include <string_view>

// Device rows 1..75; bit 0 (unknown devices) is never set.
using HXR5DeviceRows = HXR5NumberSet<kHXR5NumKnownDeviceIDs + 1>;

// Parses a device list such as "D13-D21, D24", "all" or "all but D27, D32".
// The parsers inside a table's consteval Parse are constexpr (clang 14 refuses
// a consteval call there); every caller initialises a constexpr value.
constexpr HXR5DeviceRows HXR5ParseDeviceRows(std::string_view text) {
    return HXR5DeviceRows::Parse(text, 1, kHXR5NumKnownDeviceIDs);
}

template <typename T>
class HXR5DeviceTable {
public:
    static consteval HXR5DeviceTable Parse(std::string_view text) {
        HXR5DeviceTable table;
        HXR5DeviceRows assigned;
        while (!text.empty()) {
            const size_t semicolon = text.find(';');
            const std::string_view group = text.substr(0, semicolon);
            text = semicolon == std::string_view::npos ? std::string_view() : text.substr(semicolon + 1);
            const size_t colon = group.find(':');
            if (colon == std::string_view::npos)
                throw "device table: group without ':'";
            const T value = ParseValue(group.substr(0, colon));
            std::string_view rowsText = group.substr(colon + 1);
            while (!rowsText.empty() && rowsText.front() == ' ')
                rowsText.remove_prefix(1);
            const HXR5DeviceRows rows =
                rowsText == "the others" ? HXR5ParseDeviceRows("all").Minus(assigned) : HXR5ParseDeviceRows(rowsText);
            if (rows.Intersects(assigned))
                throw "device table: a device is listed twice";
            assigned = assigned.Union(rows);
            for (uint32_t row = 1; row <= kHXR5NumKnownDeviceIDs; ++row) {
                if (rows.Contains(row))
                    table.values_[row] = value;
            }
        }
        if (!(assigned == HXR5ParseDeviceRows("all")))
            throw "device table: a device has no value";
        return table;
    }

    constexpr T AtRow(uint32_t row) const { return row <= kHXR5NumKnownDeviceIDs ? values_[row] : T{}; }

    T operator()(HXR5DeviceID deviceID) const { return values_[HXR5DeviceIDToRow(deviceID)]; }

private:
    static constexpr T ParseValue(std::string_view s) {
        while (!s.empty() && s.front() == ' ')
            s.remove_prefix(1);
        uint64_t v = 0;
        uint64_t base = 10;
        if (s.substr(0, 2) == "0x") {
            base = 16;
            s.remove_prefix(2);
        }
        if (s.empty())
            throw "device table: empty value";
        for (char c : s) {
            uint64_t digit = 0;
            if (c >= '0' && c <= '9')
                digit = static_cast<uint64_t>(c - '0');
            else if (base == 16 && c >= 'A' && c <= 'F')
                digit = static_cast<uint64_t>(c - 'A' + 10);
            else
                throw "device table: bad digit";
            v = v * base + digit;
        }
        if (v > static_cast<T>(~T{}))
            throw "device table: value too wide";
        return static_cast<T>(v);
    }

    T values_[kHXR5NumKnownDeviceIDs + 1] = {};  // index 0: unknown devices
};
