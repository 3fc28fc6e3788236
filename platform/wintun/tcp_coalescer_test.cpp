#include "tcp_coalescer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tcp_segmenter.h"
#include "tun_test_support.h"

namespace {

// Segments of one flow as a sender puts them out one after the other.
std::vector<std::vector<uint8_t>> run(const std::vector<size_t>& sizes, uint8_t lastFlags = kAck) {
    std::vector<std::vector<uint8_t>> out;
    tun_test::TcpSegmentSpec spec;
    for (size_t i = 0; i < sizes.size(); ++i) {
        spec.payload = tun_test::patternBytes(sizes[i], static_cast<uint32_t>(i));
        spec.flags = i + 1 == sizes.size() ? lastFlags : kAck;
        out.push_back(tun_test::tcpSegment(spec));
        spec.seq += static_cast<uint32_t>(sizes[i]);
        spec.id += 1;
    }
    return out;
}

// What one group's write hands the device, without the virtio header.
std::vector<uint8_t> written(TcpCoalescer& c, size_t group, VnetHeader& header) {
    iovec iov[TcpCoalescer::kMaxIovecs];
    size_t n = c.prepare(group, header, iov);
    std::vector<uint8_t> bytes;
    for (size_t i = 1; i < n; ++i) {
        const uint8_t* p = static_cast<const uint8_t*>(iov[i].iov_base);
        bytes.insert(bytes.end(), p, p + iov[i].iov_len);
    }
    return bytes;
}

}  // namespace

TEST(TcpCoalescerTest, SegmentsOfAFlowGoDownAsOneAndCutBackTheSame) {
    auto segments = run({1448, 1448, 1448, 1448, 700}, kAck | kPsh);
    auto packets = segments;  // the coalescer rewrites the first one's headers
    TcpCoalescer c;
    for (auto& p : packets) {
        // (The session's senders sum the checksum: it holds for each.)
        ASSERT_EQ(TcpCoalescer::verify(p.data(), p.size()), TcpCoalescer::Checksum::Holds);
        c.add(p.data(), p.size());
    }
    ASSERT_EQ(c.groupCount(), 1u);
    EXPECT_EQ(c.segmentCount(0), 5u);
    VnetHeader header;
    std::vector<uint8_t> large = written(c, 0, header);
    EXPECT_EQ(header.flags, VnetHeader::kNeedsChecksum);
    EXPECT_EQ(header.gsoType, VnetHeader::kGsoTcpV4);
    EXPECT_EQ(header.gsoSize, 1448);
    EXPECT_EQ(header.hdrLen, kHeaders);
    EXPECT_EQ(header.csumStart, 20);
    EXPECT_EQ(header.csumOffset, 16);
    ASSERT_EQ(large.size(), kHeaders + 4 * 1448 + 700);
    EXPECT_EQ(readBe16(&large[2]), large.size());
    EXPECT_EQ(tun_test::checksum(large.data(), 20), 0) << "IP header checksum";
    EXPECT_TRUE((large[33] & kPsh) != 0) << "the last segment's push";
    // The checksum left to the kernel: the pseudo header's sum (with this length).
    const uint8_t pseudo[12] = {
        10, 1, 0, 1, 10, 2, 0, 2, 0, 6, uint8_t((large.size() - 20) >> 8), uint8_t(large.size() - 20)};
    EXPECT_EQ(readBe16(&large[36]), static_cast<uint16_t>(~tun_test::checksum(pseudo, sizeof pseudo)));

    // Where the kernel cuts it again (as on a link of the original MTU), the
    // very segments come out.
    TcpSegmenter::Plan plan;
    ASSERT_EQ(TcpSegmenter::plan(header, large.data(), large.size(), plan), TcpSegmenter::Result::Ok);
    ASSERT_EQ(plan.count, segments.size());
    for (size_t i = 0; i < plan.count; ++i) {
        std::vector<uint8_t> again(TcpSegmenter::segmentSize(plan, i));
        TcpSegmenter::writeSegment(plan, large.data(), i, again.data());
        EXPECT_EQ(again, segments[i]) << "segment " << i;
    }
}

