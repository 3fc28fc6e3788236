// CHXR5CardRouting: the colour look-up tables moved between host and card: 10-bit
// sets (1024 entries a colour) through the LUT registers, 12-bit sets (4096)
// through the 12-bit window one colour page at a time, tables of real values
// rounded to entries, and downloads into a chosen LUT and bank. Every register
// is one driver call; table reads and writes go on past a failed call and
// report the count at the end.
#include <cmath>

#include "chxr5_card_routing.h"
#include "zok_debug.h"

namespace {

// Moves red, green and blue tables as one set, with the public forms funnelled into one writer and
// one reader for each entry width. Real values are rounded to entries and passed to the integer
// writers, which pack two entries into a register and count failed calls and non-zero words for a
// shared finishing step. A target travels with each write, naming the LUT whose mode is asked and
// the one whose page is switched. The three colours share the 12-bit window, so a page must be
// selected before the window is used. Downloads wrap the same writers between enabling and
// disabling a LUT.
constexpr uint32_t k10BitEntries = 1024;
constexpr uint32_t k12BitEntries = 4096;
// Both maxima are one less than a power of two, so they serve as clamping limits for real values
// and as bit masks for register fields.
constexpr uint32_t k10BitMax = 1023;
constexpr uint32_t k12BitMax = 4095;
constexpr uint32_t kLastBank = 1;

// 10-bit registers: register base + i holds entries 2i (bits 6-15) and 2i+1 (bits 22-31).
constexpr uint32_t k10BitBase[3] = {512, 1024, 1536};  // red, green, blue
// Two entries a register: 512 registers carry the 1024 entries of a colour.
constexpr uint32_t k10BitRegisters = 512;
// 12-bit window: register 0x3800 + i holds entries 2i (bits 0-11) and 2i+1 (bits 16-27)
// of the colour the page selects.
constexpr uint32_t kWindowBase = 0x3800;
// 2048 registers of two entries make the 4096 entries of one page.
constexpr uint32_t kWindowRegisters = 2048;
// Indexed by the same colour number as the table arrays in the functions below, so index 0, red,
// selects page 3. The orders must stay in step.
constexpr uint32_t kPageOf[3] = {3, 2, 1};  // red, green, blue
// A 10-bit entry v written through the window: four 12-bit entries v << 2, two a register.
constexpr uint32_t kExpand10To12 = 0x40004;

// Names given to the reports. A shared helper reports under its own stage: register failures of a
// Load appear under the Write name and those of a Get under the Read name, while a short table
// given to a Load is reported as Load.
constexpr const char* kDownload = "CHXR5Card::DownloadLUTToHW";
constexpr const char* kDownload12 = "CHXR5Card::Download12BitLUTToHW";
constexpr const char* kLoad = "CHXR5Card::LoadLUTTables";
constexpr const char* kLoad12 = "CHXR5Card::Load12BitLUTTables";
constexpr const char* kWrite = "CHXR5Card::WriteLUTTables";
constexpr const char* kWrite12 = "CHXR5Card::Write12BitLUTTables";
constexpr const char* kGet = "CHXR5Card::GetLUTTables";
constexpr const char* kGet12 = "CHXR5Card::Get12BitLUTTables";
constexpr const char* kRead = "CHXR5Card::ReadLUTTables";
constexpr const char* kRead12 = "CHXR5Card::Read12BitLUTTables";

// The size error of a set with a table shorter than `entries`, else "".
template <typename Table>
std::string SizeProblem(const Table& red, const Table& green, const Table& blue, size_t entries) {
    // Longer tables pass; the transfers use just their first `entries` values.
    if (red.size() >= entries && green.size() >= entries && blue.size() >= entries)
        return std::string();
    return "Size error (< " + std::to_string(entries) + "): R=" + std::to_string(red.size()) +
           " G=" + std::to_string(green.size()) + " B=" + std::to_string(blue.size());
}

// A value-form entry to a register entry: rounded half up, then held to 0..max
// (NaN gives 0).
uint16_t ToEntry(double value, uint32_t max) {
    // 2.5 becomes 3 and -0.3 becomes 0. The comparison below is written as a negation so that NaN,
    // for which every ordering test is false, also takes the zero branch.
    const double t = std::trunc(value + 0.5);
    if (!(t > 0))
        return 0;
    // The limit is applied before the cast, since converting a double outside the range of
    // uint16_t is undefined. Infinity ends here too.
    if (t >= max)
        return static_cast<uint16_t>(max);
    return static_cast<uint16_t>(t);
}

// The caller must have checked that values holds at least count elements, as they are indexed
// without a bounds check. The result has exactly count entries, so a surplus is dropped.
std::vector<uint16_t> ToEntries(const std::vector<double>& values, size_t count, uint32_t max) {
    std::vector<uint16_t> entries(count);
    for (size_t i = 0; i < count; ++i)
        entries[i] = ToEntry(values[i], max);
    return entries;
}

// Clearing first matters: resize alone would keep old entries in a table that already has
// elements.
void Reset(std::vector<uint16_t>& table, size_t entries) {
    table.clear();
    table.resize(entries, 0);
}

// Used on the caller's outputs in GetLUTValues, so an early failure there leaves full-length
// tables of zeros.
void Reset(std::vector<double>& table, size_t entries) {
    table.clear();
    table.resize(entries, 0.0);
}

}  // namespace

