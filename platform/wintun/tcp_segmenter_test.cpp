/*
 * Checks that splitting a large TCP packet and finishing a partial checksum give correct plain
 * packets. The expected checksums are summed by tun_test's own code, so an error in the
 * segmenter's arithmetic is not repeated in them. Splitting follows a fixed order: plan accepts
 * the packet, segmentSize sizes each buffer, writeSegment fills it. Refused input is judged by the
 * returned Result.
 */
#include "tcp_segmenter.h"

#include <gtest/gtest.h>

#include <vector>

#include "tun_test_support.h"

namespace {

// The high half is widened before the shift, as a promoted int would overflow from 0x8000 on.
uint32_t be32(const uint8_t* p) { return uint32_t(readBe16(p)) << 16 | readBe16(p + 2); }

// The request for a packet with a 20-byte IP header: the TCP checksum lies at 20 + 16 = byte 36.
// Of these fields plan reads only gsoType and gsoSize; it takes the header length from the packet
// itself.
VnetHeader tsoHeader(uint16_t segmentPayload) {
    VnetHeader h;
    h.flags = VnetHeader::kNeedsChecksum;
    h.gsoType = VnetHeader::kGsoTcpV4;
    h.hdrLen = kHeaders;
    h.gsoSize = segmentPayload;
    h.csumStart = 20;
    h.csumOffset = 16;
    return h;
}

}  // namespace

TEST(TcpSegmenterTest, LargeSegmentBecomesThePacketsItStandsFor) {
    // 10000 bytes at a segment size of 1448: six full segments and one of 1312.
    tun_test::TcpSegmentSpec spec;
    // 4096 bytes fit before the wrap, so segment 3, at offset 4344, starts at sequence number 248.
    spec.seq = 0xFFFFF000;  // the sequence numbers wrap within the run
    // Segment 2 is the first past the wrap and carries id 0.
    spec.id = 0xFFFE;       // and so do the IP ids
    // All are set at once to show each rule: CWR stays on the first segment only, PSH and FIN on
    // the last only, ACK on all.
    spec.flags = kAck | kPsh | kFin | kCwr;
    spec.payload = tun_test::patternBytes(10000, 1);
    std::vector<uint8_t> large = tun_test::tcpSegment(spec);
    large[36] = large[37] = 0;  // the kernel leaves the checksum to us

    TcpSegmenter::Plan plan;
    ASSERT_EQ(TcpSegmenter::plan(tsoHeader(1448), large.data(), large.size(), plan), TcpSegmenter::Result::Ok);
    ASSERT_EQ(plan.count, 7u);
    std::vector<uint8_t> joined;
    for (size_t i = 0; i < plan.count; ++i) {
        SCOPED_TRACE(i);
        std::vector<uint8_t> segment(TcpSegmenter::segmentSize(plan, i));
        TcpSegmenter::writeSegment(plan, large.data(), i, segment.data());
        ASSERT_EQ(segment.size(), kHeaders + (i < 6 ? 1448u : 1312u));
        EXPECT_EQ(readBe16(&segment[2]), segment.size());
        EXPECT_EQ(readBe16(&segment[4]), static_cast<uint16_t>(0xFFFE + i));
        // Summed together with its own checksum field, an intact header gives 0.
        EXPECT_EQ(tun_test::checksum(segment.data(), 20), 0) << "IP header checksum";
        EXPECT_EQ(be32(&segment[24]), static_cast<uint32_t>(0xFFFFF000u + i * 1448));
        EXPECT_EQ(readBe16(&segment[36]), tun_test::tcpChecksum(segment.data(), segment.size()));
        const uint8_t flags = segment[33];
        EXPECT_EQ((flags & kCwr) != 0, i == 0);
        EXPECT_EQ((flags & (kPsh | kFin)) != 0, i == 6);
        EXPECT_TRUE((flags & kAck) != 0);
        // Everything else of the headers as in the large packet.
        EXPECT_TRUE(std::equal(segment.begin() + 6, segment.begin() + 10, large.begin() + 6));
        // The gaps between these ranges leave out fields that differ per segment: IP checksum at
        // 10, sequence number at 24, flags at 33, TCP checksum at 36.
        EXPECT_TRUE(std::equal(segment.begin() + 12, segment.begin() + 24, large.begin() + 12));
        EXPECT_TRUE(std::equal(segment.begin() + 28, segment.begin() + 32, large.begin() + 28));
        EXPECT_TRUE(std::equal(segment.begin() + 34, segment.begin() + 36, large.begin() + 34));
        EXPECT_TRUE(std::equal(segment.begin() + 38, segment.begin() + kHeaders, large.begin() + 38));
        joined.insert(joined.end(), segment.begin() + kHeaders, segment.end());
    }
    // Equal only if the payload slices neither overlap nor leave a gap.
    EXPECT_EQ(joined, spec.payload);
}

