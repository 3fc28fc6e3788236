// CHXR5CardRouting: the control fields of the colour look-up tables: host-access and
// output banks, enables, 12-bit mode and page, the first layout's mode,
// saturation and second set, and the loads from frame memory. Three register
// layouts exist (the device's LUT version 3, 2, else the first); each
// operation asks the version when it runs. Only SetLUTEnable reports.
#include <iterator>

#include "chxr5_card_routing.h"
#include "hxr5_frame_size.h"
#include "hxr5_hex.h"
#include "zok_debug.h"

namespace {

constexpr uint32_t kLastLUT = 7;
constexpr uint32_t kMaxLUTs = 8;
constexpr uint32_t kLastBankNumber = 15;
constexpr uint32_t kLastV1BankNumber = 9;

// First layout: kRegGlobalControl, kRegCh1ColorCorrectionControl (68), kRegCh2ColorCorrectionControl (69).
struct Field {
    // The mask is already in register position and the shift is that of its lowest bit. Callers
    // pass the plain value and leave the shifting to the register access.
    uint32_t reg;
    uint32_t mask;
    uint32_t shift;
};
constexpr Field kFirstSetBank = {kRegGlobalControl, 0xC0000000, 30};               // host-access bank numbers 0..3
constexpr Field kSecondSetBank = {kRegCh1ColorCorrectionControl, 0xC0000000, 30};  // numbers 4..7, less 4
constexpr Field kSecondSetSelect = {kRegCh1ColorCorrectionControl, 1u << 29, 29};
constexpr Field kLUT5Select = {kRegCh1ColorCorrectionControl, 1u << 28, 28};
constexpr Field kLUT5Bank = {kRegCh1ColorCorrectionControl, 1u << 20, 20};  // numbers 8..9, less 8
// Output bank of LUTs 1..5.
constexpr Field kV1OutputBank[5] = {
    {kRegCh1ColorCorrectionControl, 1u << 16, 16}, {kRegCh2ColorCorrectionControl, 1u << 16, 16},
    {kRegCh2ColorCorrectionControl, 1u << 30, 30}, {kRegCh2ColorCorrectionControl, 1u << 31, 31},
    {kRegCh1ColorCorrectionControl, 1u << 21, 21},
};
// Bits 17-18, so modes 0..3. The same position is used in both colour correction registers.
constexpr uint32_t kLUTModeMask = 0x00060000;
constexpr uint32_t kLUTModeShift = 17;
constexpr uint32_t kSaturationMask = 0x3FF;

// Second layout: kRegLUTV2Control: enable bit n, host-access bank bit 8 + n,
// output bank bit 16 + n, 12-bit page bits 24-25, 12-bit mode bit 28.
constexpr uint32_t kV2EnableMasks[kMaxLUTs] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
constexpr uint32_t kV2EnableShifts[kMaxLUTs] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr uint32_t kV2HostBankBit = 8;
constexpr uint32_t kV2OutputBankBit = 16;
constexpr uint32_t kV2PageMask = 0x03000000;
constexpr uint32_t kV2PageShift = 24;
constexpr uint32_t kV2TwelveBitBit = 28;

// Third layout: per LUT n a capability (kRegLUTV3Capability + 4n), load (+ 1) and control (+ 2) register.
constexpr uint32_t kV3CapTwelveBit = 0;
constexpr uint32_t kV3CapLoad = 4;
constexpr uint32_t kV3CapBank1 = 8;
constexpr uint32_t kV3CapControl = 12;
// Bits of the control register from here on. They are separate from the capability bits above,
// although some positions coincide: bit 4 is the load capability there and the host-access bank
// here.
constexpr uint32_t kV3EnableBit = 0;
constexpr uint32_t kV3HostBankBit = 4;
constexpr uint32_t kV3PageMask = 0x300;
constexpr uint32_t kV3PageShift = 8;
constexpr uint32_t kV3OutputBankBit = 12;

// The registers lie four apart per LUT. For index 1 the capability is at base + 4, the load
// register at base + 5 and the control register at base + 6.
uint32_t V3Capability(uint32_t lut) { return kRegLUTV3Capability + 4 * lut; }
uint32_t V3Load(uint32_t lut) { return kRegLUTV3Capability + 4 * lut + 1; }
uint32_t V3Control(uint32_t lut) { return kRegLUTV3Capability + 4 * lut + 2; }

// Loads of the other layouts: kRegLUTLoad + n per LUT, kRegReserved343 for the device-wide table.
uint32_t LUTLoadRegister(uint32_t lut) { return kRegLUTLoad + lut; }
// The address takes bits 0-29, so writing it leaves the trigger in bit 31 as it was.
constexpr uint32_t kLoadAddressMask = 0x3FFFFFFF;
constexpr uint32_t kLoadTriggerBit = 31;
// Bytes per block. LUTLoadAddress divides by 4, so one block moves the register value by 0x10000.
constexpr uint32_t kLoadBlockBytes = 0x40000;
constexpr HXR5FrameSize kFrameSizeUnread = HXR5FrameSize(16);  // GetFrameSize's code when the read fails: 0 bytes

uint32_t Bit(uint32_t bit) { return 1u << bit; }

}  // namespace

