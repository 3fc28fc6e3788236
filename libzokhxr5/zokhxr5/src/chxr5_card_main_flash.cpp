// CHXR5Card: programming a new main bitstream into the card's flash through
// a flash programmer opened on this card's index and port.
#include <sstream>

#include "chxr5_card.h"
#include "chxr5_tibu_flash_program.h"
#include "hxr5_hex.h"
#include "zok_debug.h"

namespace {

// Loads a bitfile for the main flash block into a flash programmer, then writes it to the card,
// turning a failure of either step into an error report and a false result.
const char kSourceName[] = "hxr5register";

}  // namespace

bool CHXR5Card::ProgramMainFlash(const std::string& bitfilePath, bool requestHostAccess, bool quiet) {
    // Always returns false, so a failing step can report and leave in one statement. The object's
    // address in the text tells several open cards apart.
    const auto report = [this](const std::string& text) {
        ZOKDebug::Report(
            ZOK_DebugUnit_UserGeneric, ZOK_DebugSeverity_Error, kSourceName, __LINE__,
            "0x" + HXR5Hex(reinterpret_cast<uintptr_t>(this), 16) + "::CHXR5Card::ProgramMainFlash: " + text);
        return false;
    };
    CHXR5TibuFlashProgram program(GetIndexNumber(), GetDevicePort());
    if (quiet)
        program.SuppressProgressOutput();
    std::ostringstream errors;
    const bool loaded = program.LoadBitfile(bitfilePath, errors, CHXR5TibuFlashProgram::kBlockMain);
    if (requestHostAccess)
        program.RequestHostFlashAccess();
    if (!loaded)
        return report(errors.str());
    // ProgramFlash answers with the text of the failure; an empty text means success.
    const std::string failure = program.ProgramFlash();
    if (!failure.empty())
        return report(failure);
    return true;
}
