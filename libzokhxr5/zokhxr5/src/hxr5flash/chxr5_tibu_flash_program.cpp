/*
 * Writes a bitstream file into a card's flash memory through the registers of its flash
 * controller. LoadBitfile reads the file into a padded buffer, checks its header, identifies the
 * chip and refuses an image larger than its block; ProgramFlash then erases, programs, verifies
 * and protects, and needs a successful load first. Flash commands go out one at a time, with a
 * wait until the controller is idle. Addresses are relative to the selected bank, so the bank is
 * shared state that each phase sets before its work and puts back to 0 after success. Failures
 * leave their text in fLastError, which ProgramFlash builds into most of its answers.
 */
#include "chxr5_tibu_flash_program.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_flash_controller_commands.h"
#include "hxr5_hex.h"
#include "hxr5_register_info.h"
#include "zok_debug.h"

namespace {

const char kSourceName[] = "hxr5tibuflashprogram";

using namespace HXR5FlashControllerCommands;

// Status register values: protection cleared, and set again after programming.
constexpr uint32_t kStatusUnprotected = 0;
// The second value is the first with bit 7 added. ProgramFlash writes them in this order, as two
// separate status writes.
constexpr uint32_t kStatusProtected = 0x1C;
constexpr uint32_t kStatusProtectedLocked = 0x9C;

// Sizes are in bytes. sectorsIn256K must agree with sectorSize, 4 for 64 KiB and 1 for 256 KiB,
// since Identify uses it to keep the last 256 KiB out of some failsafe blocks.
struct Chip {
    uint32_t id;
    uint32_t size;
    uint32_t sectorSize;
    uint32_t sectorsIn256K;
    bool alternateCommands;
};
// Identify compares the 24-bit ID with this table, and a chip not listed here is treated as
// unrecognized. A new entry also needs its block layout checked for the device versions that carry
// it.
constexpr Chip kChips[] = {
    {0x010219, 32u << 20, 64u << 10, 4, false},  {0x010220, 64u << 20, 256u << 10, 1, false},
    {0x012018, 16u << 20, 64u << 10, 4, false},  {0x202018, 16u << 20, 256u << 10, 1, false},
    {0x20BA20, 64u << 20, 64u << 10, 4, true},   {0x9D6019, 64u << 20, 64u << 10, 4, false},
    {0xC22018, 16u << 20, 256u << 10, 1, false}, {0xC84018, 16u << 20, 64u << 10, 4, false},
    {0xEF4018, 16u << 20, 64u << 10, 4, false},
};

bool IsUXIP(HXR5DeviceID id) {
    return id == DEVICE_ID_UXIP_2022 || id == DEVICE_ID_UXIP_2110 || id == DEVICE_ID_UXIP_2110_RGB12;
}

// Copies with memcpy because the address need not be aligned for a word. ProgramPage forms its
// words the same way, so both sides of the comparison in Verify use the same byte order. The
// caller must keep all four bytes inside the buffer.
uint32_t WordAt(const HXR5Buffer& buffer, uint64_t byteOffset) {
    uint32_t word = 0;
    std::memcpy(&word, static_cast<const uint8_t*>(buffer.GetHostAddress(0, false)) + byteOffset, 4);
    return word;
}

}  // namespace

CHXR5TibuFlashProgram::CHXR5TibuFlashProgram(uint32_t deviceIndex, std::shared_ptr<HXR5DevicePort> port)
    : CHXR5Card(deviceIndex, std::string(), std::move(port)),
      fFileLength(0),
      fVersion(0),
      fFlashID(0),
      fFlashSize(0),
      fBankSize(0),
      fSectorSize(0),
      fSectorsIn256K(0),
      fAlternateCommands(false),
      fBlockOffset{0, 0},
      fBlockSectors{0, 0},
      fBlock(kBlockMain),
      fQuiet(false),
      fBatchedPages(true),
      fBusyTimeoutMs(kDefaultBusyTimeoutMs) {
    // The result may be ignored here: a closed device or unknown chip leaves the sizes at zero,
    // and LoadBitfile identifies again.
    Identify();
}

