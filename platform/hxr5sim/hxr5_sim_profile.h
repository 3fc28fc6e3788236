// HXR5SimProfile: what a new simulated card is made of: its identity (device
// ID, driver version, serial words, PCI ID, firmware date and bitfile
// information), the registers it starts with, its flash contents, and the
// sizes of its FIFOs, frame memory and flash; built from a named preset and
// the caller's options. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hxr5_sim_layout.h"

struct HXR5SimRegisterSetting {
    uint32_t number;
    uint32_t value;
    uint32_t readOnly;  // bits a write leaves alone
    uint16_t hook;      // HXR5SimHookNumber
};

struct HXR5SimCardSpec {
    HXR5SimProfileRecord profile{};
    std::vector<HXR5SimRegisterSetting> registers;                 // applied in order
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> flash;  // (byte offset, bytes); the rest erased (0xFF)
    std::vector<std::pair<uint32_t, uint64_t>> tickers;            // (interrupt kind, period in ns)
    uint32_t fifoDepth = 0;                                        // words per mailbox FIFO
    uint32_t sparseCapacity = 0;                                   // sparse register cells, a power of two
    uint32_t traceCapacity = 0;                                    // trace entries kept
    uint64_t frameMemorySize = 0;
    uint64_t flashSize = 0;
    uint32_t lutVersion = 0;  // register layout of the LUT controls (HXR5SimLutMemory)
    uint32_t lutCount = 0;
    bool axiSpiFlash = false;       // the flash is reached through the AXI SPI core (HXR5SimFlash)
    uint8_t spiID[6] = {};          // what the SPI NOR's identification answers
    uint32_t flashSectorBytes = 0;  // erase sector of the flash
    uint32_t flashBusyReads = 0;    // status reads an erase, program or status write stays busy
    uint32_t designUserID = 0;      // UserID of a design that takes partial bitstreams; 0: none
};

class HXR5SimProfile {
public:
    static constexpr uint32_t kDefaultFifoDepth = 32768;  // words: more than the largest tunnel frame
    static constexpr uint32_t kMaxFifoDepth = 1u << 22;   // words: the deepest FIFO a card may have
    static constexpr uint64_t kDefaultFrameMemory = 32ull << 20;
    static constexpr uint64_t kDefaultFlashSize = 32ull << 20;
    static constexpr uint32_t kDefaultMailboxBase = 0x400000;
    static constexpr uint32_t kDefaultDriverVersion = 0x0480001D;  // 18.0.0.29
    static constexpr uint32_t kFlashBankBytes = 16u << 20;

    struct Options {
        std::string preset = "mailbox";  // a preset name, or a device ID ("0x10518400")
        std::string serial;              // empty: no serial number
        uint32_t serialDelayMs = 0;
        uint32_t slot = 0;  // filled by the bus
        uint32_t fifoDepth = kDefaultFifoDepth;
        uint64_t frameMemorySize = kDefaultFrameMemory;
        uint64_t flashSize = kDefaultFlashSize;
        uint32_t mailboxBase = kDefaultMailboxBase;
        uint32_t driverVersion = kDefaultDriverVersion;
        double tickHz = 0;            // > 0: the output 1 vertical interrupt ticks at this rate
        bool routeROM = true;         // a device with widgets has the route ROM (HXR5SimRouting)
        uint32_t flashID = 0x010219;  // the flash controller's chip (a 32 MiB part with 64 KiB sectors)
        uint32_t flashBusyReads = 2;  // status reads an erase or program stays busy
        // Non-zero: the running design takes partial bitstreams; its UserID
        // (design ID, design version, bitfile ID, bitfile version, high byte first).
        uint32_t designUserID = 0;
        uint32_t traceCapacity = 128;  // requests the trace keeps (1 to 65536)
    };

    struct Preset {
        const char* name;
        uint32_t deviceID;
        uint32_t bitfileType;  // of the bitfile-information record
        const char* description;
    };
    static const std::vector<Preset>& Presets();

    // The spec of a new card; false with the reason in error for an unknown
    // preset, a serial the device cannot hold or a size out of range.
    static bool Build(const Options& options, HXR5SimCardSpec& spec, std::string& error);

    // The four serial words (registers 54 to 57) in the form the device reads
    // them back: text bytes from the least significant byte on, in the
    // register order of the device's serial form (16 characters for devices
    // with IP address registers or a newer flash, else 8 of A-Z, a-z, 0-9,
    // '-' and space). False with the reason for a text that form cannot hold.
    static bool EncodeSerial(uint32_t deviceID, const std::string& serial, uint32_t words[4], std::string& error);

    // True for the devices whose flash sits behind the AXI SPI core; the
    // others reach it through the flash controller (registers 58-61).
    static bool HasAxiSpiFlash(uint32_t deviceID);

    // A Xilinx BIT header with its sync word, as it lies at the start of the flash.
    static std::vector<uint8_t> BitHeader(const std::string& design, const std::string& part, const std::string& date,
                                          const std::string& time, uint32_t programLength);
};
