/*
 * Emulates a NOR flash as register hooks over one shared state, so both front ends see the same
 * memory, status bits and busy count. On the controller side a command write acts at once, using
 * the address and data registers written before it. On the SPI side bytes go from the transmit
 * FIFO through the NOR into the receive FIFO, and erases, programs and latch changes take effect
 * when the select line is released. Both paths meet in the same write check, erase and page
 * program. Busy time is counted in status polls, so it passes only when somebody reads the status.
 */
#include "hxr5_sim_flash.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include "hxr5_axi_spi_registers.h"
#include "hxr5_flash_controller_commands.h"
#include "hxr5_register_names.h"
#include "hxr5_sim_card.h"
#include "hxr5_sim_profile.h"
#include "hxr5_sim_register_hooks.h"
#include "hxr5_spi_flash_commands.h"

namespace {

using namespace HXR5FlashControllerCommands;

namespace Spi = HXR5SpiFlashCommands;
namespace Core = HXR5AxiSpiRegisters;

constexpr uint32_t kSubsectorBytes = 4096;
constexpr uint32_t kPageBytes = 256;

struct Chip {
    uint32_t id;
    uint32_t sectorBytes;
};
constexpr Chip kChips[] = {
    {0x010219, 64 << 10}, {0x010220, 256 << 10}, {0x012018, 64 << 10}, {0x202018, 256 << 10}, {0x20BA20, 64 << 10},
    {0x9D6019, 64 << 10}, {0xC22018, 256 << 10}, {0xC84018, 64 << 10}, {0xEF4018, 64 << 10},
};

// The reference points into the card's shared state, so it is for use under the card's lock.
HXR5SimFlashShared& Flash(HXR5SimCard& card) { return card.Shared().flash; }

uint32_t Peek(HXR5SimCard& card, uint32_t number) { return card.RegistersLocked().Peek(number); }

// Writes the register's cell directly. A number that Find does not resolve is dropped without an
// error.
void Store(HXR5SimCard& card, uint32_t number, uint32_t value) {
    HXR5SimRegisterFile::Cell cell;
    if (card.RegistersLocked().Find(number, true, cell))
        *cell.value = value;
}

// One look at the busy state: an erase or program stays busy for a number of
// status reads.
bool PollBusy(HXR5SimFlashShared& f) {
    // With busyLeft at 3, three polls answer busy and the fourth clears the status bit and answers
    // idle.
    if (f.busyLeft > 0) {
        --f.busyLeft;
        return true;
    }
    f.status &= ~HXR5SimFlash::kStatusBusy;
    return false;
}

// Clearing write enable here is what uses up the latch, so the next erase or program needs a new
// write enable. With busyReads at 0 the first poll already answers idle.
void StartBusy(HXR5SimFlashShared& f) {
    f.status = (f.status | HXR5SimFlash::kStatusBusy) & ~HXR5SimFlash::kStatusWriteEnable;
    f.busyLeft = f.busyReads;
}

// Erases and programs need the write-enable latch and no protected block;
// either way the latch is used up.
bool MayWrite(HXR5SimFlashShared& f) {
    // This tests the latch without clearing it; after a true result the caller has to go on to
    // StartBusy.
    const bool ok =
        (f.status & HXR5SimFlash::kStatusWriteEnable) != 0 && (f.status & HXR5SimFlash::kStatusProtect) == 0;
    if (!ok)
        ++f.refused;
    return ok;
}

void WriteStatus(HXR5SimFlashShared& f, uint32_t value) {
    // Unlike MayWrite this ignores the protection bits; otherwise a protected flash could not be
    // unprotected again.
    if ((f.status & HXR5SimFlash::kStatusWriteEnable) == 0) {
        ++f.refused;
        return;
    }
    // The mask keeps a written value from setting the busy or write-enable bit: 0xFF is stored as
    // 0x9C, and StartBusy then makes it 0x9D.
    f.status = value & 0x9C;
    StartBusy(f);
}

void Erase(HXR5SimCard& card, uint64_t address, uint32_t bytes) {
    HXR5SimFlashShared& f = Flash(card);
    if (!MayWrite(f))
        return;
    // Busy starts before the range checks, so an accepted erase that hits no memory still uses the
    // latch and busy time but is not counted in erases.
    StartBusy(f);
    if (bytes == 0)
        return;
    // Rounds down to the start of the erase unit: 0x12345 with 64 KiB sectors gives 0x10000.
    const uint64_t start = address / bytes * bytes;
    if (start >= card.FlashSize())
        return;
    // The last unit is cut at the end of the flash if the size is not a multiple of it.
    const std::vector<uint8_t> erased(std::min<uint64_t>(bytes, card.FlashSize() - start), 0xFF);
    card.WriteFlashLocked(start, erased.data(), static_cast<uint32_t>(erased.size()));
    ++f.erases;
}

// ANDs one page's bytes in; the bytes are by their position in the page.
void ProgramPage(HXR5SimCard& card, uint64_t pageStart, const uint8_t* bytes) {
    // The page must lie wholly inside the flash. Subtracting after the first test cannot wrap,
    // whereas adding to pageStart could. Callers do the write check and start the busy time; a
    // 0xFF in bytes leaves that position as it was.
    if (pageStart >= card.FlashSize() || card.FlashSize() - pageStart < kPageBytes)
        return;
    uint8_t now[kPageBytes];
    card.ReadFlashLocked(pageStart, now, kPageBytes);
    for (uint32_t i = 0; i < kPageBytes; ++i)
        now[i] &= bytes[i];
    card.WriteFlashLocked(pageStart, now, kPageBytes);
    ++Flash(card).programs;
}

uint64_t ControllerAddress(HXR5SimCard& card) {
    // The bank is widened before the multiplication so that high banks do not overflow 32 bits.
    // With 16 MiB banks, bank 1 and address 0x100 give 0x1000100. The address is not masked to the
    // bank.
    return uint64_t(card.Shared().flashBank) * HXR5SimProfile::kFlashBankBytes + Peek(card, kRegVexoxFlashAddress);
}

// The SPI NOR: one byte in, one byte out, while the flash is selected.
uint8_t SpiByte(HXR5SimCard& card, uint8_t in) {
    HXR5SimFlashShared& f = Flash(card);
    // The position within the transaction decides what a byte means; it restarts at 0 when the
    // flash is selected or released.
    const uint32_t index = f.spiBytes++;
    if (index == 0) {
        f.spiCommand = in;
        f.spiAddress = 0;
        f.spiPageCount = 0;
        // Positions the host does not send stay 0xFF, which the AND in ProgramPage turns into no
        // change.
        std::fill(std::begin(f.spiPage), std::end(f.spiPage), uint8_t(0xFF));
        return 0xFF;
    }
    switch (f.spiCommand) {
    // Index is at least 1 here, so the six identification bytes answer positions 1 to 6.
    case Spi::kReadID: return index <= 6 ? f.spiID[index - 1] : 0xFF;
    case Spi::kReadStatus: {
        // Each status byte clocked out is one poll, so a long status read counts down several. The
        // stuck fault is tested first and leaves the count alone.
        const bool busy = f.stuckSpi != 0 || PollBusy(f);
        return static_cast<uint8_t>((f.status & ~HXR5SimFlash::kStatusBusy) | (busy ? 1 : 0));
    }
    case Spi::kWriteStatus:
        if (index == 1)
            f.spiAddress = in;  // the new status value, taken when the flash is released
        return 0xFF;
    case Spi::kFastRead:
    case Spi::kPageProgram:
    case Spi::kEraseSector:
    case Spi::kEraseSubsector:
        // The address comes most significant byte first: 01 F4 00 00 builds 0x01F40000.
        if (index <= 4) {
            f.spiAddress = f.spiAddress << 8 | in;
            return 0xFF;
        }
        if (f.spiCommand == Spi::kFastRead) {
            if (index == 5)
                return 0xFF;  // dummy byte
            // Data starts at position 6, after the command, four address bytes and the dummy, so
            // position 6 reads the address itself.
            uint8_t out = 0xFF;
            card.ReadFlashLocked(f.spiAddress + (index - 6), &out, 1);
            return out;
        }
        // Of 300 data bytes the last 44 overwrite the first 44. Nothing reaches the flash until
        // SpiEnd.
        if (f.spiCommand == Spi::kPageProgram) {
            // The page buffer wraps: byte i lands at the page's start + (address + i) mod 256.
            f.spiPage[(f.spiAddress + f.spiPageCount) % kPageBytes] = in;
            ++f.spiPageCount;
        }
        return 0xFF;
    default: return 0xFF;
    }
}

// The flash released: commands that act on the whole transaction end here.
void SpiEnd(HXR5SimCard& card) {
    HXR5SimFlashShared& f = Flash(card);
    const uint32_t bytes = f.spiBytes;
    // Cleared before the early return, so a release without any bytes does nothing and is not
    // counted.
    f.spiBytes = 0;
    if (bytes == 0)
        return;
    ++f.spiTransactions;
    // The count matters as well as the bit: once the polls have used it up, a new command is
    // accepted even though no idle poll has cleared the bit yet.
    const bool busy = (f.status & HXR5SimFlash::kStatusBusy) != 0 && (f.stuckSpi != 0 || f.busyLeft > 0);
    if (busy && f.spiCommand != Spi::kReadStatus && f.spiCommand != Spi::kReadID) {
        ++f.refused;  // a NOR at work ignores all but status and identification
        return;
    }
    switch (f.spiCommand) {
    case Spi::kWriteEnable: f.status |= HXR5SimFlash::kStatusWriteEnable; break;
    case Spi::kWriteDisable: f.status &= ~HXR5SimFlash::kStatusWriteEnable; break;
    case Spi::kWriteStatus:
        if (bytes >= 2)
            WriteStatus(f, static_cast<uint32_t>(f.spiAddress));
        break;
    case Spi::kPageProgram:
        // Five bytes are the command and a full address; a shorter transaction is ignored and
        // leaves the latch set.
        if (bytes >= 5 && MayWrite(f)) {
            ProgramPage(card, f.spiAddress / kPageBytes * kPageBytes, f.spiPage);
            StartBusy(f);
        }
        break;
    case Spi::kEraseSector:
        if (bytes >= 5)
            Erase(card, f.spiAddress, f.sectorBytes);
        break;
    case Spi::kEraseSubsector:
        if (bytes >= 5)
            Erase(card, f.spiAddress, kSubsectorBytes);
        break;
    default: break;
    }
}

// Select is active low: bit 0 clear means the flash is selected.
bool SpiRunning(const HXR5SimFlashShared& f) {
    return (f.spiControl & (Core::kControlEnable | Core::kControlMaster)) ==
               (Core::kControlEnable | Core::kControlMaster) &&
           (f.spiControl & Core::kControlInhibit) == 0 && (f.spiSelect & 1) == 0;
}

// Shifts every byte of the transmit FIFO through the NOR into the receive
// FIFO while the core runs; a full receive FIFO loses bytes.
void SpiShift(HXR5SimCard& card) {
    HXR5SimFlashShared& f = Flash(card);
    if (!SpiRunning(f) || f.txCount == 0)
        return;
    f.spiLargestTransfer = std::max(f.spiLargestTransfer, f.txCount);
    for (uint32_t i = 0; i < f.txCount; ++i) {
        // The NOR takes the byte before the receive FIFO is checked, so a lost answer does not
        // shift the positions of later bytes.
        const uint8_t out = SpiByte(card, f.tx[i]);
        if (f.rxCount == kHXR5SimSpiFifoBytes) {
            ++f.spiLost;
            continue;
        }
        f.rx[(f.rxHead + f.rxCount) % kHXR5SimSpiFifoBytes] = out;
        ++f.rxCount;
    }
    f.txCount = 0;
}

}  // namespace

