// CHXR5CardVideo: the video formats the card measures on its SDI, HDMI, analog
// and reference inputs, from the input status registers and, on SDI, the
// payload identifier; the single status fields; the input-select settings
// the driver keeps.
#include <array>

#include "chxr5_card_video.h"
#include "chxr5_vpid.h"
#include "hxr5_input_video_format.h"
#include "hxr5_routing_helpers.h"
#include "hxr5_video_conversions.h"

namespace {

// The measured fields of SDI input 1..8: the pair's register, and the first
// input's (even index) or the second's bit positions.
constexpr std::array<uint32_t, 4> kInputStatusRegisters = {kRegInputStatus, kRegInputStatus2, kRegInput56Status,
                                                           kRegInput78Status};
// Rate and raster code are four bits each, with three bits together and the fourth near the top of
// the register. The members give the position of each part.
struct HXR5InputStatusBits {
    uint32_t rateShift, rateBit3, rasterShift, rasterBit3, progressive;
};
// The first row is for even input indexes: rate in bits 0 to 2 and 28, raster code in bits 4 to 6
// and 30, progressive in bit 7. The second row is for odd ones.
constexpr std::array<HXR5InputStatusBits, 2> kInputStatusBits = {{{0, 28, 4, 30, 7}, {8, 29, 12, 31, 15}}};

// Bits of the SDI input's byte in the input 3G status registers.
constexpr uint32_t k3GBit = 0;
constexpr uint32_t k3GLevelBBit = 1;
constexpr uint32_t k6GBit = 6;
constexpr uint32_t k12GBit = 7;

// A split field reads at most 15, so 20 cannot be mistaken for a measured code.
constexpr uint32_t kRasterCodeInvalid = 20;

}  // namespace

// This setting and the input select below are only stored and returned here; none of the detection
// methods reads them.
bool CHXR5CardVideo::SetSecondaryFormatSelect(uint32_t value) {
    return WriteRegister(kVRegSecondaryFormatSelect, value);
}
bool CHXR5CardVideo::GetSecondaryFormatSelect(uint32_t& value) {
    return ReadField(kVRegSecondaryFormatSelect, 0xFFFFFFFF, 0, value);
}
bool CHXR5CardVideo::SetInputSelect(uint32_t value) { return WriteRegister(kVRegInputSelect, value); }
bool CHXR5CardVideo::GetInputSelect(uint32_t& value) { return ReadField(kVRegInputSelect, 0xFFFFFFFF, 0, value); }

// Turns a source into a zero-based input by subtracting the first source of its group, which needs
// each group's values to be consecutive. Only SDI uses psf. Format 0 means that no format was
// found, here and in the methods below.
HXR5VideoFormat CHXR5CardVideo::GetInputVideoFormat(HXR5InputSource source, bool psf) {
    if (source == HXR5_INPUTSOURCE_ANALOG1)
        return GetAnalogInputVideoFormat();
    if (source >= HXR5_INPUTSOURCE_HDMI1 && source <= HXR5_INPUTSOURCE_HDMI4)
        return GetHDMIInputVideoFormat(source - HXR5_INPUTSOURCE_HDMI1);
    if (source >= HXR5_INPUTSOURCE_SDI1 && source <= HXR5_INPUTSOURCE_SDI8)
        return GetSDIInputVideoFormat(source - HXR5_INPUTSOURCE_SDI1, psf);
    return HXR5VideoFormat(0);
}

// A field split into three low bits and a fourth elsewhere.
bool CHXR5CardVideo::ReadSplitField(uint32_t registerNumber, uint32_t lowShift, uint32_t bit3, uint32_t& value) {
    // Low bits 5 with the fourth bit set give 13. The value is stored only when both reads
    // succeed.
    uint32_t low = 0, high = 0;
    if (!ReadField(registerNumber, 0x7u << lowShift, lowShift, low) ||
        !ReadField(registerNumber, 1u << bit3, bit3, high))
        return false;
    value = high * 8 + low;
    return true;
}

uint32_t CHXR5CardVideo::GetSDIInputFrameRate(uint32_t input) {
    // Must come before the table lookups: input / 2 indexes an array of four registers.
    if (IsInvalidChannel(input))
        return HXR5_FRAMERATE_UNKNOWN;
    const HXR5InputStatusBits& bits = kInputStatusBits[input % 2];
    uint32_t rate = 0;
    // Input 5, counted from zero, uses register entry 2 and the second row of bit positions.
    if (!ReadSplitField(kInputStatusRegisters[input / 2], bits.rateShift, bits.rateBit3, rate))
        return HXR5_FRAMERATE_UNKNOWN;
    // The four-bit read ends at 15, so in practice 0 is the code that becomes unknown here.
    return rate >= 1 && rate <= 18 ? rate : HXR5_FRAMERATE_UNKNOWN;
}

