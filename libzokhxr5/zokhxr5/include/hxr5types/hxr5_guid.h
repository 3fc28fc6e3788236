// HXR5Guid: a device interface GUID as the card's driver and its records
// carry it, and the GUID of the HXR5 driver's device interface. Plain data.
#pragma once

#include <cstdint>

// An interface GUID in the Windows memory form (first three fields little-endian).
struct HXR5Guid {
    uint8_t bytes[16];
    bool operator==(const HXR5Guid& other) const;
};

// {844b39e5-c98e-45a1-84de-3baf3f4f9f14}: the HXR5 driver's device interface.
extern const HXR5Guid HXR5_DRIVER_INTERFACE_GUID;
