// Helpers of the card tests: a simulated card of a chosen preset on a bus of
// the test's own, a CHXR5Card opened on it through that bus's device port,
// the simulator's registers behind the driver's back (read-only bits and
// hooks included), and the driver's trace of the requests the card made.
// Tests only; one thread.
//
//   class MyCardTest : public CHXR5CardFixture {
//       HXR5SimProfile::Options Options() override { ...; return options; }  // optional
//   };
//   TEST_F(MyCardTest, Something) {
//       const uint64_t mark = TraceMark();
//       card->ReadRegister(...);
//       for (const HXR5SimTraceEntry& e : TraceSince(mark)) ...
//   }
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chxr5_card.h"
#include "hxr5_hex.h"
#include "hxr5_sim_test_support.h"
#include "zok_string.h"

constexpr uint32_t kKiB = 1024;
constexpr uint32_t kMiB = 1024 * 1024;

// Models several card tests run on (device IDs; a preset is the ID's text).
constexpr uint32_t kTibu4 = 0x10518400;     // first LUT layout, five LUTs
constexpr uint32_t kUx4KUFC = 0x10478350;   // clears the fifth LUT's select like the five-LUT models
constexpr uint32_t kUxX3 = 0x10920600;      // four LUTs, converters without the enhanced feature
constexpr uint32_t kMaglen88 = 0x10538200;  // second LUT layout, eight LUTs

// Mode bits of the global control registers.
constexpr uint32_t kQuadQuad12 = 1u << 2;    // kRegGlobalControl3: quad-quad mode of frame stores 1-2
constexpr uint32_t kQuad14 = 1u << 3;        // kRegGlobalControl2: quad mode of channels 1-4
constexpr uint32_t kIndependent = 1u << 16;  // kRegGlobalControl2: independent channel mode
constexpr uint32_t kMixerBit = 1u << 18;     // kRegGlobalControl2: an audio mixer, one more system

// The frame size field (bits 20-21) of kRegCh1Control: 2, 4, 8, 16 MiB.
inline uint32_t SizeCode(uint32_t code) { return code << 20; }

// "0x<address, 16 lower-case hex digits>", an object's address in its reports.
inline std::string ReportAddress(const void* object) {
    std::string digits = HXR5Hex(reinterpret_cast<uintptr_t>(object), 16);
    return "0x" + ZOKString::Lower(digits);
}

// A bus with simulated cards and a port on it.
class CHXR5SimCards {
public:
    CHXR5SimCards() : port(std::make_shared<HXR5SimDevicePort>(bus.name)) {}

    // Adds a card; its slot, or -1 with the reason in bus.error.
    int Add(const HXR5SimProfile::Options& options, int slot = -1) { return bus.Add(options, slot); }

    // A profile of a preset (or a device ID, "0x10518400") with a serial number.
    static HXR5SimProfile::Options Profile(const std::string& preset, const std::string& serial = "") {
        HXR5SimProfile::Options options;
        options.preset = preset;
        options.serial = serial;
        return options;
    }

    // The simulated card in a slot, for direct register access and its trace.
    std::shared_ptr<HXR5SimCard> Sim(uint32_t slot) { return bus.Card(slot); }

    HXR5SimTestBus bus;
    std::shared_ptr<HXR5SimDevicePort> port;
};

// A port that forwards to another and counts what it is asked, for tests
// that must show a call never reached the driver.
class HXR5CountingDevicePort : public HXR5DevicePort {
public:
    explicit HXR5CountingDevicePort(std::shared_ptr<HXR5DevicePort> inner) : inner(std::move(inner)) {}

    uint32_t GetInterfaceMember(const HXR5Guid& guid, uint32_t index, HXR5DeviceInterfaceMember& member) override {
        ++members;
        return inner->GetInterfaceMember(guid, index, member);
    }
    uint32_t Open(const std::string& path, bool shared, Handle& handle) override {
        ++opens;
        return inner->Open(path, shared, handle);
    }
    uint32_t Close(Handle handle) override {
        ++closes;
        return inner->Close(handle);
    }
    uint32_t IoControl(Handle handle, uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                       uint32_t& bytesReturned) override {
        ++requests;
        const uint32_t error = inner->IoControl(handle, code, in, inSize, out, outSize, bytesReturned);
        if (error == 0 && onReply)
            onReply(code, out);
        return error;
    }
    std::string ErrorText(uint32_t error) const override { return inner->ErrorText(error); }
    // Events are the inner port's, which its driver signals.
    uint32_t CreateEvent(Event& event) override { return inner->CreateEvent(event); }
    uint32_t SignalEvent(Event event) override { return inner->SignalEvent(event); }
    WaitResult WaitEvent(Event event, uint32_t timeoutMs) override { return inner->WaitEvent(event, timeoutMs); }
    uint32_t CloseEvent(Event event) override { return inner->CloseEvent(event); }
    int GetEventDescriptor(Event event) override { return inner->GetEventDescriptor(event); }
    uint32_t Calls() const { return members + opens + closes + requests; }

    // Sees (and may change) every successful reply before the caller does.
    std::function<void(uint32_t code, void* reply)> onReply;

