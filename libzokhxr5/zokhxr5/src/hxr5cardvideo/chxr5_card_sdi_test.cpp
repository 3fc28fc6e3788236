// SDI ports on simulated cards of devices whose capabilities differ: the
// output standard with the 2Kx1080 mode and link speeds, the transmit bits of
// bidirectional ports, audio systems, 3Gb-to-3Ga conversion, the bypass
// relays with their watchdog kick, and the receivers' fields.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"

namespace {

// Spelled out apart from the constants in the card's code, so a bit moved there makes these tests
// fail.
constexpr uint32_t k2K = 1u << 3;
constexpr uint32_t k6G = 1u << 16;
constexpr uint32_t k12G = 1u << 17;

// Reduces the driver trace since the mark to register writes, as pairs of register number and
// value in the order they were made. Tests use it to check the order of writes, or that there were
// none.
std::vector<std::pair<uint32_t, uint32_t>> SDIWritesSince(CHXR5SimulatedCard& c, uint64_t mark) {
    std::vector<std::pair<uint32_t, uint32_t>> writes;
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*c.sim, mark))
        if (e.controlCode == 0x221800 && HXR5SimTraceWord(e, 20) == 2)
            writes.emplace_back(e.detail, HXR5SimTraceWord(e, 28));
    return writes;
}

TEST(CardSDITest, OutputStandardsAndTheirRegisterCodes) {
    CHXR5SimulatedCard c("0x10798401");  // per-channel TSI
    struct Case {
        uint32_t standard, code;
        bool wide;
    };
    // Several standards share a code and differ only in the 2Kx1080 bit: 4, 8 and 10 expect plain
    // code 4, while 6, 9 and 11 expect it with the bit set.
    const Case cases[] = {{0, 0, false},  {1, 1, false}, {2, 2, false},  {3, 3, false}, {4, 4, false},
                          {5, 5, false},  {6, 4, true},  {7, 0, true},   {8, 4, false}, {9, 4, true},
                          {10, 4, false}, {11, 4, true}, {14, 0, false}, {15, 0, true}};
    for (const Case& k : cases) {
        // Starts with all code bits and the 2Kx1080 bit set, so bits that should be cleared show
        // up if left over. Bit 24 stands for the neighbouring fields and must survive: standard 6
        // has to give 0x0100000C.
        c.Set(kRegSDIOut2Control, 0x7 | k2K | 1u << 24);
        ASSERT_TRUE(c.card->SetSDIOutputStandard(1, HXR5Standard(k.standard)));
        EXPECT_EQ(c.Get(kRegSDIOut2Control), k.code | (k.wide ? k2K : 0) | 1u << 24) << "standard " << k.standard;
    }
    // Reading back: 0 and 4 with 2Kx1080 and the link speed.
    struct Back {
        uint32_t bits, standard;
    };
    // The last two entries are the edge cases. Code 2 ignores the link speed, and code 4 with both
    // speed bits set still counts as four-times, since 12G alone is enough, and gives 8.
    for (const Back& k : {Back{0, 0}, Back{k2K, 7}, Back{k6G, 14}, Back{k2K | k12G, 15}, Back{4, 4}, Back{4 | k2K, 6},
                          Back{4 | k6G, 8}, Back{4 | k2K | k12G, 9}, Back{2 | k12G, 2}, Back{4 | k6G | k12G, 8}}) {
        c.Set(kRegSDIOut4Control, k.bits);
        HXR5Standard standard = HXR5_STANDARD_INVALID;
        ASSERT_TRUE(c.card->GetSDIOutputStandard(3, standard));
        EXPECT_EQ(uint32_t(standard), k.standard) << std::hex << k.bits;
    }
    // Starts from a valid standard, so the change to invalid after the failed read is visible.
    HXR5Standard standard = HXR5Standard(1);
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, kRegSDIOut4Control, EIO, 1), 0u);
    EXPECT_FALSE(c.card->GetSDIOutputStandard(3, standard));
    EXPECT_EQ(standard, HXR5_STANDARD_INVALID);
    EXPECT_FALSE(c.card->SetSDIOutputStandard(4, HXR5Standard(1))) << "four outputs";
    // Channel 9 is refused and makes the whole call false, yet output 1 must still hold the new
    // code.
    EXPECT_FALSE(c.card->SetSDIOutputStandard(HXR5ChannelSet{HXR5_CHANNEL1, HXR5Channel(9)}, HXR5Standard(2)));
    EXPECT_EQ(c.Get(kRegSDIOut1Control) & 7, 2u) << "the set goes on after a failure";
}