uint32_t CHXR5CardVideo::GetSDIInputRasterCode(uint32_t input) {
    if (IsInvalidChannel(input))
        return kRasterCodeInvalid;
    const HXR5InputStatusBits& bits = kInputStatusBits[input % 2];
    uint32_t code = 0;
    if (!ReadSplitField(kInputStatusRegisters[input / 2], bits.rasterShift, bits.rasterBit3, code))
        return kRasterCodeInvalid;
    return code < kRasterCodeInvalid ? code : kRasterCodeInvalid;
}

bool CHXR5CardVideo::GetSDIInputProgressive(uint32_t input) {
    if (IsInvalidChannel(input))
        return false;
    const uint32_t bit = kInputStatusBits[input % 2].progressive;
    bool progressive = false;
    // A failed read counts as not progressive.
    return ReadFlag(kInputStatusRegisters[input / 2], 1u << bit, bit, progressive) && progressive;
}

// An invalid input or field leaves the flag as it was, and a failed read sets it to false. Callers
// that ignore the result therefore start their flag at false.
bool CHXR5CardVideo::ReadSDIInput3GStatusBit(bool& on, uint32_t input, uint32_t bit) {
    HXR5RegisterField field{};
    if (IsInvalidChannel(input) || !SDIInput3GStatusBit(input, bit, field))
        return false;
    uint32_t word = 0;
    const bool ok = ReadRegister(field.registerNumber, word, field.mask, field.shift);
    on = ok && word != 0;
    return ok;
}

bool CHXR5CardVideo::GetSDIInputIs3G(bool& on, uint32_t input) { return ReadSDIInput3GStatusBit(on, input, k3GBit); }
bool CHXR5CardVideo::GetSDIInputIs3GLevelB(bool& on, uint32_t input) {
    return ReadSDIInput3GStatusBit(on, input, k3GLevelBBit);
}
bool CHXR5CardVideo::GetSDIInputIs6G(bool& on, uint32_t input) { return ReadSDIInput3GStatusBit(on, input, k6GBit); }
bool CHXR5CardVideo::GetSDIInputIs12G(bool& on, uint32_t input) { return ReadSDIInput3GStatusBit(on, input, k12GBit); }

// Prefers the payload identifier and falls back on the measured status fields. The widgets on the
// channel decide which path applies: plain SDI builds the format from the fields, while 3G and 12G
// inputs take it from a valid identifier.
HXR5VideoFormat CHXR5CardVideo::GetSDIInputVideoFormat(uint32_t input, bool psf) {
    if (IsInvalidChannel(input))
        return HXR5VideoFormat(0);
    uint32_t vpidA = 0, vpidB = 0;
    // A failed read clears the word, so a partly read identifier is not used.
    if (IsSDIInVPIDLinkAValid(input) && !ReadSDIInVPID(input, vpidA, vpidB))
        vpidA = 0;
    const CHXR5VPID vpid(vpidA);
    // Only version 1 identifiers count. With any other, the progressive flag comes from the status
    // register and psf from the caller.
    const bool vpidValid = vpid.GetVersion() == 1;

    const HXR5FrameRate rate = HXR5FrameRate(GetSDIInputFrameRate(input));
    const uint32_t code = GetSDIInputRasterCode(input);
    bool progressive = false;
    bool picturePsf = psf;
    if (vpidValid) {
        progressive = vpid.GetProgressiveTransport();
        picturePsf = vpid.GetProgressivePicture();
    } else {
        progressive = GetSDIInputProgressive(input);
    }
    // Applies to a valid identifier too: without a measured rate no format is reported.
    if (rate == HXR5_FRAMERATE_UNKNOWN)
        return HXR5VideoFormat(0);

    const std::set<uint32_t> widgets = GetSupportedItems(kHXR5ItemWidgets);
    // Two steps: find the widget of this type for the channel, then check that this card really
    // has it.
    auto hasWidget = [&](HXR5WidgetType type) {
        const HXR5WidgetID widget = GetWidgetOfTypeOnChannel(type, HXR5Channel(input));
        return widget != HXR5_WIDGET_INVALID && widgets.count(widget) != 0;
    };
    const bool sdiIn = hasWidget(HXR5_WgtType_SDIIn);
    const bool sdi3GIn = hasWidget(HXR5_WgtType_3GSDIIn);
    const bool sdi12GIn = hasWidget(HXR5_WgtType_12GSDIIn);

    // On this path the identifier supplies only the progressive and psf flags, not the format
    // itself.
    if (!sdi3GIn && !sdi12GIn) {
        if (!sdiIn)
            return HXR5VideoFormat(0);
        bool is3G = false;
        const HXR5DeviceID device = GetDeviceID();
        // Only these two devices ask for the 3G flag here; for others it stays false.
        if (device == DEVICE_ID_TIBUWQI || device == DEVICE_ID_TIBUWQIDVI)
            GetSDIInputIs3G(is3G, 0);
        return HXR5VideoFormatFromInputFields(rate, code, progressive, is3G, picturePsf);
    }

    bool is3G = false;
    GetSDIInputIs3G(is3G, input);
    HXR5VideoFormat format = HXR5VideoFormat(0);
    if (vpidValid) {
        format = vpid.GetVideoFormat();
        // The identifier may be valid and still name no known format. The fallback then uses the
        // measured progressive bit and the caller's psf, not the identifier's flags.
        if (format == 0)
            format = HXR5VideoFormatFromInputFields(rate, code, GetSDIInputProgressive(input), is3G, psf);
    } else {
        format = HXR5VideoFormatFromInputFields(rate, code, progressive, is3G, picturePsf);
    }

    // The measured fields alone do not say that the link is 6G or 12G, so the format found from
    // them is enlarged when either flag is set. A format taken with a valid identifier is left as
    // it is.
    if (sdi12GIn && format != 0 && !vpidValid) {
        bool sixG = false, twelveG = false;
        GetSDIInputIs6G(sixG, input);
        GetSDIInputIs12G(twelveG, input);
        if (sixG || twelveG)
            format = HXR5GetQuadSizedVideoFormat(format, !IsSupported(kFeatureChannelTsiMode));
        if (vpid.Is4320DualOrQuadLink())
            format = HXR5GetQuadSizedVideoFormat(format, true);
    }
    return format;
}

