// Interim ZOKDebug: never attached, so every report is dropped as the
// detached log drops it. Replaced by the shared-memory log.
#include "zok_debug.h"

#include <chrono>

ZOKStatus ZOKDebug::Open(bool) { return ZOK_STATUS_FAIL; }
ZOKStatus ZOKDebug::Close(bool) { return ZOK_STATUS_SUCCESS; }
bool ZOKDebug::IsActive(uint32_t) { return false; }
void ZOKDebug::Report(int32_t, int32_t, const char*, int32_t, const std::string&) {}
void ZOKDebug::ReportFormat(int32_t, int32_t, const char*, int32_t, const char*, ...) {}
ZOKStatus ZOKDebug::StatTimerStart(uint32_t) { return ZOK_STATUS_INITIALIZE; }
ZOKStatus ZOKDebug::StatTimerStop(uint32_t) { return ZOK_STATUS_INITIALIZE; }
uint64_t ZOKDebug::GetTimeStamp()
{
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now().time_since_epoch()).count());
}
