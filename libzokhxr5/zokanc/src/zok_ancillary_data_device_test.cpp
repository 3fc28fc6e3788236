// The card's buffer form (GUMP), the HDMI auxiliary packet and the 10-bit words.
#include "zok_ancillary_data.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the packet the tests start from. Offset 4093 is the one the reader stores for VANC and
// 4094 the one for HANC, so packets made with either can be compared after a round trip.
ZOKAncillaryData DevicePacket(uint8_t did, uint8_t sid, const Bytes& payload, uint16_t line,
                              ZOKAncDataChannel channel = ZOKAncDataChannel_Y, uint16_t offset = 4093) {
    ZOKAncillaryData p;
    p.SetDID(did);
    p.SetSID(sid);
    // An empty vector may hand out a null pointer, so the payload is set only when there is one.
    if (!payload.empty())
        p.SetPayloadData(payload.data(), uint32_t(payload.size()));
    p.SetLocationLineNumber(line);
    p.SetLocationDataChannel(channel);
    p.SetLocationHorizOffset(offset);
    return p;
}

// Returns exactly the bytes the writer reports. The 600-byte buffer exceeds the largest packet
// passed in, 270 bytes, and written starts at 99 so that a writer that fails to set it shows up in
// the length.
Bytes Gump(ZOKAncillaryData& p, ZOKStatus expected = ZOK_STATUS_SUCCESS) {
    Bytes out(600, 0xEE);
    uint32_t written = 99;
    EXPECT_EQ(p.GenerateTransmitData(out.data(), uint32_t(out.size()), written), expected);
    out.resize(written);
    return out;
}

// Stream 3, channel C and offset 0 differ from what the reader derives in most cases, so a test
// can tell a default that stayed from a value taken out of the location byte.
const ZOKAncDataLoc kDefault(ZOKAncDataLink_B, ZOKAncDataStream_3, ZOKAncDataChannel_C, 9, 0);

TEST(ZOKAncillaryDataGUMP, KnownBytes) {
    struct Case {
        uint16_t line;
        ZOKAncDataChannel channel;
        uint16_t offset;
        Bytes bytes;
    } cases[] = {
        {9, ZOKAncDataChannel_Y, 4093, {0xFF, 0xA0, 0x09, 0x41, 0x01, 0x04, 0x89, 0x0A, 0x00, 0x00, 0xD9}},
        {1100, ZOKAncDataChannel_C, 4094, {0xFF, 0x98, 0x4C, 0x41, 0x01, 0x04, 0x89, 0x0A, 0x00, 0x00, 0xD9}},
    };
    for (Case& c : cases) {
        ZOKAncillaryData p = DevicePacket(0x41, 0x01, {0x89, 0x0A, 0x00, 0x00}, c.line, c.channel, c.offset);
        p.SetChecksum(0x12);  // the writer computes the checksum itself
        EXPECT_EQ(Gump(p), c.bytes) << c.line;

        ZOKAncillaryData back;
        uint32_t consumed = 0;
        ASSERT_EQ(back.InitWithReceivedData(c.bytes.data(), uint32_t(c.bytes.size()), kDefault, consumed),
                  ZOK_STATUS_SUCCESS);
        // Seven bytes of framing plus four of data.
        EXPECT_EQ(consumed, 11u);
        EXPECT_EQ(back.GetLocationLineNumber(), c.line);
        EXPECT_EQ(back.GetLocationDataChannel(), c.channel);
        EXPECT_EQ(back.GetLocationHorizOffset(), c.offset);
        EXPECT_EQ(back.GetLocationDataStream(), ZOKAncDataStream_1);
        EXPECT_EQ(back.GetLocationVideoLink(), ZOKAncDataLink_B);  // the default location's
        EXPECT_EQ(back.GetBufferFormat(), ZOKAncBufferFormat_SDI);
        EXPECT_EQ(back.GetChecksum(), 0xD9);
        // The packet read back holds the received checksum and the default location's link, so the
        // source has to be given both before the comparison.
        p.SetChecksum(0xD9);
        p.SetLocationVideoLink(ZOKAncDataLink_B);
        EXPECT_TRUE(back.IsEqualTo(p)) << back.CompareWithInfo(p);
    }
}

