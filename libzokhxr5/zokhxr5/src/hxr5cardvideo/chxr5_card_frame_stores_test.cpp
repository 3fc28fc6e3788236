// Frame stores of a card: mode, options, frames, enabling, independent
// channel mode and the extra channel.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_config_test_support.h"
#include "chxr5_card_test_support.h"

namespace {

// Runs the frame store calls against simulated cards and checks both the returned values and the
// registers left behind. Setters are covered by a table of cases, each with a starting register
// state, one call and the state expected after it; getters are checked against registers loaded
// with known bits. Faults injected into single registers show what a failed read returns. Output
// variables are often given a wrong value first, so that a passing check proves the call wrote
// them, or left them alone where it should. Within a test the order matters, because later steps
// build on registers and faults set earlier.
TEST(CardFrameStoresTest, IndependentChannelModeNeedsItsFeature) {
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("0x10518400")), 0) << cards.bus.error;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("0x10322950")), 1) << cards.bus.error;
    // The first argument is the index that Add returned, which is why the two Add results are
    // asserted to be 0 and 1.
    CHXR5Card tibu4(0, "", cards.port);
    CHXR5Card without(1, "", cards.port);
    ASSERT_TRUE(tibu4.IsOpen() && without.IsOpen());
    // The card has the feature, but its bit is still clear, so the mode must read as off.
    EXPECT_FALSE(tibu4.IsIndependentChannelMode());
    ASSERT_TRUE(tibu4.SetIndependentChannelMode(true));
    uint32_t value = 0;
    // Reads the register from the simulator and not through the card's getter, so the setter is
    // checked independently of it.
    ASSERT_EQ(cards.Sim(0)->ReadRegister(kRegGlobalControl2, value), 0u);
    EXPECT_EQ(value, 1u << 16);
    EXPECT_TRUE(tibu4.IsIndependentChannelMode());

    EXPECT_FALSE(without.SetIndependentChannelMode(true));
    ASSERT_EQ(cards.Sim(1)->ReadRegister(kRegGlobalControl2, value), 0u);
    EXPECT_EQ(value, 0u) << "nothing written";
    // Starts as true so that the false below can only come from the getter.
    bool on = true;
    EXPECT_FALSE(without.GetIndependentChannelMode(on));
    EXPECT_FALSE(on) << "the initial value, also when the question is refused";
    on = true;
    // From here reads of this register fail, although the mode bit in it is still set; the false
    // below is therefore the initial value and not the register's content.
    ASSERT_EQ(cards.Sim(0)->AddFault(kHXR5SimFaultRegister, kRegGlobalControl2, EIO, 0), 0u);
    EXPECT_FALSE(tibu4.GetIndependentChannelMode(on));
    EXPECT_FALSE(on) << "a read that fails leaves the initial value";
}

// Checks the number of the extra channel on a card that has one and on one that does not.
TEST(CardFrameStoresTest, TheExtraChannelIsTheOneAfterTheFrameStores) {
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("0x10798400")), 0) << cards.bus.error;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox")), 1) << cards.bus.error;
    CHXR5Card tibu5(0, "", cards.port);
    CHXR5Card plain(1, "", cards.port);
    EXPECT_TRUE(tibu5.IsMRSupported());
    // The count itself is the number to ask for, since the ordinary channels run from 0 to count -
    // 1.
    EXPECT_TRUE(tibu5.IsMRChannel(tibu5.GetNumSupported(kQuantity2009)));
    EXPECT_FALSE(tibu5.IsMRChannel(0));
    // The number equals the count on this card as well, so the refusal comes from the missing
    // extra channel and not from the number.
    EXPECT_FALSE(plain.IsMRChannel(plain.GetNumSupported(kQuantity2009)));
}

}  // namespace

