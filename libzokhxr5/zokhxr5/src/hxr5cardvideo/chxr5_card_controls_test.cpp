// Miscellaneous card controls on simulated cards: the single bits and
// fields, the serial ports' baud rate and parity with and without their
// feature, the PCI device-ID groups, and the route ROM and crosspoint lists.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "hxr5_routing_helpers.h"

namespace {

TEST(CardControlsTest, BitsAndFieldsLandWhereTheyBelong) {
    CHXR5SimulatedCard c("0x10518400");
    ASSERT_TRUE(c.card->SetGlobalControlBit27(true));
    ASSERT_TRUE(c.card->SetGlobalControlBit23(true));
    ASSERT_TRUE(c.card->SetLEDState(0xA));
    // The whole register is compared, 0x088A0000, so a write that disturbed one of the other two
    // fields would show.
    EXPECT_EQ(c.Get(kRegGlobalControl), 1u << 27 | 1u << 23 | 0xAu << 16);
    uint32_t value = 0;
    bool on = false;
    ASSERT_TRUE(c.card->GetLEDState(value));
    EXPECT_EQ(value, 0xAu);
    ASSERT_TRUE(c.card->GetGlobalControlBit23(on));
    EXPECT_TRUE(on);

    ASSERT_TRUE(c.card->SetDMAControlBit4(true));
    // Bit 5 has only a getter, so the test puts it into the simulated register itself, next to bit
    // 4 from the setter: 0x10 and 0x20 give 0x30.
    c.Set(kRegDMAControl, c.Get(kRegDMAControl) | 1u << 5);
    EXPECT_EQ(c.Get(kRegDMAControl), 0x30u);
    ASSERT_TRUE(c.card->GetDMAControlBit5(&on));
    EXPECT_TRUE(on);
    EXPECT_FALSE(c.card->GetDMAControlBit4(nullptr));

    // Both values are wider than their fields. 0x3F is cut to five bits and 0x1C5 to eight, and
    // neither spills into the rest of the register.
    ASSERT_TRUE(c.card->SetAnalogOutControlLowBits(0x3F));
    ASSERT_TRUE(c.card->SetAnalogOutControlHighByte(0x1C5));
    EXPECT_EQ(c.Get(kRegAnalogOutControl), 0xC500001Fu);

    // Index 3 has no register of its own and lands in channel 1's; index 1 goes to channel 2's.
    // Index 8 is past the last channel and is refused.
    ASSERT_TRUE(c.card->SetChannelControlExtendedBit2(HXR5Channel(3), true));
    EXPECT_EQ(c.Get(kRegCh1ControlExtended), 4u);
    ASSERT_TRUE(c.card->SetChannelControlExtendedBit2(HXR5_CHANNEL2, true));
    EXPECT_EQ(c.Get(kRegCh2ControlExtended), 4u);
    EXPECT_FALSE(c.card->SetChannelControlExtendedBit2(HXR5Channel(8), true));

    ASSERT_TRUE(c.card->SetDC1Bit2(true));
    ASSERT_TRUE(c.card->SetDC1Bit0(true));
    // Bits 2 and 0 together, 4 + 1: the second write kept the bit set by the first.
    EXPECT_EQ(c.Get(kRegDC1), 5u);
    ASSERT_TRUE(c.card->GetDC1Bit2(on));
    EXPECT_TRUE(on);
    // Bit 0 is set in the register at this point, so the false expected below can only come from
    // the failed read.
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, kRegDC1, EIO, 1), 0u);
    on = true;
    EXPECT_FALSE(c.card->GetDC1Bit0(on));
    EXPECT_FALSE(on) << "the bit of a word that starts at 0";

    // Only the success of the read is checked; no particular count is expected.
    ASSERT_TRUE(c.card->GetLineCount(value));
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, kRegGlobalControl, EIO, 1), 0u);
    // Bit 27 has been set since the start of the test and the variable starts as true, so a false
    // result shows that the getter cleared it before the failed read.
    on = true;
    EXPECT_FALSE(c.card->GetGlobalControlBit27(on));
    EXPECT_FALSE(on);
}

