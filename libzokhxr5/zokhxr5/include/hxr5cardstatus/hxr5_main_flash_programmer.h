// HXR5MainFlashProgrammer: what a card's ProgramMainFlash hands the writing of
// a new main bitstream to. The flash programmer installs itself as the
// process's programmer; a program that does not link it has none, and
// ProgramMainFlash then fails saying so. Install and Get are safe from any
// thread; an installed programmer must live until the process ends.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class HXR5DevicePort;

class HXR5MainFlashProgrammer {
public:
    virtual ~HXR5MainFlashProgrammer();

    // Programs and verifies the main block of the card at cardIndex, opened
    // again through the port (null: the process-wide default), with the
    // bitstream file; false with the reason in error.
    virtual bool Program(uint32_t cardIndex, const std::shared_ptr<HXR5DevicePort>& port,
                         const std::string& bitfilePath, bool requestHostAccess, bool quiet, std::string& error) = 0;

    // The process's programmer; null when none is installed.
    static HXR5MainFlashProgrammer* Get();
    static void Install(HXR5MainFlashProgrammer* programmer);
};
