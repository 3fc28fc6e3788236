// DMA through the kernel driver (plain, segmented, peer-to-peer between two
// cards), the engine-0 host-buffer locks, and the mapping of the card's frame
// buffers, register window and flash into the process. The data never passes
// through here: the driver reads and writes the host buffers itself.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "chxr5_win_driver_interface.h"
#include "hxr5_device_quantities.h"
#include "hxr5_dma_ioctls.h"
#include "hxr5_hex.h"
#include "zok_debug.h"
#include "zok_string.h"

// Turns transfer, lock and mapping calls into ioctl records for the kernel driver and reports the
// ones that fail. A transfer on a remote device goes to the base class; on a local one it needs an
// open device, has its card side checked against the frame memory, and is then sent and timed.
// Host-buffer locks reuse the plain DMA record on engine 0 and are remembered in
// _lockedHostBuffers, while mapped windows are remembered by their base address, with 0 for none.
// ReleaseDeviceMemory gives both back and has to run while the device is still open, since the
// calls it makes are refused on a closed one.
#define WDI_REPORT(text) Report(ZOK_DebugSeverity_Error, __FILE__, __LINE__, (text))

namespace {

// Timer slots for ZOKDebug::StatTimerStart and StatTimerStop, one for each of the three forms of
// DmaTransfer.
constexpr uint32_t kStatDma = 17;
constexpr uint32_t kStatDmaSegment = 18;
constexpr uint32_t kStatDmaP2P = 19;
// The engine of the driver's page-lock service: no frame memory is involved.
constexpr uint32_t kLockEngine = 0;

// "0x" and 8 lower-case hexadecimal digits.
std::string Hex8(uint32_t value) {
    std::string digits = HXR5Hex(value, 8);
    return "0x" + ZOKString::Lower(digits);
}

const char* YesNo(bool yes) { return yes ? "Y" : "N"; }

// Shared by the plain and the segmented transfer. A refused lock of 8192 bytes ends in "eng=0
// frm=0 off=0x00000000 len=0x00002000 Rd", because a lock travels as a read on engine 0.
std::string DmaFailure(const std::string& text, uint32_t engine, uint32_t frame, uint32_t offset, uint32_t count,
                       bool isRead) {
    return "failed: " + text + ": eng=" + std::to_string(engine) + " frm=" + std::to_string(frame) +
           " off=" + Hex8(offset) + " len=" + Hex8(count) + " " + (isRead ? "Rd" : "Wr");
}

std::string P2PFields(uint32_t engine, uint32_t channel, uint32_t frame, uint32_t offset) {
    return "eng=" + std::to_string(engine) + " ch=" + std::to_string(channel) + " frm=" + std::to_string(frame) +
           " off=" + Hex8(offset);
}

std::string Pitches(uint32_t hostPitch, uint32_t cardPitch) {
    return " hostPitch=" + std::to_string(hostPitch) + " cardPitch=" + std::to_string(cardPitch);
}

}  // namespace

// Stamps the interface GUID into the record, so callers need not fill in that field, and returns
// the port's error code, or EBADF when there is no port. The count is zeroed first, so it holds no
// stale value on the early return.
uint32_t CHXR5WinDriverInterface::SendRecordTo(HXR5IoctlHeader& record, uint32_t requestSize, void* reply,
                                               uint32_t replySize, uint32_t& bytesReturned) {
    bytesReturned = 0;
    if (!_port)
        return EBADF;
    std::memcpy(record.set, _interfaceGuid.bytes, sizeof record.set);
    return _port->IoControl(_device, HXR5IoctlControlCode(record.id), &record, requestSize, reply, replySize,
                            bytesReturned);
}

// Checks the card side of a transfer before anything is sent. The count is the length of one
// segment, and segments start pitch bytes apart, so the last one ends at start + (segments - 1) *
// pitch + count. Plain transfers pass 1 segment and pitch 0.
bool CHXR5WinDriverInterface::FitsFrameMemory(const char* method, uint32_t frame, uint32_t offset, uint32_t count,
                                              uint32_t segments, uint32_t pitch) {
    const uint64_t frameSize = GetFrameBufferSize();
    // The whole frame memory: audio buffers may lie above the last video frame.
    const uint64_t memory = std::max<uint64_t>(frameSize * GetNumFrameBuffers(), HXR5DeviceSizeFrameMemory(_boardID));
    if (memory == 0)
        return true;  // figures unknown for this device: the driver judges
    // 64-bit sums and quotients only: no product of 32-bit inputs can wrap.
    const uint64_t start = uint64_t(frame) * frameSize + offset;
    // The order matters: memory - start is taken only once start is known not to exceed memory, so
    // the unsigned difference cannot wrap.
    bool fits = start <= memory && count <= memory - start;
    // Asks how many pitches fit behind the first segment. With 4096 bytes of memory, start 0,
    // count 64 and pitch 2048, (4096 - 64) / 2048 gives 1, so two segments fit and three do not.
    // With pitch 0 all segments share one region, which the first test has covered.
    if (fits && segments > 1 && pitch != 0)
        fits = uint64_t(segments - 1) <= (memory - start - count) / pitch;
    if (!fits)
        WDI_REPORT(std::string("CHXR5WinDriverInterface::") + method + ": frm=" + std::to_string(frame) +
                   " off=" + Hex8(offset) + " len=" + Hex8(count) + " segs=" + std::to_string(segments) + " pitch=" +
                   std::to_string(pitch) + " passes the frame memory of 0x" + HXR5Hex(memory, 9) + " bytes");
    return fits;
}

