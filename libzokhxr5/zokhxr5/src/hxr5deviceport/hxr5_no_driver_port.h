// HXR5NoDriverPort: the device port of a machine where the card's kernel
// driver is not installed: its interface has no members and no device path
// opens; events work as on any port. Thread-safe.
#pragma once

#include "hxr5_device_port.h"

class HXR5NoDriverPort : public HXR5DevicePort {
public:
    HXR5NoDriverPort() = default;

    uint32_t GetInterfaceMember(const HXR5Guid& interfaceGuid, uint32_t index,
                                HXR5DeviceInterfaceMember& member) override;
    uint32_t Open(const std::string& devicePath, bool shared, Handle& handle) override;
    uint32_t Close(Handle handle) override;
    uint32_t IoControl(Handle handle, uint32_t controlCode, const void* in, uint32_t inSize, void* out,
                       uint32_t outSize, uint32_t& bytesReturned) override;
    std::string GetName() const override { return "none"; }
};