// Any answer other than 2 or 3 leads to the first layout in the switches below, so a new version
// number needs its own case there.
uint32_t CHXR5CardRouting::LUTVersion() { return GetNumSupported(kVersionLUT); }

// A failed read counts as a missing capability, so callers refuse the operation instead of
// touching a register the LUT may not have.
bool CHXR5CardRouting::V3CapabilityBit(uint32_t lut, uint32_t bit) {
    uint32_t value = 0;
    return ReadRegister(V3Capability(lut), value, Bit(bit), bit) && value == 1;
}

// The low write comes first because the bit is left high afterwards. Without it a second load
// would write 1 over 1 and make no rising edge. If the low write fails, the high one is not tried.
bool CHXR5CardRouting::PulseLoadTrigger(uint32_t reg) {
    return WriteRegister(reg, 0, Bit(kLoadTriggerBit), kLoadTriggerBit) &&
           WriteRegister(reg, 1, Bit(kLoadTriggerBit), kLoadTriggerBit);
}

// The result counts 32-bit words, not bytes. With 4 MiB frames, frame 3 and block 2 give 3 *
// 0x400000 / 4 + 2 * 0x40000 / 4 = 0x320000. Channel 1's frame geometry is used for every LUT. The
// products are 32-bit and wrap, so block 0x4001 addresses the same place as block 1.
uint32_t CHXR5CardRouting::LUTLoadAddress(uint32_t frame, uint32_t block) {
    HXR5FrameSize code = kFrameSizeUnread;
    if (!GetFrameSize(HXR5_CHANNEL1, code))
        code = kFrameSizeUnread;
    // With the unread code this is 0 and the frame number drops out, leaving only the block part
    // of the address.
    uint32_t frameBytes = HXR5FrameSizeToByteCount(code);
    bool on = false;
    // A mode that cannot be read counts as off. The two factors are independent, so both modes on
    // make a frame 16 times the basic size.
    if (GetQuadOr2SIMode(on, HXR5_CHANNEL1) && on)
        frameBytes *= 4;
    on = false;
    if (GetQuadQuadFrameEnable(on, HXR5_CHANNEL1) && on)
        frameBytes *= 4;
    return (frame * frameBytes) / 4 + (block * kLoadBlockBytes) / 4;
}

// The caller passes its own __LINE__, since taking it here would give the same line for each
// report. The activity check skips building the prefix, but the caller has already built the text.
void CHXR5CardRouting::ReportLUT(int32_t severity, const char* method, int32_t line, const std::string& text) {
    if (!ZOKDebug::IsActive(ZOK_DebugUnit_LUT))
        return;
    ZOKDebug::Report(ZOK_DebugUnit_LUT, severity, __FILE__, line, AddressText() + "::" + method + ": " + text);
}

