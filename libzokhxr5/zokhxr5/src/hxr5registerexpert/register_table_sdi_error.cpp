// The error registers of the eight SDI receivers (a block of eight numbers
// each, six defined) and their shared free-running clock.
#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using D = RegisterDecoderID;

constexpr RegisterBlockForm kReceiverForm = {
    "kRegRXSDI", BlockNumberPlace::BeforeLabel, "", {RegisterClassID::SDIError, RegisterClassID::Input}};
constexpr RegisterBlockEntry kReceiverRegisters[] = {
    {0, "Status", D::DecodeSDIErrorStatus, kRegAccess_ReadWrite, false},
    {1, "CRCErrorCount", D::DecodeSDIErrorCount, kRegAccess_ReadWrite, false},
    {2, "FrameCountLow", D::Base, kRegAccess_ReadWrite, false},
    {3, "FrameCountHigh", D::Base, kRegAccess_ReadWrite, false},
    {4, "FrameRefCountLow", D::Base, kRegAccess_ReadOnly, false},
    {5, "FrameRefCountHigh", D::Base, kRegAccess_ReadOnly, false},
};

constexpr RegisterRow kSharedRows[] = {HXR5_SDI_ERROR_SHARED_REGISTERS(HXR5_REGISTER_ROW)};

}  // namespace

void SetupSDIErrorRegs(RegisterDatabase& db) {
    DefineRegisterBlock(db, kReceiverForm, StridedBlockInstances(2048, 8, 8, 1, true), kReceiverRegisters);
    DefineRegisterRows(db, kSharedRows);
}
