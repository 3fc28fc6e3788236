/*
 * Turns the values of colour-space converter and lookup-table registers into readable text. The
 * register number often decides what the bits mean: it selects the coefficient numbers, the offset
 * component, or the colour and index of a table entry. Fixed-point fields go through one formatter
 * driven by a small layout description, so each public number format is just a set of bit
 * positions. Register numbers that the offset, coefficient and table-entry decoders don't
 * recognise give an empty text. The two LUT control decoders look at the device's LUT version
 * first, since their layouts apply to one version each.
 */
#include "register_decoders_color.h"

#include <algorithm>

#include "hxr5_device_quantities.h"
#include "hxr5_register_names.h"
#include "register_text.h"

namespace {

// Bit layout of a fixed-point number stored as sign and magnitude. The fraction starts at bit 0,
// and in the layouts used here the integer part begins directly above it, so integerFirst equals
// fractionBits.
struct FixedPointForm {
    int signBit;  // -1 without a sign
    unsigned integerFirst;
    unsigned integerLast;
    unsigned fractionBits;  // bits 0 .. fractionBits - 1, unit 2^-fractionBits
    // Digits printed after the point. A fraction of n bits needs n digits to be exact: four bits
    // have the unit 0.0625 and fit in four, while the 15-bit coefficient fraction is rounded to
    // ten.
    int decimals;
};

// Adds the integer bits to the fraction bits divided by 2^fractionBits, then applies the sign.
// With the coefficient layout, 0x0C000 has integer 1 and fraction 16384 / 32768, so 1.5.
// fractionBits must be at least 1, because the upper bound fractionBits - 1 is unsigned and would
// wrap at 0.
std::string FixedPointText(uint32_t field, const FixedPointForm& form) {
    double magnitude =
        static_cast<double>(RegBits(field, form.integerFirst, form.integerLast)) +
        static_cast<double>(RegBits(field, 0, form.fractionBits - 1)) / static_cast<double>(1u << form.fractionBits);
    // The sign bit negates the magnitude; this is not two's complement, so coefficient field
    // 0x28000 is -1 and not a large negative number. signBit has to be tested before the cast,
    // which would turn -1 into a huge bit number.
    if (form.signBit >= 0 && RegBit(field, static_cast<unsigned>(form.signBit)))
        magnitude = -magnitude;
    std::string text = FixedDoubleText(magnitude, form.decimals, 12);
    // Blanks in the formatted number are removed so that it can stand inside a sentence or before
    // a bracket.
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// The enhanced converter blocks start at multiples of 64.
uint32_t BlockOffset(uint32_t regNum) { return regNum & 0x1F; }

std::string CoefficientPair(uint32_t value, uint32_t k) {
    const uint32_t first = (value & 0x7FF) | ((value >> 11) & 3);
    // Thirteen bits, 14 to 26: 0x07FFC000 gives 0x1FFF.
    const uint32_t second = (value >> 14) & 0x1FFF;
    RegisterTextLines lines;
    lines.Add("Coefficient" + std::to_string(k) + ": ", HexText0x(first, 4));
    lines.Add("Coefficient" + std::to_string(k + 1) + ": ", HexText0x(second, 4));
    return lines.Text();
}

template <size_t N>
bool IsOneOf(uint32_t regNum, const uint32_t (&numbers)[N]) {
    return std::find(std::begin(numbers), std::end(numbers), regNum) != std::end(numbers);
}

// The offset line: the half in its 12-bit and its 10-bit form.
std::string OffsetText(uint32_t half, bool isSigned) {
    // The same 16 bits are shown in two scales, the 12-bit reading being four times the 10-bit
    // one. A signed half of 0xC000 reads as -4096 in the 12-bit form and -1024 in the 10-bit form.
    if (isSigned)
        return SignedOffset12BitText(half) + " (12-bit), " + SignedOffset10BitText(half) + " (10-bit)";
    // Without a sign bit, bit 15 belongs to the integer part: 0x4000 is 1024 in the 12-bit form
    // and 256 in the 10-bit form.
    return UnsignedOffset12BitText(half) + " (12-bit), " + UnsignedOffset10BitText(half) + " (10-bit)";
}

const char* SetText(uint32_t value, unsigned bit) { return RegPick(RegBit(value, bit), "Set", "Not Set"); }

}  // namespace

// Ten integer bits over six fraction bits; 0x8020 is 512 + 32 / 64, so 512.5.
std::string UnsignedOffset10BitText(uint32_t field) { return FixedPointText(field, {-1, 6, 15, 6, 5}); }
std::string UnsignedOffset12BitText(uint32_t field) { return FixedPointText(field, {-1, 4, 15, 4, 4}); }
std::string SignedOffset10BitText(uint32_t field) { return FixedPointText(field, {15, 4, 14, 4, 4}); }
std::string SignedOffset12BitText(uint32_t field) { return FixedPointText(field, {15, 2, 14, 2, 2}); }
// Takes the 18-bit field already shifted down to bit 0, not the whole register: sign at bit 17,
// two integer bits and fifteen fraction bits. 0x8000 is 1.0.
std::string CoefficientText(uint32_t field) { return FixedPointText(field, {17, 15, 16, 15, 10}); }
// Expects the 25-bit field shifted down to bit 0: sign at bit 24, twelve integer and twelve
// fraction bits, so 0x1000 is 1.0.
std::string KeyGainText(uint32_t field) { return FixedPointText(field, {24, 12, 23, 12, 6}); }

std::string DecodeCSCoeff1234(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    static constexpr uint32_t kThreeFour[] = {kRegCSCoefficients3_4,  kRegCS2Coefficients3_4, kRegCS3Coefficients3_4,
                                              kRegCS4Coefficients3_4, kRegCS5Coefficients3_4, kRegCS6Coefficients3_4,
                                              kRegCS7Coefficients3_4, kRegCS8Coefficients3_4};
    // A register number outside the list is treated as holding coefficients 1 and 2, so the 3/4
    // register of an additional converter has to be entered here.
    const bool threeFour = IsOneOf(regNum, kThreeFour);
    RegisterTextLines lines;
    // The top bits depend on the register: bit 31 is the RGB range in a 3/4 register but the
    // custom coefficient switch in a 1/2 register.
    if (threeFour) {
        lines.Add("RGB Range: ", RegPick(RegBit(value, 31), "SMPTE (0x040-0x3C0)", "Full (0x000-0x3FF)"));
    } else {
        lines.Add("Video Key Sync Status: ", RegPick(RegBit(value, 28), "SyncFail", "OK"));
        lines.Add("Make Alpha From Key Input: ", RegPick(RegBit(value, 29), "Enabled", "Disabled"));
        lines.Add("Matrix Select: ", RegPick(RegBit(value, 30), "Rec601", "Rec709"));
        lines.Add("Use Custom Coeffs: ", RegPick(RegBit(value, 31), "Y", "N"));
    }
    // Appends the two coefficient lines as one ready-made text after the flag lines.
    lines.Add(CoefficientPair(value, threeFour ? 3 : 1));
    return lines.Text();
}

std::string DecodeCSCoeff567890(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    static constexpr uint32_t kSevenEight[] = {kRegCSCoefficients7_8,  kRegCS2Coefficients7_8, kRegCS3Coefficients7_8,
                                               kRegCS4Coefficients7_8, kRegCS5Coefficients7_8, kRegCS6Coefficients7_8,
                                               kRegCS7Coefficients7_8, kRegCS8Coefficients7_8};
    static constexpr uint32_t kNineTen[] = {kRegCSCoefficients9_10,  kRegCS2Coefficients9_10, kRegCS3Coefficients9_10,
                                            kRegCS4Coefficients9_10, kRegCS5Coefficients9_10, kRegCS6Coefficients9_10,
                                            kRegCS7Coefficients9_10, kRegCS8Coefficients9_10};
    // Number of the first coefficient in the register. Anything in neither list falls through to
    // 5, so the pair is then labelled 5 and 6.
    const uint32_t k = IsOneOf(regNum, kSevenEight) ? 7 : IsOneOf(regNum, kNineTen) ? 9 : 5;
    return CoefficientPair(value, k);
}

std::string DecodeEnhancedCSCMode(uint32_t, uint32_t value, HXR5DeviceID) {
    // The index is a two-bit field, so the table needs all four entries; the "?" keeps the unnamed
    // code 3 inside the array. The same holds for the format names.
    static constexpr const char* kFilters[] = {"Full", "Simple", "None", "?"};
    static constexpr const char* kFormats[] = {"RGB 4:4:4", "YCbCr 4:4:4", "YCbCr 4:2:2", "?"};
    RegisterTextLines lines;
    lines.Add("Filter select: ", kFilters[RegBits(value, 12, 13)]);
    lines.Add("Filter edge control: ",
              std::string("Filter to ") + RegPick(RegBit(value, 8), "extended pixels", "black"));
    lines.Add("Output pixel format: ", kFormats[RegBits(value, 4, 5)]);
    lines.Add("Input pixel format: ", kFormats[RegBits(value, 0, 1)]);
    return lines.Text();
}

std::string DecodeEnhancedCSCOffset(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    const uint32_t low = RegBits(value, 0, 15);
    const uint32_t high = RegBits(value, 16, 31);
    RegisterTextLines lines;
    // Position of the register inside its converter block, so one set of cases serves all the
    // blocks. An offset without a case adds no line and the result is empty.
    switch (BlockOffset(regNum)) {
    case 1:
        lines.Add("Component 0 input offset: ", OffsetText(low, false));
        lines.Add("Component 1 input offset: ", OffsetText(high, false));
        break;
    // Components come two to a register, low half first, so the third is alone in its register and
    // the high half is not shown.
    case 2: lines.Add("Component 2 input offset: ", OffsetText(low, false)); break;
    case 12:
        lines.Add("Component A output offset: ", OffsetText(low, false));
        lines.Add("Component B output offset: ", OffsetText(high, false));
        break;
    case 13: lines.Add("Component C output offset: ", OffsetText(low, false)); break;
    // The two halves differ in format: the key input offset is signed, the key output offset is
    // not.
    case 15:
        lines.Add("Key input offset: ", OffsetText(low, true));
        lines.Add("Key output offset: ", OffsetText(high, false));
        break;
    default: break;
    }
    return lines.Text();
}

std::string DecodeEnhancedCSCKeyMode(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    lines.Add("Key Source Select: ", RegPick(RegBit(value, 0), "Video Y Input", "Key Input"));
    lines.Add("Key Output Range: ", RegPick(RegBit(value, 4), "SMPTE Range", "Full Range"));
    return lines.Text();
}

std::string DecodeEnhancedCSCCoefficient(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    static constexpr const char* kNames[] = {"A0", "A1", "A2", "B0", "B1", "B2", "C0", "C1", "C2"};
    const uint32_t offset = BlockOffset(regNum);
    // Offsets 3 to 11 map to the nine matrix names row by row, so offset 7 is B1. The check also
    // keeps the table index between 0 and 8.
    if (offset >= 3 && offset <= 11) {
        // The 18-bit coefficient sits in bits 9 to 26: a register value of 0x01000000 gives field
        // 0x8000, which is 1.0.
        const uint32_t field = (value >> 9) & 0x3FFFF;
        return std::string(kNames[offset - 3]) + " coefficient: " + CoefficientText(field) + " (" +
               HexText0x(field, 8) + ")";
    }
    if (offset == 16) {
        // The 25-bit gain sits in bits 4 to 28, so a register value of 0x00010000 gives field
        // 0x1000, a gain of 1.0.
        const uint32_t field = (value >> 4) & 0x1FFFFFF;
        return "Key gain: " + KeyGainText(field) + " (" + HexText(field, 8) + ")";
    }
    return std::string();
}

std::string DecodeLUT(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    const char* colour = nullptr;
    uint32_t base = 0;
    // Each colour takes 512 consecutive registers with two entries apiece, 1024 entries in all.
    // The three ranges adjoin without overlapping, and numbers outside them return an empty text.
    if (regNum >= 512 && regNum <= 1023) {
        colour = "Red[";
        base = 512;
    } else if (regNum >= 1024 && regNum <= 1535) {
        colour = "Green[";
        base = 1024;
    } else if (regNum >= 1536 && regNum <= 2047) {
        colour = "Blue[";
        base = 1536;
    } else {
        return std::string();
    }
    // Register 1025 is the second green one, so it holds entries 2 and 3.
    const uint32_t entry = 2 * (regNum - base);
    RegisterTextLines lines;
    // The even entry is in bits 6 to 15 and the odd one in bits 22 to 31. The odd one needs no
    // mask, since the shift leaves ten bits: 0xFFC00040 shows 1 and 1023.
    lines.Add(colour + DecimalText(entry, 3) + "]: ", DecimalText((value >> 6) & 0x3FF, 3));
    lines.Add(colour + DecimalText(entry + 1, 3) + "]: ", DecimalText(value >> 22, 3));
    return lines.Text();
}

std::string DecodeLUTV1ControlReg(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID) {
    static constexpr const char* kModes[] = {"Off", "RGB", "YCbCr", "3-Way"};
    const uint32_t version = HXR5DeviceVersionLUT(deviceID);
    RegisterTextLines lines;
    // Most fields are meaningful on a version 1 LUT alone. Other versions get a note in their
    // place, and the two bank lines after the branch are added either way.
    if (version == 1) {
        const uint32_t saturation = RegBits(value, 0, 9);
        const uint32_t mode = RegBits(value, 17, 18);
        lines.Add("LUT Saturation Value: ", HexText0x(saturation, 4) + " (" + std::to_string(saturation) + ")");
        lines.Add("LUT Output Bank Select: ", SetText(value, 16));
        // A two-bit mode can't exceed the four names. The number is printed as well, so the raw
        // code stays visible.
        lines.Add("LUT Mode: ", std::string(kModes[mode]) + " (" + std::to_string(mode) + ")");
        // These LUT5 and second-set bits are shown for the channel 1 register alone; the same bits
        // in another channel's register produce no line.
        if (regNum == kRegCh1ColorCorrectionControl) {
            lines.Add("LUT5 Host Bank Select: ", SetText(value, 20));
            lines.Add("LUT5 Output Bank Select: ", SetText(value, 21));
            lines.Add("LUT5 Select: ", SetText(value, 28));
            lines.Add("Config 2nd LUT Set: ", RegPick(RegBit(value, 29), "Y", "N"));
        }
    } else {
        lines.Add("(Register data relevant for V1 LUT, this device has V" + std::to_string(version) + " LUT)");
    }
    lines.Add("LUT3 Bank Select: ", SetText(value, 30));
    lines.Add("LUT4 Bank Select: ", SetText(value, 31));
    return lines.Text();
}

std::string DecodeLUTV2ControlReg(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    const uint32_t version = HXR5DeviceVersionLUT(deviceID);
    // Unlike the V1 decoder, a version mismatch ends here with just the note, as no line below
    // applies to another version.
    if (version != 2)
        return "(Register data relevant for V2 LUT, this device has V" + std::to_string(version) + "LUT)";
    RegisterTextLines lines;
    // Three groups of eight bits, one bit per LUT in each: enables at 0 to 7, host banks at 8 to
    // 15, output banks at 16 to 23. LUT3 therefore uses bits 2, 10 and 18. The loop counts from 1
    // to match the printed names, hence the offsets -1, +7 and +15.
    for (unsigned m = 1; m <= 8; ++m) {
        const std::string lut = "LUT" + std::to_string(m);
        lines.Add(lut + " Enabled: ", RegPick(RegBit(value, m - 1), "Y", "N"));
        lines.Add(lut + " Host Access Bank Select: ", RegPick(RegBit(value, m + 7), "1", "0"));
        lines.Add(lut + " Output Bank Select: ", RegPick(RegBit(value, m + 15), "1", "0"));
    }
    lines.Add("12-Bit LUT mode: ", RegPick(RegBit(value, 28), "12-bit", "10-bit"));
    // A two-bit page number, 0 to 3, printed as a number; it is shown even when the 12-bit mode is
    // off.
    lines.Add("12-Bit LUT page reg: ", RegBits(value, 24, 25));
    return lines.Text();
}
