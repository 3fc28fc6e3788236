// Colour-space converter settings as the registers hold them: the method and
// the quad-leader rule on an enhanced device (TibuIP25G), on one without the
// enhanced feature (UxX3) and one without converters (Maglen1); the bits of
// the first two coefficient registers; the coefficients in their 11-bit and
// 13-bit forms, with the read-back of the packed form; failures part-way.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"

namespace {

constexpr uint32_t kMaglen1 = 0x10244800;
constexpr uint32_t kMode1 = 5120;  // enhanced block of converter 1: Mode; converter n at + 64 (n - 1)
constexpr uint32_t kMode3 = 5248;
constexpr uint32_t kMode5 = 5376;

// The daemon's card: four converters with the enhanced feature.
class CardCSCTest : public CHXR5CardFixture {};

TEST_F(CardCSCTest, MethodAndTheQuadLeaderRule) {
    struct Set {
        HXR5CSCMethod method;
        HXR5Channel converter;
        bool result;
        uint32_t reg;
        uint32_t bits;  // bits 28-29 of reg afterwards
    };
    const Set sets[] = {
        {HXR5_CSC_METHOD_ENHANCED_QUAD, HXR5_CHANNEL5, true, kMode5, 0x30000000},
        {HXR5_CSC_METHOD_ENHANCED_QUAD, HXR5_CHANNEL2, false, kMode1 + 64, 0},  // not a leader: nothing written
        {HXR5_CSC_METHOD_ENHANCED, HXR5_CHANNEL3, true, kMode3, 0x20000000},
        {HXR5_CSC_METHOD_BASIC, HXR5_CHANNEL3, true, kMode3, 0},
        {HXR5_CSC_METHOD_UNKNOWN, HXR5_CHANNEL3, false, kMode3, 0},
        {HXR5_CSC_METHOD_ENHANCED, HXR5_CHANNEL_INVALID, false, kMode1 + 64 * 8, 0},
    };
    for (const Set& s : sets) {
        SCOPED_TRACE(testing::Message() << "method " << s.method << " converter " << s.converter);
        SetSimRegister(s.reg, 0x0FFFFFFF);
        EXPECT_EQ(card->SetCSCMethod(s.method, s.converter), s.result);
        EXPECT_EQ(SimRegister(s.reg), 0x0FFFFFFFu | s.bits) << "only bits 28-29 change";
    }

    // Reading: the leader's quad covers its group; otherwise bit 29 of the own field.
    struct Read {
        uint32_t leader1, leader5;  // method fields of converters 1 and 5
        HXR5Channel converter;
        uint32_t own;  // the converter's own field
        HXR5CSCMethod expected;
    };
    const Read reads[] = {
        {3, 0, HXR5_CHANNEL2, 0, HXR5_CSC_METHOD_ENHANCED_QUAD},
        {3, 0, HXR5_CHANNEL3, 2, HXR5_CSC_METHOD_ENHANCED_QUAD},
        {3, 0, HXR5_CHANNEL4, 0, HXR5_CSC_METHOD_ENHANCED_QUAD},
        {0, 0, HXR5_CHANNEL3, 2, HXR5_CSC_METHOD_ENHANCED},
        {0, 0, HXR5_CHANNEL3, 3, HXR5_CSC_METHOD_ENHANCED},
        {0, 0, HXR5_CHANNEL3, 0, HXR5_CSC_METHOD_BASIC},
        {3, 0, HXR5_CHANNEL6, 0, HXR5_CSC_METHOD_BASIC},
        {0, 3, HXR5_CHANNEL6, 0, HXR5_CSC_METHOD_ENHANCED_QUAD},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(testing::Message() << "converter " << r.converter << " own field " << r.own);
        SetSimRegister(kMode1, r.leader1 << 28);
        SetSimRegister(kMode5, r.leader5 << 28);
        SetSimRegister(kMode1 + 64 * r.converter, r.own << 28);
        HXR5CSCMethod method = HXR5_CSC_METHOD_UNKNOWN;
        EXPECT_TRUE(card->GetCSCMethod(method, r.converter));
        EXPECT_EQ(method, r.expected);
        EXPECT_EQ(card->GetCSCMethod(r.converter), r.expected);
    }

    // A Mode register that cannot be read: false, and the value form gives basic.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, kMode1, EIO, 0), 0u);
    HXR5CSCMethod method = HXR5_CSC_METHOD_ENHANCED;
    EXPECT_FALSE(card->GetCSCMethod(method, HXR5_CHANNEL2));
    EXPECT_EQ(method, HXR5_CSC_METHOD_BASIC);
    EXPECT_EQ(card->GetCSCMethod(HXR5_CHANNEL2), HXR5_CSC_METHOD_BASIC);
    EXPECT_FALSE(card->GetCSCMethod(method, HXR5_CHANNEL_INVALID));
    EXPECT_EQ(method, HXR5_CSC_METHOD_UNKNOWN);
}

TEST(CardCSCDevicesTest, WithoutTheEnhancedFeatureOrWithoutConverters) {
    CHXR5SimCards cards;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile(std::to_string(kUxX3))), 0) << cards.bus.error;
    ASSERT_EQ(cards.Add(CHXR5SimCards::Profile(std::to_string(kMaglen1))), 1) << cards.bus.error;
    CHXR5Card basic(0, "", cards.port);
    CHXR5Card none(1, "", cards.port);
    ASSERT_TRUE(basic.IsOpen() && none.IsOpen());

    std::shared_ptr<HXR5SimCard> sim = cards.Sim(0);
    const uint64_t mark = HXR5SimTraceMark(*sim);
    EXPECT_TRUE(basic.SetCSCMethod(HXR5_CSC_METHOD_BASIC, HXR5_CHANNEL2));
    EXPECT_FALSE(basic.SetCSCMethod(HXR5_CSC_METHOD_ENHANCED, HXR5_CHANNEL2));
    HXR5CSCMethod method = HXR5_CSC_METHOD_UNKNOWN;
    EXPECT_TRUE(basic.GetCSCMethod(method, HXR5_CHANNEL4));
    EXPECT_EQ(method, HXR5_CSC_METHOD_BASIC);
    for (const HXR5SimTraceEntry& e : HXR5SimTraceSince(*sim, mark))
        EXPECT_NE(HXR5SimTraceWord(e, 24), kMode1 + 64) << "no Mode register is touched";

    EXPECT_FALSE(none.SetCSCMethod(HXR5_CSC_METHOD_BASIC, HXR5_CHANNEL1));
    method = HXR5_CSC_METHOD_BASIC;
    EXPECT_FALSE(none.GetCSCMethod(method, HXR5_CHANNEL1));
    EXPECT_EQ(method, HXR5_CSC_METHOD_UNKNOWN);
    EXPECT_EQ(none.GetCSCMethod(HXR5_CHANNEL1), HXR5_CSC_METHOD_UNKNOWN);
}

