/*
 * Decodes status registers into text: blanking, field and interrupt flags, detected input formats,
 * and SDI link state. Small helpers turn single bits into words and gather the frame rate and
 * geometry codes that are split across a register. The decoders append labelled lines to a local
 * RegisterTextLines and return its text, keeping nothing between calls. DecodeStatusReg and
 * DecodeSDIInputStatusReg also ask for the device's port counts or features, so their number of
 * lines varies by model; the others ignore the device.
 */
#include "register_decoders_status.h"

#include <iterator>

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_register_names.h"
#include "hxr5_video_types.h"
#include "register_text.h"

namespace {

const char* ActiveText(uint32_t value, unsigned bit) { return RegPick(RegBit(value, bit), "Active", "Inactive"); }
const char* FieldText(uint32_t value, unsigned bit) { return RegPick(RegBit(value, bit), "1", "0"); }
const char* ScanText(uint32_t value, unsigned bit) { return RegPick(RegBit(value, bit), "Progressive", "Interlaced"); }

// Three adjacent low bits from lowBit and a separate high bit.
std::string FrameRateField(uint32_t value, unsigned lowBit, unsigned highBit) {
    // The separate bit counts as 8, making a code from 0 to 15. With lowBit 0 and highBit 28, the
    // value 0x10000002 gives 2 + 8 = 10. Bit lowBit + 3 takes no part; callers use it as the
    // lowest geometry or scan neighbour only through their own calls.
    const uint32_t code = RegBits(value, lowBit, lowBit + 2) | (RegBit(value, highBit) ? 8u : 0u);
    return HXR5FrameRateToString(HXR5FrameRate(code), true);
}

// Reads a three-bit geometry code whose meaning depends on a separate 2K bit. With lowBit 4 and
// twoKBit 30, 0x00000010 is "525" but 0x40000010 is "2K x 1556"; with the 2K bit set, codes above
// 1 are invalid.
std::string GeometryField(uint32_t value, unsigned lowBit, unsigned twoKBit) {
    static constexpr const char* kPlain[] = {"Unknown", "525", "625", "750", "1125", "1250", "Reserved", "Reserved"};
    const uint32_t g = RegBits(value, lowBit, lowBit + 2);
    if (!RegBit(value, twoKBit))
        return kPlain[g];
    return g == 0 ? "2K x 1080" : g == 1 ? "2K x 1556" : "Invalid HI";
}

}  // namespace

// Walks a table of lines rather than testing bits one by one. To add a line, add a row giving its
// label, bit, wording and the hardware it needs.
std::string DecodeStatusReg(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    struct Line {
        const char* label;
        unsigned bit;
        char kind;  // 'a' Active/Inactive, 'f' field ID 1/0, 'y' Y/N
        int needs;  // 0 always, 1 more than 2 SDI outputs, 2 a UART, 3 two UARTs, 4 an LTC input
    };
    // Row order is the order of the output, independent of the bit numbers, which follow the
    // register's layout and are not sorted.
    static constexpr Line kLines[] = {
        {"Input 1 Vertical Blank: ", 20, 'a', 0},
        {"Input 1 Field ID: ", 21, 'f', 0},
        {"Input 1 Vertical Interrupt: ", 30, 'a', 0},
        {"Input 2 Vertical Blank: ", 18, 'a', 0},
        {"Input 2 Field ID: ", 19, 'f', 0},
        {"Input 2 Vertical Interrupt: ", 29, 'a', 0},
        {"Output 1 Vertical Blank: ", 22, 'a', 0},
        {"Output 1 Field ID: ", 23, 'f', 0},
        {"Output 1 Vertical Interrupt: ", 31, 'a', 0},
        {"Output 2 Vertical Blank: ", 4, 'a', 0},
        {"Output 2 Field ID: ", 5, 'f', 0},
        {"Output 2 Vertical Interrupt: ", 8, 'a', 0},
        {"Output 3 Vertical Blank: ", 2, 'a', 1},
        {"Output 3 Field ID: ", 3, 'f', 1},
        {"Output 3 Vertical Interrupt: ", 7, 'a', 1},
        {"Output 4 Vertical Blank: ", 0, 'a', 1},
        {"Output 4 Field ID: ", 1, 'f', 1},
        {"Output 4 Vertical Interrupt: ", 6, 'a', 1},
        {"Aux Vertical Interrupt: ", 12, 'a', 0},
        {"I2C 1 Interrupt: ", 14, 'a', 0},
        {"I2C 2 Interrupt: ", 13, 'a', 0},
        {"Chunk Rate Interrupt: ", 16, 'a', 0},
        {"Generic UART Interrupt: ", 9, 'a', 2},
        {"Uart 1 Rx Interrupt: ", 15, 'a', 2},
        {"Uart 1 Tx Interrupt: ", 24, 'a', 2},
        {"Uart 2 Tx Interrupt: ", 26, 'a', 3},
        {"LTC In 1 Present: ", 17, 'y', 4},
        {"Wrap Rate Interrupt: ", 25, 'a', 0},
        {"Audio Out Wrap Interrupt: ", 27, 'a', 0},
        {"Audio 50Hz Interrupt: ", 28, 'a', 0},
    };
    const uint16_t outputs = HXR5DeviceCountSDIOutputs(deviceID);
    const uint16_t uarts = HXR5DeviceCountUARTs(deviceID);
    const uint16_t ltcInputs = HXR5DeviceCountLTCInputs(deviceID);
    // Indexed by a row's needs code, so the entries must stay in the order of those codes, and a
    // new code needs an entry here. With two SDI outputs, present[1] is false and the six lines of
    // outputs 3 and 4 disappear.
    const bool present[] = {true, outputs > 2, uarts >= 1, uarts >= 2, ltcInputs >= 1};

    RegisterTextLines lines;
    for (const Line& line : kLines) {
        // A line for absent hardware is dropped rather than printed as inactive, so later lines
        // move up.
        if (!present[line.needs])
            continue;
        // Kinds other than 'a' and 'f' fall through to Y/N.
        const char* text = line.kind == 'a'   ? ActiveText(value, line.bit)
                           : line.kind == 'f' ? FieldText(value, line.bit)
                                              : RegPick(RegBit(value, line.bit), "Y", "N");
        lines.Add(line.label, text);
    }
    return lines.Text();
}

