// Programming a new main bitstream into a card's flash, as
// CHXR5Card::ProgramMainFlash asks for it: the card at cardIndex, the
// bitstream file at bitfilePath. False with the reason in error when the file
// cannot be loaded or the flash not programmed and verified.
#pragma once

#include <cstdint>
#include <string>

bool HXR5ProgramMainFlash(uint32_t cardIndex, const std::string& bitfilePath, bool requestHostAccess, bool quiet,
                          std::string& error);
