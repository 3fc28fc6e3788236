// The list and RFC 8331 RTP payloads: reading, building, writing, device
// buffers of RTP packets, and tshark's view of our RTP headers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "zok_anc_byte_order.h"
#include "zok_ancillary_list.h"
#include "zok_ancillary_list_test_support.h"
#include "zok_report_catcher_test_support.h"
#include "zok_rtp_anc_payload_header.h"

namespace {

using Words = std::vector<uint32_t>;

// Expected values can be spelled as they read on the wire: each literal is turned to network
// order, so it compares directly with words taken from a buffer or from GenerateTransmitData.
Words Wire(std::initializer_list<uint32_t> values) {
    Words words;
    for (uint32_t v : values)
        words.push_back(ZOKAncToNetwork(v));
    return words;
}

// One RTP packet: header (version 2, the count, the timestamp) and the packets' words.
Words RtpPacket(std::initializer_list<ZOKAncillaryData> packets, uint32_t timeStamp = 0, int lengthDelta = 0) {
    // The data words are built before the header because the payload length depends on their
    // number: kVPID alone gives 4 words, so 16 bytes. In the returned vector the 5 header words
    // come first.
    Words data;
    for (ZOKAncillaryData p : packets)
        EXPECT_EQ(p.GenerateTransmitData(data), ZOK_STATUS_SUCCESS);
    ZOKRTPAncPayloadHeader header;
    header.SetAncPacketCount(uint8_t(packets.size()))
        .SetTimeStamp(timeStamp)
        .SetPayloadLength(uint16_t(int(data.size() * 4) + lengthDelta));
    Words words;
    header.WriteToULWordVector(words);
    words.insert(words.end(), data.begin(), data.end());
    return words;
}

// The words are in network order already, so they are copied as raw bytes. The extra words, 8 by
// default, leave unused room behind the last RTP packet, which the readers must not take for more
// packets.
HXR5Buffer BufferOf(const Words& words, size_t extraWords = 8) {
    HXR5Buffer buffer(uint32_t((words.size() + extraWords) * 4));
    std::memcpy(buffer.GetHostPointer(), words.data(), words.size() * 4);
    return buffer;
}

// Packet sizes the tests rely on: one location word, then DID, SID, data count, payload bytes and
// checksum at 10 bits each, rounded up to whole words. Four payload bytes give 8 x 10 = 80 bits,
// so 1 + 3 = 4 words; eight give 120 bits, so 1 + 4 = 5 words.
const ZOKAncillaryData kVPID = ZOKAncTestPacket(0x41, 0x01, 4, 10);
const ZOKAncillaryData kAFD = ZOKAncTestPacket(0x41, 0x05, 8, 11);

TEST(ZOKAncillaryListRTP, ReadsTheRecognisedPacketsOfAPayload) {
    ZOKAncillaryList list;
    ASSERT_EQ(list.AddReceivedAncillaryData(RtpPacket({kVPID, kAFD}, 0x1234)), ZOK_STATUS_SUCCESS);
    ASSERT_EQ(list.PacketCount(), 2u);
    // The RTP timestamp becomes the frame ID of both packets, which is how packets of one frame
    // can be recognised after reading.
    for (uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(list.PacketAt(i)->GetBufferFormat(), ZOKAncBufferFormat_RTP);
        EXPECT_EQ(list.PacketAt(i)->GetFrameID(), 0x1234u);
    }
    EXPECT_TRUE(list.PacketAt(1)->IsEqualTo(kAFD));
}

TEST(ZOKAncillaryListRTP, PayloadRefusals) {
    ZOKAncillaryList list;
    EXPECT_EQ(list.AddReceivedAncillaryData(Words()), ZOK_STATUS_SUCCESS);
    // A header takes 5 words, so 4 cannot hold one and fail, while no words at all count as
    // nothing received.
    EXPECT_EQ(list.AddReceivedAncillaryData(Words(4, 0)), ZOK_STATUS_FAIL);
    EXPECT_EQ(list.AddReceivedAncillaryData(Words(5, 0)), ZOK_STATUS_SUCCESS);  // null header
    Words v1 = RtpPacket({kVPID});
    // Only the top two bits, the RTP version, change from 2 to 1. The word goes to host order for
    // the masks and back again.
    v1[0] = ZOKAncToNetwork((ZOKAncFromNetwork(v1[0]) & 0x3FFFFFFF) | 0x40000000);
    EXPECT_EQ(list.AddReceivedAncillaryData(v1), ZOK_STATUS_FAIL);
    // 40 bytes announced, 9 words given.
    Words shortOne = RtpPacket({kVPID, kAFD});
    ASSERT_EQ(shortOne.size(), 5u + 4 + 5);
    ZOKRTPAncPayloadHeader header;
    header.ReadULWordVector(shortOne);
    header.SetPayloadLength(40);
    header.WriteToULWordVector(shortOne, false);
    EXPECT_EQ(list.AddReceivedAncillaryData(shortOne), ZOK_STATUS_BADBUFFERCOUNT);
    // With a payload length of 0 the packet count decides: none announced is a valid empty RTP
    // packet, but one announced with no words to read it from is a failure.
    header.SetPayloadLength(0).SetAncPacketCount(0);
    Words none;
    header.WriteToULWordVector(none);
    EXPECT_EQ(list.AddReceivedAncillaryData(none), ZOK_STATUS_SUCCESS);
    header.SetAncPacketCount(1);
    header.WriteToULWordVector(none);
    EXPECT_EQ(list.AddReceivedAncillaryData(none), ZOK_STATUS_FAIL);
    // The refused payloads and the accepted empty ones all went into this one list, and none may
    // have left a packet behind.
    EXPECT_TRUE(list.IsEmpty());

    // A bad checksum ends the payload; with the list's ignore flag it is accepted.
    Words bad = RtpPacket({kVPID, kAFD});
    bad[6] ^= ZOKAncToNetwork(0x00400000);  // bit 0 of the first packet's DID
    // The damaged packet is the first, so the intact kAFD behind it is not read either.
    EXPECT_EQ(list.AddReceivedAncillaryData(bad), ZOK_STATUS_FAIL);
    EXPECT_TRUE(list.IsEmpty());
    list.SetIgnoreChecksumErrors(true);
    EXPECT_EQ(list.AddReceivedAncillaryData(bad), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(list.PacketCount(), 2u);
}

TEST(ZOKAncillaryListRTP, DeviceBufferOfRTPPackets) {
    Words two = RtpPacket({kVPID});  // 9 words: one pad word keeps the next on 8 bytes
    two.push_back(0);
    const Words second = RtpPacket({kAFD});
    two.insert(two.end(), second.begin(), second.end());
    const HXR5Buffer buffer = BufferOf(two);
    ZOKAncillaryList list;
    EXPECT_EQ(ZOKAncillaryList::AddFromDeviceAncBuffer(buffer, list), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(list.PacketCount(), 2u);
    ZOKAncillaryList single;
    // With multi-RTP receive off, reading stops after the first RTP packet and still reports
    // success.
    single.SetAllowMultiRTPReceive(false);
    EXPECT_EQ(ZOKAncillaryList::AddFromDeviceAncBuffer(buffer, single), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(single.PacketCount(), 1u);

    // Up to three words that begin no header are passed over, the fourth ends the walk.
    for (size_t junk : {3u, 4u}) {
        // The filler's top two bits are 00 where a version 2 header has 10, so it cannot pass for
        // one. With 3 filler words the packet starts at word 3 and is found; with 4 the walk is
        // over before it gets there.
        Words words(junk, ZOKAncToNetwork(0x12345678));
        const Words packet = RtpPacket({kVPID});
        words.insert(words.end(), packet.begin(), packet.end());
        ZOKAncillaryList found;
        EXPECT_EQ(ZOKAncillaryList::AddFromDeviceAncBuffer(BufferOf(words), found), ZOK_STATUS_SUCCESS);
        EXPECT_EQ(found.PacketCount(), junk == 3 ? 1u : 0u) << junk;
    }
    // A buffer of zeros and a buffer without memory are both successes that add nothing.
    ZOKAncillaryList zeros;
    EXPECT_EQ(ZOKAncillaryList::AddFromDeviceAncBuffer(HXR5Buffer(256), zeros), ZOK_STATUS_SUCCESS);
    EXPECT_TRUE(zeros.IsEmpty());
    EXPECT_EQ(ZOKAncillaryList::AddFromDeviceAncBuffer(HXR5Buffer(), zeros), ZOK_STATUS_SUCCESS);
}

TEST(ZOKAncillaryListRTP, SetFromBothFieldBuffers) {
    ZOKAncillaryList list;
    list.AddAncillaryData(kAFD);
    const HXR5Buffer f1 = BufferOf(RtpPacket({kVPID}));
    // A field without a buffer is simply skipped, so a caller with one field can pass an empty
    // HXR5Buffer for the other.
    ASSERT_EQ(ZOKAncillaryList::SetFromDeviceAncBuffers(f1, HXR5Buffer(), list), ZOK_STATUS_SUCCESS);
    ASSERT_EQ(list.PacketCount(), 1u);  // emptied first
    EXPECT_TRUE(list.PacketAt(0)->IsEqualTo(kVPID));

    Words bad1 = RtpPacket({kVPID}), bad2 = RtpPacket({kAFD});
    bad1[4] = ZOKAncToNetwork(0x02000000);   // two packets announced, one there: RANGE
    bad2[6] ^= ZOKAncToNetwork(0x00400000);  // the DID changed, the checksum wrong: FAIL
    // Both fields fail, each with its own status, which shows that the caller gets the status of
    // field 1 and that the later failure does not replace it.
    EXPECT_EQ(ZOKAncillaryList::SetFromDeviceAncBuffers(BufferOf(bad1), BufferOf(bad2), list), ZOK_STATUS_RANGE);
}

TEST(ZOKAncillaryListRTP, BuildingLeavesOutWhatDoesNotFitAndSaysSo) {
    ZOKAncillaryList empty;
    ZOKAncillaryList::RTPPackets f1, f2;
    ZOKAncillaryList::RTPPacketCounts c1, c2;
    // Even with nothing to send, each field gets one RTP packet, with no data words and a count of
    // 0, so there is still a header to write for it.
    ASSERT_EQ(empty.GetRTPPackets(f1, f2, c1, c2, false, kZOKAncTestF2StartLine), ZOK_STATUS_SUCCESS);
    ASSERT_EQ(f1.size(), 1u);
    ASSERT_EQ(f2.size(), 1u);
    EXPECT_TRUE(f1[0].empty());
    EXPECT_EQ(c1[0], 0);
    EXPECT_EQ(c2[0], 0);

    ZOKReportCatcher catcher;
    catcher.EnableUnit(ZOK_DebugUnit_ZOKAncList);
    ZOKAncillaryList many;
    // One payload byte makes a 3-word packet, so 255 of them are 765 words, far below the word
    // limit. The 8-bit packet count is what stops the build: 300 - 255 = 45 stay out. The call
    // still succeeds, so a caller has to ask GetRTPLeftOutCount.
    for (int i = 0; i < 300; ++i)
        many.AddAncillaryData(ZOKAncTestPacket(0x41, 0x05, 1, 10));
    ASSERT_EQ(many.GetRTPPackets(f1, f2, c1, c2, true, 0), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(c1[0], 255);
    EXPECT_EQ(many.GetRTPLeftOutCount(), 45u);
    if (catcher.Ready()) {
        EXPECT_EQ(catcher.Count("ZOKAncillaryList::GetRTPPackets: Packet overflow: 45 pkts skipped"), 1);
    }

    // A 255-byte packet takes 1 + 81 words: 199 of them 16,318 words, the 200th
    // would pass 16,383 and is left out; a small one (3 words) still fits after it.
    ZOKAncillaryList big;
    for (int i = 0; i < 201; ++i)
        big.AddAncillaryData(ZOKAncTestPacket(0x43, 0x02, i == 200 ? 1 : 255, 10));
    // 16,383 words are 65,532 bytes, the most whole words a 16-bit payload length can express. A
    // packet that does not fit is skipped without ending the build, so 199 large ones and the
    // small one make 200.
    ASSERT_EQ(big.GetRTPPackets(f1, f2, c1, c2, true, 0), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(c1[0], 200);
    EXPECT_EQ(f1[0].size(), 16318u + 3);
    EXPECT_EQ(big.GetRTPLeftOutCount(), 1u);
    if (catcher.Ready()) {
        EXPECT_EQ(catcher.Count("ZOKAncillaryList::GetRTPPackets: Data overflow: 82 U32s dropped"), 1);
    }

    ZOKAncillaryList three;
    for (uint16_t line : {9, 10, 11})
        three.AddAncillaryData(ZOKAncTestPacket(0x41, 0x05, 8, line));
    three.AddAncillaryData(ZOKAncTestPacket(0x41, 0x05, 255, 12));
    ZOKAncillaryData raw = ZOKAncTestPacket(0, 0, 20, 13);
    raw.SetDataCoding(ZOKAncDataCoding_Raw);
    three.AddAncillaryData(raw);
    three.SetSinglePacketRTPMode(true);
    ASSERT_EQ(three.GetRTPPackets(f1, f2, c1, c2, false, 12), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(f1.size(), 3u);
    EXPECT_EQ(c1, ZOKAncillaryList::RTPPacketCounts(3, 1));
    EXPECT_EQ(f2.size(), 1u);  // the 255-byte packet on line 12; the raw line is never sent
    EXPECT_EQ(three.GetRTPLeftOutCount(), 0u);
}

TEST(ZOKAncillaryListRTP, WriteRTPPacketsHeadersAndAlignment) {
    // The writer does not look into the data words, so a filler pattern will do, and the count of
    // 2 goes into the header just as given.
    ZOKAncillaryList::RTPPackets packets = {Words(3, ZOKAncToNetwork(0xA5A5A5A5))};
    ZOKAncillaryList::RTPPacketCounts counts = {2};
    HXR5Buffer buffer(64);
    std::memset(buffer.GetHostPointer(), 0xEE, 64);
    uint32_t written = 0;
    ASSERT_EQ(ZOKAncillaryList::WriteRTPPackets(buffer, written, packets, counts, false, true), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(written, 32u);
    Words words;
    buffer.GetU32s(words, 0, 10);
    // Word 0 holds version 2, the marker bit and, in the sequence number's place, the packet's
    // size in bytes: 20 of header + 12 of data = 32 = 0x20. Word 3 has the payload length, 12, and
    // word 4 the count in its top byte, with the field bits clear for progressive.
    EXPECT_EQ(Words(words.begin(), words.begin() + 8),
              Wire({0x80800020, 0, 0, 0x0000000C, 0x02000000, 0xA5A5A5A5, 0xA5A5A5A5, 0xA5A5A5A5}));

    // A fourth data word makes 36 bytes, not a multiple of 8. The written size is rounded up to
    // 40, while the header keeps the unpadded 36 = 0x24. The 0xEE fill shows that the pad bytes
    // are left as they were.
    packets[0].push_back(ZOKAncToNetwork(0xA5A5A5A5));
    std::memset(buffer.GetHostPointer(), 0xEE, 64);
    ASSERT_EQ(ZOKAncillaryList::WriteRTPPackets(buffer, written, packets, counts, true, false), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(written, 40u);
    buffer.GetU32s(words, 0, 10);
    EXPECT_EQ(words[0], ZOKAncToNetwork(0x80800024));
    EXPECT_EQ(words[4], ZOKAncToNetwork(0x02C00000));  // field 2
    EXPECT_EQ(words[9], 0xEEEEEEEEu);                  // the pad word is skipped

    HXR5Buffer none;
    // Without memory the call just measures, so a caller can learn the size, 40 bytes here, before
    // allocating.
    EXPECT_EQ(ZOKAncillaryList::WriteRTPPackets(none, written, packets, counts, false, false), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(written, 40u);
    // Packets and counts are parallel vectors and must have the same length. On this refusal the
    // written size is reset to 0 instead of keeping the earlier 40.
    counts.push_back(1);
    EXPECT_EQ(ZOKAncillaryList::WriteRTPPackets(buffer, written, packets, counts, false, false), ZOK_STATUS_BAD_PARAM);
    EXPECT_EQ(written, 0u);
    // The packet needs 36 bytes before padding, so 30 cannot take it.
    HXR5Buffer small(30);
    counts.pop_back();
    EXPECT_EQ(ZOKAncillaryList::WriteRTPPackets(small, written, packets, counts, false, false), ZOK_STATUS_FAIL);
    // 16,384 words are 65,536 bytes, one more than the 16-bit payload length can express. This is
    // refused even when only measuring.
    ZOKAncillaryList::RTPPackets tooLong = {Words(16384, 0)};
    EXPECT_EQ(ZOKAncillaryList::WriteRTPPackets(none, written, tooLong, counts, false, false), ZOK_STATUS_BAD_PARAM);
}

// The RTP form of one known packet, payload header included.
TEST(ZOKAncillaryListRTP, KnownPacketInAnOutputBuffer) {
    ZOKAncillaryList list;
    ZOKAncillaryData p = ZOKAncTestPacket(0x41, 0x01, 0, 9);
    const uint8_t payload[4] = {0x89, 0x0A, 0x00, 0x00};
    p.SetPayloadData(payload, 4);
    list.AddAncillaryData(p);
    HXR5Buffer f1(64), f2(64);
    std::memset(f2.GetHostPointer(), 0xEE, 64);
    ASSERT_EQ(list.GetRTPTransmitData(f1, f2, true, 0), ZOK_STATUS_SUCCESS);
    Words words;
    f1.GetU32s(words, 0, 11);
    EXPECT_EQ(words,
              Wire({0x80800024, 0, 0, 0x00000010, 0x01000000, 0x009FFD80, 0x90501411, 0x8982A008, 0x01D90000, 0, 0}));
    EXPECT_EQ(HXR5Buffer(64).IsContentEqual(f2), true);  // zero-filled, nothing written
    uint32_t s1 = 0, s2 = 0;
    ASSERT_EQ(list.GetRTPTransmitDataSizes(s1, s2, false, 0), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(s1, 24u);  // an empty RTP packet for F1
    EXPECT_EQ(s2, 40u);
    EXPECT_EQ(list.GetRTPTransmitData(words, words, false, 0), ZOK_STATUS_UNSUPPORTED);
}

// One frame's packets into F1 and F2 RTP buffers (one RTP packet per field, or
// one per ancillary packet) and back: the same list.
TEST(ZOKAncillaryListRTP, FrameRoundTripInBothModes) {
    for (bool single : {false, true}) {
        ZOKAncillaryList frame = ZOKAncTestFrame();
        frame.SetSinglePacketRTPMode(single);
        uint32_t s1 = 0, s2 = 0;
        ASSERT_EQ(frame.GetRTPTransmitDataSizes(s1, s2, false, kZOKAncTestF2StartLine), ZOK_STATUS_SUCCESS);
        // The sizes must be asked with the same mode, scan and start line as the write that
        // follows. The 64 spare bytes make the reader find the end of the data itself instead of
        // being stopped by the end of the buffer.
        HXR5Buffer f1(s1 + 64), f2(s2 + 64);
        ASSERT_EQ(frame.GetRTPTransmitData(f1, f2, false, kZOKAncTestF2StartLine), ZOK_STATUS_SUCCESS);
        ZOKAncillaryList back;
        ASSERT_EQ(ZOKAncillaryList::SetFromDeviceAncBuffers(f1, f2, back), ZOK_STATUS_SUCCESS);
        EXPECT_EQ(back.Compare(frame), ZOK_STATUS_SUCCESS) << single << "\n" << back.CompareWithInfoText(frame);
        EXPECT_EQ(back.CountPacketsOfType(ZOKAncDataType_Timecode_ATC), 3u);
    }
}

// tshark, given our RTP packets as UDP datagrams, reads each header as RTP.
TEST(ZOKAncillaryListRTP, TsharkReadsOurHeaders) {
    ZOKAncillaryList frame = ZOKAncTestFrame();
    frame.SetSinglePacketRTPMode(true);
    // Progressive puts the whole frame into F1, so one buffer holds one header per ancillary
    // packet and F2 can stay without memory.
    uint32_t s1 = 0, s2 = 0;
    frame.GetRTPTransmitDataSizes(s1, s2, true, 0);
    HXR5Buffer f1(s1), f2;
    ASSERT_EQ(frame.GetRTPTransmitData(f1, f2, true, 0), ZOK_STATUS_SUCCESS);

    // The RTP packets of the buffer, each its header and data, as a pcap of raw IPv4 datagrams.
    char dir[] = "/tmp/zok_anc_rtp_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string pcap = std::string(dir) + "/rtp.pcap";
    std::vector<std::string> expected;
    {
        // The inner block closes the stream, so that the file is complete on disk before tshark
        // opens it.
        std::ofstream out(pcap, std::ios::binary);
        // The pcap file header in host order: magic, version 2.4 (packed for a little-endian
        // host), two zero fields, the snapshot length, and link type 101, which means packets
        // start at the IP header.
        const uint32_t global[6] = {0xA1B2C3D4, 0x00040002, 0, 0, 65535, 101};
        out.write(reinterpret_cast<const char*>(global), sizeof global);
        const uint8_t* bytes = static_cast<const uint8_t*>(f1.GetHostPointer());
        for (uint32_t at = 0, n = 0; at + 20 <= s1; ++n) {
            ZOKRTPAncPayloadHeader header;
            ASSERT_TRUE(header.ReadFromBuffer(HXR5Buffer(bytes + at, 20)));
            const uint32_t rtpBytes = 20 + header.GetPayloadLength();
            // 20 bytes of IPv4 header and 8 of UDP go before the RTP bytes. Both ports are 0x138C
            // = 5004, the port the tshark command maps to RTP, and a UDP checksum of 0 means none
            // in IPv4.
            const uint16_t ipLength = uint16_t(28 + rtpBytes);
            uint8_t ip[28] = {0x45,
                              0,
                              uint8_t(ipLength >> 8),
                              uint8_t(ipLength),
                              0,
                              uint8_t(n),
                              0x40,
                              0,
                              64,
                              17,
                              0,
                              0,
                              127,
                              0,
                              0,
                              1,
                              127,
                              0,
                              0,
                              1,
                              0x13,
                              0x8C,
                              0x13,
                              0x8C,
                              uint8_t((rtpBytes + 8) >> 8),
                              uint8_t(rtpBytes + 8),
                              0,
                              0};
            // The IPv4 header checksum: the ones' complement sum of ten 16-bit words, taken while
            // bytes 10 and 11 are still 0. For the first datagram with 36 RTP bytes the length is
            // 64 and the sum 0x1C353, which folds to 0xC354 and inverts to 0x3CAB.
            uint32_t sum = 0;
            for (int i = 0; i < 20; i += 2)
                sum += uint32_t(ip[i] << 8 | ip[i + 1]);
            sum = (sum & 0xFFFF) + (sum >> 16);
            ip[10] = uint8_t(~sum >> 8);
            ip[11] = uint8_t(~sum);
            const uint32_t record[4] = {n, 0, ipLength, ipLength};
            out.write(reinterpret_cast<const char*>(record), sizeof record);
            out.write(reinterpret_cast<const char*>(ip), sizeof ip);
            out.write(reinterpret_cast<const char*>(bytes + at), rtpBytes);
            // The fields stand in the order of the -e options below. The sequence number is cut to
            // 16 bits because rtp.seq shows no more than the RTP header's own half.
            expected.push_back("2," + std::string(header.GetMarkerBit() ? "1" : "0") + "," +
                               std::to_string(header.GetSequenceNumber() & 0xFFFF) + ",0,0x00000000,0");
            // RTP packets start on 8-byte boundaries in the buffer: after 36 bytes the next one is
            // at 40. The padding is not part of the datagram.
            at += (rtpBytes + 7) / 8 * 8;
        }
    }
    const std::string command = "tshark -n -r " + pcap +
                                " -d udp.port==5004,rtp -T fields -E separator=, -e rtp.version -e rtp.marker "
                                "-e rtp.seq -e rtp.timestamp -e rtp.ssrc -e rtp.p_type 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::string text;
    char chunk[4096];
    while (pipe && fgets(chunk, sizeof chunk, pipe))
        text += chunk;
    const int status = pipe ? pclose(pipe) : -1;
    // The temporary files go before the skip below, so a machine without tshark does not collect
    // them.
    unlink(pcap.c_str());
    rmdir(dir);
    if (status != 0 || text.empty())
        GTEST_SKIP() << "tshark is not available to read the RTP headers";
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Single-packet mode promises one RTP packet per ancillary packet, so a packet lost in the
    // buffer shows here even if tshark agrees with the rest.
    EXPECT_EQ(expected.size(), frame.PacketCount());
    EXPECT_EQ(lines, expected);
}

}  // namespace