TEST(TcpSegmenterTest, HeadersThatDoNotAgreeAreRefused) {
    tun_test::TcpSegmentSpec spec;
    spec.payload = tun_test::patternBytes(3000, 2);
    const std::vector<uint8_t> good = tun_test::tcpSegment(spec);
    struct Case {
        const char* what;
        uint8_t gsoType;
        uint16_t segmentPayload;
        size_t length;
        size_t byte;  // changed to value when below length
        uint8_t value;
        TcpSegmenter::Result expected;
    };
    // Each case breaks one thing. 0x65 reads as version 6; 0x44 gives an IP header of 4 * 4 = 16
    // bytes; 0xF0 at byte 32 claims a 60-byte TCP header, so 20 + 60 exceeds the 60 bytes present;
    // 30 bytes are fewer than the two minimum headers' 40.
    const Case cases[] = {
        {"UDP segmentation", VnetHeader::kGsoUdp, 1448, good.size(), SIZE_MAX, 0, TcpSegmenter::Result::Unsupported},
        {"IPv6 segmentation", VnetHeader::kGsoTcpV6, 1448, good.size(), SIZE_MAX, 0, TcpSegmenter::Result::Unsupported},
        {"segment size 0", VnetHeader::kGsoTcpV4, 0, good.size(), SIZE_MAX, 0, TcpSegmenter::Result::Malformed},
        {"not IPv4", VnetHeader::kGsoTcpV4, 1448, good.size(), 0, 0x65, TcpSegmenter::Result::Malformed},
        {"not TCP", VnetHeader::kGsoTcpV4, 1448, good.size(), 9, 17, TcpSegmenter::Result::Malformed},
        {"IP header below 20 bytes", VnetHeader::kGsoTcpV4, 1448, good.size(), 0, 0x44,
         TcpSegmenter::Result::Malformed},
        {"TCP header past the end", VnetHeader::kGsoTcpV4, 1448, 60, 32, 0xF0, TcpSegmenter::Result::Malformed},
        {"cut inside the TCP header", VnetHeader::kGsoTcpV4, 1448, 30, SIZE_MAX, 0, TcpSegmenter::Result::Malformed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> packet(good.begin(), good.begin() + static_cast<long>(c.length));
        // SIZE_MAX is below no packet size, so those cases keep the bytes unchanged.
        if (c.byte < packet.size()) {
            packet[c.byte] = c.value;
        }
        VnetHeader header = tsoHeader(c.segmentPayload);
        header.gsoType = c.gsoType;
        TcpSegmenter::Plan plan;
        EXPECT_EQ(TcpSegmenter::plan(header, packet.data(), packet.size(), plan), c.expected);
    }
}

TEST(TcpSegmenterTest, PartialChecksumIsFinished) {
    // A UDP datagram whose checksum field holds only the pseudo header's sum.
    std::vector<uint8_t> packet = {0x45, 0,  0, 36, 0,   1,   0x40, 0,   64,   17,   0,    0,
                                   10,   1,  0, 1,  10,  2,   0,    2,   0x13, 0x88, 0x17, 0x70,
                                   0,    16, 0, 0,  'p', 'a', 'y',  'l', 'o',  'a',  'd',  '!'};
    // Its full checksum, from the sum of pseudo header and datagram.
    std::vector<uint8_t> pseudo = {10, 1, 0, 1, 10, 2, 0, 2, 0, 17, 0, 16};
    // The checksum field is still 0 here; the expected value must be summed before the partial one
    // is stored.
    pseudo.insert(pseudo.end(), packet.begin() + 20, packet.end());
    const uint16_t expected = tun_test::checksum(pseudo.data(), pseudo.size());
    // The pseudo header alone, folded and not complemented, as the kernel leaves it.
    const uint16_t partial = static_cast<uint16_t>(~tun_test::checksum(pseudo.data(), 12));
    packet[26] = static_cast<uint8_t>(partial >> 8);
    packet[27] = static_cast<uint8_t>(partial);

    VnetHeader header;
    header.flags = VnetHeader::kNeedsChecksum;
    header.csumStart = 20;
    header.csumOffset = 6;
    std::vector<uint8_t> done = packet;
    // Works on a copy, as the check without the flag needs the unfinished packet again.
    ASSERT_EQ(TcpSegmenter::finishChecksum(header, done.data(), done.size()), TcpSegmenter::Result::Ok);
    EXPECT_EQ(readBe16(&done[26]), expected);

    // Without the flag nothing changes; a place outside the packet is refused.
    header.flags = 0;
    std::vector<uint8_t> untouched = packet;
    EXPECT_EQ(TcpSegmenter::finishChecksum(header, untouched.data(), untouched.size()), TcpSegmenter::Result::Ok);
    EXPECT_EQ(untouched, packet);
    header.flags = VnetHeader::kNeedsChecksum;
    // The field would start at 20 + 15 = 35 and end at 37, one byte past the 36-byte packet.
    header.csumOffset = 15;
    EXPECT_EQ(TcpSegmenter::finishChecksum(header, untouched.data(), untouched.size()),
              TcpSegmenter::Result::Malformed);
}