TEST(CardSDITest, LinkSpeedBitsLieInOutputThreeWithoutPerChannelTSI) {
    CHXR5SimulatedCard shared("0x10518400");
    // With 6G already in the shared register, setting 12G through output index 5 must both land
    // there and clear the 6G bit.
    shared.Set(kRegSDIOut3Control, k6G);
    ASSERT_TRUE(shared.card->SetSDIOut12GEnable(5, true));
    EXPECT_EQ(shared.Get(kRegSDIOut3Control), k12G);
    EXPECT_EQ(shared.Get(kRegSDIOut6Control), 0u);
    // Starts true, so the false below must have been written by the getter. Index 0 is asked
    // although the speed was set through index 5, since both use one register.
    bool on = true;
    ASSERT_TRUE(shared.card->GetSDIOut6GEnable(0, on));
    EXPECT_FALSE(on) << "6G only with 12G off";

    CHXR5SimulatedCard own("0x10798401");
    ASSERT_TRUE(own.card->SetSDIOut6GEnable(2, true));
    EXPECT_EQ(own.Get(kRegSDIOut3Control), k6G);
    ASSERT_TRUE(own.card->SetSDIOut12GEnable(1, true));
    EXPECT_EQ(own.Get(kRegSDIOut2Control), k12G);
    // With registers of their own, 12G on output index 1 leaves the 6G of index 2 alone.
    EXPECT_EQ(own.Get(kRegSDIOut3Control), k6G);
    ASSERT_TRUE(own.card->GetSDIOut12GEnable(1, on));
    EXPECT_TRUE(on);
    EXPECT_FALSE(own.card->SetSDIOut6GEnable(8, true));

    // The plain bits and the high bytes of outputs 1 and 2.
    ASSERT_TRUE(own.card->SetSDIOut3GEnable(6, true));
    ASSERT_TRUE(own.card->SetSDIOut3GbEnable(6, true));
    ASSERT_TRUE(own.card->SetSDIOut2Kx1080Enable(6, true));
    // Three separate calls add up in one register, so none of them may clear the bits of the
    // others.
    EXPECT_EQ(own.Get(kRegSDIOut7Control), 1u << 24 | 1u << 25 | k2K);
    ASSERT_TRUE(own.card->SetSDIOut1ControlHighByte(0xA5));
    // Set directly in the register, so the getter is checked without relying on the setter.
    own.Set(kRegSDIOut2Control, 0x5A000000);
    uint32_t high = 0;
    ASSERT_TRUE(own.card->GetSDIOut2ControlHighByte(high));
    EXPECT_EQ(high, 0x5Au);
    EXPECT_EQ(own.Get(kRegSDIOut1Control), 0xA5000000u);
}