TEST(TcpCoalescerTest, WhatMustNotJoinGoesDownAlone) {
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;  // made to the second of two segments
        bool first = false;                                 // made to the first instead
    };
    auto refreshIp = [](std::vector<uint8_t>& p) {
        p[10] = p[11] = 0;
        uint16_t sum = tun_test::checksum(p.data(), 20);
        p[10] = uint8_t(sum >> 8);
        p[11] = uint8_t(sum);
    };
    auto refreshTcp = [](std::vector<uint8_t>& p) {
        uint16_t sum = tun_test::tcpChecksum(p.data(), p.size());
        p[36] = uint8_t(sum >> 8);
        p[37] = uint8_t(sum);
    };
    auto both = [=](std::vector<uint8_t>& p) {
        refreshIp(p);
        refreshTcp(p);
    };
    const Case cases[] = {
        {"another port", [&](auto& p) { p[21] ^= 1, both(p); }},
        {"a gap in the sequence", [&](auto& p) { p[27] ^= 4, both(p); }},
        {"an IP id out of step", [&](auto& p) { p[5] ^= 2, both(p); }},
        {"another timestamp", [&](auto& p) { p[47] ^= 1, both(p); }},
        {"another acknowledgement", [&](auto& p) { p[31] ^= 1, both(p); }},
        {"another window", [&](auto& p) { p[35] ^= 1, both(p); }},
        {"another TTL", [&](auto& p) { p[8] = 63, both(p); }},
        {"another type of service", [&](auto& p) { p[1] = 0x10, both(p); }},
        {"a FIN", [&](auto& p) { p[33] |= kFin, both(p); }},
        {"a SYN", [&](auto& p) { p[33] = kSyn, both(p); }},
        {"more fragments", [&](auto& p) { p[6] |= 0x20, both(p); }},
        {"a bad TCP checksum", [&](auto& p) { p[37] ^= 1; }},
        {"a bad TCP checksum on the first", [&](auto& p) { p[37] ^= 1; }, true},
        {"a bad IP checksum", [&](auto& p) { p[11] ^= 1; }},
        {"bytes behind the IP length", [&](auto& p) { p.push_back(0); }},
        {"longer than the first", [&](auto& p) { p.push_back(0), p[3] += 1, both(p); }},
    };
    // Each also with the checksums' verdicts given, as the session's senders sum them.
    for (const Case& c : cases) {
        for (const bool given : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (given ? ", verdicts given" : ""));
            auto packets = run({1000, 1000});
            c.change(packets[c.first ? 0 : 1]);
            TcpCoalescer coalescer;
            for (auto& p : packets) {
                coalescer.add(p.data(), p.size(),
                              given && TcpCoalescer::isCandidate(p.data(), p.size())
                                  ? TcpCoalescer::verify(p.data(), p.size())
                                  : TcpCoalescer::Checksum::Unknown);
            }
            ASSERT_EQ(coalescer.groupCount(), 2u);
            // Alone means unchanged, with a cleared header.
            for (size_t g = 0; g < 2; ++g) {
                VnetHeader header;
                header.gsoType = 0xFF;
                auto original = packets[g];
                EXPECT_EQ(written(coalescer, g, header), original);
                EXPECT_EQ(header.gsoType, VnetHeader::kGsoNone);
                EXPECT_EQ(header.flags, 0);
            }
        }
    }
}

TEST(TcpCoalescerTest, GroupsEndWhereTheFlowSaysSo) {
    struct Case {
        const char* what;
        std::vector<size_t> sizes;
        uint8_t lastFlags;
        std::vector<size_t> groups;  // segments per group, in order
    };
    const Case cases[] = {
        {"a short segment ends a group", {1000, 500, 1000}, kAck, {2, 1}},
        {"a push ends a group", {1000, 1000}, kAck | kPsh, {2}},
        {"a FIN goes after its data", {1000, 1000, 1000}, kAck | kFin, {2, 1}},
        {"at most 64 segments", std::vector<size_t>(65, 100), kAck, {64, 1}},
        {"at most 64 KiB", std::vector<size_t>(50, 1448), kAck, {45, 5}},
        {"two that fill 64 KiB", {32741, 32741}, kAck, {2}},
        // No room for a second of its size: it goes alone, tail or not.
        {"one past half of 64 KiB", {32742, 100}, kAck, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto packets = run(c.sizes, c.lastFlags);
        TcpCoalescer coalescer;
        for (auto& p : packets) {
            coalescer.add(p.data(), p.size());
        }
        std::vector<size_t> groups;
        for (size_t g = 0; g < coalescer.groupCount(); ++g) {
            groups.push_back(coalescer.segmentCount(g));
        }
        EXPECT_EQ(groups, c.groups);
    }
}

TEST(TcpCoalescerTest, InterleavedFlowsKeepTheirOwnOrder) {
    // Segments of two flows in turn, and a pure ACK of the first flow
    // between its segments (the one after it would join otherwise).
    auto a = run({1000, 1000, 1000});
    tun_test::TcpSegmentSpec spec;
    spec.sourcePort = 5001;
    std::vector<std::vector<uint8_t>> b;
    for (int i = 0; i < 2; ++i) {
        spec.payload = tun_test::patternBytes(1000, 9);
        b.push_back(tun_test::tcpSegment(spec));
        spec.seq += 1000;
        spec.id += 1;
    }
    tun_test::TcpSegmentSpec ack;
    ack.seq = 1000 + 2000;
    ack.id = 0x100 + 2;
    std::vector<uint8_t> pureAck = tun_test::tcpSegment(ack);
    std::vector<std::vector<uint8_t>*> order = {&a[0], &b[0], &a[1], &b[1], &pureAck, &a[2]};
    TcpCoalescer c;
    for (auto* p : order) {
        c.add(p->data(), p->size());
    }
    // A's first two, B's two, the ACK, then A's segment after it.
    ASSERT_EQ(c.groupCount(), 4u);
    EXPECT_EQ(c.segmentCount(0), 2u);
    EXPECT_EQ(c.segmentCount(1), 2u);
    EXPECT_EQ(c.segmentCount(2), 1u);
    EXPECT_EQ(c.segmentCount(3), 1u);
    VnetHeader header;
    EXPECT_EQ(readBe16(&written(c, 1, header)[20]), 5001);
    EXPECT_EQ(written(c, 2, header), pureAck);
}
