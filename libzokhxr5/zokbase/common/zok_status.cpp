/*
 * Turns a status code into text by a linear search of one constant table that pairs each code with
 * its short text and its enumerator name. The caller's flag picks which of the two comes back, and
 * a value without a row gives a fixed marker text instead of an error.
 */
#include "zok_status.h"

#include <array>

namespace {

struct StatusText {
    int32_t value;
    const char* compact;
    const char* name;
};

// The size is written out, so a new code needs a new row and a higher count: too many rows do not
// compile, and too few leave trailing rows of value 0 with null texts, hidden only because the row
// for 0 comes first.
constexpr std::array<StatusText, 34> kStatusTexts{{
    {0, "Success", "ZOK_STATUS_SUCCESS"},
    {1, "True", "ZOK_STATUS_TRUE"},
    {-1, "Failed", "ZOK_STATUS_FAIL"},
    {-2, "Unknown Error", "ZOK_STATUS_UNKNOWN"},
    {-3, "Timed Out", "ZOK_STATUS_TIMEOUT"},
    {-4, "Out Of Range", "ZOK_STATUS_RANGE"},
    {-5, "Initialize", "ZOK_STATUS_INITIALIZE"},
    {-6, "Null", "ZOK_STATUS_NULL"},
    {-7, "Not Open", "ZOK_STATUS_OPEN"},
    {-8, "I/O Error", "ZOK_STATUS_IO"},
    {-9, "Disabled", "ZOK_STATUS_DISABLED"},
    {-10, "Busy", "ZOK_STATUS_BUSY"},
    {-11, "Bad Param", "ZOK_STATUS_BAD_PARAM"},
    {-12, "Feature", "ZOK_STATUS_FEATURE"},
    {-13, "Unsupported", "ZOK_STATUS_UNSUPPORTED"},
    {-14, "Read-Only", "ZOK_STATUS_READONLY"},
    {-15, "Write-Only", "ZOK_STATUS_WRITEONLY"},
    {-16, "Out Of Memory", "ZOK_STATUS_MEMORY"},
    {-17, "Misaligned", "ZOK_STATUS_ALIGN"},
    {-18, "Flush", "ZOK_STATUS_FLUSH"},
    {-19, "No Input", "ZOK_STATUS_NOINPUT"},
    {-20, "Surprise Removal", "ZOK_STATUS_SURPRISE_REMOVAL"},
    {-21, "Not Found", "ZOK_STATUS_NOT_FOUND"},
    {-100, "No Buffer", "ZOK_STATUS_NOBUFFER"},
    {-101, "Invalid Time", "ZOK_STATUS_INVALID_TIME"},
    {-102, "No Stream", "ZOK_STATUS_NOSTREAM"},
    {-103, "Time Expired", "ZOK_STATUS_TIMEEXPIRED"},
    {-104, "Bad Buffer Count", "ZOK_STATUS_BADBUFFERCOUNT"},
    {-105, "Bad Buffer Size", "ZOK_STATUS_BADBUFFERSIZE"},
    {-106, "Stream Conflict", "ZOK_STATUS_STREAMCONFLICT"},
    {-107, "Uninitialized", "ZOK_STATUS_NOTINITIALIZED"},
    {-108, "Stream Running", "ZOK_STATUS_STREAMRUNNING"},
    {-109, "Reboot", "ZOK_STATUS_REBOOT"},
    {-110, "Power Cycle", "ZOK_STATUS_POWER_CYCLE"},
}};

}  // namespace

std::string ZOKStatusToString(ZOKStatus status, bool compact) {
    for (const StatusText& t : kStatusTexts) {
        // Compared as plain integers, since a ZOKStatus can hold any int32_t, such as -50 from the
        // gap between -21 and -100.
        if (t.value == static_cast<int32_t>(status))
            return compact ? t.compact : t.name;
    }
    return "<bad ZOKStatus>";
}
