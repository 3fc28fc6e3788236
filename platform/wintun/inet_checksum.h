// InetChecksum: the internet checksum (the ones' complement sum of 16-bit
// words) for the packet offloads. Sums are taken over the bytes as they lie
// in memory, so a folded sum is stored back as it is and reads in network
// order. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

class InetChecksum {
public:
    // Adds length bytes to a running sum. Every piece but the last must have
    // an even length (an odd last byte is padded with zero).
    static uint64_t add(uint64_t sum, const uint8_t* data, size_t length);
    // The same while copying the bytes to `to` (the two must not overlap): one
    // pass over them instead of two.
    static uint64_t copyAndAdd(uint64_t sum, uint8_t* to, const uint8_t* data, size_t length);
    // The sum folded to 16 bits, not complemented.
    static uint16_t fold(uint64_t sum);
    // The IPv4 pseudo header of a transport segment: the addresses of the IPv4
    // header at ipHeader, the protocol and the segment's length in bytes.
    static uint64_t pseudoHeader(const uint8_t* ipHeader, uint8_t protocol, uint16_t length);

    // Reads and writes a checksum field (two bytes, any alignment).
    static uint16_t load(const uint8_t* field);
    static void store(uint8_t* field, uint16_t value);

    // Writes the header checksum of the IPv4 header at header (ihl words).
    static void setIpv4HeaderChecksum(uint8_t* header);
    // True when the IPv4 header's checksum holds.
    static bool ipv4HeaderValid(const uint8_t* header);
};
