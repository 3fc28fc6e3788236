// CHXR5SpiFlash: what a card's serial NOR flash offers, whatever reaches it:
// reads, programs (without erasing), erases by sector, verification, and the
// partition table of the flash. The implementations (CHXR5AxiSpiFlash) say
// how their card is reached and which threads may use them.
#pragma once

#include <cstdint>
#include <vector>

class CHXR5SpiFlash {
public:
    explicit CHXR5SpiFlash(bool verbose = false) : fVerbose(verbose) {}
    virtual ~CHXR5SpiFlash() = default;
    CHXR5SpiFlash(const CHXR5SpiFlash&) = delete;
    CHXR5SpiFlash& operator=(const CHXR5SpiFlash&) = delete;

    // Appends count bytes read from the byte address on.
    virtual bool Read(uint32_t address, std::vector<uint8_t>& data, uint32_t count) = 0;
    // Writes min(count, data size) bytes of data from the address on; no erase.
    virtual bool Program(uint32_t address, std::vector<uint8_t> data, uint32_t count) = 0;
    // Erases every sector that holds a byte of the range.
    virtual bool Erase(uint32_t address, uint32_t count) = 0;
    // True when the flash from the address on holds the expected bytes.
    virtual bool Verify(uint32_t address, const std::vector<uint8_t>& expected) = 0;
    // A partition's bytes and byte offset; 0 and 0xFFFFFFFF for an unknown kind.
    virtual uint32_t PartitionSize(uint32_t kind) = 0;
    virtual uint32_t PartitionOffset(uint32_t kind) = 0;

    // Progress lines on standard output.
    virtual void SetVerbosity(bool verbose) { fVerbose = verbose; }
    virtual bool GetVerbosity() const { return fVerbose; }

protected:
    bool fVerbose;
};
