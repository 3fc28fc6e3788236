/*
 * Turns host accesses to the look-up table registers into reads and writes of 16-bit entries in
 * the card's object. Each hook works out the selection afresh from the control registers and then
 * finds the table from it, so a change of LUT, bank, page or mode counts from the next access. The
 * 10-bit hooks take the colour from the register number, the 12-bit ones from the selected page. A
 * failed selection becomes a null table, which reads as 0 and swallows writes, still with result
 * 0.
 */
#include "hxr5_sim_lut_memory.h"

#include "hxr5_register_names.h"
#include "hxr5_sim_card.h"
#include "hxr5_sim_profile.h"
#include "hxr5_sim_register_hooks.h"

namespace {

uint32_t Peek(HXR5SimCard& card, uint32_t number) { return card.RegistersLocked().Peek(number); }

uint32_t Bit(uint32_t value, uint32_t bit) { return (value >> bit) & 1; }

// The colour a 12-bit page shows: 3 red, 2 green, 1 blue; kColours for none.
uint32_t ColourOfPage(uint32_t page) { return page >= 1 && page <= 3 ? 3 - page : HXR5SimLutMemory::kColours; }

// The table set a window reaches, or null.
uint16_t* SelectedTable(HXR5SimCard& card, uint32_t colour, HXR5SimLutMemory::Selection& selection) {
    if (!HXR5SimLutMemory::Selected(card, selection))
        return nullptr;
    return HXR5SimLutMemory::Table(card, selection.lut, selection.bank, colour);
}

}  // namespace

// A card without LUTs gets no hooks at all. With four LUTs of version 3 the capability registers
// are 13824, 13828, 13832 and 13836.
void HXR5SimLutMemory::AddRegisters(uint32_t version, uint32_t count, std::vector<HXR5SimRegisterSetting>& registers) {
    if (count == 0)
        return;
    for (uint32_t r = kFirst10BitRegister; r <= kLast10BitRegister; ++r)
        registers.push_back({r, 0, 0, kHXR5SimHookLut10Bit});
    for (uint32_t r = kFirstWindowRegister; r <= kLastWindowRegister; ++r)
        registers.push_back({r, 0, 0, kHXR5SimHookLutWindow});
    if (version == 3)
        for (uint32_t n = 0; n < count && n < kLUTs; ++n)
            registers.push_back({kRegV3Capability + 4 * n, kV3Capabilities, 0xFFFFFFFF, kHXR5SimHookNone});
}

// The lowest-numbered enabled LUT wins in layouts 2 and 3. On false the selection may be partly
// filled, so callers must not use it.
bool HXR5SimLutMemory::Selected(HXR5SimCard& card, Selection& selection) {
    const HXR5SimCardShared& s = card.Shared();
    // The clamp keeps the loops below within the tables and, in the second layout, bank bits
    // within 8 to 15.
    const uint32_t count = s.lutCount < kLUTs ? s.lutCount : kLUTs;
    if (s.lutVersion == 3) {
        // The first enabled LUT; its own bank, page and mode.
        for (uint32_t n = 0; n < count; ++n) {
            const uint32_t control = Peek(card, kRegV3Capability + 4 * n + 2);
            if (!Bit(control, 0))
                continue;
            selection.lut = n;
            selection.bank = Bit(control, 4);
            selection.page = (control >> 8) & 3;
            // The mode comes from the capability register, not from the control register that
            // gives bank and page.
            selection.twelveBit = Bit(Peek(card, kRegV3Capability + 4 * n), 0) != 0;
            return true;
        }
        return false;
    }
    // The first two layouts share this register for mode and page.
    const uint32_t control = Peek(card, kRegLUTV2Control);
    selection.twelveBit = Bit(control, 28) != 0;
    selection.page = (control >> 24) & 3;
    if (s.lutVersion == 2) {
        // The first enabled LUT, at its own host-access bank.
        for (uint32_t n = 0; n < count; ++n)
            if (Bit(control, n)) {
                selection.lut = n;
                selection.bank = Bit(control, 8 + n);
                return true;
            }
        return false;
    }
    // The first layout spreads the host-access bank number 0..9 over three
    // fields: the fifth LUT's select, the second set's select, and the first set's.
    const uint32_t cc = Peek(card, kRegCh1ColorCorrectionControl);
    // Bit 28 is tested before bit 29, so it wins when both are set. The three branches give 8-9,
    // 4-7 and 0-3; number 5 is LUT 2, bank 1.
    uint32_t number;
    if (Bit(cc, 28))
        number = 8 + Bit(cc, 20);
    else if (Bit(cc, 29))
        number = 4 + (cc >> 30);
    else
        number = Peek(card, kRegGlobalControl) >> 30;
    selection.lut = number / 2;
    selection.bank = number & 1;
    return selection.lut < count;
}

