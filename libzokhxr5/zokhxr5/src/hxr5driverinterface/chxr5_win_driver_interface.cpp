/*
 * Carries the driver interface's registers, messages and bitfile information to a local card
 * through an HXR5DevicePort. OpenLocalPhysical finds the card by index and stores its handle,
 * which later requests use until CloseLocalPhysical gives it up. Register and bitfile requests go
 * through SendRecord, which stamps the interface GUID into the record and notes a failure;
 * messages go straight to the port with their own control code. On a remote device, register and
 * message calls are passed to the base class instead. Register writes may be held back by the base
 * class's recording before they reach either path.
 */
#include "chxr5_win_driver_interface.h"

#include "chxr5_axi_spi_flash.h"

#include <cstring>

#include "hxr5_bit_file_info_ioctl.h"
#include "hxr5_device_features.h"
#include "hxr5_hex.h"
#include "hxr5_register_ioctl.h"
#include "zok_auto_lock.h"
#include "zok_debug.h"
#include "zok_string.h"

// A macro and not a function, so that __FILE__ and __LINE__ name the place of the failure. It
// calls the member Report and therefore works only inside member functions.
#define WDI_REPORT(severity, text) Report((severity), __FILE__, __LINE__, (text))

namespace {

// Timing statistics of the debug log around the driver requests.
constexpr uint32_t kStatRegisterRead = 0;
constexpr uint32_t kStatRegisterWrite = 1;
constexpr uint32_t kStatMessage = 22;

std::string Decimal(uint32_t value) { return std::to_string(value); }

std::string LowerHex8(uint32_t value) {
    std::string text = HXR5Hex(value, 8);
    return ZOKString::Lower(text);
}

// " msk=0x........" and the shift text of the register reports.
std::string ShiftError(uint32_t registerNumber, uint32_t mask, uint32_t shift) {
    return "Shift " + Decimal(shift) + " > 31, reg=" + Decimal(registerNumber) + " msk=" + HXR5Hex8(mask);
}

std::string RegisterFailure(uint32_t registerNumber, uint32_t value, uint32_t mask, uint32_t shift) {
    return "reg=" + Decimal(registerNumber) + " val=" + HXR5Hex8(value) + " msk=" + HXR5Hex8(mask) +
           " shf=" + Decimal(shift) + " failed: ";
}

}  // namespace

CHXR5WinDriverInterface::CHXR5WinDriverInterface(std::shared_ptr<HXR5DevicePort> port) : _port(std::move(port)) {}

// The close has to happen here and not in the base destructor: _port belongs to this class and is
// gone by then, and virtual calls no longer reach this class's CloseLocalPhysical.
CHXR5WinDriverInterface::~CHXR5WinDriverInterface() {
    if (IsOpen())
        Close();
}

// An open handle belongs to the port that issued it, so the port cannot be exchanged while the
// device is open; such a call changes nothing. A null port is accepted, and the next open then
// takes the default one.
void CHXR5WinDriverInterface::SetDevicePort(std::shared_ptr<HXR5DevicePort> port) {
    if (!IsOpen())
        _port = std::move(port);
}

void CHXR5WinDriverInterface::Report(int32_t severity, const char* file, int32_t line, const std::string& text) const {
    std::string address = HXR5Hex(reinterpret_cast<uintptr_t>(this), 16);
    ZOKDebug::Report(ZOK_DebugUnit_DriverInterface, severity, file, line,
                     "0x" + ZOKString::Lower(address) + "::" + text);
}

// Cuts the text so that it fits at the end of a one-line report: "Access is denied.\r\n" becomes
// "Access is denied". Text without that ending is used whole, and without a port the result is
// empty.
std::string CHXR5WinDriverInterface::ErrorText(uint32_t error) const {
    std::string text = _port ? _port->ErrorText(error) : std::string();
    // The system's text up to its first sentence end.
    const size_t stop = text.find(".\r");
    return stop == std::string::npos ? text : text.substr(0, stop);
}

