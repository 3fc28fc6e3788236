// ZOKDebugShare: the byte layout of the shared debug-log block that writers
// (ZOKDebug) and reader processes (debug viewers) map. The layout is binding
// byte for byte, little-endian; fields shared between processes are changed
// only with atomic operations where the writer's protocol says so.
#pragma once

#include <cstddef>
#include <cstdint>

// One report in the ring. A reader knows the slot is complete when sequence
// holds the number it expects (it is written last); a larger one means the
// slot was overwritten.
struct ZOKDebugMessage {
    static constexpr uint32_t kFileNameSize = 512;
    static constexpr uint32_t kTextSize = 512;

    uint64_t sequence;
    uint64_t timeStamp;  // microseconds of the performance counter
    int64_t wallClock;   // seconds since 1970-01-01 UTC
    uint32_t unit;
    uint32_t unitEnable;  // the unit's enable word at the time of the report
    uint32_t severity;    // 0 to 7
    int32_t line;
    uint64_t processId;
    uint64_t threadId;
    char fileName[kFileNameSize];  // NUL-terminated, at most 511 characters
    char text[kTextSize];          // NUL-terminated, at most 511 characters
};

// Timing statistic fed by StatTimerStart/StatTimerStop. Only the count is
// atomic; minimum, maximum, history and time are plain stores.
struct ZOKDebugStat {
    static constexpr uint32_t kHistorySize = 11;

    uint32_t minimum;
    uint32_t maximum;
    uint32_t count;
    uint32_t reserved;
    uint64_t time;                   // microseconds of the last start or value; 0 never set
    uint32_t history[kHistorySize];  // the k-th value added is at k mod 11
    uint32_t reserved2;

    void AddValue(uint32_t value);
};

struct ZOKDebugShare {
    static constexpr uint32_t kTag = 0x44425547;  // "GUBD" in memory order
    static constexpr uint32_t kVersion = 110;
    static constexpr uint32_t kSlotCount = 4096;
    static constexpr uint32_t kUnitCount = 65536;
    static constexpr uint32_t kStatCount = 256;
    static constexpr uint64_t kLayoutSize = 4704824;
    static constexpr uint32_t kCriticalUnitEnable = 2;  // unit 1's word after stamping

    uint32_t tag;
    uint32_t version;        // 0: never stamped
    uint64_t sequence;       // last sequence number handed out
    int32_t referenceCount;  // attachments that asked for a reference (readers)
    uint32_t slotCount;
    uint32_t fileNameSize;
    uint32_t textSize;
    uint32_t unitCount;
    uint32_t padding;
    uint64_t completed;  // messages whose text is stored
    uint64_t dropped;    // messages of disabled units
    uint32_t statCount;
    uint32_t reserved;
    uint64_t statEnable[kStatCount / 64];  // statistic n: bit n mod 64 of word n / 64
    uint8_t reserved2[472];
    uint32_t unitEnable[kUnitCount];  // unit u is enabled when its word is non-zero
    ZOKDebugMessage messages[kSlotCount];
    ZOKDebugStat stats[kStatCount];
};

static_assert(sizeof(ZOKDebugMessage) == 1080);
static_assert(offsetof(ZOKDebugMessage, timeStamp) == 8);
static_assert(offsetof(ZOKDebugMessage, wallClock) == 16);
static_assert(offsetof(ZOKDebugMessage, unit) == 24);
static_assert(offsetof(ZOKDebugMessage, unitEnable) == 28);
static_assert(offsetof(ZOKDebugMessage, severity) == 32);
static_assert(offsetof(ZOKDebugMessage, line) == 36);
static_assert(offsetof(ZOKDebugMessage, processId) == 40);
static_assert(offsetof(ZOKDebugMessage, threadId) == 48);
static_assert(offsetof(ZOKDebugMessage, fileName) == 56);
static_assert(offsetof(ZOKDebugMessage, text) == 568);

static_assert(sizeof(ZOKDebugStat) == 72);
static_assert(offsetof(ZOKDebugStat, count) == 8);
static_assert(offsetof(ZOKDebugStat, time) == 16);
static_assert(offsetof(ZOKDebugStat, history) == 24);
static_assert(offsetof(ZOKDebugStat, reserved2) == 68);

static_assert(offsetof(ZOKDebugShare, version) == 4);
static_assert(offsetof(ZOKDebugShare, sequence) == 8);
static_assert(offsetof(ZOKDebugShare, referenceCount) == 16);
static_assert(offsetof(ZOKDebugShare, slotCount) == 20);
static_assert(offsetof(ZOKDebugShare, fileNameSize) == 24);
static_assert(offsetof(ZOKDebugShare, textSize) == 28);
static_assert(offsetof(ZOKDebugShare, unitCount) == 32);
static_assert(offsetof(ZOKDebugShare, padding) == 36);
static_assert(offsetof(ZOKDebugShare, completed) == 40);
static_assert(offsetof(ZOKDebugShare, dropped) == 48);
static_assert(offsetof(ZOKDebugShare, statCount) == 56);
static_assert(offsetof(ZOKDebugShare, reserved) == 60);
static_assert(offsetof(ZOKDebugShare, statEnable) == 64);
static_assert(offsetof(ZOKDebugShare, reserved2) == 96);
static_assert(offsetof(ZOKDebugShare, unitEnable) == 568);
static_assert(offsetof(ZOKDebugShare, messages) == 262712);
static_assert(offsetof(ZOKDebugShare, stats) == 4686392);
static_assert(sizeof(ZOKDebugShare) == ZOKDebugShare::kLayoutSize);
