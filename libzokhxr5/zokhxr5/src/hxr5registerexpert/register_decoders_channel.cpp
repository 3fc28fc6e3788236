/*
 * Turns the raw 32-bit value of a channel, interrupt or conversion register into readable text,
 * one "label: word" line per field. A decoder picks bits out of the value, maps them to words or
 * to enum names, collects the lines in a RegisterTextLines and returns the joined text. Registers
 * made up purely of on/off bits are described by constant tables that one shared helper walks; the
 * others are written out field by field, because they mix multi-bit fields with flags. The
 * register number and the device matter just where the same bits mean something else, or nothing,
 * on another register or model.
 */
#include "register_decoders_channel.h"

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_register_names.h"
#include "hxr5_video_types.h"
#include "register_text.h"

namespace {

// One row of a flag table: a single bit and the two words it can produce. The order of the rows is
// the order of the output lines.
struct FlagLine {
    // Joined directly to the word that follows, so a separator has to be part of the label itself.
    const char* label;
    unsigned bit;
    const char* whenSet;
    const char* whenClear;
};

// N is deduced from the array, so a row can be added to a table without updating a count. Every
// row yields a line whether its bit is set or clear, which keeps the line count and positions the
// same for all values.
template <size_t N>
void AddFlagLines(RegisterTextLines& lines, uint32_t value, const FlagLine (&flags)[N]) {
    for (const FlagLine& flag : flags)
        lines.Add(flag.label, RegPick(RegBit(value, flag.bit), flag.whenSet, flag.whenClear));
}

}  // namespace

// The line order is fixed, and the tests address lines by index. Inserting a line moves all those
// after it, as the optional override line already does for the RGB range and VANC lines.
std::string DecodeChannelControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID) {
    RegisterTextLines lines;
    lines.Add("Mode: ", RegPick(RegBit(value, 0), "Capture", "Display"));
    // The format code is five bits wide but not contiguous: bits 1 to 4 give its low four bits and
    // bit 6 its top bit. For 0x5E the low part is 15 and bit 6 adds 16, giving format 31; 0x40
    // alone gives format 16. Bit 5 takes no part.
    const uint32_t format = RegBits(value, 1, 4) | (RegBit(value, 6) ? 0x10u : 0u);
    lines.Add("Format: ", HXR5FrameBufferFormatToString(HXR5FrameBufferFormat(format), false));
    // The sense is inverted: a set bit 7 means disabled, so an all-zero register reads as an
    // enabled channel.
    lines.Add("Channel: ", RegPick(RegBit(value, 7), "Disabled", "Enabled"));
    lines.Add("Dorer Squeeze: ", RegPick(RegBit(value, 9), "Squeeze", "Normal"));
    lines.Add("Flip Vertical: ", RegPick(RegBit(value, 10), "Upside Down", "Normal"));
    lines.Add("DRT Display: ", RegPick(RegBit(value, 11), "On", "Off"));
    lines.Add("Frame Buffer Mode: ", RegPick(RegBit(value, 12), "Field", "Frame"));
    lines.Add("Dither: ", RegPick(RegBit(value, 16), "Dither 8-bit inputs", "No dithering"));
    // The two-bit code is a power of two step above 2 MB: codes 0, 1, 2 and 3 give 2, 4, 8 and 16
    // MB. For example, 0x00300000 holds code 3, and 2 << 3 is 16.
    lines.Add("Frame Size: ", std::to_string(2u << RegBits(value, 20, 21)) + " MB");
    // Both conditions are needed. With bit 29 set, another channel's control register prints no
    // override line even on a model that has the feature, and neither does channel 1 on a model
    // without it.
    if (regNum == kRegCh1Control && HXR5DeviceFeatureFrameSizeOverride(deviceID))
        lines.Add("Frame Size Override: ", RegPick(RegBit(value, 29), "Enabled", "Disabled"));
    lines.Add("RGB Range: ", RegPick(RegBit(value, 24), "Black = 0x40", "Black = 0"));
    lines.Add("VANC Data Shift: ", RegPick(RegBit(value, 31), "Enabled", "Normal 8 bit conversion"));
    return lines.Text();
}

