/*
 * Builds a buffer-lock message, either empty or with a buffer and flags; fArgument starts at zero.
 */
#include "hxr5_buffer_lock_message.h"

HXR5BufferLockMessage::HXR5BufferLockMessage() : fHeader(HXR5_TYPE_BUFFER_LOCK, kSize), fFlags(0), fArgument(0) {}

HXR5BufferLockMessage::HXR5BufferLockMessage(const HXR5Buffer& buffer, uint32_t flags)
    : fHeader(HXR5_TYPE_BUFFER_LOCK, kSize), fFlags(flags), fArgument(0) {
    SetBuffer(buffer);
}