// Covers an empty packet, the largest digital count, the highest line that fits eleven bits, and a
// raw packet. The raw one stays at 200 bytes because one read takes one piece, so more than 255
// bytes would not come back whole.
TEST(ZOKAncillaryDataGUMP, RoundTripsOfDigitalAndRawPackets) {
    ZOKAncillaryData raw = DevicePacket(0, 0, Bytes(200, 0x5A), 21);
    raw.SetDataCoding(ZOKAncDataCoding_Raw);
    ZOKAncillaryData packets[] = {
        DevicePacket(0x60, 0x60, {}, 9),
        DevicePacket(0x61, 0x01, Bytes(255, 0x33), 2047, ZOKAncDataChannel_C),
        DevicePacket(0x41, 0x05, {1, 2, 3, 4, 5, 6, 7, 8}, 583, ZOKAncDataChannel_Y, 4094),
        raw,
    };
    for (ZOKAncillaryData& p : packets) {
        const Bytes bytes = Gump(p);
        uint32_t size = 0;
        EXPECT_EQ(p.GetRawPacketSize(size), ZOK_STATUS_SUCCESS);
        EXPECT_EQ(bytes.size(), size);
        ZOKAncillaryData back;
        ASSERT_EQ(back.InitWithReceivedData(bytes, ZOKAncDataLoc(ZOKAncDataLink_A)), ZOK_STATUS_SUCCESS);
        // The writer computes the checksum of a digital packet but sends the stored one of a raw
        // packet, and the expected value follows the same split.
        p.SetChecksum(p.IsRaw() ? p.GetChecksum() : p.CalculateChecksum());
        EXPECT_TRUE(back.IsEqualTo(p)) << p.Summary() << "\n" << back.CompareWithInfo(p);
    }
}

TEST(ZOKAncillaryDataGUMP, SizesOfRawPieces) {
    // No data makes no piece and size 0. Up to 255 bytes add 7, while 256 and 510 bytes both need
    // two pieces and add 14.
    const struct { uint32_t payload, size; } cases[] = {{0, 0}, {10, 17}, {255, 262}, {256, 270}, {510, 524}};
    for (const auto& c : cases) {
        ZOKAncillaryData p = DevicePacket(0, 0, Bytes(c.payload, 0x10), 14);
        p.SetDataCoding(ZOKAncDataCoding_Raw);
        uint32_t size = 99;
        EXPECT_EQ(p.GetRawPacketSize(size), ZOK_STATUS_SUCCESS);
        EXPECT_EQ(size, c.size) << c.payload;
    }
}

TEST(ZOKAncillaryDataGUMP, RawLineIsWrittenInPiecesOf255) {
    // One byte more than a piece holds, so the second piece carries the single value 255.
    Bytes line(256);
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = uint8_t(i);
    ZOKAncillaryData p = DevicePacket(0, 0, line, 21);
    p.SetDataCoding(ZOKAncDataCoding_Raw);
    p.SetChecksum(0x77);
    const Bytes bytes = Gump(p);
    ASSERT_EQ(bytes.size(), 270u);
    // Each piece: FF, location (valid, raw, Y), line, DID, SID, length, data, stored checksum.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), (Bytes{0xFF, 0xE0, 21, 0, 0, 255}));
    // Data starts at byte 6, so the last byte of the first piece is at 260 and its checksum at
    // 261. The second header follows at 262.
    EXPECT_EQ(bytes[6 + 254], 254);
    EXPECT_EQ(bytes[261], 0x77);
    EXPECT_EQ(Bytes(bytes.begin() + 262, bytes.end()), (Bytes{0xFF, 0xE0, 21, 0, 0, 1, 255, 0x77}));
}

TEST(ZOKAncillaryDataGUMP, WriterRefusals) {
    // More than 255 data bytes cannot be framed: refused, nothing written.
    ZOKAncillaryData big = DevicePacket(0x41, 0x01, Bytes(300, 1), 9);
    uint32_t size = 99;
    EXPECT_EQ(big.GetRawPacketSize(size), ZOK_STATUS_RANGE);
    EXPECT_EQ(size, 0u);
    Bytes out(600, 0xEE);
    uint32_t written = 99;
    EXPECT_EQ(big.GenerateTransmitData(out.data(), 600, written), ZOK_STATUS_RANGE);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(out[0], 0xEE);

    ZOKAncillaryData p = DevicePacket(0x41, 0x01, {1, 2, 3}, 9);
    // Three data bytes need ten in all, so this buffer is one byte short.
    EXPECT_EQ(p.GenerateTransmitData(out.data(), 9, written), ZOK_STATUS_FAIL);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(out[0], 0xEE);
    // The size is valid and capacity is not yet looked at, so the null pointer decides the status.
    EXPECT_EQ(p.GenerateTransmitData(nullptr, 100, written), ZOK_STATUS_NULL);

    // GetRawPacketSize accepts this packet with size 0; it is the writer that turns nothing to
    // send into a failure.
    ZOKAncillaryData emptyRaw = DevicePacket(0, 0, {}, 21);
    emptyRaw.SetDataCoding(ZOKAncDataCoding_Raw);
    EXPECT_EQ(emptyRaw.GenerateTransmitData(out.data(), 600, written), ZOK_STATUS_FAIL);
}

