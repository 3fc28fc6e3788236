/*
 * Sums packet bytes as 16-bit words in native byte order into a 64-bit running total, which a
 * caller carries from piece to piece and folds to 16 bits at the end. With SSE2, whole 64-byte
 * blocks go through addBlocks and the remainder through addScalar; without it, addScalar takes
 * everything. The pseudo header and IPv4 header functions rest on the same add. Nothing is kept
 * between calls, so the one rule of order is that a piece of odd length comes last.
 */
#include "inet_checksum.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The scalar sum: 32-bit halves of 64-bit words into a 64-bit sum, so no
// carry is lost before 2^32 additions, far beyond any packet. When `to` is
// given the bytes are copied there as they are summed.
uint64_t addScalar(uint64_t sum, uint8_t* to, const uint8_t* data, size_t length) {
    while (length >= 8) {
        uint64_t w;
        std::memcpy(&w, data, sizeof w);
        if (to != nullptr) {
            std::memcpy(to, &w, sizeof w);
            to += 8;
        }
        // A 32-bit half can stand for its two 16-bit words because fold adds upper bits back onto
        // lower ones: 0x00020003 folds to 5, the same as 2 + 3.
        sum += (w & 0xFFFFFFFFu) + (w >> 32);
        data += 8;
        length -= 8;
    }
    while (length >= 2) {
        uint16_t w;
        std::memcpy(&w, data, sizeof w);
        if (to != nullptr) {
            std::memcpy(to, &w, sizeof w);
            to += 2;
        }
        sum += w;
        data += 2;
        length -= 2;
    }
    if (length != 0) {
        if (to != nullptr) {
            *to = data[0];
        }
        // Padding in memory rather than by shifting keeps the byte first in its word on either
        // byte order: 0xAB loads as 0x00AB on little endian and 0xAB00 on big endian.
        const uint8_t last[2] = {data[0], 0};
        uint16_t w;
        std::memcpy(&w, last, sizeof w);
        sum += w;
    }
    return sum;
}

#if defined(__SSE2__)
// Blocks of 64 bytes: each 16-bit word widened into one of eight 32-bit
// lanes. A lane takes 4 words of a block, so 16384 blocks (1 MiB) fit
// before it could overflow; the lanes go into the 64-bit sum after each
// stretch of that many.
constexpr size_t kBlock = 64;
// The bound is tight: 16384 * 4 * 65535 = 4294901760, just below 2^32 = 4294967296. One more block
// of 0xFFFF words would wrap a lane.
constexpr size_t kBlocksPerStretch = 16384;

template <bool copy>
uint64_t addBlocks(uint64_t sum, uint8_t* to, const uint8_t* data, size_t blocks) {
    const __m128i zero = _mm_setzero_si128();
    while (blocks != 0) {
        const size_t n = blocks < kBlocksPerStretch ? blocks : kBlocksPerStretch;
        __m128i low = zero;
        __m128i high = zero;
        for (size_t i = 0; i < n; ++i) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 48));
            if constexpr (copy) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), a);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16), b);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 32), c);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 48), d);
                to += kBlock;
            }
            // Interleaving with zero widens words without sign extension. Which lane a word lands
            // in does not matter, since all eight are added together.
            low = _mm_add_epi32(low, _mm_add_epi32(_mm_unpacklo_epi16(a, zero), _mm_unpacklo_epi16(b, zero)));
            high = _mm_add_epi32(high, _mm_add_epi32(_mm_unpackhi_epi16(a, zero), _mm_unpackhi_epi16(b, zero)));
            low = _mm_add_epi32(low, _mm_add_epi32(_mm_unpacklo_epi16(c, zero), _mm_unpacklo_epi16(d, zero)));
            high = _mm_add_epi32(high, _mm_add_epi32(_mm_unpackhi_epi16(c, zero), _mm_unpackhi_epi16(d, zero)));
            data += kBlock;
        }
        uint32_t lanes[8];
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), low);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes + 4), high);
        for (uint32_t lane : lanes) {
            sum += lane;
        }
        blocks -= n;
    }
    return sum;
}
#endif

}  // namespace

uint64_t InetChecksum::add(uint64_t sum, const uint8_t* data, size_t length) {
#if defined(__SSE2__)
    const size_t blocks = length / kBlock;
    sum = addBlocks<false>(sum, nullptr, data, blocks);
    data += blocks * kBlock;
    length -= blocks * kBlock;
#endif
    return addScalar(sum, nullptr, data, length);
}

uint64_t InetChecksum::copyAndAdd(uint64_t sum, uint8_t* to, const uint8_t* data, size_t length) {
#if defined(__SSE2__)
    const size_t blocks = length / kBlock;
    sum = addBlocks<true>(sum, to, data, blocks);
    data += blocks * kBlock;
    to += blocks * kBlock;
    length -= blocks * kBlock;
#endif
    return addScalar(sum, to, data, length);
}

uint16_t InetChecksum::fold(uint64_t sum) {
    // One pass can leave a new carry, hence the loop: 0x1FFFF becomes 0x10000, then 1. Only a sum
    // of zero folds to 0.
    while ((sum >> 16) != 0) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<uint16_t>(sum);
}

uint64_t InetChecksum::pseudoHeader(const uint8_t* ipHeader, uint8_t protocol, uint16_t length) {
    const uint8_t tail[4] = {0, protocol, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    uint64_t sum = add(0, ipHeader + 12, 8);
    return add(sum, tail, sizeof tail);
}

uint16_t InetChecksum::load(const uint8_t* field) {
    uint16_t value;
    std::memcpy(&value, field, sizeof value);
    return value;
}

void InetChecksum::store(uint8_t* field, uint16_t value) { std::memcpy(field, &value, sizeof value); }

void InetChecksum::setIpv4HeaderChecksum(uint8_t* header) {
    const size_t length = (header[0] & 0x0Fu) * 4u;
    // The field lies inside the summed range, so it must be zero before add runs, or the old
    // checksum would be counted in the new one.
    header[10] = header[11] = 0;
    store(header + 10, static_cast<uint16_t>(~fold(add(0, header, length))));
}

bool InetChecksum::ipv4HeaderValid(const uint8_t* header) {
    // The stored field is the complement of the sum of the rest, and a value plus its complement
    // is 0xFFFF. The header's own length nibble sets how much is read (5 gives 20 bytes), so that
    // many must be readable.
    return fold(add(0, header, (header[0] & 0x0Fu) * 4u)) == 0xFFFF;
}
