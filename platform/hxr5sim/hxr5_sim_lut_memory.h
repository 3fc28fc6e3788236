// HXR5SimLutMemory: the colour look-up tables of a simulated card and the two
// register windows through which the host reaches them. Each LUT has two banks
// of three tables (red, green, blue) of 4096 12-bit entries. The 10-bit
// registers (512-2047) show the table set of the LUT and bank selected for host
// access, entry k as 12-bit entry 4k shifted down by 2 (a 10-bit write fills
// entries 4k..4k+3 with v << 2); the 12-bit window (0x3800-0x3FFF) shows, in
// 12-bit mode, the one table of that set that the 12-bit page chooses. Which
// LUT and bank are selected follows the card's LUT register layout. The
// methods run with the card's lock held.
#pragma once

#include <cstdint>
#include <vector>

class HXR5SimCard;
struct HXR5SimRegisterSetting;

class HXR5SimLutMemory {
public:
    static constexpr uint32_t kLUTs = 8;
    static constexpr uint32_t kBanks = 2;
    static constexpr uint32_t kColours = 3;  // red, green, blue
    static constexpr uint32_t kEntries = 4096;
    static constexpr uint32_t kFirst10BitRegister = 512;
    static constexpr uint32_t kLast10BitRegister = 2047;
    static constexpr uint32_t kFirstWindowRegister = 0x3800;
    static constexpr uint32_t kLastWindowRegister = 0x3FFF;
    // The control registers of the layouts are kRegGlobalControl,
    // kRegCh1ColorCorrectionControl and kRegLUTV2Control; the third layout's
    // capability register of LUT n lies at this one + 4n, its control at + 2.
    static constexpr uint32_t kRegV3Capability = 13824;
    // What a version-3 LUT's capability register starts with: operations on
    // the control register, bank 1 and loads allowed, 10-bit mode.
    static constexpr uint32_t kV3Capabilities = 0x1110;

    // Bytes of the tables in the card's object.
    static constexpr uint64_t Bytes() { return uint64_t(kLUTs) * kBanks * kColours * kEntries * 2; }

    // The registers a card with `count` LUTs of layout `version` starts with:
    // the two windows with their hooks and, for the third layout, each LUT's
    // capability register.
    static void AddRegisters(uint32_t version, uint32_t count, std::vector<HXR5SimRegisterSetting>& registers);

    // Which table set the host reaches now. False when none is: no LUT is
    // enabled (second and third layouts) or the selection names a LUT the
    // card does not have.
    struct Selection {
        uint32_t lut = 0;
        uint32_t bank = 0;
        bool twelveBit = false;
        uint32_t page = 0;  // 3 red, 2 green, 1 blue; 0 shows nothing
    };
    static bool Selected(HXR5SimCard& card, Selection& selection);

    // One table of the card; null for numbers out of range.
    static uint16_t* Table(HXR5SimCard& card, uint32_t lut, uint32_t bank, uint32_t colour);

    // The register hooks of the two windows. Reads through a window that
    // reaches no table give 0 and writes go nowhere.
    static uint32_t Read10Bit(HXR5SimCard& card, uint32_t number, uint32_t& raw);
    static uint32_t Write10Bit(HXR5SimCard& card, uint32_t number, uint32_t merged, bool& store);
    static uint32_t ReadWindow(HXR5SimCard& card, uint32_t number, uint32_t& raw);
    static uint32_t WriteWindow(HXR5SimCard& card, uint32_t number, uint32_t merged, bool& store);
};
