// Helper of the AutoCirculate, frame-usage and audio tests: a ring put
// straight into the card's driver with its init command, as another process
// or a set-up would leave it. Tests only.
#pragma once

#include "chxr5_card.h"

// Initialises the ring of a crosspoint over frames first..last, without audio.
inline bool InitACRing(CHXR5Card& card, HXR5Crosspoint crosspoint, uint32_t first, uint32_t last) {
    HXR5AutoCirculateCommand init(HXR5_AC_CMD_INIT, crosspoint);
    init.SetLVal(1, first);
    init.SetLVal(2, last);
    init.SetLVal(3, HXR5_AUDIOSYSTEM_INVALID);
    return card.AutoCirculate(init);
}
