/*
 * Turns class IDs into names and channel numbers into class IDs; the names are built from the same
 * list as the enumeration, so their positions agree.
 */
#include "register_class.h"

#include <array>

const std::string& RegisterClassName(RegisterClassID id) {
#define HXR5_REGISTER_CLASS_NAME(name) "kRegClass_" #name,
    static const std::array<std::string, static_cast<size_t>(RegisterClassID::Count)> names = {
        "", HXR5_REGISTER_CLASSES(HXR5_REGISTER_CLASS_NAME)};
#undef HXR5_REGISTER_CLASS_NAME
    const size_t index = static_cast<size_t>(id);
    return index < names.size() ? names[index] : names[0];
}

RegisterClassID RegisterChannelClass(uint32_t channel) {
    if (channel < 1 || channel > 8)
        return RegisterClassID::None;
    // Relies on the eight channel classes standing in order: channel 3 gives Channel1 + 2, which
    // is Channel3.
    return static_cast<RegisterClassID>(static_cast<uint32_t>(RegisterClassID::Channel1) + channel - 1);
}
