/*
 * Changes links and IPv4 addresses over a route-netlink socket. The constructor opens and binds
 * the socket or keeps the errno, which request then returns for every attempt. Each setter builds
 * its message in a zeroed buffer on the stack, where appended attributes advance nlmsg_len, and
 * hands it to request, which numbers it, sends it and blocks until the matching answer or an error
 * such as the time-out. The socket and the sequence counter are shared without a lock, so calls on
 * one object must not overlap.
 */
#include "rt_netlink.h"

#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Room for a request header and a few small attributes.
constexpr size_t kRequestBytes = 512;

// The message grows in place from header through info into attributes, so the members must stay in
// this order. The capacity passed to appendAttribute is the size of the whole struct, not of
// attributes alone.
struct LinkRequest {
    nlmsghdr header;
    ifinfomsg info;
    char attributes[kRequestBytes];
};

struct AddressRequest {
    nlmsghdr header;
    ifaddrmsg info;
    char attributes[kRequestBytes];
};

// Appends one attribute at the end of the message; returns it (for nesting)
// or null when it does not fit.
rtattr* appendAttribute(nlmsghdr* header, size_t capacity, uint16_t type, const void* data, size_t length) {
    // rta_len holds the unpadded length while nlmsg_len advances by the padded one: a 1-byte value
    // has rta_len 5 but takes 8 bytes. On failure the message is left as it was.
    size_t attributeLength = RTA_LENGTH(length);
    if (NLMSG_ALIGN(header->nlmsg_len) + RTA_ALIGN(attributeLength) > capacity) {
        return nullptr;
    }
    auto* attribute = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(header) + NLMSG_ALIGN(header->nlmsg_len));
    attribute->rta_type = type;
    attribute->rta_len = static_cast<unsigned short>(attributeLength);
    if (length != 0) {
        std::memcpy(RTA_DATA(attribute), data, length);
    }
    header->nlmsg_len = static_cast<uint32_t>(NLMSG_ALIGN(header->nlmsg_len) + RTA_ALIGN(attributeLength));
    return attribute;
}

// Closes a nested attribute opened by appendAttribute with no data.
void endNest(nlmsghdr* header, rtattr* nest) {
    // Measures from the nest to the current end of the message, so call it once everything inside
    // has been appended and before anything that belongs outside.
    nest->rta_len = static_cast<unsigned short>(reinterpret_cast<char*>(header) + header->nlmsg_len -
                                                reinterpret_cast<char*>(nest));
}

void initLinkRequest(LinkRequest& request, int ifindex) {
    std::memset(&request, 0, sizeof(request));
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    request.header.nlmsg_type = RTM_NEWLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
    request.info.ifi_family = AF_UNSPEC;
    request.info.ifi_index = ifindex;
}

// NLMSG_OK with its comparison of the message's unsigned length and the
// signed count of bytes left spelled out.
bool MessageFits(const nlmsghdr* message, int remaining) {
    // remaining is tested first and as a signed value, because NLMSG_NEXT subtracts the aligned
    // length and can take it below zero: a last message of 17 bytes leaves 17 - 20 = -3. Refusing
    // lengths shorter than a header also keeps the walk from standing still on a length of 0.
    return remaining >= static_cast<int>(sizeof(nlmsghdr)) && message->nlmsg_len >= sizeof(nlmsghdr) &&
           message->nlmsg_len <= static_cast<unsigned>(remaining);
}

}  // namespace

RtNetlink::RtNetlink() {
    fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        openError = errno;
        return;
    }
    // The kernel acks at once; the time-out only guards against a lost ack.
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        // errno is saved before close, which may overwrite it. Setting fd to -1 then keeps the
        // destructor from closing it again and makes request return openError.
        openError = errno;
        ::close(fd);
        fd = -1;
    }
}

RtNetlink::~RtNetlink() {
    if (fd >= 0) {
        ::close(fd);
    }
}

int RtNetlink::setLinkUp(int ifindex, bool up) {
    LinkRequest request;
    initLinkRequest(request, ifindex);
    // ifi_change is the mask of flags to alter, so the interface's other flags keep their values.
    request.info.ifi_change = IFF_UP;
    request.info.ifi_flags = up ? IFF_UP : 0;
    return this->request(&request, request.header.nlmsg_len);
}

int RtNetlink::setMtu(int ifindex, uint32_t mtu) {
    LinkRequest request;
    initLinkRequest(request, ifindex);
    if (appendAttribute(&request.header, sizeof(request), IFLA_MTU, &mtu, sizeof(mtu)) == nullptr) {
        return EMSGSIZE;
    }
    return this->request(&request, request.header.nlmsg_len);
}

