/*
 * Reads, programs, erases and verifies a card's SPI flash through the registers of an AXI SPI
 * core. The constructor opens the card and identifies the flash; the sizes found there govern what
 * later calls accept. Each operation is split into transactions that reset the core, queue bytes
 * in its transmit FIFO and let Execute clock them out, with WaitWhileBusy between the steps that
 * need the flash to finish. Progress goes to virtual registers and, if verbose, to the console.
 * Failures return false and leave their reason in fLastError.
 */
#include "chxr5_axi_spi_flash.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <sstream>

#include "chxr5_win_driver_interface.h"
#include "hxr5_hex.h"
#include "hxr5_spi_flash_commands.h"
#include "zok_debug.h"

namespace {

const char kSourceName[] = "hxr5axispiflash.cpp";

// The flash's commands and the core's bits.
using namespace HXR5SpiFlashCommands;
using HXR5AxiSpiRegisters::kControlInhibit;
using HXR5AxiSpiRegisters::kControlReset;
using HXR5AxiSpiRegisters::kStatusRxEmpty;
using HXR5AxiSpiRegisters::kStatusTxEmpty;

// Progress states: erase, program, read; the first of each below 0x100000.
constexpr uint32_t kStateErase[2] = {6, 9};
constexpr uint32_t kStateProgram[2] = {7, 10};
constexpr uint32_t kStateRead[2] = {8, 11};
constexpr uint32_t kLowRegion = 0x100000;

// Offset and size are in bytes, and the kind is the index into the table below. The entries do not
// cover the whole flash: kind 1 runs from 0x100000 to 0xD00000, while kinds 2 to 5 follow each
// other without a gap from 0x1F00000 up to 0x2000000, which is 32 MiB.
struct Partition {
    uint32_t offset;
    uint32_t size;
};
// Kind 6 is the whole flash (its size from the identification).
constexpr Partition kPartitions[6] = {
    {0, 0x80000},         {0x100000, 0xC00000}, {0x1F00000, 0x40000},
    {0x1F40000, 0x40000}, {0x1F80000, 0x40000}, {0x1FC0000, 0x40000},
};
constexpr uint32_t kWholeFlash = 6;

// The address goes out as four bytes, highest first: 0x01F40000 is sent as 01 F4 00 00 after the
// command byte.
std::vector<uint8_t> AddressCommand(uint8_t command, uint32_t address) {
    return {command, uint8_t(address >> 24), uint8_t(address >> 16), uint8_t(address >> 8), uint8_t(address)};
}

std::string LowerHex2(uint8_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    return {kDigits[value >> 4], kDigits[value & 0xF]};
}

// Selects the entry of the progress state pairs. Callers pass the start address only, so an
// operation that begins below 0x100000 and runs past it keeps its first state.
uint32_t Region(uint32_t address) { return address < kLowRegion ? 0 : 1; }

}  // namespace

CHXR5AxiSpiFlash::CHXR5AxiSpiFlash(uint32_t deviceIndex, bool verbose, std::shared_ptr<HXR5DevicePort> port)
    : CHXR5SpiFlash(verbose),
      fCard(std::make_unique<CHXR5WinDriverInterface>(std::move(port))),
      fFlashSize(0),
      fSectorSize(0),
      fManufacturer(0),
      fBusyTimeoutMs(kDefaultBusyTimeoutMs) {
    // An index beyond 16 bits must not wrap onto a card that exists.
    fCard->Open(deviceIndex > 0xFFFF ? uint16_t(0xFFFF) : uint16_t(deviceIndex));
    // The device ID is checked before any core register is written, so a card without this core is
    // left alone.
    if (fCard->IsOpen() && DeviceHasAxiSpiFlash(fCard->GetDeviceID())) {
        fCard->WriteRegister(kRegSlaveSelect, 0);
        Reset();
    }
    // This runs even without a usable card: Transfer then fails in Reset, the sizes stay 0 and
    // fLastError holds the reason. The constructor itself reports nothing to its caller; the
    // operations refuse later through CheckRange.
    Identify();
}

CHXR5AxiSpiFlash::~CHXR5AxiSpiFlash() = default;

