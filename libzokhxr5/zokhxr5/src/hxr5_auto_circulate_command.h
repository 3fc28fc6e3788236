// HXR5AutoCirculateCommand: the 72-byte argument of the card's AutoCirculate
// operation (command code, crosspoint, 64 argument bytes), and the zeroed
// 28-byte record of its kernel-driver transfer request. Plain values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "hxr5_channel_types.h"

enum HXR5AutoCirculateCommandCode : uint32_t {
    HXR5_AC_CMD_INIT = 0,
    HXR5_AC_CMD_START = 1,
    HXR5_AC_CMD_STOP = 2,
    HXR5_AC_CMD_PAUSE = 3,  // pause, and also resume
    HXR5_AC_CMD_GET_STATUS = 4,
    HXR5_AC_CMD_GET_FRAME_STAMP = 5,
    HXR5_AC_CMD_FLUSH = 6,
    HXR5_AC_CMD_PREROLL = 7,
    HXR5_AC_CMD_TRANSFER = 8,
    HXR5_AC_CMD_ABORT = 9,
    HXR5_AC_CMD_START_AT = 10,
    HXR5_AC_CMD_REQUEST_11 = 11,
    HXR5_AC_CMD_REQUEST_12 = 12,
    HXR5_AC_CMD_REQUEST_13 = 13,
    HXR5_AC_CMD_REQUEST_14 = 14,
    HXR5_AC_CMD_SET_ACTIVE_FRAME = 15,
    HXR5_AC_CMD_REQUEST_16 = 16,
};

struct HXR5AutoCirculateCommand {
    HXR5AutoCirculateCommand(HXR5AutoCirculateCommandCode command, HXR5Crosspoint crosspoint)
        : fCommand(command), fCrosspoint(crosspoint) {
        std::memset(fArguments, 0, sizeof(fArguments));
    }

    uint32_t fCommand;       // HXR5AutoCirculateCommandCode
    uint32_t fCrosspoint;    // HXR5Crosspoint
    uint8_t fArguments[64];  // read by the AutoCirculate operation per command
};
static_assert(offsetof(HXR5AutoCirculateCommand, fCrosspoint) == 4);
static_assert(offsetof(HXR5AutoCirculateCommand, fArguments) == 8);
static_assert(sizeof(HXR5AutoCirculateCommand) == 72);

struct ZeroFill28 {
    ZeroFill28() { std::memset(fBytes, 0, sizeof(fBytes)); }
    uint8_t fBytes[28];
};
static_assert(sizeof(ZeroFill28) == 28);
