// CHXR5WinDriverInterface: the kernel-driver transport of the driver
// interface. It finds the index-th present device of the driver's interface
// through a device port, opens it, and carries every register request and
// driver message to the driver as one synchronous control request on a
// fixed-layout record (HXR5IoctlHeader, control code 0x221800 + 4 x kind;
// driver messages on 0x221850). The port is the one handed to the
// constructor, else the process-wide default at open; it stays referenced
// while the device is open. One thread at a time; opening and closing must
// not overlap other calls on the same object.
#pragma once

#include <memory>
#include <string>

#include "chxr5_driver_interface.h"
#include "hxr5_device_port.h"
#include "hxr5_ioctl_header.h"

class CHXR5WinDriverInterface : public CHXR5DriverInterface {
public:
    explicit CHXR5WinDriverInterface(std::shared_ptr<HXR5DevicePort> port = nullptr);
    // Closes an open device first.
    ~CHXR5WinDriverInterface() override;

    // The port the next open uses; null selects the process-wide default.
    // Only while the object is closed.
    void SetDevicePort(std::shared_ptr<HXR5DevicePort> port);
    const std::shared_ptr<HXR5DevicePort>& GetDevicePort() const { return _port; }

    // One register request each. A shift above 31 is refused before anything
    // else; a failure leaves value unchanged.
    bool WriteRegister(uint32_t registerNumber, uint32_t value, uint32_t mask = 0xFFFFFFFF,
                       uint32_t shift = 0) override;
    bool ReadRegister(uint32_t registerNumber, uint32_t& value, uint32_t mask = 0xFFFFFFFF,
                      uint32_t shift = 0) override;
    // The message is request and reply; its header's size is the record size.
    bool HXR5Message(HXR5MessageHeader* message) override;
    // From flash for devices with a bitstream header there, else from the driver.
    bool DriverGetBitFileInformation(HXR5BitFileInfo& info, HXR5BitfileType type = HXR5_BITFILE_TYPE_INVALID) override;

    virtual bool SetGlobalAudioPlaybackMode(uint32_t mode);
    virtual bool GetGlobalAudioPlaybackMode(uint32_t* mode);
    virtual bool DriverSetBitFileInformation(const HXR5BitFileInfo& info);
    virtual bool RestoreHardwareProcampRegisters();

protected:
    bool OpenLocalPhysical(uint16_t index) override;
    bool CloseLocalPhysical() override;

    // Sends a record (its head filled) on its kind's control code, request and
    // reply in the same memory; 0 or the port's error number.
    uint32_t SendRecord(HXR5IoctlHeader& record, uint32_t requestSize, uint32_t replySize);
    // Reports "0x<address as 16 lower-case hex digits>::" + text.
    void Report(int32_t severity, const char* file, int32_t line, const std::string& text) const;
    // The port's text of an error number.
    std::string ErrorText(uint32_t error) const;

    std::shared_ptr<HXR5DevicePort> _port;
    HXR5DevicePort::Handle _device = HXR5DevicePort::kInvalidHandle;
    HXR5Guid _interfaceGuid{};          // set by the open, copied into every record's head
    HXR5DeviceInterfaceMember _member;  // the open device's path and instance ID
};
