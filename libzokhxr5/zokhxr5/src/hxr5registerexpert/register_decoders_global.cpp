/*
 * Turns the global control registers into labelled lines, one setting per line, from the register
 * value alone. Each decoder fills its own RegisterTextLines in a fixed order and returns the
 * joined text, so nothing is shared between calls. The main register and the per-channel registers
 * keep rate, geometry and standard in the same bits and share one helper for them, which differs
 * only in short or long names. The line order does not always follow the bit order, and callers
 * that pick a line by its position depend on it.
 */
#include "register_decoders_global.h"

#include "hxr5_channel_types.h"
#include "hxr5_video_types.h"
#include "register_text.h"

#include <iterator>

namespace {

// The frame rate of a global control register: bits 0-2 and bit 22 as bit 3.
HXR5FrameRate FrameRateCode(uint32_t value) {
    // The rate code is split, with its top bit far from the others: 0x00400001 has 1 in bits 0-2
    // and bit 22 set, giving 1 | 8 = 9. Leaving out bit 22 would turn codes 8 to 15 into 0 to 7.
    return HXR5FrameRate(RegBits(value, 0, 2) | (RegBit(value, 22) ? 8u : 0u));
}

// The three video lines shared by the global control registers, short or long form.
void AddVideoLines(RegisterTextLines& lines, uint32_t value, bool shortForm) {
    lines.Add("Frame Rate: ", HXR5FrameRateToString(FrameRateCode(value), shortForm));
    // For 0x00000E12 the three fields are rate 2, geometry 2 (bits 3-6) and standard 4 (bits 7-9).
    lines.Add("Frame Geometry: ", HXR5FrameGeometryToString(HXR5FrameGeometry(RegBits(value, 3, 6)), shortForm));
    lines.Add("Standard: ", HXR5StandardToString(HXR5Standard(RegBits(value, 7, 9)), shortForm));
}

}  // namespace

// Prints ten lines whatever the value. The short names are used here, unlike in the per-channel
// decoder.
std::string DecodeGlobalControlReg(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    AddVideoLines(lines, value, true);
    lines.Add("Reference Source: ", HXR5ReferenceSourceToString(HXR5ReferenceSource(RegBits(value, 10, 12)), true));
    lines.Add("Ch 2 link B 1080p 50/60: ", RegPick(RegBit(value, 15), "On", "Off"));
    std::string leds;
    // The LED in bit 16 comes first, so the picture runs from low bit to high: 0x00040000 sets bit
    // 18 and prints "..*.".
    for (unsigned bit = 16; bit <= 19; ++bit)
        leds += RegBit(value, bit) ? '*' : '.';
    lines.Add("LEDs ", leds);
    lines.Add("Register Clocking: ", HXR5RegWriteModeToString(HXR5RegWriteMode(RegBits(value, 20, 21)), true));
    lines.Add("Ch 1 RP-188 output: ", RegPick(RegBit(value, 28), "Enabled", "Disabled"));
    lines.Add("Ch 2 RP-188 output: ", RegPick(RegBit(value, 29), "Enabled", "Disabled"));
    // The explicit std::string starts the concatenation, as a literal and a character pointer
    // cannot be added. Bit 31 picks the channel and bit 30 the bank, so 0xC0000000 reads "Channel:
    // 2 Bank 1".
    lines.Add("Color Correction: ", std::string("Channel: ") + RegPick(RegBit(value, 31), "2", "1") + " Bank " +
                                        RegPick(RegBit(value, 30), "1", "0"));
    return lines.Text();
}