TEST(CardSDITest, TransmitEnableOfBidirectionalPorts) {
    CHXR5SimulatedCard bi("0x10518400");
    const uint32_t bits[] = {28, 29, 30, 31};
    for (uint32_t output = 0; output < 4; ++output) {
        bi.Set(kRegSDITransmitControl, 0);
        ASSERT_TRUE(bi.card->SetSDITransmitEnable(output, true));
        EXPECT_EQ(bi.Get(kRegSDITransmitControl), 1u << bits[output]);
    }
    // Bit 24 belongs to output index 4, which this device does not have, so the set below must
    // hold only the second and fourth outputs (bits 29 and 31).
    bi.Set(kRegSDITransmitControl, 1u << 29 | 1u << 31 | 1u << 24);
    HXR5ChannelSet outputs;
    ASSERT_TRUE(bi.card->GetTransmitSDIs(outputs));
    EXPECT_EQ(outputs, (HXR5ChannelSet{HXR5_CHANNEL2, HXR5_CHANNEL4}));
    EXPECT_FALSE(bi.card->SetSDITransmitEnable(4, true)) << "four outputs";
    bool on = false;
    EXPECT_FALSE(bi.card->GetSDITransmitEnable(4, on));

    CHXR5SimulatedCard eight("0x10538200");
    ASSERT_TRUE(eight.card->SetSDITransmitEnable(HXR5ChannelSet{HXR5_CHANNEL5, HXR5_CHANNEL8}, true));
    // Channels 5 and 8 are indexes 4 and 7, whose bits come from the lower half of the table, 24
    // to 27.
    EXPECT_EQ(eight.Get(kRegSDITransmitControl), 1u << 24 | 1u << 27);

    // Ports that only transmit: nothing is written, and they transmit.
    CHXR5SimulatedCard plain("0x10266400");
    const uint64_t mark = plain.Mark();
    // Asks for off on purpose: the call succeeds, and the port still reports that it transmits.
    EXPECT_TRUE(plain.card->SetSDITransmitEnable(0, false));
    EXPECT_TRUE(SDIWritesSince(plain, mark).empty());
    on = false;
    ASSERT_TRUE(plain.card->GetSDITransmitEnable(0, on));
    EXPECT_TRUE(on);
    ASSERT_TRUE(plain.card->GetTransmitSDIs(outputs));
    EXPECT_EQ(outputs, (HXR5ChannelSet{HXR5_CHANNEL1}));
}

TEST(CardSDITest, AudioSystemsOfBothDataStreams) {
    CHXR5SimulatedCard c("0x10538200");  // eight audio systems
    struct Case {
        uint32_t system, ds1Bits, ds2Bits;
    };
    // System 5 is 4 + 1 and uses the outer two bits of each table, 2 uses only the middle one, and
    // 7 uses all three.
    for (const Case& k : {Case{5, 1u << 18 | 1u << 30, 1u << 19 | 1u << 31}, Case{2, 1u << 28, 1u << 29},
                          Case{7, 1u << 18 | 1u << 28 | 1u << 30, 1u << 19 | 1u << 29 | 1u << 31}}) {
        c.Set(kRegSDIOut3Control, 0);
        ASSERT_TRUE(c.card->SetSDIOutputAudioSystem(2, HXR5AudioSystem(k.system)));
        EXPECT_EQ(c.Get(kRegSDIOut3Control), k.ds1Bits);
        // Goes through the set overload with the second data stream chosen; the bits of the first
        // stream must stay beside the new ones.
        ASSERT_TRUE(c.card->SetSDIOutputAudioSystem(HXR5ChannelSet{HXR5_CHANNEL3}, HXR5AudioSystem(k.system), true));
        EXPECT_EQ(c.Get(kRegSDIOut3Control), k.ds1Bits | k.ds2Bits);
        HXR5AudioSystem system = HXR5_AUDIOSYSTEM_INVALID;
        ASSERT_TRUE(c.card->GetSDIOutputDS2AudioSystem(2, system));
        EXPECT_EQ(uint32_t(system), k.system);
    }
    // One past the highest of the eight systems, 0 to 7.
    EXPECT_FALSE(c.card->SetSDIOutputAudioSystem(0, HXR5AudioSystem(8)));
    CHXR5SimulatedCard two("0x10478350");  // two audio systems
    EXPECT_FALSE(two.card->SetSDIOutputAudioSystem(0, HXR5AudioSystem(2)));
    // Starts as a valid system, so the refused read must overwrite it with the invalid value.
    HXR5AudioSystem system = HXR5_AUDIOSYSTEM_1;
    EXPECT_FALSE(two.card->GetSDIOutputAudioSystem(3, system));
    EXPECT_EQ(system, HXR5_AUDIOSYSTEM_INVALID);
}

