// HXR5RegisterInfo: one register access (number, value, mask, shift), 16 bytes
// with a fixed layout inside the 'regW' and 'bnkS' driver messages. A plain
// value; lists of them keep the caller's order and may hold duplicates.
// Its printers name and decode registers, so they belong to the register
// expert (hxr5_register_info_printers.h), which also defines PrintCode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "hxr5_device_id.h"

struct HXR5RegisterInfo {
    explicit HXR5RegisterInfo(uint32_t regNum = 0, uint32_t value = 0, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0)
        : fRegNum(regNum), fRegValue(value), fRegMask(mask), fRegShift(shift) {}

    bool operator==(const HXR5RegisterInfo&) const = default;

    // The record as a line of source code that writes the register; radix 2, 8,
    // 10 or 16 (any other is 16); deviceID picks the value decoder (0xFFFFFFFF none).
    // Defined beside the register expert, whose names and decoders it prints:
    // a caller links the register expert.
    static std::ostream& PrintCode(const HXR5RegisterInfo& info, std::ostream& out, int radix = 16,
                                   HXR5DeviceID deviceID = HXR5DeviceID(0xFFFFFFFF));

    uint32_t fRegNum;
    uint32_t fRegValue;
    uint32_t fRegMask;   // 0xFFFFFFFF: the whole register
    uint32_t fRegShift;  // right shift of the field within the register
};

static_assert(std::is_standard_layout_v<HXR5RegisterInfo>);
static_assert(offsetof(HXR5RegisterInfo, fRegNum) == 0);
static_assert(offsetof(HXR5RegisterInfo, fRegValue) == 4);
static_assert(offsetof(HXR5RegisterInfo, fRegMask) == 8);
static_assert(offsetof(HXR5RegisterInfo, fRegShift) == 12);
static_assert(sizeof(HXR5RegisterInfo) == 16);

typedef std::vector<HXR5RegisterInfo> HXR5RegisterInfoList;
