// The VPID registers of the SDI inputs (read-only, byte-reversed) and outputs.
#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using C = RegisterClassID;
using D = RegisterDecoderID;

// Link A and link B of each input and output, channel 1 first.
constexpr uint32_t kInputA[] = {kRegSDIIn1VPIDA, kRegSDIIn2VPIDA, kRegSDIIn3VPIDA, kRegSDIIn4VPIDA,
                                kRegSDIIn5VPIDA, kRegSDIIn6VPIDA, kRegSDIIn7VPIDA, kRegSDIIn8VPIDA};
constexpr uint32_t kInputB[] = {kRegSDIIn1VPIDB, kRegSDIIn2VPIDB, kRegSDIIn3VPIDB, kRegSDIIn4VPIDB,
                                kRegSDIIn5VPIDB, kRegSDIIn6VPIDB, kRegSDIIn7VPIDB, kRegSDIIn8VPIDB};
constexpr uint32_t kOutputA[] = {kRegSDIOut1VPIDA, kRegSDIOut2VPIDA, kRegSDIOut3VPIDA, kRegSDIOut4VPIDA,
                                 kRegSDIOut5VPIDA, kRegSDIOut6VPIDA, kRegSDIOut7VPIDA, kRegSDIOut8VPIDA};
constexpr uint32_t kOutputB[] = {kRegSDIOut1VPIDB, kRegSDIOut2VPIDB, kRegSDIOut3VPIDB, kRegSDIOut4VPIDB,
                                 kRegSDIOut5VPIDB, kRegSDIOut6VPIDB, kRegSDIOut7VPIDB, kRegSDIOut8VPIDB};

// Each register also gets its channel's class.
constexpr ChannelRegisterRow kVPIDRows[] = {
    {D::DecodeInputVPID, kRegAccess_ReadOnly, {C::VPID, C::Input}, 1, kInputA},
    {D::DecodeInputVPID, kRegAccess_ReadOnly, {C::VPID, C::Input}, 1, kInputB},
    {D::DecodeOutputVPID, kRegAccess_ReadWrite, {C::VPID, C::Output}, 1, kOutputA},
    {D::DecodeOutputVPID, kRegAccess_ReadWrite, {C::VPID, C::Output}, 1, kOutputB},
};

}  // namespace

void SetupVPIDRegs(RegisterDatabase& db) { DefineChannelRows(db, kVPIDRows); }