// The plain form, which also carries the host-buffer locks. A read moves data from card to host
// and is sent as a get, a write as a set.
bool CHXR5WinDriverInterface::DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, uint64_t hostAddress,
                                          uint32_t cardOffset, uint32_t byteCount, bool synchronous) {
    if (IsRemote())
        return CHXR5DriverInterface::DmaTransfer(engine, isRead, frame, hostAddress, cardOffset, byteCount,
                                                 synchronous);
    if (!IsOpen())
        return false;
    // On the lock engine the byte count measures a host buffer, so comparing it with the frame
    // memory would mean nothing.
    if (engine != kLockEngine && !FitsFrameMemory("DmaTransfer", frame, cardOffset, byteCount, 1, 0))
        return false;
    HXR5DmaIoctl record(isRead ? HXR5IoctlHeader::kFlagGet : HXR5IoctlHeader::kFlagSet, engine, hostAddress, frame,
                        byteCount, cardOffset, synchronous);
    ZOKDebug::StatTimerStart(kStatDma);
    const uint32_t error = SendRecord(record.header, sizeof record, sizeof record);
    ZOKDebug::StatTimerStop(kStatDma);
    if (error == HXR5DevicePort::kSuccess)
        return true;
    WDI_REPORT("CHXR5WinDriverInterface::DmaTransfer: " +
               DmaFailure(ErrorText(error), engine, frame, cardOffset, byteCount, isRead));
    return false;
}

// Moves segmentCount pieces of byteCount bytes each, hostPitch apart in host memory and cardPitch
// apart on the card. The bounds check looks at the card side; the caller answers for a host buffer
// that spans all the pieces.
bool CHXR5WinDriverInterface::DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, uint64_t hostAddress,
                                          uint32_t cardOffset, uint32_t byteCount, uint32_t segmentCount,
                                          uint32_t hostPitch, uint32_t cardPitch, bool synchronous) {
    if (IsRemote())
        return CHXR5DriverInterface::DmaTransfer(engine, isRead, frame, hostAddress, cardOffset, byteCount,
                                                 segmentCount, hostPitch, cardPitch, synchronous);
    if (!IsOpen())
        return false;
    if (!FitsFrameMemory("DmaTransfer", frame, cardOffset, byteCount, segmentCount, cardPitch))
        return false;
    HXR5DmaSegmentIoctl record(isRead ? HXR5IoctlHeader::kFlagGet : HXR5IoctlHeader::kFlagSet, engine, hostAddress,
                               frame, byteCount, cardOffset, segmentCount, hostPitch, cardPitch, synchronous);
    ZOKDebug::StatTimerStart(kStatDmaSegment);
    const uint32_t error = SendRecord(record.header, sizeof record, sizeof record);
    ZOKDebug::StatTimerStop(kStatDmaSegment);
    if (error == HXR5DevicePort::kSuccess)
        return true;
    WDI_REPORT("CHXR5WinDriverInterface::DmaTransfer: " +
               DmaFailure(ErrorText(error), engine, frame, cardOffset, byteCount, isRead));
    return false;
}

