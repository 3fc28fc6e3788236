#include "inet_checksum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tun_test_support.h"

namespace {

// The folded sum's bytes as they lie in memory (network order).
std::vector<uint8_t> bytesOf(uint16_t raw) {
    std::vector<uint8_t> out(2);
    InetChecksum::store(out.data(), raw);
    return out;
}

}  // namespace

TEST(InetChecksumTest, KnownSums) {
    // RFC 1071's example: the words 0001 f203 f4f5 f6f7 sum to ddf2.
    const uint8_t words[] = {0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    EXPECT_EQ(bytesOf(InetChecksum::fold(InetChecksum::add(0, words, sizeof words))),
              (std::vector<uint8_t>{0xdd, 0xf2}));

    // A textbook IPv4 header whose checksum is b861.
    uint8_t header[] = {0x45, 0x00, 0x00, 0x73, 0x00, 0x00, 0x40, 0x00, 0x40, 0x11,
                        0x00, 0x00, 0xc0, 0xa8, 0x00, 0x01, 0xc0, 0xa8, 0x00, 0xc7};
    InetChecksum::setIpv4HeaderChecksum(header);
    EXPECT_EQ(header[10], 0xb8);
    EXPECT_EQ(header[11], 0x61);
    EXPECT_TRUE(InetChecksum::ipv4HeaderValid(header));
    header[8] = 0x3f;  // the TTL as a router lowered it, the checksum not
    EXPECT_FALSE(InetChecksum::ipv4HeaderValid(header));
}

TEST(InetChecksumTest, AnyLengthAndAnySplitAtEvenOffsets) {
    // Short pieces, and the lengths of packets (whole blocks of the vector
    // loop and what is left over).
    for (size_t length = 0; length < 1600; length += length < 200 ? 7 : 61) {
        std::vector<uint8_t> data = tun_test::patternBytes(length, static_cast<uint32_t>(length));
        const uint16_t expected = tun_test::checksum(data.data(), data.size());
        const uint16_t whole = static_cast<uint16_t>(~InetChecksum::fold(InetChecksum::add(0, data.data(), length)));
        EXPECT_EQ(bytesOf(whole), (std::vector<uint8_t>{uint8_t(expected >> 8), uint8_t(expected)})) << length;
        for (size_t cut = 0; cut <= length; cut += 2) {
            uint64_t sum = InetChecksum::add(0, data.data(), cut);
            sum = InetChecksum::add(sum, data.data() + cut, length - cut);
            ASSERT_EQ(static_cast<uint16_t>(~InetChecksum::fold(sum)), whole) << length << " cut at " << cut;
        }
    }
}

TEST(InetChecksumTest, CopyingSumsTheSameAndCopiesEveryByte) {
    for (size_t length :
         {size_t(0), size_t(1), size_t(63), size_t(64), size_t(65), size_t(1448), size_t(1449), size_t(65535)}) {
        std::vector<uint8_t> data = tun_test::patternBytes(length, static_cast<uint32_t>(length) + 3);
        // Offsets of source and target that are not aligned.
        std::vector<uint8_t> from(length + 3), to(length + 5, 0xEE);
        std::copy(data.begin(), data.end(), from.begin() + 3);
        const uint64_t seed = 0x1234;
        const uint64_t copied = InetChecksum::copyAndAdd(seed, to.data() + 5, from.data() + 3, length);
        EXPECT_EQ(InetChecksum::fold(copied), InetChecksum::fold(InetChecksum::add(seed, data.data(), length)))
            << length;
        EXPECT_TRUE(std::equal(data.begin(), data.end(), to.begin() + 5)) << length;
        EXPECT_TRUE(std::all_of(to.begin(), to.begin() + 5, [](uint8_t b) { return b == 0xEE; })) << length;
    }
}

TEST(InetChecksumTest, LongRunsOfTheLargestWordsLoseNoCarry) {
    // All ones: every word 0xFFFF, the most a sum takes per word, over more
    // than a stretch of the vector loop's lanes.
    std::vector<uint8_t> ones((2u << 20) + 6, 0xFF);
    const uint64_t whole = InetChecksum::add(0, ones.data(), ones.size());
    uint64_t pieces = 0;
    for (size_t at = 0; at < ones.size(); at += 4096) {
        pieces = InetChecksum::add(pieces, ones.data() + at, std::min<size_t>(4096, ones.size() - at));
    }
    EXPECT_EQ(whole, pieces);
    EXPECT_EQ(InetChecksum::fold(whole), 0xFFFF);
}
