// The VPID registers of the SDI inputs (read-only, byte-reversed) and outputs.
#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using C = RegisterClassID;
using D = RegisterDecoderID;

// Link A of each input and output; link B is the register after it.
constexpr ChannelRegisterRow kVPIDRows[] = {
    {{kRegSDIIn1VPIDA, kRegSDIIn2VPIDA, kRegSDIIn3VPIDA, kRegSDIIn4VPIDA, kRegSDIIn5VPIDA, kRegSDIIn6VPIDA,
      kRegSDIIn7VPIDA, kRegSDIIn8VPIDA},
     1, 8, D::DecodeInputVPID, kRegAccess_ReadOnly, {C::VPID, C::Input}},
    {{kRegSDIIn1VPIDB, kRegSDIIn2VPIDB, kRegSDIIn3VPIDB, kRegSDIIn4VPIDB, kRegSDIIn5VPIDB, kRegSDIIn6VPIDB,
      kRegSDIIn7VPIDB, kRegSDIIn8VPIDB},
     1, 8, D::DecodeInputVPID, kRegAccess_ReadOnly, {C::VPID, C::Input}},
    {{kRegSDIOut1VPIDA, kRegSDIOut2VPIDA, kRegSDIOut3VPIDA, kRegSDIOut4VPIDA, kRegSDIOut5VPIDA, kRegSDIOut6VPIDA,
      kRegSDIOut7VPIDA, kRegSDIOut8VPIDA},
     1, 8, D::DecodeOutputVPID, kRegAccess_ReadWrite, {C::VPID, C::Output}},
    {{kRegSDIOut1VPIDB, kRegSDIOut2VPIDB, kRegSDIOut3VPIDB, kRegSDIOut4VPIDB, kRegSDIOut5VPIDB, kRegSDIOut6VPIDB,
      kRegSDIOut7VPIDB, kRegSDIOut8VPIDB},
     1, 8, D::DecodeOutputVPID, kRegAccess_ReadWrite, {C::VPID, C::Output}},
};

}  // namespace

void SetupVPIDRegs(RegisterDatabase& db) { DefineChannelRows(db, kVPIDRows); }