// Public forms ask the first LUT for 12-bit mode and select the page of every LUT.
bool CHXR5CardRouting::WriteLUTTables(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                      const std::vector<uint16_t>& blue) {
    return WriteLUTSet(LUTTarget{HXR5_CHANNEL1, kEveryLUT}, red, green, blue);
}

bool CHXR5CardRouting::Write12BitLUTTables(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                           const std::vector<uint16_t>& blue) {
    return Write12BitLUTSet(LUTTarget{HXR5_CHANNEL1, kEveryLUT}, red, green, blue);
}

bool CHXR5CardRouting::LoadLUTTables(const std::vector<double>& red, const std::vector<double>& green,
                                     const std::vector<double>& blue) {
    return LoadLUTSet(LUTTarget{HXR5_CHANNEL1, kEveryLUT}, red, green, blue);
}

bool CHXR5CardRouting::Load12BitLUTTables(const std::vector<double>& red, const std::vector<double>& green,
                                          const std::vector<double>& blue) {
    return Load12BitLUTSet(LUTTarget{HXR5_CHANNEL1, kEveryLUT}, red, green, blue);
}

// The pointer must lead to 1024 readable doubles; their number cannot be checked here. The one
// curve is used for all three colours.
bool CHXR5CardRouting::LoadLUTTable(const double* table) {
    if (!table)
        return false;
    const std::vector<double> values(table, table + k10BitEntries);
    return LoadLUTTables(values, values, values);
}

