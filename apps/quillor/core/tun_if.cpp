/*
 * Default behaviour for adapters: addresses are stored and read back as text, and packet calls are
 * turned into message calls. sendPacket wraps the bytes for the subclass's sendMsg, while
 * receivePacket holds the message that recvMsg gave and lends out its payload.
 */
#include "tun_if.h"

TunIF::TunIF() = default;
TunIF::~TunIF() = default;

bool TunIF::open() { return false; }
int TunIF::getDescriptor() { return -1; }
const std::string& TunIF::getName() { return name; }

bool TunIF::setOwnAddress(IPv4Address address) {
    ownAddress = address;
    return true;
}
std::string TunIF::getOwnAddress() { return ownAddress.toString(); }

bool TunIF::setSubnetMask(IPv4Address mask) {
    subnetMask = mask;
    return true;
}
std::string TunIF::getSubnetMask() { return subnetMask.toString(); }

bool TunIF::setP2pAddress(IPv4Address address) {
    p2pAddress = address;
    return true;
}
std::string TunIF::getP2pAddress() { return p2pAddress.toString(); }

bool TunIF::setId(int newId) {
    id = newId;
    return true;
}
int TunIF::getId() { return id; }
uint32_t TunIF::getMaxPacketSize() { return maxPacketSize; }

ZOKResult TunIF::sendPacket(const uint8_t* packet, size_t length) {
    // Checked before the cast to 16 bits below, which would turn a length of 0x10004 into 4.
    if (length > Message::kMaxPayload)
        return ZOKResult::InvalidSize;
    MessagePtr message = makeMessage(MessageKey::IP, static_cast<uint16_t>(length), packet);
    return message ? sendMsg(message) : ZOKResult::OutOfMemory;
}

ZOKResult TunIF::receivePacket(const uint8_t*& packet, size_t& length) {
    // Gives up the packet held before, so its pointer must not be used after this call, released
    // or not.
    heldPacket.reset();
    const ZOKResult r = recvMsg(heldPacket);
    if (r != ZOKResult::Ok || !heldPacket)
        return r == ZOKResult::Ok ? ZOKResult::Null : r;
    packet = heldPacket->getPayload();
    length = heldPacket->getPayloadLength();
    return ZOKResult::Ok;
}

void TunIF::releasePacket(const uint8_t*) { heldPacket.reset(); }
