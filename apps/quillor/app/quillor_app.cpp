#include "quillor_app.h"

QuillorApp::QuillorApp(const QuillorSettings& settings) : settings(settings), tunnelAddress("100.127.254.0") {}

namespace {

// A network whose last octet leaves no room for its four addresses marks the
// plan used up.
bool fits(const IPv4Address& network) { return network[3] <= 252; }

}  // namespace

bool QuillorApp::takeTunnelNetwork(const std::string& owner, IPv4Address& network) {
    const auto last = lastNetwork.find(owner);
    if (last != lastNetwork.end() && networksInUse.count(last->second.toHostOrder()) == 0)
        network = last->second;
    else
        network = tunnelAddress;
    if (!fits(network))
        return false;
    networksInUse.insert(network.toHostOrder());
    lastNetwork[owner] = network;
    // The next free network upwards; past the range's end the plan is used
    // up (last octet 255), so the next tunnel is refused.
    while (networksInUse.count(tunnelAddress.toHostOrder()) != 0) {
        if (!tunnelAddress.incrementLastOctet(4) || !fits(tunnelAddress)) {
            tunnelAddress.incrementLastOctet(255 - tunnelAddress[3]);
            break;
        }
    }
    return true;
}

void QuillorApp::releaseTunnelNetwork(const IPv4Address& network) {
    if (networksInUse.erase(network.toHostOrder()) != 0 && network.toHostOrder() < tunnelAddress.toHostOrder())
        tunnelAddress = network;
}
