// makeChannel: the one place where a tunnel's protocol picks its channel, a
// TcpChannel or an MBChannel. Beside the application factory; any thread,
// though a channel is then used by one.
#pragma once

#include <memory>

#include "channel_if.h"
#include "quillor_settings.h"

// The channel of the settings' protocol: TCP a TcpChannel, MAILBOX an
// MBChannel; null for any other protocol.
std::unique_ptr<ChannelIF> makeChannel(const QuillorSettings& settings);
