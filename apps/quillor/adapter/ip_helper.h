// IpHelper: the system's IP address table, as the adapter uses it to give a
// new adapter its unicast address. system() is the machine's own (Linux
// code in linux/); tests may hand the adapter another. Thread-safe.
#pragma once

#include <cstdint>
#include <string>

#include "ipv4_address.h"

struct UnicastIpAddressRow {
    enum DadState : uint32_t {
        IpDadStateInvalid = 0,
        IpDadStateTentative,
        IpDadStateDuplicate,
        IpDadStateDeprecated,
        IpDadStatePreferred
    };
    static constexpr uint16_t kFamilyUnspecified = 0;
    static constexpr uint16_t kFamilyInet = 2;

    // The adapter's locally unique identifier, as its library reports it.
    uint64_t interfaceLuid = 0;
    uint16_t family = kFamilyUnspecified;
    IPv4Address address;
    // Leading one bits of the on-link network's mask, 0 to 32.
    uint8_t onLinkPrefixLength = 0;
    DadState dadState = IpDadStateInvalid;
};

class IpHelper {
public:
    static constexpr uint32_t kSuccess = 0;
    static constexpr uint32_t kErrorObjectAlreadyExists = 5010;

    virtual ~IpHelper() = default;

    static IpHelper& system();
    // A row with every field at its neutral value, ready to be filled.
    static void initializeUnicastIpAddressEntry(UnicastIpAddressRow& row);
    // kSuccess, kErrorObjectAlreadyExists when the address is already on
    // the interface, else another non-zero system error number.
    virtual uint32_t createUnicastIpAddressEntry(const UnicastIpAddressRow& row) = 0;
    // The name the system shows for the interface of that LUID
    // ("zoktun-s1"); empty when there is none.
    virtual std::string interfaceName(uint64_t interfaceLuid) = 0;
};