bool CHXR5WinDriverInterface::OpenLocalPhysical(uint16_t index) {
    // Has to be set before the first request, since SendRecord copies it into the header of each
    // record.
    _interfaceGuid = HXR5_DRIVER_INTERFACE_GUID;
    SetIndexNumber(index);
    if (!_port)
        _port = HXR5DevicePort::GetDefault();
    // Clears the error of an earlier session, so that after a failed open the stored error comes
    // from this attempt.
    _lastPortError.store(HXR5DevicePort::kSuccess);
    if (!_port)
        return false;
    // No such member: the end of the list of cards, which is not reported.
    HXR5DeviceInterfaceMember member;
    if (NotePortError(_port->GetInterfaceMember(_interfaceGuid, index, member)) != HXR5DevicePort::kSuccess)
        return false;
    HXR5DevicePort::Handle handle = HXR5DevicePort::kInvalidHandle;
    // Both tests are needed: a port that reports success but leaves the handle invalid counts as a
    // failed open too.
    if (NotePortError(_port->Open(member.devicePath, IsShareMode(), handle)) != HXR5DevicePort::kSuccess ||
        handle == HXR5DevicePort::kInvalidHandle) {
        WDI_REPORT(ZOK_DebugSeverity_Error,
                   "CHXR5WinDriverInterface::OpenLocalPhysical: CreateFile failed for '" + member.instanceID + "'");
        return false;
    }
    // The handle and _isOpen must be set before the read below, because ReadRegister refuses a
    // closed object and sends its request on _device.
    _device = handle;
    _member = member;
    _isOpen = true;
    uint32_t boardID = 0;
    // A failed read does not fail the open here; _boardID then keeps the value it had. Whether the
    // device is supported is decided by the caller, CHXR5DriverInterface::Open.
    if (ReadRegister(kRegBoardID, boardID))
        _boardID = HXR5DeviceID(boardID);
    WDI_REPORT(ZOK_DebugSeverity_Info, "CHXR5WinDriverInterface::OpenLocalPhysical: Opened '" + _member.instanceID +
                                           "' deviceID=0x" + LowerHex8(_boardID) + " deviceIndex=" + Decimal(index));
    return true;
}

bool CHXR5WinDriverInterface::CloseLocalPhysical() {
    if (_device != HXR5DevicePort::kInvalidHandle && _port) {
        // Device memory is released while the handle is still valid, before the port closes it.
        ReleaseDeviceMemory();
        _port->Close(_device);
    }
    WDI_REPORT(ZOK_DebugSeverity_Info, "CHXR5WinDriverInterface::CloseLocalPhysical: Closed deviceID=0x" +
                                           LowerHex8(_boardID) + " deviceIndex=" + Decimal(GetIndexNumber()));
    // Resetting the handle keeps a second call from closing it twice. The report above comes first
    // because it still describes the device being closed.
    _device = HXR5DevicePort::kInvalidHandle;
    _member = HXR5DeviceInterfaceMember();
    _isOpen = false;
    return true;
}

// The record is the header at the start of a larger structure, so both sizes must be those of the
// whole structure. One buffer serves for request and reply: after success the caller finds the
// driver's answer in the record it sent. Without a port the result is EBADF and _lastPortError is
// left alone.
uint32_t CHXR5WinDriverInterface::SendRecord(HXR5IoctlHeader& record, uint32_t requestSize, uint32_t replySize) {
    if (!_port)
        return EBADF;
    std::memcpy(record.set, _interfaceGuid.bytes, sizeof record.set);
    uint32_t returned = 0;
    return NotePortError(
        _port->IoControl(_device, HXR5IoctlControlCode(record.id), &record, requestSize, &record, replySize, returned));
}