TEST(CardSDITest, InputConversionAndSpareOutputBits) {
    struct Input {
        uint32_t input, reg, bit;
    };
    CHXR5SimulatedCard c("0x10538200");
    // Registers 232 and 287 serve two inputs each and 457 serves four. The bit is 2 plus 8 for
    // each input before it in the register, so input 6 is the third in 457 and gets 16 + 2 = 18.
    for (const Input& k : {Input{0, 232, 2}, Input{1, 232, 10}, Input{2, 287, 2}, Input{3, 287, 10}, Input{4, 457, 2},
                           Input{5, 457, 10}, Input{6, 457, 18}, Input{7, 457, 26}}) {
        c.Set(k.reg, 0);
        ASSERT_TRUE(c.card->SetSDIInput3GbTo3GaConversion(k.input, true));
        EXPECT_EQ(c.Get(k.reg), 1u << k.bit) << "input " << k.input;
        bool on = false;
        ASSERT_TRUE(c.card->GetSDIInput3GbTo3GaConversion(k.input, on));
        EXPECT_TRUE(on);
    }
    ASSERT_TRUE(c.card->SetSDIOutControlBit23(HXR5ChannelSet{HXR5_CHANNEL2}, true));
    ASSERT_TRUE(c.card->SetSDIOutControlBit22(1, true));
    // Bits 22 and 23 together: the second call has to keep the bit set by the first.
    EXPECT_EQ(c.Get(kRegSDIOut2Control), 3u << 22);

    CHXR5SimulatedCard none("0x10266400");  // neither feature
    const uint64_t mark = none.Mark();
    EXPECT_FALSE(none.card->SetSDIInput3GbTo3GaConversion(0, true));
    EXPECT_FALSE(none.card->SetSDIOutControlBit23(0, true));
    EXPECT_FALSE(none.card->SetSDIOutControlBit22(0, true));
    // Refusal must come before any register access, so the trace stays empty.
    EXPECT_TRUE(SDIWritesSince(none, mark).empty());
}

TEST(CardSDITest, RelaysKickTheWatchdogBeforeEveryChange) {
    CHXR5SimulatedCard c("0x10402100");  // bypass relays
    const std::pair<uint32_t, uint32_t> kick2{kRegSDIWatchdogKick2, kHXR5SDIWatchdogKick2Value};
    const std::pair<uint32_t, uint32_t> kick1{kRegSDIWatchdogKick1, kHXR5SDIWatchdogKick1Value};
    uint64_t mark = c.Mark();
    ASSERT_TRUE(c.card->SetSDIRelayManualControl(1, 1));
    auto writes = SDIWritesSince(c, mark);
    // Exactly three writes: the two kick words and then the control register.
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0], kick2);
    EXPECT_EQ(writes[1], kick1);
    EXPECT_EQ(writes[2].first, uint32_t(kRegSDIWatchdogControlStatus));
    // Pair 1 has its manual control at bit 1, hence 0x2.
    EXPECT_EQ(c.Get(kRegSDIWatchdogControlStatus), 0x2u);
    ASSERT_TRUE(c.card->SetSDIRelayManualControl(2, 1));
    EXPECT_EQ(c.Get(kRegSDIWatchdogControlStatus), 0u) << "only 1 means bypassed";
    ASSERT_TRUE(c.card->SetSDIWatchdogEnable(true, 0));
    // Pair 0 has its watchdog enable at bit 4, hence 0x10.
    EXPECT_EQ(c.Get(kRegSDIWatchdogControlStatus), 0x10u);
    mark = c.Mark();
    ASSERT_TRUE(c.card->SetSDIWatchdogTimeout(125000000));
    writes = SDIWritesSince(c, mark);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[2], std::make_pair(uint32_t(kRegSDIWatchdogTimeout), 125000000u));

    // Bit 9 is the position of pair 1, bit 12 the watchdog status and bit 5 the enable of pair 1.
    // Pair 0 has no bit set, so mixing up the pairs would show.
    c.Set(kRegSDIWatchdogControlStatus, 1u << 9 | 1u << 12 | 1u << 5);
    uint32_t value = 0;
    bool on = false;
    ASSERT_TRUE(c.card->GetSDIRelayPosition(value, 1));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(c.card->GetSDIRelayPosition(value, 0));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(c.card->GetSDIWatchdogEnable(on, 1));
    EXPECT_TRUE(on);
    ASSERT_TRUE(c.card->GetSDIWatchdogStatus(value));
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(c.card->GetSDIWatchdogTimeout(value));
    EXPECT_EQ(value, 125000000u);
    EXPECT_FALSE(c.card->GetSDIRelayManualControl(value, 2));
    // Pair 2 does not exist; the timeout left in the variable is replaced by the unknown state.
    EXPECT_EQ(value, 2u);

    // A failed kick changes nothing.
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, kRegSDIWatchdogKick1, EIO, 1), 0u);
    EXPECT_FALSE(c.card->SetSDIRelayManualControl(1, 0));
    EXPECT_EQ(c.Get(kRegSDIWatchdogControlStatus) & 1, 0u);

    // A device without relays: nothing is written, outs keep their start values.
    CHXR5SimulatedCard none("0x10518400");
    mark = none.Mark();
    EXPECT_FALSE(none.card->KickSDIWatchdog());
    EXPECT_FALSE(none.card->SetSDIWatchdogTimeout(1));
    EXPECT_FALSE(none.card->SetSDIWatchdogEnable(true, 0));
    EXPECT_TRUE(SDIWritesSince(none, mark).empty());
    EXPECT_FALSE(none.card->GetSDIWatchdogStatus(value));
    EXPECT_EQ(value, 2u);
    // Neither 0 nor 2, so the 0 expected below can only come from the getter.
    value = 9;
    EXPECT_FALSE(none.card->GetSDIWatchdogTimeout(value));
    EXPECT_EQ(value, 0u);
}