namespace {

// Each case gives a name, a device, registers set beforehand, the call, its expected result and
// the registers expected afterwards. Starting values often hold neighbouring bits, so that a
// setter which overwrites more than its own field is caught: enabling channel 2 from 0x81 must
// leave 0x1, the capture bit.
TEST(CardFrameStoresTest, RegisterStatesOfTheFrameStoreSetters) {
    CHXR5ConfigCards cards;
    using C = CHXR5Card;
    // For field 17, the value 5 sets bit 17 and puts 2 in bits 25-26, giving 0x4020000. Writing 2
    // over 0x6020000 clears bit 17 and leaves 1 in bits 25-26, giving 0x2000000, so both parts
    // must be cleared as well as set. For the extra channel, disabling takes bit 20 out of
    // 0x100A00 and must keep its input frame, 0xA00.
    const std::vector<HXR5RegisterStateCase> cases = {
        {"capture on channel 3",
         kPlainDevice,
         {},
         [](C& c) { return c.SetMode(HXR5_CHANNEL3, HXR5_MODE_CAPTURE); },
         true,
         {{kRegCh3Control, 0x1}}},
        {"capture on a set",
         kQuadQuadDevice,
         {{kRegCh2Control, 0x80}},
         [](C& c) {
             // Channel 2 starts disabled with 0x80, and the capture bit is added to give 0x81, so
             // changing the mode does not enable a store.
             return c.SetMode({HXR5_CHANNEL1, HXR5_CHANNEL2}, HXR5_MODE_CAPTURE);
         },
         true,
         {{kRegCh1Control, 0x1}, {kRegCh2Control, 0x81}}},
        {"the extra channel captures",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetMode(kMR, HXR5_MODE_CAPTURE); },
         true,
         {}},
        {"the extra channel does not display",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetMode(kMR, HXR5_MODE_DISPLAY); },
         false,
         {}},
        {"DRT display",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetDRTDisplay(HXR5_CHANNEL2, true); },
         true,
         {{kRegCh2Control, 0x800}}},
        {"field 17 = 5",
         kPlainDevice,
         {},
         [](C& c) { return c.SetChannelControlField17(HXR5_CHANNEL1, 5); },
         true,
         {{kRegCh1Control, 0x4020000}}},
        {"field 17 = 2",
         kPlainDevice,
         {{kRegCh1Control, 0x6020000}},
         [](C& c) { return c.SetChannelControlField17(HXR5_CHANNEL1, 2); },
         true,
         {{kRegCh1Control, 0x2000000}}},
        {"bit 18",
         kPlainDevice,
         {},
         [](C& c) { return c.SetChannelControlBit18(HXR5_CHANNEL1, true); },
         true,
         {{kRegCh1Control, 0x40000}}},
        {"flip channel 9", kPlainDevice, {}, [](C& c) { return c.SetFlipVertical(HXR5Channel(9), true); }, false, {}},
        {"flip channel 4",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetFlipVertical(HXR5_CHANNEL4, true); },
         true,
         {{kRegCh4Control, 0x400}}},
        {"the extra channel stays upright",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetFlipVertical(kMR, false); },
         true,
         {}},
        {"the extra channel does not flip",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetFlipVertical(kMR, true); },
         false,
         {}},
        {"channel 1 bit 5",
         kQuadQuadDevice,
         {},
         [](C& c) { return c.SetCh1ControlBit5(true); },
         true,
         {{kRegCh1Control, 0x20}}},
        {"output frame",
         kPlainDevice,
         {},
         [](C& c) { return c.SetOutputFrame(HXR5_CHANNEL3, 7); },
         true,
         {{kRegCh3OutputFrame, 7}}},
        {"no output frame on the extra channel",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetOutputFrame(kMR, 7); },
         false,
         {}},
        {"input frame",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetInputFrame(HXR5_CHANNEL8, 9); },
         true,
         {{kRegCh8InputFrame, 9}}},
        {"input frame of the extra channel",
         kExtraChannelDevice,
         {{kRegMROutControl, 0x100005}},
         [](C& c) { return c.SetInputFrame(kMR, 0x3A); },
         true,
         {{kRegMROutControl, 0x103A05}}},
        {"disable",
         kQuadQuadDevice,
         {{kRegCh2Control, 0x1}},
         [](C& c) { return c.DisableChannel(HXR5_CHANNEL2); },
         true,
         {{kRegCh2Control, 0x81}}},
        {"enable",
         kQuadQuadDevice,
         {{kRegCh2Control, 0x81}},
         [](C& c) { return c.EnableChannel(HXR5_CHANNEL2); },
         true,
         {{kRegCh2Control, 0x1}}},
        {"disable the extra channel",
         kExtraChannelDevice,
         {{kRegMROutControl, 0x100A00}},
         [](C& c) { return c.DisableChannel(kMR); },
         true,
         {{kRegMROutControl, 0xA00}}},
        {"enable the extra channel",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.EnableChannel(kMR); },
         true,
         {{kRegMROutControl, 0x100000}}},
        {"enable 1 and 2, disable the others (four stores)",
         kPlainDevice,
         {{kRegCh1Control, 0x80}, {kRegCh2Control, 0x80}, {kRegCh3Control, 0x80}, {kRegCh4Control, 0x80}},
         [](C& c) {
             // The numbers in the case name count from 0, so 1 and 2 are HXR5_CHANNEL2 and
             // HXR5_CHANNEL3. All four stores start disabled; these two drop to 0 and the outer
             // two stay at 0x80.
             return c.EnableChannels({HXR5_CHANNEL2, HXR5_CHANNEL3}, true);
         },
         true,
         {{kRegCh1Control, 0x80}, {kRegCh2Control, 0}, {kRegCh3Control, 0}, {kRegCh4Control, 0x80}}},
        {"enable 1 and 2, disable the others (eight stores)",
         kEightChannelDevice,
         {},
         [](C& c) {
             // Here the registers start at 0, which means all eight stores are enabled. The two
             // enables leave their registers at 0, and the six other stores get the disabled bit.
             return c.EnableChannels({HXR5_CHANNEL2, HXR5_CHANNEL3}, true);
         },
         true,
         {{kRegCh1Control, 0x80},
          {kRegCh4Control, 0x80},
          {kRegCh5Control, 0x80},
          {kRegCh6Control, 0x80},
          {kRegCh7Control, 0x80},
          {kRegCh8Control, 0x80}}},
        {"enable without touching the others",
         kPlainDevice,
         {{kRegCh1Control, 0x80}, {kRegCh2Control, 0x80}},
         [](C& c) { return c.EnableChannels({HXR5_CHANNEL2}); },
         true,
         {{kRegCh2Control, 0}}},
        {"disable 0 and 9",
         kPlainDevice,
         {},
         [](C& c) {
             // Channel number 9 is outside the register tables and makes the whole call false, yet
             // channel 1 must still end up disabled.
             return c.DisableChannels({HXR5_CHANNEL1, HXR5Channel(9)});
         },
         false,
         {{kRegCh1Control, 0x80}}},
        {"dither",
         kEightChannelDevice,
         {},
         [](C& c) { return c.SetDither8BitInputs(HXR5_CHANNEL5, true); },
         true,
         {{kRegCh5Control, 0x10000}}},
        {"independent channel mode",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetIndependentChannelMode(true); },
         true,
         {{kRegGlobalControl2, 0x10000}}},
        {"no independent channel mode",
         kPlainDevice,
         {},
         [](C& c) { return c.SetIndependentChannelMode(true); },
         false,
         {}},
        {"extra channel output",
         kExtraChannelDevice,
         {},
         [](C& c) { return c.SetMROutputEnable(true); },
         true,
         {{kRegMROutControl, 0x100000}}},
        {"no extra channel", kQuadQuadDevice, {}, [](C& c) { return c.SetMROutputEnable(true); }, false, {}},
        // 625i50 of channel 3 (standard 3, geometry 3, rate 5, link B of its pair) into channels 1-4.
        {"copy the global controls",
         kEightChannelDevice,
         {{kRegGlobalControlCh3, 0x19D}, {kRegGlobalControl2, 0x2000}, {kVRegVideoFormatCh1 + 2, 33}},
         [](C& c) { return c.CopyGlobalControls(HXR5_CHANNEL3, HXR5_CHANNEL1, HXR5_CHANNEL4); },
         true,
         {{kRegGlobalControl, 0x819D},
          {kRegGlobalControlCh2, 0x19D},
          {kRegGlobalControlCh4, 0x19D},
          {kVRegVideoFormatCh1, 33},
          {kVRegVideoFormatCh1 + 1, 33},
          {kVRegVideoFormatCh1 + 3, 33}}},
        {"copy from channel 10",
         kEightChannelDevice,
         {{kRegGlobalControl, 0x19D}},
         [](C& c) { return c.CopyGlobalControls(HXR5Channel(9), HXR5_CHANNEL1, HXR5_CHANNEL2); },
         false,
         {}},
        {"copy to channel 10",
         kEightChannelDevice,
         {{kRegGlobalControl, 0x19D}},
         [](C& c) { return c.CopyGlobalControls(HXR5_CHANNEL1, HXR5_CHANNEL8, HXR5Channel(9)); },
         false,
         {}},
        {"copy into no channels",
         kEightChannelDevice,
         {{kRegGlobalControl, 0x19D}},
         [](C& c) { return c.CopyGlobalControls(HXR5_CHANNEL1, HXR5_CHANNEL3, HXR5_CHANNEL2); },
         true,
         {}},
    };
    // In the copy cases, 0x19D is made of standard 3 (0x180), geometry 3 (0x18) and rate 5.
    // Channel 1 ends as 0x819D because link B, read from 0x2000 in kRegGlobalControl2 for channel
    // 3, lands on 0x8000 in kRegGlobalControl for the first pair. The two cases with channel
    // number 9 must be refused before any write, and the range from channel 3 down to channel 2 is
    // empty and so succeeds.
    RunRegisterStateCases(cards, cases);
}

