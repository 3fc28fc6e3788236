/*
 * Turns the HDMI input, output and HDR metadata registers into labelled lines. Bit fields become
 * names through small tables, and a lookup helper turns gaps and out-of-range codes into empty
 * text. The device matters here: its HDMI version chooses which bits or which table name the video
 * standard, its input and output counts decide whether a loopback line appears, and without HDR
 * output both HDR decoders return an empty string. The HDR metadata decoder also needs the
 * register number, because the place of the register within its run decides what the two halves of
 * the value mean.
 */
#include "register_decoders_hdmi.h"

#include <iterator>

#include "hxr5_audio_types.h"
#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_video_types.h"
#include "register_text.h"

namespace {

// The array is longer than its list, so the remaining entries are null and have to be read through
// Entry.
constexpr const char* kInputStandards[32] = {"1080i", "720p",    "480i",    "576i",  "1080p",
                                             "SXGA",  "2K1080p", "2K1080i", "3840p", "4096p"};
constexpr const char* kOutputStandardsV1[16] = {"1080i", "720p", "480i", "576i", "1080p", "SXGA"};
// Codes 0 to 4 name the same standards in both output tables, but the later ones differ: code 5 is
// SXGA in version 1 and 1556i in version 2.
constexpr const char* kOutputStandardsV2[16] = {"1080i", "720p",     "480i",     "576i", "1080p",
                                                "1556i", "2Kx1080p", "2Kx1080i", "UHD",  "4K"};
// Codes 1 to 10 are real rates. Code 0 is empty and 11 to 15 are null, which the input and output
// decoders treat differently.
constexpr const char* kRates[16] = {"",      "60.00", "59.94", "30.00", "29.97", "25.00",
                                    "24.00", "23.98", "50.00", "48.00", "47.95"};
// Four entries cover every value of a two-bit field, so this table and the bit depths are indexed
// directly.
constexpr const char* kSampling[] = {"YC422", "RGB", "YC420", "Unknown/invalid"};
constexpr const char* kBitDepths[] = {"8", "10", "12", "Unknown/invalid"};
constexpr const char* kEOTFs[] = {"Trad Gamma SDR", "Trad Gamma HDR", "SMPTE ST 2084", "HLG"};

// A table entry; null entries and indices past the table print nothing.
template <size_t N>
const char* Entry(const char* const (&table)[N], uint32_t index) {
    // The bound is tested before the entry is read, which matters for six-bit codes of up to 63
    // against a table of 32. The result is never null, so callers can build a std::string from it.
    return index < N && table[index] != nullptr ? table[index] : "";
}

const char* SetText(uint32_t value, unsigned bit) { return RegPick(RegBit(value, bit), "Set", "Not Set"); }
const char* YesNo(uint32_t value, unsigned bit) { return RegPick(RegBit(value, bit), "Y", "N"); }

// Decimal, then " (0x" and four hexadecimal digits ")".
std::string NumberAndHex(uint32_t number) { return std::to_string(number) + " (" + HexText0x(number, 4) + ")"; }

std::string HDRNumber(double number) { return FixedDoubleText(number, 5, 7); }

// A chromaticity coordinate in units of 0.00002; above 50000 it is invalid.
std::string Chromaticity(uint32_t field) {
    // A field of 15635 is 15635 * 0.00002 = 0.3127, and the limit 50000 is exactly 1. Above that
    // the raw hexadecimal is shown instead of a coordinate.
    return field <= 50000 ? HDRNumber(field * 0.00002) : HexText(field, 4) + "(invalid)";
}

// The place of a metadata register in its run of six, or -1.
int HDRPlace(uint32_t regNum) {
    // First registers of the metadata runs. A run covers six registers, so 10649 to 10654 are
    // places 0 to 5 and 10655 belongs to no run.
    static constexpr uint32_t kRunStarts[] = {330, 10649, 10660, 10671, 10682};
    for (uint32_t start : kRunStarts) {
        if (regNum >= start && regNum < start + 6)
            return static_cast<int>(regNum - start);
    }
    return -1;
}

}  // namespace

