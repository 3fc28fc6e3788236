/*
 * Prints a timecode record as three labelled words of eight hex digits, or as {invalid} when
 * IsValid refuses it.
 */
#include "hxr5_rp188.h"

#include "hxr5_hex.h"

std::ostream& operator<<(std::ostream& out, const HXR5RP188& rp188) {
    if (!rp188.IsValid())
        return out << "{invalid}";
    out << "{Dx" << HXR5Hex(rp188.fDBB, 8) << "|Lx" << HXR5Hex(rp188.fLow, 8) << "|Hx" << HXR5Hex(rp188.fHigh, 8)
        << "}";
    return HXR5ResetStream(out);
}
