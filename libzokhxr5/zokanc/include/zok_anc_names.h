// Names of the registered ancillary packet identifiers (DID/SID pairs and
// DIDs) and of the HDMI auxiliary packet types. The tables are built once, on
// first use; any thread.
#pragma once

#include <cstdint>
#include <string>

// The name of the DID/SID pair, else of the DID, else "".
std::string ZOKAncDIDSIDToString(uint8_t did, uint8_t sid);
// The name of an HDMI auxiliary packet type (HB0), else "".
std::string ZOKAncAuxTypeToString(uint8_t auxType);
