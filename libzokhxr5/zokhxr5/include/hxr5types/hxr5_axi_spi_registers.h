// The register map of the AXI SPI controller core through which some cards
// reach their serial NOR flash: the core's byte address, its registers as
// card register numbers ((base + byte offset) / 4) and their bits. Shared by
// the library's AXI SPI flash access and the simulated card, which answers them.
#pragma once

#include <cstdint>

namespace HXR5AxiSpiRegisters {

// Byte address of the core.
constexpr uint32_t kBase = 0x300000;

constexpr uint32_t kControl = (kBase + 0x60) / 4;
constexpr uint32_t kStatus = (kBase + 0x64) / 4;
constexpr uint32_t kTransmit = (kBase + 0x68) / 4;     // one byte per write
constexpr uint32_t kReceive = (kBase + 0x6C) / 4;      // one byte per read
constexpr uint32_t kSlaveSelect = (kBase + 0x70) / 4;  // 0 selects the flash, 1 releases it

// Control register bits. The two FIFO resets clear themselves.
constexpr uint32_t kControlEnable = 0x002;
constexpr uint32_t kControlMaster = 0x004;
constexpr uint32_t kControlTxReset = 0x020;
constexpr uint32_t kControlRxReset = 0x040;
constexpr uint32_t kControlManualSelect = 0x080;
constexpr uint32_t kControlInhibit = 0x100;  // transactions held back while set
// The reset the host writes before each transfer: all of the above (0x1E6).
constexpr uint32_t kControlReset =
    kControlEnable | kControlMaster | kControlTxReset | kControlRxReset | kControlManualSelect | kControlInhibit;

// Status register bits.
constexpr uint32_t kStatusRxEmpty = 0x1;
constexpr uint32_t kStatusRxFull = 0x2;
constexpr uint32_t kStatusTxEmpty = 0x4;
constexpr uint32_t kStatusTxFull = 0x8;

}  // namespace HXR5AxiSpiRegisters
