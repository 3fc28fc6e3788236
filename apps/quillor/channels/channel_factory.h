// makeChannel: the one place where a tunnel's protocol picks its channel, a
// TcpChannel or an MBChannel on the card entry it is given. Beside the
// adapter's factory; main hands both to the applications. Any thread, though
// a channel is then used by one.
#pragma once

#include <memory>

#include "card_entry.h"
#include "channel_if.h"
#include "quillor_settings.h"

// The channel of the settings' protocol: TCP a TcpChannel, MAILBOX an
// MBChannel on `card` (the entry of the settings' card id, null when there is
// none); null for any other protocol. `card` is not used for TCP.
std::unique_ptr<ChannelIF> makeChannel(const QuillorSettings& settings, CardEntryPtr card = nullptr);