// Takes a 10-bit set whichever mode the LUT is in: outside 12-bit mode it goes to the 10-bit
// registers, otherwise it is stretched to fill the 12-bit tables. p counts pairs of entries, and
// all three colours of a pair are written before the next pair.
bool CHXR5CardRouting::WriteLUTSet(const LUTTarget& target, const std::vector<uint16_t>& red,
                                   const std::vector<uint16_t>& green, const std::vector<uint16_t>& blue) {
    // Must precede the loops, which index the tables unchecked up to 2 * 511 + 1 = 1023.
    if (!TablesFit(kWrite, SizeProblem(red, green, blue, k10BitEntries)))
        return false;
    const std::vector<uint16_t>* tables[3] = {&red, &green, &blue};
    uint32_t failures = 0;
    uint32_t nonZero = 0;
    // A failed write is counted and the loop goes on. The value counts as non-zero even if its
    // write failed, because that count describes the data, not the transfer.
    auto write = [&](uint32_t reg, uint32_t value) {
        failures += WriteRegister(reg, value) ? 0 : 1;
        nonZero += value != 0 ? 1 : 0;
    };
    for (uint32_t p = 0; p < k10BitRegisters; ++p) {
        if (!Is12BitLUTMode(target.modeLUT)) {
            for (uint32_t c = 0; c < 3; ++c) {
                // Integer entries are cut to 10 bits, not clamped: 1024 is written as 0, whereas
                // the real value 1024.0 would have become 1023. The mask also keeps an entry out
                // of its neighbour's bits.
                const uint32_t e0 = (*tables[c])[2 * p] & k10BitMax;
                const uint32_t e1 = (*tables[c])[2 * p + 1] & k10BitMax;
                // Entries 1 and 2 give 0x00800040: the first lands at bit 6, the second at bit 22.
                write(k10BitBase[c] + p, ((e1 << 16) + e0) << 6);
            }
            continue;
        }
        // Each entry fills four 12-bit entries of its colour's page.
        for (uint32_t c = 0; c < 3; ++c) {
            // The colour changes on every pass of this inner loop, so the page has to be selected
            // again for each pair.
            if (!Set12BitLUTPage(kPageOf[c], target.pageLUT)) {
                ++failures;  // never into another colour's table
                continue;
            }
            const uint32_t e0 = (*tables[c])[2 * p] & k10BitMax;
            const uint32_t e1 = (*tables[c])[2 * p + 1] & k10BitMax;
            // A pair covers four registers, eight 12-bit entries. Pair 1 takes 0x3804 to 0x3807,
            // entries 8 to 15, and pair 511 ends at the window's last register.
            const uint32_t at = kWindowBase + 4 * p;
            // The multiplication places v << 2 in both halves of the word: 0x3FF gives 0x0FFC0FFC.
            // Two such registers make the four copies.
            write(at, e0 * kExpand10To12);
            write(at + 1, e0 * kExpand10To12);
            write(at + 2, e1 * kExpand10To12);
            write(at + 3, e1 * kExpand10To12);
        }
    }
    return FinishTableTransfer(kWrite, failures, nonZero, "WriteRegister");
}

bool CHXR5CardRouting::Write12BitLUTSet(const LUTTarget& target, const std::vector<uint16_t>& red,
                                        const std::vector<uint16_t>& green, const std::vector<uint16_t>& blue) {
    if (!TablesFit(kWrite12, SizeProblem(red, green, blue, k12BitEntries)))
        return false;
    // There is no fallback to the 10-bit registers: outside 12-bit mode the set is refused,
    // without a report and before anything is written.
    if (!Is12BitLUTMode(target.modeLUT))
        return false;
    const std::vector<uint16_t>* tables[3] = {&red, &green, &blue};
    uint32_t failures = 0;
    uint32_t nonZero = 0;
    for (uint32_t c = 0; c < 3; ++c) {
        // Each colour is written completely before the next, so one page selection serves its 2048
        // registers.
        if (!Set12BitLUTPage(kPageOf[c], target.pageLUT)) {
            ++failures;  // the colour is left out rather than written into another one's table
            continue;
        }
        const std::vector<uint16_t>& t = *tables[c];
        for (uint32_t i = 0; i < kWindowRegisters; ++i) {
            // Entries 0x123 and 0x456 pack into 0x04560123. Bits above the lower twelve are
            // dropped, so 4096 would be written as 0.
            const uint32_t value = (uint32_t(t[2 * i + 1] & k12BitMax) << 16) | (t[2 * i] & k12BitMax);
            failures += WriteRegister(kWindowBase + i, value) ? 0 : 1;
            nonZero += value != 0 ? 1 : 0;
        }
    }
    return FinishTableTransfer(kWrite12, failures, nonZero, "WriteRegister");
}

bool CHXR5CardRouting::LoadLUTSet(const LUTTarget& target, const std::vector<double>& red,
                                  const std::vector<double>& green, const std::vector<double>& blue) {
    // Checked here as well as in the writer, because ToEntries reads the full count from each
    // table first.
    if (!TablesFit(kLoad, SizeProblem(red, green, blue, k10BitEntries)))
        return false;
    return WriteLUTSet(target, ToEntries(red, k10BitEntries, k10BitMax), ToEntries(green, k10BitEntries, k10BitMax),
                       ToEntries(blue, k10BitEntries, k10BitMax));
}

