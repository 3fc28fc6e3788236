// HXR5RegisterIoctl: the 40-byte record of one register read or write (kind
// 0). The driver applies mask and shift: a read answers (register & mask) >>
// shift in value, a write changes only the bits under mask, to value << shift.
// Plain data that lives on the caller's stack for one request.
#pragma once

#include "hxr5_ioctl_header.h"

struct HXR5RegisterIoctl {
    HXR5RegisterIoctl(uint32_t getOrSet, uint32_t number, uint32_t value_, uint32_t mask_, uint32_t shift_)
        : header(kHXR5IoctlRegister, getOrSet), registerNumber(number), value(value_), mask(mask_), shift(shift_) {}

    HXR5IoctlHeader header;
    uint32_t registerNumber;
    uint32_t value;  // write: the value; read: 0 in, the field read out
    uint32_t mask;
    uint32_t shift;  // 0..31
};

static_assert(offsetof(HXR5RegisterIoctl, registerNumber) == 24);
static_assert(offsetof(HXR5RegisterIoctl, value) == 28);
static_assert(offsetof(HXR5RegisterIoctl, mask) == 32);
static_assert(offsetof(HXR5RegisterIoctl, shift) == 36);
static_assert(sizeof(HXR5RegisterIoctl) == 40);
