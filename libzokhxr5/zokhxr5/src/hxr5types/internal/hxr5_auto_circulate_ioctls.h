// The records through which an AutoCirculate command reaches the kernel
// driver: the control record (kind 6: init, start, stop and the other simple
// commands), the extended init (18), the status (7), the frame stamps (8,
// 15), the capture task (16) and the three transfers (9, 12, 14, each with a
// separate 160-byte reply: the transfer status). Every record carries the
// command code at +24; the caller's structures are copied in and out whole.
// Plain data that lives on the caller's stack for one request.
#pragma once

#include "hxr5_ioctl_header.h"

// Bytes of the caller's structures that the records carry.
constexpr uint32_t kHXR5ACStatusBytes = 80;
constexpr uint32_t kHXR5ACFrameStampBytes = 128;
constexpr uint32_t kHXR5ACTaskBytes = 40;
constexpr uint32_t kHXR5ACTransferBytes = 168;
constexpr uint32_t kHXR5ACTransferStatusBytes = 160;
constexpr uint32_t kHXR5ACRoutingTableBytes = 516;
// Where the transfer structure keeps its audio buffer.
constexpr uint32_t kHXR5ACTransferAudioAddressAt = 24;  // u64 host address
constexpr uint32_t kHXR5ACTransferAudioCountAt = 32;    // u32 bytes

// 56 bytes, flags set: three word arguments at +32 and eight byte arguments at +44.
struct HXR5AutoCirculateControlIoctl {
    HXR5AutoCirculateControlIoctl(uint32_t command_, uint32_t crosspoint_)
        : header(kHXR5IoctlAutoCirculateControl, HXR5IoctlHeader::kFlagSet),
          command(command_),
          crosspoint(crosspoint_) {}

    HXR5IoctlHeader header;
    uint32_t command;
    uint32_t crosspoint;
    uint32_t arguments[3] = {};
    uint8_t byteArguments[8] = {};
    uint32_t reserved52 = 0;
};

static_assert(offsetof(HXR5AutoCirculateControlIoctl, crosspoint) == 28);
static_assert(offsetof(HXR5AutoCirculateControlIoctl, arguments) == 32);
static_assert(offsetof(HXR5AutoCirculateControlIoctl, byteArguments) == 44);
static_assert(sizeof(HXR5AutoCirculateControlIoctl) == 56);

// 88 bytes, flags set: the init with all six word arguments.
struct HXR5AutoCirculateInitExIoctl {
    explicit HXR5AutoCirculateInitExIoctl(uint32_t crosspoint_)
        : header(kHXR5IoctlAutoCirculateInitEx, HXR5IoctlHeader::kFlagSet), crosspoint(crosspoint_) {}

    HXR5IoctlHeader header;
    uint32_t command = 0;
    uint32_t crosspoint;
    uint32_t arguments[6] = {};
    uint8_t reserved56[16] = {};
    uint8_t byteArguments[8] = {};
    uint8_t reserved80[8] = {};
};

static_assert(offsetof(HXR5AutoCirculateInitExIoctl, arguments) == 32);
static_assert(offsetof(HXR5AutoCirculateInitExIoctl, byteArguments) == 72);
static_assert(sizeof(HXR5AutoCirculateInitExIoctl) == 88);

// 112 bytes, flags get: the driver's status record comes back at +32.
struct HXR5AutoCirculateStatusIoctl {
    explicit HXR5AutoCirculateStatusIoctl(uint32_t crosspoint_)
        : header(kHXR5IoctlAutoCirculateStatus, HXR5IoctlHeader::kFlagGet), crosspoint(crosspoint_) {}

    HXR5IoctlHeader header;
    uint32_t command = 4;
    uint32_t crosspoint;
    uint8_t status[kHXR5ACStatusBytes] = {};
};

static_assert(offsetof(HXR5AutoCirculateStatusIoctl, status) == 32);
static_assert(sizeof(HXR5AutoCirculateStatusIoctl) == 112);

// 168 bytes, flags get: the frame number at +32; the frame stamp goes in and comes back at +40.
struct HXR5AutoCirculateFrameStampIoctl {
    HXR5AutoCirculateFrameStampIoctl(uint32_t command_, uint32_t crosspoint_, uint32_t frame_)
        : header(kHXR5IoctlAutoCirculateFrameStamp, HXR5IoctlHeader::kFlagGet),
          command(command_),
          crosspoint(crosspoint_),
          frame(frame_) {}

