// The commands of the serial NOR flash behind the AXI SPI core (4-byte
// address forms), the first byte of each transfer. Shared by the library's
// AXI SPI flash access and the simulated card, whose NOR answers them.
#pragma once

#include <cstdint>

namespace HXR5SpiFlashCommands {

constexpr uint8_t kWriteStatus = 0x01;
constexpr uint8_t kWriteDisable = 0x04;
constexpr uint8_t kReadStatus = 0x05;  // status bit 0: write in progress, bit 1: write enable
constexpr uint8_t kWriteEnable = 0x06;
constexpr uint8_t kFastRead = 0x0C;  // the data follows one dummy byte
constexpr uint8_t kPageProgram = 0x12;
constexpr uint8_t kEraseSubsector = 0x21;  // the 4 KiB around the address; no data phase
constexpr uint8_t kReadID = 0x9F;
constexpr uint8_t kEraseSector = 0xDC;  // no data phase

}  // namespace HXR5SpiFlashCommands
