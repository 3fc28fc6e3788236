// The commands of the card's flash controller: a write of register 58
// starts one at the byte address in register 59; bit 8 of register 58 reads
// 1 until it is done. Shared by the library's flash programming and header
// reads and the simulated card, which answers them.
#pragma once

#include <cstdint>

namespace HXR5FlashControllerCommands {

constexpr uint32_t kCommandWriteEnable = 6;
constexpr uint32_t kCommandWriteStatus = 1;
constexpr uint32_t kCommandWriteStatusAlt = 0x10001;
constexpr uint32_t kCommandProgramPage = 2;
constexpr uint32_t kCommandEraseSector = 216;
constexpr uint32_t kCommandReadWord = 11;
constexpr uint32_t kCommandReadID = 159;
constexpr uint32_t kCommandWriteBank = 23;
constexpr uint32_t kCommandWriteBankAlt = 197;
constexpr uint32_t kCommandReadBank = 22;
constexpr uint32_t kCommandReadBankAlt = 200;

// Bit 8 of register 58: the controller is still busy with the last command.
constexpr uint32_t kControllerBusy = 1u << 8;

}  // namespace HXR5FlashControllerCommands
