/*
 * Turns raw mixer and frame-store register values into labelled lines of text. The decoders cut
 * bit fields out of the value, translate them through small tables or pairs of words, and append
 * them to a local RegisterTextLines whose joined text is returned. The three mixer decoders ignore
 * the register number and the device; the frame-store decoder uses the number to choose its
 * layout. Nothing is kept between calls, and the order of the Add calls is the order of the lines.
 */
#include "register_decoders_mixer.h"

#include "hxr5_video_types.h"
#include "register_text.h"

namespace {

// A two-bit keying field: both clear "Full Raster", else the low bit chooses.
const char* KeyingText(uint32_t value, unsigned lowBit) {
    // The bit range includes both ends, so a field at 24 covers bits 24 and 25. Values 1 and 3
    // both give "Shaped" and 2 gives "Unshaped"; 0 must be caught first, or its clear low bit
    // would read as "Unshaped".
    if (RegBits(value, lowBit, lowBit + 1) == 0)
        return "Full Raster";
    return RegPick(RegBit(value, lowBit), "Shaped", "Unshaped");
}

// The number, " " and its hexadecimal form of at least digits digits.
std::string NumberAndHex(uint32_t number, int digits) {
    return std::to_string(number) + " " + HexText0x(number, digits);
}

}  // namespace

std::string DecodeVidProcControl(uint32_t, uint32_t value, HXR5DeviceID) {
    // The placeholders for 6 and 7 fill the table to eight entries, so the three-bit index below
    // cannot run past its end.
    static constexpr const char* kStandards[] = {"1080i", "720p", "480i", "576i", "1080p", "1556i", "?6?", "?7?"};
    RegisterTextLines lines;
    lines.Add("Mode: ", KeyingText(value, 24));
    lines.Add("FG Control: ", KeyingText(value, 20));
    lines.Add("BG Control: ", KeyingText(value, 22));
    lines.Add("VANC Pass-Thru: ", RegPick(RegBit(value, 13), "Background", "Foreground"));
    lines.Add("FG Matte: ", RegPick(RegBit(value, 18), "Enabled", "Disabled"));
    lines.Add("BG Matte: ", RegPick(RegBit(value, 19), "Enabled", "Disabled"));
    // The bit reports loss of sync, so a set bit gives the negative text and a value of 0 reads
    // "in sync".
    lines.Add("Input Sync: ", RegPick(RegBit(value, 27), "not in sync", "in sync"));
    // Bit 11 overrides bit 12: 0x1800 has both set and reads "Off", while 0x1000 reads "Legal
    // Broadcast".
    lines.Add("Limiting: ", RegBit(value, 11) ? "Off" : RegPick(RegBit(value, 12), "Legal Broadcast", "Legal SDI"));
    lines.Add("Split Video Std: ", kStandards[(value >> 28) & 7]);
    return lines.Text();
}

std::string DecodeSplitControl(uint32_t, uint32_t value, HXR5DeviceID) {
    const uint32_t slope = value >> 16;
    RegisterTextLines lines;
    // The upper part is masked but not shifted, so it prints in place with its low three bits
    // zero: 0x1234 becomes "1230 0004".
    lines.Add("Split Start: ", HexText(value & 0xFFF8, 4) + " " + HexText(value & 7, 4));
    // The mask stops at bit 13 of the upper half because bit 30 of the register is the split type.
    // With 0x7FFF in that half the slope is "3FF8 0007" and the type is Vertical.
    lines.Add("Split Slope: ", HexText(slope & 0x3FF8, 4) + " " + HexText(slope & 7, 4));
    lines.Add("Split Type: ", RegPick(RegBit(value, 30), "Vertical", "Horizontal"));
    return lines.Text();
}

// Unpacks three ten-bit components and ignores the top two bits. Luma is shown relative to 64, so
// a stored 64 prints 000 and a stored 0x3FF prints 3BF.
std::string DecodeFlatMatteValue(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    lines.Add("Flat Matte Cb: ", HexText(RegBits(value, 0, 9), 3));
    // Below 64 the difference wraps as an unsigned 32-bit number.
    lines.Add("Flat Matte Y: ", HexText(static_cast<uint32_t>(RegBits(value, 10, 19) - 64u), 3));
    lines.Add("Flat Matte Cr: ", HexText(RegBits(value, 20, 29), 3));
    return lines.Text();
}

