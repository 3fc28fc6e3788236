/*
 * Fills a virtual-data message from its arguments, storing the write flag as 1 or 0.
 */
#include "hxr5_virtual_data_message.h"

HXR5VirtualDataMessage::HXR5VirtualDataMessage(uint32_t tag, const void* data, uint32_t byteCount, bool write)
    : fHeader(HXR5_TYPE_VIRTUAL_DATA, kSize), fTag(tag), fIsWrite(write ? 1 : 0), fBuffer(data, byteCount) {}
