// TcpSegmenter: what the TUN device hands over with its offloads on, made
// into plain packets. A large IPv4 TCP packet with a segmentation request in
// its virtio header is split into the packets it stands for (at most the
// requested segment size of payload each, with their own lengths, IP ids,
// sequence numbers, flags and checksums), and a single packet whose transport
// checksum the kernel left to us is finished. Pure functions; any thread.
#pragma once

#include "vnet_header.h"

#include <cstddef>
#include <cstdint>

class TcpSegmenter {
public:
    enum class Result {
        Ok,
        Malformed,    // headers and lengths do not agree
        Unsupported,  // a segmentation kind other than IPv4 TCP
    };

    // How one large packet splits.
    struct Plan {
        size_t headerLength = 0;  // IPv4 and TCP headers, copied into every segment
        size_t segmentPayload = 0;
        size_t payload = 0;  // all payload bytes
        size_t count = 0;    // segments
        size_t totalBytes = 0;
    };

    // True when the header asks for segmentation (else the packet is whole).
    static bool needsSegmentation(const VnetHeader& header);
    static Result plan(const VnetHeader& header, const uint8_t* packet, size_t length, Plan& out);
    static size_t segmentSize(const Plan& plan, size_t index);
    // Writes segment index (segmentSize bytes) to out.
    static void writeSegment(const Plan& plan, const uint8_t* packet, size_t index, uint8_t* out);

    // Finishes the checksum the header marks as left to us (no change when
    // none is); Malformed when its place lies outside the packet.
    static Result finishChecksum(const VnetHeader& header, uint8_t* packet, size_t length);
};
