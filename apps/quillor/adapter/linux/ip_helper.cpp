// Linux side of IpHelper: addresses through rtnetlink, the adapter's LUID
// being its interface index.
#include <net/if.h>

#include <cerrno>

#include "ip_helper.h"
#include "rt_netlink.h"

namespace {

class NetlinkIpHelper : public IpHelper {
public:
    uint32_t createUnicastIpAddressEntry(const UnicastIpAddressRow& row) override {
        // An interface index is a positive int: 0 names no interface, and a LUID above 0x7FFFFFFF
        // would become another number in the cast below.
        if (row.family != UnicastIpAddressRow::kFamilyInet || row.interfaceLuid == 0 ||
            row.interfaceLuid > 0x7FFFFFFF) {
            return EINVAL;
        }
        RtNetlink netlink;
        int error = netlink.addIpv4Address(static_cast<int>(row.interfaceLuid), row.address.toNetworkWord(),
                                           row.onLinkPrefixLength);
        // WindowsTun::openAdapter accepts this code like success, so an address that is already
        // set does not cost the tunnel its adapter.
        if (error == EEXIST) {
            return kErrorObjectAlreadyExists;
        }
        return static_cast<uint32_t>(error);
    }
    std::string interfaceName(uint64_t interfaceLuid) override {
        // IF_NAMESIZE counts the terminating null, so the longest name fits.
        char name[IF_NAMESIZE] = {};
        if (interfaceLuid == 0 || interfaceLuid > 0x7FFFFFFF ||
            ::if_indextoname(static_cast<unsigned>(interfaceLuid), name) == nullptr)
            return {};
        return name;
    }
};

}  // namespace

IpHelper& IpHelper::system() {
    // Built on the first call; C++ makes that initialization safe when threads race for it.
    static NetlinkIpHelper helper;
    return helper;
}