uint16_t* HXR5SimLutMemory::Table(HXR5SimCard& card, uint32_t lut, uint32_t bank, uint32_t colour) {
    if (lut >= kLUTs || bank >= kBanks || colour >= kColours)
        return nullptr;
    auto* tables = reinterpret_cast<uint16_t*>(card.Base() + card.Shared().lutMemoryOffset);
    // The offset counts entries, not bytes: LUT 1, bank 1, colour 2 is table (1 * 2 + 1) * 3 + 2 =
    // 11, at entry 45056.
    return tables + ((uint64_t(lut) * kBanks + bank) * kColours + colour) * kEntries;
}

// Register 512 + 512c + i holds 10-bit entries 2i (bits 6-15) and 2i+1 (bits 22-31) of colour c.
uint32_t HXR5SimLutMemory::Read10Bit(HXR5SimCard& card, uint32_t number, uint32_t& raw) {
    const uint32_t index = number - kFirst10BitRegister;
    Selection selection;
    raw = 0;
    if (const uint16_t* table = SelectedTable(card, index / 512, selection)) {
        const uint32_t k = 2 * (index % 512);
        // Only the first of each four entries is read, without its low two bits: 0x4C shows as
        // 0x13.
        raw = (uint32_t(table[4 * k] >> 2) << 6) | (uint32_t(table[4 * k + 4] >> 2) << 22);
    }
    return 0;
}

uint32_t HXR5SimLutMemory::Write10Bit(HXR5SimCard& card, uint32_t number, uint32_t merged, bool& store) {
    store = false;
    const uint32_t index = number - kFirst10BitRegister;
    Selection selection;
    if (uint16_t* table = SelectedTable(card, index / 512, selection)) {
        const uint32_t k = 2 * (index % 512);
        // With merged 0x01C00140 the fields are 5 and 7, so four entries become 0x14 and the next
        // four 0x1C. Finer values written through the window are lost here.
        const uint16_t first = static_cast<uint16_t>(((merged >> 6) & 0x3FF) << 2);
        const uint16_t second = static_cast<uint16_t>(((merged >> 22) & 0x3FF) << 2);
        for (uint32_t j = 0; j < 4; ++j) {
            table[4 * k + j] = first;
            table[4 * k + 4 + j] = second;
        }
    }
    return 0;
}

// Window register 0x3800 + i holds 12-bit entries 2i (bits 0-11) and 2i+1 (bits 16-27) of the page's colour.
uint32_t HXR5SimLutMemory::ReadWindow(HXR5SimCard& card, uint32_t number, uint32_t& raw) {
    raw = 0;
    Selection selection;
    if (!Selected(card, selection) || !selection.twelveBit)
        return 0;
    // Page 0 maps to kColours, which Table refuses, so raw stays 0.
    if (const uint16_t* table = Table(card, selection.lut, selection.bank, ColourOfPage(selection.page))) {
        // The last register gives k = 2 * 0x7FF = 4094, so the window ends exactly at entry 4095.
        const uint32_t k = 2 * (number - kFirstWindowRegister);
        // No mask is needed for what the two write hooks store, as neither exceeds 12 bits.
        raw = uint32_t(table[k]) | (uint32_t(table[k + 1]) << 16);
    }
    return 0;
}

uint32_t HXR5SimLutMemory::WriteWindow(HXR5SimCard& card, uint32_t number, uint32_t merged, bool& store) {
    store = false;
    Selection selection;
    if (!Selected(card, selection) || !selection.twelveBit)
        return 0;
    if (uint16_t* table = Table(card, selection.lut, selection.bank, ColourOfPage(selection.page))) {
        const uint32_t k = 2 * (number - kFirstWindowRegister);
        // Bits 12-15 and 28-31 are dropped: 0xFABCF123 stores 0x123 and 0xABC.
        table[k] = static_cast<uint16_t>(merged & 0xFFF);
        table[k + 1] = static_cast<uint16_t>((merged >> 16) & 0xFFF);
    }
    return 0;
}
