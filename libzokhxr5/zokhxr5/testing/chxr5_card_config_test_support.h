// Helpers of the card configuration tests: the device profiles whose
// capability tables differ, a card per profile whose configuration
// registers are put back to a known state between cases, and register-state
// tables: registers set before an operation, the operation's result, and the
// registers that must hold given values after it while every other
// configuration register keeps its value. Tests only; one thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chxr5_card_test_support.h"

// Quad-quad mode, per-channel 2SI, independent channel mode, two mixers and
// two LTC ports, no extra channel (Maglen44 8K MK).
constexpr const char* kQuadQuadDevice = "0x10832400";
// Quad squares only: no 2SI, no quad-quad, no independent channel mode; the
// reference-LTC switch is inverted (Maglen24).
constexpr const char* kPlainDevice = "0x10402100";
// An extra channel at index 4, 2SI by channel pair, independent channel mode (Tibu5).
constexpr const char* kExtraChannelDevice = "0x10798400";
constexpr HXR5Channel kMR = HXR5_CHANNEL5;  // the extra channel of kExtraChannelDevice
// Eight frame stores and four mixers, 2SI by channel pair, independent mode (Maglen88).
constexpr const char* kEightChannelDevice = "0x10538200";

struct HXR5RegisterValue {
    uint32_t number;
    uint32_t value;
};

// Every register the configuration areas read or write.
inline const std::vector<uint32_t>& ConfigRegisters() {
    static const std::vector<uint32_t> registers = [] {
        std::vector<uint32_t> r = {kRegGlobalControl2,
                                   kRegGlobalControl3,
                                   kRegMRQ1Control,
                                   kRegMRQ2Control,
                                   kRegMRQ3Control,
                                   kRegMRQ4Control,
                                   kRegMROutControl,
                                   kRegLTCStatusControl,
                                   kRegLTCAnalogBits0_31,
                                   kRegLTCAnalogBits32_63,
                                   kRegLTC2AnalogBits0_31,
                                   kRegLTC2AnalogBits32_63,
                                   kRegFS1ReferenceSelect,
                                   kRegStatus,
                                   kRegSDIInput3GStatus,
                                   kRegFlashProgramReg,
                                   14091,
                                   kVRegProgressivePicture,
                                   kVRegEveryFrameTaskFilter,
                                   kVRegDefaultVideoOutMode};
        for (const auto* table : {&kGlobalControlRegisters, &kChannelControlRegisters, &kOutputFrameRegisters,
                                  &kInputFrameRegisters, &kPCIAccessFrameRegisters, &kOutputTimingRegisters,
                                  &kRP188DBBRegisters, &kRP188Low32Registers, &kRP188High32Registers})
            r.insert(r.end(), table->begin(), table->end());
        for (const auto* table : {&kVideoProcessingRegisters, &kMixerCoefficientRegisters, &kFlatMatteRegisters})
            r.insert(r.end(), table->begin(), table->end());
        for (uint32_t i = 0; i < 8; ++i)
            r.push_back(kVRegVideoFormatCh1 + i);
        for (uint32_t i = 0; i < 24; ++i)
            r.push_back(10530 + i);  // the channels' VPID values
        return r;
    }();
    return registers;
}

// Channel 1's global controls and video format as copied to the other
// channels: the global control registers of channels 2..last + 1 and the
// video-format registers of channels 1..last + 1.
inline std::vector<HXR5RegisterValue> HXR5ControlCopies(uint32_t control, uint32_t format, uint32_t last = 7) {
    std::vector<HXR5RegisterValue> values;
    for (uint32_t c = 1; c <= last; ++c)
        values.push_back({kGlobalControlRegisters[c], control});
    for (uint32_t c = 0; c <= last; ++c)
        values.push_back({kVRegVideoFormatCh1 + c, format});
    return values;
}