std::string DecodeHDMIInputControl(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    lines.Add("HDMI In EDID Write-Enable: ", RegPick(RegBit(value, 0), "Enabled", "Disabled"));
    lines.Add("HDMI Force Output Params: ", SetText(value, 1));
    lines.Add("HDMI In Audio Chan Select: ",
              HXR5AudioChannelPairToString(HXR5AudioChannelPair(RegBits(value, 2, 3)), true));
    lines.Add("hdmi_rx_8ch_src_off: ", YesNo(value, 4));
    lines.Add("Swap HDMI In Audio Ch. 3/4: ", YesNo(value, 5));
    lines.Add("Swap HDMI Out Audio Ch. 3/4: ", YesNo(value, 6));
    lines.Add("HDMI Prefer 420: ", SetText(value, 7));
    lines.Add("hdmi_rx_spdif_err: ", SetText(value, 8));
    lines.Add("hdmi_rx_afifo_under: ", SetText(value, 9));
    lines.Add("hdmi_rx_afifo_empty: ", SetText(value, 10));
    lines.Add("H polarity: ", RegPick(RegBit(value, 16), "Inverted", "Normal"));
    lines.Add("V polarity: ", RegPick(RegBit(value, 17), "Inverted", "Normal"));
    lines.Add("F polarity: ", RegPick(RegBit(value, 18), "Inverted", "Normal"));
    lines.Add("DE polarity: ", RegPick(RegBit(value, 19), "Inverted", "Normal"));
    // The selector is shown both ways: 0x00500000 prints "5 (0x0005)".
    lines.Add("Tx Src Sel: ", NumberAndHex(RegBits(value, 20, 23)));
    lines.Add("Tx Center Cut: ", SetText(value, 24));
    lines.Add("Tx 12 bit: ", SetText(value, 26));
    lines.Add("RGB Input Gamut: ", RegPick(RegBit(value, 28), "Full Range", "Narrow Range (SMPTE)"));
    lines.Add("Tx_ch12_sel: ", NumberAndHex(RegBits(value, 29, 30)));
    lines.Add("Input AVI Gamut: ", RegPick(RegBit(value, 31), "Full Range", "Narrow Range (SMPTE)"));
    lines.Add("EDID: ", SetText(value, 31));
    return lines.Text();
}

std::string DecodeHDMIInputStatus(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    // From HDMI version 2 on the index has six bits, more than the table holds.
    const uint32_t standard = HXR5DeviceVersionHDMI(deviceID) >= 2 ? RegBits(value, 4, 9) : RegBits(value, 24, 26);
    const uint32_t rate = RegBits(value, 28, 31);
    RegisterTextLines lines;
    lines.Add("HDMI Input: ", RegPick(RegBit(value, 0), "Locked", "Unlocked"));
    lines.Add("HDMI Input: ", RegPick(RegBit(value, 1), "Stable", "Unstable"));
    lines.Add("Color Mode: ", RegPick(RegBit(value, 2), "RGB", "YCbCr"));
    lines.Add("Bitdepth: ", RegPick(RegBit(value, 3), "10-bit", "8-bit"));
    // A set bit means 2 channels here, while in the output control register a set bit means 8.
    lines.Add("Audio Channels: ", RegPick(RegBit(value, 12), "2", "8"));
    lines.Add("Scan Mode: ", RegPick(RegBit(value, 13), "Progressive", "Interlaced"));
    lines.Add("Standard: ", RegPick(RegBit(value, 14), "SD", "HD"));
    lines.Add("Video Standard: ", Entry(kInputStandards, standard));
    lines.Add("Protocol: ", RegPick(RegBit(value, 27), "DVI", "HDMI"));
    // The range test keeps the null entries above 10 from being used and reports code 0 as invalid
    // too, where the output decoder prints an empty rate.
    lines.Add("Video Rate : ", rate >= 1 && rate <= 10 ? kRates[rate] : "invalid");
    return lines.Text();
}

