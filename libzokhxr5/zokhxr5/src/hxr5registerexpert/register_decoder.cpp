/*
 * Turns a decoder ID into a decoder object or its name by indexing two parallel tables. Both
 * tables expand the same HXR5_REGISTER_DECODERS list after one entry for the base decoder, so an
 * ID means the same position in each. The objects are thin wrappers that forward to the family
 * functions and hold no changing state.
 */
#include "register_decoder.h"

#include <iterator>

#include "register_decoders_anc.h"
#include "register_decoders_audio.h"
#include "register_decoders_board.h"
#include "register_decoders_channel.h"
#include "register_decoders_color.h"
#include "register_decoders_crosspoint.h"
#include "register_decoders_global.h"
#include "register_decoders_hdmi.h"
#include "register_decoders_mixer.h"
#include "register_decoders_status.h"
#include "register_decoders_timing.h"
#include "register_decoders_virtual.h"
#include "register_decoders_vpid.h"

namespace {

// Each function in the list must have exactly this signature, or its table entry does not compile.
typedef std::string (*DecodeFunction)(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID);

// A decoder that calls one of the family functions; null calls nothing.
struct FunctionDecoder final : RegisterDecoder {
    constexpr explicit FunctionDecoder(DecodeFunction function) : mFunction(function) {}
    std::string operator()(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID) const override {
        return mFunction ? mFunction(regNum, value, deviceID) : std::string();
    }
    DecodeFunction mFunction;
};

#define HXR5_DECODER_ENTRY(name) FunctionDecoder(&name),
// Initialized at compile time, so start-up code in other source files can already use the
// decoders.
constinit const FunctionDecoder kDecoders[] = {FunctionDecoder(nullptr), HXR5_REGISTER_DECODERS(HXR5_DECODER_ENTRY)};
#undef HXR5_DECODER_ENTRY
static_assert(std::size(kDecoders) == static_cast<size_t>(RegisterDecoderID::Count));
// A decoder added to the list needs this number raised too.
static_assert(std::size(kDecoders) == 90, "the base decoder and the 89 decoders of the register tables");

#define HXR5_DECODER_NAME(name) #name,
constexpr const char* kDecoderNames[] = {"Decoder", HXR5_REGISTER_DECODERS(HXR5_DECODER_NAME)};
#undef HXR5_DECODER_NAME

}  // namespace

std::string RegisterDecoder::operator()(uint32_t, uint32_t, HXR5DeviceID) const { return std::string(); }

const RegisterDecoder& RegisterDecoderFor(RegisterDecoderID id) {
    const size_t index = static_cast<size_t>(id);
    // An ID beyond the table gets the base decoder, so the reference is valid for any ID.
    return index < std::size(kDecoders) ? kDecoders[index] : kDecoders[0];
}

const char* RegisterDecoderName(RegisterDecoderID id) {
    const size_t index = static_cast<size_t>(id);
    return index < std::size(kDecoderNames) ? kDecoderNames[index] : "";
}