HXR5VideoFormat CHXR5CardVideo::GetHDMIInputVideoFormat(uint32_t input) {
    uint32_t status = 0;
    // Bit 0 must be set for the rest of the word to be used.
    if (!ReadHDMIInputRegister(status, input, false) || (status & 1) == 0)
        return HXR5VideoFormat(0);
    const uint32_t version = GetNumSupported(kVersionHDMI);
    // The top four bits are the rate in every HDMI version; the place of the standard differs
    // between version 1 and the later ones.
    const HXR5FrameRate rate = HXR5FrameRate(status >> 28);
    if (version == 1) {
        const uint32_t code = (status >> 24) & 0x7;
        // This code gives format 25 whatever the rate says.
        if (code == 5)
            return HXR5VideoFormat(25);
        return HXR5VideoFormatFromInputStatus(rate, HXR5Standard(code), false, 0, false, true);
    }
    if (version >= 2) {
        // Six bits from bit 4 upwards, where version 1 has three bits from bit 24. Standards 6 and
        // 7 also need raster 8 passed on; the others pass 0.
        const uint32_t standard = (status >> 4) & 0x3F;
        const uint32_t raster = standard == 6 || standard == 7 ? 8 : 0;
        return HXR5VideoFormatFromInputStatus(rate, HXR5Standard(standard), false, raster, false, version != 5);
    }
    // Reached when the card reports HDMI version 0.
    return HXR5VideoFormat(0);
}

// The word is laid out like that of HDMI version 1: presence in bit 0, standard in bits 24 to 26,
// rate in bits 28 to 31.
HXR5VideoFormat CHXR5CardVideo::GetAnalogInputVideoFormat() {
    uint32_t status = 0;
    if (!ReadField(kRegAnalogInputStatus, 0xFFFFFFFF, 0, status) || (status & 1) == 0)
        return HXR5VideoFormat(0);
    return HXR5VideoFormatFromInputStatus(HXR5FrameRate(status >> 28), HXR5Standard((status >> 24) & 0x7), false, 0,
                                          false, true);
}

// Uses the same register as the analog input above but its own presence bit, 16.
HXR5VideoFormat CHXR5CardVideo::GetAnalogCompositeInputVideoFormat() {
    uint32_t status = 0;
    if (!ReadField(kRegAnalogInputStatus, 0xFFFFFFFF, 0, status) || (status & (1u << 16)) == 0)
        return HXR5VideoFormat(0);
    // Bits 18 and 15 must agree: both set give format 33, both clear give 32, and a mixed pair
    // gives 0.
    const bool is625 = (status & (1u << 18)) != 0;
    const bool bit15 = (status & (1u << 15)) != 0;
    if (is625)
        return HXR5VideoFormat(bit15 ? 33 : 0);
    return HXR5VideoFormat(bit15 ? 0 : 32);
}

// The reference shares the register of SDI inputs 1 and 2. Its rate, raster and progressive fields
// fill bits 16 to 23, between the low parts of those inputs and their fourth bits from 28 up.
HXR5VideoFormat CHXR5CardVideo::GetReferenceVideoFormat() {
    uint32_t status = 0;
    if (!ReadField(kRegInputStatus, 0xFFFFFFFF, 0, status))
        return HXR5VideoFormat(0);
    const uint32_t raster = (status >> 20) & 0x7;
    const bool progressive = (status >> 23) & 1;
    // There is no presence bit to test here, so apart from a failed read the result depends on
    // what the fields convert to.
    return HXR5VideoFormatFromInputStatus(HXR5FrameRate((status >> 16) & 0xF),
                                          HXR5InputStatusToStandard(raster, progressive), false, raster, false, true);
}
