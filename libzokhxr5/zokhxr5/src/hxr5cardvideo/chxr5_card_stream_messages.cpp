// Stream channel commands: a stream number and one command bit in a 'stch'
// driver message; the result is the status word of the driver's reply. What
// a bit asks for is the driver's business.
#include <cstring>

#include "chxr5_card_video.h"

namespace {

// A message of the command's own: every body field zero, no payload (its
// constructor leaves the body to the sender).
struct FreshMessage : HXR5StreamChannelMessage {
    FreshMessage() {
        auto* bytes = reinterpret_cast<uint8_t*>(static_cast<HXR5StreamChannelMessage*>(this));
        std::memset(bytes + offsetof(HXR5StreamChannelMessage, fChannel), 0,
                    offsetof(HXR5StreamChannelMessage, fBuffer) - offsetof(HXR5StreamChannelMessage, fChannel));
        std::memset(bytes + offsetof(HXR5StreamChannelMessage, fUnused72), 0,
                    offsetof(HXR5StreamChannelMessage, fTrailer) - offsetof(HXR5StreamChannelMessage, fUnused72));
    }
};

uint32_t StatusOf(bool sent, const HXR5StreamChannelMessage& message) {
    return sent ? message.fStatus : HXR5StreamChannelMessage::kStatusSendFailed;
}

}  // namespace

uint32_t CHXR5CardVideo::StreamChannelCommand1(uint32_t stream) {
    FreshMessage message;
    return StatusOf(SendStreamChannelMessage(stream, 1, message), message);
}

uint32_t CHXR5CardVideo::StreamChannelCommand2(uint32_t stream) {
    FreshMessage message;
    return StatusOf(SendStreamChannelMessage(stream, 2, message), message);
}

uint32_t CHXR5CardVideo::StreamChannelCommand4(uint32_t stream, HXR5StreamChannelMessage& message) {
    return StatusOf(SendStreamChannelMessage(stream, 4, message), message);
}

uint32_t CHXR5CardVideo::StreamChannelCommand8(uint32_t stream, HXR5StreamChannelMessage& message) {
    return StatusOf(SendStreamChannelMessage(stream, 8, message), message);
}

uint32_t CHXR5CardVideo::StreamChannelCommand16(uint32_t stream, HXR5StreamChannelMessage& message) {
    return StatusOf(SendStreamChannelMessage(stream, 16, message), message);
}

uint32_t CHXR5CardVideo::StreamChannelCommand32(uint32_t stream, HXR5StreamChannelMessage& message) {
    return StatusOf(SendStreamChannelMessage(stream, 32, message), message);
}

uint32_t CHXR5CardVideo::StreamChannelCommand64(uint32_t stream, HXR5StreamChannelMessage& message) {
    return StatusOf(SendStreamChannelMessage(stream, 64, message), message);
}

uint32_t CHXR5CardVideo::StreamBufferCommand2(uint32_t stream, const HXR5Buffer& payload, uint64_t value,
                                              HXR5StreamChannelMessage& message) {
    return StatusOf(SendStreamChannelBufferMessage(stream, payload, value, 2, message), message);
}

uint32_t CHXR5CardVideo::StreamBufferCommand4(uint32_t stream, HXR5StreamChannelMessage& message) {
    return StatusOf(SendStreamChannelBufferMessage(stream, HXR5Buffer(), 0, 4, message), message);
}

uint32_t CHXR5CardVideo::StreamBufferCommand8(uint32_t stream, uint64_t value, HXR5StreamChannelMessage& message) {
    return StatusOf(SendStreamChannelBufferMessage(stream, HXR5Buffer(), value, 8, message), message);
}
