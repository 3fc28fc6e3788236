/*
 * Sets the header to the stream channel type and kSize.
 */
#include "hxr5_stream_channel_message.h"

HXR5StreamChannelMessage::HXR5StreamChannelMessage() : fHeader(HXR5_TYPE_STREAM_CHANNEL, kSize) {}