// Register 142 (converter 1's coefficients 1-2), 143 (3-4); converter 8's are 470 and 471.
TEST_F(CardCSCTest, SettingsInTheCoefficientRegisters) {
    struct Row {
        const char* what;
        std::function<bool()> set;
        uint32_t reg;
        uint32_t value;  // the register afterwards, from 0
    };
    const std::vector<Row> rows = {
        {"matrix select Rec601", [&] { return card->SetCSCMatrixSelect(1, HXR5_CHANNEL1); }, 142, 0x40000000},
        {"custom coefficients", [&] { return card->SetCSCUseCustomCoeffs(1, HXR5_CHANNEL1); }, 142, 0x80000000},
        {"alpha from key", [&] { return card->SetCSCMakeAlphaFromKey(true, HXR5_CHANNEL1); }, 142, 0x20000000},
        {"SMPTE range", [&] { return card->SetCSCRGBRange(1, HXR5_CHANNEL1); }, 143, 0x80000000},
        {"converter 8 range", [&] { return card->SetCSCRGBRange(1, HXR5_CHANNEL8); }, 471, 0x80000000},
        {"converter 8 matrix", [&] { return card->SetCSCMatrixSelect(1, HXR5_CHANNEL8); }, 470, 0x40000000},
    };
    for (const Row& row : rows) {
        SetSimRegister(row.reg, 0);
        EXPECT_TRUE(row.set()) << row.what;
        EXPECT_EQ(SimRegister(row.reg), row.value) << row.what;
    }

    SetSimRegister(142, 0x70000000);  // key sync fail, alpha from key, Rec601
    SetSimRegister(143, 0x80000000);
    uint32_t value = 9;
    EXPECT_TRUE(card->GetCSCMatrixSelect(value, HXR5_CHANNEL1));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(card->GetCSCUseCustomCoeffs(value, HXR5_CHANNEL1));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(card->GetCSCMakeAlphaFromKey(value, HXR5_CHANNEL1));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(card->GetCSCRGBRange(value, HXR5_CHANNEL1));
    EXPECT_EQ(value, 1u);
    bool fail = false;
    EXPECT_TRUE(card->GetCSCVideoKeySyncFail(fail, HXR5_CHANNEL1));
    EXPECT_TRUE(fail);

    // Refusals before any access, and the out values they leave.
    EXPECT_FALSE(card->SetCSCRGBRange(2, HXR5_CHANNEL1));
    EXPECT_EQ(SimRegister(143), 0x80000000u);
    value = 7;
    EXPECT_FALSE(card->GetCSCRGBRange(value, HXR5_CHANNEL_INVALID));
    EXPECT_EQ(value, 2u);
    value = 7;
    EXPECT_FALSE(card->GetCSCMatrixSelect(value, HXR5_CHANNEL_INVALID));
    EXPECT_EQ(value, 7u);
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, 142, EIO, 0), 0u);
    fail = true;
    EXPECT_FALSE(card->GetCSCVideoKeySyncFail(fail, HXR5_CHANNEL1));
    EXPECT_FALSE(fail);
    value = 7;
    EXPECT_FALSE(card->GetCSCMatrixSelect(value, HXR5_CHANNEL1));
    EXPECT_EQ(value, 7u);
}