CHXR5TibuFlashProgram::~CHXR5TibuFlashProgram() {
    fSpiFlash.reset();
    fBitstream.Deallocate();
}

// Returns false in all cases so that a caller can report and leave in one statement. It replaces
// fLastError, but a caller may still append the old text, because the argument is built before the
// call.
bool CHXR5TibuFlashProgram::Fail(const std::string& reason) {
    fLastError = reason;
    ZOKDebug::Report(ZOK_DebugUnit_Firmware, ZOK_DebugSeverity_Error, kSourceName, __LINE__,
                     "CHXR5TibuFlashProgram: " + reason);
    return false;
}

bool CHXR5TibuFlashProgram::BusyWait() {
    uint32_t discarded = 0;
    ReadRegister(kRegBoardID, discarded);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(fBusyTimeoutMs);
    // The status is read before the clock is checked, so even a timeout of 0 ms gets one look at
    // the controller. The loop polls without sleeping.
    for (;;) {
        uint32_t status = 0;
        if (!ReadRegister(kRegVexoxFlashControlStatus, status))
            return Fail("reading the flash controller's status failed");
        if ((status & kControllerBusy) == 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return Fail("the flash controller stayed busy for " + std::to_string(fBusyTimeoutMs) + " ms");
    }
}

// The same register takes the command when written and gives the busy flag when read. Data and
// address registers must be loaded beforehand; once this returns true, the controller is idle and
// its output may be read.
bool CHXR5TibuFlashProgram::Command(uint32_t command) {
    if (!WriteRegister(kRegVexoxFlashControlStatus, command))
        return Fail("writing flash command " + std::to_string(command) + " failed");
    return BusyWait();
}

// Flash chips drop the write enable after each write, so it is sent again here for every status
// value. The value has to be in the data register before the command starts.
bool CHXR5TibuFlashProgram::WriteStatusRegister(uint32_t value) {
    if (!Command(kCommandWriteEnable))
        return false;
    if (!WriteRegister(kRegVexoxFlashDIN, value))
        return Fail("writing the flash status value failed");
    return Command(fAlternateCommands ? kCommandWriteStatusAlt : kCommandWriteStatus);
}

// The ID stays 0 when the device is closed or the read fails, and 0 matches no chip in the table.
// Success fixes the block layout that erase, program and verify rely on.
bool CHXR5TibuFlashProgram::Identify() {
    fFlashID = 0;
    if (IsOpen()) {
        uint32_t id = 0;
        if (WriteRegister(kRegVexoxFlashControlStatus, kCommandReadID) && BusyWait() &&
            ReadRegister(kRegVexoxFlashDOUT, id))
            fFlashID = id & 0xFFFFFF;
    }
    const Chip* chip = nullptr;
    for (const Chip& c : kChips)
        if (c.id == fFlashID)
            chip = &c;
    // The zero sizes are also a marker: ProgramFlash refuses to run on a sector size of 0, and
    // WriteFlashBankField on a flash size of 0.
    if (!chip) {
        fFlashSize = fBankSize = fSectorSize = 0;
        fBlockSectors[0] = fBlockSectors[1] = 0;
        return false;
    }
    fFlashSize = chip->size;
    fSectorSize = chip->sectorSize;
    fSectorsIn256K = chip->sectorsIn256K;
    fAlternateCommands = chip->alternateCommands;
    fBankSize = kBankBytes;
    const HXR5DeviceID device = GetDeviceID();
    fVersion = HXR5DeviceVersionSPIFlash(device);
    const uint32_t s = fFlashSize / fSectorSize;
    const uint32_t r = fSectorsIn256K;
    // Offsets are relative to the bank chosen by BlockBank. A 64 MiB chip with 64 KiB sectors has
    // s = 1024 and r = 4. Version 5 then gives the main block 512 sectors, or 32 MiB, and the
    // failsafe block 508 sectors from the start of bank 2, which leaves the last 256 KiB free.
    struct Layout {
        uint32_t mainSectors, failsafeOffset, failsafeSectors;
    };
    // Used for versions without a case below. On a 16 MiB chip with 64 KiB sectors it gives a main
    // block of 64 sectors, 4 MiB, and a failsafe block of 63 sectors from 12 MiB.
    Layout layout{s / 4, 0xC00000, s / 4 - 1};
    switch (fVersion) {
    case 2: layout = {s / 2, 0x800000, s / 2 - r}; break;
    case 3: layout = fFlashID == 0x010220 ? Layout{s / 4, 0, s / 4 - 3} : Layout{s / 2, 0, s / 2 - r}; break;
    case 4: layout = {s / 4, 0, s / 4 - 4}; break;
    case 5:
    case 6: layout = {s / 2, 0, s / 2 - r}; break;
    default: break;
    }
    fBlockOffset[kBlockMain] = 0;
    fBlockSectors[kBlockMain] = layout.mainSectors;
    fBlockOffset[kBlockFailsafe] = layout.failsafeOffset;
    fBlockSectors[kBlockFailsafe] = layout.failsafeSectors;
    // The helper is rebuilt on each successful identification and takes the current quiet setting.
    fSpiFlash.reset();
    if (IsUXIP(device))
        fSpiFlash = std::make_unique<CHXR5AxiSpiFlash>(GetIndexNumber(), !fQuiet, GetDevicePort());
    return true;
}

// The previous image is dropped first and each failure path ends without a buffer, so ProgramFlash
// cannot write an old or half-checked file. The reason goes to the stream, not to fLastError.
bool CHXR5TibuFlashProgram::LoadBitfile(const std::string& fileName, std::ostream& errors, uint32_t blockID) {
    fBitstream.Deallocate();
    fFileLength = 0;
    fFileName = fileName;
    switch (blockID) {
    case kBlockMain:
    case kBlockFailsafe: fBlock = blockID; break;
    case kBlockFromFileName: fBlock = fileName.find("_fs_") != std::string::npos ? kBlockFailsafe : kBlockMain; break;
    default: errors << "Invalid flash block ID " << blockID; return false;
    }
    std::error_code ec;
    const uintmax_t length = std::filesystem::file_size(fileName, ec);
    std::ifstream file(fileName, std::ios::binary);
    if (ec || !file) {
        errors << "Cannot open bitfile '" << fileName << "'";
        return false;
    }
    // Programming and verifying run past the file's end, into these 512 spare bytes. They are
    // filled with 0xFF, the value of erased flash, so the padding changes no cells. The sum is
    // made in 64 bits so that a huge file fails the limit check instead of wrapping.
    const uint64_t bytes = uint64_t(length) + 512;
    if (bytes > 0xFFFFFFFFull || !fBitstream.Allocate(uint32_t(bytes))) {
        errors << "Allocate " << bytes << "-byte buffer failed";
        return false;
    }
    fBitstream.Fill(0xFFFFFFFF);
    file.read(static_cast<char*>(fBitstream.GetHostAddress(0, false)), std::streamsize(length));
    if (uint64_t(file.gcount()) != length) {
        fBitstream.Deallocate();
        errors << "Cannot read bitfile '" << fileName << "'";
        return false;
    }
    fFileLength = uint32_t(length);
    if (!fHeader.ParseHeader(fBitstream, errors)) {
        fBitstream.Deallocate();
        return false;
    }
    if (!Identify()) {
        fBitstream.Deallocate();
        errors << "Device not recognized";
        return false;
    }
    // The failsafe image must never be overwritten: an image that does not
    // fit its block is refused before anything is erased.
    if (ImageBytes() > BlockBytes()) {
        errors << "Bitfile '" << fileName << "' needs " << ImageBytes() << " bytes, more than the " << BlockBytes()
               << "-byte " << (fBlock == kBlockFailsafe ? "failsafe" : "main") << " block";
        fBitstream.Deallocate();
        return false;
    }
    return true;
}

// The main block starts in bank 0. The failsafe block starts in bank 1, at 16 MiB, or from version
// 5 on in bank 2, at 32 MiB, because the main block there can fill two banks.
uint32_t CHXR5TibuFlashProgram::BlockBank() const {
    if (fBlock != kBlockFailsafe)
        return 0;
    return fVersion < 5 ? 1 : 2;
}

// Devices without bank selection report success with nothing sent, so callers need not ask first.
// Four banks of 16 MiB reach the 64 MiB of the largest chip in the table. The bank number travels
// in the address register, so an address must be written again after a switch.
bool CHXR5TibuFlashProgram::SetBankSelect(uint32_t bank) {
    if (!HXR5DeviceFeatureFlashBankSelect(GetDeviceID()))
        return true;
    if (bank > 3)
        return false;
    if (!Command(kCommandWriteEnable))
        return false;
    if (!WriteRegister(kRegVexoxFlashAddress, bank))
        return Fail("writing the bank number failed");
    uint32_t selected = 0;
    // The order matters: the bank is written, read back from the chip and then fetched from the
    // output register. The chain stops at the first step that fails.
    if (!Command(fAlternateCommands ? kCommandWriteBankAlt : kCommandWriteBank) ||
        !Command(fAlternateCommands ? kCommandReadBankAlt : kCommandReadBank) ||
        !ReadRegister(kRegVexoxFlashDOUT, selected))
        return Fail("selecting flash bank " + std::to_string(bank) + " failed: " + fLastError);
    ZOKDebug::Report(ZOK_DebugUnit_Firmware, ZOK_DebugSeverity_Debug, kSourceName, 1489,
                     "CHXR5TibuFlashProgram::SetBankSelect: selected bank: " + std::to_string(selected & 0xF));
    // A bank that did not take would send every later command to the wrong 16 MiB.
    if ((selected & 0xF) != bank)
        return Fail("flash bank " + std::to_string(bank) + " requested, bank " + std::to_string(selected & 0xF) +
                    " selected");
    return true;
}

// With lastPercent, a line is printed just when the whole percentage changes; with null, on each
// call. The 64-bit count keeps done * 100 from overflowing.
void CHXR5TibuFlashProgram::Progress(const char* label, uint64_t done, uint64_t total, const char* tail,
                                     uint32_t* lastPercent) {
    if (fQuiet || total == 0)
        return;
    const uint32_t percent = uint32_t(done * 100 / total);
    if (lastPercent) {
        if (percent == *lastPercent)
            return;
        *lastPercent = percent;
    }
    std::cout << label << percent << tail << std::flush;
}

bool CHXR5TibuFlashProgram::EraseBlock() {
    if (!IsOpen())
        return Fail("Device not open");
    if (!SetBankSelect(BlockBank()))
        return false;
    // Protection has to go first, since a protected chip ignores erase commands.
    if (!WriteStatusRegister(kStatusUnprotected))
        return false;
    const uint32_t count = fBlockSectors[fBlock];
    const uint32_t sectorsPerBank = fBankSize / fSectorSize;
    // Results of writes to the progress registers are not checked, so a failed progress update
    // does not stop the work.
    WriteRegister(kVRegFlashSize, count);
    uint32_t switches = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // The index rises by one and a bank holds a whole number of sectors, so equality catches
        // the boundary exactly once.
        if (SwitchesBanks() && uint64_t(i) * fSectorSize == fBankSize) {
            if (!SetBankSelect(SecondBank()))
                return false;
            ++switches;
        }
        // With 64 KiB sectors a 16 MiB bank holds 256. Sector 255 gets 0xFF0000 in the first bank,
        // and sector 256, after one switch, gets address 0 in the second.
        const uint32_t address = fBlockOffset[fBlock] + (i - switches * sectorsPerBank) * fSectorSize;
        if (!WriteRegister(kRegVexoxFlashAddress, address))
            return Fail("writing the erase address failed");
        if (!Command(kCommandWriteEnable) || !Command(kCommandEraseSector))
            return Fail("erasing the sector at " + HXR5Hex8(address) + " failed: " + fLastError);
        WriteRegister(kVRegFlashStatus, i);
        Progress("Erase status: ", i, count, "%\r", nullptr);
    }
    WriteRegister(kVRegFlashStatus, count);
    if (!fQuiet)
        std::cout << "Erase status: 100%\t\t\t\t" << std::endl;
    return SetBankSelect(0);
}