// The second layout reads the register before the write for its warnings and, when clearing, again
// after it. The warnings never change the result; only a bad number, a missing capability or a
// failed write returns false.
bool CHXR5CardRouting::SetLUTEnable(bool enable, HXR5Channel lut) {
    static constexpr const char* kMethod = "CHXR5Card::SetLUTEnable";
    if (lut > kLastLUT) {
        ReportLUT(ZOK_DebugSeverity_Error, kMethod, __LINE__, "Bad LUT number (> 7): " + std::to_string(lut));
        return false;
    }
    const uint32_t version = LUTVersion();
    // The first layout has no enable bits here, so the request succeeds without a register write
    // and callers need not ask the version first.
    if (version < 2)
        return true;
    if (version == 3) {
        if (lut >= GetNumSupported(kCountLUTs) || !V3CapabilityBit(lut, kV3CapControl))
            return false;
        return WriteRegister(V3Control(lut), enable ? 1 : 0, Bit(kV3EnableBit), kV3EnableBit);
    }
    const std::string lutText = std::to_string(lut + 1);
    uint32_t before = 0;
    const bool read = ReadRegister(kRegLUTV2Control, before);
    // With no known state the write still goes ahead. Zero also keeps the multiple-bits warning
    // below silent.
    if (!read)
        before = 0;
    if (read && ((before >> lut) & 1) == (enable ? 1u : 0u))
        ReportLUT(ZOK_DebugSeverity_Warning, kMethod, __LINE__,
                  GetDisplayName() + " V2 LUT" + lutText + " Enable bit already " + (enable ? "set" : "clear"));
    // This looks at the state before the write, so the LUT's own bit counts too. Enabling LUT 1
    // when the register holds 0x01 gives both this warning and the one above.
    if (enable && (before & 0xFF) != 0)
        ReportLUT(ZOK_DebugSeverity_Warning, kMethod, __LINE__,
                  GetDisplayName() + " Setting V2 LUT" + lutText + " Enable bit: multiple Enable bits set: 0x" +
                      HXR5Hex(before & 0xFF, 4));
    if (!WriteRegister(kRegLUTV2Control, enable ? 1 : 0, kV2EnableMasks[lut], kV2EnableShifts[lut])) {
        ReportLUT(ZOK_DebugSeverity_Error, kMethod, __LINE__,
                  GetDisplayName() + " WriteRegister kRegLUTV2Control failed, enable=" + (enable ? "1" : "0"));
        return false;
    }
    uint32_t after = 0;
    // Reads back all eight enable bits. Clearing LUT 1 from 0x03 leaves 0x02, which is reported
    // although the clear itself worked.
    if (!enable && ReadRegister(kRegLUTV2Control, after, 0xFF, 0) && after != 0)
        ReportLUT(ZOK_DebugSeverity_Warning, kMethod, __LINE__,
                  GetDisplayName() + " Clearing V2 LUT" + lutText + " Enable bit: still has Enable bit(s) set: 0x" +
                      HXR5Hex(after, 4));
    return true;
}

bool CHXR5CardRouting::SetV2LUTHostAccessBank(uint32_t number) {
    if (number > kLastBankNumber)
        return false;
    // Number 13 is index 6, bank 1, so it writes 1 to bit 14. Each LUT has its own bit, and
    // setting one leaves the others' banks alone.
    const uint32_t bit = kV2HostBankBit + number / 2;
    return WriteRegister(kRegLUTV2Control, number & 1, Bit(bit), bit);
}

bool CHXR5CardRouting::GetV2LUTHostAccessBank(uint32_t& number, HXR5Channel lut) {
    if (lut > kLastLUT)
        return false;
    const uint32_t bit = kV2HostBankBit + lut;
    uint32_t bank = 0;
    const bool read = ReadRegister(kRegLUTV2Control, bank, Bit(bit), bit);
    // On a failed read the number still becomes the LUT's bank 0, except for the first LUT, where
    // the caller's value stays. Callers must look at the result before using the number.
    if (read || lut != HXR5_CHANNEL1)
        number = 2 * lut + (read ? bank : 0);
    return read;
}

bool CHXR5CardRouting::SetV3LUTHostAccessBank(uint32_t number) {
    if (number > kLastBankNumber)
        return false;
    const uint32_t lut = number / 2;
    // Bank 0 needs only the control capability; bank 1 needs its own bit as well. The LUT count is
    // not asked here, so the capability register alone decides whether a LUT can be selected.
    if (!V3CapabilityBit(lut, kV3CapControl) || ((number & 1) != 0 && !V3CapabilityBit(lut, kV3CapBank1)))
        return false;
    return WriteRegister(V3Control(lut), number & 1, Bit(kV3HostBankBit), kV3HostBankBit);
}

