#include "tcp_coalescer.h"

#include <cstring>

#include "inet_checksum.h"
#include "packet_fields.h"

namespace {

using F = PacketFields;
// Only option-less IPv4 headers are joined.
constexpr size_t kIpv4Header = F::kIpv4MinHeader;
// Groups still open at once; more flows close the oldest.
constexpr size_t kOpenGroups = 8;

}  // namespace

bool TcpCoalescer::isCandidate(const uint8_t* packet, size_t length) {
    if (length < kIpv4Header + F::kTcpMinHeader || packet[0] != 0x45 || packet[9] != F::kProtocolTcp) {
        return false;
    }
    const size_t headerLength = kIpv4Header + (packet[kIpv4Header + 12] >> 4) * 4u;
    // A second segment of its size must still fit one IPv4 packet; one that
    // leaves no room for it (at an adapter MTU near 64 KiB, every full one)
    // could gain at most a shorter tail, not worth a pass through the writer.
    return length > headerLength && 2 * length - headerLength <= F::kMaxIpv4Length;
}

bool TcpCoalescer::qualifies(const uint8_t* packet, size_t length, size_t& headerLength) {
    if (!isCandidate(packet, length) || F::be16(packet + 2) != length) {
        return false;
    }
    // Not a fragment: more-fragments clear, offset 0 (don't-fragment may be set).
    if ((F::be16(packet + 6) & 0x3FFF) != 0) {
        return false;
    }
    const uint8_t* tcp = packet + kIpv4Header;
    const size_t tcpHeader = (tcp[12] >> 4) * 4u;
    if (tcpHeader < F::kTcpMinHeader) {
        return false;
    }
    // Plain data: ACK, perhaps PSH; nothing that opens, closes or signals.
    if ((tcp[13] & ~F::kTcpPsh) != F::kTcpAck) {
        return false;
    }
    if (!InetChecksum::ipv4HeaderValid(packet)) {
        return false;
    }
    headerLength = kIpv4Header + tcpHeader;
    return true;
}

TcpCoalescer::Checksum TcpCoalescer::verify(const uint8_t* packet, size_t length) {
    const uint16_t tcpLength = static_cast<uint16_t>(length - kIpv4Header);
    const uint64_t sum = InetChecksum::pseudoHeader(packet, F::kProtocolTcp, tcpLength);
    return InetChecksum::fold(InetChecksum::add(sum, packet + kIpv4Header, tcpLength)) == 0xFFFF ? Checksum::Holds
                                                                                                 : Checksum::Fails;
}

bool TcpCoalescer::checksumHolds(Entry& entry) {
    // Summed only for a packet about to join another (unless its sender
    // summed it already): one that goes down alone is the kernel's to check.
    if (entry.checksum == Checksum::Unknown)
        entry.checksum = verify(entry.bytes, entry.length);
    return entry.checksum == Checksum::Holds;
}

void TcpCoalescer::clear() {
    entries.clear();
    groups.clear();
}

bool TcpCoalescer::sameFlow(const Entry& a, const Entry& b) const {
    // Addresses, then ports.
    return std::memcmp(a.bytes + 12, b.bytes + 12, 8) == 0 &&
           std::memcmp(a.bytes + kIpv4Header, b.bytes + kIpv4Header, 4) == 0;
}

bool TcpCoalescer::canJoin(const Group& group, const Entry& entry) const {
    const Entry& head = entries[static_cast<size_t>(group.first)];
    const Entry& last = entries[static_cast<size_t>(group.last)];
    const uint8_t* h = head.bytes;
    const uint8_t* e = entry.bytes;
    const size_t headPayload = head.length - head.headerLength;
    const size_t lastPayload = last.length - last.headerLength;
    const size_t payload = entry.length - entry.headerLength;
    if (group.count >= kMaxSegments || entry.headerLength != head.headerLength ||
        head.headerLength + group.payload + payload > F::kMaxIpv4Length) {
        return false;
    }
    // Segments of one size, only the last may be shorter; a push ends the group.
    if (lastPayload != headPayload || payload > headPayload || (last.bytes[kIpv4Header + 13] & F::kTcpPsh) != 0) {
        return false;
    }
    if (entry.seq != last.seq + static_cast<uint32_t>(lastPayload)) {
        return false;
    }
    // The kernel numbers the packets it cuts from the first one's IP id.
    if (F::be16(e + 4) != static_cast<uint16_t>(F::be16(h + 4) + group.count)) {
        return false;
    }
    // Type of service, don't-fragment and time to live as the first's.
    if (e[1] != h[1] || e[6] != h[6] || e[8] != h[8]) {
        return false;
    }
    // Acknowledgement, flags but push, window and options as the first's.
    const uint8_t* ht = h + kIpv4Header;
    const uint8_t* et = e + kIpv4Header;
    return std::memcmp(ht + 8, et + 8, 4) == 0 && (ht[13] & ~F::kTcpPsh) == (et[13] & ~F::kTcpPsh) &&
           std::memcmp(ht + 14, et + 14, 2) == 0 &&
           std::memcmp(ht + F::kTcpMinHeader, et + F::kTcpMinHeader,
                       head.headerLength - kIpv4Header - F::kTcpMinHeader) == 0;
}

