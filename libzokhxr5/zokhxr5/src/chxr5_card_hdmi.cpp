// CHXR5Card: the HDMI connectors: which register holds an output's or an
// input's fields (by the device's HDMI hardware version), and the fields of
// the output control, input status and control, 3D, rasterizer and output
// status registers.
#include <array>

#include "chxr5_card.h"

namespace {

// The per-output registers of HDMI version 6 and above, outputs 0..3 (4..7
// repeat output 0's), and the one register of versions 1 to 5.
struct HXR5HDMIOutputRegisters {
    // Used for versions 1 to 5 whatever the output number, so all outputs of such a device share
    // it.
    uint32_t legacy;
    // Indexed by output number; GetHDMIOutRegister maps outputs above 3 to element 0 before
    // indexing.
    std::array<uint32_t, 4> perOutput;
};

// Indexed directly by HDMIOutRegisterKind, so the rows must stay in the order of that enumeration.
// A forgotten last row would still compile and be filled with zeros, which would silently select
// register 0.
constexpr std::array<HXR5HDMIOutputRegisters, CHXR5Card::kHDMIOutRegisterKinds> kHDMIOutputRegisters = {{
    {kRegHDMIOutControl, {10646, 10656, 10667, 10678}},
    {kRegHDMIInputStatus, {10647, 10657, 10668, 10679}},
    {kRegHDMIInputControl, {10648, 10658, 10669, 10680}},
    {kVRegHDMIOutStatus1, {10641, 10659, 10670, 10681}},
    {kRegHDMIHDRGreenPrimary, {10649, 10660, 10671, 10682}},
    {kRegHDMIHDRBluePrimary, {10650, 10661, 10672, 10683}},
    {kRegHDMIHDRRedPrimary, {10651, 10662, 10673, 10684}},
    {kRegHDMIHDRWhitePoint, {10652, 10663, 10674, 10685}},
    {kRegHDMIHDRMasteringLuminence, {10653, 10664, 10675, 10686}},
    {kRegHDMIHDRLightLevel, {10654, 10665, 10676, 10687}},
    {kRegHDMIHDRControl, {10655, 10666, 10677, 10688}},
}};

// The status and control registers of HDMI inputs 0..3 on devices with more
// than one input.
constexpr std::array<uint32_t, 4> kHDMIInputStatusRegisters = {7445, 9493, 11283, 12307};
// Each control register is the one right after the status register of the same input, for example
// 9493 and 9494 for input 1. Keep both tables the same length, because the bounds check looks only
// at the status table.
constexpr std::array<uint32_t, 4> kHDMIInputControlRegisters = {7446, 9494, 11284, 12308};

}  // namespace

// Common lookup behind the named output accessors below. It only resolves a register number and
// does not access that register; on failure registerNumber keeps the caller's value.
bool CHXR5Card::GetHDMIOutRegister(HDMIOutRegisterKind kind, uint32_t& registerNumber, uint32_t output) {
    // The kind is checked before it indexes the table, and the output against what this device
    // really has, not against the four table columns.
    if (output >= GetNumSupported(kCountHDMIOutputs) || kind >= kHDMIOutRegisterKinds)
        return false;
    const uint32_t version = GetNumSupported(kVersionHDMI);
    // Version 0 has no register layout to choose, so it is refused even if the device reports
    // outputs.
    if (version == 0)
        return false;
    const HXR5HDMIOutputRegisters& registers = kHDMIOutputRegisters[kind];
    // For the output control kind, version 6 with output 2 gives 10667 and with output 5 gives
    // output 0's 10646, while version 5 gives kRegHDMIOutControl for any output.
    registerNumber = version > 5 ? registers.perOutput[output < 4 ? output : 0] : registers.legacy;
    return true;
}

bool CHXR5Card::GetHDMIOutControlRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutControl, registerNumber, output);
}
bool CHXR5Card::GetHDMIOutStatusRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutStatus, registerNumber, output);
}
// This goes by output number and is limited by the output count. GetHDMIInputRegister is the
// lookup that goes by input number, and the two can give different registers.
bool CHXR5Card::GetHDMIInputControlRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutInputControl, registerNumber, output);
}
bool CHXR5Card::GetHDMIOutStatusWordRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutStatusWord, registerNumber, output);
}
// The HDR accessors follow the same version rule: up to version 5, outputs share one set of HDR
// registers; above that, outputs 0 to 3 each have their own.
bool CHXR5Card::GetHDMIOutHDRGreenPrimaryRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRGreenPrimary, registerNumber, output);
}
bool CHXR5Card::GetHDMIOutHDRBluePrimaryRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRBluePrimary, registerNumber, output);
}
bool CHXR5Card::GetHDMIOutHDRRedPrimaryRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRRedPrimary, registerNumber, output);
}
bool CHXR5Card::GetHDMIOutHDRWhitePointRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRWhitePoint, registerNumber, output);
}
bool CHXR5Card::GetHDMIOutHDRMasteringLuminanceRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRMasteringLuminance, registerNumber, output);
}
bool CHXR5Card::GetHDMIOutHDRLightLevelRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRLightLevel, registerNumber, output);
}
bool CHXR5Card::GetHDMIOutHDRControlRegister(uint32_t& registerNumber, uint32_t output) {
    return GetHDMIOutRegister(kHDMIOutHDRControl, registerNumber, output);
}

bool CHXR5Card::GetHDMIInputRegister(uint32_t& registerNumber, uint32_t input, bool control) {
    // Cleared first, so a refused input leaves 0 here, unlike GetHDMIOutRegister, which leaves the
    // caller's number in place.
    registerNumber = 0;
    const uint32_t inputs = GetNumSupported(kCountHDMIInputs);
    if (input >= inputs)
        return false;
    // The choice depends on how many inputs the device has, not on which one is asked for: input 0
    // uses these registers on a one-input device but 7445 or 7446 on a device with several.
    if (inputs == 1) {
        registerNumber = control ? kRegHDMIInputControl : kRegHDMIInputStatus;
        return true;
    }
    if (input >= kHDMIInputStatusRegisters.size())
        return false;  // the register blocks serve four inputs
    // Input 2, for example, gives 11283 for status and 11284 for control.
    registerNumber = control ? kHDMIInputControlRegisters[input] : kHDMIInputStatusRegisters[input];
    return true;
}

// The register is read only once its number is resolved, so an unknown input causes no access. In
// either failure value stays unchanged, because ReadField stores only after a successful read.
bool CHXR5Card::ReadHDMIInputRegister(uint32_t& value, uint32_t input, bool control) {
    uint32_t registerNumber = 0;
    return GetHDMIInputRegister(registerNumber, input, control) && ReadField(registerNumber, 0xFFFFFFFF, 0, value);
}