// Reads 256 bytes from the given address, so the last page of a file needs the buffer's padding.
// The offset counts within the selected bank.
bool CHXR5TibuFlashProgram::ProgramPage(uint32_t offset, const uint8_t* bytes) {
    if (!Command(kCommandWriteEnable))
        return false;
    uint32_t words[64];
    std::memcpy(words, bytes, sizeof(words));  // the file's bytes as little-endian words
    if (fBatchedPages) {
        HXR5RegisterInfoList list;
        // The list holds 64 data words, the address and the command, 66 entries in that order. As
        // the command is part of the list, waiting for the controller is all that remains.
        list.reserve(66);
        for (uint32_t word : words)
            list.push_back(HXR5RegisterInfo(kRegVexoxFlashDIN, word));
        list.push_back(HXR5RegisterInfo(kRegVexoxFlashAddress, offset));
        list.push_back(HXR5RegisterInfo(kRegVexoxFlashControlStatus, kCommandProgramPage));
        if (!WriteRegisters(list))
            return Fail("writing the page at " + HXR5Hex8(offset) + " failed");
        return BusyWait();
    }
    for (uint32_t word : words)
        if (!WriteRegister(kRegVexoxFlashDIN, word))
            return Fail("writing the page at " + HXR5Hex8(offset) + " failed");
    if (!WriteRegister(kRegVexoxFlashAddress, offset))
        return Fail("writing the page address failed");
    return Command(kCommandProgramPage);
}

