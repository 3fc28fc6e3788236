/*
 * Opens a device by index, as a local device or else a virtual one, and answers questions about it
 * mostly by reading its registers. For a local device, Open checks the board ID and reads the
 * driver version before FinishOpen derives the frame buffer size and count. Readiness, time code
 * and batch reads all build on ReadRegister. Interrupt subscriptions keep a handle and an event
 * counter per kind, while the recorder keeps a list of register writes guarded by _recordLock.
 */
#include "chxr5_driver_interface.h"

#include <algorithm>
#include <cstdint>

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_frame_arithmetic.h"
#include "hxr5_hex.h"
#include "hxr5_read_registers_message.h"
#include "hxr5_supported_values.h"
#include "hxr5_video_types.h"
#include "zok_auto_lock.h"
#include "zok_debug.h"
#include "zok_time.h"

// A macro, so that the reported file and line are those of the place that reports.
#define DI_REPORT(severity, text) Report((severity), __FILE__, __LINE__, (text))

namespace {

// Full mask, passed with shift 0 to read a whole register.
constexpr uint32_t kAll = 0xFFFFFFFF;

// Register-50 values of the devices this library supports, built once.
const HXR5DeviceIDSet& SupportedDeviceIDs() {
    static const HXR5DeviceIDSet ids = HXR5GetSupportedDeviceIDs(kHXR5DeviceKindAll);
    return ids;
}

std::string VersionText(const CHXR5DriverInterface::DriverVersion& v) {
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.point) + "." +
           std::to_string(v.build);
}

}  // namespace

bool CHXR5DriverInterface::sShareMode = false;

CHXR5DriverInterface::DriverVersion::DriverVersion(uint32_t raw)
    : major(uint16_t((raw >> 22) & 0x7F)),
      minor(uint16_t((raw >> 16) & 0x3F)),
      point(uint16_t((raw >> 10) & 0x3F)),
      build(uint16_t(raw & 0x3FF)),
      buildType(uint16_t((raw >> 30) & 0x3)) {}

// Both tables have one slot per interrupt kind, so a kind below kHXR5NumInterruptKinds is a valid
// index.
CHXR5DriverInterface::CHXR5DriverInterface()
    : _eventHandles(kHXR5NumInterruptKinds, EventHandle(0)), _eventCounts(kHXR5NumInterruptKinds, 0) {}

CHXR5DriverInterface::~CHXR5DriverInterface() { DeleteRemoteClient(); }

// The object's address goes in front of the text, so that messages of several open devices can be
// told apart.
void CHXR5DriverInterface::Report(int32_t severity, const char* file, int32_t line, const std::string& text) const {
    ZOKDebug::Report(ZOK_DebugUnit_DriverInterface, severity, file, line,
                     HXR5Hex(reinterpret_cast<uintptr_t>(this), 16) + "::" + text);
}

// Returns what the register holds now, not the cached _boardID. A difference between the two is
// only reported as a warning; a closed device or a failed read gives DEVICE_ID_NOTFOUND.
HXR5DeviceID CHXR5DriverInterface::GetDeviceID() {
    if (!IsOpen())
        return DEVICE_ID_NOTFOUND;
    uint32_t value = 0;
    if (!ReadRegister(kRegBoardID, value, kAll, 0))
        return DEVICE_ID_NOTFOUND;
    if (value != uint32_t(_boardID))
        DI_REPORT(ZOK_DebugSeverity_Warning,
                  "CHXR5DriverInterface::GetDeviceID: 0x" + HXR5Hex(reinterpret_cast<uintptr_t>(this), 16) +
                      ":  HXR5DeviceID " + HXR5Hex8(value) + " (" + HXR5DeviceIDToString(HXR5DeviceID(value), false) +
                      ") read from register 50 doesn't match _boardID " + HXR5Hex8(_boardID) + " (" +
                      HXR5DeviceIDToString(_boardID, false) + ")");
    return HXR5DeviceID(value);
}