// Passes the error through so that a call can be wrapped and tested in one expression. Success
// does not clear an earlier failure; only the next open does.
uint32_t CHXR5WinDriverInterface::NotePortError(uint32_t error) {
    if (error != HXR5DevicePort::kSuccess)
        _lastPortError.store(error);
    return error;
}

bool CHXR5WinDriverInterface::ReadRegister(uint32_t registerNumber, uint32_t& value, uint32_t mask, uint32_t shift) {
    if (shift > 31) {
        WDI_REPORT(ZOK_DebugSeverity_Error,
                   "CHXR5WinDriverInterface::ReadRegister: " + ShiftError(registerNumber, mask, shift));
        return false;
    }
    if (IsRemote())
        return CHXR5DriverInterface::ReadRegister(registerNumber, value, mask, shift);
    if (!IsOpen())
        return false;
    // Mask and shift travel to the driver in the record, and the value that comes back is taken as
    // it is, with no masking on this side.
    HXR5RegisterIoctl record(HXR5IoctlHeader::kFlagGet, registerNumber, 0, mask, shift);
    ZOKDebug::StatTimerStart(kStatRegisterRead);
    const uint32_t error = SendRecord(record.header, sizeof record, sizeof record);
    ZOKDebug::StatTimerStop(kStatRegisterRead);
    if (error == HXR5DevicePort::kSuccess) {
        value = record.value;
        return true;
    }
    // On failure the caller's variable is not touched, so the "val=" in this report is what it
    // held before the call.
    WDI_REPORT(ZOK_DebugSeverity_Error, "CHXR5WinDriverInterface::ReadRegister: " +
                                            RegisterFailure(registerNumber, value, mask, shift) + ErrorText(error));
    return false;
}

bool CHXR5WinDriverInterface::WriteRegister(uint32_t registerNumber, uint32_t value, uint32_t mask, uint32_t shift) {
    if (shift > 31) {
        WDI_REPORT(ZOK_DebugSeverity_Error,
                   "CHXR5WinDriverInterface::WriteRegister: " + ShiftError(registerNumber, mask, shift));
        return false;
    }
    // Comes after the shift test, so a bad shift is never recorded, and before the remote and open
    // tests, so a recording that skips writes needs no device. A recording that also sends returns
    // false here and the write goes on to the driver.
    if (RecordRegisterWrite(registerNumber, value, mask, shift))
        return true;  // recorded only
    if (IsRemote())
        return CHXR5DriverInterface::WriteRegister(registerNumber, value, mask, shift);
    if (!IsOpen())
        return false;
    HXR5RegisterIoctl record(HXR5IoctlHeader::kFlagSet, registerNumber, value, mask, shift);
    ZOKDebug::StatTimerStart(kStatRegisterWrite);
    const uint32_t error = SendRecord(record.header, sizeof record, sizeof record);
    ZOKDebug::StatTimerStop(kStatRegisterWrite);
    if (error == HXR5DevicePort::kSuccess)
        return true;
    WDI_REPORT(ZOK_DebugSeverity_Error, "CHXR5WinDriverInterface::WriteRegister: " +
                                            RegisterFailure(registerNumber, value, mask, shift) + ErrorText(error));
    return false;
}

bool CHXR5WinDriverInterface::HXR5Message(HXR5MessageHeader* message) {
    if (!message) {
        WDI_REPORT(ZOK_DebugSeverity_Error, "CHXR5WinDriverInterface::HXR5Message: Failed: NULL pointer");
        return false;
    }
    if (IsRemote())
        return CHXR5DriverInterface::HXR5Message(message);
    // No open test: on a closed object the driver refuses the invalid handle.
    uint32_t error = EBADF;
    if (_port) {
        uint32_t returned = 0;
        ZOKDebug::StatTimerStart(kStatMessage);
        // The message is both request and reply, and its own fSizeInBytes gives the length of
        // each. The caller must have set it to the size of the whole message, not just the header.
        error = _port->IoControl(_device, kHXR5MessageControlCode, message, message->fSizeInBytes, message,
                                 message->fSizeInBytes, returned);
        ZOKDebug::StatTimerStop(kStatMessage);
    }
    if (error == HXR5DevicePort::kSuccess)
        return true;
    WDI_REPORT(ZOK_DebugSeverity_Error, "CHXR5WinDriverInterface::HXR5Message: Failed: " + ErrorText(error));
    return false;
}