std::string DecodeChannelControlExtReg(uint32_t, uint32_t value, HXR5DeviceID) {
    // Static and constexpr, so the table is built once at compile time rather than on each call.
    static constexpr FlagLine kFlags[] = {
        {"Input Video 2:1 Decimate: ", 0, "Enabled", "Disabled"},
        {"HDMI Rx Direct: ", 1, "Enabled", "Disabled"},
        {"3:2 Pulldown Mode: ", 2, "Enabled", "Disabled"},
    };
    RegisterTextLines lines;
    AddFlagLines(lines, value, kFlags);
    return lines.Text();
}

std::string DecodeVidIntControl(uint32_t, uint32_t value, HXR5DeviceID) {
    // Rows follow ascending bit numbers. The clear bits of outputs 2 to 4 run opposite to their
    // enable bits: enables are 18, 19, 20 for outputs 2, 3, 4, while clears are 21, 22, 23 for
    // outputs 4, 3, 2. Bits without a row, such as 3 or 28, leave the text unchanged.
    static constexpr FlagLine kFlags[] = {
        {"Output 1 Vertical Enable: ", 0, "Y", "N"},
        {"Input 1 Vertical Enable: ", 1, "Y", "N"},
        {"Input 2 Vertical Enable: ", 2, "Y", "N"},
        {"Audio Out Wrap Interrupt Enable: ", 4, "Y", "N"},
        {"Audio In Wrap Interrupt Enable: ", 5, "Y", "N"},
        {"Wrap Rate Interrupt Enable: ", 6, "Y", "N"},
        {"UART Tx Interrupt Enable", 7, "Y", "N"},
        {"UART Rx Interrupt Enable", 8, "Y", "N"},
        {"UART Rx Interrupt Clear", 15, "Active", "Inactive"},
        {"UART 2 Tx Interrupt Enable", 17, "Y", "N"},
        {"Output 2 Vertical Enable: ", 18, "Y", "N"},
        {"Output 3 Vertical Enable: ", 19, "Y", "N"},
        {"Output 4 Vertical Enable: ", 20, "Y", "N"},
        {"Output 4 Vertical Clear: ", 21, "Active", "Inactive"},
        {"Output 3 Vertical Clear: ", 22, "Active", "Inactive"},
        {"Output 2 Vertical Clear: ", 23, "Active", "Inactive"},
        {"UART Tx Interrupt Clear", 24, "Active", "Inactive"},
        {"Wrap Rate Interrupt Clear", 25, "Active", "Inactive"},
        {"UART 2 Tx Interrupt Clear", 26, "Active", "Inactive"},
        {"Audio Out Wrap Interrupt Clear", 27, "Active", "Inactive"},
        {"Input 2 Vertical Clear: ", 29, "Active", "Inactive"},
        {"Input 1 Vertical Clear: ", 30, "Active", "Inactive"},
        {"Output 1 Vertical Clear: ", 31, "Active", "Inactive"},
    };
    RegisterTextLines lines;
    AddFlagLines(lines, value, kFlags);
    return lines.Text();
}