bool CHXR5CardRouting::GetV3LUTHostAccessBank(uint32_t& number, HXR5Channel lut) {
    if (lut > kLastLUT || !V3CapabilityBit(lut, kV3CapControl))
        return false;
    uint32_t bank = 0;
    if (!ReadRegister(V3Control(lut), bank, Bit(kV3HostBankBit), kV3HostBankBit))
        return false;
    // Reached only after a good read, so unlike the second layout a failure leaves the caller's
    // number untouched.
    number = 2 * lut + bank;
    return true;
}

bool CHXR5CardRouting::SetV2LUTOutputBank(HXR5Channel lut, uint32_t bank) {
    if (lut > kLastLUT)
        return false;
    const uint32_t bit = kV2OutputBankBit + lut;
    return WriteRegister(kRegLUTV2Control, bank, Bit(bit), bit);
}

bool CHXR5CardRouting::GetV2LUTOutputBank(HXR5Channel lut, uint32_t& bank) {
    if (lut > kLastLUT)
        return false;
    const uint32_t bit = kV2OutputBankBit + lut;
    return ReadRegister(kRegLUTV2Control, bank, Bit(bit), bit);
}

bool CHXR5CardRouting::SetV3LUTOutputBank(HXR5Channel lut, uint32_t bank) {
    // The same rule as for the host-access bank: any bank other than 0 also needs the bank 1
    // capability.
    if (lut > kLastLUT || !V3CapabilityBit(lut, kV3CapControl) || (bank != 0 && !V3CapabilityBit(lut, kV3CapBank1)))
        return false;
    return WriteRegister(V3Control(lut), bank, Bit(kV3OutputBankBit), kV3OutputBankBit);
}

bool CHXR5CardRouting::GetV3LUTOutputBank(HXR5Channel lut, uint32_t& bank) {
    if (lut > kLastLUT || !V3CapabilityBit(lut, kV3CapControl))
        return false;
    return ReadRegister(V3Control(lut), bank, Bit(kV3OutputBankBit), kV3OutputBankBit);
}

bool CHXR5CardRouting::Is12BitLUTMode(HXR5Channel lut) {
    // The third layout keeps the mode per LUT, in bit 0 of its capability register. Otherwise one
    // bit covers the whole device and the LUT number makes no difference to the answer.
    if (LUTVersion() == 3)
        return lut <= kLastLUT && lut < GetNumSupported(kCountLUTs) && V3CapabilityBit(lut, kV3CapTwelveBit);
    uint32_t on = 0;
    return ReadRegister(kRegLUTV2Control, on, Bit(kV2TwelveBitBit), kV2TwelveBitBit) && on == 1;
}

// The mode is asked of the LUT named; a number that names every LUT (the
// third layout's numbers at or above the count) asks the first LUT.
bool CHXR5CardRouting::Set12BitLUTPage(uint32_t page, HXR5Channel lut) {
    const uint32_t version = LUTVersion();
    const uint32_t count = GetNumSupported(kCountLUTs);
    // Outside the third layout one page field serves the whole device, so the call is treated as
    // naming a single LUT whatever the number is.
    const bool single = version != 3 || (lut <= kLastLUT && lut < count);
    if (!Is12BitLUTMode(single ? lut : HXR5_CHANNEL1))
        return false;
    if (version != 3)
        return WriteRegister(kRegLUTV2Control, page, kV2PageMask, kV2PageShift);
    if (single)
        return V3CapabilityBit(lut, kV3CapControl) && WriteRegister(V3Control(lut), page, kV3PageMask, kV3PageShift);
    if (count == 0)
        return false;
    // LUTs are written in order and the first refusal ends the loop, so on false the earlier LUTs
    // already have the new page. The second bound keeps the index within the eight register
    // groups.
    for (uint32_t i = 0; i < count && i < kMaxLUTs; ++i)
        if (!V3CapabilityBit(i, kV3CapControl) || !WriteRegister(V3Control(i), page, kV3PageMask, kV3PageShift))
            return false;
    return true;
}

bool CHXR5CardRouting::Get12BitLUTPage(uint32_t& page, HXR5Channel lut) {
    if (LUTVersion() != 3)
        return Is12BitLUTMode(lut) && ReadField(kRegLUTV2Control, kV2PageMask, kV2PageShift, page);
    if (lut > kLastLUT || lut >= GetNumSupported(kCountLUTs) || !Is12BitLUTMode(lut) ||
        !V3CapabilityBit(lut, kV3CapControl))
        return false;
    return ReadField(V3Control(lut), kV3PageMask, kV3PageShift, page);
}