// Opening the index that is already open does nothing. For any other index the current device is
// closed first, so it is gone even if the new index is then refused.
bool CHXR5DriverInterface::Open(uint16_t index) {
    if (IsOpen() && _indexNumber == index)
        return true;
    Close();
    if (index >= kMaxDeviceIndex) {
        DI_REPORT(ZOK_DebugSeverity_Error, "CHXR5DriverInterface::Open: Requested device index '" +
                                               std::to_string(index) + "' at/past limit of '" +
                                               std::to_string(kMaxDeviceIndex) + "'");
        return false;
    }
    // The virtual path returns directly: the ID check, the version check and the FinishOpen call
    // below apply to a local device only.
    if (!OpenLocalPhysical(index))
        return OpenVirtualDevice(index);

    // Relies on OpenLocalPhysical having set _boardID when it returned true.
    if (SupportedDeviceIDs().count(_boardID) == 0) {
        DI_REPORT(ZOK_DebugSeverity_Error, "CHXR5DriverInterface::Open: Device ID " + HXR5Hex8(_boardID) +
                                               " (at device index " + std::to_string(index) +
                                               ") is not in list of supported devices");
        Close();
        return false;
    }

    uint32_t raw = 0;
    if (!ReadRegister(kVRegDriverVersion, raw, kAll, 0)) {
        DI_REPORT(ZOK_DebugSeverity_Error, "CHXR5DriverInterface::Open: ReadRegister(kVRegDriverVersion) failed");
        Close();
        return false;
    }
    const DriverVersion version(raw);
    const std::string sdk = std::string("client SDK v") + kSDKVersion;
    // Only the major numbers are compared, even though the message prints full versions, and a
    // mismatch warns without refusing the device.
    if (version.major == kSDKMajor)
        DI_REPORT(ZOK_DebugSeverity_Debug,
                  "CHXR5DriverInterface::Open: Driver v" + VersionText(version) + " == " + sdk);
    else
        DI_REPORT(ZOK_DebugSeverity_Warning, "CHXR5DriverInterface::Open: Driver v" + VersionText(version) +
                                                 " != " + sdk + ", driverVersionRaw=" + HXR5Hex8(raw));
    FinishOpen();
    return true;
}

bool CHXR5DriverInterface::Close() {
    if (!IsOpen())
        return true;
    // Subscriptions are dropped while the device is still open, before the local or remote close.
    for (uint32_t kind = 0; kind < kHXR5NumInterruptKinds; ++kind)
        ConfigureSubscription(false, HXR5InterruptKind(kind), _eventHandles[kind]);
    const bool result = IsRemote() ? CloseRemote() : CloseLocalPhysical();
    // Cleared even when closing failed; the caller learns of the failure from the result alone.
    _boardID = DEVICE_ID_NOTFOUND;
    return result;
}

// This version opens nothing and returns false, which sends Open on to OpenVirtualDevice.
bool CHXR5DriverInterface::OpenLocalPhysical(uint16_t) { return false; }

bool CHXR5DriverInterface::CloseLocalPhysical() { return false; }

void CHXR5DriverInterface::FinishOpen() {
    uint32_t geometry = HXR5_FG_INVALID;
    // The geometry is in bits 3 to 6. A failed read falls back to the invalid geometry, so the
    // size and count below are not computed from a stray value.
    if (!ReadRegister(kRegGlobalControl, geometry, 0x78, 3))
        geometry = HXR5_FG_INVALID;
    // The pixel format is split over the register: bit 6 becomes bit 4 of the format and bits 1 to
    // 4 become its low four bits. A register value of 0x46 gives high 1 and low 3, so format 0x13.
    uint32_t high = 0;
    uint32_t low = 0;
    ReadRegister(kRegCh1Control, high, 0x40, 6);
    ReadRegister(kRegCh1Control, low, 0x1E, 1);
    const auto format = HXR5FrameBufferFormat((high << 4) | low);
    _frameBufferSize = HXR5DeviceFrameBufferSize(_boardID, HXR5FrameGeometry(geometry), format);
    _numFrameBuffers = HXR5DeviceCountVideoFramesForFormat(_boardID, HXR5FrameGeometry(geometry), format);
    // Addresses and length of an earlier device must not carry over to this one.
    _frameBaseAddress = _registerBaseAddress = _flashBaseAddress = _frameAddress1 = _frameAddress2 = 0;
    _registerAreaLength = 0;
}

