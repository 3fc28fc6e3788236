// Helpers for tests that run adapters as root: a network namespace of the
// test's own, entered by the calling thread, and IPv4 test packets. The
// namespace is left and deleted when the object goes, also after a failure.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

class TunTestNetns {
public:
    // Empty reason(): the namespace exists and this thread is inside it.
    explicit TunTestNetns(const std::string& tag) {
        if (::geteuid() != 0) {
            skipReason = "needs root";
            return;
        }
        struct stat info {};
        if (::stat("/dev/net/tun", &info) != 0) {
            skipReason = "needs /dev/net/tun";
            return;
        }
        static int serial = 0;
        netnsName = "zoktun-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
        if (run("ip netns add " + netnsName) != 0) {
            skipReason = "cannot create network namespace " + netnsName;
            netnsName.clear();
            return;
        }
        homeFd = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        int nsFd = ::open(("/run/netns/" + netnsName).c_str(), O_RDONLY | O_CLOEXEC);
        if (homeFd < 0 || nsFd < 0 || ::setns(nsFd, CLONE_NEWNET) != 0) {
            skipReason = "cannot enter network namespace " + netnsName;
        }
        if (nsFd >= 0) {
            ::close(nsFd);
        }
    }
    ~TunTestNetns() { leave(); }
    TunTestNetns(const TunTestNetns&) = delete;
    TunTestNetns& operator=(const TunTestNetns&) = delete;

    const std::string& reason() const { return skipReason; }
    const std::string& name() const { return netnsName; }

    // Back to the thread's own namespace, namespace deleted.
    void leave() {
        if (homeFd >= 0) {
            ::setns(homeFd, CLONE_NEWNET);
            ::close(homeFd);
            homeFd = -1;
        }
        if (!netnsName.empty()) {
            run("ip netns del " + netnsName);
            netnsName.clear();
        }
    }

    // A shell command inside the namespace; its exit status.
    int exec(const std::string& command) const { return run("ip netns exec " + netnsName + " " + command); }

