// CHXR5TibuFlashProgram: writes a bitstream file into a card's boot flash
// through the card's four flash registers (58-61): it identifies the flash
// chip, places the main and the failsafe image by the device's flash
// layout, erases the image's sectors, programs 256-byte pages, verifies the
// result by reading it back, write-protects the flash and asks the card to
// reload. It is a card object of its own, opened on a device index. Progress
// goes to standard output (unless quiet) and to the flash progress virtual
// registers, error details to standard error. Every busy wait ends within
// the busy time-out; every failed access, erase or program is reported. One
// thread at a time; the device port must outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "chxr5_axi_spi_flash.h"
#include "chxr5_card.h"
#include "hxr5_bitfile_header_parser.h"
#include "hxr5_buffer.h"

class CHXR5TibuFlashProgram : public CHXR5Card {
public:
    // The flash blocks a bitstream may go to. kBlockFromFileName is the old
    // automatic choice (failsafe when the name holds "_fs_"): only on request.
    static constexpr uint32_t kBlockMain = 0;
    static constexpr uint32_t kBlockFailsafe = 1;
    static constexpr uint32_t kBlockFromFileName = 2;
    static constexpr uint32_t kBankBytes = 16u << 20;
    static constexpr uint32_t kPageBytes = 256;
    // How long one flash command may keep the controller busy, by default.
    static constexpr uint32_t kDefaultBusyTimeoutMs = 30000;

    // Flash-state codes written to kVRegFlashState.
    static constexpr uint32_t kStateEraseMain = 0;
    static constexpr uint32_t kStateEraseFailsafe = 2;
    static constexpr uint32_t kStateProgram = 3;
    static constexpr uint32_t kStateVerify = 4;

    // Opens the card on the index through the port (null: the process-wide
    // default) and identifies the flash.
    explicit CHXR5TibuFlashProgram(uint32_t deviceIndex, std::shared_ptr<HXR5DevicePort> port = nullptr);
    ~CHXR5TibuFlashProgram() override;

    // Reads and parses the file for the block named and checks it against the
    // flash: an unknown chip, or an image larger than its block, is refused
    // here, before anything is erased. The reason goes to errors.
    virtual bool LoadBitfile(const std::string& fileName, std::ostream& errors, uint32_t blockID);
    // Erases, programs and verifies the loaded image; the empty text on
    // success, else the reason. Without full verify only the first word of
    // each page is compared.
    virtual std::string ProgramFlash(bool fullVerify = true);
    // Bank 0 to 3 of the flashes with selectable banks (nothing to do, and
    // true, on the others); false when the bank did not take.
    virtual bool SetBankSelect(uint32_t bank);
    virtual bool RequestHostFlashAccess();
    virtual void SuppressProgressOutput();
    // Bits 16-17 of kRegGlobalControl, when the card is open and the flash identified.
    virtual bool WriteFlashBankField(uint32_t value);

    // What the identification found (0 for an unknown chip).
    uint32_t GetFlashID() const { return fFlashID; }
    uint32_t GetFlashSize() const { return fFlashSize; }
    uint32_t GetSectorSize() const { return fSectorSize; }
    uint32_t GetBlockOffset(uint32_t block) const { return block < 2 ? fBlockOffset[block] : 0; }
    uint32_t GetBlockSectors(uint32_t block) const { return block < 2 ? fBlockSectors[block] : 0; }
    uint32_t GetSelectedBlock() const { return fBlock; }
    void SetBusyTimeout(uint32_t milliseconds) { fBusyTimeoutMs = milliseconds; }
    // Programs each page's 64 data words, its address and the program command
    // in one register-list message (true, the default) or one request each.
    void SetBatchedPageWrites(bool batched) { fBatchedPages = batched; }

private:
    bool Identify();
    // Every command ends in a busy wait; false on a failed access or time-out (fLastError says which).
    bool BusyWait();
    bool Command(uint32_t command);
    bool WriteStatusRegister(uint32_t value);
    bool EraseBlock();
    bool ProgramPage(uint32_t offset, const uint8_t* bytes);
    bool Verify(bool fullVerify);
    // Versions 5 and 6 continue a block past its first 16 MiB in the next bank.
    bool SwitchesBanks() const { return fVersion == 5 || fVersion == 6; }
    uint32_t BlockBank() const;
    uint32_t SecondBank() const { return fBlock == kBlockFailsafe ? 3 : 1; }
    uint64_t BlockBytes() const { return uint64_t(fBlockSectors[fBlock]) * fSectorSize; }
    uint32_t ImageBytes() const { return (fFileLength + kPageBytes) / kPageBytes * kPageBytes; }
    bool Fail(const std::string& reason);
    void Progress(const char* label, uint64_t done, uint64_t total, const char* tail, uint32_t* lastPercent);

    HXR5Buffer fBitstream;  // owned: the file, then 512 bytes of 0xFF
    uint32_t fFileLength;   // bytes of the file
    HXR5BitfileHeaderParser fHeader;
    std::string fFileName;

    uint32_t fVersion;  // the device's SPI flash version
    uint32_t fFlashID;  // 24 bits
    uint32_t fFlashSize;
    uint32_t fBankSize;
    uint32_t fSectorSize;
    uint32_t fSectorsIn256K;
    bool fAlternateCommands;
    uint32_t fBlockOffset[2];   // main, failsafe: byte offset within the block's first bank
    uint32_t fBlockSectors[2];  // sectors of each block
    uint32_t fBlock;
    bool fQuiet;
    bool fBatchedPages;
    uint32_t fBusyTimeoutMs;
    std::string fLastError;
    std::unique_ptr<CHXR5AxiSpiFlash> fSpiFlash;  // the UXIP devices only
};