bool CHXR5AxiSpiFlash::DeviceHasAxiSpiFlash(HXR5DeviceID deviceID) {
    switch (uint32_t(deviceID)) {
    case 0x10710850:  // DEVICE_ID_UXIP_2022
    case 0x10710851:  // DEVICE_ID_UXIP_2110
    case 0x10710852:  // DEVICE_ID_UXIP_2110_RGB12
    case 0x10958500:  // DEVICE_ID_TIBUXM
    case 0x10958501:  // DEVICE_ID_TIBUX
    case 0x10958511:  // DEVICE_ID_TIBUX_4CH
    case 0x11001400:  // DEVICE_ID_TIBUIP_25G
        return true;
    default: return false;
    }
}

// If the transfer fails, the sizes stay 0 and the error text is kept, so CheckRange turns down
// later work.
void CHXR5AxiSpiFlash::Identify() {
    std::vector<uint8_t> id;
    if (!Transfer({kReadID}, {}, &id, 6) || id.size() < 6)
        return;
    const uint8_t capacity = id[2];
    // A capacity code of 0x19, for example, gives 32 << 20 = 33554432 bytes. An unlisted code
    // gives 0, which CheckRange treats as not identified.
    fFlashSize = capacity == 0x18 ? 16u << 20 : capacity == 0x19 ? 32u << 20 : capacity == 0x20 ? 64u << 20 : 0;
    // Only the low two bits of the fifth byte count. The values 2 and 3 leave the sector size 0,
    // which stops Erase but not Read or Program.
    switch (id[4] & 3) {
    case 1: fSectorSize = 64u << 10; break;
    case 0: fSectorSize = id[0] == 0x20 ? 64u << 10 : 256u << 10; break;
    default: fSectorSize = 0; break;
    }
    fManufacturer = id[0];
    fLastError.clear();
}

// It always returns false, so callers can record, report and leave in one statement. A later
// failure replaces the text, so callers that add context build their message from the old one
// first.
bool CHXR5AxiSpiFlash::Fail(const std::string& reason) {
    fLastError = reason;
    ZOKDebug::Report(ZOK_DebugUnit_Firmware, ZOK_DebugSeverity_Error, kSourceName, __LINE__,
                     "CHXR5AxiSpiFlash: " + reason);
    return false;
}

bool CHXR5AxiSpiFlash::CheckRange(const char* operation, uint64_t address, uint64_t count) {
    if (!fCard->IsOpen())
        return Fail(std::string(operation) + ": device not open");
    if (fFlashSize == 0)
        return Fail(std::string(operation) + ": flash not identified");
    // The address is tested first, so the subtraction cannot wrap, and no sum is formed that could
    // overflow. With a 32 MiB flash, 0x100 bytes at 0x1FFFF00 just fit and 0x101 do not.
    if (address > fFlashSize || count > fFlashSize - address)
        return Fail(std::string(operation) + ": " + std::to_string(count) + " bytes at " + HXR5Hex8(uint32_t(address)) +
                    " pass the end of the " + std::to_string(fFlashSize) + "-byte flash");
    return true;
}

bool CHXR5AxiSpiFlash::WriteCore(uint32_t registerNumber, uint32_t value) {
    uint32_t discarded = 0;
    // The outcome of this read is ignored; only the write below decides the result.
    fCard->ReadRegister(kRegBoardID, discarded);
    if (!fCard->WriteRegister(registerNumber, value))
        return Fail("write of core register " + std::to_string(registerNumber) + " failed");
    return true;
}

bool CHXR5AxiSpiFlash::ReadCore(uint32_t registerNumber, uint32_t& value) {
    if (!fCard->ReadRegister(registerNumber, value))
        return Fail("read of core register " + std::to_string(registerNumber) + " failed");
    return true;
}

// Transfer and Send both begin here, so the check of the card guards each transaction, and each
// one starts from a reset core.
bool CHXR5AxiSpiFlash::Reset() {
    if (!fCard->IsOpen() || !DeviceHasAxiSpiFlash(fCard->GetDeviceID()))
        return Fail("device not open or without an AXI SPI flash");
    return WriteCore(kRegControl, kControlReset);
}

