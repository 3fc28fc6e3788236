// AutoCirculate through the kernel driver: each command code travels in its
// own record (hxr5_auto_circulate_ioctls.h); the caller's pointers and the
// transfer's audio buffer are checked before anything is sent, and the
// driver's answers are copied back only when it took the request.
#include <cstring>

#include "chxr5_win_driver_interface.h"
#include "hxr5_auto_circulate_ioctls.h"
#include "hxr5_hex.h"
#include "zok_debug.h"

// One call runs as a pipeline: a remote object is handed to the base class, then the code and the
// pointers it needs are checked, then one switch builds, times and sends the record for that code.
// The switch leaves its result in shared locals (error, prefix, statistic), and the tail after it
// stops the timer and turns a failure into a report. A branch therefore has to set prefix and
// statistic before it starts the timer, and any refusal has to return before that point.
#define WDI_REPORT(text) Report(ZOK_DebugSeverity_Error, __FILE__, __LINE__, (text))

namespace {

constexpr uint32_t kStatAutoCirculate = 20;
constexpr uint32_t kStatAutoCirculateTransfer = 21;

const char* const kMethod = "CHXR5WinDriverInterface::AutoCirculate: ";

// What the transfer commands check and report under.
struct TransferKind {
    // The key TransferOf searches for.
    uint32_t command;
    // Opens both the audio buffer refusal and the report of a failed request.
    const char* prefix;
    const char* nullPointers;  // the report when pvVal1 or pvVal2 is missing
};

// A code in this table gets the two-pointer check in AutoCirculate. The default branch of the
// sending switch looks its code up here without a null test, so each code that can reach that
// branch needs a row.
constexpr TransferKind kTransfers[] = {
    {HXR5_AC_CMD_TRANSFER, "ACXfer failed: ", "ACXfer failed: pvVal1 or pvVal2 NULL"},
    {HXR5_AC_CMD_REQUEST_11, "ACXferEx failed: ", "ACXferEx failed: NULL XferStruct or XferStatusStruct"},
    {HXR5_AC_CMD_REQUEST_12, "ACXferEx2 failed: ", "ACXferEx2 failed: NULL XferStruct or RoutingTable"},
};

// Null means the code is not a transfer; the pointer check relies on that to let codes such as
// start or stop through.
const TransferKind* TransferOf(uint32_t command) {
    for (const TransferKind& t : kTransfers)
        if (t.command == command)
            return &t;
    return nullptr;
}

// The transfer structure's audio buffer must be whole words at a word address.
bool AudioBufferIsAligned(const uint8_t* transfer, const char* prefix, std::string& report) {
    // The fields are copied out with memcpy because the structure is a plain byte array with no
    // alignment promised for a 64-bit read.
    uint64_t address = 0;
    uint32_t count = 0;
    std::memcpy(&address, transfer + kHXR5ACTransferAudioAddressAt, sizeof address);
    std::memcpy(&count, transfer + kHXR5ACTransferAudioCountAt, sizeof count);
    // The size is tested first, so it is the one reported when both are wrong. A count of 6 leaves
    // 2 and is refused; a count of 0 passes.
    if (count % 4 != 0) {
        report = std::string(prefix) + "audio buffer size " + std::to_string(count) + " not mod 4";
        return false;
    }
    if (address % 4 != 0) {
        report = std::string(prefix) + "audio buffer addr 0x" + HXR5Hex(address, 16) + " not DWORD-aligned";
        return false;
    }
    return true;
}

// A null source leaves the record's own initial bytes in place, which is how optional structures
// are left out.
void CopyIn(uint8_t* to, const void* from, size_t count) {
    if (from)
        std::memcpy(to, from, count);
}

void CopyOut(void* to, const uint8_t* from, size_t count) {
    if (to)
        std::memcpy(to, from, count);
}

}  // namespace

