// VnetHeader: the virtio network header that the TUN device puts before
// every packet read and expects before every packet written when opened
// with IFF_VNET_HDR (its 10-byte legacy form, fields in the machine's order).
// It carries the offloads: a checksum left to the reader and a request to
// cut a large TCP segment into packets of gsoSize payload bytes.
#pragma once

#include <cstdint>

struct VnetHeader {
    // flags
    static constexpr uint8_t kNeedsChecksum = 1;  // the sum from csumStart on goes to csumStart + csumOffset
    static constexpr uint8_t kDataValid = 2;
    // gsoType
    static constexpr uint8_t kGsoNone = 0;
    static constexpr uint8_t kGsoTcpV4 = 1;
    static constexpr uint8_t kGsoUdp = 3;
    static constexpr uint8_t kGsoTcpV6 = 4;
    static constexpr uint8_t kGsoEcn = 0x80;  // with a TCP kind: ECN in use

    uint8_t flags = 0;
    uint8_t gsoType = kGsoNone;
    uint16_t hdrLen = 0;  // IP and TCP headers
    uint16_t gsoSize = 0;
    uint16_t csumStart = 0;
    uint16_t csumOffset = 0;
};
static_assert(sizeof(VnetHeader) == 10, "the device reads and writes exactly 10 header bytes");
