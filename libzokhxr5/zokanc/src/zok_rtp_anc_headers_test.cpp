// RFC 8331 payload and packet headers and one packet's RTP words.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "zok_anc_byte_order.h"
#include "zok_ancillary_data.h"
#include "zok_rtp_anc_packet_header.h"
#include "zok_rtp_anc_payload_header.h"

namespace {

// Words as they lie on the wire, from their values.
std::vector<uint32_t> NetworkWords(std::initializer_list<uint32_t> values) {
    // Converting value by value lets tests state words as RFC 8331 draws them, whatever the byte
    // order of the machine.
    std::vector<uint32_t> words;
    for (uint32_t v : values)
        words.push_back(ZOKAncToNetwork(v));
    return words;
}

// Channel and offset keep the defaults of the packet class; only the line and the link are set.
ZOKAncillaryData HeaderPacket(const std::vector<uint8_t>& payload, ZOKAncDataLink link = ZOKAncDataLink_A) {
    ZOKAncillaryData p;
    p.SetDID(0x41);
    p.SetSID(0x01);
    p.SetPayloadData(payload.data(), uint32_t(payload.size()));
    p.SetLocationLineNumber(9);
    p.SetLocationVideoLink(link);
    return p;
}

std::string Text(const ZOKRTPAncPayloadHeader& h) {
    std::ostringstream out;
    out << h;
    return out.str();
}

TEST(ZOKRTPAnc, KnownPacketWords) {
    ZOKAncillaryData p = HeaderPacket({0x89, 0x0A, 0x00, 0x00});
    std::vector<uint32_t> words;
    ASSERT_EQ(p.GenerateTransmitData(words), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(words, NetworkWords({0x009FFD80, 0x90501411, 0x8982A008, 0x01D90000}));
    // Looks at the bytes in memory, because comparing converted words alone would not notice a
    // conversion that does nothing on a little-endian machine.
    uint8_t first[4];
    std::memcpy(first, words.data(), 4);
    EXPECT_EQ(first[0], 0x00);
    EXPECT_EQ(first[1], 0x9F);
    EXPECT_EQ(first[3], 0x80);

    ZOKAncillaryData back;
    uint16_t index = 0;
    ASSERT_EQ(back.InitWithReceivedData(words, index), ZOK_STATUS_SUCCESS);
    // The index has moved past the packet, to where a following one would begin.
    EXPECT_EQ(index, 4);
    EXPECT_EQ(back.GetBufferFormat(), ZOKAncBufferFormat_RTP);
    // The reader keeps the received checksum, so p needs the same one, the low eight bits of
    // 0x1D9, to compare equal.
    p.SetChecksum(0xD9);
    EXPECT_TRUE(back.IsEqualTo(p)) << back.CompareWithInfo(p);
}

TEST(ZOKRTPAnc, RoundTripsAcrossLocationsAndSizes) {
    // Includes the limits of the header fields: 2047 is the largest line in 11 bits and 255 the
    // largest DC. Link B goes out as a stream number and therefore returns as stream 2, although
    // stream 1 was set.
    struct Case {
        ZOKAncDataLink link;
        ZOKAncDataChannel channel;
        uint16_t line, offset;
        size_t size;
        ZOKAncDataStream expectedStream;
    } cases[] = {
        {ZOKAncDataLink_A, ZOKAncDataChannel_Y, 9, 4093, 4, ZOKAncDataStream_1},
        {ZOKAncDataLink_B, ZOKAncDataChannel_Y, 9, 4093, 4, ZOKAncDataStream_2},
        {ZOKAncDataLink_A, ZOKAncDataChannel_C, 2047, 4094, 255, ZOKAncDataStream_1},
        {ZOKAncDataLink_A, ZOKAncDataChannel_Y, 583, 1234, 0, ZOKAncDataStream_1},
        {ZOKAncDataLink_B, ZOKAncDataChannel_C, 1, 1, 12, ZOKAncDataStream_2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> payload(c.size);
        for (size_t i = 0; i < c.size; ++i)
            payload[i] = uint8_t(i * 37 + 1);
        ZOKAncillaryData p;
        p.SetDID(0x61);
        p.SetSID(0x01);
        if (c.size)
            p.SetPayloadData(payload.data(), uint32_t(c.size));
        p.SetDataLocation(ZOKAncDataLoc(c.link, ZOKAncDataStream_1, c.channel, c.line, c.offset));
        // The word already there shows that the writer appends; reading therefore starts at index
        // 1.
        std::vector<uint32_t> words = NetworkWords({0xDEADBEEF});
        ASSERT_EQ(p.GenerateTransmitData(words), ZOK_STATUS_SUCCESS);
        // The 2 stands for the word already there and the packet header. Four payload bytes make
        // eight ten-bit words, 80 bits or three words, so the vector has five.
        EXPECT_EQ(words.size(), 2 + (10 * (c.size + 4) + 31) / 32) << c.size;
        words.push_back(ZOKAncToNetwork(0x12345678));  // the next packet's header

        ZOKAncillaryData back;
        uint16_t index = 1;
        ASSERT_EQ(back.InitWithReceivedData(words, index), ZOK_STATUS_SUCCESS) << c.size;
        // The reader must stop at the sentinel and not take it as part of this packet.
        EXPECT_EQ(index, words.size() - 1);
        EXPECT_EQ(back.GetLocationVideoLink(), c.link);
        EXPECT_EQ(back.GetLocationDataStream(), c.expectedStream);
        p.SetChecksum(p.CalculateChecksum());
        p.SetLocationDataStream(c.expectedStream);
        EXPECT_TRUE(back.IsEqualTo(p)) << back.CompareWithInfo(p);
    }
}

// A raw packet is passed over with success, while 256 payload bytes exceed the eight-bit DC and
// are refused. Neither may leave words behind.
TEST(ZOKRTPAnc, WriterSkipsRawAndRefusesLongPackets) {
    ZOKAncillaryData raw = HeaderPacket({1, 2, 3});
    raw.SetDataCoding(ZOKAncDataCoding_Raw);
    std::vector<uint32_t> words;
    EXPECT_EQ(raw.GenerateTransmitData(words), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(words.empty());
    ZOKAncillaryData big = HeaderPacket(std::vector<uint8_t>(256, 0));
    EXPECT_EQ(big.GenerateTransmitData(words), ZOK_STATUS_RANGE);
    EXPECT_TRUE(words.empty());
}

// A start past the end or a lone header gives a range error; a packet cut off later or with a
// wrong checksum gives a failure.
TEST(ZOKRTPAnc, ReaderRefusesShortAndCorruptPackets) {
    ZOKAncillaryData p = HeaderPacket({0x89, 0x0A, 0x00, 0x00});
    std::vector<uint32_t> words;
    p.GenerateTransmitData(words);
    ZOKAncillaryData back;

    uint16_t index = 4;
    EXPECT_EQ(back.InitWithReceivedData(words, index), ZOK_STATUS_RANGE);  // past the end
    index = 0;
    const std::vector<uint32_t> headerOnly(words.begin(), words.begin() + 1);
    EXPECT_EQ(back.InitWithReceivedData(headerOnly, index), ZOK_STATUS_RANGE);
    index = 0;
    const std::vector<uint32_t> cut(words.begin(), words.begin() + 3);  // checksum missing
    EXPECT_EQ(back.InitWithReceivedData(cut, index), ZOK_STATUS_FAIL);

    std::vector<uint32_t> wrong = words;
    wrong[3] = ZOKAncToNetwork(0x01D80000);  // checksum 0x1D8
    index = 0;
    EXPECT_EQ(back.InitWithReceivedData(wrong, index), ZOK_STATUS_FAIL);
    index = 0;
    // The third argument lets the wrong checksum pass, and the packet keeps the received value,
    // not the computed one.
    EXPECT_EQ(back.InitWithReceivedData(wrong, index, true), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(back.GetChecksum(), 0xD8);

    // DID, SID, DC 0 and a checksum of 0 whose last eight bits lie past the
    // end: taken as zeros, and the index stops at the end of the words.
    const std::vector<uint32_t> edge = NetworkWords({0xFFFF0000, 0x00000000});
    // DID, SID and DC use 30 of the last word's 32 bits, which leaves just two for the ten-bit
    // checksum.
    index = 0;
    EXPECT_EQ(back.InitWithReceivedData(edge, index), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(index, 2);

    // A stream number above 3 is not a location.
    std::vector<uint32_t> stream5 = words;
    // The low byte 0x85 is the stream flag 0x80 with number 5.
    stream5[0] = ZOKAncToNetwork(0x009FFD85);
    index = 0;
    EXPECT_EQ(back.InitWithReceivedData(stream5, index), ZOK_STATUS_RANGE);
}

TEST(ZOKRTPAncPayloadHeader, WordsFieldsAndValidity) {
    ZOKRTPAncPayloadHeader h;
    EXPECT_FALSE(h.IsNull());
    EXPECT_TRUE(h.IsValid());
    // The sequence number is split: its low half 0x0006 goes into word 0 and its high half 0x0005
    // into word 3, beside the payload length.
    h.SetSequenceNumber(0x00050006).SetTimeStamp(0x11223344).SetSyncSourceID(0xCAFEF00D);
    // Values wider than their fields are cut: 0xE4 leaves payload type 0x64 in seven bits and 0x13
    // leaves a count of 3 in four. The top bit in word 0's 0xE4 is the marker.
    h.SetPayloadLength(40).SetAncPacketCount(2).SetField2().SetMarkerBit(true).SetPayloadType(0xE4).SetCSRCCount(0x13);
    std::vector<uint32_t> words = {7, 7};
    EXPECT_TRUE(h.WriteToULWordVector(words, false));
    // The two words already in the vector are replaced and it grows to the five header words.
    EXPECT_EQ(words, NetworkWords({0x83E40006, 0x11223344, 0xCAFEF00D, 0x00050028, 0x02C00000}));

    ZOKRTPAncPayloadHeader back;
    EXPECT_FALSE(back.ReadULWordVector(std::vector<uint32_t>(words.begin(), words.begin() + 4)));
    // A refused read leaves the header in its default state.
    EXPECT_TRUE(back.IsEqual(ZOKRTPAncPayloadHeader()));
    EXPECT_TRUE(back.ReadULWordVector(words));
    EXPECT_TRUE(back.IsEqual(h));
    EXPECT_TRUE(back.IsField2());
    EXPECT_EQ(back.GetPayloadType(), 0x64);

    // Word 3 keeps the low sequence bits that word 0 set.
    EXPECT_TRUE(back.SetHeaderWord(3, ZOKAncToNetwork(0xABCD0010)));
    // The high half 0xABCD comes from the new word 3, the low half 0x0006 from the earlier word 0.
    EXPECT_EQ(back.GetSequenceNumber(), 0xABCD0006u);
    EXPECT_EQ(back.GetPayloadLength(), 16);
    EXPECT_FALSE(back.SetHeaderWord(5, 0));
    // Starts at 1 so that the reset to 0 on a bad index can be seen.
    uint32_t word = 1;
    EXPECT_FALSE(back.GetHeaderWord(5, word));
    EXPECT_EQ(word, 0u);

    // Six words of room for a header of five: word offset 1 just fits and offset 2 does not.
    HXR5Buffer buffer(24);
    EXPECT_TRUE(h.WriteToBuffer(buffer, 1));
    EXPECT_FALSE(h.WriteToBuffer(buffer, 2));
    // Skips the first four bytes, since the header was written at word offset 1.
    HXR5Buffer view(static_cast<uint8_t*>(buffer.GetHostPointer()) + 4, 20);
    EXPECT_TRUE(ZOKRTPAncPayloadHeader::BufferHoldsValidHeader(view));
    HXR5Buffer short19(buffer.GetHostPointer(), 19);
    EXPECT_FALSE(ZOKRTPAncPayloadHeader::BufferHoldsValidHeader(short19));
}

TEST(ZOKRTPAncPayloadHeader, NullInvalidAndPrint) {
    ZOKRTPAncPayloadHeader null;
    // A new header is not null because word 0 carries version 2; clearing that word makes it both
    // null and invalid.
    null.SetHeaderWord(0, 0);
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(null.IsValid());

    ZOKRTPAncPayloadHeader bad;
    // A field signal of 1 is enough to make the header invalid, and printing then adds a note
    // instead of a field name.
    bad.SetFieldSignal(1);
    EXPECT_FALSE(bad.IsValid());
    EXPECT_EQ(Text(bad),
              "0x80000000: V=2 P=0 X=0 CC=0 M=0 PT=0x00 Seq#=0x00000000 TS=0x00000000 SSRC=0x00000000 PayLen=0 "
              "AncCnt=0 F=BAD (invalid)");
    ZOKRTPAncPayloadHeader good;
    good.SetMarkerBit(true).SetField1().SetSequenceNumber(32).SetPayloadLength(12).SetAncPacketCount(1);
    EXPECT_EQ(Text(good),
              "0x80800020: V=2 P=0 X=0 CC=0 M=EOF PT=0x00 Seq#=0x00000020 TS=0x00000000 SSRC=0x00000000 PayLen=12 "
              "AncCnt=1 F=i/F1");
}

TEST(ZOKRTPAncPacketHeader, LocationMappingAndPrint) {
    ZOKRTPAncPacketHeader h;
    h.SetFromDataLocation(ZOKAncDataLoc(ZOKAncDataLink_Unknown, ZOKAncDataStream_3, ZOKAncDataChannel_C, 20, 4094));
    EXPECT_TRUE(h.IsCChannel());
    EXPECT_TRUE(h.HasStreamNumber());
    // Stream numbers on the wire count from 0, so stream 3 is sent as 2. The link is not sent on
    // its own, so the unknown one returns as link A.
    EXPECT_EQ(h.GetStreamNumber(), 2);
    const ZOKAncDataLoc loc = h.AsDataLocation();
    EXPECT_EQ(loc.stream, ZOKAncDataStream_3);
    EXPECT_EQ(loc.link, ZOKAncDataLink_A);
    EXPECT_EQ(loc.channel, ZOKAncDataChannel_C);

    h.SetFromDataLocation(
        ZOKAncDataLoc(ZOKAncDataLink_Unknown, ZOKAncDataStream_Unknown, ZOKAncDataChannel_Unknown, 9, 4093));
    EXPECT_FALSE(h.HasStreamNumber());
    EXPECT_FALSE(h.IsCChannel());
    // Differs from the word with stream 0 only in the cleared flag 0x80; without a stream number
    // the reader assumes stream 1.
    EXPECT_EQ(ZOKAncFromNetwork(h.GetULWord()), 0x009FFD00u);
    EXPECT_EQ(h.AsDataLocation().stream, ZOKAncDataStream_1);

    ZOKRTPAncPacketHeader y;
    y.SetFromULWord(ZOKAncToNetwork(0x009FFD80));
    std::ostringstream out;
    out << y;
    // The wire word taken as a number: its bytes in reverse order on this machine.
    EXPECT_EQ(out.str(), "0x" + std::string(std::endian::native == std::endian::little ? "80FD9F00" : "009FFD80") +
                             ": C=0 Line=9 HOff=4093 S=1 Strm=0");
    std::vector<uint32_t> words = {1, 2};
    // Index 2 is just past the two words, so nothing can be read.
    EXPECT_FALSE(y.ReadFromULWordVector(words, 2));
    EXPECT_TRUE(y.WriteToULWordVector(words, true));
    // With true the vector is emptied first, leaving only the header word.
    EXPECT_EQ(words.size(), 1u);
}

}  // namespace