bool CHXR5CardRouting::SetLUTSecondSet(uint32_t value) {
    return WriteRegister(kSecondSetSelect.reg, value, kSecondSetSelect.mask, kSecondSetSelect.shift);
}

bool CHXR5CardRouting::GetLUTSecondSet(uint32_t& value) {
    return ReadField(kSecondSetSelect.reg, kSecondSetSelect.mask, kSecondSetSelect.shift, value);
}

bool CHXR5CardRouting::SetLUTMode(HXR5Channel lut, uint32_t mode) {
    if (lut > kLastLUT)
        return false;
    // Index 0 has its own register and all other LUTs share the second one. Setting the mode of
    // LUT 5 therefore also changes what LUT 3 reads back.
    return WriteRegister(lut == HXR5_CHANNEL1 ? kRegCh1ColorCorrectionControl : kRegCh2ColorCorrectionControl, mode,
                         kLUTModeMask, kLUTModeShift);
}

bool CHXR5CardRouting::GetLUTMode(HXR5Channel lut, uint32_t& mode) {
    if (lut > kLastLUT)
        return false;
    return ReadField(lut == HXR5_CHANNEL1 ? kRegCh1ColorCorrectionControl : kRegCh2ColorCorrectionControl, kLUTModeMask,
                     kLUTModeShift, mode);
}

bool CHXR5CardRouting::SetLUTOutputBank(HXR5Channel lut, uint32_t bank) {
    if (lut > kLastLUT)
        return false;
    switch (LUTVersion()) {
    case 2: return SetV2LUTOutputBank(lut, bank);
    case 3: return SetV3LUTOutputBank(lut, bank);
    default:
        // The first layout has output banks for five LUTs only. Indexes 5..7 pass the check above
        // and must be stopped before the table is read.
        if (lut >= std::size(kV1OutputBank))
            return false;
        return WriteRegister(kV1OutputBank[lut].reg, bank, kV1OutputBank[lut].mask, kV1OutputBank[lut].shift);
    }
}

bool CHXR5CardRouting::GetLUTOutputBank(HXR5Channel lut, uint32_t& bank) {
    if (lut > kLastLUT)
        return false;
    switch (LUTVersion()) {
    case 2: return GetV2LUTOutputBank(lut, bank);
    case 3: return GetV3LUTOutputBank(lut, bank);
    default:
        if (lut >= std::size(kV1OutputBank))
            return false;
        return ReadRegister(kV1OutputBank[lut].reg, bank, kV1OutputBank[lut].mask, kV1OutputBank[lut].shift);
    }
}

bool CHXR5CardRouting::SetLUTHostAccessBank(uint32_t number) {
    const uint32_t version = LUTVersion();
    if (version == 2)
        return SetV2LUTHostAccessBank(number);
    if (version == 3)
        return SetV3LUTHostAccessBank(number);
    if (number > kLastV1BankNumber)
        return false;
    auto write = [this](const Field& f, uint32_t value) { return WriteRegister(f.reg, value, f.mask, f.shift); };
    // The fifth LUT is reached by turning the second set off, setting the first set's bank to 0
    // and then raising the fifth LUT's select. Number 9 ends with bank bit 1. The chain stops at
    // the first failed write and leaves the earlier ones in place.
    if (number >= 8)
        return write(kSecondSetSelect, 0) && write(kFirstSetBank, 0) && write(kLUT5Select, 1) &&
               write(kLUT5Bank, number - 8);
    // Devices with a fifth LUT, and one more, leave its select set until cleared.
    const HXR5DeviceID deviceID = GetDeviceID();
    // Numbers below 8 would otherwise keep pointing at the fifth LUT after an earlier 8 or 9. On
    // other devices the bit is not written and keeps its value.
    if ((HXR5DeviceCountLUTs(deviceID) == 5 || deviceID == DEVICE_ID_UX4KUFC) && !write(kLUT5Select, 0))
        return false;
    if (number < 4)
        return write(kSecondSetSelect, 0) && write(kFirstSetBank, number);
    // Number 5 sets the select and writes bank 1 to the top two bits, so a register of 0 becomes
    // 0x60000000.
    return write(kSecondSetSelect, 1) && write(kSecondSetBank, number - 4);
}

