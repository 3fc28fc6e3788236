// CHXR5FlashProgress: the progress callback of the flash operations: told
// how far an operation has come, it answers whether to go on. This one
// ignores what it is told and always goes on; the process-wide instance
// lives as long as the process. Any thread.
#pragma once

#include <cstdint>

class CHXR5FlashProgress {
public:
    virtual ~CHXR5FlashProgress() = default;
    // done of total steps of the operation in state (the flash-state codes
    // of kVRegFlashState); true to continue.
    virtual bool UpdateProgress(uint32_t state, uint32_t done, uint32_t total) {
        (void)state;
        (void)done;
        (void)total;
        return true;
    }
    static CHXR5FlashProgress& Instance() {
        static CHXR5FlashProgress instance;
        return instance;
    }
};
