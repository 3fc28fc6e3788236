// CHXR5AxiSpiFlash: the serial NOR flash of cards that reach it through the
// AXI SPI controller core in their FPGA (registers from byte address
// 0x300000). It opens a device of its own on a device index, sends the
// flash's 4-byte-address commands through the core's FIFOs, and reports
// progress as lines on standard output (when verbose) and through the flash
// progress virtual registers. Every operation fails, with a reason in
// GetLastError, when the card is closed, the flash did not identify, a range
// runs past the flash, a register access fails or the flash stays busy past
// the busy time-out. One thread at a time; the device port must outlive it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chxr5_spi_flash.h"
#include "hxr5_axi_spi_registers.h"
#include "hxr5_device_id.h"

class CHXR5WinDriverInterface;
class HXR5DevicePort;

class CHXR5AxiSpiFlash : public CHXR5SpiFlash {
public:
    // Byte address of the core and its registers ((base + offset) / 4).
    static constexpr uint32_t kBase = HXR5AxiSpiRegisters::kBase;
    static constexpr uint32_t kRegControl = HXR5AxiSpiRegisters::kControl;
    static constexpr uint32_t kRegStatus = HXR5AxiSpiRegisters::kStatus;
    static constexpr uint32_t kRegTransmit = HXR5AxiSpiRegisters::kTransmit;
    static constexpr uint32_t kRegReceive = HXR5AxiSpiRegisters::kReceive;
    static constexpr uint32_t kRegSlaveSelect = HXR5AxiSpiRegisters::kSlaveSelect;
    // Bytes of one read command and most bytes of one program command.
    static constexpr uint32_t kChunkBytes = 128;
    // A page program wraps within its 256-byte page: chunks end at page boundaries.
    static constexpr uint32_t kPageBytes = 256;
    // Reads of the core's FIFO status (transmit empty, receive empty) before giving up.
    static constexpr uint32_t kFifoPolls = 1000;
    // How long an erase or program may keep the flash busy, by default.
    static constexpr uint32_t kDefaultBusyTimeoutMs = 10000;

    // Opens its own card on the index through the port (null: the
    // process-wide default) and identifies the flash.
    CHXR5AxiSpiFlash(uint32_t deviceIndex, bool verbose, std::shared_ptr<HXR5DevicePort> port = nullptr);
    ~CHXR5AxiSpiFlash() override;

    // True for the devices whose flash sits behind the AXI SPI core.
    static bool DeviceHasAxiSpiFlash(HXR5DeviceID deviceID);

    bool Read(uint32_t address, std::vector<uint8_t>& data, uint32_t count) override;
    bool Program(uint32_t address, std::vector<uint8_t> data, uint32_t count) override;
    bool Erase(uint32_t address, uint32_t count) override;
    bool Verify(uint32_t address, const std::vector<uint8_t>& expected) override;
    uint32_t PartitionSize(uint32_t kind) override;
    uint32_t PartitionOffset(uint32_t kind) override;

    // What the identification found: bytes of the flash and of an erase
    // sector (0 when not identified), and the manufacturer byte.
    uint32_t GetFlashSize() const { return fFlashSize; }
    uint32_t GetSectorSize() const { return fSectorSize; }
    uint8_t GetManufacturer() const { return fManufacturer; }
    // The reason the last failed operation gave; empty after a success.
    const std::string& GetLastError() const { return fLastError; }
    void SetBusyTimeout(uint32_t milliseconds) { fBusyTimeoutMs = milliseconds; }

private:
    bool Fail(const std::string& reason);
    // The range lies inside the identified flash (64-bit sums).
    bool CheckRange(const char* operation, uint64_t address, uint64_t count);
    bool WriteCore(uint32_t registerNumber, uint32_t value);
    bool ReadCore(uint32_t registerNumber, uint32_t& value);
    bool Reset();
    bool Execute();
    bool Transfer(const std::vector<uint8_t>& command, const std::vector<uint8_t>& data, std::vector<uint8_t>* received,
                  uint32_t count);
    bool Send(uint8_t command);
    bool WaitWhileBusy();
    void Identify();
    void SetProgress(uint32_t state, uint32_t size, uint32_t status);
    void SetProgressStatus(uint32_t state, uint32_t status);
    void ProgressLine(const char* label, uint64_t done, uint64_t total, uint32_t& lastPercent);
    void FinishLine(const char* label);

    // Opened on the constructor's index, closed by the destructor: register
    // access is all the flash needs of a card.
    std::unique_ptr<CHXR5WinDriverInterface> fCard;
    uint32_t fFlashSize;   // bytes; 0 when not identified
    uint32_t fSectorSize;  // bytes; 0 when not identified or not known
    uint8_t fManufacturer;
    uint32_t fBusyTimeoutMs;
    std::string fLastError;
};
