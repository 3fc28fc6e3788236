// Detected input video formats: the whole status-to-format table through the
// input status registers of simulated cards, the SDI flags (segmented frame,
// 3G level B, 2048-wide rasters), VPIDs and the single status fields.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "chxr5_card.h"
#include "chxr5_card_test_support.h"
#include "chxr5_vpid.h"
#include "hxr5_video_conversions.h"

namespace {

// The format table for a progressive picture without 3G, in the four-times
// groups of squares and of the other kind (the same where there is one).
struct FormatRow {
    uint32_t standard, rate, squares, other;
};
constexpr FormatRow kFormatTable[] = {
    // 1080 (0) and 7 (2048 wide through HDMI): interlaced forms.
    {0, 3, 3, 3},
    {0, 4, 2, 2},
    {0, 5, 1, 1},
    {0, 6, 7, 7},
    {0, 7, 6, 6},
    {7, 3, 3, 3},
    {7, 4, 2, 2},
    {7, 5, 27, 27},
    {7, 6, 16, 16},
    {7, 7, 15, 15},
    // 720
    {1, 1, 5, 5},
    {1, 2, 4, 4},
    {1, 7, 21, 21},
    {1, 8, 17, 17},
    // 525, 625
    {2, 4, 32, 32},
    {2, 6, 35, 35},
    {2, 7, 34, 34},
    {3, 5, 33, 33},
    // 1080p (4) and its 2048-wide form (6)
    {4, 1, 25, 25},
    {4, 2, 24, 24},
    {4, 3, 9, 9},
    {4, 4, 8, 8},
    {4, 5, 10, 10},
    {4, 6, 12, 12},
    {4, 7, 11, 11},
    {4, 8, 23, 23},
    {4, 9, 116, 116},
    {4, 10, 115, 115},
    {4, 11, 109, 109},
    {4, 12, 108, 108},
    {6, 1, 110, 110},
    {6, 2, 111, 111},
    {6, 3, 113, 113},
    {6, 4, 112, 112},
    {6, 5, 26, 26},
    {6, 6, 14, 14},
    {6, 7, 13, 13},
    {6, 8, 114, 114},
    {6, 9, 116, 116},
    {6, 10, 115, 115},
    {6, 11, 109, 109},
    {6, 12, 108, 108},
    // 2K
    {5, 5, 68, 68},
    {5, 6, 67, 67},
    {5, 7, 66, 66},
    {5, 13, 65, 65},
    {5, 14, 64, 64},
    // 8
    {8, 1, 102, 212},
    {8, 2, 101, 211},
    {8, 3, 93, 207},
    {8, 4, 92, 206},
    {8, 5, 85, 205},
    {8, 6, 84, 204},
    {8, 7, 83, 203},
    {8, 8, 100, 210},
    // 9
    {9, 1, 105, 264},
    {9, 2, 104, 263},
    {9, 3, 97, 257},
    {9, 4, 96, 256},
    {9, 5, 91, 255},
    {9, 6, 90, 254},
    {9, 7, 89, 253},
    {9, 8, 103, 262},
    {9, 9, 107, 261},
    {9, 10, 106, 260},
    // 12, 13
    {12, 1, 357, 357},
    {12, 2, 356, 356},
    {12, 3, 354, 354},
    {12, 4, 353, 353},
    {12, 5, 352, 352},
    {12, 6, 351, 351},
    {12, 7, 350, 350},
    {12, 8, 355, 355},
    {13, 1, 409, 409},
    {13, 2, 408, 408},
    {13, 3, 404, 404},
    {13, 4, 403, 403},
    {13, 5, 402, 402},
    {13, 6, 401, 401},
    {13, 7, 400, 400},
    {13, 8, 407, 407},
    {13, 9, 406, 406},
    {13, 10, 405, 405},
    // 14, 15
    {14, 3, 95, 209},
    {14, 4, 94, 208},
    {14, 5, 82, 202},
    {14, 6, 81, 201},
    {14, 7, 80, 200},
    {15, 3, 99, 259},
    {15, 4, 98, 258},
    {15, 5, 88, 252},
    {15, 6, 87, 251},
    {15, 7, 86, 250},
};

uint32_t Expected(uint32_t standard, uint32_t rate, bool squares) {
    for (const FormatRow& row : kFormatTable)
        if (row.standard == standard && row.rate == rate)
            return squares ? row.squares : row.other;
    return 0;
}

// An HDMI input of version 2 and above reports the standard itself (bits
// 4-9), so every standard of the table can be set; version 5 takes the other
// four-times group. Every other standard and rate gives 0.
TEST(CardInputDetectionTest, HDMIInputsGiveTheWholeFormatTable) {
    struct Device {
        const char* id;
        bool squares;
    };
    for (const Device& device : {Device{"0x10710800", true}, Device{"0x10958501", false}}) {
        CHXR5SimulatedCard c(device.id);
        for (uint32_t standard = 0; standard < 20; ++standard)
            for (uint32_t rate = 0; rate < 16; ++rate) {
                c.Set(kRegHDMIInputStatus, rate << 28 | standard << 4 | 1);
                ASSERT_EQ(uint32_t(c.card->GetInputVideoFormat(HXR5_INPUTSOURCE_HDMI1)),
                          Expected(standard, rate, device.squares))
                    << device.id << " standard " << standard << " rate " << rate;
            }
        c.Set(kRegHDMIInputStatus, 3u << 28 | 4u << 4);  // not locked
        EXPECT_EQ(c.card->GetHDMIInputVideoFormat(0), 0u);
        EXPECT_EQ(c.card->GetHDMIInputVideoFormat(1), 0u) << "one HDMI input";
    }
    // Version 1: the standard in bits 24-26, code 5 is 1080p25 whatever the rate.
    CHXR5SimulatedCard v1("0x10266400");
    v1.Set(kRegHDMIInputStatus, 5u << 28 | 0u << 24 | 1);
    EXPECT_EQ(v1.card->GetHDMIInputVideoFormat(0), 1u);
    v1.Set(kRegHDMIInputStatus, 2u << 28 | 5u << 24 | 1);
    EXPECT_EQ(v1.card->GetHDMIInputVideoFormat(0), 25u);
    // No HDMI.
    CHXR5SimulatedCard none("mailbox");
    none.Set(kRegHDMIInputStatus, 5u << 28 | 1);
    EXPECT_EQ(none.card->GetInputVideoFormat(HXR5_INPUTSOURCE_HDMI1), 0u);
}

// The SDI input fields of input n in its pair's register.
uint32_t SDIStatus(uint32_t input, uint32_t rate, uint32_t code, bool progressive) {
    const bool second = input % 2 != 0;
    const uint32_t low =
        (rate & 7) << (second ? 8 : 0) | (code & 7) << (second ? 12 : 4) | uint32_t(progressive) << (second ? 15 : 7);
    return low | (rate >> 3) << (second ? 29 : 28) | (code >> 3) << (second ? 31 : 30);
}

constexpr uint32_t kInputStatusRegisterOf[] = {kRegInputStatus,   kRegInputStatus,   kRegInputStatus2,
                                               kRegInputStatus2,  kRegInput56Status, kRegInput56Status,
                                               kRegInput78Status, kRegInput78Status};

// The first row's segmented-frame and level-B forms, the 2048-wide 1080
// forms and the 525/625 segmented forms, on a device with 3G SDI inputs.
TEST(CardInputDetectionTest, SDIFlagsChooseTheInterlacedForms) {
    CHXR5SimulatedCard c("0x10518400");
    struct Case {
        uint32_t rate, code;
        bool is3G, psf;
        uint32_t format;
    };
    const Case cases[] = {
        {3, 4, false, false, 3},  {3, 4, false, true, 30},  {3, 4, true, true, 20},   {4, 4, false, false, 2},
        {4, 4, false, true, 29},  {4, 4, true, true, 19},   {5, 4, false, false, 1},  {5, 4, false, true, 28},
        {5, 4, true, true, 18},   {5, 8, false, false, 27}, {5, 8, true, true, 27},   {6, 4, false, false, 7},
        {6, 8, false, false, 16}, {6, 4, true, false, 0},   {6, 8, true, false, 118}, {7, 4, false, true, 6},
        {7, 8, false, false, 15}, {7, 4, true, false, 0},   {7, 8, true, false, 117}, {4, 1, false, false, 32},
        {4, 1, false, true, 36},  {5, 2, false, false, 33}, {5, 2, false, true, 37},  {7, 3, false, false, 21},
        {1, 9, false, false, 0},  {5, 9, false, false, 68}, {8, 4, false, false, 0},
    };
    for (uint32_t input : {0u, 3u}) {
        for (const Case& k : cases) {
            c.Set(kInputStatusRegisterOf[input], SDIStatus(input, k.rate, k.code, false));
            c.Set(kRegSDIInput3GStatus2, k.is3G ? (input == 3 ? 0x100u : 0x1u) : 0u);
            c.Set(kRegSDIInput3GStatus, k.is3G ? 0x1u : 0u);
            EXPECT_EQ(uint32_t(c.card->GetSDIInputVideoFormat(input, k.psf)), k.format)
                << "input " << input << " rate " << k.rate << " code " << k.code << " 3G " << k.is3G << " psf "
                << k.psf;
        }
    }
    // Progressive 1080 (raster 4 with the progressive bit) and rate 0.
    c.Set(kRegInput78Status, SDIStatus(7, 5, 4, true));
    EXPECT_EQ(c.card->GetSDIInputVideoFormat(7), 0u) << "input 8 has no SDI input widget";
    c.Set(kRegInput56Status, SDIStatus(5, 8, 4, true));
    EXPECT_EQ(c.card->GetSDIInputVideoFormat(5), 0u) << "input 6 neither";
    c.Set(kRegInputStatus2, SDIStatus(2, 5, 4, true));
    EXPECT_EQ(c.card->GetInputVideoFormat(HXR5_INPUTSOURCE_SDI3), 10u);
    c.Set(kRegInputStatus2, SDIStatus(2, 0, 4, true));
    EXPECT_EQ(c.card->GetSDIInputVideoFormat(2), 0u) << "no rate, no format";
    EXPECT_EQ(c.card->GetSDIInputVideoFormat(8), 0u);
    EXPECT_EQ(c.card->GetInputVideoFormat(HXR5_INPUTSOURCE_INVALID), 0u);
}

TEST(CardInputDetectionTest, PlainSDIInputsTakeLevelBFromInputOneOnTheFirstDevices) {
    CHXR5SimulatedCard c("0x10266400");
    c.Set(kRegInputStatus, SDIStatus(1, 5, 4, false));
    EXPECT_EQ(c.card->GetSDIInputVideoFormat(1, true), 28u);
    c.Set(kRegSDIInput3GStatus, 0x1);  // input 1's 3G bit
    EXPECT_EQ(c.card->GetSDIInputVideoFormat(1, true), 18u);
}

TEST(CardInputDetectionTest, AValidVPIDDecidesTheFormat) {
    // 12G inputs: a VPID of version 1 gives its own format and no four-times form.
    CHXR5SimulatedCard c("0x10798401");
    c.Set(kRegInputStatus, SDIStatus(0, 1, 4, true));  // 1080p60
    c.Set(kRegSDIInput3GStatus, 0x80);                 // 12G
    const HXR5VideoFormat p60 = HXR5VideoFormat(25);
    EXPECT_EQ(c.card->GetSDIInputVideoFormat(0), HXR5GetQuadSizedVideoFormat(p60, false))
        << "without a VPID, four times larger (other group with per-channel TSI)";

    // The VPID of the UHD format itself, stored byte-reversed: its format, not
    // made four times larger again.
    const HXR5VideoFormat uhd = HXR5GetQuadSizedVideoFormat(p60, false);
    CHXR5VPID composed;
    composed.ComposeVPID(uhd, false, false, false, true, 0);
    ASSERT_EQ(composed.GetVersion(), 1u);
    ASSERT_EQ(composed.GetVideoFormat(), uhd);
    const uint32_t vpid = composed.GetVPID();
    c.Set(kRegSDIIn1VPIDA, (vpid >> 24) | (vpid >> 8 & 0xFF00) | (vpid << 8 & 0xFF0000) | vpid << 24);
    c.Set(kRegSDIInput3GStatus, 0x80 | 0x10);  // link A valid
    EXPECT_EQ(c.card->GetSDIInputVideoFormat(0), uhd);
    // A VPID of version 0 does not count.
    c.Set(kRegSDIIn1VPIDA, 0x09);
    EXPECT_EQ(c.card->GetSDIInputVideoFormat(0), uhd) << "the measured raster, four times larger";

    // Without per-channel TSI the squares group.
    CHXR5SimulatedCard tibu5("0x10798400");
    tibu5.Set(kRegInputStatus, SDIStatus(0, 1, 4, true));
    tibu5.Set(kRegSDIInput3GStatus, 0x80);
    EXPECT_EQ(tibu5.card->GetSDIInputVideoFormat(0), HXR5GetQuadSizedVideoFormat(p60, true));
}

TEST(CardInputDetectionTest, AnalogAndReferenceInputs) {
    CHXR5SimulatedCard c("0x10266400");
    c.Set(kRegAnalogInputStatus, 5u << 28 | 3u << 24 | 1);
    EXPECT_EQ(c.card->GetInputVideoFormat(HXR5_INPUTSOURCE_ANALOG1), 33u);
    c.Set(kRegAnalogInputStatus, 5u << 28 | 3u << 24);
    EXPECT_EQ(c.card->GetAnalogInputVideoFormat(), 0u);

    struct Composite {
        uint32_t status, format;
    };
    for (const Composite& k :
         {Composite{1u << 16 | 1u << 18 | 1u << 15, 33}, Composite{1u << 16 | 1u << 18, 0}, Composite{1u << 16, 32},
          Composite{1u << 16 | 1u << 15, 0}, Composite{1u << 18 | 1u << 15, 0}}) {
        c.Set(kRegAnalogInputStatus, k.status);
        EXPECT_EQ(c.card->GetAnalogCompositeInputVideoFormat(), k.format) << std::hex << k.status;
    }

    // Reference: rate 16-19, raster 20-22, progressive 23.
    c.Set(kRegInputStatus, 5u << 16 | 4u << 20 | 1u << 23);
    EXPECT_EQ(c.card->GetReferenceVideoFormat(), 10u);
    c.Set(kRegInputStatus, 1u << 16 | 3u << 20);
    EXPECT_EQ(c.card->GetReferenceVideoFormat(), 5u);
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, kRegInputStatus, EIO, 1), 0u);
    EXPECT_EQ(c.card->GetReferenceVideoFormat(), 0u);
}

