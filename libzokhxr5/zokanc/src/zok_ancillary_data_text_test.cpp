// Packet names, summaries, listings and difference texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "zok_anc_names.h"
#include "zok_ancillary_data.h"
#include "zok_ancillary_list_test_support.h"

namespace {

// Covers both steps of the lookup: a pair with its own name, and a DID whose name serves its other
// SIDs. For example 0x08/0x08 is "SMPTE-291 Control Packet", while 0x08/0x09 gets the general
// "SMPTE-291 Ctrl Pkt". The unknown DID 0x99 must give an empty string, which Summary relies on to
// drop the name.
TEST(ZOKAncNames, PairsThenDIDs) {
    const struct {
        uint8_t did, sid;
        const char* name;
    } cases[] = {
        {0x61, 0x01, "SMPTE-334 HD CEA-708 CC"},
        {0x61, 0x07, "SMPTE-334 Captions"},
        {0x5F, 0xDC, "ARIB STD-B37 Mobile Captions"},
        {0x5F, 0xDF, "ARIB STD-B37 HD Captions"},
        {0x5F, 0xD5, "ARIB STD-B37 ??? Captions"},
        {0x45, 0x0A, "RP-2020 Compressed/Dolby Audio"},
        {0x45, 0x09, "RP-2020 Compr/Dolby Aud MetaD"},
        {0x45, 0x01, "RP-2020 Compr/Dolby Aud MetaD"},
        {0x99, 0x01, ""},
        {0x60, 0x60, "SMPTE-12M ATC Timecode"},
        {0x44, 0x14, "RP-214 KLV-Encoded MetaData"},
        {0xEE, 0x00, "SMPTE-272M SD Audio Ctrl Grp2 (Ch 5-8"},
        {0x08, 0x08, "SMPTE-291 Control Packet"},
        {0x08, 0x09, "SMPTE-291 Ctrl Pkt"},
    };
    // The codes are cast to int for the failure message, since a uint8_t would be streamed as a
    // character.
    for (const auto& c : cases)
        EXPECT_EQ(ZOKAncDIDSIDToString(c.did, c.sid), c.name) << int(c.did) << "/" << int(c.sid);
    EXPECT_EQ(ZOKAncAuxTypeToString(0x82), "AVI InfoFrame");
    EXPECT_EQ(ZOKAncAuxTypeToString(0x01), "Audio Clock Regeneration (N/CTS)");
    for (uint8_t t : {0x00, 0x0B, 0x86})
        EXPECT_EQ(ZOKAncAuxTypeToString(t), "") << int(t);
}

// One packet is summarised with limits above, below and at zero, to pin down where the dots and
// the ": " appear.
TEST(ZOKAncillaryDataText, SummaryForms) {
    ZOKAncillaryData p = ZOKAncTestPayloadPacket(0x61, 0x02, {0x94, 0x80, 0x80});
    p.SetChecksum(0xFA);
    p.SetLocationLineNumber(9);
    p.SetBufferFormat(ZOKAncBufferFormat_SDI);
    EXPECT_EQ(p.Summary(32), "[Dig|A|DS1|Y|L9|VANC|x61x02|CSFA|DC=3|SDI|SMPTE-334 SD CEA-608 CC]: 948080");
    EXPECT_EQ(p.Summary(2), "[Dig|A|DS1|Y|L9|VANC|x61x02|CSFA|DC=3|SDI|SMPTE-334 SD CEA-608 CC]: 9480...");
    EXPECT_EQ(p.Summary(0), "[Dig|A|DS1|Y|L9|VANC|x61x02|CSFA|DC=3|SDI|SMPTE-334 SD CEA-608 CC]");
    // An unknown DID/SID pair with no payload and no line number set: the name section is missing,
    // the line reads UNKN, and nothing follows the bracket even though 32 bytes are allowed.
    EXPECT_EQ(ZOKAncTestPayloadPacket(0x99, 0x01, {}).Summary(32), "[Dig|A|DS1|Y|UNKN|VANC|x99x01|CS00|DC=0]");

    // An HDMI AVI InfoFrame as the auxiliary reader gives it.
    std::vector<uint8_t> aux(32, 0);
    // The three header bytes reappear joined in the summary as 0x82020D. The third, 0x0D, is the
    // length, hence DC=13 although 32 bytes are handed in.
    aux[0] = 0x82;
    aux[1] = 0x02;
    aux[2] = 0x0D;
    ZOKAncillaryData h;
    uint32_t consumed = 0;
    ASSERT_EQ(h.InitAuxWithReceivedData(aux.data(), 32, consumed), ZOK_STATUS_SUCCESS);
    // A frame ID other than zero is needed for the FRx section to show up.
    h.SetFrameID(0x1234);
    EXPECT_EQ(h.Summary(0), "[Dig|0x82020D|DC=13|FRx00001234|HDMI|AVI InfoFrame]");
    EXPECT_EQ(h.DescribeID(), "AVI InfoFrame");
}

// The packet keeps a DID and SID that have a caption name, which shows that the raw coding wins
// over them.
TEST(ZOKAncillaryDataText, DescribeRawLine) {
    ZOKAncillaryData p = ZOKAncTestPayloadPacket(0x61, 0x01, {1});
    p.SetDataCoding(ZOKAncDataCoding_Raw);
    p.SetLocationLineNumber(21);
    EXPECT_EQ(p.DescribeID(), "Analog/Raw Line 21 Packet");
}

// Compares the whole text, so any change in tabs, field order or line ends fails here. Five
// payload bytes are enough to show the wider gap after the fourth.
TEST(ZOKAncillaryDataText, PrintAndDump) {
    ZOKAncillaryData p = ZOKAncTestPayloadPacket(0x41, 0x05, {1, 2, 3, 4, 5});
    p.SetLocationLineNumber(11);
    p.SetChecksum(0x55);
    std::ostringstream out;
    p.Print(out, true);
    EXPECT_EQ(out.str(),
              "Type:\t\tSMPTE-2016-3 ADF/Bar Data\nDID:\t\t0x41\nSID:\t\t0x05\nDC:\t\t5\nCS:\t\t0x55\n"
              "Loc:\t\tA|DS1|Y|L11|VANC\nCoding:\t\tDig\nFrame:\t\t0x00000000\nFormat:\t\tUNK\nValid:\t\tNo\n"
              "Payload:\t 01 02 03 04  05\n");

    std::ostringstream empty;
    ZOKAncTestPayloadPacket(1, 1, {}).DumpPayload(empty);
    EXPECT_EQ(empty.str(), "(NULL payload)\n");

    // Forty bytes are one full row of 32 and a second row of 8.
    std::vector<uint8_t> forty(40, 0xAB);
    std::ostringstream lines;
    ZOKAncTestPayloadPacket(1, 1, forty).DumpPayload(lines);
    const std::string text = lines.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
    // The four spaces are three from the continuation indent and one before the first byte. The
    // row also ends in the space that follows each group of four.
    EXPECT_EQ(text.substr(text.find('\n') + 1), "\t\t    AB AB AB AB  AB AB AB AB \n");
}

TEST(ZOKAncillaryDataText, CompareWithInfoItems) {
    std::vector<uint8_t> a(16, 0), b(16, 0);
    // Offsets 2, 3 and 9 differ, so the text must report 3 of 16, which is 18.75%, and the lowest
    // offset, 2.
    b[2] = b[3] = b[9] = 1;
    ZOKAncillaryData x = ZOKAncTestPayloadPacket(0x41, 0x05, a), y = ZOKAncTestPayloadPacket(0x41, 0x05, b);
    EXPECT_EQ(x.CompareWithInfo(x), "");
    EXPECT_EQ(x.CompareWithInfo(y), "3 of 16 (18.75%) mismatched payload bytes, starting at offset 2");

    // Copying through the pointer constructor must carry over every compared field: once the
    // checksum is changed it is the sole item, and ignoring it gives an empty result.
    ZOKAncillaryData w(&x);
    w.SetChecksum(0x10);
    EXPECT_EQ(x.CompareWithInfo(w), "CS mismatch: 0x00 != 0x10");
    EXPECT_EQ(x.CompareWithInfo(w, false, true), "");
    // Differs in each compared field and has a shorter payload, so one call shows the order of all
    // the items. The four common bytes are equal; the twelve missing ones make up the count.
    ZOKAncillaryData z = ZOKAncTestPayloadPacket(0x40, 0x06, std::vector<uint8_t>(4, 0));
    z.SetChecksum(0x10);
    z.SetLocationLineNumber(10);
    z.SetDataCoding(ZOKAncDataCoding_Raw);
    EXPECT_EQ(x.CompareWithInfo(z),
              "DID mismatch: 0x41 != 0x40\nSID mismatch: 0x05 != 0x06\nDC mismatch: 0x0010 != 0x0004\n"
              "CS mismatch: 0x00 != 0x10\nLocation mismatch: Line 0 != 10\nDataCoding mismatch: Dig != Ana\n"
              "12 of 16 (75.00%) mismatched payload bytes, starting at offset 4");
    // The two ignore flags take out just their own items and leave the order of the others alone.
    EXPECT_EQ(x.CompareWithInfo(z, true, true),
              "DID mismatch: 0x41 != 0x40\nSID mismatch: 0x05 != 0x06\nDC mismatch: 0x0010 != 0x0004\n"
              "DataCoding mismatch: Dig != Ana\n12 of 16 (75.00%) mismatched payload bytes, starting at offset 4");
}

}  // namespace
