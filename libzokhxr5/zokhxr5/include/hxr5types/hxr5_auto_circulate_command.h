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

    // The arguments by their numbers from 1: lVal1..lVal6 (u32 at bytes 8 to
    // 31), bVal1..bVal8 (bytes 32 to 39), pvVal1..pvVal4 (64-bit pointers to
    // the caller's structures at bytes 40 to 71). A number outside its range
    // reads 0 and writes nothing.
    uint32_t LVal(uint32_t n) const { return Get<uint32_t>(kLValAt, 6, n); }
    void SetLVal(uint32_t n, uint32_t value) { Put(kLValAt, 6, n, value); }
    uint8_t BVal(uint32_t n) const { return Get<uint8_t>(kBValAt, 8, n); }
    void SetBVal(uint32_t n, uint8_t value) { Put(kBValAt, 8, n, value); }
    void* PvVal(uint32_t n) const { return reinterpret_cast<void*>(Get<uint64_t>(kPvValAt, 4, n)); }
    void SetPvVal(uint32_t n, const void* pointer) {
        Put(kPvValAt, 4, n, uint64_t(reinterpret_cast<uintptr_t>(pointer)));
    }

    uint32_t fCommand;       // HXR5AutoCirculateCommandCode
    uint32_t fCrosspoint;    // HXR5Crosspoint
    uint8_t fArguments[64];  // read by the AutoCirculate operation per command

private:
    // Offsets into fArguments.
    static constexpr size_t kLValAt = 0;
    static constexpr size_t kBValAt = 24;
    static constexpr size_t kPvValAt = 32;

    template <typename T>
    T Get(size_t at, uint32_t count, uint32_t n) const {
        T value = 0;
        if (n >= 1 && n <= count)
            std::memcpy(&value, fArguments + at + (n - 1) * sizeof(T), sizeof(T));
        return value;
    }
    template <typename T>
    void Put(size_t at, uint32_t count, uint32_t n, T value) {
        if (n >= 1 && n <= count)
            std::memcpy(fArguments + at + (n - 1) * sizeof(T), &value, sizeof(T));
    }
};
static_assert(offsetof(HXR5AutoCirculateCommand, fCrosspoint) == 4);
static_assert(offsetof(HXR5AutoCirculateCommand, fArguments) == 8);
static_assert(sizeof(HXR5AutoCirculateCommand) == 72);

struct ZeroFill28 {
    ZeroFill28() { std::memset(fBytes, 0, sizeof(fBytes)); }
    uint8_t fBytes[28];
};
static_assert(sizeof(ZeroFill28) == 28);
