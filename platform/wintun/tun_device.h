// TunDevice: one TUN interface of the calling thread's network namespace
// (IFF_TUN, IFF_NO_PI, non-blocking, a virtio header before every packet),
// shown under the adapter's name as its interface alias. The interface goes
// away when the object is destroyed, or earlier when someone else deletes
// it: the device is then gone for good. Shared by the adapter handles and
// the session that use it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "rt_netlink.h"
#include "zoktun.h"

class TunDevice {
public:
    // Every packet fits one tunnel frame (0xFFFA payload bytes).
    static constexpr uint32_t kMtu = 0xFFFA;

    // Null with error set (an errno) when the interface cannot be made.
    static std::shared_ptr<TunDevice> create(const std::wstring& name, const std::wstring& tunnelType,
                                             const WintunGuid* guid, int& error);
    ~TunDevice();
    TunDevice(const TunDevice&) = delete;
    TunDevice& operator=(const TunDevice&) = delete;

    // "zoktun-s1" for "ZOK Tunnel Server 1": "zoktun-", the first letter of
    // the word before a closing number, the number. Empty when the name has
    // no such shape or the result would be too long for an interface name.
    static std::string interfaceNameFor(const std::wstring& adapterName);
    // The name with its closing number one higher ("zoktun-c2" after
    // "zoktun-c1"): where another adapter has the name already, the next
    // free number of the same kind is taken. Empty when the name ends in no
    // number or the next would be too long.
    static std::string nextInterfaceName(const std::string& interfaceName);
    static std::string toUtf8(const std::wstring& text);

    int descriptor() const { return fd; }
    // The kernel hands over TCP segments larger than the MTU (with a
    // segmentation request in the virtio header) and partial checksums.
    bool hasOffloads() const { return offloads; }
    int interfaceIndex() const { return ifindex; }
    const std::string& interfaceName() const { return ifname; }
    const std::wstring& adapterName() const { return name; }

    // Link state and IPv6 address generation, through the netlink socket made
    // with the device (so in the device's namespace whatever thread asks).
    int setUp(bool up);
    int disableIpv6();

    // Whether the interface has been deleted under the device (the kernel
    // has let go of the descriptor: it polls as an error, reads and writes
    // fail with EBADFD). checkGone asks the kernel (one poll) and keeps the
    // answer once it is yes, saying so once; isGone tells only what an
    // earlier check found, without a system call. Any thread.
    bool checkGone();
    bool isGone() const { return gone.load(std::memory_order_relaxed); }

    // At most one session at a time: claimSession is false while one holds it.
    bool claimSession();
    void releaseSession();

private:
    TunDevice() = default;

    int fd = -1;
    int ifindex = 0;
    std::string ifname;
    std::wstring name;
    std::wstring type;
    WintunGuid guid{};
    std::mutex netlinkLock;
    std::unique_ptr<RtNetlink> netlink;
    std::atomic<bool> inSession{false};
    std::atomic<bool> gone{false};
    bool offloads = false;
};