void TcpCoalescer::add(uint8_t* packet, size_t length, Checksum checksum) {
    Entry entry{packet, length, 0, 0, -1, checksum};
    bool joinable = qualifies(packet, length, entry.headerLength);
    if (joinable) {
        entry.seq = F::be32(packet + kIpv4Header + 4);
    }
    const int index = static_cast<int>(entries.size());
    entries.push_back(entry);

    // Only the latest groups are open; older ones were closed as they fell
    // out of this window.
    const size_t window = groups.size() < kOpenGroups ? groups.size() : kOpenGroups;
    for (size_t k = 0; k < window; ++k) {
        Group& group = groups[groups.size() - 1 - k];
        if (!group.open) {
            continue;
        }
        const Entry& head = entries[static_cast<size_t>(group.first)];
        if (joinable) {
            if (!sameFlow(head, entries.back())) {
                continue;
            }
            if (canJoin(group, entries.back())) {
                Entry& head = entries[static_cast<size_t>(group.first)];
                if (checksumHolds(head) && checksumHolds(entries.back())) {
                    entries[static_cast<size_t>(group.last)].next = index;
                    group.last = index;
                    group.count += 1;
                    group.payload += length - entry.headerLength;
                    return;
                }
                // A segment whose checksum fails goes down alone, unchanged,
                // for the kernel to drop; the flow goes on after it.
                joinable = checksumHolds(entries.back());
            }
            // The flow goes on in a new group, after this one.
            group.open = false;
            break;
        }
        // Anything else between the same two hosts (a pure ACK, a FIN, a
        // packet with IP options) keeps its place behind their segments.
        if (length >= kIpv4Header && (packet[0] >> 4) == 4 && std::memcmp(head.bytes + 12, packet + 12, 8) == 0) {
            group.open = false;
        }
    }
    if (groups.size() >= kOpenGroups) {
        groups[groups.size() - kOpenGroups].open = false;
    }
    groups.push_back(Group{index, index, 1, joinable ? length - entry.headerLength : 0, joinable});
}

size_t TcpCoalescer::prepare(size_t index, VnetHeader& header, iovec* iov) {
    const Group& group = groups[index];
    Entry& head = entries[static_cast<size_t>(group.first)];
    header = VnetHeader{};
    iov[0] = iovec{&header, sizeof header};
    iov[1] = iovec{head.bytes, head.length};
    if (group.count == 1) {
        return 2;
    }
    uint8_t* h = head.bytes;
    uint8_t* tcp = h + kIpv4Header;
    size_t n = 2;
    bool push = false;
    for (int i = head.next; i >= 0; i = entries[static_cast<size_t>(i)].next) {
        const Entry& e = entries[static_cast<size_t>(i)];
        iov[n++] = iovec{e.bytes + e.headerLength, e.length - e.headerLength};
        push = (e.bytes[kIpv4Header + 13] & F::kTcpPsh) != 0;
    }
    const size_t total = head.headerLength + group.payload;
    F::setBe16(h + 2, static_cast<uint16_t>(total));
    InetChecksum::setIpv4HeaderChecksum(h);
    if (push) {
        tcp[13] |= F::kTcpPsh;
    }
    // A checksum left to the kernel holds the pseudo header's sum.
    const uint16_t tcpLength = static_cast<uint16_t>(total - kIpv4Header);
    InetChecksum::store(tcp + 16, InetChecksum::fold(InetChecksum::pseudoHeader(h, F::kProtocolTcp, tcpLength)));

    header.flags = VnetHeader::kNeedsChecksum;
    header.gsoType = VnetHeader::kGsoTcpV4;
    header.hdrLen = static_cast<uint16_t>(head.headerLength);
    header.gsoSize = static_cast<uint16_t>(head.length - head.headerLength);
    header.csumStart = static_cast<uint16_t>(kIpv4Header);
    header.csumOffset = 16;
    return n;
}
