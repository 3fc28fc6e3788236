/*
 * Answers each card call with a fixed error number, and first gives Open's handle and IoControl's
 * byte count a defined value so callers do not read stale ones.
 */
#include "hxr5_no_driver_port.h"

#include <cerrno>

uint32_t HXR5NoDriverPort::GetInterfaceMember(const HXR5Guid&, uint32_t, HXR5DeviceInterfaceMember&) { return ENOENT; }

uint32_t HXR5NoDriverPort::Open(const std::string&, bool, Handle& handle) {
    handle = kInvalidHandle;
    return ENODEV;
}

uint32_t HXR5NoDriverPort::Close(Handle) { return EBADF; }

uint32_t HXR5NoDriverPort::IoControl(Handle, uint32_t, const void*, uint32_t, void*, uint32_t,
                                     uint32_t& bytesReturned) {
    bytesReturned = 0;
    return EBADF;
}
