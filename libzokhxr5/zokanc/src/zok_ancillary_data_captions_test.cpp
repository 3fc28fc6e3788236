// Caption packets: CEA-608 byte pairs in VANC and on line 21, CEA-708 packets.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "zok_ancillary_data_cea608_line21.h"
#include "zok_ancillary_data_cea608_vanc.h"
#include "zok_ancillary_data_cea708.h"

namespace {

// Characters carry seven bits and bit 7 is filled to make the count of ones odd: 'A' (0x41) has
// two and becomes 0xC1, 0x2C has three and stays.
TEST(ZOKAncillaryDataCea608, CharactersGetOddParity) {
    const struct {
        uint8_t character, byte;
    } cases[] = {{'A', 0xC1}, {'B', 0xC2}, {0x00, 0x80}, {0x01, 0x01}, {0x14, 0x94}, {0x2C, 0x2C}, {0x7F, 0x7F}};
    for (const auto& c : cases) {
        ZOKAncillaryData_Cea608 p;
        p.SetCea608Characters(c.character, c.character | 0x80);  // bit 7 of the input is replaced
        uint8_t b1 = 0, b2 = 0, c1 = 0, c2 = 0;
        bool valid = true;
        p.GetCea608Bytes(b1, b2, valid);
        EXPECT_EQ(b1, c.byte) << int(c.character);
        EXPECT_EQ(b2, c.byte) << int(c.character);
        p.GetCea608Characters(c1, c2, valid);
        EXPECT_EQ(c1, c.character);
        // Setting characters is not decoding, so the valid flag stays false.
        EXPECT_FALSE(valid);
    }
}

// Follows one packet through encoding, copying into a second packet, decoding and printing, then
// checks the defaults and a short payload.
TEST(ZOKAncillaryDataCea608Vanc, PayloadAndDefaults) {
    ZOKAncillaryData_Cea608_Vanc p;
    EXPECT_EQ(p.GetLineNumber(), 12);
    EXPECT_FALSE(p.IsField2());
    p.SetLineData(true, 21 + 64);  // five bits kept
    p.SetCea608Characters('H', 'i');
    ASSERT_EQ(p.EncodePayload(), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(p.GetDC(), 3u);
    // Field 2 leaves bit 7 clear and the low five bits hold the line: 21 is 0x15.
    EXPECT_EQ(p.GetPayloadByteAtIndex(0), 0x15);
    EXPECT_EQ(p.GetPayloadByteAtIndex(1), 0xC8);
    EXPECT_EQ(p.GetPayloadByteAtIndex(2), 0xE9);
    EXPECT_TRUE(p.ChecksumIsValid());

    ZOKAncillaryData_Cea608_Vanc back(&p);
    ASSERT_EQ(back.DecodePayload(), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(back.IsField2());
    EXPECT_EQ(back.GetLineNumber(), 21);
    uint8_t c1 = 0, c2 = 0;
    bool valid = false;
    back.GetCea608Characters(c1, c2, valid);
    EXPECT_EQ(c1, 'H');
    EXPECT_EQ(c2, 'i');
    EXPECT_TRUE(valid);

    std::ostringstream out;
    back.Print(out);
    EXPECT_NE(out.str().find("\nCEA608 Caption Byte1=0xC8 ('H')  Byte2=0xE9 ('i')\nField: F2\nLine: 21"),
              std::string::npos)
        << out.str();

    ZOKAncillaryData_Cea608_Vanc f1;
    f1.EncodePayload();
    EXPECT_EQ(f1.GetPayloadByteAtIndex(0), 0x8C);

    const uint8_t two[2] = {0x15, 0x41};
    back.SetPayloadData(two, 2);
    EXPECT_EQ(back.DecodePayload(), ZOK_STATUS_FAIL);
    EXPECT_FALSE(back.IsField2());
    EXPECT_EQ(back.GetLineNumber(), 12);
}

// Encodes byte pairs into a 720-sample waveform and reads them back from a packet that got only
// the samples. Bytes such as 0xFF and 0x00 have even parity and must come back unchanged, since
// the decoder does not check parity; 0x55 and 0xAA alternate their bits, so the level changes
// between neighbouring bits.
TEST(ZOKAncillaryDataCea608Line21, BytePairsRoundTrip) {
    const struct {
        uint8_t b1, b2;
    } pairs[] = {{0x94, 0x2C}, {0x80, 0x80}, {0xFF, 0x00}, {0x00, 0xFF}, {0xC1, 0xC2}, {0x55, 0xAA}};
    for (const auto& pair : pairs) {
        ZOKAncillaryData_Cea608_Line21 p;
        p.SetCea608Bytes(pair.b1, pair.b2);
        ASSERT_EQ(p.EncodePayload(), ZOK_STATUS_SUCCESS);
        ASSERT_EQ(p.GetDC(), 720u);
        EXPECT_TRUE(p.IsRaw());
        EXPECT_EQ(p.GetLocationLineNumber(), 21);
        ZOKAncillaryData_Cea608_Line21 back;
        back.SetPayloadData(p.GetPayloadPointer(), 720);
        ASSERT_EQ(back.DecodePayload(), ZOK_STATUS_SUCCESS);
        uint8_t b1 = 0, b2 = 0;
        bool valid = false;
        back.GetCea608Bytes(b1, b2, valid);
        EXPECT_TRUE(valid);
        EXPECT_EQ(b1, pair.b1);
        EXPECT_EQ(b2, pair.b2);
    }
}

// A line without a run-in is not an error: decoding succeeds, with the packet marked as not
// decoded and the caption bytes kept. A payload under 720 samples is an error.
TEST(ZOKAncillaryDataCea608Line21, LineNotFoundAndShortPayloads) {
    ZOKAncillaryData_Cea608_Line21 p;
    p.SetCea608Bytes(0x11, 0x22);
    const std::vector<uint8_t> flat(720, 16);
    p.SetPayloadData(flat.data(), 720);
    EXPECT_EQ(p.DecodePayload(), ZOK_STATUS_SUCCESS);
    EXPECT_FALSE(p.IsPayloadDecoded());
    uint8_t b1 = 0, b2 = 0, f1, f2;
    bool found = true;
    EXPECT_EQ(p.DecodeCharacters(f1, f2, found), ZOK_STATUS_SUCCESS);
    EXPECT_FALSE(found);
    EXPECT_EQ(f1, 0xFF);
    bool valid = true;
    p.GetCea608Bytes(b1, b2, valid);
    EXPECT_EQ(b1, 0x11);  // kept

    p.SetPayloadData(flat.data(), 719);
    EXPECT_EQ(p.DecodePayload(), ZOK_STATUS_FAIL);
    p.SetLocationLineNumber(0);
    p.AllocDataMemory(0);
    EXPECT_EQ(p.DecodePayload(), ZOK_STATUS_FAIL);
    EXPECT_EQ(p.GetLocationLineNumber(), 21);
}

TEST(ZOKAncillaryDataCea608Line21, RunInIsDrawnOnceUntilThePayloadChanges) {
    ZOKAncillaryData_Cea608_Line21 p;
    p.SetCea608Bytes(0x94, 0x2C);
    ASSERT_EQ(p.EncodePayload(), ZOK_STATUS_SUCCESS);
    // The first argument is the value, so sample 30 becomes 99, a mark that a redrawn run-in would
    // wipe out.
    p.SetPayloadByteAtIndex(99, 30);  // inside the run-in
    p.SetCea608Bytes(0x20, 0x20);
    ASSERT_EQ(p.EncodePayload(), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(p.GetPayloadByteAtIndex(30), 99);
    // A length other than 720 makes the next encoding start from a fresh buffer.
    const std::vector<uint8_t> longer(721, 0);
    p.SetPayloadData(longer.data(), 721);
    ASSERT_EQ(p.EncodePayload(), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(p.GetDC(), 720u);
    EXPECT_NE(p.GetPayloadByteAtIndex(30), 99);
}

// Probes the drawing calls around the last position that fits; refused calls must leave the
// samples untouched.
TEST(ZOKAncillaryDataCea608Line21, DrawingPositionsStayInsideTheLine) {
    ZOKAncillaryData_Cea608_Line21 p;
    ASSERT_EQ(p.InitEncodeBuffer(), ZOK_STATUS_SUCCESS);
    const std::vector<uint8_t> before(p.GetPayloadPointer(), p.GetPayloadPointer() + 720);
    uint32_t next = 0;
    EXPECT_EQ(p.EncodeCharacters(0x94, 0x2C, 0), ZOK_STATUS_RANGE);
    // Characters need 434 samples from their position: 287 + 434 = 721 is one too many, while 286
    // further down just fits.
    EXPECT_EQ(p.EncodeCharacters(0x94, 0x2C, 720 - 433), ZOK_STATUS_RANGE);
    EXPECT_EQ(p.EncodeByte(720 - 212, 0xFF, next), ZOK_STATUS_RANGE);
    EXPECT_EQ(p.EncodeTransition(718, false, true, next), ZOK_STATUS_RANGE);
    EXPECT_EQ(p.WriteClockRunIn(451, next), ZOK_STATUS_RANGE);
    EXPECT_EQ(std::vector<uint8_t>(p.GetPayloadPointer(), p.GetPayloadPointer() + 720), before);

    EXPECT_EQ(p.EncodeCharacters(0x94, 0x2C, 720 - 434), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(p.EncodeByte(720 - 213, 0xFF, next), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(next, 720u);
    EXPECT_EQ(p.WriteClockRunIn(450, next), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(next, 720u);

    ZOKAncillaryData_Cea608_Line21 empty;
    // The length test comes before the start test, so an empty payload gives FAIL here;
    // EncodeCharacters() has only its range test.
    EXPECT_EQ(empty.WriteClockRunIn(7, next), ZOK_STATUS_FAIL);
    EXPECT_EQ(empty.EncodeCharacters(0x94, 0x2C, 277), ZOK_STATUS_RANGE);
}

// A single byte is enough to count as decoded, while an empty payload fails; after encoding, the
// DID, SID and checksum are in place.
TEST(ZOKAncillaryDataCea708, OpaquePayload) {
    ZOKAncillaryData_Cea708 p;
    EXPECT_EQ(p.DecodePayload(), ZOK_STATUS_FAIL);
    const uint8_t one = 0x96;
    p.SetPayloadData(&one, 1);
    EXPECT_EQ(p.DecodePayload(), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(p.IsPayloadDecoded());
    ASSERT_EQ(p.EncodePayload(), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(p.GetDID(), 0x61);
    EXPECT_EQ(p.GetSID(), 0x01);
    EXPECT_EQ(p.GetDC(), 1u);
    EXPECT_TRUE(p.ChecksumIsValid());
}

}  // namespace