// Expects the bytes to be queued already. It selects the flash, clears the inhibit bit so that the
// core sends, waits for the transmit FIFO to drain, then deselects the flash and sets the bit
// again. Received bytes stay in the receive FIFO for Transfer to collect.
bool CHXR5AxiSpiFlash::Execute() {
    uint32_t control = 0;
    if (!WriteCore(kRegSlaveSelect, 0) || !ReadCore(kRegControl, control) ||
        !WriteCore(kRegControl, control & ~kControlInhibit))
        return false;
    bool empty = false;
    // The wait is bounded by a number of polls, not by time. A failed status read ends it with
    // empty still false, so it is reported as a FIFO that did not empty.
    for (uint32_t i = 0; i < kFifoPolls && !empty; ++i) {
        uint32_t status = 0;
        if (!ReadCore(kRegStatus, status))
            break;
        empty = (status & kStatusTxEmpty) != 0;
    }
    // The flash is released and the core inhibited whatever happened.
    const bool released = WriteCore(kRegSlaveSelect, 1) && ReadCore(kRegControl, control) &&
                          WriteCore(kRegControl, control | kControlInhibit);
    if (!empty)
        return Fail("the transmit FIFO did not empty");
    return released;
}

// The arguments select one of three forms. An erase command is sent alone; a command with data is
// followed by at most count of those bytes; anything else is a read that expects count answer
// bytes. A command with neither data nor answer therefore belongs in Send.
bool CHXR5AxiSpiFlash::Transfer(const std::vector<uint8_t>& command, const std::vector<uint8_t>& data,
                                std::vector<uint8_t>* received, uint32_t count) {
    if (command.empty())
        return false;
    if (!Reset())
        return false;
    for (uint8_t byte : command)
        if (!WriteCore(kRegTransmit, byte))
            return false;
    // Without this exit, an erase, which comes with empty data, would be handled as a read and
    // have zero bytes sent after its address.
    if (command[0] == kEraseSubsector || command[0] == kEraseSector)
        return Execute();
    if (!data.empty()) {
        const size_t n = std::min<size_t>(count, data.size());
        for (size_t i = 0; i < n; ++i)
            if (!WriteCore(kRegTransmit, data[i]))
                return false;
        return Execute();
    }
    // SPI returns a byte only for a byte sent, so zeros are sent to clock the answer in. The loop
    // sends count + 1 of them, the extra one covering the fast read's dummy byte; for other
    // commands it yields a surplus byte that is not copied.
    for (uint32_t i = 0; i <= count; ++i)
        if (!WriteCore(kRegTransmit, 0))
            return false;
    if (!Execute())
        return false;
    std::vector<uint8_t> bytes;
    // The byte is taken before the status is read, so the one that empties the FIFO is kept as
    // well.
    for (uint32_t i = 0; i < kFifoPolls; ++i) {
        uint32_t value = 0;
        uint32_t status = 0;
        if (!ReadCore(kRegReceive, value) || !ReadCore(kRegStatus, status))
            return false;
        bytes.push_back(uint8_t(value));
        if (status & kStatusRxEmpty)
            break;
    }
    // The answer follows the command bytes (and the fast read's dummy byte).
    const size_t skip = command.size() + (command[0] == kFastRead ? 1 : 0);
    // A fast read of 16 bytes sends 5 command bytes and 17 zeros, 22 in all; 6 are skipped and the
    // last 16 are the answer. Fewer bytes than that would make the copy below run past the end.
    if (bytes.size() < skip + count)
        return Fail("the receive FIFO held " + std::to_string(bytes.size()) + " bytes, expected " +
                    std::to_string(skip + count));
    // The answer is appended, not assigned: Read passes the same vector for each chunk and relies
    // on this to join them.
    if (received)
        received->insert(received->end(), bytes.begin() + long(skip), bytes.begin() + long(skip + count));
    return true;
}

// For one-byte commands that have no answer, such as the write enable. Transfer would treat such a
// command as a read.
bool CHXR5AxiSpiFlash::Send(uint8_t command) {
    if (!Reset())
        return false;
    return WriteCore(kRegTransmit, command) && Execute();
}