std::string DecodeHXR7FSReg(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    static constexpr const char* kPixelClocks[] = {"27",    "74.1758", "74.25", "148.3516",
                                                   "148.5", "inv5",    "inv6",  "inv7"};
    static constexpr const char* kSyncs[] = {"Sync to Frame", "Sync to Field", "Immediate", "Sync to External"};
    const uint32_t low16 = RegBits(value, 0, 15);
    const uint32_t high16 = RegBits(value, 16, 31);
    RegisterTextLines lines;
    // Registers 64 apart share a layout: 13322 and 13386 both reduce to offset 10.
    switch (regNum & 0x3F) {
    case 0:
        lines.Add("Line Pitch: ", low16);
        lines.Add("Xfer Byte Count: ", std::to_string(high16) + " [bytes/line]");
        break;
    case 1:
        lines.Add("ROI Horz Size: ", std::to_string(RegBits(value, 0, 11)) + " [pixels]");
        lines.Add("ROI Vert Size: ", std::to_string(RegBits(value, 16, 27)) + " [lines]");
        break;
    case 4:
    case 5: {
        const std::string field = (regNum & 0x3F) == 4 ? "F1" : "F2";
        lines.Add("ROI " + field + " Horz Offset: ", RegBits(value, 0, 11));
        lines.Add("ROI " + field + " Vert Offset: ", RegBits(value, 16, 27));
        break;
    }
    case 6:
        lines.Add("Disp Horz Active: ", RegBits(value, 0, 11));
        lines.Add("Disp Horz Total: ", RegBits(value, 16, 27));
        break;
    case 7:
        // The high half holds Lo and the low half Hi, the reverse of the start and end pair in
        // cases 8 and 9.
        lines.Add("Disp FID Lo: ", RegBits(value, 16, 26));
        lines.Add("Disp FID Hi: ", RegBits(value, 0, 10));
        break;
    case 8:
    case 9: {
        const std::string field = (regNum & 0x3F) == 8 ? "F1" : "F2";
        lines.Add("Disp " + field + " Active Start: ", RegBits(value, 0, 10));
        lines.Add("Disp " + field + " Active End: ", RegBits(value, 16, 26));
        break;
    }
    case 10:
        // A set bit 1 means disabled. Returning here keeps the remaining fields out of the text,
        // so 0xFFFFFFFF gives just "Enabled: N".
        if (RegBit(value, 1))
            return "Enabled: N";
        lines.Add("Enabled: ", "Y");
        lines.Add("Mode: ", RegPick(RegBit(value, 0), "Capture", "Display"));
        lines.Add("DRT_DISP: ", RegPick(RegBit(value, 2), "On", "Off"));
        lines.Add("Fill Bit: ", RegBits(value, 3, 3));
        lines.Add("Dither: ", RegPick(RegBit(value, 4), "Enabled", "Disabled"));
        lines.Add("RGB8 Convert: ", RegPick(RegBit(value, 5), "Use '00'", "Copy MSBs"));
        lines.Add("Progressive: ", RegPick(RegBit(value, 6), "Y", "N"));
        lines.Add("Pixel Format: ",
                  std::to_string(RegBits(value, 8, 12)) + " " +
                      HXR5FrameBufferFormatToString(HXR5FrameBufferFormat(RegBits(value, 8, 12)), false));
        lines.Add("Pix Clk Sel: ", std::string(kPixelClocks[RegBits(value, 16, 18)]) + " MHz");
        lines.Add("Sync: ", kSyncs[RegBits(value, 20, 21)]);
        break;
    case 11: lines.Add("Unpacker Horz Offset: ", low16); break;
    case 12:
        lines.Add("Disp Fill Cb|B: ", NumberAndHex(low16, 4));
        lines.Add("Disp Fill Y|G: ", NumberAndHex(high16, 4));
        break;
    case 13:
        lines.Add("Disp Fill Cr|R: ", NumberAndHex(low16, 4));
        lines.Add("Disp Fill A: ", NumberAndHex(high16, 4));
        break;
    case 14: lines.Add("ROI Fill Alpha: ", NumberAndHex(low16, 4)); break;
    case 15:
        lines.Add("Field ID: ", RegPick(RegBit(value, 0), "Odd", "Even"));
        lines.Add("Line Count: ", high16);
        break;
    case 16: lines.Add("Output Timing Frame Pulse Preset: ", NumberAndHex(RegBits(value, 0, 23), 6)); break;
    case 20:
    case 21:
    case 22: lines.Add("Output Video Offset: ", NumberAndHex(RegBits(value, 0, 12), 6)); break;
    // An offset without a layout adds no lines, so the result is empty.
    default: break;
    }
    return lines.Text();
}
