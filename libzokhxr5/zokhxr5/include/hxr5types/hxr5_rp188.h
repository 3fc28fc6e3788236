// HXR5RP188: an SMPTE RP188 time code as the card's registers hold it: the
// DBB word, then the low and high time-code words. All three 0xFFFFFFFF is
// the invalid value, used where there is no time code. A plain 12-byte value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>

struct HXR5RP188 {
    static constexpr uint32_t kInvalid = 0xFFFFFFFF;

    HXR5RP188() : fDBB(kInvalid), fLow(kInvalid), fHigh(kInvalid) {}
    HXR5RP188(uint32_t dbb, uint32_t low, uint32_t high) : fDBB(dbb), fLow(low), fHigh(high) {}

    bool IsValid() const { return !(fDBB == kInvalid && fLow == kInvalid && fHigh == kInvalid); }
    bool operator==(const HXR5RP188&) const = default;

    uint32_t fDBB;
    uint32_t fLow;   // time-code bits 0-31
    uint32_t fHigh;  // time-code bits 32-63
};

static_assert(offsetof(HXR5RP188, fDBB) == 0);
static_assert(offsetof(HXR5RP188, fLow) == 4);
static_assert(offsetof(HXR5RP188, fHigh) == 8);
static_assert(sizeof(HXR5RP188) == 12);

// The same three words as a bare record, the form the analog LTC operations
// without the RP188 suffix take.
struct HXR5RP188Struct {
    uint32_t DBB = HXR5RP188::kInvalid;
    uint32_t Low = HXR5RP188::kInvalid;
    uint32_t High = HXR5RP188::kInvalid;
};

static_assert(sizeof(HXR5RP188Struct) == sizeof(HXR5RP188));

// "{invalid}" or "{Dx........|Lx........|Hx........}".
std::ostream& operator<<(std::ostream& out, const HXR5RP188& rp188);
