// ZOKDebug: the report channel of the whole library. A report (unit,
// severity, source file and line, text) is stored in the shared block
// "zok-shm-debug" (layout: zok_debug_share.h) while this process is attached
// and a reader holds a reference. Reports take no lock, may come from any
// thread and never fail towards the caller; Open and Close are serialised.
// The environment variable ZOK_DEBUG_SHM_NAME, when set and not empty, names
// another block at the next Open (tests use it to keep their blocks apart).
#pragma once

#include <cstdint>
#include <string>

#include "zok_status.h"

struct ZOKDebugShare;

enum ZOKDebugSeverity : int32_t {
    ZOK_DebugSeverity_Emergency = 0,
    ZOK_DebugSeverity_Alert = 1,
    ZOK_DebugSeverity_Assert = 2,
    ZOK_DebugSeverity_Error = 3,
    ZOK_DebugSeverity_Warning = 4,
    ZOK_DebugSeverity_Notice = 5,
    ZOK_DebugSeverity_Info = 6,
    ZOK_DebugSeverity_Debug = 7,
};

// Units 0 to 60 have names of their own; 61 to 84 are "ZOK_DebugUnit_Unused_<n>".
enum ZOKDebugUnit : int32_t {
    ZOK_DebugUnit_Unknown = 0,
    ZOK_DebugUnit_Critical = 1,
    ZOK_DebugUnit_DriverGeneric = 2,
    ZOK_DebugUnit_ServiceGeneric = 3,
    ZOK_DebugUnit_UserGeneric = 4,
    ZOK_DebugUnit_VideoGeneric = 5,
    ZOK_DebugUnit_AudioGeneric = 6,
    ZOK_DebugUnit_TimecodeGeneric = 7,
    ZOK_DebugUnit_AncGeneric = 8,
    ZOK_DebugUnit_RoutingGeneric = 9,
    ZOK_DebugUnit_StatsGeneric = 10,
    ZOK_DebugUnit_Enumeration = 11,
    ZOK_DebugUnit_Application = 12,
    ZOK_DebugUnit_QuickTime = 13,
    ZOK_DebugUnit_ControlPanel = 14,
    ZOK_DebugUnit_Watcher = 15,
    ZOK_DebugUnit_Plugins = 16,
    ZOK_DebugUnit_CCLine21Decode = 17,
    ZOK_DebugUnit_CCLine21Encode = 18,
    ZOK_DebugUnit_CC608DataQueue = 19,
    ZOK_DebugUnit_CC608MsgQueue = 20,
    ZOK_DebugUnit_CC608Decode = 21,
    ZOK_DebugUnit_CC608DecodeChannel = 22,
    ZOK_DebugUnit_CC608DecodeScreen = 23,
    ZOK_DebugUnit_CC608Encode = 24,
    ZOK_DebugUnit_CC708Decode = 25,
    ZOK_DebugUnit_CC708Service = 26,
    ZOK_DebugUnit_CC708ServiceBlockQueue = 27,
    ZOK_DebugUnit_CC708Window = 28,
    ZOK_DebugUnit_CC708Encode = 29,
    ZOK_DebugUnit_CCFont = 30,
    ZOK_DebugUnit_SMPTEAnc = 31,
    ZOK_DebugUnit_ZOKAncData = 32,
    ZOK_DebugUnit_ZOKAncList = 33,
    ZOK_DebugUnit_Testing = 34,
    ZOK_DebugUnit_PnP = 35,
    ZOK_DebugUnit_Persistence = 36,
    ZOK_DebugUnit_Quev = 37,
    ZOK_DebugUnit_DriverInterface = 38,
    ZOK_DebugUnit_AutoCirculate = 39,
    ZOK_DebugUnit_NMOS = 40,
    ZOK_DebugUnit_App_DiskRead = 41,
    ZOK_DebugUnit_App_DiskWrite = 42,
    ZOK_DebugUnit_App_Decode = 43,
    ZOK_DebugUnit_App_Encode = 44,
    ZOK_DebugUnit_App_DMA = 45,
    ZOK_DebugUnit_App_Screen = 46,
    ZOK_DebugUnit_App_User1 = 47,
    ZOK_DebugUnit_App_User2 = 48,
    ZOK_DebugUnit_Anc2110Xmit = 49,
    ZOK_DebugUnit_Anc2110Rcv = 50,
    ZOK_DebugUnit_DemoPlayout = 51,
    ZOK_DebugUnit_DemoCapture = 52,
    ZOK_DebugUnit_CSC = 53,
    ZOK_DebugUnit_LUT = 54,
    ZOK_DebugUnit_Cables = 55,
    ZOK_DebugUnit_RPCServer = 56,
    ZOK_DebugUnit_RPCClient = 57,
    ZOK_DebugUnit_Firmware = 58,
    ZOK_DebugUnit_App_Alloc = 59,
    ZOK_DebugUnit_Stream = 60,
    ZOK_DebugUnit_FirstUnused = 61,
    ZOK_DebugUnit_NamedCount = 85,
};

class ZOKDebug {
public:
    // Attaches to the shared block, creating and stamping it when needed;
    // takeReference makes this attachment a reader's (reports are recorded
    // while any reference is held). ZOK_STATUS_SUCCESS also when already
    // attached (no further reference then); ZOK_STATUS_INITIALIZE before the
    // debug lock is built; ZOK_STATUS_FAIL when the block cannot be mapped,
    // is too small or carries another version.
    static ZOKStatus Open(bool takeReference = false);
    // Gives back the reference when asked (the count never goes below 0),
    // waits for reports of this process that are writing, and detaches.
    static ZOKStatus Close(bool dropReference = false);
    static bool IsActive(uint32_t unit);

    static void Report(int32_t unit, int32_t severity, const char* file, int32_t line, const std::string& text);
    static void ReportFormat(int32_t unit, int32_t severity, const char* file, int32_t line, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

    static ZOKStatus StatTimerStart(uint32_t statistic);
    static ZOKStatus StatTimerStop(uint32_t statistic);

    // Performance counter in microseconds.
    static uint64_t GetTimeStamp();

    // "ZOK_DebugUnit_..." for units 0 to 84, else empty.
    static std::string GetUnitName(uint32_t unit);
    // "emergency" to "debug" for 0 to 7, else empty.
    static std::string GetSeverityName(uint32_t severity);
    // The block's name the next Open maps.
    static std::string GetShareName();

private:
    // Claims a slot and fills all but its text and sequence; false when the
    // report is not to be recorded.
    static bool ReserveMessage(ZOKDebugShare* share, int32_t unit, int32_t severity, const char* file, int32_t line,
                               uint64_t& sequence, uint32_t& slot);
};

// Report helpers that supply the caller's file and line.
#define ZOK_DEBUG_REPORT(unit, severity, text) ZOKDebug::Report((unit), (severity), __FILE__, __LINE__, (text))
#define ZOK_DEBUG_REPORTF(unit, severity, ...) \
    ZOKDebug::ReportFormat((unit), (severity), __FILE__, __LINE__, __VA_ARGS__)
