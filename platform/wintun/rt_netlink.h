// RtNetlink: one route-netlink request at a time on the interfaces of the
// calling thread's network namespace (the socket is made per object, so make
// the object in the namespace it is to act on). Results are 0 or an errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class RtNetlink {
public:
    RtNetlink();
    ~RtNetlink();
    RtNetlink(const RtNetlink&) = delete;
    RtNetlink& operator=(const RtNetlink&) = delete;

    // 0 when the socket could be made, else its errno.
    int status() const { return openError; }

    int setLinkUp(int ifindex, bool up);
    int setMtu(int ifindex, uint32_t mtu);
    // Longest interface alias the kernel keeps, in bytes.
    static constexpr size_t kMaxAliasLength = 255;
    int setAlias(int ifindex, const std::string& alias);
    // Stops the kernel from giving the interface IPv6 addresses (and so from
    // sending its own IPv6 packets through it). No IPv6 in the kernel: 0.
    int disableIpv6AddressGeneration(int ifindex);
    // address: IPv4 in network byte order; EEXIST when it is already there.
    int addIpv4Address(int ifindex, uint32_t address, uint8_t prefixLength);

private:
    // Sends one request built in buffer (length bytes) and waits for its ack.
    int request(void* buffer, uint32_t length);

    int fd = -1;
    int openError = 0;
    uint32_t sequence = 0;
};
