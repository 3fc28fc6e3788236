/*
 * Gives channels that work in whole messages their frame calls: sendFrame builds a message and
 * hands it to the channel's sendMessage, while receiveFrame takes one from receive and points into
 * its payload.
 */
#include "channel_if.h"

ChannelIF::ChannelIF(const QuillorSettings& settings) : settings(settings) {}

ChannelIF::~ChannelIF() = default;

std::string ChannelIF::getName() const { return name; }

bool ChannelIF::isServer() const { return settings.mode == AppMode::SERVER; }

ZOKResult ChannelIF::sendFrame(uint16_t key, const uint8_t* payload, size_t length) {
    MessagePtr message;
    const ZOKResult r = Message::create(key, length, length != 0 ? payload : nullptr, message);
    return r == ZOKResult::Ok ? sendMessage(message) : r;
}

ZOKResult ChannelIF::receiveFrame(Frame& out) {
    // Clearing first releases the previous frame's message, so an early return leaves no stale
    // payload pointer.
    out = Frame{};
    const ZOKResult r = receive(out.message, false);
    if (r != ZOKResult::Ok)
        return r;
    if (!out.message)
        return ZOKResult::Null;  // a channel that answers Ok gives a message
    out.key = out.message->getKey();
    out.length = out.message->getPayloadLength();
    out.payload = out.message->getPayload();
    return r;
}