TEST(ZOKAncillaryDataGUMP, ReaderBoundsAndEnd) {
    ZOKAncillaryData p;
    uint32_t consumed = 99;
    const Bytes zeros(16, 0);
    EXPECT_EQ(p.InitWithReceivedData(zeros.data(), 16, kDefault, consumed), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(consumed, 0u);
    // A zero tail shorter than a packet ends a walk the same way.
    EXPECT_EQ(p.InitWithReceivedData(zeros.data(), 3, kDefault, consumed), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(consumed, 0u);

    const Bytes head = {0xFF, 0xA0, 0x09, 0x41, 0x01, 0x04, 0x89, 0x0A, 0x00, 0x00};
    // Six bytes are fewer than an empty packet takes; ten pass that check but fall one short of
    // the eleven that the count of 4 asks for. In both cases all bytes are consumed, which ends a
    // walk.
    EXPECT_EQ(p.InitWithReceivedData(head.data(), 6, kDefault, consumed), ZOK_STATUS_RANGE);
    EXPECT_EQ(consumed, 6u);
    EXPECT_EQ(p.InitWithReceivedData(head.data(), 10, kDefault, consumed), ZOK_STATUS_RANGE);
    EXPECT_EQ(consumed, 10u);
    EXPECT_EQ(p.InitWithReceivedData(nullptr, 10, kDefault, consumed), ZOK_STATUS_NULL);
    EXPECT_EQ(p.InitWithReceivedData(Bytes(), kDefault), ZOK_STATUS_NULL);
    EXPECT_TRUE(p.IsEmpty());

    // Location bits not valid: the default location stays, digital, format unknown.
    const Bytes plain = {0xFF, 0x60, 0x0A, 0x41, 0x01, 0x00, 0x42};
    EXPECT_EQ(p.InitWithReceivedData(plain.data(), 7, kDefault, consumed), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(consumed, 7u);
    EXPECT_EQ(p.GetDataLocation().Compare(kDefault), 0);
    EXPECT_EQ(p.GetLocationDataStream(), ZOKAncDataStream_3);
    EXPECT_TRUE(p.IsDigital());
    EXPECT_EQ(p.GetBufferFormat(), ZOKAncBufferFormat_Unknown);
    EXPECT_EQ(p.GetChecksum(), 0x42);  // stored as received
}

TEST(ZOKAncillaryDataHDMI, AuxiliaryPackets) {
    // Every byte gets its own value, 0x40 plus its index, so a payload read from a wrong position
    // cannot match.
    Bytes packet(32);
    for (size_t i = 0; i < packet.size(); ++i)
        packet[i] = uint8_t(0x40 + i);
    ZOKAncillaryData p;
    uint32_t consumed = 0;

    // As an InfoFrame with length 0x0D the packet yields 13 bytes, 4 to 16, and its checksum from
    // byte 3.
    packet[0] = 0x82;
    packet[1] = 0x02;
    packet[2] = 0x0D;
    ASSERT_EQ(p.InitAuxWithReceivedData(packet.data(), 32, consumed), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(consumed, 32u);
    EXPECT_EQ(p.GetDC(), 13u);
    EXPECT_EQ(p.GetPayloadByteAtIndex(0), packet[4]);
    EXPECT_EQ(p.GetPayloadByteAtIndex(12), packet[16]);
    EXPECT_EQ(p.GetChecksum(), packet[3]);
    EXPECT_EQ(p.GetAuxType(), 0x82);
    EXPECT_EQ(p.GetAuxHB2(), 0x0D);
    EXPECT_TRUE(p.IsHDMIFormat());

    // Byte 2 still says 0x0D, but this type has no length field: bytes 3 to 30 are taken, and byte
    // 31 is left out.
    packet[0] = 0x02;
    ASSERT_EQ(p.InitAuxWithReceivedData(packet.data(), 32, consumed), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(p.GetDC(), 28u);
    EXPECT_EQ(p.GetPayloadByteAtIndex(0), packet[3]);
    EXPECT_EQ(p.GetPayloadByteAtIndex(27), packet[30]);
    EXPECT_EQ(p.GetChecksum(), 0);

    // An unrecognized type is the end of the data, not an error, and the earlier contents must be
    // gone.
    packet[0] = 0x0B;
    EXPECT_EQ(p.InitAuxWithReceivedData(packet.data(), 32, consumed), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(consumed, 0u);
    EXPECT_TRUE(p.IsEmpty());
}

TEST(ZOKAncillaryDataHDMI, ReaderStaysInsideThePacketAndTheBuffer) {
    Bytes packet(32, 0);
    packet[0] = 0x84;
    ZOKAncillaryData p;
    uint32_t consumed = 0;
    for (uint8_t length : {28, 29, 31}) {
        packet[2] = length;  // bits 4-0: data bytes from byte 4 on; 28 fit
        const ZOKStatus status = p.InitAuxWithReceivedData(packet.data(), 32, consumed);
        EXPECT_EQ(status, length <= 28 ? ZOK_STATUS_SUCCESS : ZOK_STATUS_RANGE) << int(length);
        // A refused length has to leave the packet empty, not holding the payload of the round
        // before.
        EXPECT_EQ(p.GetDC(), length <= 28 ? length : 0u);
    }
    // One byte short of a packet. The size is checked before the length field, which still holds
    // 31 here.
    EXPECT_EQ(p.InitAuxWithReceivedData(packet.data(), 31, consumed), ZOK_STATUS_RANGE);
    EXPECT_EQ(consumed, 31u);
    // With no type byte to look at, an empty buffer counts as too short rather than as the end.
    EXPECT_EQ(p.InitAuxWithReceivedData(packet.data(), 0, consumed), ZOK_STATUS_RANGE);
    EXPECT_EQ(p.InitAuxWithReceivedData(nullptr, 32, consumed), ZOK_STATUS_NULL);
}

TEST(ZOKAncillaryData10Bit, WordsOfAPacket) {
    ZOKAncillaryData p = DevicePacket(0x60, 0x60, {}, 9);
    std::vector<uint16_t> words;
    EXPECT_EQ(p.GenerateTransmitData(words), ZOK_STATUS_SUCCESS);
    // 0x60 has an even number of ones, so bit 8 stays 0 and bit 9, its inverse, is set: 0x260. The
    // checksum adds 0x60 + 0x60 + 0 = 0xC0 and gets bit 9 the same way.
    EXPECT_EQ(words, (std::vector<uint16_t>{0x000, 0x3FF, 0x3FF, 0x260, 0x260, 0x200, 0x2C0}));

    ZOKAncillaryData q = DevicePacket(0x41, 0x01, {0x89, 0x0A, 0x00, 0x00}, 9);
    EXPECT_EQ(q.GenerateTransmitData(words), ZOK_STATUS_SUCCESS);  // appended
    // The first packet took seven words. The nine-bit values 0x041 + 0x101 + 0x104 + 0x189 + 0x00A
    // add up to 0x3D9, of which 0x1D9 remains; bit 8 is set, so bit 9 is 0.
    EXPECT_EQ(std::vector<uint16_t>(words.begin() + 7, words.end()),
              (std::vector<uint16_t>{0x000, 0x3FF, 0x3FF, 0x241, 0x101, 0x104, 0x189, 0x20A, 0x200, 0x200, 0x1D9}));

    ZOKAncillaryData back;
    const ZOKAncDataLoc loc(ZOKAncDataLink_A, ZOKAncDataStream_1, ZOKAncDataChannel_Y, 9, 4093);
    EXPECT_EQ(back.InitWithUWords(words.data() + 7, uint32_t(words.size() - 7), loc), ZOK_STATUS_SUCCESS);
    // The reader keeps the low eight bits of 0x1D9, so the source is given 0xD9 to compare equal.
    q.SetChecksum(0xD9);
    EXPECT_TRUE(back.IsEqualTo(q)) << back.CompareWithInfo(q);

    ZOKAncillaryData raw = DevicePacket(0, 0, {16, 126, 16}, 21);
    raw.SetDataCoding(ZOKAncDataCoding_Raw);
    words.clear();
    EXPECT_EQ(raw.GenerateTransmitData(words), ZOK_STATUS_SUCCESS);
    // A raw packet puts out its samples alone, without flag, header, parity or checksum.
    EXPECT_EQ(words, (std::vector<uint16_t>{16, 126, 16}));

    ZOKAncillaryData big = DevicePacket(0x41, 0x01, Bytes(256, 1), 9);
    // Two words are already present, to show that a refusal neither adds to them nor removes them.
    words.assign(2, 7);
    EXPECT_EQ(big.GenerateTransmitData(words), ZOK_STATUS_RANGE);
    EXPECT_EQ(words.size(), 2u);
}

TEST(ZOKAncillaryData10Bit, InitWithUWordsBounds) {
    ZOKAncillaryData p;
    const ZOKAncDataLoc loc;
    // The seven words would suffice for an empty packet, but 0x102 is a count of 2.
    std::vector<uint16_t> words = {0, 0x3FF, 0x3FF, 0x241, 0x101, 0x102, 0x200};
    EXPECT_EQ(p.InitWithUWords(words.data(), 7, loc), ZOK_STATUS_RANGE);  // N = 2 needs 9 words
    EXPECT_EQ(p.InitWithUWords(words.data(), 6, loc), ZOK_STATUS_RANGE);
    EXPECT_EQ(p.InitWithUWords(nullptr, 7, loc), ZOK_STATUS_NULL);
}

}  // namespace