// Polls bit 0 of the flash's status until it clears. The deadline is looked at only after a status
// was read, so there is at least one poll even with a timeout of 0, and a flash that becomes ready
// late still counts as ready.
bool CHXR5AxiSpiFlash::WaitWhileBusy() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(fBusyTimeoutMs);
    for (;;) {
        std::vector<uint8_t> status;
        if (!Transfer({kReadStatus}, {}, &status, 1))
            return false;
        if ((status[0] & 1) == 0)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return Fail("the flash stayed busy for " + std::to_string(fBusyTimeoutMs) + " ms");
    }
}

// The unit of size and status depends on the operation: bytes for reading and programming, sectors
// for erasing.
void CHXR5AxiSpiFlash::SetProgress(uint32_t state, uint32_t size, uint32_t status) {
    // Progress is for readers in other processes; a failed write does not stop the work.
    fCard->WriteRegister(kVRegFlashState, state);
    fCard->WriteRegister(kVRegFlashSize, size);
    fCard->WriteRegister(kVRegFlashStatus, status);
}

void CHXR5AxiSpiFlash::SetProgressStatus(uint32_t state, uint32_t status) {
    fCard->WriteRegister(kVRegFlashState, state);
    fCard->WriteRegister(kVRegFlashStatus, status);
}

// The caller keeps lastPercent between calls, so a line is printed only when the whole percentage
// changes. The 64-bit types matter: 64 MiB times 100 is 6710886400, more than 32 bits hold.
void CHXR5AxiSpiFlash::ProgressLine(const char* label, uint64_t done, uint64_t total, uint32_t& lastPercent) {
    if (!fVerbose || total == 0)
        return;
    const uint32_t percent = uint32_t(done * 100 / total);
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    std::cout << label << " status: " << percent << "%\t  \r" << std::flush;
}

void CHXR5AxiSpiFlash::FinishLine(const char* label) {
    if (fVerbose)
        std::cout << label << " status: 100%\t  " << std::endl;
}

// Appends to data without clearing it, and after a failure the chunks already read remain there.
// The console label is "Verify" for any read, whoever calls it.
bool CHXR5AxiSpiFlash::Read(uint32_t address, std::vector<uint8_t>& data, uint32_t count) {
    if (!CheckRange("Read", address, count))
        return false;
    const uint32_t state = kStateRead[Region(address)];
    SetProgress(state, count, 0);
    uint32_t lastPercent = 0;
    for (uint32_t done = 0; done < count;) {
        const uint32_t chunk = std::min(kChunkBytes, count - done);
        if (!Transfer(AddressCommand(kFastRead, address + done), {}, &data, chunk) || !WaitWhileBusy())
            return false;
        done += chunk;
        ProgressLine("Verify", done, count, lastPercent);
        SetProgressStatus(state, done);
    }
    FinishLine("Verify");
    fLastError.clear();
    return true;
}

bool CHXR5AxiSpiFlash::Program(uint32_t address, std::vector<uint8_t> data, uint32_t count) {
    // A count beyond the data is cut to what there is, so the range check and the progress size
    // use the real length.
    count = uint32_t(std::min<size_t>(count, data.size()));
    if (!CheckRange("Program", address, count))
        return false;
    const uint32_t state = kStateProgram[Region(address)];
    SetProgress(state, count, 0);
    uint32_t lastPercent = 0;
    for (uint32_t done = 0; done < count;) {
        // A chunk never crosses a page boundary: the flash would wrap it to the page's start.
        const uint32_t at = address + done;
        // If the address lies 16 bytes before a page's end, the chunk is at most 16 bytes and the
        // next one starts on the new page.
        const uint32_t chunk = std::min({kChunkBytes, kPageBytes - at % kPageBytes, count - done});
        const std::vector<uint8_t> page(data.begin() + done, data.begin() + done + chunk);
        // The flash drops its write enable after each page program, so it is sent again for each
        // chunk. The message below includes the failing step's own text, read before Fail replaces
        // it.
        if (!Send(kWriteEnable) || !Transfer(AddressCommand(kPageProgram, at), page, nullptr, chunk) ||
            !WaitWhileBusy() || !Reset())
            return Fail("Program: page at " + HXR5Hex8(at) + " failed: " + fLastError);
        done += chunk;
        ProgressLine("Program", done, count, lastPercent);
        SetProgressStatus(state, done);
    }
    FinishLine("Program");
    fLastError.clear();
    return true;
}