    std::shared_ptr<HXR5DevicePort> inner;
    uint32_t members = 0;
    uint32_t opens = 0;
    uint32_t closes = 0;
    uint32_t requests = 0;
};

// The requests a simulated card's driver saw, oldest first.
inline std::vector<HXR5SimTraceEntry> HXR5SimTraceSince(HXR5SimCard& sim, uint64_t mark) {
    std::vector<HXR5SimTraceEntry> entries;
    HXR5SimCard::Guard guard(sim);
    const HXR5SimCardShared& s = sim.Shared();
    const auto* ring = reinterpret_cast<const HXR5SimTraceEntry*>(sim.Base() + s.traceOffset);
    uint64_t first = mark + 1;
    if (s.traceNext > s.traceCapacity && first < s.traceNext - s.traceCapacity)
        first = s.traceNext - s.traceCapacity;  // older entries are gone
    for (uint64_t seq = first; seq < s.traceNext; ++seq)
        entries.push_back(ring[(seq - 1) % s.traceCapacity]);
    return entries;
}

// Stores a register's value past its read-only bits, keeping them and its hook.
inline bool HXR5SimSetRegister(HXR5SimCard& sim, uint32_t number, uint32_t value) {
    HXR5SimCard::Guard guard(sim);
    HXR5SimRegisterFile::Cell cell;
    const bool known = sim.RegistersLocked().Find(number, false, cell) && cell.value;
    return sim.DefineRegisterLocked(number, value, known ? *cell.readOnly : 0, known ? *cell.hook : 0);
}

inline uint64_t HXR5SimTraceMark(HXR5SimCard& sim) {
    HXR5SimCard::Guard guard(sim);
    return sim.Shared().traceNext - 1;
}

inline uint32_t HXR5SimTraceWord(const HXR5SimTraceEntry& entry, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, entry.request + offset, 4);
    return value;
}

// A simulated card of a preset alone on a bus of its own, with a CHXR5Card
// opened on it at index 0: for tests that need cards of several devices.
struct CHXR5SimulatedCard {
    explicit CHXR5SimulatedCard(const std::string& preset, const std::string& serial = "") {
        EXPECT_EQ(cards.Add(CHXR5SimCards::Profile(preset, serial)), 0) << cards.bus.error;
        sim = cards.Sim(0);
        card = std::make_unique<CHXR5Card>(0, "", cards.port);
        EXPECT_TRUE(card->IsOpen()) << preset;
    }
    void Set(uint32_t number, uint32_t value) { EXPECT_TRUE(HXR5SimSetRegister(*sim, number, value)); }
    uint32_t Get(uint32_t number) {
        uint32_t value = 0;
        EXPECT_EQ(sim->ReadRegister(number, value), 0u);
        return value;
    }
    uint64_t Mark() { return HXR5SimTraceMark(*sim); }
    // Registers the driver was asked to read since the mark, register 50 aside
    // (every capability question reads it).
    std::vector<uint32_t> ReadsSince(uint64_t mark) {
        std::vector<uint32_t> reads;
        for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*sim, mark))
            if (e.controlCode == 0x221800 && HXR5SimTraceWord(e, 20) == 1 && e.detail != kRegBoardID)
                reads.push_back(e.detail);
        return reads;
    }

    // Registers the driver was asked to write since the mark, in order.
    std::vector<uint32_t> WritesSince(uint64_t mark) {
        std::vector<uint32_t> writes;
        for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*sim, mark))
            if (e.controlCode == 0x221800 && HXR5SimTraceWord(e, 20) == 2)
                writes.push_back(e.detail);
        return writes;
    }

    CHXR5SimCards cards;
    std::shared_ptr<HXR5SimCard> sim;
    std::unique_ptr<CHXR5Card> card;
};

// One card of Options() in slot 0 and a CHXR5Card opened on it at index 0.
class CHXR5CardFixture : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_EQ(cards.Add(Options()), 0) << cards.bus.error;
        sim = cards.Sim(0);
        ASSERT_TRUE(sim);
        card = std::make_unique<CHXR5Card>(0, "", cards.port);
        ASSERT_TRUE(card->IsOpen());
    }
    void TearDown() override { card.reset(); }

    // The card's profile; the daemon's card by default.
    virtual HXR5SimProfile::Options Options() { return CHXR5SimCards::Profile("mailbox", "QX0001ZOK0000042"); }

    // A register as the card holds it, past the driver.
    uint32_t SimRegister(uint32_t number) {
        uint32_t value = 0;
        EXPECT_EQ(sim->ReadRegister(number, value), 0u) << "register " << number;
        return value;
    }
    void SetSimRegister(uint32_t number, uint32_t value) {
        ASSERT_TRUE(HXR5SimSetRegister(*sim, number, value)) << "register " << number;
    }

    uint64_t TraceMark() { return HXR5SimTraceMark(*sim); }
    std::vector<HXR5SimTraceEntry> TraceSince(uint64_t mark) { return HXR5SimTraceSince(*sim, mark); }

    CHXR5SimCards cards;
    std::shared_ptr<HXR5SimCard> sim;
    std::unique_ptr<CHXR5Card> card;
};