bool CHXR5CardRouting::Load12BitLUTSet(const LUTTarget& target, const std::vector<double>& red,
                                       const std::vector<double>& green, const std::vector<double>& blue) {
    if (!TablesFit(kLoad12, SizeProblem(red, green, blue, k12BitEntries)))
        return false;
    // The rounded tables have exactly 4096 entries, so the writer's size check passes; the mode is
    // asked there, after the conversion.
    return Write12BitLUTSet(target, ToEntries(red, k12BitEntries, k12BitMax),
                            ToEntries(green, k12BitEntries, k12BitMax), ToEntries(blue, k12BitEntries, k12BitMax));
}

// Turns the counts of a transfer into its result. A single failure makes it false, and one report
// carries the total. A refused page selection counts as one failure, although it skips 2048
// registers in the 12-bit transfers.
bool CHXR5CardRouting::FinishTableTransfer(const char* method, uint32_t failures, uint32_t nonZero, const char* call) {
    if (failures > 0) {
        ReportLUT(ZOK_DebugSeverity_Error, method, __LINE__,
                  GetDisplayName() + " " + std::to_string(failures) + " " + call + " calls failed");
        return false;
    }
    // A set of zeros is still a success and gets just a warning. It is looked at after the
    // failures, so a failed transfer does not also warn about zeros.
    if (nonZero == 0)
        ReportLUT(ZOK_DebugSeverity_Warning, method, __LINE__, GetDisplayName() + " All zero LUT table values!");
    return true;
}

// Reads the 10-bit registers without asking for the mode or selecting a page. The outputs are
// resized to 1024 entries, and on failure they keep what could be read.
bool CHXR5CardRouting::ReadLUTTables(std::vector<uint16_t>& red, std::vector<uint16_t>& green,
                                     std::vector<uint16_t>& blue) {
    std::vector<uint16_t>* tables[3] = {&red, &green, &blue};
    for (std::vector<uint16_t>* t : tables)
        Reset(*t, k10BitEntries);
    uint32_t failures = 0;
    uint32_t nonZero = 0;
    for (uint32_t i = 0; i < k10BitRegisters; ++i)
        for (uint32_t c = 0; c < 3; ++c) {
            uint32_t value = 0;
            if (!ReadRegister(k10BitBase[c] + i, value)) {
                ++failures;
                // Makes both entries of a failed register zero, whatever the call left in value.
                value = 0;
            }
            nonZero += value != 0 ? 1 : 0;
            (*tables[c])[2 * i] = static_cast<uint16_t>((value >> 6) & k10BitMax);
            (*tables[c])[2 * i + 1] = static_cast<uint16_t>((value >> 22) & k10BitMax);
        }
    return FinishTableTransfer(kRead, failures, nonZero, "ReadRegister");
}

bool CHXR5CardRouting::Read12BitLUTTables(std::vector<uint16_t>& red, std::vector<uint16_t>& green,
                                          std::vector<uint16_t>& blue) {
    return Read12BitLUTSet(LUTTarget{HXR5_CHANNEL1, kEveryLUT}, red, green, blue);
}

bool CHXR5CardRouting::Read12BitLUTSet(const LUTTarget& target, std::vector<uint16_t>& red,
                                       std::vector<uint16_t>& green, std::vector<uint16_t>& blue) {
    // Returns before the outputs are reset, so outside 12-bit mode the caller's tables keep their
    // old contents and size.
    if (!Is12BitLUTMode(target.modeLUT))
        return false;
    std::vector<uint16_t>* tables[3] = {&red, &green, &blue};
    for (std::vector<uint16_t>* t : tables)
        Reset(*t, k12BitEntries);
    uint32_t failures = 0;
    uint32_t nonZero = 0;
    for (uint32_t c = 0; c < 3; ++c) {
        if (!Set12BitLUTPage(kPageOf[c], target.pageLUT)) {
            ++failures;  // the colour stays zero rather than showing another one's table
            continue;
        }
        std::vector<uint16_t>& t = *tables[c];
        for (uint32_t i = 0; i < kWindowRegisters; ++i) {
            uint32_t value = 0;
            if (!ReadRegister(kWindowBase + i, value)) {
                ++failures;
                value = 0;
            }
            nonZero += value != 0 ? 1 : 0;
            t[2 * i] = static_cast<uint16_t>(value & k12BitMax);
            t[2 * i + 1] = static_cast<uint16_t>((value >> 16) & k12BitMax);
        }
    }
    return FinishTableTransfer(kRead12, failures, nonZero, "ReadRegister");
}

