// PacketFields: the IPv4 and TCP header fields that the offloads read and
// rewrite: protocol and flag values, and network-order words at any
// alignment. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

struct PacketFields {
    static constexpr uint8_t kProtocolTcp = 6;
    static constexpr size_t kIpv4MinHeader = 20;
    static constexpr size_t kTcpMinHeader = 20;
    static constexpr size_t kMaxIpv4Length = 0xFFFF;
    // TCP flags (byte 13 of the TCP header).
    static constexpr uint8_t kTcpFin = 0x01;
    static constexpr uint8_t kTcpPsh = 0x08;
    static constexpr uint8_t kTcpAck = 0x10;
    static constexpr uint8_t kTcpCwr = 0x80;

    static uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
    static uint32_t be32(const uint8_t* p) { return static_cast<uint32_t>(be16(p)) << 16 | be16(p + 2); }
    static void setBe16(uint8_t* p, uint16_t v) {
        p[0] = static_cast<uint8_t>(v >> 8);
        p[1] = static_cast<uint8_t>(v);
    }
    static void setBe32(uint8_t* p, uint32_t v) {
        setBe16(p, static_cast<uint16_t>(v >> 16));
        setBe16(p + 2, static_cast<uint16_t>(v));
    }
};