bool CHXR5CardRouting::GetLUTHostAccessBank(uint32_t& number, HXR5Channel lut) {
    if (lut > kLastLUT)
        return false;
    const uint32_t version = LUTVersion();
    if (version == 2)
        return GetV2LUTHostAccessBank(number, lut);
    if (version == 3)
        return GetV3LUTHostAccessBank(number, lut);
    uint32_t value = 0;
    switch (lut) {
    case HXR5_CHANNEL1:
    // Both LUTs share one field that holds the whole number 0..3, so either of them may get a
    // number belonging to the other. The select bits are not consulted for any LUT of this layout.
    case HXR5_CHANNEL2: return ReadField(kFirstSetBank.reg, kFirstSetBank.mask, kFirstSetBank.shift, number);
    case HXR5_CHANNEL3:
    case HXR5_CHANNEL4: {
        const bool read = ReadRegister(kSecondSetBank.reg, value, kSecondSetBank.mask, kSecondSetBank.shift);
        // On a failed read the number is still set, to the base of this pair, while the result is
        // false.
        number = 4 + (read ? value : 0);
        return read;
    }
    case HXR5_CHANNEL5: {
        const bool read = ReadRegister(kLUT5Bank.reg, value, kLUT5Bank.mask, kLUT5Bank.shift);
        number = 8 + (read ? value : 0);
        return read;
    }
    default: return false;
    }
}

bool CHXR5CardRouting::SetLUTSaturation(HXR5Channel lut, uint32_t value) {
    if (lut > kLastLUT)
        return false;
    // Ten bits in the same register split as the mode: LUT 1 alone, the others together. The mask
    // cuts larger values, so 0x7FF is stored as 0x3FF.
    return WriteRegister(lut == HXR5_CHANNEL1 ? kRegCh1ColorCorrectionControl : kRegCh2ColorCorrectionControl, value,
                         kSaturationMask, 0);
}

bool CHXR5CardRouting::GetLUTSaturation(HXR5Channel lut, uint32_t& value) {
    if (lut > kLastLUT)
        return false;
    return ReadRegister(lut == HXR5_CHANNEL1 ? kRegCh1ColorCorrectionControl : kRegCh2ColorCorrectionControl, value,
                        kSaturationMask, 0);
}

bool CHXR5CardRouting::SetDeviceTableLoadAddress(uint32_t frame, uint32_t block) {
    // Works the same on each layout and needs no version or capability check, because this table
    // has one register for the whole device.
    return WriteRegister(kRegReserved343, LUTLoadAddress(frame, block), kLoadAddressMask, 0);
}

bool CHXR5CardRouting::TriggerDeviceTableLoad() { return PulseLoadTrigger(kRegReserved343); }

bool CHXR5CardRouting::SetLUTLoadAddress(HXR5Channel lut, uint32_t frame, uint32_t block) {
    if (lut > kLastLUT)
        return false;
    if (LUTVersion() != 3)
        return WriteRegister(LUTLoadRegister(lut), LUTLoadAddress(frame, block), kLoadAddressMask, 0);
    // The third layout has a separate capability for loads. A LUT whose control register may be
    // used can still refuse loads.
    if (lut >= GetNumSupported(kCountLUTs) || !V3CapabilityBit(lut, kV3CapLoad))
        return false;
    return WriteRegister(V3Load(lut), LUTLoadAddress(frame, block), kLoadAddressMask, 0);
}

bool CHXR5CardRouting::TriggerLUTLoad(HXR5Channel lut) {
    if (lut > kLastLUT)
        return false;
    if (LUTVersion() != 3)
        return PulseLoadTrigger(LUTLoadRegister(lut));
    // The same conditions as in SetLUTLoadAddress, so a LUT that refuses an address also refuses
    // the trigger. Set the address first, since the pulse touches bit 31 only.
    if (lut >= GetNumSupported(kCountLUTs) || !V3CapabilityBit(lut, kV3CapLoad))
        return false;
    return PulseLoadTrigger(V3Load(lut));
}
