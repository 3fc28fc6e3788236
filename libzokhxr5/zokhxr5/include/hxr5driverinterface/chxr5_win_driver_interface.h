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

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "chxr5_driver_interface.h"
#include "hxr5_device_port.h"

struct HXR5IoctlHeader;

class CHXR5WinDriverInterface : public CHXR5DriverInterface {
public:
    explicit CHXR5WinDriverInterface(std::shared_ptr<HXR5DevicePort> port = nullptr);
    // Closes an open device first.
    ~CHXR5WinDriverInterface() override;

    // The port the next open uses; null selects the process-wide default.
    // Only while the object is closed.
    void SetDevicePort(std::shared_ptr<HXR5DevicePort> port);
    const std::shared_ptr<HXR5DevicePort>& GetDevicePort() const { return _port; }
    // The port's error of the last step of an open by index (the query of
    // its interface member, the device's open) or request record (SendRecord:
    // register reads and writes among them) of this object that failed since
    // its last open by index began; kSuccess when none has. Why an open
    // failed, where the port was the cause.
    uint32_t GetLastPortError() const { return _lastPortError.load(); }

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

    // Interrupts and events (chxr5_win_driver_interface_interrupts.cpp). A
    // subscription's event is one of the port's: the driver signals it at
    // each interrupt of its kind, a wait ends as soon as that happens, and a
    // caller that waits on several things polls its descriptor.
    bool ConfigureSubscription(bool subscribe, HXR5InterruptKind kind, EventHandle& event) override;
    bool ConfigureInterrupt(bool enable, HXR5InterruptKind kind) override;
    using CHXR5DriverInterface::GetInterruptCount;
    // The driver's count of the kind; count is left alone on failure.
    bool GetInterruptCount(HXR5InterruptKind kind, uint32_t& count) override;
    // Without a subscription the wait sleeps out its time-out and fails.
    bool WaitForInterrupt(HXR5InterruptKind kind, uint32_t timeoutMs) override;
    // The pollable descriptor of the kind's event (readable while signalled;
    // consume the signal with WaitForInterrupt(kind, 0)); -1 when none.
    int GetInterruptEventDescriptor(HXR5InterruptKind kind);

    // DMA, host-buffer locks and mapping (chxr5_win_driver_interface_dma.cpp).
    // A transfer whose card side passes the card's frame memory (the
    // device's frame-memory size, or the cached frame count x frame-buffer
    // size when that is larger) is refused before any request.
    bool DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, uint64_t hostAddress, uint32_t cardOffset,
                     uint32_t byteCount, bool synchronous) override;
    bool DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, uint64_t hostAddress, uint32_t cardOffset,
                     uint32_t byteCount, uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                     bool synchronous) override;
    bool DmaTransfer(uint32_t engine, uint32_t channel, bool target, uint32_t frame, uint32_t frameOffset,
                     uint32_t videoSize, uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                     CHANNEL_P2P_STRUCT*& p2pData) override;
    bool MapFrameBuffers() override;
    bool UnmapFrameBuffers() override;
    bool MapRegisters() override;
    bool UnmapRegisters() override;
    bool MapVexo2Flash() override;
    bool UnmapVexo2Flash() override;
    // Unlocks every buffer locked when the call starts; those that fail stay locked.
    bool UnlockAllHostBuffers() override;
    // Unlocks one lock of the address.
    bool UnlockHostBuffer(uint64_t address) override;
    // Page-locks a host buffer for DMA (engine 0); each lock is kept, duplicates too.
    bool LockHostBuffer(uint64_t address, uint32_t byteCount) override;
    // Maps (or unmaps) host memory for the driver; *result, when given, gets its answer.
    virtual bool MapMemory(uint64_t address, uint32_t byteCount, bool map, uint32_t* result);
    // The locked host buffers, in lock order.
    const std::vector<uint64_t>& GetLockedHostBuffers() const { return _lockedHostBuffers; }

    // AutoCirculate (chxr5_win_driver_interface_auto_circulate.cpp): one
    // record per command; the caller's structures named in pvVal1..pvVal4
    // are checked first and written only after the driver took the request.
    bool AutoCirculate(HXR5AutoCirculateCommand& command) override;

    // Stream ownership (the base's).
    bool GetStreamingApplication(uint32_t& appCode, int32_t& pid) override;
    // The same through pointers; false for a null pointer.
    virtual bool QueryStreamingApplication(uint32_t* appCode, int32_t* pid);

    virtual bool SetGlobalAudioPlaybackMode(uint32_t mode);
    virtual bool GetGlobalAudioPlaybackMode(uint32_t* mode);
    virtual bool DriverSetBitFileInformation(const HXR5BitFileInfo& info);
    virtual bool RestoreHardwareProcampRegisters();

protected:
    bool OpenLocalPhysical(uint16_t index) override;
    // Through a CHXR5AxiSpiFlash on this object's index and port.
    bool ReadAxiSpiFlashPartition(uint32_t kind, uint32_t count, std::vector<uint8_t>& bytes) override;
    bool CloseLocalPhysical() override;

    // Sends a record (its head filled) on its kind's control code, request and
    // reply in the same memory; 0 or the port's error number.
    uint32_t SendRecord(HXR5IoctlHeader& record, uint32_t requestSize, uint32_t replySize);
    // As SendRecord, with a reply of its own; bytesReturned: what the driver wrote there.
    uint32_t SendRecordTo(HXR5IoctlHeader& record, uint32_t requestSize, void* reply, uint32_t replySize,
                          uint32_t& bytesReturned);
    // Keeps a port error for GetLastPortError; returns it.
    uint32_t NotePortError(uint32_t error);
    // Before the device closes: unmaps every mapped area and unlocks every
    // locked host buffer, so that nothing outlives the open device.
    void ReleaseDeviceMemory();
    // Reports "0x<address as 16 lower-case hex digits>::" + text.
    void Report(int32_t severity, const char* file, int32_t line, const std::string& text) const;
    // The port's text of an error number.
    std::string ErrorText(uint32_t error) const;

    std::shared_ptr<HXR5DevicePort> _port;
    HXR5DevicePort::Handle _device = HXR5DevicePort::kInvalidHandle;
    HXR5Guid _interfaceGuid{};                 // set by the open, copied into every record's head
    HXR5DeviceInterfaceMember _member;         // the open device's path and instance ID
    std::vector<uint64_t> _lockedHostBuffers;  // host addresses, one per lock, in lock order
    // GetLastPortError; atomic, as a request may come from another thread
    // than the one that opened the object.
    std::atomic<uint32_t> _lastPortError{HXR5DevicePort::kSuccess};

private:
    // Maps an area into address (and *length); unmaps the one at address and
    // clears it (and *length) whatever the driver says; reports under method.
    bool MapArea(const char* method, uint8_t area, uint64_t& address, uint32_t* length);
    bool UnmapArea(const char* method, uint8_t area, uint64_t& address, uint32_t* length);
    // Whether a transfer's card side, start = frame x frame-buffer size +
    // offset and `segments` blocks of `count` bytes `pitch` apart, stays in
    // the frame memory; reports the refusal when not.
    bool FitsFrameMemory(const char* method, uint32_t frame, uint32_t offset, uint32_t count, uint32_t segments,
                         uint32_t pitch);
};