int RtNetlink::setAlias(int ifindex, const std::string& alias) {
    LinkRequest request;
    initLinkRequest(request, ifindex);
    if (alias.size() > kMaxAliasLength ||
        appendAttribute(&request.header, sizeof(request), IFLA_IFALIAS, alias.c_str(), alias.size() + 1) == nullptr) {
        return EINVAL;
    }
    return this->request(&request, request.header.nlmsg_len);
}

int RtNetlink::disableIpv6AddressGeneration(int ifindex) {
    LinkRequest request;
    initLinkRequest(request, ifindex);
    // Neither nest is closed yet, so each append at the message's end lands inside the one before:
    // the address family as an attribute type within IFLA_AF_SPEC, and the mode within that.
    rtattr* spec = appendAttribute(&request.header, sizeof(request), IFLA_AF_SPEC, nullptr, 0);
    rtattr* inet6 = appendAttribute(&request.header, sizeof(request), AF_INET6, nullptr, 0);
    uint8_t mode = IN6_ADDR_GEN_MODE_NONE;
    if (spec == nullptr || inet6 == nullptr ||
        appendAttribute(&request.header, sizeof(request), IFLA_INET6_ADDR_GEN_MODE, &mode, sizeof(mode)) == nullptr) {
        return EMSGSIZE;
    }
    // Both nests end where the message ends: inet6 covers its 4-byte header and the padded 8 bytes
    // of the mode, 12 in all, and spec covers 16.
    endNest(&request.header, inet6);
    endNest(&request.header, spec);
    int error = this->request(&request, request.header.nlmsg_len);
    // A kernel without IPv6 generates no addresses in the first place.
    return (error == EAFNOSUPPORT || error == EOPNOTSUPP) ? 0 : error;
}

int RtNetlink::addIpv4Address(int ifindex, uint32_t address, uint8_t prefixLength) {
    if (prefixLength > 32) {
        return EINVAL;
    }
    AddressRequest request;
    std::memset(&request, 0, sizeof(request));
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    request.header.nlmsg_type = RTM_NEWADDR;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL;
    request.info.ifa_family = AF_INET;
    request.info.ifa_prefixlen = prefixLength;
    request.info.ifa_scope = RT_SCOPE_UNIVERSE;
    request.info.ifa_index = static_cast<uint32_t>(ifindex);
    // IFA_LOCAL is the interface's own address, and IFA_ADDRESS would name the peer on a
    // point-to-point link; giving both the same value sets no separate peer.
    if (appendAttribute(&request.header, sizeof(request), IFA_LOCAL, &address, sizeof(address)) == nullptr ||
        appendAttribute(&request.header, sizeof(request), IFA_ADDRESS, &address, sizeof(address)) == nullptr) {
        return EMSGSIZE;
    }
    return this->request(&request, request.header.nlmsg_len);
}

int RtNetlink::request(void* buffer, uint32_t length) {
    if (fd < 0) {
        return openError;
    }
    auto* header = static_cast<nlmsghdr*>(buffer);
    // A fresh number for each request lets a late ack of an earlier, timed-out one be told apart
    // and skipped.
    header->nlmsg_seq = ++sequence;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
        sent = ::sendto(fd, buffer, length, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof(kernel));
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) {
        return errno;
    }
    // The kernel answers every request that carries NLM_F_ACK with one error
    // message (error 0 is the ack); skip anything that is not ours.
    alignas(nlmsghdr) char reply[8192];
    for (;;) {
        ssize_t received = ::recv(fd, reply, sizeof(reply), 0);
        if (received < 0) {
            if (errno == EINTR) {
                continue;
            }
            // This includes the receive time-out (EAGAIN), after which the request may still have
            // taken effect: only its answer is missing.
            return errno;
        }
        auto remaining = static_cast<int>(received);
        for (auto* answer = reinterpret_cast<nlmsghdr*>(reply); MessageFits(answer, remaining);
             answer = NLMSG_NEXT(answer, remaining)) {
            // This continue moves to the next message of the same datagram; once those run out,
            // the outer loop receives again.
            if (answer->nlmsg_seq != header->nlmsg_seq || answer->nlmsg_type != NLMSG_ERROR) {
                continue;
            }
            if (answer->nlmsg_len < NLMSG_LENGTH(sizeof(nlmsgerr))) {
                return EPROTO;
            }
            auto* error = static_cast<nlmsgerr*>(NLMSG_DATA(answer));
            // The kernel reports a negated errno, so -17 comes back as 17 (EEXIST) and an ack's 0
            // stays 0.
            return -error->error;
        }
    }
}