// Picks the test by kind of device: remote, IP video, or one with a ready register; a device that
// is none of these counts as ready. checkValid matters only for a local IP video device.
bool CHXR5DriverInterface::IsDeviceReady(bool checkValid) {
    if (IsRemote()) {
        uint32_t readyRegister = 0;
        // This register holds the number of another register, whose non-zero value means ready. If
        // the number is 0 or either read fails, the device names no usable condition and counts as
        // ready.
        if (!ReadRegister(kVRegVDevReadyRegNum, readyRegister) || readyRegister == 0)
            return true;
        uint32_t value = 0;
        if (!ReadRegister(readyRegister, value))
            return true;
        return value != 0;
    }
    if (IsSupported(kFeatureIPVideo)) {
        if (!IsIPDeviceReady())
            return false;
        return checkValid ? IsIPDeviceValid() : true;
    }
    if (IsSupported(kFeature124))
        return IsReadyRegisterSet();
    return true;
}

bool CHXR5DriverInterface::IsIPDeviceReady() {
    if (!IsSupported(kFeatureIPVideo))
        return false;
    uint32_t value = 0;
    // Both conditions are needed: exactly 1 here and a state above 1 below. The state's read
    // result is not checked; value starts again from 0, which means not ready.
    if (!ReadRegister(kRegIPReady, value) || value != 1)
        return false;
    value = 0;
    ReadRegister(kRegIPState, value);
    return value > 1;
}

bool CHXR5DriverInterface::IsIPDeviceValid() {
    // Without IP video there is nothing to validate, so the answer is true, whereas
    // IsIPDeviceReady answers false for the same device.
    if (!IsSupported(kFeatureIPVideo))
        return true;
    uint32_t value = 0;
    ReadRegister(kRegIPValid, value);
    return value == 4;
}

bool CHXR5DriverInterface::IsReadyRegisterSet() {
    if (!IsSupported(kFeature124))
        return false;
    uint32_t value = 0;
    ReadRegister(kRegReserved83, value);
    return value != 0;
}

bool CHXR5DriverInterface::IsIPDevice() { return HXR5DeviceFeatureIPVideo(GetDeviceID()); }

bool CHXR5DriverInterface::HasIPAddressRegisters() { return HXR5DeviceFeatureIPAddressRegs(GetDeviceID()); }

// Tries one message for the whole list and falls back to single reads if that message is refused.
// If the message succeeds, its result is final, even when the values cannot be taken from it.
bool CHXR5DriverInterface::ReadRegisters(HXR5RegisterInfoList& registers) {
    if (!IsOpen())
        return false;
    if (registers.empty())
        return true;
    HXR5ReadRegistersMessage message(registers);
    if (HXR5Message(&message.fHeader))
        return message.GetRegisterValues(registers);
    for (HXR5RegisterInfo& info : registers) {
        if (info.fRegNum == kRegVexoxFlashDOUT)
            continue;  // reading it takes the flash word: only whole batches may
        // Stops at the first failure, with the entries before it already updated.
        if (!ReadRegister(info.fRegNum, info.fRegValue, kAll, 0))
            return false;
    }
    return true;
}

// Wraps ReadRegisters for a plain array and names the register that failed. 0xFFFFFFFF in
// failedRegister means that none was singled out, as when the device is closed.
bool CHXR5DriverInterface::ReadRegisterArray(uint32_t count, uint32_t* failedRegister, HXR5RegisterInfo* registers) {
    if (!failedRegister || !registers || count == 0)
        return false;
    *failedRegister = 0xFFFFFFFF;
    HXR5RegisterInfoList list(registers, registers + count);
    bool read = ReadRegisters(list);
    // This second pass also decides the result: if every register it tries can be read now, the
    // call succeeds despite the earlier failure.
    if (!read && IsOpen()) {
        // Which register failed: the others are read one by one once more.
        read = true;
        for (HXR5RegisterInfo& info : list) {
            if (info.fRegNum == kRegVexoxFlashDOUT)
                continue;
            if (!ReadRegister(info.fRegNum, info.fRegValue, kAll, 0)) {
                *failedRegister = info.fRegNum;
                read = false;
                break;
            }
        }
    }
    // Copied back on failure too, so the caller gets the values read before the failing register.
    std::copy(list.begin(), list.end(), registers);
    return read;
}