bool CHXR5TibuFlashProgram::Verify(bool fullVerify) {
    if (!SetBankSelect(BlockBank()))
        return false;
    WriteRegister(kVRegFlashStatus, 0);
    WriteRegister(kVRegFlashState, kStateVerify);
    // This count reaches past the file's end by one to four bytes: 1000 bytes give 251 words, or
    // 1004 bytes. ProgramFlash has written at least that far.
    const uint32_t words = (fFileLength + 4) / 4;
    WriteRegister(kVRegFlashSize, words);
    uint32_t offset = fBlockOffset[fBlock];
    uint32_t errors = 0;
    uint32_t lastPercent = 0;
    bool switched = false;
    for (uint32_t index = 0; index < words;) {
        // After the switch the offset restarts at 0 and could reach the bank size again; the flag
        // prevents a second switch.
        if (SwitchesBanks() && !switched && offset == fBankSize) {
            if (!SetBankSelect(SecondBank()))
                return false;
            offset = 0;
            switched = true;
        }
        uint32_t read = 0;
        if (!WriteRegister(kRegVexoxFlashAddress, offset) || !Command(kCommandReadWord) ||
            !ReadRegister(kRegVexoxFlashDOUT, read)) {
            SetBankSelect(0);
            return Fail("reading the flash word at " + HXR5Hex8(offset) + " failed: " + fLastError);
        }
        const uint32_t expected = WordAt(fBitstream, uint64_t(index) * 4);
        if (read != expected) {
            std::cerr << "Error " << index << " E(" << HXR5Hex(expected, 8) << "),R(" << HXR5Hex(read, 8) << ")"
                      << std::endl;
            // One mismatch is enough to fail; the second ends the loop, so a blank or wrong image
            // does not flood the output.
            if (++errors == 2)
                break;
        }
        WriteRegister(kVRegFlashStatus, index);
        Progress("Program verify: ", index, words, "%\r", &lastPercent);
        // The quick check reads one word in 64, the first of each 256-byte page. That step divides
        // the bank size, so the boundary test above still hits it exactly.
        const uint32_t step = fullVerify ? 1 : 64;
        index += step;
        offset += 4 * step;
    }
    SetBankSelect(0);
    if (errors != 0) {
        if (!fQuiet)
            std::cout << "Program verify failed: " << lastPercent << "%" << std::endl;
        return false;
    }
    if (!fQuiet)
        std::cout << "Program verify: 100%\t\t\t\t\t " << std::endl;
    return true;
}