std::string DecodeVidIntControl2(uint32_t, uint32_t value, HXR5DeviceID) {
    // Outputs 5 to 8 have their enables at bit 7 + n and their clears, in reverse, at bit 24 - n:
    // output 8 uses 15 and 16. Inputs 3 to 8 have their clears at bit 33 - n, so input 3 is bit
    // 30.
    static constexpr FlagLine kFlags[] = {
        {"Input 3 Vertical Enable: ", 1, "Y", "N"},
        {"Input 4 Vertical Enable: ", 2, "Y", "N"},
        {"Input 5 Vertical Enable: ", 8, "Y", "N"},
        {"Input 6 Vertical Enable: ", 9, "Y", "N"},
        {"Input 7 Vertical Enable: ", 10, "Y", "N"},
        {"Input 8 Vertical Enable: ", 11, "Y", "N"},
        {"Output 5 Vertical Enable: ", 12, "Y", "N"},
        {"Output 6 Vertical Enable: ", 13, "Y", "N"},
        {"Output 7 Vertical Enable: ", 14, "Y", "N"},
        {"Output 8 Vertical Enable: ", 15, "Y", "N"},
        {"Output 8 Vertical Clear: ", 16, "Active", "Inactive"},
        {"Output 7 Vertical Clear: ", 17, "Active", "Inactive"},
        {"Output 6 Vertical Clear: ", 18, "Active", "Inactive"},
        {"Output 5 Vertical Clear: ", 19, "Active", "Inactive"},
        {"Input 8 Vertical Clear: ", 25, "Active", "Inactive"},
        {"Input 7 Vertical Clear: ", 26, "Active", "Inactive"},
        {"Input 6 Vertical Clear: ", 27, "Active", "Inactive"},
        {"Input 5 Vertical Clear: ", 28, "Active", "Inactive"},
        {"Input 4 Vertical Clear: ", 29, "Active", "Inactive"},
        {"Input 3 Vertical Clear: ", 30, "Active", "Inactive"},
    };
    RegisterTextLines lines;
    AddFlagLines(lines, value, kFlags);
    return lines.Text();
}

std::string DecodeConversionCtrl(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    RegisterTextLines lines;
    // The device decides which of two unrelated layouts applies, so this test must come before any
    // field is read. Bits 23 to 26, for instance, are the bitfile ID here but the input frame rate
    // below. An unknown device counts no converters and takes this branch.
    if (HXR5DeviceCountUpDownConverters(deviceID) == 0) {
        lines.Add("Bitfile ID: ", HexText0x(RegBits(value, 23, 26), 2));
        lines.Add("Memory Test: Start: ", RegPick(RegBit(value, 28), "Y", "N"));
        lines.Add("Memory Test: Done: ", RegPick(RegBit(value, 29), "Y", "N"));
        lines.Add("Memory Test: Passed: ", RegPick(RegBit(value, 30), "Y", "N"));
        return lines.Text();
    }
    // Input and output use the same enums at different positions: standards at bits 0 to 2 and 12
    // to 14, frame rates at bits 23 to 26 and 27 to 30. With 0x4001 the input code is 1 (720p) and
    // the output code is 4 (1080p).
    lines.Add("Input Video Standard: ", HXR5StandardToString(HXR5Standard(RegBits(value, 0, 2)), true));
    lines.Add("Input Video Frame Rate: ", HXR5FrameRateToString(HXR5FrameRate(RegBits(value, 23, 26)), true));
    lines.Add("Output Video Standard: ", HXR5StandardToString(HXR5Standard(RegBits(value, 12, 14)), true));
    lines.Add("Output Video Frame Rate: ", HXR5FrameRateToString(HXR5FrameRate(RegBits(value, 27, 30)), true));
    // A code without a name, such as 5 or 7, leaves the text after the label empty; the line
    // itself is still added.
    lines.Add("Up Convert Mode: ", HXR5UpConvertModeToString(HXR5UpConvertMode(RegBits(value, 8, 10)), true));
    lines.Add("Down Convert Mode: ", HXR5DownConvertModeToString(HXR5DownConvertMode(RegBits(value, 4, 5)), true));
    lines.Add("SD Anamorphic ISO Convert Mode: ",
              HXR5IsoConvertModeToString(HXR5IsoConvertMode(RegBits(value, 20, 22)), true));
    lines.Add("DownCvt 2-3 Pulldown: ", RegPick(RegBit(value, 6), "Enabled", "Disabled"));
    // Inverted like the channel bit: set means the preload is disabled.
    lines.Add("Vert Filter Preload: ", RegPick(RegBit(value, 7), "Disabled", "Enabled"));
    lines.Add("Output Vid Std PsF (Deint Mode): ", RegPick(RegBit(value, 15), "Enabled", "Disabled"));
    // A one-bit range passed as a number, so the line ends in 0 or 1 instead of a word.
    lines.Add("Up Conv Line21 Pass|Blank Mode: ", RegBits(value, 17, 17));
    lines.Add("UFC Clock: ", RegPick(RegBit(value, 31), "Enabled", "Disabled"));
    return lines.Text();
}
