// Capability questions of a card: the register-backed ones, those the tables
// answer, the value sets, a closed card's answers, and the frame counts.
#include <gtest/gtest.h>

#include <cerrno>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "hxr5_supported_values.h"

namespace {

class CardCapabilitiesTest : public CHXR5CardFixture {};

// Drives each feature both ways through the simulated register, then checks that
// GetBoolParamRegisterField names the same register and the right polarity.
TEST_F(CardCapabilitiesTest, QuestionsTheCardAnswersInItsRegisters) {
    struct Case {
        HXR5FeatureID feature;
        uint32_t reg;
        uint32_t set;    // register value that answers yes
        uint32_t clear;  // and no
    };
    // Apart from the inverted row, the clear values hold ones everywhere outside the tested field,
    // so code that looked at a wrong bit would still answer yes and fail. In the inverted row the
    // yes value plays that part.
    const Case cases[] = {
        {kFeatureAudioMixer, 267, 1u << 18, ~(1u << 18)},
        {kFeature90, 5959, 0x4, ~0x7u},
        {kFeatureBRYIVProduct, 267, 1u << 19, ~(1u << 19)},
        {kFeature108, 13952, 0xFFFFFFF0, 0x1},  // inverted: bits 0-3 clear answer yes
        {kFeatureAudioStartOnVBI, 67, 0x2, ~0x2u},
        {kFeatureCrosspointROM, 67, 0x1, ~0x1u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feature);
        SetSimRegister(c.reg, c.set);
        EXPECT_TRUE(card->IsSupported(c.feature));
        SetSimRegister(c.reg, c.clear);
        EXPECT_FALSE(card->IsSupported(c.feature));
        HXR5RegisterInfo field;
        // Starts as true so that the check below proves the call writes it, since only kFeature108
        // should leave it true.
        bool inverted = true;
        ASSERT_TRUE(card->GetBoolParamRegisterField(c.feature, field, inverted));
        EXPECT_EQ(field.fRegNum, c.reg);
        EXPECT_EQ(inverted, c.feature == kFeature108);
    }
    // A feature with no register behind it makes the call return false, and it still overwrites
    // both outputs: the field becomes all ones and the polarity false.
    HXR5RegisterInfo field;
    bool inverted = true;
    EXPECT_FALSE(card->GetBoolParamRegisterField(kFeatureIPVideo, field, inverted));
    EXPECT_EQ(field, HXR5RegisterInfo(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF));
    EXPECT_FALSE(inverted);

    // The audio mixer bit adds to the audio-system counts; 2044 is a register field.
    SetSimRegister(267, 0);
    const uint32_t audioSystems = card->GetNumSupported(kCountAudioSystems);
    EXPECT_EQ(audioSystems, 4u);
    EXPECT_EQ(card->GetNumSupported(kQuantity2046), audioSystems);
    // With both bits set the four audio systems become 6 for kQuantity2046 and 5 for
    // kQuantity2047, while kQuantity2044 reads 1.
    SetSimRegister(267, 1u << 18 | 1u << 19);
    EXPECT_EQ(card->GetNumSupported(kQuantity2046), audioSystems + 2);
    EXPECT_EQ(card->GetNumSupported(kQuantity2047), audioSystems + 1);
    EXPECT_EQ(card->GetNumSupported(kQuantity2044), 1u);
    EXPECT_TRUE(card->HasAudioMixer());
    EXPECT_TRUE(card->IsBRYIVProduct());

    // A failed read leaves the question unanswered.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, 267, EIO, 0), 0u);
    uint32_t value = 7;
    EXPECT_FALSE(card->GetBoolParam(kFeatureAudioMixer, value));
    EXPECT_FALSE(card->IsSupported(kFeatureAudioMixer));
    EXPECT_FALSE(card->GetNumericParam(kQuantity2044, value));
}

// Separates a question nobody can answer, where GetBoolParam returns false, from one whose answer
// is no, where it returns true with the value 0. IsSupported gives false for both.
TEST_F(CardCapabilitiesTest, QuestionsWithoutAnAnswer) {
    uint32_t value = 7;
    EXPECT_FALSE(card->GetBoolParam(kFeature26, value));
    EXPECT_FALSE(card->IsSupported(kFeature26));
    EXPECT_FALSE(card->IsSupported(HXR5FeatureID(125)));
    EXPECT_FALSE(card->GetNumericParam(kQuantity2045, value));
    EXPECT_EQ(value, 0u) << "set to 0 first";
    EXPECT_EQ(card->GetNumSupported(kQuantity2045), 0u);
    EXPECT_EQ(card->GetNumSupported(HXR5QuantityID(2051)), 0u);
    EXPECT_TRUE(card->IsSupported(kFeatureLocalDevice));
    // These features do have an answer, and it is no: the call must succeed and overwrite whatever
    // value held before.
    for (HXR5FeatureID alwaysNo : {kFeature37, kFeature41, kFeature42, kFeature44, kFeature76, kFeature87}) {
        ASSERT_TRUE(card->GetBoolParam(alwaysNo, value)) << alwaysNo;
        EXPECT_EQ(value, 0u) << alwaysNo;
    }
}

// The sets depend on the simulated card, so several expectations are tied to its other capability
// answers instead of fixed numbers.
TEST_F(CardCapabilitiesTest, ValueSets) {
    EXPECT_EQ(card->GetSupportedItems(kHXR5ItemDeviceIDs).size(), kHXR5NumKnownDeviceIDs)
        << "every supported device, not only this one";
    // Channels are numbered from zero, so four frame stores give 0 to 3.
    EXPECT_EQ(card->GetSupportedItems(kHXR5ItemChannels), std::set<uint32_t>({0, 1, 2, 3})) << "four frame stores";
    EXPECT_EQ(card->GetSupportedItems(kHXR5ItemModes), std::set<uint32_t>({0, 1}));
    EXPECT_TRUE(card->GetSupportedItems(kHXR5ItemKind5).empty());
    EXPECT_TRUE(card->GetSupportedItems(kHXR5ItemKind16).empty());
    EXPECT_FALSE(card->IsItem16Supported(0));
    // A kind made by a cast from a bare number gives an empty set, not an error.
    EXPECT_TRUE(card->GetSupportedItems(HXR5SupportedItemKind(19)).empty());
    const std::set<uint32_t> rates = card->GetSupportedItems(kHXR5ItemAudioRates);
    EXPECT_EQ(rates.count(0), 1u) << "48 kHz always";
    // The set and the feature question must agree, whichever way this card answers.
    EXPECT_EQ(rates.count(1), card->IsSupported(kFeatureAudio96k) ? 1u : 0u);
    const std::set<uint32_t> references = card->GetSupportedItems(kHXR5ItemReferenceSources);
    EXPECT_EQ(references.count(3), 1u) << "free run";
    // The external reference may appear only when the card counts at least one reference input.
    EXPECT_EQ(references.count(0), card->GetNumSupported(kCountReferenceInputs) ? 1u : 0u) << "external";
    EXPECT_TRUE(card->IsInputSourceSupported(HXR5_INPUTSOURCE_SDI1));
    EXPECT_FALSE(card->IsInputSourceSupported(HXR5_INPUTSOURCE_HDMI1)) << "no HDMI input";
    EXPECT_FALSE(card->IsWidgetSupported(HXR5_WgtSDIMonOut1));
}

// Features 117 and 118 depend on the device, so every row opens another simulated one; no row
// expects both, and the mailbox has neither.
TEST_F(CardCapabilitiesTest, InlineAnswersByDevice) {
    for (const auto& [preset, f117, f118] :
         std::vector<std::tuple<const char*, bool, bool>>{{"0x10958501", true, false},
                                                          {"0x10958500", false, true},
                                                          {"0x10710800", true, false},
                                                          {"mailbox", false, false}}) {
        // A fresh set of simulated cards for each row keeps its device at index 0, the index
        // opened below.
        CHXR5SimCards other;
        ASSERT_EQ(other.Add(CHXR5SimCards::Profile(preset)), 0) << other.bus.error;
        CHXR5Card device(0, "", other.port);
        ASSERT_TRUE(device.IsOpen());
        EXPECT_EQ(device.IsSupported(kFeature117), f117) << preset;
        EXPECT_EQ(device.IsSupported(kFeature118), f118) << preset;
    }
}

// The counting port shows that a closed card gives its empty answers without a single call to the
// device, construction included.
TEST(CardCapabilitiesClosedTest, AClosedCardAnswersNothingWithoutAsking) {
    CHXR5SimCards cards;
    auto counting = std::make_shared<HXR5CountingDevicePort>(cards.port);
    // Given only a port and no index, the card stays closed.
    CHXR5Card card(counting);
    EXPECT_FALSE(card.IsSupported(kFeatureLocalDevice));
    EXPECT_EQ(card.GetNumSupported(kCountFrameStores), 0u);
    EXPECT_TRUE(card.GetSupportedItems(kHXR5ItemDeviceIDs).empty());
    EXPECT_EQ(counting->Calls(), 0u);
}

// The rows cover both sizes of audio reservation and both devices with the extra six frames. The
// expected counts come to 240, 107, 118 and 474, in table order.
TEST(CardFrameCountTest, AvailableFramesLeaveRoomForAudioBuffersAtTheTop) {
    // Frame memory in 8 MiB frames, less one (or with per-channel 2SI four) per
    // audio system, and six more on two devices.
    const struct {
        const char* preset;
        uint32_t frames;
    } cases[] = {
        {"0x11001400", 0x80000000u / 0x800000 - 4 * 4},      // features 49 and 80, four audio systems
        {"0x10518400", 0x37800000u / 0x800000 - 4},          // feature 49, four audio systems
        {"0x10920600", 0x40000000u / 0x800000 - 4 - 6},      // the UXX3
        {"0x10798420", 0xF8000000u / 0x800000 - 4 * 4 - 6},  // the 8K multiviewer
    };
    for (const auto& c : cases) {
        // Each preset gets its own bus, as the card is opened at index 0.
        CHXR5SimCards cards;
        ASSERT_EQ(cards.Add(CHXR5SimCards::Profile(c.preset)), 0) << cards.bus.error;
        CHXR5Card card(0, "", cards.port);
        ASSERT_TRUE(card.IsOpen());
        EXPECT_EQ(card.GetNumAvailableFrames(), c.frames) << c.preset;
    }
}

}  // namespace
