// Network byte order of the 32-bit words of RTP ancillary payloads: words in
// buffers and vectors keep the bytes in wire order, and these two turn such a
// word into its value and back. Pure functions.
#pragma once

#include <bit>
#include <cstdint>

inline uint32_t ZOKAncSwap32(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) | (value << 24);
}

// The word's value from its wire form, and the wire form of a value.
inline uint32_t ZOKAncFromNetwork(uint32_t wire) {
    return std::endian::native == std::endian::little ? ZOKAncSwap32(wire) : wire;
}
inline uint32_t ZOKAncToNetwork(uint32_t value) { return ZOKAncFromNetwork(value); }