// Returns an empty string on success and the reason otherwise. The checks before the first
// register write leave the flash untouched when they fail.
std::string CHXR5TibuFlashProgram::ProgramFlash(bool fullVerify) {
    if (!fBitstream.IsProvided())
        return "Bitfile not open";
    if (!IsOpen())
        return "Device not open";
    // A sector size of 0 must stop here, as EraseBlock divides by it.
    if (fSectorSize == 0 || ImageBytes() > BlockBytes())
        return "Bitfile does not fit the flash block";
    // Each phase starts its count afresh for the readers of the progress registers.
    WriteRegister(kVRegFlashStatus, 0);
    WriteRegister(kVRegFlashState, fBlock == kBlockFailsafe ? kStateEraseFailsafe : kStateEraseMain);
    if (!EraseBlock())
        return "Erase failed: " + fLastError;
    // EraseBlock ends with bank 0 selected. Without this call a failsafe image on a banked device
    // would go into the main block.
    if (!SetBankSelect(BlockBank()))
        return "Bank select failed: " + fLastError;
    WriteRegister(kVRegFlashStatus, 0);
    WriteRegister(kVRegFlashState, kStateProgram);
    // A 1000-byte file takes 4 pages, the last with 24 padding bytes. A file of exactly 1024 bytes
    // takes 5, the last one all padding.
    const uint32_t pages = (fFileLength + kPageBytes) / kPageBytes;
    WriteRegister(kVRegFlashSize, pages);
    const auto* bytes = static_cast<const uint8_t*>(fBitstream.GetHostAddress(0, false));
    uint32_t offset = fBlockOffset[fBlock];
    bool switched = false;
    for (uint32_t i = 0; i < pages; ++i) {
        if (SwitchesBanks() && !switched && offset == fBankSize) {
            if (!SetBankSelect(SecondBank())) {
                SetBankSelect(0);
                return "Bank select failed: " + fLastError;
            }
            offset = 0;
            switched = true;
        }
        if (!ProgramPage(offset, bytes + uint64_t(kPageBytes) * i)) {
            // Saved first, because a failing SetBankSelect would replace the text.
            const std::string reason = fLastError;
            SetBankSelect(0);
            return "Program failed: " + reason;
        }
        WriteRegister(kVRegFlashStatus, i);
        Progress("Program status: ", i, pages, "%  \r", nullptr);
        offset += kPageBytes;
    }
    if (!fQuiet)
        std::cout << "Program status: 100%\t\t\t\t   " << std::endl;
    SetBankSelect(0);
    if (!Verify(fullVerify)) {
        SetBankSelect(0);
        return "Program Didn't Verify";
    }
    if (!WriteStatusRegister(kStatusProtected) || !WriteStatusRegister(kStatusProtectedLocked))
        return "Protecting the flash failed: " + fLastError;
    SetBankSelect(0);
    SetForceReload(true);  // where the CPLD cannot reload, the new image takes effect at the next power-up
    return std::string();
}