// Returns true only when the request succeeded; every other local outcome leaves one error report
// behind.
bool CHXR5WinDriverInterface::AutoCirculate(HXR5AutoCirculateCommand& command) {
    if (IsRemote())
        return CHXR5DriverInterface::AutoCirculate(command);
    const uint32_t code = command.fCommand;
    // Codes 15 and 16 have no record here, and a code above them is no command.
    if (code >= HXR5_AC_CMD_SET_ACTIVE_FRAME) {
        WDI_REPORT(kMethod + std::string("Bad AC command ") + std::to_string(code));
        return false;
    }
    void* const pv1 = command.PvVal(1);
    void* const pv2 = command.PvVal(2);
    // Serves as both the flag and the report text; it stays null for codes that need no pointer.
    const char* missing = nullptr;
    switch (code) {
    case HXR5_AC_CMD_GET_STATUS: missing = pv1 ? nullptr : "GetAC failed: NULL pvVal1"; break;
    case HXR5_AC_CMD_GET_FRAME_STAMP: missing = pv1 ? nullptr : "GetFrameStamp failed: NULL pvVal1"; break;
    case HXR5_AC_CMD_REQUEST_13: missing = pv1 ? nullptr : "GetFrameStampEx2 failed: NULL pvVal1"; break;
    case HXR5_AC_CMD_REQUEST_14: missing = pv1 ? nullptr : "ACSetCaptureTask failed: NULL TaskStruct"; break;
    default:
        if (const TransferKind* t = TransferOf(code))
            missing = pv1 && pv2 ? nullptr : t->nullPointers;
        break;
    }
    if (missing) {
        WDI_REPORT(kMethod + std::string(missing));
        return false;
    }

    const uint32_t crosspoint = command.fCrosspoint;
    uint32_t error = HXR5DevicePort::kSuccess;
    // The start, stop, pause, flush, pre-roll and abort group sets no prefix of its own, so its
    // failures are reported under this text as well.
    const char* prefix = "ACInitEx failed: ";
    uint32_t statistic = kStatAutoCirculate;
    uint32_t returned = 0;
    switch (code) {
    case HXR5_AC_CMD_INIT:
        // The short record carries only words 1 to 3, so it is used when words 5 and 6 are zero
        // and word 4 is at most 1, compared as signed. Words 10, 19, 8, 1 go short; a fourth word
        // of 2, or a sixth of 0x100, needs the extended record.
        if (int32_t(command.LVal(4)) <= 1 && command.LVal(5) == 0 && command.LVal(6) == 0) {
            HXR5AutoCirculateControlIoctl record(code, crosspoint);
            // The command counts its values from 1, the record from 0.
            for (uint32_t i = 0; i < 3; ++i)
                record.arguments[i] = command.LVal(i + 1);
            for (uint32_t i = 0; i < 8; ++i)
                record.byteArguments[i] = command.BVal(i + 1);
            prefix = "ACInit failed: ";
            ZOKDebug::StatTimerStart(statistic);
            error = SendRecord(record.header, sizeof record, sizeof record);
        } else {
            HXR5AutoCirculateInitExIoctl record(crosspoint);
            for (uint32_t i = 0; i < 6; ++i)
                record.arguments[i] = command.LVal(i + 1);
            for (uint32_t i = 0; i < 8; ++i)
                record.byteArguments[i] = command.BVal(i + 1);
            ZOKDebug::StatTimerStart(statistic);
            error = SendRecord(record.header, sizeof record, sizeof record);
        }
        break;
    case HXR5_AC_CMD_START:
    case HXR5_AC_CMD_STOP:
    case HXR5_AC_CMD_PAUSE:
    case HXR5_AC_CMD_FLUSH:
    case HXR5_AC_CMD_PREROLL:
    case HXR5_AC_CMD_ABORT:
    case HXR5_AC_CMD_START_AT: {
        HXR5AutoCirculateControlIoctl record(code, crosspoint);
        // Arguments are copied only for the codes that use them, so stray values set in the
        // command do not reach the driver.
        if (code == HXR5_AC_CMD_PAUSE)
            record.byteArguments[0] = command.BVal(1);
        if (code == HXR5_AC_CMD_PREROLL || code == HXR5_AC_CMD_START_AT)
            record.arguments[0] = command.LVal(1);
        if (code == HXR5_AC_CMD_START_AT)
            record.arguments[1] = command.LVal(2);
        ZOKDebug::StatTimerStart(statistic);
        error = SendRecord(record.header, sizeof record, sizeof record);
        break;
    }
    case HXR5_AC_CMD_GET_STATUS: {
        HXR5AutoCirculateStatusIoctl record(crosspoint);
        prefix = "GetAC failed: ";
        ZOKDebug::StatTimerStart(statistic);
        error = SendRecord(record.header, sizeof record, sizeof record);
        // On failure the caller's buffer keeps its old contents.
        if (error == HXR5DevicePort::kSuccess)
            CopyOut(pv1, record.status, sizeof record.status);
        break;
    }
    case HXR5_AC_CMD_GET_FRAME_STAMP: {
        HXR5AutoCirculateFrameStampIoctl record(code, crosspoint, command.LVal(1));
        // The caller's stamp travels in the request too, and the answer later overwrites it.
        CopyIn(record.frameStamp, pv1, sizeof record.frameStamp);
        prefix = "GetFrameStamp failed: ";
        ZOKDebug::StatTimerStart(statistic);
        error = SendRecord(record.header, sizeof record, sizeof record);
        if (error == HXR5DevicePort::kSuccess)
            CopyOut(pv1, record.frameStamp, sizeof record.frameStamp);
        break;
    }
    case HXR5_AC_CMD_REQUEST_13: {
        HXR5AutoCirculateFrameStampEx2Ioctl record(crosspoint, command.LVal(1));
        CopyIn(record.stamp.frameStamp, pv1, sizeof record.stamp.frameStamp);
        // The task is optional here: with pv2 null the record's initial bytes are sent, and
        // CopyOut skips the answer.
        CopyIn(record.task, pv2, sizeof record.task);
        prefix = "GetFrameStampEx2 failed: ";
        ZOKDebug::StatTimerStart(statistic);
        error = SendRecord(record.stamp.header, sizeof record, sizeof record);
        if (error == HXR5DevicePort::kSuccess) {
            CopyOut(pv1, record.stamp.frameStamp, sizeof record.stamp.frameStamp);
            CopyOut(pv2, record.task, sizeof record.task);
        }
        break;
    }
    case HXR5_AC_CMD_REQUEST_14: {
        HXR5AutoCirculateTaskIoctl record(crosspoint);
        CopyIn(record.task, pv1, sizeof record.task);
        prefix = "ACSetCaptureTask failed: ";
        ZOKDebug::StatTimerStart(statistic);
        error = SendRecord(record.header, sizeof record, sizeof record);
        break;
    }
    default: {  // the transfers 8, 11 and 12
        const TransferKind& kind = *TransferOf(code);
        // The largest record holds the smaller ones at its front, so one object serves all three
        // codes and requestSize decides how much is sent: 360, 880 or 920 bytes.
        HXR5AutoCirculateTransferEx2Ioctl record;
        HXR5AutoCirculateTransferIoctl& transfer = record.ex.transfer;
        uint32_t requestSize = sizeof transfer;
        if (code == HXR5_AC_CMD_TRANSFER) {
            // The assignment rewrites the head for this code in place, so the reference stays
            // valid. It also replaces the transfer bytes, so pv1 must be copied in afterwards.
            transfer = HXR5AutoCirculateTransferIoctl(code);
        } else if (code == HXR5_AC_CMD_REQUEST_11) {
            record.ex = HXR5AutoCirculateTransferExIoctl();
            CopyIn(record.ex.routing, command.PvVal(3), sizeof record.ex.routing);
            requestSize = sizeof record.ex;
        } else {
            CopyIn(record.ex.routing, command.PvVal(3), sizeof record.ex.routing);
            CopyIn(record.task, command.PvVal(4), sizeof record.task);
            requestSize = sizeof record;
        }
        CopyIn(transfer.transfer, pv1, sizeof transfer.transfer);
        std::string refusal;
        // The check reads the copy that will be sent, and a refusal returns before the timer has
        // started.
        if (!AudioBufferIsAligned(transfer.transfer, kind.prefix, refusal)) {
            WDI_REPORT(kMethod + refusal);
            return false;
        }
        // The caller's transfer status pre-loads the reply.
        uint8_t reply[kHXR5ACTransferStatusBytes];
        std::memcpy(reply, pv2, sizeof reply);
        prefix = kind.prefix;
        statistic = kStatAutoCirculateTransfer;
        ZOKDebug::StatTimerStart(statistic);
        // Unlike the other commands, the answer goes to a separate 160-byte buffer, so the request
        // record is not reused for output.
        error = SendRecordTo(transfer.header, requestSize, reply, sizeof reply, returned);
        if (error == HXR5DevicePort::kSuccess)
            std::memcpy(pv2, reply, sizeof reply);
        break;
    }
    }
    // Each path that gets here started the timer under this same statistic.
    ZOKDebug::StatTimerStop(statistic);
    if (error == HXR5DevicePort::kSuccess)
        return true;
    WDI_REPORT(kMethod + std::string(prefix) + ErrorText(error));
    return false;
}