TEST(CardFrameStoresTest, GettersReadTheirFields) {
    CHXR5ConfigCards cards;
    // Channel 6 gets 0x4030C81: bit 0 capture, bit 7 disabled, bit 10 flip, bit 11 DRT, bit 16
    // dither, and bits 17 and 26 for field 17. Its three frame registers hold different numbers,
    // so a getter that reads the wrong one is noticed.
    CHXR5SimulatedCard& eight = cards.Reset(kEightChannelDevice, {{kRegCh6Control, 0x4030C81},
                                                                  {kRegCh3Control, 0x80},
                                                                  {kRegCh6InputFrame, 11},
                                                                  {kRegCh6OutputFrame, 12},
                                                                  {kRegCh6PCIAccessFrame, 13}});
    CHXR5Card& card = *eight.card;
    // Starts as neither of the two modes the getter can report for this channel.
    HXR5Mode mode = HXR5_MODE_INVALID;
    bool flag = false;
    uint32_t value = 0;
    ASSERT_TRUE(card.GetMode(HXR5_CHANNEL6, mode));
    EXPECT_EQ(mode, HXR5_MODE_CAPTURE);
    ASSERT_TRUE(card.GetDRTDisplay(HXR5_CHANNEL6, flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(card.GetFlipVertical(HXR5_CHANNEL6, flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(card.GetChannelControlField17(HXR5_CHANNEL6, value));
    EXPECT_EQ(value, 5u);  // bit 17 + 2 x bits 25-26 (2)
    ASSERT_TRUE(card.GetDither8BitInputs(HXR5_CHANNEL6, flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(card.IsChannelEnabled(HXR5_CHANNEL6, flag));
    EXPECT_FALSE(flag) << "bit 7 set: disabled";
    ASSERT_TRUE(card.GetInputFrame(HXR5_CHANNEL6, value));
    EXPECT_EQ(value, 11u);
    ASSERT_TRUE(card.GetOutputFrame(HXR5_CHANNEL6, value));
    EXPECT_EQ(value, 12u);
    ASSERT_TRUE(card.GetPCIAccessFrame(HXR5_CHANNEL6, value));
    EXPECT_EQ(value, 13u);
    HXR5ChannelSet set;
    // Only channels 3 and 6 were given bit 7, so exactly these two are listed.
    ASSERT_TRUE(card.GetDisabledChannels(set));
    EXPECT_EQ(set, (HXR5ChannelSet{HXR5_CHANNEL3, HXR5_CHANNEL6}));
    // The same set is passed again without being emptied; the call clears it first, so the two
    // disabled channels do not remain. Eight stores less two leaves six.
    ASSERT_TRUE(card.GetEnabledChannels(set));
    EXPECT_EQ(set.size(), 6u);

    // Channel 9 and a read that fails leave the stated initial values.
    EXPECT_FALSE(card.GetChannelControlField17(HXR5Channel(8), value));
    // The variable held 13 from the frame read before, so 5 shows that the refused call still
    // stored its initial value.
    EXPECT_EQ(value, 5u);
    ASSERT_EQ(eight.sim->AddFault(kHXR5SimFaultRegister, kRegCh6Control, EIO, 0), 0u);
    // Set to capture, which is also what the register holds, so only the getter's initial value
    // can produce display below.
    mode = HXR5_MODE_CAPTURE;
    EXPECT_FALSE(card.GetMode(HXR5_CHANNEL6, mode));
    EXPECT_EQ(mode, HXR5_MODE_DISPLAY);
    EXPECT_FALSE(card.GetEnabledChannels(set)) << "a channel that cannot be asked";
    // Channel 6, the one that cannot be read, was disabled anyway, so leaving it out does not
    // change the number of enabled stores.
    EXPECT_EQ(set.size(), 6u) << "the other enabled ones are still listed";
}

// Compares the answers that are fixed for the extra channel with those read from its output
// control and quadrant registers.
TEST(CardFrameStoresTest, TheExtraChannelAnswersFromItsOwnRegisters) {
    CHXR5ConfigCards cards;
    // 0x2500 holds input frame 0x25 in bits 8-15 and leaves the output enable in bit 20 clear.
    // Quadrant 3 alone is marked as in use.
    CHXR5SimulatedCard& mr =
        cards.Reset(kExtraChannelDevice, {{kRegMROutControl, 0x2500}, {kRegMRQ3Control, 1u << 24}});
    CHXR5Card& card = *mr.card;
    // Marks the present point in the record of register accesses, so that the reads made by the
    // next two calls can be told from earlier ones.
    const uint64_t mark = mr.Mark();
    HXR5Mode mode = HXR5_MODE_DISPLAY;
    bool upsideDown = true;
    ASSERT_TRUE(card.GetMode(kMR, mode));
    ASSERT_TRUE(card.GetFlipVertical(kMR, upsideDown));
    EXPECT_EQ(mode, HXR5_MODE_CAPTURE);
    EXPECT_FALSE(upsideDown);
    EXPECT_TRUE(mr.ReadsSince(mark).empty()) << "no register behind these answers";
    uint32_t frame = 1;
    // The call is refused, but the frame still goes from 1 to 0, because the getter clears it
    // before it looks at the channel.
    EXPECT_FALSE(card.GetOutputFrame(kMR, frame));
    EXPECT_EQ(frame, 0u);
    ASSERT_TRUE(card.GetInputFrame(kMR, frame));
    EXPECT_EQ(frame, 0x25u);
    bool enabled = false;
    // Enabled comes from quadrant 3 here, while the output enable bit in kRegMROutControl is
    // clear.
    ASSERT_TRUE(card.IsChannelEnabled(kMR, enabled));
    EXPECT_TRUE(enabled) << "a quadrant in use";
    // With the only used quadrant cleared, a successful read of all four must now give false.
    mr.Set(kRegMRQ3Control, 0);
    ASSERT_TRUE(card.GetMRQuadEnabled(enabled));
    EXPECT_FALSE(enabled);
    // The fault is on the last quadrant read, after three that succeed, so the call must not
    // answer from those alone.
    ASSERT_EQ(mr.sim->AddFault(kHXR5SimFaultRegister, kRegMRQ4Control, EIO, 0), 0u);
    EXPECT_FALSE(card.GetMRQuadEnabled(enabled)) << "all four quadrants must be read";
}

}  // namespace

namespace {

// The host's frame: a flip swaps it with the output frame and waits one
// output vertical interrupt; its address lies in the mapped frame memory.
TEST(CardFrameStoresTest, PCIAccessFramesAndTheirAddresses) {
    CHXR5ConfigCards cards;
    // Different frames, 3 for the host and 4 for the output, make a swap visible in both
    // registers.
    CHXR5SimulatedCard& eight = cards.Reset(kEightChannelDevice, {{kRegCh2PCIAccessFrame, 3}, {kRegCh2OutputFrame, 4}});
    CHXR5Card& card = *eight.card;
    ASSERT_TRUE(card.SubscribeOutputVerticalEvent(HXR5_CHANNEL2));
    // No ticker runs yet, so the wait at the end of the flip fails and the call returns false.
    EXPECT_FALSE(card.FlipOutputAndPCIAccessFrames(HXR5_CHANNEL2)) << "no interrupt comes";
    EXPECT_EQ(eight.Get(kRegCh2OutputFrame), 3u) << "the frames are swapped before the wait";
    EXPECT_EQ(eight.Get(kRegCh2PCIAccessFrame), 4u);
    // Starts a ticker for the vertical interrupt of output 2, which the next flip waits for.
    ASSERT_EQ(eight.sim->SetTicker(eOutput2, 1000000), 0u);
    // This second flip starts from the already swapped frames and so brings back the original 4
    // and 3.
    EXPECT_TRUE(card.FlipOutputAndPCIAccessFrames(HXR5_CHANNEL2));
    EXPECT_EQ(eight.Get(kRegCh2OutputFrame), 4u);
    EXPECT_EQ(eight.Get(kRegCh2PCIAccessFrame), 3u);
    // The ticker is set to 0 again, so that the waiting write further down is tried without
    // interrupts.
    ASSERT_EQ(eight.sim->SetTicker(eOutput2, 0), 0u);
    // Number 8 is the ninth channel, one past the last of this card, and is refused before any
    // frame is read.
    EXPECT_FALSE(card.FlipOutputAndPCIAccessFrames(HXR5Channel(8)));

    // The write decides the result, whether or not the interrupt came.
    EXPECT_TRUE(card.SetPCIAccessFrame(HXR5_CHANNEL2, 6, true));
    EXPECT_EQ(eight.Get(kRegCh2PCIAccessFrame), 6u);
    EXPECT_FALSE(card.SetPCIAccessFrame(HXR5Channel(8), 6, false));

    uint64_t base = 0;
    ASSERT_TRUE(card.GetFrameBufferBaseAddress(base)) << "mapped on first use";
    EXPECT_NE(base, 0u);
    // The getter must hand out the address of the mapping it triggered, the same one the card
    // reports as mapped.
    EXPECT_EQ(base, card.GetMappedFrameBufferAddress());
    uint64_t address = 0;
    ASSERT_TRUE(card.GetPCIAccessFrameAddress(HXR5_CHANNEL2, address));
    // The access frame is still 6 from the write above, so the address lies six strides past the
    // base, the stride being the frame size rounded down to a multiple of four.
    EXPECT_EQ(address, base + 6ull * (card.GetFrameBufferSize() & ~3u));
    // Frames count from 0, so this is the highest one that still has an address; the check after
    // it is on the first one that does not.
    const uint32_t last = card.GetNumFrameBuffers() - 1;
    ASSERT_TRUE(card.SetPCIAccessFrame(HXR5_CHANNEL2, last, false));
    ASSERT_TRUE(card.GetPCIAccessFrameAddress(HXR5_CHANNEL2, address));
    EXPECT_EQ(address, base + uint64_t(last) * (card.GetFrameBufferSize() & ~3u));
    // A frame beyond the frame memory is refused, not taken as frame 0.
    ASSERT_TRUE(card.SetPCIAccessFrame(HXR5_CHANNEL2, last + 1, false));
    // A marker value: the refused call must leave the caller's address alone, unlike the frame
    // getters, which clear their output first.
    address = 1;
    EXPECT_FALSE(card.GetPCIAccessFrameAddress(HXR5_CHANNEL2, address));
    EXPECT_EQ(address, 1u);
    EXPECT_FALSE(card.GetPCIAccessFrameAddress(HXR5Channel(8), address));

    ASSERT_TRUE(card.GetRegisterAddress(kRegCh2PCIAccessFrame, address));
    // The register still holds the frame written last, last + 1, since setting a frame does not
    // check it against the frame memory. Reading it through the returned address shows that the
    // address points at the right register.
    EXPECT_EQ(*reinterpret_cast<const uint32_t*>(address), last + 1) << "the register as the window shows it";
    // The length is in bytes and a register takes four, so this is the number of registers; valid
    // numbers end one below it.
    const uint32_t registers = card.GetMappedRegisterLength() / 4;
    EXPECT_TRUE(card.GetRegisterAddress(registers - 1, address));
    EXPECT_FALSE(card.GetRegisterAddress(registers, address)) << "beyond the register window";
}

}  // namespace
