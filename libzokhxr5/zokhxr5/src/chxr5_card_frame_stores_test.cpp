// Independent channel mode and the extra channel of a card.
#include <gtest/gtest.h>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"

namespace {

// Both tests put two simulated devices on one port, a device with the feature beside one without
// it, so each answer is checked in both directions. Register effects are read from the simulator
// itself, which keeps the check of the setter independent of the card's own getter. Card indexes
// follow the order of the Add calls, which is why the returned index is asserted first.
TEST(CardFrameStoresTest, IndependentChannelModeNeedsItsFeature) {
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("0x10518400")), 0) << cards.bus.error;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("0x10322950")), 1) << cards.bus.error;
    CHXR5Card tibu4(0, "", cards.port);
    CHXR5Card without(1, "", cards.port);
    ASSERT_TRUE(tibu4.IsOpen() && without.IsOpen());
    EXPECT_FALSE(tibu4.IsIndependentChannelMode());
    ASSERT_TRUE(tibu4.SetIndependentChannelMode(true));
    uint32_t value = 0;
    ASSERT_EQ(cards.Sim(0)->ReadRegister(kRegGlobalControl2, value), 0u);
    EXPECT_EQ(value, 1u << 16);
    EXPECT_TRUE(tibu4.IsIndependentChannelMode());

    EXPECT_FALSE(without.SetIndependentChannelMode(true));
    ASSERT_EQ(cards.Sim(1)->ReadRegister(kRegGlobalControl2, value), 0u);
    EXPECT_EQ(value, 0u) << "nothing written";
    // Preset to true, although only the refusal is checked; the getter returns before it reads a
    // register.
    bool on = true;
    EXPECT_FALSE(without.GetIndependentChannelMode(on));
}

TEST(CardFrameStoresTest, TheExtraChannelIsTheOneAfterTheFrameStores) {
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("0x10798400")), 0) << cards.bus.error;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile("mailbox")), 1) << cards.bus.error;
    CHXR5Card tibu5(0, "", cards.port);
    CHXR5Card plain(1, "", cards.port);
    EXPECT_TRUE(tibu5.IsMRSupported());
    EXPECT_TRUE(tibu5.IsMRChannel(tibu5.GetNumSupported(kQuantity2009)));
    EXPECT_FALSE(tibu5.IsMRChannel(0));
    // The index is again the one just past the frame stores, but without extra-channel support
    // that position means nothing, so both conditions are needed.
    EXPECT_FALSE(plain.IsMRChannel(plain.GetNumSupported(kQuantity2009)));
}

}  // namespace