bool CHXR5CardRouting::GetLUTTables(std::vector<double>& red, std::vector<double>& green, std::vector<double>& blue) {
    return GetLUTValues(false, red, green, blue);
}

bool CHXR5CardRouting::Get12BitLUTTables(std::vector<double>& red, std::vector<double>& green,
                                         std::vector<double>& blue) {
    return GetLUTValues(true, red, green, blue);
}

// Reads into integer tables and copies them only after a complete success. Unlike the integer
// readers, which keep partial data, a failure therefore leaves the caller with zeros throughout.
bool CHXR5CardRouting::GetLUTValues(bool twelveBit, std::vector<double>& red, std::vector<double>& green,
                                    std::vector<double>& blue) {
    const char* method = twelveBit ? kGet12 : kGet;
    const size_t entries = twelveBit ? k12BitEntries : k10BitEntries;
    std::vector<double>* outputs[3] = {&red, &green, &blue};
    for (std::vector<double>* t : outputs)
        Reset(*t, entries);
    // Asked after the reset, so this refusal also yields 4096 zeros a colour.
    if (twelveBit && !Is12BitLUTMode(HXR5_CHANNEL1))
        return false;
    std::vector<uint16_t> r, g, b;
    if (!(twelveBit ? Read12BitLUTTables(r, g, b) : ReadLUTTables(r, g, b)))
        return false;
    // This check and the next guard the copy loop, which indexes sources and outputs up to entries
    // - 1 without a bounds check.
    if (r.size() != g.size() || g.size() != b.size()) {
        ReportLUT(ZOK_DebugSeverity_Error, method, __LINE__,
                  "Unexpected size mismatch: R(" + std::to_string(r.size()) + ")!=G(" + std::to_string(g.size()) +
                      ")!=B(" + std::to_string(b.size()) + ")");
        return false;
    }
    if (r.size() != red.size() || g.size() != green.size() || b.size() != blue.size()) {
        ReportLUT(ZOK_DebugSeverity_Error, method, __LINE__,
                  "Unexpected size mismatch: R(" + std::to_string(r.size()) + ")!=oR(" + std::to_string(red.size()) +
                      ") G(" + std::to_string(g.size()) + ")!=oG(" + std::to_string(green.size()) + ") B(" +
                      std::to_string(b.size()) + ")!=oB(" + std::to_string(blue.size()) + ")");
        return false;
    }
    const std::vector<uint16_t>* read[3] = {&r, &g, &b};
    // Entries are widened without scaling: 1023 becomes 1023.0, so the values can be given to the
    // Load forms again unchanged.
    for (uint32_t c = 0; c < 3; ++c)
        for (size_t i = 0; i < entries; ++i)
            (*outputs[c])[i] = (*read[c])[i];
    return true;
}

// A download enables the LUT, selects its host-access bank, writes the set and
// disables the LUT again, whatever the write gave. The set goes to that LUT:
// its own 12-bit mode and its own page.
template <typename Write>
bool CHXR5CardRouting::DownloadLUT(bool twelveBit, HXR5Channel lut, uint32_t bank, Write write) {
    // On a device without LUTs the two widths differ: a 12-bit download fails, while a 10-bit one
    // succeeds with nothing done.
    if (twelveBit) {
        if (!Is12BitLUTMode(lut) || HXR5DeviceCountLUTs(_boardID) == 0)
            return false;
    } else if (HXR5DeviceCountLUTs(_boardID) == 0) {
        return true;
    }
    if (!SetLUTEnable(true, lut))
        return false;
    // Banks are numbered two to a LUT: index 2 with bank 1 selects 5. A bank above 1 would reach
    // into the next LUT's pair, which is why CheckDownload runs first.
    bool done = SetLUTHostAccessBank(2 * lut + bank);
    // If the bank could not be selected nothing is written, since the set could land in the bank
    // selected before.
    if (done)
        done = write(LUTTarget{lut, lut});
    // Reached after a failed bank selection or write too. The result tells of those two steps, not
    // of this call.
    SetLUTEnable(false, lut);
    return done;
}

