// ZOKStatus: the result code of the base library's operations. Zero is
// success, one a positive "true" answer, every failure negative.
#pragma once

#include <cstdint>
#include <string>

enum ZOKStatus : int32_t {
    ZOK_STATUS_SUCCESS = 0,
    ZOK_STATUS_TRUE = 1,
    ZOK_STATUS_FAIL = -1,
    ZOK_STATUS_UNKNOWN = -2,
    ZOK_STATUS_TIMEOUT = -3,
    ZOK_STATUS_RANGE = -4,
    ZOK_STATUS_INITIALIZE = -5,
    ZOK_STATUS_NULL = -6,
    ZOK_STATUS_OPEN = -7,
    ZOK_STATUS_IO = -8,
    ZOK_STATUS_DISABLED = -9,
    ZOK_STATUS_BUSY = -10,
    ZOK_STATUS_BAD_PARAM = -11,
    ZOK_STATUS_FEATURE = -12,
    ZOK_STATUS_UNSUPPORTED = -13,
    ZOK_STATUS_READONLY = -14,
    ZOK_STATUS_WRITEONLY = -15,
    ZOK_STATUS_MEMORY = -16,
    ZOK_STATUS_ALIGN = -17,
    ZOK_STATUS_FLUSH = -18,
    ZOK_STATUS_NOINPUT = -19,
    ZOK_STATUS_SURPRISE_REMOVAL = -20,
    ZOK_STATUS_NOT_FOUND = -21,
    ZOK_STATUS_NOBUFFER = -100,
    ZOK_STATUS_INVALID_TIME = -101,
    ZOK_STATUS_NOSTREAM = -102,
    ZOK_STATUS_TIMEEXPIRED = -103,
    ZOK_STATUS_BADBUFFERCOUNT = -104,
    ZOK_STATUS_BADBUFFERSIZE = -105,
    ZOK_STATUS_STREAMCONFLICT = -106,
    ZOK_STATUS_NOTINITIALIZED = -107,
    ZOK_STATUS_STREAMRUNNING = -108,
    ZOK_STATUS_REBOOT = -109,
    ZOK_STATUS_POWER_CYCLE = -110,
};

inline bool ZOK_SUCCESS(ZOKStatus s) { return s >= 0; }
inline bool ZOK_FAILURE(ZOKStatus s) { return s < 0; }

// The short text ("Timed Out") with compact true, else the enumerator name
// ("ZOK_STATUS_TIMEOUT"); "<bad ZOKStatus>" for a value that is not a code.
std::string ZOKStatusToString(ZOKStatus status, bool compact = false);