TEST(CardControlsTest, SerialPortSettings) {
    CHXR5SimulatedCard c("0x10518400");  // one UART with settable rates
    struct Rate {
        uint32_t baud, code;
    };
    // The code falls as the rate rises, and the raw field is checked as well as the value read
    // back, so a setter and getter that agreed on a wrong code would still fail.
    for (const Rate& r : {Rate{9600, 2}, Rate{19200, 1}, Rate{38400, 0}}) {
        ASSERT_TRUE(c.card->SetUARTBaudRate(0, r.baud));
        EXPECT_EQ((c.Get(kRegRS422Control) >> 16) & 7, r.code);
        uint32_t baud = 0;
        ASSERT_TRUE(c.card->GetUARTBaudRate(0, baud));
        EXPECT_EQ(baud, r.baud);
    }
    // Both refusals, an unlisted rate and a port the card lacks, have to leave the register as it
    // was.
    const uint32_t before = c.Get(kRegRS422Control);
    EXPECT_FALSE(c.card->SetUARTBaudRate(0, 57600));
    EXPECT_FALSE(c.card->SetUARTBaudRate(1, 9600)) << "one UART";
    EXPECT_EQ(c.Get(kRegRS422Control), before);
    // Code 3 fits the three-bit field but is past the table of rates. The 7 put into baud shows
    // that the getter resets it to 0 on failure.
    c.Set(kRegRS422Control, 3u << 16);
    uint32_t baud = 7;
    EXPECT_FALSE(c.card->GetUARTBaudRate(0, baud));
    EXPECT_EQ(baud, 0u);

    // Bits 12 to 15 are clear and the rest are set, so a parity write that touched a neighbouring
    // bit would show in the comparison. Even parity adds only bit 12, and odd parity removes it
    // again.
    c.Set(kRegRS422Control, 0xFFFF0FFF);
    uint32_t parity = 0;
    ASSERT_TRUE(c.card->SetUARTParity(0, 2));
    EXPECT_EQ(c.Get(kRegRS422Control), 0xFFFF1FFFu);
    ASSERT_TRUE(c.card->GetUARTParity(0, parity));
    EXPECT_EQ(parity, 2u);
    ASSERT_TRUE(c.card->SetUARTParity(0, 1));
    EXPECT_EQ(c.Get(kRegRS422Control), 0xFFFF0FFFu);
    ASSERT_TRUE(c.card->GetUARTParity(0, parity));
    EXPECT_EQ(parity, 1u);
    // No parity is checked by reading it back: the getter must give bit 13 priority over bit 12.
    ASSERT_TRUE(c.card->SetUARTParity(0, 0));
    ASSERT_TRUE(c.card->GetUARTParity(0, parity));
    EXPECT_EQ(parity, 0u);
    EXPECT_FALSE(c.card->SetUARTParity(0, 3));
    // Port 1 does not exist on this card, and the 255 replaces the 0 left from the previous read.
    EXPECT_FALSE(c.card->GetUARTParity(1, parity));
    EXPECT_EQ(parity, 255u);

    // Without settable rates the port is fixed at 38400, odd parity, and nothing is read.
    CHXR5SimulatedCard fixed("0x10266400");
    // The register is loaded with settings that differ from the fixed ones, code 2 for 9600 and
    // the no-parity bit. A getter that read it would return 9600 and 0 instead of 38400 and 1.
    fixed.Set(kRegRS422Control, 2u << 16 | 1u << 13);
    const uint64_t mark = fixed.Mark();
    ASSERT_TRUE(fixed.card->GetUARTBaudRate(0, baud));
    EXPECT_EQ(baud, 38400u);
    ASSERT_TRUE(fixed.card->GetUARTParity(0, parity));
    EXPECT_EQ(parity, 1u);
    EXPECT_FALSE(fixed.card->SetUARTBaudRate(0, 9600));
    EXPECT_FALSE(fixed.card->SetUARTParity(0, 0));
    // The mark was taken after the register was loaded, so this covers both getters and both
    // refused setters.
    EXPECT_TRUE(fixed.ReadsSince(mark).empty());
}

TEST(CardControlsTest, PCIDeviceIDGroups) {
    CHXR5SimulatedCard c("0x10518400");
    struct Case {
        uint32_t id;
        bool a, b;
    };
    // 60171 tells the groups apart, as it belongs to B alone. 60175 lies just past the last ID of
    // both lists, and 0 stands in neither.
    for (const Case& k :
         {Case{56071, true, true}, Case{56072, true, true}, Case{60171, false, true}, Case{60172, true, true},
          Case{60174, true, true}, Case{60175, false, false}, Case{0, false, false}}) {
        c.Set(kVRegPCIDeviceID, k.id);
        EXPECT_EQ(c.card->HasPCIDeviceIDGroupA(), k.a) << k.id;
        EXPECT_EQ(c.card->HasPCIDeviceIDGroupB(), k.b) << k.id;
    }
    // 56071 is in group A, so the false below comes from the failed read and not from the ID.
    c.Set(kVRegPCIDeviceID, 56071);
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, kVRegPCIDeviceID, EIO, 1), 0u);
    EXPECT_FALSE(c.card->HasPCIDeviceIDGroupA());
}

