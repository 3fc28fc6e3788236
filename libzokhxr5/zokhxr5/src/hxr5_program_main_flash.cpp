// Programming the card's main flash for CHXR5Card::ProgramMainFlash. This
// build carries no flash programmer yet, so every request is refused with the
// reason; the flash-programming code replaces this one function.
#include "hxr5_program_main_flash.h"

bool HXR5ProgramMainFlash(uint32_t /*cardIndex*/, const std::string& bitfilePath, bool /*requestHostAccess*/,
                          bool /*quiet*/, std::string& error) {
    error = "cannot program '" + bitfilePath + "': flash programming is not available in this build";
    return false;
}