// Only the low 24 bits are compared, so 0x4D010219 finds the entry for 0x010219.
uint32_t HXR5SimFlash::SectorBytesOfChip(uint32_t flashID) {
    for (const Chip& chip : kChips)
        if (chip.id == (flashID & 0xFFFFFF))
            return chip.sectorBytes;
    return 0;
}

uint32_t HXR5SimFlash::ReadControl(HXR5SimCard& card, uint32_t number, uint32_t& raw) {
    HXR5SimFlashShared& f = Flash(card);
    // Each read of the register is one poll, so a driver's wait loop is what brings the busy time
    // to its end. A stuck controller does not consume the count.
    const bool busy = f.stuckController != 0 || ((f.status & kStatusBusy) != 0 && PollBusy(f));
    raw = (Peek(card, number) & ~kControllerBusy) | (busy ? kControllerBusy : 0);
    return 0;
}

uint32_t HXR5SimFlash::WriteControl(HXR5SimCard& card, uint32_t number, uint32_t merged, bool& store) {
    HXR5SimCardShared& s = card.Shared();
    HXR5SimFlashShared& f = s.flash;
    // Bit 8 is dropped so that a value read while busy and written back still decodes as its
    // command.
    const uint32_t command = merged & ~kControllerBusy;
    switch (command) {
    case kCommandWriteEnable: f.status |= kStatusWriteEnable; break;
    case kCommandWriteStatus:
    case kCommandWriteStatusAlt: WriteStatus(f, Peek(card, kRegVexoxFlashDIN)); break;
    case kCommandProgramPage: {
        if (MayWrite(f)) {
            // The page buffer as the DIN writes left it (unwritten words erased),
            // wrapping within the page from the address on.
            const uint64_t address = ControllerAddress(card);
            uint8_t page[kPageBytes];
            std::fill(std::begin(page), std::end(page), uint8_t(0xFF));
            // WriteDataIn counts past 64, so the count is capped to the words the buffer holds.
            const uint32_t words = std::min<uint32_t>(f.pageWords, 64);
            // The low byte of a word goes to the lowest address: 0x000000A0 becomes A0 00 00 00.
            for (uint32_t w = 0; w < words; ++w)
                for (uint32_t b = 0; b < 4; ++b)
                    page[(address + 4 * w + b) % kPageBytes] = static_cast<uint8_t>(f.page[w] >> (8 * b));
            ProgramPage(card, address / kPageBytes * kPageBytes, page);
            StartBusy(f);
        }
        break;
    }
    case kCommandEraseSector: Erase(card, ControllerAddress(card), f.sectorBytes); break;
    case kCommandReadWord: {
        uint32_t word = 0xFFFFFFFF;
        card.ReadFlashLocked(ControllerAddress(card), &word, 4);
        Store(card, kRegVexoxFlashDOUT, word);
        break;
    }
    case kCommandReadID: Store(card, kRegVexoxFlashDOUT, s.profile.flashID & 0xFFFFFF); break;
    case kCommandWriteBank:
    case kCommandWriteBankAlt: s.flashBank = Peek(card, kRegVexoxFlashAddress); break;
    case kCommandReadBank:
    case kCommandReadBankAlt: Store(card, kRegVexoxFlashDOUT, s.flashBank); break;
    default: break;
    }
    // Write enable must therefore come before the data words; sent after them it would leave the
    // program a page of 0xFF, which changes nothing.
    f.pageWords = 0;  // every command starts the page buffer afresh
    store = false;
    Store(card, number, command);
    return 0;
}