// Continues the numbering of the first status register with inputs 3 to 8 and outputs 5 to 8. The
// blank, field and interrupt arrays are parallel: one index picks the three bits of one connector.
std::string DecodeStatus2Reg(uint32_t, uint32_t value, HXR5DeviceID) {
    static constexpr uint8_t kInputBlank[] = {20, 18, 16, 14, 12, 10};
    static constexpr uint8_t kInputField[] = {21, 19, 17, 15, 13, 11};
    static constexpr uint8_t kInputInterrupt[] = {30, 29, 28, 27, 26, 25};
    static constexpr uint8_t kOutputBlank[] = {8, 6, 4, 2};
    static constexpr uint8_t kOutputField[] = {9, 7, 5, 3};
    // These bits are not one run: output 5 uses bit 31, and outputs 6 to 8 use 24 down to 22,
    // below the input interrupts at 25 to 30.
    static constexpr uint8_t kOutputInterrupt[] = {31, 24, 23, 22};

    RegisterTextLines lines;
    auto addGroup = [&](const std::string& name, unsigned blank, unsigned field, unsigned interrupt) {
        lines.Add(name + " Vertical Blank: ", ActiveText(value, blank));
        lines.Add(name + " Field ID: ", FieldText(value, field));
        lines.Add(name + " Vertical Interrupt: ", ActiveText(value, interrupt));
    };
    // Entry 0 belongs to input 3, hence the offset; it reads bits 20, 21 and 30. The bound comes
    // from the blank array alone, so the other two must have the same length.
    for (size_t i = 0; i < std::size(kInputBlank); ++i)
        addGroup("Input " + std::to_string(i + 3), kInputBlank[i], kInputField[i], kInputInterrupt[i]);
    for (size_t i = 0; i < std::size(kOutputBlank); ++i)
        addGroup("Output " + std::to_string(i + 5), kOutputBlank[i], kOutputField[i], kOutputInterrupt[i]);
    lines.Add("HDMI In Hot-Plug Detect Interrupt: ", ActiveText(value, 0));
    lines.Add("HDMI In Chip Interrupt: ", ActiveText(value, 1));
    return lines.Text();
}

// Inputs 1 and 2 use the low two bytes, with their high rate bits at 28 and 29 and their 2K bits
// at 30 and 31. The reference has its own byte at bits 16-23.
std::string DecodeInputStatusReg(uint32_t, uint32_t value, HXR5DeviceID) {
    static constexpr const char* kReferenceGeometry[] = {"HXR5_SG_UNKNOWN", "HXR5_SG_525",  "HXR5_SG_625",
                                                         "HXR5_SG_750",     "HXR5_SG_1125", "HXR5_SG_1250",
                                                         "Invalid",         "Invalid"};
    RegisterTextLines lines;
    lines.Add("Input 1 Frame Rate: ", FrameRateField(value, 0, 28));
    lines.Add("Input 1 Geometry: ", GeometryField(value, 4, 30));
    lines.Add("Input 1 Scan Mode: ", ScanText(value, 7));
    lines.Add("Input 2 Frame Rate: ", FrameRateField(value, 8, 29));
    lines.Add("Input 2 Geometry: ", GeometryField(value, 12, 31));
    lines.Add("Input 2 Scan Mode: ", ScanText(value, 15));
    // The reference rate is four adjacent bits, so it needs no separate high bit, unlike the two
    // inputs.
    lines.Add("Reference Frame Rate: ", HXR5FrameRateToString(HXR5FrameRate(RegBits(value, 16, 19)), true));
    lines.Add("Reference Geometry: ", kReferenceGeometry[RegBits(value, 20, 22)]);
    lines.Add("Reference Scan Mode: ", ScanText(value, 23));
    // A set bit marks the pair invalid. Index 0 is channels 1-2 at bit 24 and index 3 is channels
    // 7-8 at bit 27.
    for (unsigned i = 0; i < 4; ++i)
        lines.Add("AES Channel " + std::to_string(2 * i + 1) + "-" + std::to_string(2 * i + 2) + ": ",
                  RegPick(RegBit(value, 24 + i), "Invalid", "Valid"));
    return lines.Text();
}