bool CHXR5WinDriverInterface::DriverGetBitFileInformation(HXR5BitFileInfo& info, HXR5BitfileType type) {
    // Devices whose flash holds the bitfile header, and remote ones, are answered by the base
    // class; only the rest ask the driver for its stored copy.
    if (IsRemote() || HXR5DeviceFeatureFlashBitfileHeader(_boardID))
        return CHXR5DriverInterface::DriverGetBitFileInformation(info, type);
    HXR5BitFileInfoIoctl record(HXR5IoctlHeader::kFlagGet);
    if (SendRecord(record.header, sizeof record, sizeof record) != HXR5DevicePort::kSuccess) {
        WDI_REPORT(ZOK_DebugSeverity_Error, "CHXR5WinDriverInterface::DriverGetBitFileInformation: Failed");
        return false;
    }
    // Reached only after success, so a failed request leaves the caller's info unchanged.
    std::memcpy(static_cast<void*>(&info), &record.info, sizeof info);
    return true;
}

bool CHXR5WinDriverInterface::DriverSetBitFileInformation(const HXR5BitFileInfo& info) {
    HXR5BitFileInfoIoctl record(HXR5IoctlHeader::kFlagSet);
    std::memcpy(static_cast<void*>(&record.info), &info, sizeof info);
    if (SendRecord(record.header, sizeof record, sizeof record) != HXR5DevicePort::kSuccess) {
        WDI_REPORT(ZOK_DebugSeverity_Error, "CHXR5WinDriverInterface::DriverSetBitFileInformation: Failed");
        return false;
    }
    return true;
}

bool CHXR5WinDriverInterface::SetGlobalAudioPlaybackMode(uint32_t mode) {
    // Being an ordinary register write, this is also subject to recording: while writes are
    // skipped it returns true without reaching the driver.
    return WriteRegister(kVRegGlobalAudioPlaybackMode, mode);
}

bool CHXR5WinDriverInterface::GetGlobalAudioPlaybackMode(uint32_t* mode) {
    if (!mode)
        return false;
    // Read into a local first, so *mode changes only when the read has succeeded.
    uint32_t value = 0;
    if (!ReadRegister(kVRegGlobalAudioPlaybackMode, value))
        return false;
    *mode = value;
    return true;
}

bool CHXR5WinDriverInterface::RestoreHardwareProcampRegisters() {
    if (IsRemote())
        return false;
    return WriteRegister(kVRegRestoreHardwareProcampRegisters, 0);
}

bool CHXR5WinDriverInterface::GetStreamingApplication(uint32_t& appCode, int32_t& pid) {
    return CHXR5DriverInterface::GetStreamingApplication(appCode, pid);
}

bool CHXR5WinDriverInterface::QueryStreamingApplication(uint32_t* appCode, int32_t* pid) {
    // Both pointers are tested before anything is read, so a call with one of them null leaves the
    // other's target unchanged.
    if (!appCode || !pid)
        return false;
    return GetStreamingApplication(*appCode, *pid);
}

bool CHXR5WinDriverInterface::ReadAxiSpiFlashPartition(uint32_t kind, uint32_t count, std::vector<uint8_t>& bytes) {
    // A separate flash object, built for this device's index and over the same port, does the
    // reading. It also turns the partition kind into the offset where the read begins.
    CHXR5AxiSpiFlash flash(GetIndexNumber(), false, _port);
    return flash.Read(flash.PartitionOffset(kind), bytes, count);
}
