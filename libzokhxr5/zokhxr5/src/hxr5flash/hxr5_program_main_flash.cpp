// Programming the card's main flash for CHXR5Card::ProgramMainFlash: a flash
// programmer on the card's index loads the file for the main block (a file
// that does not fit is refused before anything is erased), asks IP devices
// for host access when told to, and programs and verifies the block in full.
#include "hxr5_program_main_flash.h"

#include <sstream>

#include "chxr5_tibu_flash_program.h"
#include "hxr5_main_flash_programmer.h"

bool HXR5ProgramMainFlash(uint32_t cardIndex, const std::shared_ptr<HXR5DevicePort>& port,
                          const std::string& bitfilePath, bool requestHostAccess, bool quiet, std::string& error) {
    CHXR5TibuFlashProgram program(cardIndex, port);
    if (quiet)
        program.SuppressProgressOutput();
    std::ostringstream errors;
    const bool loaded = program.LoadBitfile(bitfilePath, errors, CHXR5TibuFlashProgram::kBlockMain);
    if (requestHostAccess)
        program.RequestHostFlashAccess();
    if (!loaded) {
        error = errors.str();
        return false;
    }
    error = program.ProgramFlash();
    return error.empty();
}

namespace {

class MainFlashProgrammer : public HXR5MainFlashProgrammer {
public:
    bool Program(uint32_t cardIndex, const std::shared_ptr<HXR5DevicePort>& port, const std::string& bitfilePath,
                 bool requestHostAccess, bool quiet, std::string& error) override {
        return HXR5ProgramMainFlash(cardIndex, port, bitfilePath, requestHostAccess, quiet, error);
    }
};

// Never destroyed: a programmer must outlive every card, also those of static destructors.
bool InstallMainFlashProgrammer() {
    HXR5MainFlashProgrammer::Install(new MainFlashProgrammer);
    return true;
}

const bool gInstalled = InstallMainFlashProgrammer();

}  // namespace

// Referenced by the link of every program that uses the device library, so
// that this file, and with it the programmer, is part of the program.
extern "C" const bool hxr5_main_flash_programmer_linked = gInstalled;