TEST(CardInputDetectionTest, StatusFieldsAndSelects) {
    CHXR5SimulatedCard c("0x10538200");
    c.Set(kRegInput78Status, SDIStatus(7, 13, 9, true));
    EXPECT_EQ(c.card->GetSDIInputFrameRate(7), 13u);
    EXPECT_EQ(c.card->GetSDIInputRasterCode(7), 9u);
    EXPECT_TRUE(c.card->GetSDIInputProgressive(7));
    EXPECT_EQ(c.card->GetSDIInputFrameRate(6), 0u);
    EXPECT_EQ(c.card->GetSDIInputRasterCode(8), 20u);
    EXPECT_EQ(c.card->GetSDIInputFrameRate(8), 0u);
    EXPECT_FALSE(c.card->GetSDIInputProgressive(8));

    // The 3G status byte of input 8 is byte 3 of kRegSDI5678Input3GStatus.
    c.Set(kRegSDI5678Input3GStatus, 0xC3000000);
    bool on = false;
    for (auto get : {&CHXR5Card::GetSDIInputIs3G, &CHXR5Card::GetSDIInputIs3GLevelB, &CHXR5Card::GetSDIInputIs6G,
                     &CHXR5Card::GetSDIInputIs12G}) {
        on = false;
        EXPECT_TRUE(((*c.card).*get)(on, 7));
        EXPECT_TRUE(on);
        EXPECT_TRUE(((*c.card).*get)(on, 6));
        EXPECT_FALSE(on);
    }
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, kRegSDI5678Input3GStatus, EIO, 1), 0u);
    on = true;
    EXPECT_FALSE(c.card->GetSDIInputIs3G(on, 7));
    EXPECT_FALSE(on) << "set from a word that starts at 0";

    uint32_t value = 0;
    ASSERT_TRUE(c.card->SetInputSelect(3));
    ASSERT_TRUE(c.card->SetSecondaryFormatSelect(0x12345));
    EXPECT_EQ(c.Get(kVRegInputSelect), 3u);
    ASSERT_TRUE(c.card->GetSecondaryFormatSelect(value));
    EXPECT_EQ(value, 0x12345u);
    ASSERT_EQ(c.sim->AddFault(kHXR5SimFaultRegister, kVRegInputSelect, EIO, 1), 0u);
    EXPECT_FALSE(c.card->GetInputSelect(value));
    EXPECT_EQ(value, 0x12345u);
}

}  // namespace
