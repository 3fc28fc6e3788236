// HXR5SimFlash: the simulated card's NOR flash as its two front ends show it:
// the flash controller behind registers 58-61 (a command per write, a busy
// bit, a bank register, a 64-word page buffer) and the AXI SPI core at byte
// address 0x300000 (transmit and receive FIFOs, slave select, transaction
// inhibit; hxr5_axi_spi_registers.h) in front of a 4-byte-address SPI NOR.
// Both reach one memory, the card's flash: an erase sets a sector to 0xFF, a
// program can only clear bits (the new bytes are ANDed in), and neither acts
// without the write-enable latch or while a block-protect bit is set. The
// functions are register hooks; they run with the card's lock held.
#pragma once

#include <cstdint>

class HXR5SimCard;

class HXR5SimFlash {
public:
    // Controller status register bit 8 while busy.
    static constexpr uint32_t kControllerBusy = 0x100;
    // The NOR's status register.
    static constexpr uint32_t kStatusBusy = 0x01;
    static constexpr uint32_t kStatusWriteEnable = 0x02;
    static constexpr uint32_t kStatusProtect = 0x1C;

    // The erase sector of a flash chip of the controller's identification
    // table; 0 for an unknown chip.
    static uint32_t SectorBytesOfChip(uint32_t flashID);

    // Flash controller: register 58 (command and busy bit) and 60 (data in).
    static uint32_t ReadControl(HXR5SimCard& card, uint32_t number, uint32_t& raw);
    static uint32_t WriteControl(HXR5SimCard& card, uint32_t number, uint32_t merged, bool& store);
    static uint32_t WriteDataIn(HXR5SimCard& card, uint32_t number, uint32_t merged, bool& store);

    // AXI SPI core.
    static uint32_t ReadSpiControl(HXR5SimCard& card, uint32_t number, uint32_t& raw);
    static uint32_t WriteSpiControl(HXR5SimCard& card, uint32_t number, uint32_t merged, bool& store);
    static uint32_t ReadSpiStatus(HXR5SimCard& card, uint32_t number, uint32_t& raw);
    static uint32_t WriteSpiTransmit(HXR5SimCard& card, uint32_t number, uint32_t merged, bool& store);
    static uint32_t ReadSpiReceive(HXR5SimCard& card, uint32_t number, uint32_t& raw);
    static uint32_t ReadSpiSelect(HXR5SimCard& card, uint32_t number, uint32_t& raw);
    static uint32_t WriteSpiSelect(HXR5SimCard& card, uint32_t number, uint32_t merged, bool& store);
};