// An empty text means that the sizes fit; any other is reported as it stands.
bool CHXR5CardRouting::TablesFit(const char* method, const std::string& sizeProblem) {
    if (sizeProblem.empty())
        return true;
    ReportLUT(ZOK_DebugSeverity_Error, method, __LINE__, sizeProblem);
    return false;
}

// Tests sizes, then LUT, then bank, and stops at the first problem. The report flag silences the
// LUT and bank messages, but not a size error.
bool CHXR5CardRouting::CheckDownload(const char* method, const std::string& sizeProblem, HXR5Channel lut, uint32_t bank,
                                     bool report) {
    if (!TablesFit(method, sizeProblem))
        return false;
    if (IsInvalidChannel(lut)) {
        if (report)
            ReportLUT(ZOK_DebugSeverity_Error, method, __LINE__, "Bad LUT/channel (> 7): " + std::to_string(lut));
        return false;
    }
    if (bank > kLastBank) {
        if (report)
            ReportLUT(ZOK_DebugSeverity_Error, method, __LINE__, "Bad bank value (> 1): " + std::to_string(bank));
        return false;
    }
    return true;
}

bool CHXR5CardRouting::DownloadLUTToHW(const double* table, HXR5Channel lut, uint32_t bank) {
    // A raw pointer carries no length, so no size problem is passed, and a bad LUT or bank is
    // refused without a report.
    if (!table || !CheckDownload(kDownload, std::string(), lut, bank, false))
        return false;
    const std::vector<double> values(table, table + k10BitEntries);
    // The lambda may capture by reference because DownloadLUT runs it before returning.
    return DownloadLUT(false, lut, bank,
                       [&](const LUTTarget& target) { return LoadLUTSet(target, values, values, values); });
}

bool CHXR5CardRouting::DownloadLUTToHW(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                       const std::vector<uint16_t>& blue, HXR5Channel lut, uint32_t bank) {
    // WriteLUTSet checks the sizes again, but here a short table is refused before the LUT is
    // enabled or its bank switched.
    if (!CheckDownload(kDownload, SizeProblem(red, green, blue, k10BitEntries), lut, bank, true))
        return false;
    return DownloadLUT(false, lut, bank,
                       [&](const LUTTarget& target) { return WriteLUTSet(target, red, green, blue); });
}

bool CHXR5CardRouting::DownloadLUTToHW(const std::vector<double>& red, const std::vector<double>& green,
                                       const std::vector<double>& blue, HXR5Channel lut, uint32_t bank) {
    if (!CheckDownload(kDownload, SizeProblem(red, green, blue, k10BitEntries), lut, bank, true))
        return false;
    // The rounding happens inside the callback, so it runs while the LUT is enabled.
    return DownloadLUT(false, lut, bank, [&](const LUTTarget& target) { return LoadLUTSet(target, red, green, blue); });
}

bool CHXR5CardRouting::Download12BitLUTToHW(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                            const std::vector<uint16_t>& blue, HXR5Channel lut, uint32_t bank) {
    if (!CheckDownload(kDownload12, SizeProblem(red, green, blue, k12BitEntries), lut, bank, true))
        return false;
    // The LUT must already be in 12-bit mode; DownloadLUT refuses otherwise, before enabling it,
    // and does not switch the mode itself.
    return DownloadLUT(true, lut, bank,
                       [&](const LUTTarget& target) { return Write12BitLUTSet(target, red, green, blue); });
}

bool CHXR5CardRouting::Download12BitLUTToHW(const std::vector<double>& red, const std::vector<double>& green,
                                            const std::vector<double>& blue, HXR5Channel lut, uint32_t bank) {
    // The sizes are judged against 4096 entries, so a set of 1024 that suits the 10-bit form is
    // reported and refused here.
    if (!CheckDownload(kDownload12, SizeProblem(red, green, blue, k12BitEntries), lut, bank, true))
        return false;
    return DownloadLUT(true, lut, bank,
                       [&](const LUTTarget& target) { return Load12BitLUTSet(target, red, green, blue); });
}