inline std::vector<HXR5RegisterValue> HXR5Join(std::vector<HXR5RegisterValue> a,
                                               const std::vector<HXR5RegisterValue>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A simulated card per profile, shared by the cases of one table.
class CHXR5ConfigCards {
public:
    CHXR5SimulatedCard& Card(const std::string& device) {
        std::unique_ptr<CHXR5SimulatedCard>& card = cards[device];
        if (!card)
            card = std::make_unique<CHXR5SimulatedCard>(device);
        return *card;
    }
    // Configuration registers to 0, then the given values; faults cleared.
    CHXR5SimulatedCard& Reset(const std::string& device, const std::vector<HXR5RegisterValue>& values = {}) {
        CHXR5SimulatedCard& card = Card(device);
        card.sim->ClearFaults();
        for (uint32_t number : ConfigRegisters())
            card.Set(number, 0);
        for (const HXR5RegisterValue& v : values)
            card.Set(v.number, v.value);
        return card;
    }

private:
    std::map<std::string, std::unique_ptr<CHXR5SimulatedCard>> cards;
};

struct HXR5RegisterStateCase {
    const char* what;
    const char* device;
    std::vector<HXR5RegisterValue> before;
    std::function<bool(CHXR5Card&)> operation;
    bool result;
    // The registers that must hold these values; every other configuration
    // register keeps the value it had.
    std::vector<HXR5RegisterValue> after;
};

// The configuration registers as the card holds them now, with the given
// values in place of theirs: what must stand after an operation.
inline std::map<uint32_t, uint32_t> HXR5ExpectedConfigRegisters(CHXR5SimulatedCard& card,
                                                                const std::vector<HXR5RegisterValue>& after) {
    std::map<uint32_t, uint32_t> expected;
    for (uint32_t number : ConfigRegisters())
        expected[number] = card.Get(number);
    for (const HXR5RegisterValue& v : after)
        expected[v.number] = v.value;
    return expected;
}

inline void HXR5ExpectConfigRegisters(CHXR5SimulatedCard& card, const std::map<uint32_t, uint32_t>& expected) {
    for (const auto& [number, value] : expected)
        EXPECT_EQ(card.Get(number), value) << "register " << number;
}

inline void RunRegisterStateCases(CHXR5ConfigCards& cards, const std::vector<HXR5RegisterStateCase>& cases) {
    for (const HXR5RegisterStateCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " on " + c.device);
        CHXR5SimulatedCard& card = cards.Reset(c.device, c.before);
        const std::map<uint32_t, uint32_t> expected = HXR5ExpectedConfigRegisters(card, c.after);
        EXPECT_EQ(c.operation(*card.card), c.result);
        HXR5ExpectConfigRegisters(card, expected);
    }
}

// Makes bits of a register read-only (writes to them are accepted and have
// no effect), keeping its value and hook.
inline bool HXR5SimHoldBits(HXR5SimCard& sim, uint32_t number, uint32_t mask) {
    HXR5SimCard::Guard guard(sim);
    HXR5SimRegisterFile::Cell cell;
    const bool known = sim.RegistersLocked().Find(number, false, cell) && cell.value;
    return sim.DefineRegisterLocked(number, known ? *cell.value : 0, (known ? *cell.readOnly : 0) | mask,
                                    known ? *cell.hook : 0);
}

// The values written to one register since the mark, in order (the trace
// keeps the newest 128 requests).
inline std::vector<uint32_t> HXR5SimWritesTo(HXR5SimCard& sim, uint64_t mark, uint32_t number) {
    std::vector<uint32_t> values;
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(sim, mark))
        if (e.controlCode == 0x221800 && HXR5SimTraceWord(e, 20) == 2 && e.detail == number)
            values.push_back(HXR5SimTraceWord(e, 28) << HXR5SimTraceWord(e, 36));
    return values;
}

// Register requests since the mark, register 50 aside.
inline size_t HXR5SimRegisterRequestsSince(HXR5SimCard& sim, uint64_t mark) {
    size_t count = 0;
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(sim, mark))
        count += e.controlCode == 0x221800 && e.detail != kRegBoardID;
    return count;
}