// Takes two calls to move data between cards. The receiving card is called first with target set
// and fills the caller's record with a description of its region; the sending card is then called
// with target false and that same record, and transfers into the region.
bool CHXR5WinDriverInterface::DmaTransfer(uint32_t engine, uint32_t channel, bool target, uint32_t frame,
                                          uint32_t frameOffset, uint32_t videoSize, uint32_t segmentCount,
                                          uint32_t hostPitch, uint32_t cardPitch, CHANNEL_P2P_STRUCT*& p2pData) {
    if (IsRemote())
        return CHXR5DriverInterface::DmaTransfer(engine, channel, target, frame, frameOffset, videoSize, segmentCount,
                                                 hostPitch, cardPitch, p2pData);
    if (!IsOpen())
        return false;
    if (!p2pData) {
        WDI_REPORT("CHXR5WinDriverInterface::DmaTransfer: pP2PData == NULL");
        return false;
    }
    // A target call writes the record, so its old content and size do not matter. It is cleared
    // before the bounds check and the request, so a call that fails there leaves just the size
    // set.
    if (target) {
        std::memset(p2pData, 0, sizeof *p2pData);
        p2pData->size = sizeof(CHANNEL_P2P_STRUCT);
    } else if (p2pData->size != sizeof(CHANNEL_P2P_STRUCT)) {
        WDI_REPORT("CHXR5WinDriverInterface::DmaTransfer: p2pSize=" + std::to_string(p2pData->size) +
                   " != sizeof(CHANNEL_P2P_STRUCT) " + std::to_string(sizeof(CHANNEL_P2P_STRUCT)));
        return false;
    }
    // Both ends are regions of this card's frame memory.
    if (!FitsFrameMemory("DmaTransfer", frame, frameOffset, videoSize, segmentCount, cardPitch))
        return false;
    HXR5DmaP2PIoctl record(target ? HXR5IoctlHeader::kFlagGet : HXR5IoctlHeader::kFlagSet, engine, channel, frame,
                           frameOffset, videoSize, segmentCount, hostPitch, cardPitch);
    // Bytes from 8 on are what the driver exchanges; the leading 8 bytes of the caller's structure
    // stay on the host side. A target call sends zeros here.
    std::memcpy(record.target, reinterpret_cast<const uint8_t*>(p2pData) + 8, sizeof record.target);
    uint32_t returned = 0;
    ZOKDebug::StatTimerStart(kStatDmaP2P);
    const uint32_t error = SendRecordTo(record.header, sizeof record, &record, sizeof record, returned);
    ZOKDebug::StatTimerStop(kStatDmaP2P);
    if (error != HXR5DevicePort::kSuccess) {
        WDI_REPORT("CHXR5WinDriverInterface::DmaTransfer: Failed: " + ErrorText(error) + ": " +
                   P2PFields(engine, channel, frame, frameOffset) + " siz=" + Hex8(videoSize) + " #segs=" +
                   std::to_string(segmentCount) + Pitches(hostPitch, cardPitch) + " target=" + YesNo(target));
        return false;
    }
    if (!target)
        return true;
    // The reply is the region's description, so a short one is refused even though the request
    // itself succeeded; a partial copy would send the other card's data to a wrong place. A
    // sending call takes nothing from the reply and has returned already.
    if (returned != sizeof record) {
        WDI_REPORT("CHXR5WinDriverInterface::DmaTransfer: Target failed: " + ErrorText(error) + " " +
                   P2PFields(engine, channel, frame, frameOffset) + " vSiz=" + Hex8(videoSize) +
                   " segs=" + std::to_string(segmentCount) + Pitches(hostPitch, cardPitch) +
                   " target=Y p2pBytesRet=" + Hex8(returned) + " p2pSize=" + Hex8(sizeof record));
        return false;
    }
    std::memcpy(reinterpret_cast<uint8_t*>(p2pData) + 8, record.target, sizeof record.target);
    return true;
}

// Locks by a read on engine 0 and keeps the address once the driver has agreed. Locking an address
// twice makes two entries, each needing its own unlock.
bool CHXR5WinDriverInterface::LockHostBuffer(uint64_t address, uint32_t byteCount) {
    if (IsRemote() || !IsOpen())
        return false;
    if (!DmaTransfer(kLockEngine, true, 0, address, 0, byteCount, false))
        return false;
    _lockedHostBuffers.push_back(address);
    return true;
}

bool CHXR5WinDriverInterface::UnlockHostBuffer(uint64_t address) {
    if (IsRemote() || !IsOpen())
        return false;
    if (!DmaTransfer(kLockEngine, false, 0, address, 0, 0, true))
        return false;
    // Removes a single entry, so a second lock on the same address stays listed. An address
    // missing from the list is no error once the driver has accepted the unlock.
    const auto it = std::find(_lockedHostBuffers.begin(), _lockedHostBuffers.end(), address);
    if (it != _lockedHostBuffers.end())
        _lockedHostBuffers.erase(it);
    return true;
}

bool CHXR5WinDriverInterface::UnlockAllHostBuffers() {
    if (IsRemote() || !IsOpen())
        return false;
    // Works on a copy because UnlockHostBuffer erases from the member list, which would invalidate
    // the iterators of this loop. Addresses the driver refuses stay in the member list.
    const std::vector<uint64_t> locked = _lockedHostBuffers;
    for (const uint64_t address : locked)
        UnlockHostBuffer(address);
    return true;
}

