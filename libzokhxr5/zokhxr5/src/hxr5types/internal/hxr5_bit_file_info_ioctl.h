// HXR5BitFileInfoIoctl: the 1136-byte record (kind 17) that gets or sets the
// bitfile information the kernel driver keeps for the installed bitstream.
// Plain data, zero-filled by its constructor.
#pragma once

#include "hxr5_bit_file_info.h"
#include "hxr5_ioctl_header.h"

struct HXR5BitFileInfoIoctl {
    explicit HXR5BitFileInfoIoctl(uint32_t getOrSet) : header(kHXR5IoctlBitFileInfo, getOrSet) {
        info.Clear();
        std::memset(reserved, 0, sizeof reserved);
    }

    HXR5IoctlHeader header;
    HXR5BitFileInfo info;
    uint8_t reserved[4];
};

static_assert(offsetof(HXR5BitFileInfoIoctl, info) == 24);
static_assert(offsetof(HXR5BitFileInfoIoctl, reserved) == 1132);
static_assert(sizeof(HXR5BitFileInfoIoctl) == 1136);