TEST(CardControlsTest, CrosspointListsAndTheRouteROM) {
    // A device without the interleave multiplexer and quad-quad mode drops
    // the frame stores' second-stream inputs.
    CHXR5SimulatedCard plain("0x10478350");
    HXR5InputCrosspointSet inputs;
    ASSERT_TRUE(plain.card->GetSupportedInputCrosspoints(inputs));
    ASSERT_FALSE(inputs.empty());
    // Every input of every widget is listed, except a frame store's DS2 inputs.
    uint32_t secondStreams = 0;
    // Walks the widgets independently of the tested function and derives for each input whether it
    // should be listed.
    for (uint32_t widget : plain.card->GetSupportedItems(kHXR5ItemWidgets)) {
        HXR5InputCrosspointSet of;
        GetWidgetInputs(HXR5WidgetID(widget), of);
        const bool frameStore = GetWidgetType(HXR5WidgetID(widget)) == HXR5WidgetType(0);
        for (HXR5InputCrosspointID xpt : of) {
            const bool ds2 = HXR5InputCrosspointIDToString(xpt, false).find("DS2") != std::string::npos;
            secondStreams += frameStore && ds2;
            EXPECT_EQ(inputs.count(xpt), frameStore && ds2 ? 0u : 1u) << HXR5InputCrosspointIDToString(xpt, false);
        }
    }
    // Guards against an empty proof: if this device had no DS2 inputs on its frame stores, the
    // loop would pass without testing the filter.
    EXPECT_GT(secondStreams, 0u);

    // With the multiplexer they are there.
    CHXR5SimulatedCard tsi("0x10518400");
    // The set still holds the other card's inputs; the call clears it first, so what follows
    // concerns this card only.
    ASSERT_TRUE(tsi.card->GetSupportedInputCrosspoints(inputs));
    uint32_t frameStoreSecondStreams = 0;
    for (uint32_t widget : tsi.card->GetSupportedItems(kHXR5ItemWidgets)) {
        HXR5InputCrosspointSet of;
        GetWidgetInputs(HXR5WidgetID(widget), of);
        for (HXR5InputCrosspointID xpt : of)
            if (GetWidgetType(HXR5WidgetID(widget)) == HXR5WidgetType(0) &&
                HXR5InputCrosspointIDToString(xpt, false).find("DS2") != std::string::npos) {
                ++frameStoreSecondStreams;
                EXPECT_EQ(inputs.count(xpt), 1u);
            }
    }
    // As above, at least one such input must exist for the check in the loop to mean anything.
    EXPECT_GT(frameStoreSecondStreams, 0u);
    HXR5OutputCrosspointSet outputs;
    ASSERT_TRUE(tsi.card->GetSupportedOutputCrosspoints(outputs));
    EXPECT_FALSE(outputs.empty());

    // The route ROM: each connection it allows joins a listed input to a
    // listed output.
    HXR5ConnectionMultimap connections;
    ASSERT_TRUE(tsi.card->HasCrosspointROM());
    // The ROM's connections are compared with the two lists just read from this same card, so the
    // input and output sets must not be refilled in between.
    ASSERT_TRUE(tsi.card->GetRouteROMConnections(connections));
    ASSERT_FALSE(connections.empty());
    for (const auto& [input, output] : connections) {
        EXPECT_EQ(inputs.count(input), 1u) << HXR5InputCrosspointIDToString(input, false);
        EXPECT_EQ(outputs.count(output), 1u) << HXR5OutputCrosspointIDToString(output, false);
    }

    // A card without one: refused, cleared, the ROM not read.
    CHXR5SimCards cards;
    // The same device profile as above with only its ROM taken away, so the refusal depends on
    // that option and not on the device ID.
    HXR5SimProfile::Options options = CHXR5SimCards::Profile("0x10518400");
    options.routeROM = false;
    ASSERT_EQ(cards.Add(options), 0) << cards.bus.error;
    CHXR5Card card(0, "", cards.port);
    ASSERT_TRUE(card.IsOpen());
    // Taken after the card is open, so register traffic from opening it does not count.
    const uint64_t mark = HXR5SimTraceMark(*cards.Sim(0));
    // The map still holds the connections of the previous card, which makes the empty result below
    // proof that a refusal clears it.
    EXPECT_FALSE(card.GetRouteROMConnections(connections));
    EXPECT_TRUE(connections.empty());
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*cards.Sim(0), mark))
        EXPECT_NE(e.controlCode, 0x221850u) << "no bulk read";
}

}  // namespace
