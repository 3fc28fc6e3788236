#include "tcp_segmenter.h"

#include <cstring>

#include "inet_checksum.h"
#include "packet_fields.h"

using F = PacketFields;

bool TcpSegmenter::needsSegmentation(const VnetHeader& header) {
    return (header.gsoType & ~VnetHeader::kGsoEcn) != VnetHeader::kGsoNone;
}

TcpSegmenter::Result TcpSegmenter::plan(const VnetHeader& header, const uint8_t* packet, size_t length, Plan& out) {
    if ((header.gsoType & ~VnetHeader::kGsoEcn) != VnetHeader::kGsoTcpV4) {
        return Result::Unsupported;
    }
    if (length < F::kIpv4MinHeader + F::kTcpMinHeader || (packet[0] >> 4) != 4 || packet[9] != F::kProtocolTcp) {
        return Result::Malformed;
    }
    const size_t ipHeader = (packet[0] & 0x0Fu) * 4u;
    if (ipHeader < F::kIpv4MinHeader || length < ipHeader + F::kTcpMinHeader) {
        return Result::Malformed;
    }
    const size_t tcpHeader = (packet[ipHeader + 12] >> 4) * 4u;
    // The IP length may be the whole packet's or (above 64 KiB) unset; the
    // bytes read are what there is.
    if (tcpHeader < F::kTcpMinHeader || length < ipHeader + tcpHeader || header.gsoSize == 0) {
        return Result::Malformed;
    }
    out.headerLength = ipHeader + tcpHeader;
    out.payload = length - out.headerLength;
    out.segmentPayload = header.gsoSize;
    out.count = out.payload == 0 ? 1 : (out.payload + out.segmentPayload - 1) / out.segmentPayload;
    out.totalBytes = out.payload + out.count * out.headerLength;
    return Result::Ok;
}

size_t TcpSegmenter::segmentSize(const Plan& plan, size_t index) {
    const size_t offset = index * plan.segmentPayload;
    const size_t payload = plan.payload - offset < plan.segmentPayload ? plan.payload - offset : plan.segmentPayload;
    return plan.headerLength + payload;
}

void TcpSegmenter::writeSegment(const Plan& plan, const uint8_t* packet, size_t index, uint8_t* out) {
    const size_t size = segmentSize(plan, index);
    const size_t payload = size - plan.headerLength;
    const size_t ipHeader = (packet[0] & 0x0Fu) * 4u;
    std::memcpy(out, packet, plan.headerLength);
    // The payload is summed as it is copied (its offset, the header length,
    // is a multiple of 4, so the two sums join).
    const uint64_t payloadSum = InetChecksum::copyAndAdd(
        0, out + plan.headerLength, packet + plan.headerLength + index * plan.segmentPayload, payload);

    F::setBe16(out + 2, static_cast<uint16_t>(size));
    F::setBe16(out + 4, static_cast<uint16_t>(F::be16(packet + 4) + index));
    InetChecksum::setIpv4HeaderChecksum(out);

    uint8_t* tcp = out + ipHeader;
    F::setBe32(tcp + 4, F::be32(packet + ipHeader + 4) + static_cast<uint32_t>(index * plan.segmentPayload));
    // As one sender would have sent them: congestion-window-reduced on the
    // first, push and fin on the last only.
    if (index != 0) {
        tcp[13] &= static_cast<uint8_t>(~F::kTcpCwr);
    }
    if (index + 1 != plan.count) {
        tcp[13] &= static_cast<uint8_t>(~(F::kTcpFin | F::kTcpPsh));
    }
    const uint16_t tcpLength = static_cast<uint16_t>(size - ipHeader);
    tcp[16] = tcp[17] = 0;
    uint64_t sum = InetChecksum::pseudoHeader(out, F::kProtocolTcp, tcpLength);
    sum = InetChecksum::add(sum, tcp, plan.headerLength - ipHeader) + payloadSum;
    InetChecksum::store(tcp + 16, static_cast<uint16_t>(~InetChecksum::fold(sum)));
}

TcpSegmenter::Result TcpSegmenter::finishChecksum(const VnetHeader& header, uint8_t* packet, size_t length) {
    if ((header.flags & VnetHeader::kNeedsChecksum) == 0) {
        return Result::Ok;
    }
    const size_t start = header.csumStart;
    const size_t field = start + header.csumOffset;
    if (start >= length || field + 2 > length) {
        return Result::Malformed;
    }
    // The field holds the pseudo header's sum; the sum from start on, with
    // it, is the checksum. A result of 0 goes out as 0xFFFF, which reads the
    // same and to UDP does not mean "no checksum".
    uint16_t result = static_cast<uint16_t>(~InetChecksum::fold(InetChecksum::add(0, packet + start, length - start)));
    InetChecksum::store(packet + field, result == 0 ? 0xFFFF : result);
    return Result::Ok;
}