// Erases each sector that the range touches, in full, so data outside the range but in its first
// or last sector is lost too. With 64 KiB sectors, 0x2000 bytes at 0x1F000 end at 0x20FFF and
// erase both sector 1 and sector 2.
bool CHXR5AxiSpiFlash::Erase(uint32_t address, uint32_t count) {
    if (count == 0) {
        fLastError.clear();
        return true;  // nothing to erase
    }
    if (!CheckRange("Erase", address, count))
        return false;
    // Has to come before the divisions below, which would otherwise divide by 0.
    if (fSectorSize == 0)
        return Fail("Erase: the flash's sector size is not known");
    const uint32_t state = kStateErase[Region(address)];
    fCard->WriteRegister(kVRegFlashState, state);
    const uint64_t first = address / fSectorSize;
    // This is the sector of the last byte, hence the - 1; a count of 0 has already returned and
    // cannot wrap it.
    const uint64_t last = (uint64_t(address) + count - 1) / fSectorSize;
    uint32_t lastPercent = 0;
    for (uint64_t i = first; i <= last; ++i) {
        // The first command carries the given address, which may lie inside its sector; the later
        // ones use the sector's start.
        const uint32_t at = i == first ? address : uint32_t(i * fSectorSize);
        if (!Send(kWriteEnable) || !Transfer(AddressCommand(kEraseSector, at), {}, nullptr, 0) || !WaitWhileBusy() ||
            !Reset())
            return Fail("Erase: sector at " + HXR5Hex8(at) + " failed: " + fLastError);
        // Progress counts only the sectors after the first, so three sectors give a size of 2 and
        // a status from 0 to 2. An erase of a single sector sets the state alone and prints no
        // line.
        if (i == first) {
            if (last == first)
                break;
            SetProgress(state, uint32_t(last - first), 0);
            continue;
        }
        ProgressLine("Erase", i - first, last - first, lastPercent);
        SetProgressStatus(state, uint32_t(i - first));
    }
    if (last > first)
        FinishLine("Erase");
    fLastError.clear();
    return true;
}

bool CHXR5AxiSpiFlash::Verify(uint32_t address, const std::vector<uint8_t>& expected) {
    std::vector<uint8_t> actual;
    if (!Read(address, actual, uint32_t(expected.size())))
        return false;
    // The size of the data stands for "no difference", since no index can equal it. For expected 1
    // 2 3 4 and actual 1 0 3 0, firstDifference becomes 1 and others 1. Empty data passes once
    // Read has accepted the address.
    size_t firstDifference = expected.size();
    size_t others = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (actual[i] != expected[i]) {
            if (firstDifference == expected.size())
                firstDifference = i;
            else
                ++others;
        }
    if (firstDifference == expected.size())
        return true;
    std::ostringstream text;
    text << "Verifying write of: " << expected.size() << " bytes, failed at byte index: " << firstDifference
         << ", byte written to device should be: 0x" << LowerHex2(expected[firstDifference])
         << ", byte read back from device is: 0x" << LowerHex2(actual[firstDifference]) << ".\n"
         << "There are " << others << " other mismatches after this.";
    if (fVerbose)
        std::cout << text.str() << std::endl;
    // Set directly and not through Fail, so a mismatch makes no debug report; the caller finds it
    // in fLastError.
    fLastError = text.str();
    return false;
}

// The whole flash reports 0 while it is not identified, the same value as an unknown kind.
uint32_t CHXR5AxiSpiFlash::PartitionSize(uint32_t kind) {
    if (kind == kWholeFlash)
        return fFlashSize;
    return kind < kWholeFlash ? kPartitions[kind].size : 0;
}

// An unknown kind gives 0xFFFFFFFF and not 0, because 0 is a real offset, that of kind 0 and of
// the whole flash.
uint32_t CHXR5AxiSpiFlash::PartitionOffset(uint32_t kind) {
    if (kind == kWholeFlash)
        return 0;
    return kind < kWholeFlash ? kPartitions[kind].offset : 0xFFFFFFFF;
}
