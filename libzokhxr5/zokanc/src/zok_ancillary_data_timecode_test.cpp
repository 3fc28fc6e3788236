// Time code packets: digits and flags, the ATC payload, VITC lines, and round
// trips between ZOKTimeCode and both kinds across rates and flags.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "zok_ancillary_data_timecode_atc.h"
#include "zok_ancillary_data_timecode_vitc.h"

namespace {

constexpr ZOKAncTimecodeFormat F60 = ZOKAncTimecodeFormat_60fps;
constexpr ZOKAncTimecodeFormat F50 = ZOKAncTimecodeFormat_50fps;
constexpr ZOKAncTimecodeFormat F30 = ZOKAncTimecodeFormat_30fps;
constexpr ZOKAncTimecodeFormat F25 = ZOKAncTimecodeFormat_25fps;

// Reads with mask 0xFF so that the flag bits show along with the digit.
uint8_t Digit(const ZOKAncillaryData_Timecode& tc, uint8_t index) {
    uint8_t v = 0;
    tc.GetTimeDigit(index, v, 0xFF);
    return v;
}

// Builds a time base from a fraction, which allows rates such as 26/1 that the tests can't take
// from their rate codes.
ZOKTimeBase Rate(int64_t rate, int64_t scale) {
    ZOKTimeBase tb;
    tb.SetFrameRate(rate, scale);
    return tb;
}

// At 60 frames a second, frame 59 must be stored as pair 29 with the field ID set, and come back
// as 59.
TEST(ZOKAncillaryDataTimecode, SetTimeCountsFramePairsAtHighRates) {
    ZOKAncillaryData_Timecode tc;
    ASSERT_EQ(tc.SetTime(F60, 23, 59, 59, 59), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(tc.TimecodeString(), "23:59:59:29");
    bool fieldId = false;
    tc.GetFieldIdFlag(fieldId, F60);
    EXPECT_TRUE(fieldId);
    uint32_t h, m, s, f;
    tc.GetTime(F60, h, m, s, f);
    EXPECT_EQ(f, 59u);
    EXPECT_EQ(h, 23u);

    // The copy holds the time before four calls that must be refused: frame 30 at 30 frames, hour
    // 24, the Unknown format and a value past the last format. The comparison at the end shows
    // that none of them wrote a digit.
    const ZOKAncillaryData_Timecode before = tc;
    EXPECT_EQ(tc.SetTime(F30, 0, 0, 0, 30), ZOK_STATUS_RANGE);
    EXPECT_EQ(tc.SetTime(F30, 24, 0, 0, 0), ZOK_STATUS_RANGE);
    EXPECT_EQ(tc.SetTime(ZOKAncTimecodeFormat_Unknown, 0, 0, 0, 0), ZOK_STATUS_RANGE);
    EXPECT_EQ(tc.SetTime(ZOKAncTimecodeFormat(7), 0, 0, 0, 0), ZOK_STATUS_RANGE);
    EXPECT_EQ(tc.TimecodeString(), before.TimecodeString());
}

// Pins the position of each flag at rates inside and outside the 25/50 family, so a swapped table
// entry shows up by name.
TEST(ZOKAncillaryDataTimecode, FlagPositionsByRateFamily) {
    // (flag, format) -> digit and bit from the flag table.
    const struct {
        const char* what;
        ZOKAncTimecodeFormat format;
        // Lambdas without captures convert to this function pointer type, which lets one table
        // drive four different setters.
        ZOKStatus (*set)(ZOKAncillaryData_Timecode&, ZOKAncTimecodeFormat);
        uint8_t digit, bits;
    } cases[] = {
        {"field id 60", F60, [](auto& t, auto f) { return t.SetFieldIdFlag(true, f); }, 3, 0x08},
        {"field id 30", F30, [](auto& t, auto f) { return t.SetFieldIdFlag(true, f); }, 3, 0x08},
        {"field id 50", F50, [](auto& t, auto f) { return t.SetFieldIdFlag(true, f); }, 7, 0x08},
        {"field id 25", F25, [](auto& t, auto f) { return t.SetFieldIdFlag(true, f); }, 7, 0x08},
        {"drop", F30, [](auto& t, auto f) { return t.SetDropFrameFlag(true, f); }, 1, 0x04},
        {"colour", F25, [](auto& t, auto f) { return t.SetColorFrameFlag(true, f); }, 1, 0x08},
        {"bg0 30", F30, [](auto& t, auto f) { return t.SetBinaryGroupFlag(1, f); }, 5, 0x08},
        {"bg1 30", F30, [](auto& t, auto f) { return t.SetBinaryGroupFlag(2, f); }, 7, 0x04},
        {"bg2 30", F30, [](auto& t, auto f) { return t.SetBinaryGroupFlag(4, f); }, 7, 0x08},
        {"bg0 25", F25, [](auto& t, auto f) { return t.SetBinaryGroupFlag(1, f); }, 3, 0x08},
        {"bg1 25", F25, [](auto& t, auto f) { return t.SetBinaryGroupFlag(2, f); }, 7, 0x04},
        {"bg2 25", F25, [](auto& t, auto f) { return t.SetBinaryGroupFlag(4, f); }, 5, 0x08},
    };
    for (const auto& c : cases) {
        ZOKAncillaryData_Timecode tc;
        ASSERT_EQ(c.set(tc, c.format), ZOK_STATUS_SUCCESS) << c.what;
        // Checks all eight digits and not just the expected one, so a setter that also touches
        // another byte fails.
        for (uint8_t d = 0; d < 8; ++d)
            EXPECT_EQ(Digit(tc, d), d == c.digit ? c.bits : 0) << c.what << " digit " << int(d);
        // 7 is one past the last format, and every setter must refuse it.
        EXPECT_EQ(c.set(tc, ZOKAncTimecodeFormat(7)), ZOK_STATUS_RANGE) << c.what;
    }
}

TEST(ZOKAncillaryDataTimecode, DigitsKeepFlagsAndGroupsOrder) {
    ZOKAncillaryData_Timecode tc;
    // The flag goes in before the digits on purpose: writing frame tens 2 into the same byte must
    // leave bit 0x04 standing.
    tc.SetDropFrameFlag(true, F30);
    tc.SetTimeDigits(2, 3, 5, 9, 5, 9, 2, 9);
    bool drop = false;
    tc.GetDropFrameFlag(drop, F30);
    EXPECT_TRUE(drop);
    uint8_t d[8];
    tc.GetTimeDigits(d[7], d[6], d[5], d[4], d[3], d[2], d[1], d[0]);
    EXPECT_EQ(d[1], 2);  // the drop-frame bit is not part of the frame tens
    EXPECT_EQ(tc.TimecodeString(), "23:59:59:29");
    // Index 8 is the first one past the end.
    EXPECT_EQ(tc.SetTimeDigit(8, 1), ZOK_STATUS_RANGE);

    // Group 1 is given 0x11 to show that just its low four bits are stored; group 8 comes first in
    // the arguments and is read at index 7.
    tc.SetBinaryGroups(8, 7, 6, 5, 4, 3, 2, 0x11);
    uint8_t g1 = 0;
    tc.GetBinaryGroup(0, g1);
    EXPECT_EQ(g1, 1);
    uint8_t g8 = 0;
    tc.GetBinaryGroup(7, g8);
    EXPECT_EQ(g8, 8);
    EXPECT_EQ(tc.SetBinaryGroup(8, 1), ZOK_STATUS_RANGE);
}

// Besides the nominal and 1000/1001 rates, two rates outside the bands are tried: 120 falls to the
// 60 format and 15 to the 24 format.
TEST(ZOKAncillaryDataTimecode, FormatFromTimeBase) {
    const struct {
        int64_t rate, scale;
        ZOKAncTimecodeFormat format;
    } cases[] = {
        {24000, 1001, ZOKAncTimecodeFormat_24fps},
        {24, 1, ZOKAncTimecodeFormat_24fps},
        {25, 1, F25},
        {30000, 1001, F30},
        {48, 1, ZOKAncTimecodeFormat_48fps},
        {50, 1, F50},
        {60000, 1001, F60},
        {120, 1, F60},
        {15, 1, ZOKAncTimecodeFormat_24fps},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZOKAncillaryData_Timecode::TimeFormatFromTimeBase(Rate(c.rate, c.scale)), c.format)
            << c.rate << "/" << c.scale;
}

// A ZOKTimeCode through SetTimecode, the packet's own form and back gives the same frame count.
TEST(ZOKAncillaryDataTimecode, RoundTripsAcrossKindsRatesAndFlags) {
    // The counts include the first frame and, in most rows, the last frame of a 24-hour day: at 24
    // frames that is 24 * 86400 - 1 = 2073599, and at 29.97 with drop frame 144 * 17982 - 1 =
    // 2589407. Small odd counts exercise the field ID flag at the paired rates.
    const struct {
        int32_t code;  // ZOKTimeBase frame-rate code
        bool drop;
        uint32_t frames[4];  // frame counts at the rate
    } rates[] = {
        {7, false, {0, 1, 2073599, 1234567}},     // 23.976
        {8, false, {0, 23, 86399, 2073599}},      // 24
        {9, false, {0, 24, 90000 - 1, 2159999}},  // 25
        {10, false, {0, 29, 107892, 2589407}},    // 29.97 non-drop
        {10, true, {0, 1800, 17982, 2589407}},    // 29.97 drop frame
        {11, false, {0, 29, 30, 2591999}},        // 30
        {13, false, {0, 47, 48, 4147199}},        // 48
        {14, false, {0, 1, 49, 4319999}},         // 50
        {15, true, {0, 3, 3597, 5178815}},        // 59.94 drop frame
        {16, false, {0, 59, 61, 5183999}},        // 60
    };
    for (const auto& r : rates) {
        const ZOKTimeBase tb(r.code);
        for (uint32_t count : r.frames) {
            ZOKTimeCode in;
            in.frameCount = count;
            ZOKAncillaryData_Timecode_ATC atc;
            ASSERT_EQ(atc.SetTimecode(in, tb, r.drop), ZOK_STATUS_SUCCESS) << r.code << " " << count;
            // Set after SetTimecode so that the frame tens byte carries a digit and flags at once
            // when it is encoded.
            atc.SetColorFrameFlag(true, ZOKAncillaryData_Timecode::TimeFormatFromTimeBase(tb));
            atc.SetBinaryGroups(1, 2, 3, 4, 5, 6, 7, 8);
            // Two values with bits at both ends of the byte, so a reversed or exchanged bit order
            // can't pass unnoticed.
            atc.SetDBB1AndDBB2(0x81, 0x42);
            ASSERT_EQ(atc.EncodePayload(), ZOK_STATUS_SUCCESS);

            // This constructor copies the base packet but starts with zero digits, groups and DBB
            // bytes, so whatever matches below must have come out of the payload.
            ZOKAncillaryData_Timecode_ATC atcBack(&atc);
            ASSERT_EQ(atcBack.DecodePayload(), ZOK_STATUS_SUCCESS);
            ZOKAncillaryData_Timecode_VITC vitc;
            ZOKAncillaryData_Timecode_VITC vitcBack;
            vitc.SetTimecode(in, tb, r.drop);
            vitc.SetBinaryGroups(1, 2, 3, 4, 5, 6, 7, 8);
            vitc.SetVITCDataType(ZOKAncVITCDataType_Timecode);
            ASSERT_EQ(vitc.EncodePayload(), ZOK_STATUS_SUCCESS);
            // Just the payload bytes are handed over, which proves that the line carries the whole
            // time code by itself.
            vitcBack.SetPayloadData(vitc.GetPayloadPointer(), vitc.GetDC());
            ASSERT_EQ(vitcBack.DecodePayload(), ZOK_STATUS_SUCCESS);
            // The status alone is not enough for VITC: a line that can't be read also returns
            // success and merely leaves this flag false.
            ASSERT_TRUE(vitcBack.IsPayloadDecoded());

            // Both kinds are read through the shared base class, so the same checks apply to each.
            for (const ZOKAncillaryData_Timecode* back :
                 std::initializer_list<const ZOKAncillaryData_Timecode*>{&atcBack, &vitcBack}) {
                ZOKTimeCode out;
                ASSERT_EQ(back->GetTimecode(out, tb), ZOK_STATUS_SUCCESS);
                EXPECT_EQ(out.frameCount, count) << "rate code " << r.code << " drop " << r.drop;
                // Starts with the opposite value, so the check fails if the getter writes nothing.
                // The Unknown format will do because the drop-frame bit is in the same place at
                // every rate.
                bool drop = !r.drop;
                back->GetDropFrameFlag(drop, ZOKAncTimecodeFormat_Unknown);
                EXPECT_EQ(drop, r.drop);
                uint8_t g[8];
                back->GetBinaryGroups(g[7], g[6], g[5], g[4], g[3], g[2], g[1], g[0]);
                // SetBinaryGroups was given 1 for group 8 and 8 for group 1, so index 0 must hold
                // 8 and index 7 must hold 1.
                EXPECT_EQ(g[0], 8);
                EXPECT_EQ(g[7], 1);
            }
            // Checked on the ATC packet alone, as the DBB bytes and the colour flag were set just
            // there.
            uint8_t dbb1 = 0, dbb2 = 0;
            atcBack.GetDBB1AndDBB2(dbb1, dbb2);
            EXPECT_EQ(dbb1, 0x81);
            EXPECT_EQ(dbb2, 0x42);
            bool color = false;
            atcBack.GetColorFrameFlag(color, ZOKAncTimecodeFormat_Unknown);
            EXPECT_TRUE(color);
        }
    }
}

TEST(ZOKAncillaryDataTimecode, TimeCodeStringOfAKnownCount) {
    ZOKTimeCode in;
    in.frameCount = 17982;  // ten minutes at 29.97 drop frame
    ZOKAncillaryData_Timecode tc;
    // Ten minutes at 30 numbers a second are 18000; nine of those minutes skip two numbers,
    // leaving 17982 frames, so the clock must read exactly ten minutes.
    ASSERT_EQ(tc.SetTimecode(in, ZOKTimeBase(10), true), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(tc.TimecodeString(), "00:10:00:00");
    in.frameCount = 1800;  // one minute in: frames 00 and 01 are dropped
    tc.SetTimecode(in, ZOKTimeBase(10), true);
    EXPECT_EQ(tc.TimecodeString(), "00:01:00:02");
    in.frameCount = 3 * 3600 * 50 + 7;  // 03:00:00, frame 7 of 50: pair 3, second field
    // Frame 7 is 3 * 2 + 1, so the digits show 03 and the field ID is set. It is read back with
    // the 50 format, whose flag sits in the hour tens.
    tc.SetTimecode(in, ZOKTimeBase(14), false);
    EXPECT_EQ(tc.TimecodeString(), "03:00:00:03");
    bool fieldId = false;
    tc.GetFieldIdFlag(fieldId, F50);
    EXPECT_TRUE(fieldId);
}

TEST(ZOKAncillaryDataTimecode, SetTimecodeRefusesWhatItCannotCarry) {
    ZOKAncillaryData_Timecode tc;
    // A known time is stored first, so that each refusal can be shown to leave it alone.
    tc.SetTime(F30, 1, 2, 3, 4);
    ZOKTimeCode in;
    in.frameCount = 500;
    for (int32_t code : {17, 18, 19}) {  // 100, 119.88 and 120 frames per second
        EXPECT_EQ(tc.SetTimecode(in, ZOKTimeBase(code), false), ZOK_STATUS_RANGE) << code;
        EXPECT_EQ(tc.TimecodeString(), "01:02:03:04");
        ZOKTimeCode out;
        // Reading must refuse the same rates as writing.
        EXPECT_EQ(tc.GetTimecode(out, ZOKTimeBase(code)), ZOK_STATUS_RANGE);
    }
    // 26 frames a second count as 25: frame 25 has no digits, and says so.
    in.frameCount = 25;
    // 26 lies in the band that maps to the 25 format, whose highest frame number is 24, so the
    // refusal comes from SetTime and not from the rate limit.
    EXPECT_EQ(tc.SetTimecode(in, Rate(26, 1), false), ZOK_STATUS_RANGE);
    EXPECT_EQ(tc.TimecodeString(), "01:02:03:04");
}

// Fixes the exact byte layout, which a round trip can't do, since encoder and decoder could share
// the same mistake.
TEST(ZOKAncillaryDataTimecodeATC, PayloadBytes) {
    ZOKAncillaryData_Timecode_ATC atc;
    atc.SetTimeDigits(2, 3, 4, 5, 3, 7, 1, 9);  // 23:45:37:19
    atc.SetDropFrameFlag(true, F30);
    atc.SetBinaryGroups(0xF, 0xE, 0xD, 0xC, 0xB, 0xA, 0x9, 0x8);
    atc.SetDBB1AndDBB2(0x01, 0x80);
    ASSERT_EQ(atc.EncodePayload(), ZOK_STATUS_SUCCESS);
    // Byte 2k: digit k in bits 4-7; byte 2k+1: binary group k+1; bit 3: DBB1
    // bit k in byte k, DBB2 bit k in byte 8+k.
    const uint8_t expected[16] = {0x98, 0x80, 0x50, 0x90, 0x70, 0xA0, 0x30, 0xB0,
                                  0x50, 0xC0, 0x40, 0xD0, 0x30, 0xE0, 0x20, 0xF8};
    // Three bytes traced: byte 0 is frame units 9 plus DBB1 bit 0, 0x90 | 0x08 = 0x98; byte 2 is
    // frame tens 1 with drop-frame bit 0x04, giving 0x50; byte 15 is group 0xF plus DBB2 bit 7,
    // giving 0xF8.
    ASSERT_EQ(atc.GetDC(), 16u);
    for (uint32_t i = 0; i < 16; ++i)
        EXPECT_EQ(atc.GetPayloadByteAtIndex(i), expected[i]) << i;
    // The horizontal offset and the checksum are both set by EncodePayload, not by the test.
    EXPECT_EQ(atc.GetLocationHorizOffset(), 4094);
    EXPECT_TRUE(atc.ChecksumIsValid());

    ZOKAncillaryData_Timecode_ATC back(&atc);
    ASSERT_EQ(back.DecodePayload(), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(back.TimecodeString(), "23:45:37:19");
    bool drop = false;
    back.GetDropFrameFlag(drop, F30);
    EXPECT_TRUE(drop);

    std::ostringstream out;
    back.Print(out);
    const std::string text = out.str();
    // The first line is the class header, which uses the long coding name.
    EXPECT_EQ(text.substr(0, text.find('\n')), "SMPTE-12M ATC Timecode(ZOKAncDataCoding_Digital)");
    // Each piece includes its newlines, so a match means a whole line. The DBB2 piece has none at
    // its end, because the listing stops there when no payload is dumped.
    for (const char* line : {"\nBase Timecode Info:\n", "\nTime: 23:45:37:19\n", "\nDrop Frame Flag: Drop\n",
                             "\nColor Frame: Off\n", "\nBinary Group: FE:DC:BA:98\n", "\nDBB1: 0x01\n", "\nDBB2: 0x80"})
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
}

TEST(ZOKAncillaryDataTimecodeATC, KindsAndShortPayload) {
    ZOKAncillaryData_Timecode_ATC atc;
    // Values the getter lists come back unchanged; 0x81 and 3 are not listed and must give 255.
    const struct {
        uint8_t dbb1, kind;
    } kinds[] = {{0x81, 255}, {0x7E, 126}, {3, 255}, {0, 0}, {1, 1}, {2, 2}, {6, 6}, {7, 7}, {125, 125}, {127, 127}};
    for (const auto& k : kinds) {
        atc.SetDBB1(k.dbb1);
        uint8_t kind = 0;
        atc.GetTimecodePayloadKind(kind);
        EXPECT_EQ(kind, k.kind) << int(k.dbb1);
    }
    atc.SetLocationLineNumber(12);
    atc.SetTimecodePayloadKind(2);
    EXPECT_EQ(atc.GetLocationLineNumber(), 12);
    atc.SetTimecodePayloadKind(1);
    EXPECT_EQ(atc.GetLocationLineNumber(), 9);

    // The digit and DBB1 are set before a payload one byte too short is decoded. The failure must
    // zero DBB1 and keep the digit.
    ZOKAncillaryData_Timecode_ATC shortOne;
    shortOne.SetTimeDigit(0, 5);
    const uint8_t bytes[15] = {};
    shortOne.SetPayloadData(bytes, 15);
    shortOne.SetDBB1(9);
    EXPECT_EQ(shortOne.DecodePayload(), ZOK_STATUS_FAIL);
    EXPECT_FALSE(shortOne.IsPayloadDecoded());
    // Starts at 1 so that a zero afterwards must have been written by the getter.
    uint8_t dbb1 = 1;
    shortOne.GetDBB1(dbb1);
    EXPECT_EQ(dbb1, 0);
    EXPECT_EQ(Digit(shortOne, 0), 5);
}

// Runs each of the three VITC kinds through encode and decode, then damages a good line in
// different ways to see which errors are reported and how.
TEST(ZOKAncillaryDataTimecodeVITC, KindsAndBadLines) {
    for (ZOKAncVITCDataType kind :
         {ZOKAncVITCDataType_Timecode, ZOKAncVITCDataType_FilmData, ZOKAncVITCDataType_ProductionData}) {
        ZOKAncillaryData_Timecode_VITC vitc;
        vitc.SetTimeDigits(1, 2, 3, 4, 5, 6, 1, 8);
        vitc.SetBinaryGroups(9, 10, 11, 12, 13, 14, 15, 0);
        ASSERT_EQ(vitc.SetVITCDataType(kind), ZOK_STATUS_SUCCESS);
        ASSERT_EQ(vitc.EncodePayload(), ZOK_STATUS_SUCCESS);
        EXPECT_EQ(vitc.GetDC(), 720u);
        ZOKAncillaryData_Timecode_VITC back;
        back.SetPayloadData(vitc.GetPayloadPointer(), 720);
        ASSERT_EQ(back.DecodePayload(), ZOK_STATUS_SUCCESS);
        ASSERT_TRUE(back.IsPayloadDecoded()) << kind;
        // The kind was never set on this packet, so the decoder has to find it from the line
        // itself.
        EXPECT_EQ(back.GetVITCDataType(), kind);
        EXPECT_EQ(back.TimecodeString(), "12:34:56:18");
        // Start values differ from the expected 0 and 9, so a getter that does nothing is caught.
        uint8_t g1 = 0xFF, g8 = 0;
        back.GetBinaryGroup(0, g1);
        back.GetBinaryGroup(7, g8);
        EXPECT_EQ(g1, 0);
        EXPECT_EQ(g8, 9);
    }
    ZOKAncillaryData_Timecode_VITC vitc;
    // Both ends of the valid range are tried: Unknown below it and 4 above it.
    EXPECT_EQ(vitc.SetVITCDataType(ZOKAncVITCDataType_Unknown), ZOK_STATUS_RANGE);
    EXPECT_EQ(vitc.SetVITCDataType(ZOKAncVITCDataType(4)), ZOK_STATUS_RANGE);
    vitc.SetVITCDataType(ZOKAncVITCDataType_Timecode);
    vitc.EncodePayload();
    // A copy is needed because single samples are altered below.
    std::vector<uint8_t> line(vitc.GetPayloadPointer(), vitc.GetPayloadPointer() + 720);

    ZOKAncillaryData_Timecode_VITC back;
    line[10] = 192;  // sample 10 must be black
    back.SetPayloadData(line.data(), 720);
    // A full-size line with bad content returns success; the decoded flag is what reports that it
    // could not be read.
    EXPECT_EQ(back.DecodePayload(), ZOK_STATUS_SUCCESS);
    EXPECT_FALSE(back.IsPayloadDecoded());
    // Repairs the first damage, so that the next check fails because of the flipped bit alone.
    line[10] = 16;
    // Moves the sample to the other side of 102, whichever level it had, so the bit changes for
    // certain.
    line[46] = line[46] > 102 ? 16 : 192;  // the first data bit flipped: the CRC no longer holds
    back.SetPayloadData(line.data(), 720);
    back.DecodePayload();
    EXPECT_FALSE(back.IsPayloadDecoded());
    // After an unreadable line the kind must be Unknown and not one left from earlier.
    EXPECT_EQ(back.GetVITCDataType(), ZOKAncVITCDataType_Unknown);

    // One sample short of 720 is an error of size and returns a failure status. The line number
    // 277 is set beforehand to show that it is replaced by 14.
    back.SetPayloadData(line.data(), 719);
    back.SetLocationLineNumber(277);
    EXPECT_EQ(back.DecodePayload(), ZOK_STATUS_FAIL);
    EXPECT_EQ(back.GetLocationLineNumber(), 14);
}

// Every group found as late as the decoder allows: the last group's bits would
// lie past sample 719; the decode fails instead of reading them.
TEST(ZOKAncillaryDataTimecodeVITC, LateLineEndsInsideThePayload) {
    // Starts with every sample at the high level; samples 10 to 28 are then made black to form the
    // stretch before the first group.
    std::vector<uint8_t> line(720, 192);
    for (uint32_t i = 10; i <= 28; ++i)
        line[i] = 16;
    // Steps of 78 from 32 put the falls at samples 39, 117 and so on up to 663, nine in all. The
    // bound keeps r + 7 inside the vector.
    for (uint32_t r = 32; r + 7 < 720; r += 78)
        line[r + 7] = 16;  // each group's fall from sync 1 to sync 0
    ZOKAncillaryData_Timecode_VITC vitc;
    vitc.SetPayloadData(line.data(), 720);
    // Ends as an unreadable line, not as a size error, since all 720 samples are there.
    EXPECT_EQ(vitc.DecodePayload(), ZOK_STATUS_SUCCESS);
    EXPECT_FALSE(vitc.IsPayloadDecoded());
}

}  // namespace
