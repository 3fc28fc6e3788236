// HXR5SimMessages: what the simulated driver does with the driver messages of
// its message control code: the message is checked (header, kind, size,
// trailer) and handed to the handler of its kind from a table; a kind without
// a handler fails the request. Handlers read and fill the caller's memory
// that the message's buffers name, and write their results into the message.
#pragma once

#include <cstdint>

#include "hxr5_sim_request.h"

class HXR5SimMessages {
public:
    // 0 or an error number; the reply is the whole message.
    static uint32_t Handle(HXR5SimRequest& request);
    // Whether the table has a handler for the kind.
    static bool IsHandled(uint32_t kind);
};
