// The register tables of the register expert: BuildRegisterExpertDatabase
// names registers 0 to 511 from the list of basic registers and then runs the
// table set-ups, one per register family, in a fixed order. The order settles
// every overlap: the first name and decoder given to a number stay, classes
// accumulate. Each set-up runs on the building thread only.
#pragma once

#include <memory>

#include "register_database.h"

// A complete database; may throw std::bad_alloc.
std::unique_ptr<RegisterDatabase> BuildRegisterExpertDatabase();

// The set-ups, in the order the builder runs them.
void SetupBasicRegs(RegisterDatabase& db);
void SetupVPIDRegs(RegisterDatabase& db);
void SetupAncExtInsRegs(RegisterDatabase& db);
void SetupAuxExtRegs(RegisterDatabase& db);
void SetupXptSelectRegs(RegisterDatabase& db);
void SetupDMARegs(RegisterDatabase& db);
void SetupTimecodeRegs(RegisterDatabase& db);
void SetupAudioRegs(RegisterDatabase& db);
void SetupMultiRasterRegs(RegisterDatabase& db);
void SetupMixerRegs(RegisterDatabase& db);
void SetupHDMIRegs(RegisterDatabase& db);
void SetupSDIErrorRegs(RegisterDatabase& db);
void SetupCSCLUTRegs(RegisterDatabase& db);
void SetupBOBRegs(RegisterDatabase& db);
void SetupLEDRegs(RegisterDatabase& db);
void SetupClockMonitorRegs(RegisterDatabase& db);
void SetupHXR7FrameStoreRegs(RegisterDatabase& db);
void SetupVirtualRegs(RegisterDatabase& db);