HXR5CSCCoefficientSet Coefficients(uint32_t first) {
    HXR5CSCCoefficientSet set;
    for (uint32_t i = 0; i < HXR5CSCCoefficientSet::kCount; ++i)
        set[i] = first + i;
    return set;
}

TEST_F(CardCSCTest, CoefficientsIn11And13BitForms) {
    const uint32_t regs[5] = {291, 292, 293, 294, 295};  // converter 3
    for (uint32_t r : regs)
        SetSimRegister(r, 0xF0000000);  // the setting bits stay

    // 11-bit: coefficient 2k-1 in bits 0-10, 2k in bits 16-26; wider values are cut.
    HXR5CSCCoefficientSet set = Coefficients(0x101);
    set.coefficient1 = 0xFFFF;
    ASSERT_TRUE(card->SetCSCCustomCoefficients(set, HXR5_CHANNEL3));
    const uint32_t eleven[5] = {0xF10207FF, 0xF1040103, 0xF1060105, 0xF1080107, 0xF10A0109};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(SimRegister(regs[k]), eleven[k]) << regs[k];
    HXR5CSCCoefficientSet read;
    ASSERT_TRUE(card->GetCSCCustomCoefficients(read, HXR5_CHANNEL3));
    set.coefficient1 = 0x7FF;
    EXPECT_EQ(read, set);

    // 13-bit: 0x1235 is stored as 0xC8D (its upper 11 bits, then its lower 2),
    // the second of a pair as it is in bits 14-26.
    set = Coefficients(0x1230);
    set.coefficient1 = 0x1235;
    ASSERT_TRUE(card->SetCSCCustomCoefficientsExt(set, HXR5_CHANNEL3));
    EXPECT_EQ(SimRegister(291) & 0x1FFF, 0xC8Du);
    EXPECT_EQ((SimRegister(291) >> 14) & 0x1FFF, 0x1231u);
    EXPECT_EQ(SimRegister(291) & 0xF0000000, 0xF0000000u);
    ASSERT_TRUE(card->GetCSCCustomCoefficientsExt(read, HXR5_CHANNEL3));
    EXPECT_EQ(read, set) << "read back as written";
    EXPECT_EQ(read.coefficient1, 0x1235u);
}

TEST_F(CardCSCTest, CoefficientWritesStopAtTheFirstFailure) {
    const uint32_t regs[5] = {142, 143, 144, 145, 146};
    for (uint32_t r : regs)
        SetSimRegister(r, 0);
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, 144, EIO, 0), 0u);
    EXPECT_FALSE(card->SetCSCCustomCoefficients(Coefficients(1), HXR5_CHANNEL1));
    EXPECT_EQ(SimRegister(142), 0x00020001u);
    EXPECT_EQ(SimRegister(143), 0x00040003u);
    EXPECT_EQ(SimRegister(145), 0u) << "coefficients 5-10 are not written";
    EXPECT_EQ(SimRegister(146), 0u);
    HXR5CSCCoefficientSet read = Coefficients(100);
    EXPECT_FALSE(card->GetCSCCustomCoefficients(read, HXR5_CHANNEL1));
    EXPECT_EQ(read.coefficient4, 4u) << "fields read before the failure";
    EXPECT_EQ(read.coefficient5, 104u);
}

}  // namespace