// Chooses a pair of time code registers, then reads until the value is stable. The caller's fDBB
// is input as well as output: it selects the kind of time code and is overwritten by the result,
// so a structure that is reused must have fDBB set again before each call.
bool CHXR5DriverInterface::ReadRP188Registers(uint32_t, HXR5RP188* timecode) {
    if (!timecode)
        return false;
    uint32_t deviceID = DEVICE_ID_NOTFOUND;
    if (!ReadRegister(kRegBoardID, deviceID))
        deviceID = DEVICE_ID_NOTFOUND;
    uint32_t source = 0;
    const bool sourceRead = ReadRegister(kVRegRP188SourceSelect, source);

    uint32_t dbbRegister = 0;  // 0: the DBB is not re-read
    uint32_t dbb = 0;
    uint32_t lowRegister = 0;
    uint32_t highRegister = 0;
    if (sourceRead && source == 254) {  // analog LTC
        uint32_t status = 0;
        ReadRegister(kRegStatus, status, 1u << 17, 17);
        // This source has no DBB register, so the word is built here, with bit 17 copied from bit
        // 17 of the status register.
        dbb = status ? 0xFE020000 : 0xFE000000;
        lowRegister = kRegLTCAnalogBits0_31;
        highRegister = kRegLTCAnalogBits32_63;
    } else {
        uint32_t inputSelect = 0;
        // The second input is used only if the device has at least two SDI inputs and the select
        // register reads 1; otherwise the first is taken.
        const bool second = HXR5DeviceCountSDIInputs(HXR5DeviceID(deviceID)) >= 2 &&
                            ReadRegister(kVRegInputSelect, inputSelect) && inputSelect == 1;
        dbbRegister = second ? kRegRP188InOut2DBB : kRegRP188InOut1DBB;
        // Bit 16 must be set for there to be a time code; without it the caller's structure stays
        // unchanged.
        if (!ReadRegister(dbbRegister, dbb) || (dbb & (1u << 16)) == 0)
            return false;
        const uint32_t receivedFrames = dbb & 0xFF;
        bool useRP188;
        // With a low byte of 0, only a request of 0 is served, from the RP188 registers. Otherwise
        // requests 1 and 2 use those registers, and other requests need bit 18 and use the
        // embedded LTC pair. For example, a DBB of 0x00050001 with request 0 selects embedded LTC.
        if (receivedFrames == 0) {
            if (timecode->fDBB != 0)
                return false;
            useRP188 = true;
        } else if (timecode->fDBB == 1 || timecode->fDBB == 2) {
            useRP188 = true;
        } else {
            if ((dbb & (1u << 18)) == 0)
                return false;
            useRP188 = false;
        }
        if (useRP188) {
            lowRegister = second ? kRegRP188InOut2Bits0_31 : kRegRP188InOut1Bits0_31;
            highRegister = second ? kRegRP188InOut2Bits32_63 : kRegRP188InOut1Bits32_63;
        } else {
            lowRegister = second ? kRegLTC2EmbeddedBits0_31 : kRegLTCEmbeddedBits0_31;
            highRegister = second ? kRegLTC2EmbeddedBits32_63 : kRegLTCEmbeddedBits32_63;
        }
    }
    uint32_t low = 0;
    uint32_t high = 0;
    ReadRegister(lowRegister, low);
    ReadRegister(highRegister, high);
    // The three words are read one after another: read again until two
    // rounds agree, so that no half-updated time code is handed out.
    for (uint32_t attempt = 0; attempt < kRP188ReadTries; ++attempt) {
        *timecode = HXR5RP188(dbb, low, high);
        if (dbbRegister)
            ReadRegister(dbbRegister, dbb);
        ReadRegister(lowRegister, low);
        ReadRegister(highRegister, high);
        // On a match the caller already holds the confirmed value. If no two rounds agree within
        // the allowed tries, the result is false and the structure holds an unconfirmed reading.
        if (HXR5RP188(dbb, low, high) == *timecode)
            return true;
    }
    return false;
}

// Does the bookkeeping only: it hands out the stored handle and restarts the event counter on
// subscribing. Unsubscribing leaves the counter as it was, and an invalid kind leaves event
// untouched.
bool CHXR5DriverInterface::ConfigureSubscription(bool subscribe, HXR5InterruptKind kind, EventHandle& event) {
    if (kind >= kHXR5NumInterruptKinds)
        return false;
    event = _eventHandles[kind];
    if (subscribe) {
        _eventCounts[kind] = 0;
        DI_REPORT(ZOK_DebugSeverity_Debug, std::string("CHXR5DriverInterface::ConfigureSubscription: Subscribing '") +
                                               HXR5InterruptEnumToName(kind) + "' (" + std::to_string(kind) +
                                               "), event counter reset");
    }
    return true;
}

