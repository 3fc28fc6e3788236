// Helpers of the ancillary extractor and inserter tests: the register blocks
// by number, the devices that have the engines, firmware whose inserters keep
// bit 29 of their control register at 0, and the registers an engine block
// holds. Tests only; one thread.
#pragma once

#include <cstdint>
#include <vector>

#include "chxr5_card_test_support.h"

// Four SDI inputs and outputs with extractors and inserters (the daemon's card).
constexpr const char* kAncSDIDevice = "0x11001400";
// Four HDMI inputs with auxiliary extractors, no SDI (D33).
constexpr const char* kAncHDMIDevice = "0x10767400";
// An IP-video device (D25).
constexpr const char* kAncIPDevice = "0x10646706";
// No ancillary engines (D2).
constexpr const char* kAncLegacyDevice = "0x10266400";

// A register of two 16-bit halves (line pairs, byte counts).
inline uint32_t Pair(uint32_t low, uint32_t high) { return low | (high << 16); }

inline uint32_t AncExtractorRegister(uint32_t input, uint32_t offset) { return 0x1000 + 0x40 * input + offset; }
inline uint32_t AncInserterRegister(uint32_t output, uint32_t offset) { return 0x1200 + 0x40 * output + offset; }
inline uint32_t AuxExtractorRegister(uint32_t input, uint32_t offset) { return 0x1DC0 + 0x40 * input + offset; }

// Firmware whose inserter does not keep the extended-mode bit: bit 29 of its
// control register stays 0 whatever is written.
inline void KeepExtendedModeBitClear(CHXR5SimulatedCard& c, uint32_t output) {
    HXR5SimCard::Guard guard(*c.sim);
    ASSERT_TRUE(c.sim->DefineRegisterLocked(AncInserterRegister(output, 1), 0, 1u << 29, 0));
}

// The 64 registers of a block, as the card holds them.
inline std::vector<uint32_t> BlockRegisters(CHXR5SimulatedCard& c, uint32_t first) {
    std::vector<uint32_t> values;
    for (uint32_t r = 0; r < 0x40; ++r)
        values.push_back(c.Get(first + r));
    return values;
}

// The frame-size code of kRegCh1Control (bits 20-21).
inline void SetChannelFrameSizeCode(CHXR5SimulatedCard& c, uint32_t code) {
    c.Set(kRegCh1Control, (c.Get(kRegCh1Control) & ~0x300000u) | (code << 20));
}

// A port that fails the reads (kind 1) or writes (kind 2) of one register.
class RegisterFailingPort : public HXR5CountingDevicePort {
public:
    RegisterFailingPort(std::shared_ptr<HXR5DevicePort> inner, uint32_t registerNumber, uint32_t kind)
        : HXR5CountingDevicePort(std::move(inner)), registerNumber(registerNumber), kind(kind) {}
    uint32_t IoControl(Handle handle, uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t& bytesReturned) override {
        uint32_t word[2];  // flags, register
        if (code == HXR5SimDriver::CodeOf(0) && inSize >= 40) {
            std::memcpy(word, static_cast<const uint8_t*>(in) + 20, sizeof(word));
            if (word[0] == kind && word[1] == registerNumber)
                return EIO;
        }
        return HXR5CountingDevicePort::IoControl(handle, code, in, inSize, out, outSize, bytesReturned);
    }
    uint32_t registerNumber;
    uint32_t kind;
};
