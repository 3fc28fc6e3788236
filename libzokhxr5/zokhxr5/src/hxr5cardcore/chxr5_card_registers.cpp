// CHXR5CardCore: the register access pattern that every register-level area
// follows, and the whole-register shortcuts.
#include "chxr5_card_core.h"
#include "hxr5_hex.h"
#include "zok_debug.h"
#include "zok_string.h"

// True when at least one bit under the mask is set, so a field of several bits works too. On a
// failed read value keeps what it had.
bool CHXR5CardCore::ReadRegister(uint32_t registerNumber, bool& value, uint32_t mask, uint32_t shift) {
    uint32_t field = 0;
    if (!ReadRegister(registerNumber, field, mask, shift))
        return false;
    value = field != 0;
    return true;
}

// Reads into a local first, so that a failed read can't disturb out. Callers may preset a default
// and rely on it.
bool CHXR5CardCore::ReadField(uint32_t registerNumber, uint32_t mask, uint32_t shift, uint32_t& out) {
    uint32_t field = 0;
    if (!ReadRegister(registerNumber, field, mask, shift))
        return false;
    out = field;
    return true;
}

bool CHXR5CardCore::ReadFlag(uint32_t registerNumber, uint32_t mask, uint32_t shift, bool& out) {
    // The bool argument selects the overload above, which turns the field into a flag.
    return ReadRegister(registerNumber, out, mask, shift);
}

bool CHXR5CardCore::ReadWholeRegister(uint32_t registerNumber, uint32_t* out) {
    // The null test must come first: it keeps *out from being formed, and a null pointer gives
    // false without touching the card.
    return out != nullptr && ReadField(registerNumber, 0xFFFFFFFF, 0, *out);
}

bool CHXR5CardCore::WriteGlobalControl(uint32_t value) { return WriteRegister(kRegGlobalControl, value); }
bool CHXR5CardCore::ReadGlobalControl(uint32_t* value) { return ReadWholeRegister(kRegGlobalControl, value); }
bool CHXR5CardCore::ReadStatusRegister(uint32_t* value) { return ReadWholeRegister(kRegStatus, value); }
bool CHXR5CardCore::ReadStatus2Register(uint32_t* value) { return ReadWholeRegister(kRegStatus2, value); }
bool CHXR5CardCore::ReadInputStatusRegister(uint32_t* value) { return ReadWholeRegister(kRegInputStatus, value); }
bool CHXR5CardCore::ReadInputStatus2Register(uint32_t* value) { return ReadWholeRegister(kRegInputStatus2, value); }
bool CHXR5CardCore::ReadInput56StatusRegister(uint32_t* value) { return ReadWholeRegister(kRegInput56Status, value); }
bool CHXR5CardCore::ReadInput78StatusRegister(uint32_t* value) { return ReadWholeRegister(kRegInput78Status, value); }
bool CHXR5CardCore::ReadSDIInput3GStatusRegister(uint32_t* value) {
    return ReadWholeRegister(kRegSDIInput3GStatus, value);
}
bool CHXR5CardCore::ReadSDIInput3GStatus2Register(uint32_t* value) {
    return ReadWholeRegister(kRegSDIInput3GStatus2, value);
}
bool CHXR5CardCore::ReadSDI5678Input3GStatusRegister(uint32_t* value) {
    return ReadWholeRegister(kRegSDI5678Input3GStatus, value);
}

// Looks up the channel's register in the table passed in, so one routine serves every setting that
// has one register for each channel. A false result means a bad channel or a failed read, and out
// is unchanged in both cases.
bool CHXR5CardCore::ReadChannelField(const HXR5ChannelRegisters& registers, uint32_t channel, uint32_t mask,
                                     uint32_t shift, uint32_t& out) {
    // Has to run before the table is indexed, since the channel is used directly as the subscript.
    if (IsInvalidChannel(channel))
        return false;
    return ReadField(registers[channel], mask, shift, out);
}

// Takes the value unshifted, with mask and shift telling where it goes. A bad channel returns
// false and nothing is written.
bool CHXR5CardCore::WriteChannelField(const HXR5ChannelRegisters& registers, uint32_t channel, uint32_t mask,
                                      uint32_t shift, uint32_t value) {
    if (IsInvalidChannel(channel))
        return false;
    return WriteRegister(registers[channel], value, mask, shift);
}

// Writes in list order and stops at the first failure. Bits written before it stay written, so a
// false result can leave the group half applied; an empty list succeeds.
bool CHXR5CardCore::WriteBits(std::initializer_list<BitWrite> writes) {
    for (const BitWrite& w : writes)
        if (!WriteRegister(w.registerNumber, w.value ? 1 : 0, 1u << w.bit, w.bit))
            return false;
    return true;
}

// Bit 5, for example, goes out as value 1 with mask 0x20 and shift 5.
bool CHXR5CardCore::WriteBit(uint32_t registerNumber, uint32_t bit, bool on) {
    return WriteRegister(registerNumber, on ? 1 : 0, 1u << bit, bit);
}

bool CHXR5CardCore::ReadBit(uint32_t registerNumber, uint32_t bit, bool& on) {
    return ReadFlag(registerNumber, 1u << bit, bit, on);
}

// Puts this object's address in front of the message, so that reports from several open cards can
// be told apart. The line number is the caller's.
void CHXR5CardCore::ReportSetting(int32_t severity, int32_t line, const char* operation, const std::string& text) {
    std::string address = HXR5Hex(reinterpret_cast<uintptr_t>(this), 16);
    ZOKDebug::Report(ZOK_DebugUnit_VideoGeneric, severity, "hxr5register", line,
                     "0x" + ZOKString::Lower(address) + "::CHXR5Card::" + operation + ": " + text);
}

std::string CHXR5CardCore::QuotedDisplayName() { return "'" + GetDisplayName() + "'"; }