// Prints 30 lines for any value: 7 single flags, 8 audio, 6 RP188, 3 Link-B, 4 2SI and 2 delay
// lines. An entry added to a mask table shifts every line after it.
std::string DecodeGlobalControl2(uint32_t, uint32_t value, HXR5DeviceID) {
    static constexpr uint32_t kAudioMasks[] = {0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x400, 0x800};
    // The masks are in channel order, not bit order: channels 3 to 6 use bits 28 to 31, while 7
    // and 8 use bits 26 and 27.
    static constexpr uint32_t kRP188Masks[] = {0x10000000, 0x20000000, 0x40000000, 0x80000000, 0x4000000, 0x8000000};
    // Read with the same index as the masks, so both tables must keep the same length and order.
    // The Link-B pair of tables follows the same rule.
    static constexpr uint32_t kRP188Channels[] = {3, 4, 5, 6, 7, 8};
    static constexpr uint32_t kLinkBMasks[] = {0x2000, 0x4000, 0x8000};
    static constexpr uint32_t kLinkBChannels[] = {4, 6, 8};
    static constexpr uint32_t k2SIMasks[] = {0x100000, 0x200000, 0x400000, 0x800000};

    RegisterTextLines lines;
    lines.Add("Reference source bit 4: ", RegPick(RegBit(value, 0), "Set", "Not Set"));
    lines.Add("Quad Mode Channel 1-4: ", RegPick(RegBit(value, 3), "Set", "Not Set"));
    lines.Add("Quad Mode Channel 5-8: ", RegPick(RegBit(value, 12), "Set", "Not Set"));
    lines.Add("Independent Channel Mode: ", RegPick(RegBit(value, 16), "Set", "Not Set"));
    lines.Add("2MB Frame Support: ", RegPick(RegBit(value, 17), "Supported", "Unsupported"));
    lines.Add("Audio Mixer: ", RegPick(RegBit(value, 18), "Present", "Not Present"));
    lines.Add("Is BRYIV Product: ", RegPick(RegBit(value, 19), "Y", "N"));
    for (size_t i = 0; i < std::size(kAudioMasks); ++i)
        lines.Add("Audio " + std::to_string(i + 1) + " Play/Capture Mode: ",
                  RegPick((value & kAudioMasks[i]) != 0, "On", "Off"));
    for (size_t i = 0; i < std::size(kRP188Masks); ++i)
        lines.Add("Ch " + std::to_string(kRP188Channels[i]) + " RP188 Output: ",
                  RegPick((value & kRP188Masks[i]) != 0, "Enabled", "Disabled"));
    for (size_t i = 0; i < std::size(kLinkBMasks); ++i)
        lines.Add("Ch " + std::to_string(kLinkBChannels[i]) + " 1080p50/p60 Link-B Mode: ",
                  RegPick((value & kLinkBMasks[i]) != 0, "Enabled", "Disabled"));
    // Each mask covers a pair of channels: index 0 is labelled 1/2 and index 3 is labelled 7/8.
    for (size_t i = 0; i < std::size(k2SIMasks); ++i)
        lines.Add("Ch " + std::to_string(2 * i + 1) + "/" + std::to_string(2 * i + 2) + " 2SI Mode: ",
                  RegPick((value & k2SIMasks[i]) != 0, "Enabled", "Disabled"));
    lines.Add("2SI Min Align Delay 1-4: ", RegPick(RegBit(value, 24), "Enabled", "Disabled"));
    lines.Add("2SI Min Align Delay 5-8: ", RegPick(RegBit(value, 25), "Enabled", "Disabled"));
    return lines.Text();
}

std::string DecodeGlobalControl3(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    lines.Add("Bidirectional analog audio 1-4: ", RegPick(RegBit(value, 0), "Receive", "Transmit"));
    lines.Add("Bidirectional analog audio 5-8: ", RegPick(RegBit(value, 1), "Receive", "Transmit"));
    lines.Add("VU Meter Audio Select: ", RegPick(RegBit(value, 5), "AudMixer", "AudSys1"));
    lines.Add("Quad Quad Mode FrameStores 1-2: ", RegPick(RegBit(value, 2), "Enabled", "Disabled"));
    lines.Add("Quad Quad Mode FrameStores 3-4: ", RegPick(RegBit(value, 3), "Enabled", "Disabled"));
    lines.Add("Quad Quad Squares Mode 1-4: ", RegPick(RegBit(value, 4), "Enabled", "Disabled"));
    lines.Add("Frame Pulse Enable: ", RegPick(RegBit(value, 6), "Enabled", "Disabled"));
    // The source is printed only while the frame pulse is enabled, so the text has seven or eight
    // lines. With 0x00000540 bit 6 is set and bits 8-11 give 5.
    if (RegBit(value, 6))
        lines.Add("Frame Pulse Ref Src: ", RegBits(value, 8, 11));
    return lines.Text();
}

std::string DecodeGlobalControlChanReg(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    // The long form prints the full enumerator names, such as HXR5_FRAMERATE_4800 for code 9.
    AddVideoLines(lines, value, false);
    return lines.Text();
}

// Reads bits 4 to 10 as seven independent flags; the other bits have no effect on the text.
std::string DecodeFS1RefSelectReg(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    lines.Add("BNC Select(Wqi): ", RegPick(RegBit(value, 4), "LTCIn1", "Ref"));
    lines.Add("Ref BNC (Maglen): ", RegPick(RegBit(value, 5), "Enabled", "Disabled"));
    lines.Add("LTC Present (also Reg 21): ", RegPick(RegBit(value, 6), "Y", "N"));
    lines.Add("LTC Emb Out Enable: ", RegPick(RegBit(value, 7), "Y", "N"));
    lines.Add("LTC Emb In Enable: ", RegPick(RegBit(value, 8), "Y", "N"));
    lines.Add("LTC Emb In Received: ", RegPick(RegBit(value, 9), "Y", "N"));
    lines.Add("LTC BNC Out Source: ", RegPick(RegBit(value, 10), "E-E", "Reg112/113"));
    return lines.Text();
}