// Each input has one byte of link state, the lowest byte belonging to the first input of the
// register. The register number decides which inputs those are and whether there are two or four.
std::string DecodeSDIInputStatusReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID) {
    uint32_t first = 0;
    uint32_t count = 0;
    if (regNum == kRegSDIInput3GStatus) {
        first = 1;
        count = 2;
    } else if (regNum == kRegSDIInput3GStatus2) {
        first = 3;
        count = 2;
    } else if (regNum == kRegSDI5678Input3GStatus) {
        first = 5;
        count = 4;
    }
    // An unknown register leaves first at 0, which no unsigned count is below, so count has to be
    // tested too. A model with fewer inputs than the first one covered gets an empty string.
    if (HXR5DeviceCountSDIInputs(deviceID) < first || count == 0)
        return std::string();

    const bool has12G = HXR5DeviceFeatureSDI12G(deviceID);
    const bool has3GbTo3Ga = HXR5DeviceFeatureSDI3GbTo3Ga(deviceID);
    RegisterTextLines lines;
    for (uint32_t k = 0; k < count; ++k) {
        const uint32_t b = RegBits(value, 8 * k, 8 * k + 7);
        const std::string prefix = "SDI In " + std::to_string(first + k) + " ";
        // Speeds start with a space because the label ends at its colon. They accumulate, so on a
        // 12G model bits 0 and 6 together give " 3G 6G".
        std::string speed;
        if (RegBit(b, 0))
            speed += " 3G";
        if (has12G && RegBit(b, 6))
            speed += " 6G";
        if (has12G && RegBit(b, 7))
            speed += " 12G";
        // 1.5G has no bit of its own; it is reported when the three speed bits are all clear.
        if (!RegBit(b, 0) && !RegBit(b, 6) && !RegBit(b, 7))
            speed = " 1.5G";
        lines.Add(prefix + "Link Speed:", speed);
        lines.Add(prefix + "SMPTE Level B: ", RegPick(RegBit(b, 1), "Y", "N"));
        lines.Add(prefix + "Link A VPID Valid: ", RegPick(RegBit(b, 4), "Y", "N"));
        lines.Add(prefix + "Link B VPID Valid: ", RegPick(RegBit(b, 5), "Y", "N"));
        lines.Add(prefix + "3Gb-to-3Ga Conversion: ",
                  has3GbTo3Ga ? RegPick(RegBit(b, 2), "Enabled", "Disabled") : "n/a");
    }
    // This register describes two inputs in bits 0-15, which leaves bits 16-19 for the four sync
    // flags; m counts from 1, hence 15 + m.
    if (regNum == kRegSDIInput3GStatus && HXR5DeviceFeatureTsiMux(deviceID)) {
        for (unsigned m = 1; m <= 4; ++m)
            lines.Add("TsiMux" + std::to_string(m) + " Sync Fail: ", RegPick(RegBit(value, 15 + m), "FAILED", "OK"));
    }
    return lines.Text();
}

std::string DecodeSDIInputStatus2Reg(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    // Register numbers other than the two tested select inputs 7 and 8, so the caller must pass
    // only registers with this layout.
    const uint32_t first = regNum == kRegInputStatus2 ? 3 : regNum == kRegInput56Status ? 5 : 7;
    const std::string a = "Input " + std::to_string(first);
    const std::string b = "Input " + std::to_string(first + 1);
    RegisterTextLines lines;
    // The bit positions match those of inputs 1 and 2 in DecodeInputStatusReg, but here the scan
    // mode comes first in the text.
    lines.Add(a + " Scan Mode: ", ScanText(value, 7));
    lines.Add(a + " Frame Rate: ", FrameRateField(value, 0, 28));
    lines.Add(a + " Geometry: ", GeometryField(value, 4, 30));
    lines.Add(b + " Scan Mode: ", ScanText(value, 15));
    lines.Add(b + " Frame Rate: ", FrameRateField(value, 8, 29));
    lines.Add(b + " Geometry: ", GeometryField(value, 12, 31));
    return lines.Text();
}
