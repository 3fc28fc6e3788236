// CHXR5CardVideo: the payload identifiers (VPID) of the SDI outputs and inputs,
// VPID insertion, the link-valid flags of the inputs, and the per-channel
// VPID parameters the driver keeps in virtual registers.
#include <array>

#include "chxr5_card_video.h"

namespace {

// The registers of SDI connector 1..8 (index 0..7).
struct HXR5SDIVPIDPort {
    uint32_t outA, outB;              // output VPID words
    uint32_t inA, inB;                // input VPID words
    uint32_t inputStatus;             // the input's 3G status register
    // Each connector has its own byte in its status register, with link A at bit 4 and link B at
    // bit 5 of that byte. Index 6 uses the third byte of its register, so link A is bit 16 + 4 =
    // 20, mask 0x100000.
    uint32_t linkAValid, linkBValid;  // masks in it
};

// The register numbers follow no fixed step, so they are looked up rather than computed. The index
// is the zero-based connector and operator[] does not check it, so callers must validate it first.
constexpr std::array<HXR5SDIVPIDPort, 8> kSDIVPIDPorts = {{
    {234, 235, 188, 189, kRegSDIInput3GStatus, 0x10, 0x20},
    {236, 237, 238, 239, kRegSDIInput3GStatus, 0x1000, 0x2000},
    {271, 272, 306, 307, kRegSDIInput3GStatus2, 0x10, 0x20},
    {276, 277, 308, 309, kRegSDIInput3GStatus2, 0x1000, 0x2000},
    {338, 339, 410, 411, kRegSDI5678Input3GStatus, 0x10, 0x20},
    {414, 415, 412, 413, kRegSDI5678Input3GStatus, 0x1000, 0x2000},
    {423, 424, 421, 422, kRegSDI5678Input3GStatus, 0x100000, 0x200000},
    {432, 433, 430, 431, kRegSDI5678Input3GStatus, 0x10000000, 0x20000000},
}};

// Each mask is passed to WriteRegister together with its shift, so the 26 and 27 in SetSDIOutVPID
// must change along with these constants.
constexpr uint32_t kVPIDInsertEnable = 1u << 26;
constexpr uint32_t kVPIDOverwriteEnable = 1u << 27;

// Reverses the four bytes: 0x11223344 becomes 0x44332211. Applying it twice gives the original
// value back.
uint32_t SwapBytes(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

}  // namespace

// Input VPID words are stored byte-reversed, except on the one device that
// keeps them as sent.
uint32_t CHXR5CardVideo::SDIInputVPIDWord(uint32_t value) {
    // Since the swap is its own inverse, this one function serves both directions: ReadSDIInVPID
    // uses it after reading and WriteSDIInVPID before writing.
    return GetDeviceID() == DEVICE_ID_TIBUWQI ? value : SwapBytes(value);
}

// vpidA also acts as the switch: a nonzero value turns insertion on, and zero turns it off and
// clears both words whatever vpidB holds. The writes are chained with &&, so the first failure
// ends the sequence and leaves the earlier writes in place.
bool CHXR5CardVideo::SetSDIOutVPID(uint32_t vpidA, uint32_t vpidB, uint16_t output) {
    // The second test guards the table itself, in case the device check accepts an index beyond
    // the eight entries.
    if (IsInvalidSDIOutputIndex(output) || output >= kSDIVPIDPorts.size())
        return false;
    const HXR5SDIVPIDPort& port = kSDIVPIDPorts[output];
    const uint32_t control = kSDIOutControlRegisters[output];
    // The words are in place before insertion starts, and insertion stops
    // before they are cleared.
    if (vpidA != 0)
        return WriteRegister(port.outA, vpidA) && WriteRegister(port.outB, vpidB) &&
               WriteRegister(control, 1, kVPIDOverwriteEnable, 27) && WriteRegister(control, 1, kVPIDInsertEnable, 26);
    return WriteRegister(control, 0, kVPIDOverwriteEnable, 27) && WriteRegister(control, 0, kVPIDInsertEnable, 26) &&
           WriteRegister(port.outA, 0) && WriteRegister(port.outB, 0);
}

// Returns the stored words without looking at the enable bits, so a result does not prove that
// insertion is running.
bool CHXR5CardVideo::GetSDIOutVPID(uint32_t& vpidA, uint32_t& vpidB, uint16_t output) {
    if (IsInvalidSDIOutputIndex(output) || output >= kSDIVPIDPorts.size())
        return false;
    const HXR5SDIVPIDPort& port = kSDIVPIDPorts[output];
    return ReadField(port.outA, 0xFFFFFFFF, 0, vpidA) && ReadField(port.outB, 0xFFFFFFFF, 0, vpidB);
}

// A false result has two forms. When link A carries no valid VPID, both outputs are set to 0; when
// the input is invalid or a register read fails, they keep the caller's values.
bool CHXR5CardVideo::ReadSDIInVPID(uint32_t input, uint32_t& vpidA, uint32_t& vpidB) {
    if (IsInvalidChannel(input))
        return false;
    const HXR5SDIVPIDPort& port = kSDIVPIDPorts[input];
    uint32_t status = 0;
    if (!ReadField(port.inputStatus, 0xFFFFFFFF, 0, status))
        return false;
    if ((status & port.linkAValid) == 0) {
        vpidA = vpidB = 0;
        return false;
    }
    uint32_t a = 0, b = 0;
    // The status is read again after word A, so the decision about link B rests on a newer state
    // than the link A test above.
    if (!ReadField(port.inA, 0xFFFFFFFF, 0, a) || !ReadField(port.inputStatus, 0xFFFFFFFF, 0, status))
        return false;
    // Without a valid link B its word is not read and b stays 0. That is still a success, with
    // vpidB = 0.
    if ((status & port.linkBValid) != 0 && !ReadField(port.inB, 0xFFFFFFFF, 0, b))
        return false;
    vpidA = SDIInputVPIDWord(a);
    vpidB = SDIInputVPIDWord(b);
    return true;
}

// An invalid input or a failed read also gives false, so callers cannot tell these from a link
// without a valid VPID.
bool CHXR5CardVideo::IsSDIInVPIDLinkAValid(uint32_t input) {
    bool valid = false;
    return !IsInvalidChannel(input) &&
           ReadFlag(kSDIVPIDPorts[input].inputStatus, kSDIVPIDPorts[input].linkAValid, 0, valid) && valid;
}

// Looks at link B alone. ReadSDIInVPID is stricter and reports nothing for link B unless link A is
// valid too.
bool CHXR5CardVideo::IsSDIInVPIDLinkBValid(uint32_t input) {
    bool valid = false;
    return !IsInvalidChannel(input) &&
           ReadFlag(kSDIVPIDPorts[input].inputStatus, kSDIVPIDPorts[input].linkBValid, 0, valid) && valid;
}

// Writes both words without touching the link-valid flags, so ReadSDIInVPID returns them only if
// the status register already marks the links as valid.
bool CHXR5CardVideo::WriteSDIInVPID(uint32_t input, uint32_t vpidA, uint32_t vpidB) {
    if (IsInvalidChannel(input))
        return false;
    const HXR5SDIVPIDPort& port = kSDIVPIDPorts[input];
    return WriteRegister(port.inA, SDIInputVPIDWord(vpidA)) && WriteRegister(port.inB, SDIInputVPIDWord(vpidB));
}

// The channel is zero-based and is checked before the address is computed, so a bad one cannot
// reach another parameter's register. With first = 10689 and step = 4, channel index 2 gives
// 10697.
bool CHXR5CardVideo::SetChannelVirtualRegister(uint32_t first, uint32_t step, uint32_t channel, uint32_t value) {
    return IsValidChannel(channel) && WriteRegister(first + step * channel, value);
}

bool CHXR5CardVideo::GetChannelVirtualRegister(uint32_t first, uint32_t step, uint32_t channel, uint32_t& value) {
    return IsValidChannel(channel) && ReadField(first + step * channel, 0xFFFFFFFF, 0, value);
}

bool CHXR5CardVideo::SetVPIDTransferCharacteristics(uint32_t value, HXR5Channel channel) {
    // The step of 3 leaves two registers between one channel and the next. Setter and getter must
    // use the same first register and step, or they address different parameters.
    return SetChannelVirtualRegister(kVRegHXR5VPIDTransferCharacteristics1, 3, channel, value);
}
bool CHXR5CardVideo::GetVPIDTransferCharacteristics(uint32_t& value, HXR5Channel channel) {
    return GetChannelVirtualRegister(kVRegHXR5VPIDTransferCharacteristics1, 3, channel, value);
}
bool CHXR5CardVideo::SetVPIDColorimetry(uint32_t value, HXR5Channel channel) {
    return SetChannelVirtualRegister(kVRegHXR5VPIDColorimetry1, 3, channel, value);
}
bool CHXR5CardVideo::GetVPIDColorimetry(uint32_t& value, HXR5Channel channel) {
    return GetChannelVirtualRegister(kVRegHXR5VPIDColorimetry1, 3, channel, value);
}
bool CHXR5CardVideo::SetVPIDLuminance(uint32_t value, HXR5Channel channel) {
    return SetChannelVirtualRegister(kVRegHXR5VPIDLuminance1, 3, channel, value);
}
bool CHXR5CardVideo::GetVPIDLuminance(uint32_t& value, HXR5Channel channel) {
    return GetChannelVirtualRegister(kVRegHXR5VPIDLuminance1, 3, channel, value);
}
bool CHXR5CardVideo::SetVPIDRGBRange(uint32_t value, HXR5Channel channel) {
    // This parameter is packed with one register per channel, unlike the step of 3 used above.
    return SetChannelVirtualRegister(kVRegHXR5VPIDRGBRange1, 1, channel, value);
}
bool CHXR5CardVideo::GetVPIDRGBRange(uint32_t& value, HXR5Channel channel) {
    return GetChannelVirtualRegister(kVRegHXR5VPIDRGBRange1, 1, channel, value);
}

bool CHXR5CardVideo::SetVReg10721(bool flag, HXR5Channel channel) {
    return SetChannelVirtualRegister(10721, 1, channel, flag ? 1 : 0);
}
bool CHXR5CardVideo::GetVReg10721(bool& flag, HXR5Channel channel) {
    uint32_t value = 0;
    if (!GetChannelVirtualRegister(10721, 1, channel, value))
        return false;
    // Any nonzero word counts as true, though the setter writes only 0 or 1. On a failed read the
    // flag is left as it was.
    flag = value != 0;
    return true;
}

// Bit 16 an enable, bits 0-15 a value.
bool CHXR5CardVideo::SetEnabledValueRegister(uint32_t first, uint32_t step, uint32_t channel, bool enable,
                                             uint16_t value) {
    // With enable true and value 0x0123 the word is 0x10123. The whole register is replaced, so
    // bits 17-31 become 0.
    return SetChannelVirtualRegister(first, step, channel, uint32_t(enable) << 16 | value);
}
bool CHXR5CardVideo::GetEnabledValueRegister(uint32_t first, uint32_t step, uint32_t channel, bool& enable,
                                             uint16_t& value) {
    uint32_t word = 0;
    if (!GetChannelVirtualRegister(first, step, channel, word))
        return false;
    // Both outputs are assigned only after a successful read, and bits 17-31 of the word are
    // ignored.
    enable = (word >> 16) & 1;
    value = uint16_t(word);
    return true;
}

bool CHXR5CardVideo::SetVReg10689(bool enable, uint16_t value, HXR5Channel channel) {
    // The registers 10689 to 10692 form one group per channel, and the next channel's group starts
    // at 10693. A smaller step would make channel index 1 overlap the other three values of
    // channel index 0.
    return SetEnabledValueRegister(10689, 4, channel, enable, value);
}
bool CHXR5CardVideo::GetVReg10689(bool& enable, uint16_t& value, HXR5Channel channel) {
    return GetEnabledValueRegister(10689, 4, channel, enable, value);
}
bool CHXR5CardVideo::SetVReg10690(bool enable, uint16_t value, HXR5Channel channel) {
    return SetEnabledValueRegister(10690, 4, channel, enable, value);
}
bool CHXR5CardVideo::GetVReg10690(bool& enable, uint16_t& value, HXR5Channel channel) {
    return GetEnabledValueRegister(10690, 4, channel, enable, value);
}
bool CHXR5CardVideo::SetVReg10691(bool enable, uint16_t value, HXR5Channel channel) {
    return SetEnabledValueRegister(10691, 4, channel, enable, value);
}
bool CHXR5CardVideo::GetVReg10691(bool& enable, uint16_t& value, HXR5Channel channel) {
    return GetEnabledValueRegister(10691, 4, channel, enable, value);
}
bool CHXR5CardVideo::SetVReg10692(bool enable, uint16_t value, HXR5Channel channel) {
    return SetEnabledValueRegister(10692, 4, channel, enable, value);
}
bool CHXR5CardVideo::GetVReg10692(bool& enable, uint16_t& value, HXR5Channel channel) {
    return GetEnabledValueRegister(10692, 4, channel, enable, value);
}

// Uses the same word layout with the flag as its low 16 bits, so enable and flag both true give
// 0x10001. At one register per channel, eight channels from 10721 end at 10728, just before this
// block.
bool CHXR5CardVideo::SetVReg10729(bool enable, bool flag, HXR5Channel channel) {
    return SetEnabledValueRegister(10729, 1, channel, enable, flag ? 1 : 0);
}
bool CHXR5CardVideo::GetVReg10729(bool& enable, bool& flag, HXR5Channel channel) {
    bool on = false;
    uint16_t low = 0;
    if (!GetEnabledValueRegister(10729, 1, channel, on, low))
        return false;
    enable = on;
    // The flag is true for any nonzero low half, and enable does not affect it: a disabled word
    // still returns its stored flag.
    flag = low != 0;
    return true;
}