std::string DecodeHDMIOutputControl(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    const uint32_t version = HXR5DeviceVersionHDMI(deviceID);
    const uint32_t standard = RegBits(value, 0, 3);
    // Version 0 has no table and leaves the name empty; versions from 2 up share the second table.
    const std::string text = version == 0   ? ""
                             : version == 1 ? Entry(kOutputStandardsV1, standard)
                                            : Entry(kOutputStandardsV2, standard);
    const std::string compact = HXR5StandardToString(HXR5Standard(standard), true);
    RegisterTextLines lines;
    // The general name of the standard is added in brackets only when it differs from the table's
    // name. Code 4 is "1080p" in both, so it is printed once.
    lines.Add("Video Standard: ", text == compact ? text : text + " (" + compact + ")");
    lines.Add("Color Mode: ", RegPick(RegBit(value, 8), "RGB", "YCbCr"));
    lines.Add("Video Rate: ", Entry(kRates, RegBits(value, 9, 12)));
    lines.Add("Scan Mode: ", RegPick(RegBit(value, 13), "Progressive", "Interlaced"));
    lines.Add("Bit Depth: ", RegPick(RegBit(value, 14), "10-bit", "8-bit"));
    lines.Add("Output Color Sampling: ", RegPick(RegBit(value, 15), "4:4:4", "4:2:2"));
    lines.Add("Output Bit Depth: ", kBitDepths[RegBits(value, 20, 21)]);
    lines.Add("Src Color Sampling: ", kSampling[RegBits(value, 18, 19)]);
    lines.Add("Src Bits Per Component: ", kBitDepths[RegBits(value, 16, 17)]);
    lines.Add("Output Range: ", RegPick(RegBit(value, 28), "Full", "SMPTE"));
    lines.Add("Audio Channels: ", RegPick(RegBit(value, 29), "8", "2"));
    lines.Add("Output: ", RegPick(RegBit(value, 30), "DVI", "HDMI"));
    // Loopback needs both an HDMI input and an HDMI output, so other devices get twelve lines
    // instead of thirteen.
    if (HXR5DeviceCountHDMIInputs(deviceID) != 0 && HXR5DeviceCountHDMIOutputs(deviceID) != 0)
        lines.Add("Audio Loopback: ", RegPick(RegBit(value, 31), "On", "Off"));
    return lines.Text();
}

std::string DecodeHDMIOutHDRControl(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    if (!HXR5DeviceFeatureHDMIHDROut(deviceID))
        return std::string();
    const uint32_t eotf = RegBits(value, 16, 23);
    const uint32_t descriptor = RegBits(value, 24, 31);
    RegisterTextLines lines;
    lines.Add("HDMI Out Dolby Vision Enabled: ", YesNo(value, 6));
    lines.Add("HDMI HDR Out Enabled: ", YesNo(value, 7));
    lines.Add("Constant Luminance: ", YesNo(value, 0));
    // The code has eight bits and the table only four entries, so the index is capped at 3.
    lines.Add("EOTF: ", kEOTFs[eotf < 3 ? eotf : 3]);
    lines.Add("Static MetaData Desc ID: ", HexText(descriptor, 2) + " (" + std::to_string(descriptor) + ")");
    return lines.Text();
}

// Places 0 to 3 hold chromaticity pairs with X in the low half and Y in the high half: 0x0BB81D4C
// gives X = 7500 * 0.00002 = 0.15 and Y = 3000 * 0.00002 = 0.06. Place 4 holds the luminance
// limits and place 5 the light levels. A register outside the runs has place -1, matches no branch
// and adds no lines.
std::string DecodeHDMIOutHDRPrimary(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID) {
    if (!HXR5DeviceFeatureHDMIHDROut(deviceID))
        return std::string();
    const int place = HDRPlace(regNum);
    const uint32_t low = RegBits(value, 0, 15);
    const uint32_t high = RegBits(value, 16, 31);
    RegisterTextLines lines;
    if (place >= 0 && place <= 3) {
        lines.Add("X: ", Chromaticity(low));
        lines.Add("Y: ", Chromaticity(high));
    } else if (place == 4) {
        // The minimum sits in the high half and the maximum in the low half, although the minimum
        // is printed first.
        lines.Add("Min: ", HDRNumber(high * 0.00001));
        lines.Add("Max: ", HDRNumber(low));
    } else if (place == 5) {
        lines.Add("Max Content Light Level: ", HDRNumber(low));
        lines.Add("Max Frame Light Level: ", HDRNumber(high));
    }
    return lines.Text();
}