// Devices without IP video, and IDs not listed here, get false with no register written. The kind
// is written before the request, and the request is not raised if that write fails.
bool CHXR5TibuFlashProgram::RequestHostFlashAccess() {
    if (!GetCapabilities().IsSupported(kFeatureIPVideo))
        return false;
    const HXR5DeviceID device = GetDeviceID();
    uint32_t value = 0;
    if (IsUXIP(device))
        value = 2;
    else if (device == DEVICE_ID_TIBUIP_2022 || device == DEVICE_ID_TIBUIP_2110 ||
             device == DEVICE_ID_TIBUIP_2110_RGB12)
        value = 1;
    else
        return false;
    return WriteRegister(kRegIPFlashAccessKind, value) && WriteRegister(kRegIPFlashAccess, 1);
}

// Reaches the helper that exists now; one built later by Identify picks up fQuiet itself. The
// mismatch lines Verify sends to std::cerr still appear.
void CHXR5TibuFlashProgram::SuppressProgressOutput() {
    fQuiet = true;
    if (fSpiFlash)
        fSpiFlash->SetVerbosity(false);
}

// The mask 0x30000 covers bits 16 and 17, so the field holds 0 to 3; a value of 2 stands in the
// register as 0x20000.
bool CHXR5TibuFlashProgram::WriteFlashBankField(uint32_t value) {
    if (!IsOpen() || fFlashSize == 0)
        return false;
    return WriteRegister(kRegGlobalControl, value, 0x30000, 16);
}
