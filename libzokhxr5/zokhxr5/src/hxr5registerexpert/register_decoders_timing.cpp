/*
 * Turns the raw values of the timecode, LTC, SDI error and DMA registers into labelled lines of
 * text. Each decoder cuts bit fields out of the value with RegBit and RegBits, adds them to a
 * RegisterTextLines in display order and returns the joined text. The register number is ignored
 * throughout, and only the two SDI error decoders look at the model. The order of the Add calls is
 * part of the result, since the tests find lines by index.
 */
#include "register_decoders_timing.h"

#include "hxr5_device_features.h"
#include "register_text.h"

namespace {

const char* YesNo(uint32_t value, unsigned bit) { return RegPick(RegBit(value, bit), "Y", "N"); }

// "0x" + two hex digits + " (" + decimal + ")".
std::string HexAndDecimal(uint32_t field) { return HexText0x(field, 2) + " (" + std::to_string(field) + ")"; }

}  // namespace

std::string DecodeRP188InOutDBB(uint32_t, uint32_t value, HXR5DeviceID) {
    // Bit 17 counts only while bit 16 is set. The source suffixes do not depend on bit 16, so
    // 0x00080000 gives "No RP-188 received +VITC".
    std::string received = RegBit(value, 16) ? RegPick(RegBit(value, 17), "Selected", "Unselected") : "No";
    received += " RP-188 received";
    if (RegBit(value, 18))
        received += " +LTC";
    if (RegBit(value, 19))
        received += " +VITC";
    RegisterTextLines lines;
    lines.Add("RP188: ", received);
    // Bit 22 picks the input only while bit 23 enables the bypass: 0x00C00000 gives SDI In 2, but
    // 0x00400000 alone gives Disabled.
    lines.Add("Bypass: ", RegBit(value, 23) ? RegPick(RegBit(value, 22), "SDI In 2", "SDI In 1") : "Disabled");
    lines.Add("Filter: ", HexText(RegBits(value, 24, 31), 2));
    lines.Add("DBB: ", HexText(RegBits(value, 8, 15), 2) + " " + HexText(RegBits(value, 0, 7), 2));
    return lines.Text();
}

std::string DecodeLTCStatusControlReg(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    for (unsigned input = 0; input < 2; ++input) {
        // Each input has its own byte with the same layout. In 0x3B31 the second byte is 0x3B:
        // present, timing select 5, bypass enabled, bypass select 1.
        const unsigned base = 8 * input;
        const std::string prefix = "LTC " + std::to_string(input + 1);
        lines.Add(prefix + " Input Present: ", YesNo(value, base));
        lines.Add(prefix + " Input FB Timing Select): ", HexAndDecimal(RegBits(value, base + 1, base + 3)));
        lines.Add(prefix + " Bypass: ", RegPick(RegBit(value, base + 4), "Enabled", "Disabled"));
        lines.Add(prefix + " Bypass Select: ", RegBits(value, base + 5, base + 5));
    }
    // The output fields lie 4 bits apart, not 8, so they stay outside the loop. 0x00750000 gives 5
    // for output 1 and 7 for output 2.
    lines.Add("LTC 1 Output FB Timing Select): ", HexAndDecimal(RegBits(value, 16, 18)));
    lines.Add("LTC 2 Output FB Timing Select): ", HexAndDecimal(RegBits(value, 20, 22)));
    return lines.Text();
}

std::string DecodeSDIErrorStatus(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    if (!HXR5DeviceFeatureSDIErrorChecks(deviceID))
        return std::string();
    RegisterTextLines lines;
    // The tally has 15 bits and so ends at 32767. Bit 15 is not shown: 0x01308000 has it set and
    // still gives a tally of 0.
    lines.Add("Unlock Tally: ", RegBits(value, 0, 14));
    lines.Add("Locked: ", YesNo(value, 16));
    lines.Add("Link A VPID Valid: ", YesNo(value, 20));
    lines.Add("Link B VPID Valid: ", YesNo(value, 21));
    lines.Add("TRS Error Detected: ", YesNo(value, 24));
    return lines.Text();
}

std::string DecodeSDIErrorCount(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    if (!HXR5DeviceFeatureSDIErrorChecks(deviceID))
        return std::string();
    RegisterTextLines lines;
    lines.Add("Link A: ", RegBits(value, 0, 15));
    lines.Add("Link B: ", RegBits(value, 16, 31));
    return lines.Text();
}

std::string DecodeDMAControl(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    // Engines count from 1, so 26 + engine covers bits 27 to 30, just below the bus error in bit
    // 31.
    for (unsigned engine = 1; engine <= 4; ++engine)
        lines.Add("DMA " + std::to_string(engine) + " Int Active?: ", YesNo(value, 26 + engine));
    lines.Add("Bus Error Int Active?: ", YesNo(value, 31));
    // The register has no busy bit of its own: the lines repeat the interrupt bits.
    for (unsigned engine = 1; engine <= 4; ++engine)
        lines.Add("DMA " + std::to_string(engine) + " Busy?: ", YesNo(value, 26 + engine));
    lines.Add("Strap: ", RegPick(RegBit(value, 7), "Installed", "Not Installed"));
    lines.Add("Firmware Rev: ", HexAndDecimal(RegBits(value, 8, 15)));
    const uint32_t generation = RegBits(value, 20, 23);
    // A number outside 1 to 3 is still printed, with a mark behind it, so the raw field stays
    // readable.
    lines.Add("Gen: ", std::to_string(generation) + (generation >= 1 && generation <= 3 ? "" : " <invalid>"));
    const uint32_t lanes = RegBits(value, 16, 19);
    // Only the upper bound is checked: 0 passes unmarked, while 9 to 15 get the mark.
    lines.Add("Lanes: ", std::to_string(lanes) + (lanes <= 8 ? "" : " <invalid>"));
    return lines.Text();
}

std::string DecodeDMAIntControl(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    // Enable bits start at bit 0, hence engine - 1, while the active bits below use the same
    // places as in DecodeDMAControl.
    for (unsigned engine = 1; engine <= 4; ++engine)
        lines.Add("DMA " + std::to_string(engine) + " Enabled?: ", YesNo(value, engine - 1));
    lines.Add("Bus Error Enabled?: ", YesNo(value, 4));
    for (unsigned engine = 1; engine <= 4; ++engine)
        lines.Add("DMA " + std::to_string(engine) + " Active?: ", YesNo(value, 26 + engine));
    lines.Add("Bus Error: ", YesNo(value, 31));
    return lines.Text();
}
