// Helpers of the card audio tests: simulated cards of device profiles with
// different audio hardware, the registers the audio operations touch put
// back to 0 between cases, and register-state tables: registers set before
// an operation, its result, the registers that must hold given values
// afterwards (every other audio register 0) and what the getters then read
// back. Tests only; one thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chxr5_card_test_support.h"
#include "hxr5_audio_system_registers.h"

// Four audio systems, four SDI inputs, no HDMI, no AES (the daemon's card, D70).
constexpr const char* kAudioMailboxDevice = "0x11001400";
// Eight audio systems, eight SDI inputs, 64-channel slave mode (Maglen88, D17).
constexpr const char* kAudioEightSystemDevice = "0x10538200";
// Four systems, HDMI version 4 (per-output registers), bidirectional analog
// audio, 192 kHz (UX4K Plus, D28).
constexpr const char* kAudioHDMI4Device = "0x10710800";
// Four systems, HDMI version 2 (one source in the output source map), 16 AES
// inputs and outputs (Tibu4, D15).
constexpr const char* kAudioAESDevice = "0x10518400";
// Two systems, a breakout board, two SDI inputs and one HDMI input (TibuX, D68).
constexpr const char* kAudioBreakoutDevice = "0x10958501";
// One audio system, one SDI input and one HDMI input, 8 channels at most, no
// PCM control or delays (TibuWQI, D2).
constexpr const char* kAudioLegacyDevice = "0x10266400";
// An IP-video device (D25).
constexpr const char* kAudioIPDevice = "0x10646706";

// Every register the audio operations read or write.
inline const std::vector<uint32_t>& AudioRegisters() {
    static const std::vector<uint32_t> registers = [] {
        std::vector<uint32_t> r = {kRegAudioOutputSourceMap,
                                   kRegPCMControl4321,
                                   kRegPCMControl8765,
                                   kRegGlobalControl2,
                                   kRegGlobalControl3,
                                   kRegReserved115,
                                   kRegInputStatus,
                                   kRegBOBAudioControl,
                                   13952,  // bits 0-3 clear: the breakout board has the analog level
                                   kRegHDMIOutControl,
                                   kRegHDMIInputControl,
                                   kRegAud1Counter,
                                   kVRegSuspendSystemAudio};
        for (const HXR5AudioSystemRegisters& s : kAudioSystemRegisters)
            for (uint32_t n : {s.control, s.sourceSelect, s.inputLastAddress, s.outputLastAddress, s.delay, s.detect})
                r.push_back(n);
        for (uint32_t n = 2130; n < 2146; ++n)
            r.push_back(n);  // SDI input audio detection words
        return r;
    }();
    return registers;
}

// A simulated card per profile, shared by the cases of one table.
class CHXR5AudioCards {
public:
    CHXR5SimulatedCard& Card(const std::string& device) {
        std::unique_ptr<CHXR5SimulatedCard>& card = cards[device];
        if (!card)
            card = std::make_unique<CHXR5SimulatedCard>(device);
        return *card;
    }
    // Audio registers to 0, then the given values; faults cleared.
    CHXR5SimulatedCard& Reset(const std::string& device, const std::map<uint32_t, uint32_t>& values = {}) {
        CHXR5SimulatedCard& card = Card(device);
        card.sim->ClearFaults();
        for (uint32_t number : AudioRegisters())
            card.Set(number, 0);
        for (const auto& [number, value] : values)
            card.Set(number, value);
        return card;
    }

private:
    std::map<std::string, std::unique_ptr<CHXR5SimulatedCard>> cards;
};

struct HXR5AudioStateCase {
    const char* what;
    const char* device;
    std::map<uint32_t, uint32_t> before;
    std::function<bool(CHXR5Card&)> operation;
    bool result;
    // Audio registers that must hold these values; every other one holds its
    // value from before (0 unless set there).
    std::map<uint32_t, uint32_t> after;
    // What the getters give afterwards, and what they must give (not asked when empty).
    std::function<std::vector<uint32_t>(CHXR5Card&)> readBack = nullptr;
    std::vector<uint32_t> expected = {};
};

inline void RunAudioStateCases(CHXR5AudioCards& cards, const std::vector<HXR5AudioStateCase>& cases) {
    for (const HXR5AudioStateCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " on " + c.device);
        CHXR5SimulatedCard& card = cards.Reset(c.device, c.before);
        std::map<uint32_t, uint32_t> expected;
        for (uint32_t number : AudioRegisters())
            expected[number] = card.Get(number);
        for (const auto& [number, value] : c.after)
            expected[number] = value;
        EXPECT_EQ(c.operation(*card.card), c.result);
        for (const auto& [number, value] : expected)
            EXPECT_EQ(card.Get(number), value) << "register " << number;
        if (c.readBack) {
            EXPECT_EQ(c.readBack(*card.card), c.expected);
        }
    }
}