    HXR5IoctlHeader header;
    uint32_t command;
    uint32_t crosspoint;
    uint32_t frame;
    uint32_t reserved36 = 0;
    uint8_t frameStamp[kHXR5ACFrameStampBytes] = {};
};

static_assert(offsetof(HXR5AutoCirculateFrameStampIoctl, frame) == 32);
static_assert(offsetof(HXR5AutoCirculateFrameStampIoctl, frameStamp) == 40);
static_assert(sizeof(HXR5AutoCirculateFrameStampIoctl) == 168);

// 208 bytes, flags get: the frame-stamp record (kind 15, command 13) and a task structure.
struct HXR5AutoCirculateFrameStampEx2Ioctl {
    HXR5AutoCirculateFrameStampEx2Ioctl(uint32_t crosspoint, uint32_t frame) : stamp(13, crosspoint, frame) {
        stamp.header = HXR5IoctlHeader(kHXR5IoctlAutoCirculateFrameStampEx2, HXR5IoctlHeader::kFlagGet);
    }

    HXR5AutoCirculateFrameStampIoctl stamp;
    uint8_t task[kHXR5ACTaskBytes] = {};
};

static_assert(offsetof(HXR5AutoCirculateFrameStampEx2Ioctl, task) == 168);
static_assert(sizeof(HXR5AutoCirculateFrameStampEx2Ioctl) == 208);

// 208 bytes, flags set: the capture task structure at +168.
struct HXR5AutoCirculateTaskIoctl {
    explicit HXR5AutoCirculateTaskIoctl(uint32_t crosspoint_)
        : header(kHXR5IoctlAutoCirculateTask, HXR5IoctlHeader::kFlagSet), crosspoint(crosspoint_) {}

    HXR5IoctlHeader header;
    uint32_t command = 14;
    uint32_t crosspoint;
    uint8_t reserved32[136] = {};
    uint8_t task[kHXR5ACTaskBytes] = {};
};

static_assert(offsetof(HXR5AutoCirculateTaskIoctl, task) == 168);
static_assert(sizeof(HXR5AutoCirculateTaskIoctl) == 208);

// 360 bytes, flags get: the transfer structure at +32; no crosspoint.
struct HXR5AutoCirculateTransferIoctl {
    explicit HXR5AutoCirculateTransferIoctl(uint32_t command_, HXR5IoctlKind kind = kHXR5IoctlAutoCirculateTransfer)
        : header(kind, HXR5IoctlHeader::kFlagGet), command(command_) {}

    HXR5IoctlHeader header;
    uint32_t command;
    uint32_t reserved28 = 0;
    uint8_t transfer[kHXR5ACTransferBytes] = {};
    uint8_t reserved200[160] = {};
};

static_assert(offsetof(HXR5AutoCirculateTransferIoctl, transfer) == 32);
static_assert(sizeof(HXR5AutoCirculateTransferIoctl) == 360);

// 880 bytes (kind 12, command 11): the transfer record and the routing table at +360.
struct HXR5AutoCirculateTransferExIoctl {
    explicit HXR5AutoCirculateTransferExIoctl(uint32_t command = 11,
                                              HXR5IoctlKind kind = kHXR5IoctlAutoCirculateTransferEx)
        : transfer(command, kind) {}

    HXR5AutoCirculateTransferIoctl transfer;
    uint8_t routing[kHXR5ACRoutingTableBytes] = {};
    uint32_t reserved876 = 0;
};

static_assert(offsetof(HXR5AutoCirculateTransferExIoctl, routing) == 360);
static_assert(sizeof(HXR5AutoCirculateTransferExIoctl) == 880);

// 920 bytes (kind 14, command 12): the extended transfer record and a task structure at +880.
struct HXR5AutoCirculateTransferEx2Ioctl {
    HXR5AutoCirculateTransferEx2Ioctl() : ex(12, kHXR5IoctlAutoCirculateTransferEx2) {}

    HXR5AutoCirculateTransferExIoctl ex;
    uint8_t task[kHXR5ACTaskBytes] = {};
};

static_assert(offsetof(HXR5AutoCirculateTransferEx2Ioctl, task) == 880);
static_assert(sizeof(HXR5AutoCirculateTransferEx2Ioctl) == 920);