bool CHXR5DriverInterface::GetInterruptCount(HXR5InterruptKind kind, uint32_t* count) {
    if (!count)
        return false;
    return GetInterruptCount(kind, *count);
}

// There is no interrupt counter at this level, so the count is 0 and the call fails.
bool CHXR5DriverInterface::GetInterruptCount(HXR5InterruptKind, uint32_t& count) {
    count = 0;
    return false;
}

CHXR5DriverInterface::EventHandle CHXR5DriverInterface::GetInterruptEvent(HXR5InterruptKind kind) const {
    return kind < kHXR5NumInterruptKinds ? _eventHandles[kind] : EventHandle(0);
}

// Gives the events counted through BumpEventCount, not the interrupts of the device; count is 0
// when the kind is invalid.
bool CHXR5DriverInterface::GetInterruptEventCount(HXR5InterruptKind kind, uint32_t& count) const {
    count = 0;
    if (kind >= kHXR5NumInterruptKinds)
        return false;
    count = _eventCounts[kind];
    return true;
}

bool CHXR5DriverInterface::SetInterruptEventCount(HXR5InterruptKind kind, uint32_t count) {
    if (kind >= kHXR5NumInterruptKinds)
        return false;
    _eventCounts[kind] = count;
    return true;
}

void CHXR5DriverInterface::BumpEventCount(HXR5InterruptKind kind) {
    if (kind < kHXR5NumInterruptKinds)
        ++_eventCounts[kind];
}

// Refuses while a recording runs, so that its list is not lost. After a pause it starts afresh
// with an empty list, whereas ResumeRecordRegisterWrites continues the old one.
bool CHXR5DriverInterface::StartRecordRegisterWrites(bool skipWrites) {
    ZOKAutoLock guard(&_recordLock);
    if (_recording)
        return false;
    _recordedWrites.clear();
    _recording = true;
    _skipWrites = skipWrites;
    return true;
}

bool CHXR5DriverInterface::IsRecordingRegisterWrites() const {
    ZOKAutoLock guard(&_recordLock);
    return _recording;
}

// Succeeds even if nothing was recording. The list stays available until the next start.
bool CHXR5DriverInterface::StopRecordRegisterWrites() {
    ZOKAutoLock guard(&_recordLock);
    _recording = false;
    _skipWrites = false;
    return true;
}

bool CHXR5DriverInterface::PauseRecordRegisterWrites() {
    ZOKAutoLock guard(&_recordLock);
    if (!_recording)
        return false;
    // _skipWrites and the list are kept for the resume; during the pause RecordRegisterWrite
    // returns false, so callers are not told to skip.
    _recording = false;
    return true;
}

bool CHXR5DriverInterface::ResumeRecordRegisterWrites() {
    ZOKAutoLock guard(&_recordLock);
    if (_recording)
        return false;
    // No earlier start is required: after a stop this appends to the old list, with skipping off.
    _recording = true;
    return true;
}

bool CHXR5DriverInterface::GetRecordedRegisterWrites(HXR5RegisterInfoList& writes) const {
    ZOKAutoLock guard(&_recordLock);
    // Copied under the lock, so the caller's list stays steady while recording goes on.
    writes = _recordedWrites;
    return true;
}

uint32_t CHXR5DriverInterface::GetNumRecordedRegisterWrites() const {
    ZOKAutoLock guard(&_recordLock);
    return uint32_t(_recordedWrites.size());
}

// The result tells the caller whether to leave out the real write, not whether the write was
// recorded: a write recorded without skipping also returns false.
bool CHXR5DriverInterface::RecordRegisterWrite(uint32_t registerNumber, uint32_t value, uint32_t mask, uint32_t shift) {
    if (!_recording)
        return false;  // the hot path: no lock while nothing records
    ZOKAutoLock guard(&_recordLock);
    // Checked again because recording may have stopped between the first check and taking the
    // lock.
    if (!_recording)
        return false;
    _recordedWrites.emplace_back(registerNumber, value, mask, shift);
    return _skipWrites;
}

// Limits the time to the largest signed 32-bit value, since a larger one would turn negative in
// the cast: 3000000000 becomes 2147483647. The result is always false and says nothing about the
// sleep.
bool CHXR5DriverInterface::Sleep(uint32_t milliseconds) {
    ZOKTime::Sleep(int32_t(milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : milliseconds));
    return false;
}
