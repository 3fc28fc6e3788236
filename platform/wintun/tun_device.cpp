#include "tun_device.h"

#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "tun_log.h"
#include "vnet_header.h"

namespace {

constexpr const char* kInterfacePrefix = "zoktun-";
// The kernel numbers the interface of a name that gives none.
constexpr const char* kNumberedInterface = "zoktun%d";
// Names of the same kind tried when the derived one is taken; past them the
// kernel numbers one of that kind.
constexpr int kNameAttempts = 64;

// The name is in use (by an adapter, or by another kind of interface).
bool isNameTaken(int error) { return error == EBUSY || error == EEXIST || error == EINVAL; }

// TUNSETIFF with the given name pattern; fd stays open on success. Every
// packet read or written carries a virtio header in front.
int attachTun(int fd, const std::string& pattern, std::string& assigned) {
    ifreq request{};
    request.ifr_flags = IFF_TUN | IFF_NO_PI | IFF_TUN_EXCL | IFF_VNET_HDR;
    std::strncpy(request.ifr_name, pattern.c_str(), IFNAMSIZ - 1);
    if (::ioctl(fd, TUNSETIFF, &request) != 0) {
        return errno;
    }
    assigned.assign(request.ifr_name, strnlen(request.ifr_name, IFNAMSIZ));
    return 0;
}

}  // namespace

std::string TunDevice::interfaceNameFor(const std::wstring& adapterName) {
    size_t end = adapterName.find_last_not_of(L' ');
    if (end == std::wstring::npos) {
        return {};
    }
    size_t numberStart = adapterName.find_last_of(L' ', end);
    if (numberStart == std::wstring::npos) {
        return {};
    }
    std::wstring number = adapterName.substr(numberStart + 1, end - numberStart);
    for (wchar_t c : number) {
        if (c < L'0' || c > L'9') {
            return {};
        }
    }
    size_t wordEnd = adapterName.find_last_not_of(L' ', numberStart);
    if (wordEnd == std::wstring::npos) {
        return {};
    }
    size_t wordStart = adapterName.find_last_of(L' ', wordEnd);
    wordStart = wordStart == std::wstring::npos ? 0 : wordStart + 1;
    wchar_t letter = adapterName[wordStart];
    if (letter >= L'A' && letter <= L'Z') {
        letter = static_cast<wchar_t>(letter - L'A' + L'a');
    }
    if (letter < L'a' || letter > L'z') {
        return {};
    }
    std::string result = kInterfacePrefix;
    result += static_cast<char>(letter);
    for (wchar_t c : number) {
        result += static_cast<char>(c);
    }
    return result.size() < IFNAMSIZ ? result : std::string();
}

std::string TunDevice::nextInterfaceName(const std::string& interfaceName) {
    size_t digits = interfaceName.size();
    while (digits > 0 && interfaceName[digits - 1] >= '0' && interfaceName[digits - 1] <= '9') {
        --digits;
    }
    if (digits == interfaceName.size() || interfaceName.size() - digits > 9) {
        return {};
    }
    std::string next = interfaceName.substr(0, digits) + std::to_string(std::stoul(interfaceName.substr(digits)) + 1);
    return next.size() < IFNAMSIZ ? next : std::string();
}

std::string TunDevice::toUtf8(const std::wstring& text) {
    std::string out;
    for (wchar_t wc : text) {
        auto c = static_cast<uint32_t>(wc);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::shared_ptr<TunDevice> TunDevice::create(const std::wstring& name, const std::wstring& tunnelType,
                                             const WintunGuid* guid, int& error) {
    std::shared_ptr<TunDevice> device(new TunDevice());
    device->name = name;
    device->type = tunnelType;
    if (guid != nullptr) {
        device->guid = *guid;
    }
    std::string alias = toUtf8(name);
    if (alias.empty() || alias.size() > RtNetlink::kMaxAliasLength) {
        error = EINVAL;
        return nullptr;
    }
    device->fd = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (device->fd < 0) {
        error = errno;
        return nullptr;
    }
    // One rule for every adapter: "zoktun-", its kind's letter, its number;
    // where another adapter (of another process) has that name, the next
    // free number of the kind.
    std::string wanted = interfaceNameFor(name);
    if (wanted.empty()) {
        error = attachTun(device->fd, kNumberedInterface, device->ifname);
    } else {
        const std::string kind = wanted.substr(0, std::strlen(kInterfacePrefix) + 1);
        error = attachTun(device->fd, wanted, device->ifname);
        for (int attempt = 0; isNameTaken(error) && attempt < kNameAttempts; ++attempt) {
            wanted = nextInterfaceName(wanted);
            if (wanted.empty()) {
                break;
            }
            error = attachTun(device->fd, wanted, device->ifname);
        }
        if (isNameTaken(error)) {
            error = attachTun(device->fd, kind + "%d", device->ifname);
        }
    }
    if (error != 0) {
        return nullptr;
    }
    int headerSize = sizeof(VnetHeader);
    if (::ioctl(device->fd, TUNSETVNETHDRSZ, &headerSize) != 0) {
        error = errno;
        return nullptr;
    }
    // The kernel may then hand over large TCP segments and leave transport
    // checksums to us (the session cuts and finishes them); without the
    // offloads it does both itself, which is slower but the same.
    device->offloads = ::ioctl(device->fd, TUNSETOFFLOAD, TUN_F_CSUM | TUN_F_TSO4) == 0;
    device->ifindex = static_cast<int>(if_nametoindex(device->ifname.c_str()));
    if (device->ifindex == 0) {
        error = errno;
        return nullptr;
    }
    device->netlink = std::make_unique<RtNetlink>();
    error = device->netlink->status();
    if (error == 0) {
        error = device->netlink->setMtu(device->ifindex, kMtu);
    }
    if (error == 0) {
        error = device->netlink->setAlias(device->ifindex, alias);
    }
    return error == 0 ? device : nullptr;
}

TunDevice::~TunDevice() {
    if (fd >= 0) {
        ::close(fd);
    }
}

int TunDevice::setUp(bool up) {
    std::lock_guard<std::mutex> hold(netlinkLock);
    return netlink->setLinkUp(ifindex, up);
}

int TunDevice::disableIpv6() {
    std::lock_guard<std::mutex> hold(netlinkLock);
    return netlink->disableIpv6AddressGeneration(ifindex);
}

bool TunDevice::checkGone() {
    if (isGone()) {
        return true;
    }
    // A TUN descriptor polls as an error, whatever was asked, exactly when
    // its interface is no longer registered; never again as anything else.
    pollfd probe{fd, 0, 0};
    if (::poll(&probe, 1, 0) != 1 || (probe.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0) {
        return false;
    }
    if (!gone.exchange(true)) {
        TunLog::write(WINTUN_LOG_ERR, L"Interface " + TunLog::widen(ifname) + L" is gone: it was deleted");
    }
    return true;
}

bool TunDevice::claimSession() {
    bool expected = false;
    return inSession.compare_exchange_strong(expected, true);
}

void TunDevice::releaseSession() { inSession.store(false); }