TEST(CardSDITest, ReceiverFieldsMatchTheStatistics) {
    CHXR5SimulatedCard c("0x10798401");  // SDI error checks
    // The registers of an input lie 8 apart, so input 3 has its status in 2072 and its counts in
    // 2073. The status word carries the tally in its low half, with the lock bit and the error bit
    // above it.
    c.Set(2048 + 8 * 3, 0x1234 | 1u << 16 | 1u << 24);
    c.Set(2049 + 8 * 3, 0x00070009);
    EXPECT_TRUE(c.card->GetSDILock(3));
    EXPECT_TRUE(c.card->GetSDITRSError(3));
    EXPECT_EQ(c.card->GetSDIUnlockTally(3), 0x1234u);
    EXPECT_EQ(c.card->GetCRCErrorCountA(3), 9u);
    EXPECT_EQ(c.card->GetCRCErrorCountB(3), 7u);
    EXPECT_FALSE(c.card->GetSDILock(2));
    // Input 8 is not a valid channel, and the tally falls back to 0.
    EXPECT_EQ(c.card->GetSDIUnlockTally(8), 0u);

    std::vector<uint8_t> records(256, 0);
    HXR5SDIStatisticsMessage message(HXR5Buffer(records.data(), 256));
    ASSERT_TRUE(c.card->GetSDIStatistics(message));
    const HXR5SDIInputStatistics& record = message.GetInputRecord(3);
    // The statistics message is a second way to the same registers and must agree with the single
    // getters.
    EXPECT_EQ(record.fUnlockTally, c.card->GetSDIUnlockTally(3));
    EXPECT_EQ(record.fLocked, 1);
    EXPECT_EQ(record.fCRCTallyA, c.card->GetCRCErrorCountA(3));
    EXPECT_EQ(record.fCRCTallyB, c.card->GetCRCErrorCountB(3));

    CHXR5SimulatedCard none("0x10518400");
    // The register holds a lock bit and a tally of 5, so the false and the 0 below show that the
    // missing feature decides, not the contents.
    none.Set(2048, 1u << 16 | 5);
    EXPECT_FALSE(none.card->GetSDILock(0));
    EXPECT_EQ(none.card->GetSDIUnlockTally(0), 0u);
}

}  // namespace