    // Its standard output.
    std::string output(const std::string& command) const {
        std::string text;
        FILE* pipe = ::popen(("ip netns exec " + netnsName + " " + command + " 2>/dev/null").c_str(), "r");
        if (pipe == nullptr) {
            return text;
        }
        char buffer[512];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
            text.append(buffer, count);
        }
        ::pclose(pipe);
        return text;
    }

    static int run(const std::string& command) {
        int status = std::system((command + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string netnsName;
    std::string skipReason;
    int homeFd = -1;
};

// A ping running in the background for at most a few seconds.
class TunTestPing {
public:
    TunTestPing(const TunTestNetns& netns, const std::string& command) {
        pipe = ::popen(("ip netns exec " + netns.name() + " " + command + " >/dev/null 2>&1; echo $?").c_str(), "r");
    }
    ~TunTestPing() { wait(); }
    TunTestPing(const TunTestPing&) = delete;
    TunTestPing& operator=(const TunTestPing&) = delete;

    // The command's exit status (0: answered).
    int wait() {
        if (pipe != nullptr) {
            if (std::fscanf(pipe, "%d", &status) != 1) {
                status = -1;
            }
            ::pclose(pipe);
            pipe = nullptr;
        }
        return status;
    }

private:
    FILE* pipe = nullptr;
    int status = -1;
};

// TCP flags, and the headers of a segment: IPv4 and TCP with its timestamp option.
constexpr uint8_t kFin = 0x01, kSyn = 0x02, kPsh = 0x08, kAck = 0x10, kCwr = 0x80;
constexpr size_t kHeaders = 20 + 32;

// The big-endian 16-bit word at p.
inline uint16_t readBe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

namespace tun_test {

inline uint16_t checksum(const uint8_t* data, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 1 < length; i += 2) {
        sum += static_cast<uint32_t>(data[i] << 8 | data[i + 1]);
    }
    if (length % 2 != 0) {
        sum += static_cast<uint32_t>(data[length - 1] << 8);
    }
    while (sum >> 16) {
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    return static_cast<uint16_t>(~sum);
}

// The TCP checksum of an IPv4 TCP packet (header with options, payload),
// summed afresh from its pseudo header, with the field itself taken as 0.
inline uint16_t tcpChecksum(const uint8_t* packet, size_t length) {
    size_t ip = (packet[0] & 0x0F) * 4u;
    std::vector<uint8_t> data(12 + length - ip);
    std::copy(packet + 12, packet + 20, data.begin());
    data[9] = 6;
    data[10] = static_cast<uint8_t>((length - ip) >> 8);
    data[11] = static_cast<uint8_t>(length - ip);
    std::copy(packet + ip, packet + length, data.begin() + 12);
    data[12 + 16] = data[12 + 17] = 0;
    return checksum(data.data(), data.size());
}

// One TCP segment of a flow from 10.1.0.1:5000 to 10.2.0.2:6000 as a
// sender's stack puts it out: IPv4 without options, don't-fragment, TTL 64,
// ACK 77 and window 502, a timestamp option, both checksums right.
struct TcpSegmentSpec {
    uint32_t seq = 1000;
    uint16_t id = 0x100;
    uint8_t flags = 0x10;  // ACK
    std::vector<uint8_t> payload;
    uint16_t sourcePort = 5000;
    uint32_t timestamp = 42;
    uint8_t ttl = 64;
};

inline std::vector<uint8_t> tcpSegment(const TcpSegmentSpec& s) {
    constexpr size_t kTcp = 32;  // 20 + NOP NOP timestamp
    std::vector<uint8_t> p(20 + kTcp + s.payload.size(), 0);
    auto be16 = [&](size_t at, uint32_t v) {
        p[at] = static_cast<uint8_t>(v >> 8);
        p[at + 1] = static_cast<uint8_t>(v);
    };
    auto be32 = [&](size_t at, uint32_t v) {
        be16(at, v >> 16);
        be16(at + 2, v & 0xFFFF);
    };
    p[0] = 0x45;
    be16(2, static_cast<uint32_t>(p.size()));
    be16(4, s.id);
    p[6] = 0x40;
    p[8] = s.ttl;
    p[9] = 6;
    const uint8_t addresses[8] = {10, 1, 0, 1, 10, 2, 0, 2};
    std::copy(addresses, addresses + 8, p.begin() + 12);
    be16(10, checksum(p.data(), 20));
    be16(20, s.sourcePort);
    be16(22, 6000);
    be32(24, s.seq);
    be32(28, 77);
    p[32] = static_cast<uint8_t>((kTcp / 4) << 4);
    p[33] = s.flags;
    be16(34, 502);
    p[40] = p[41] = 1;  // NOP NOP
    p[42] = 8;
    p[43] = 10;
    be32(44, s.timestamp);
    be32(48, 7);
    std::copy(s.payload.begin(), s.payload.end(), p.begin() + 20 + kTcp);
    be16(36, tcpChecksum(p.data(), p.size()));
    return p;
}

// length bytes that differ from those of other seeds.
inline std::vector<uint8_t> patternBytes(size_t length, uint32_t seed) {
    std::vector<uint8_t> bytes(length);
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    return bytes;
}

inline bool isEchoRequest(const uint8_t* packet, size_t length, const uint8_t destination[4]) {
    if (length < 28 || (packet[0] >> 4) != 4) {
        return false;
    }
    size_t header = (packet[0] & 0x0F) * 4u;
    return length >= header + 8 && packet[9] == 1 && packet[header] == 8 &&
           std::equal(destination, destination + 4, packet + 16);
}

// The echo reply to an IPv4 ICMP echo request: addresses swapped, type 0,
// both checksums computed anew.
inline std::vector<uint8_t> echoReplyFor(const uint8_t* request, size_t length) {
    std::vector<uint8_t> reply(request, request + length);
    size_t header = (reply[0] & 0x0F) * 4u;
    std::swap_ranges(reply.begin() + 12, reply.begin() + 16, reply.begin() + 16);
    reply[8] = 64;
    reply[10] = reply[11] = 0;
    uint16_t ipSum = checksum(reply.data(), header);
    reply[10] = static_cast<uint8_t>(ipSum >> 8);
    reply[11] = static_cast<uint8_t>(ipSum);
    reply[header] = 0;
    reply[header + 2] = reply[header + 3] = 0;
    uint16_t icmpSum = checksum(reply.data() + header, length - header);
    reply[header + 2] = static_cast<uint8_t>(icmpSum >> 8);
    reply[header + 3] = static_cast<uint8_t>(icmpSum);
    return reply;
}

}  // namespace tun_test
