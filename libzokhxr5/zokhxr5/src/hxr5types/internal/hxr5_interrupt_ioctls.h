// The records of the kernel driver's interrupt requests: enabling or
// disabling an interrupt kind (kind 3), and subscribing an event to a kind or
// asking for a kind's count (kind 11). Plain data that lives on the caller's
// stack for one request; unnamed bytes are zero.
#pragma once

#include "hxr5_ioctl_header.h"

// 32 bytes: +28 the interrupt kind; flags get = enable, set = disable.
struct HXR5InterruptControlIoctl {
    HXR5InterruptControlIoctl(bool enable, uint32_t kind)
        : header(kHXR5IoctlInterruptControl, enable ? HXR5IoctlHeader::kFlagGet : HXR5IoctlHeader::kFlagSet),
          interruptKind(kind) {}

    HXR5IoctlHeader header;
    uint32_t reserved = 0;
    uint32_t interruptKind;
};

static_assert(offsetof(HXR5InterruptControlIoctl, interruptKind) == 28);
static_assert(sizeof(HXR5InterruptControlIoctl) == 32);

// 40 bytes, two uses. A subscription: +24 the event, +32 the kind; flags
// get = subscribe, set = unsubscribe. A count request (flags get): +32 the
// marker kind eGetIntCount, +36 the kind on the way in and its count back.
struct HXR5EventIoctl {
    static constexpr uint32_t kCountRequest = 12;  // eGetIntCount

    static HXR5EventIoctl Subscription(bool subscribe, uint64_t event, uint32_t kind) {
        HXR5EventIoctl record(subscribe ? HXR5IoctlHeader::kFlagGet : HXR5IoctlHeader::kFlagSet);
        record.event = event;
        record.interruptKind = kind;
        return record;
    }
    static HXR5EventIoctl CountRequest(uint32_t kind) {
        HXR5EventIoctl record(HXR5IoctlHeader::kFlagGet);
        record.interruptKind = kCountRequest;
        record.value = kind;
        return record;
    }

    HXR5IoctlHeader header;
    uint64_t event = 0;
    uint32_t interruptKind = 0;
    uint32_t value = 0;  // count requests: the kind in, the count out

private:
    explicit HXR5EventIoctl(uint32_t getOrSet) : header(kHXR5IoctlEvent, getOrSet) {}
};

static_assert(offsetof(HXR5EventIoctl, event) == 24);
static_assert(offsetof(HXR5EventIoctl, interruptKind) == 32);
static_assert(offsetof(HXR5EventIoctl, value) == 36);
static_assert(sizeof(HXR5EventIoctl) == 40);
