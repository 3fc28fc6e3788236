// TunnelState: the states of a tunnel manager. 4 is not used; STALE_CARD is
// set only from outside, by the mailbox server for a card that has gone.
#pragma once

enum class TunnelState : int {
    RESET = 0,
    CONNECT = 1,
    CHANNEL_UP = 2,
    TUNNEL_RUNNING = 3,
    ERROR = 5,
    STALE_CARD = 6,
};