// Sends the same engine-0 record as a lock, but hands back the driver's answer, which arrives in
// the cardOffset field. The address is not entered in _lockedHostBuffers, so ReleaseDeviceMemory
// does not undo it and the caller has to pair map and unmap.
bool CHXR5WinDriverInterface::MapMemory(uint64_t address, uint32_t byteCount, bool map, uint32_t* result) {
    if (IsRemote() || !IsOpen())
        return false;
    HXR5DmaIoctl record(map ? HXR5IoctlHeader::kFlagGet : HXR5IoctlHeader::kFlagSet, kLockEngine, address, 0, byteCount,
                        0, false);
    const uint32_t error = SendRecord(record.header, sizeof record, sizeof record);
    if (error == HXR5DevicePort::kSuccess) {
        if (result)
            *result = record.cardOffset;
        return true;
    }
    WDI_REPORT("CHXR5WinDriverInterface::MapMemory: kernResult=" + Hex8(error) + "(" + ErrorText(error) +
               ") -- numBytes=" + std::to_string(byteCount) + " map=" + YesNo(map));
    return false;
}

bool CHXR5WinDriverInterface::MapArea(const char* method, uint8_t area, uint64_t& address, uint32_t* length) {
    if (IsRemote() || !IsOpen())
        return false;
    // Cleared before the request, so a refused map leaves 0, which UnmapArea reads as nothing
    // mapped.
    address = 0;
    if (length)
        *length = 0;
    HXR5MapMemoryIoctl record(HXR5IoctlHeader::kFlagGet, area);
    const uint32_t error = SendRecord(record.header, sizeof record, sizeof record);
    if (error != HXR5DevicePort::kSuccess) {
        WDI_REPORT(std::string("CHXR5WinDriverInterface::") + method + ": failed: " + ErrorText(error));
        return false;
    }
    address = record.address;
    if (length)
        *length = record.length;
    return true;
}

bool CHXR5WinDriverInterface::UnmapArea(const char* method, uint8_t area, uint64_t& address, uint32_t* length) {
    if (IsRemote() || !IsOpen())
        return false;
    // Nothing is mapped, so no request is needed; this makes a repeated unmap succeed. The open
    // check comes first, so a closed device still gets false.
    if (address == 0)
        return true;
    HXR5MapMemoryIoctl record(HXR5IoctlHeader::kFlagSet, area, address);
    const uint32_t error = SendRecord(record.header, sizeof record, sizeof record);
    address = 0;  // gone, whatever the driver says
    if (length)
        *length = 0;
    if (error == HXR5DevicePort::kSuccess)
        return true;
    WDI_REPORT(std::string("CHXR5WinDriverInterface::") + method + ": failed: " + ErrorText(error));
    return false;
}

bool CHXR5WinDriverInterface::MapFrameBuffers() {
    if (IsOpen() && !IsRemote())
        _frameAddress1 = 0;
    if (!MapArea("MapFrameBuffers", HXR5MapMemoryIoctl::kFrameBuffers, _frameBaseAddress, nullptr))
        return false;
    _frameAddress1 = _frameAddress2 = _frameBaseAddress;
    return true;
}

bool CHXR5WinDriverInterface::UnmapFrameBuffers() {
    // Noted beforehand because UnmapArea clears the base through its reference. The two frame
    // addresses follow the base: they are cleared even if the driver refuses the unmap, but kept
    // when the device is closed or remote and the base was left alone.
    const bool mapped = _frameBaseAddress != 0;
    const bool result = UnmapArea("UnmapFrameBuffers", HXR5MapMemoryIoctl::kFrameBuffers, _frameBaseAddress, nullptr);
    if (mapped && _frameBaseAddress == 0)
        _frameAddress1 = _frameAddress2 = 0;
    return result;
}

bool CHXR5WinDriverInterface::MapRegisters() {
    return MapArea("MapRegisters", HXR5MapMemoryIoctl::kRegisters, _registerBaseAddress, &_registerAreaLength);
}

bool CHXR5WinDriverInterface::UnmapRegisters() {
    return UnmapArea("UnmapRegisters", HXR5MapMemoryIoctl::kRegisters, _registerBaseAddress, &_registerAreaLength);
}

bool CHXR5WinDriverInterface::MapVexo2Flash() {
    return MapArea("MapVexo2Flash", HXR5MapMemoryIoctl::kFlash, _flashBaseAddress, nullptr);
}

bool CHXR5WinDriverInterface::UnmapVexo2Flash() {
    return UnmapArea("UnmapVexo2Flash", HXR5MapMemoryIoctl::kFlash, _flashBaseAddress, nullptr);
}

// The results are ignored on purpose of completeness: one refused step must not keep the following
// ones from running.
void CHXR5WinDriverInterface::ReleaseDeviceMemory() {
    UnmapFrameBuffers();
    UnmapRegisters();
    UnmapVexo2Flash();
    UnlockAllHostBuffers();
    _lockedHostBuffers.clear();  // what the driver refused to unlock goes with the handle
}