// The store flag is left as it came, because the status commands later take their value from this
// register.
uint32_t HXR5SimFlash::WriteDataIn(HXR5SimCard& card, uint32_t, uint32_t merged, bool&) {
    HXR5SimFlashShared& f = Flash(card);
    f.page[f.pageWords % 64] = merged;  // a 65th word wraps to the buffer's start
    ++f.pageWords;
    return 0;
}

uint32_t HXR5SimFlash::ReadSpiControl(HXR5SimCard& card, uint32_t, uint32_t& raw) {
    raw = Flash(card).spiControl;
    return 0;
}

uint32_t HXR5SimFlash::WriteSpiControl(HXR5SimCard& card, uint32_t, uint32_t merged, bool& store) {
    HXR5SimFlashShared& f = Flash(card);
    store = false;
    if (merged & Core::kControlTxReset)
        f.txCount = 0;
    if (merged & Core::kControlRxReset)
        f.rxHead = f.rxCount = 0;
    // Resets are applied before the shift, so bytes they discard cannot go out even if the same
    // write lifts the inhibit.
    f.spiControl = merged & ~(Core::kControlTxReset | Core::kControlRxReset);  // the resets clear themselves
    SpiShift(card);
    return 0;
}

uint32_t HXR5SimFlash::ReadSpiStatus(HXR5SimCard& card, uint32_t, uint32_t& raw) {
    const HXR5SimFlashShared& f = Flash(card);
    raw = (f.rxCount == 0 ? Core::kStatusRxEmpty : 0u) |
          (f.rxCount == kHXR5SimSpiFifoBytes ? Core::kStatusRxFull : 0u) |
          (f.txCount == 0 ? Core::kStatusTxEmpty : 0u) | (f.txCount == kHXR5SimSpiFifoBytes ? Core::kStatusTxFull : 0u);
    return 0;
}

