/*
 * Prints a VPID register value as label/value text through VPIDText, the input decoder first
 * undoing its byte reversal.
 */
#include "register_decoders_vpid.h"

#include <sstream>

#include "chxr5_vpid.h"
#include "register_text.h"

namespace {

std::string VPIDText(uint32_t vpid) {
    ZOKLabelValuePairs pairs;
    CHXR5VPID(vpid).GetInfo(pairs);
    std::ostringstream out;
    PrintLabelValueList(out, pairs);
    return out.str();
}

}  // namespace

std::string DecodeInputVPID(uint32_t, uint32_t value, HXR5DeviceID) {
    // Swaps all four bytes: 0x44332211 becomes 0x11223344.
    const uint32_t reversed = (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
    return VPIDText(reversed);
}

std::string DecodeOutputVPID(uint32_t, uint32_t value, HXR5DeviceID) { return VPIDText(value); }
