// TcpCoalescer: a run of outgoing IPv4 packets for the TUN device, grouped so
// that consecutive TCP segments of one flow go down in one write, as one
// large packet with a segmentation request in its virtio header; the kernel
// then handles them as one and, where they leave on another link, cuts them
// again into the very segments they were. Packets that do not qualify, and
// segments whose checksums fail (so that the kernel still drops them), go
// down alone and unchanged. Order within a flow is kept. The packets must
// stay in place until the last group is written; preparing a group rewrites
// the headers of its first packet. One thread at a time.
#pragma once

#include <sys/uio.h>
#include "vnet_header.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class TcpCoalescer {
public:
    // Most segments in one group.
    static constexpr size_t kMaxSegments = 64;
    // Most iovec entries a group needs: the virtio header and one per segment.
    static constexpr size_t kMaxIovecs = kMaxSegments + 1;

    // True when a packet could join a group (IPv4 TCP carrying payload, and
    // room in one IPv4 packet for a second segment of its size); cheap, looks
    // only at the headers.
    static bool isCandidate(const uint8_t* packet, size_t length);

    // Whether a candidate's TCP checksum holds, when known.
    enum class Checksum { Unknown, Holds, Fails };
    // Sums a candidate's TCP checksum (cheapest while its bytes are still
    // in the cache of the thread that wrote them).
    static Checksum verify(const uint8_t* packet, size_t length);

    // Starts a new run.
    void clear();
    // The next packet of the run, with its checksum's verdict when known.
    void add(uint8_t* packet, size_t length, Checksum checksum = Checksum::Unknown);
    // Groups of the run so far, in the order they are to be written.
    size_t groupCount() const { return groups.size(); }
    size_t segmentCount(size_t group) const { return groups[group].count; }
    // The write for a group: header (cleared for a single packet, otherwise a
    // TCPv4 segmentation request) and iov[0..n) with iov[0] on the header;
    // returns n.
    size_t prepare(size_t group, VnetHeader& header, iovec* iov);

private:
    struct Entry {
        uint8_t* bytes;
        size_t length;
        size_t headerLength;  // IPv4 and TCP headers
        uint32_t seq;
        int next;           // next member of the same group, -1 at the end
        Checksum checksum;  // of the TCP segment, summed when first needed
    };
    struct Group {
        int first;
        int last;
        size_t count;
        size_t payload;  // bytes of payload of all members
        bool open;       // later segments may still join
    };

    // Whether an entry's headers allow it to join another of its flow.
    static bool qualifies(const uint8_t* packet, size_t length, size_t& headerLength);
    static bool checksumHolds(Entry& entry);
    bool sameFlow(const Entry& a, const Entry& b) const;
    bool canJoin(const Group& group, const Entry& entry) const;

    std::vector<Entry> entries;
    std::vector<Group> groups;
};
