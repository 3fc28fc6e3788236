/*
 * Decodes an HDMI output status register into separate fields and prints them as text. Decoding
 * starts from the constructor's defaults, and the frame rate field decides whether the rest of the
 * register is read at all. Printing relies on those defaults, since most fields are written out
 * for a disabled output too.
 */
#include "hxr5_hdmi_output_status.h"

namespace {

// The count must stay below 32 for the shift to be defined. Bits(0x1231, 8, 4) is 0x12 & 0xF = 2.
uint32_t Bits(uint32_t value, int first, int count) { return (value >> first) & ((1u << count) - 1); }

}  // namespace

HXR5HDMIOutputStatus::HXR5HDMIOutputStatus()
    : fEnabled(false),
      fIs420(false),
      fColorSpace(HXR5HDMIColorSpace(3)),
      fRGBRange(HXR5HDMIRange(2)),
      fProtocol(HXR5HDMIProtocol(2)),
      fVideoStandard(HXR5_STANDARD_INVALID),
      fVideoRate(HXR5_FRAMERATE_UNKNOWN),
      fVideoBitDepth(HXR5HDMIBitDepth(3)),
      fAudioFormat(HXR5AudioFormat(2)),
      fAudioRate(HXR5_AUDIO_RATE_INVALID),
      fAudioChannels(HXR5HDMIAudioChannels(2)) {}

// Returns true on both paths, so the result does not tell whether the output is on; fEnabled does.
bool HXR5HDMIOutputStatus::SetFromRegValue(uint32_t value) {
    *this = HXR5HDMIOutputStatus();
    fVideoRate = HXR5FrameRate(Bits(value, 4, 4));
    if (fVideoRate == HXR5_FRAMERATE_UNKNOWN)
        return true;
    fEnabled = true;
    fVideoStandard = HXR5Standard(Bits(value, 0, 4));
    fVideoBitDepth = HXR5HDMIBitDepth(Bits(value, 8, 4));
    fColorSpace = Bits(value, 12, 1) ? HXR5_HDMIColorSpaceRGB : HXR5_HDMIColorSpaceYCbCr;
    fRGBRange = HXR5HDMIRange(Bits(value, 13, 1));
    fIs420 = Bits(value, 14, 1) != 0;
    fProtocol = HXR5HDMIProtocol(Bits(value, 15, 1));
    fAudioFormat = HXR5AudioFormat(Bits(value, 16, 4));
    fAudioRate = HXR5AudioRate(Bits(value, 20, 4));
    fAudioChannels = HXR5HDMIAudioChannels(Bits(value, 24, 4));
    return true;
}

std::ostream& operator<<(std::ostream& out, const HXR5HDMIOutputStatus& status) {
    out << "Enabled: " << (status.fEnabled ? "Y" : "N");
    if (status.fEnabled) {
        out << std::endl
            << "Is 4:2:0: " << (status.fIs420 ? "Y" : "N") << std::endl
            << "Color Space: " << HXR5HDMIColorSpaceToString(status.fColorSpace, true) << std::endl;
        // The range is printed for RGB alone, although it is decoded for either color space.
        if (status.fColorSpace == HXR5_HDMIColorSpaceRGB)
            out << "RGB Range: " << HXR5HDMIRangeToString(status.fRGBRange, true) << std::endl;
    } else {
        // Ends the "Enabled" line; the enabled branch does this with its own first line break.
        out << std::endl;
    }
    // These lines appear for a disabled output as well and then show the defaults. The last one
    // has no line break, which is left to the caller.
    out << "Protocol: " << HXR5HDMIProtocolToString(status.fProtocol, true) << std::endl
        << "Video Standard: " << HXR5StandardToString(status.fVideoStandard, true) << std::endl
        << "Frame Rate: " << HXR5FrameRateToString(status.fVideoRate, true) << std::endl
        << "Bit Depth: " << HXR5HDMIBitDepthToString(status.fVideoBitDepth, true) << std::endl
        << "Audio Format: " << HXR5AudioFormatToString(status.fAudioFormat, true) << std::endl
        << "Audio Rate: " << HXR5AudioRateToString(status.fAudioRate, true) << std::endl
        << "Audio Channels: " << HXR5HDMIAudioChannelsToString(status.fAudioChannels, true);
    return out;
}
