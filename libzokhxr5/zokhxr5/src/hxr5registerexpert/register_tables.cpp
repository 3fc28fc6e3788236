/*
 * Builds the complete register database by naming the basic registers, running every family's
 * set-up on the same object and handing ownership to the caller.
 */
#include "register_tables.h"

#include "hxr5_register_names.h"

std::unique_ptr<RegisterDatabase> BuildRegisterExpertDatabase() {
    auto db = std::make_unique<RegisterDatabase>();
    // First, so that no table can rename a register below 512.
    for (uint32_t regNum = 0; regNum < kHXR5NumRegisterNames; ++regNum)
        db->AssignRegisterName(regNum, HXR5RegisterNumberToName(regNum));
    SetupBasicRegs(*db);
    SetupVPIDRegs(*db);
    SetupAncExtInsRegs(*db);
    SetupAuxExtRegs(*db);
    SetupXptSelectRegs(*db);
    SetupDMARegs(*db);
    SetupTimecodeRegs(*db);
    SetupAudioRegs(*db);
    SetupMultiRasterRegs(*db);
    SetupMixerRegs(*db);
    // SetupMultiRasterRegs has already named and decoded registers such as 5952; this set-up adds
    // their HDMI classes.
    SetupHDMIRegs(*db);
    SetupSDIErrorRegs(*db);
    SetupCSCLUTRegs(*db);
    SetupBOBRegs(*db);
    SetupLEDRegs(*db);
    SetupClockMonitorRegs(*db);
    SetupHXR7FrameStoreRegs(*db);
    SetupVirtualRegs(*db);
    return db;
}
