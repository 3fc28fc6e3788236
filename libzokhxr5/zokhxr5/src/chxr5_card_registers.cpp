// CHXR5Card: the register access pattern that every register-level area
// follows, and the whole-register shortcuts.
#include "chxr5_card.h"

// Field reads go through the uint32_t ReadRegister with mask and shift, and the helpers here only
// adapt its result to a flag, a field or a whole register. Each of them stores its output after a
// successful read, so a failed one leaves the caller's value alone. GlobalControlRegisterOf works
// the other way round: it reads the mode first to decide which register a channel's settings live
// in, and leaves the access to its caller.
bool CHXR5Card::ReadRegister(uint32_t registerNumber, bool& value, uint32_t mask, uint32_t shift) {
    uint32_t field = 0;
    if (!ReadRegister(registerNumber, field, mask, shift))
        return false;
    value = field != 0;
    return true;
}

// Reads into a local first, so out is safe to preset with a default that must survive a failed
// read.
bool CHXR5Card::ReadField(uint32_t registerNumber, uint32_t mask, uint32_t shift, uint32_t& out) {
    uint32_t field = 0;
    if (!ReadRegister(registerNumber, field, mask, shift))
        return false;
    out = field;
    return true;
}

bool CHXR5Card::ReadFlag(uint32_t registerNumber, uint32_t mask, uint32_t shift, bool& out) {
    return ReadRegister(registerNumber, out, mask, shift);
}

// A null pointer is refused before the register is accessed.
bool CHXR5Card::ReadWholeRegister(uint32_t registerNumber, uint32_t* out) {
    return out != nullptr && ReadField(registerNumber, 0xFFFFFFFF, 0, *out);
}

bool CHXR5Card::GlobalControlRegisterOf(uint32_t channel, uint32_t& registerNumber) {
    // With the mode off, or on a device without the feature, any channel number, even an invalid
    // one, maps to channel 1's register.
    if (!IsIndependentChannelMode()) {
        registerNumber = kGlobalControlRegisters[0];
        return true;
    }
    // This check protects the table index below, so it must stay ahead of it.
    if (IsInvalidChannel(channel))
        return false;
    registerNumber = kGlobalControlRegisters[channel];
    return true;
}

// No mask is passed, so this replaces the whole register, geometry and other fields included. To
// change one field, call WriteRegister with that field's mask and shift.
bool CHXR5Card::WriteGlobalControl(uint32_t value) { return WriteRegister(kRegGlobalControl, value); }
bool CHXR5Card::ReadGlobalControl(uint32_t* value) { return ReadWholeRegister(kRegGlobalControl, value); }
bool CHXR5Card::ReadStatusRegister(uint32_t* value) { return ReadWholeRegister(kRegStatus, value); }
bool CHXR5Card::ReadStatus2Register(uint32_t* value) { return ReadWholeRegister(kRegStatus2, value); }
bool CHXR5Card::ReadInputStatusRegister(uint32_t* value) { return ReadWholeRegister(kRegInputStatus, value); }
bool CHXR5Card::ReadInputStatus2Register(uint32_t* value) { return ReadWholeRegister(kRegInputStatus2, value); }
bool CHXR5Card::ReadInput56StatusRegister(uint32_t* value) { return ReadWholeRegister(kRegInput56Status, value); }
bool CHXR5Card::ReadInput78StatusRegister(uint32_t* value) { return ReadWholeRegister(kRegInput78Status, value); }
bool CHXR5Card::ReadSDIInput3GStatusRegister(uint32_t* value) { return ReadWholeRegister(kRegSDIInput3GStatus, value); }
bool CHXR5Card::ReadSDIInput3GStatus2Register(uint32_t* value) {
    return ReadWholeRegister(kRegSDIInput3GStatus2, value);
}
bool CHXR5Card::ReadSDI5678Input3GStatusRegister(uint32_t* value) {
    return ReadWholeRegister(kRegSDI5678Input3GStatus, value);
}