uint32_t HXR5SimFlash::WriteSpiTransmit(HXR5SimCard& card, uint32_t, uint32_t merged, bool& store) {
    HXR5SimFlashShared& f = Flash(card);
    store = false;
    // Bytes pile up here only while the core is held back; a running core empties the FIFO on each
    // write.
    if (f.txCount == kHXR5SimSpiFifoBytes) {
        ++f.spiLost;
        return 0;
    }
    f.tx[f.txCount++] = static_cast<uint8_t>(merged);
    SpiShift(card);
    return 0;
}

uint32_t HXR5SimFlash::ReadSpiReceive(HXR5SimCard& card, uint32_t, uint32_t& raw) {
    HXR5SimFlashShared& f = Flash(card);
    // An empty FIFO is reported as an error and raw stays untouched, which lets a reader drain
    // until the first failure.
    if (f.rxCount == 0)
        return ENODATA;
    raw = f.rx[f.rxHead];
    f.rxHead = (f.rxHead + 1) % kHXR5SimSpiFifoBytes;
    --f.rxCount;
    return 0;
}

uint32_t HXR5SimFlash::ReadSpiSelect(HXR5SimCard& card, uint32_t, uint32_t& raw) {
    raw = Flash(card).spiSelect;
    return 0;
}

uint32_t HXR5SimFlash::WriteSpiSelect(HXR5SimCard& card, uint32_t, uint32_t merged, bool& store) {
    HXR5SimFlashShared& f = Flash(card);
    store = false;
    // Only a change of bit 0 starts or ends a transaction; writing the same level again leaves the
    // byte position alone.
    const bool wasSelected = (f.spiSelect & 1) == 0;
    f.spiSelect = merged;
    if (wasSelected && (merged & 1) != 0)
        SpiEnd(card);
    else if (!wasSelected && (merged & 1) == 0)
        f.spiBytes = 0;
    // If the inhibit was already off, selecting the flash is what sends the waiting bytes.
    SpiShift(card);
    return 0;
}
