// Programming a new main bitstream into a card's flash, as
// CHXR5Card::ProgramMainFlash asks for it: the card at cardIndex, the
// bitstream file at bitfilePath. False with the reason in error when the file
// cannot be loaded or the flash not programmed and verified.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "hxr5_device_port.h"

// The card is opened again on its index through the port (null: the
// process-wide default); the main block is erased, programmed and verified
// in full.
bool HXR5ProgramMainFlash(uint32_t cardIndex, const std::shared_ptr<HXR5DevicePort>& port,
                          const std::string& bitfilePath, bool requestHostAccess, bool quiet, std::string& error);
