/*
 * Builds a bitstream message whose descriptor refers to the caller's bytes, which must outlive the
 * message.
 */
#include "hxr5_bitstream_message.h"

// False when the source has just an address or just a count; the target is then left empty.
bool HXR5ReferToBuffer(HXR5Buffer& target, const HXR5Buffer& source) {
    return target.Set(source.GetHostPointer(), source.GetByteCount());
}

HXR5BitstreamMessage::HXR5BitstreamMessage(const HXR5Buffer& bitstream, uint32_t flags)
    : fHeader(HXR5_TYPE_BITSTREAM, kSize), fFlags(flags) {
    SetBuffer(bitstream);
}
