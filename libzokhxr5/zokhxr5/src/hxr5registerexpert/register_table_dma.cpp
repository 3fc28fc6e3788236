// The registers of the four DMA engines and their shared control and
// interrupt control registers; the names are those of the basic registers.
#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using C = RegisterClassID;
using D = RegisterDecoderID;
constexpr RegisterAccess RW = kRegAccess_ReadWrite;

constexpr RegisterBlockForm kEngineForm = {"", BlockNumberPlace::None, "", {C::DMA}};
// Host address, local address, transfer count and next descriptor, 4 apart per engine.
constexpr RegisterBlockEntry kEngineRegisters[] = {
    {0, "", D::Base, RW, false}, {1, "", D::Base, RW, false}, {2, "", D::Base, RW, false}, {3, "", D::Base, RW, false}};
// The high words of the host address and the next descriptor, 2 apart per engine.
constexpr RegisterBlockEntry kEngineHighRegisters[] = {{0, "", D::Base, RW, false}, {1, "", D::Base, RW, false}};

constexpr RegisterRow kSharedRows[] = {
    {kRegDMAControl, "", D::DecodeDMAControl, RW, {C::DMA}},
    {kRegDMAIntControl, "", D::DecodeDMAIntControl, RW, {C::DMA}},
};

}  // namespace

void SetupDMARegs(RegisterDatabase& db) {
    DefineRegisterBlock(db, kEngineForm, StridedBlockInstances(kRegDMA1HostAddr, 4, 4, 1, false), kEngineRegisters);
    DefineRegisterBlock(db, kEngineForm, StridedBlockInstances(kRegDMA1HostAddrHigh, 2, 4, 1, false),
                        kEngineHighRegisters);
    DefineRegisterRows(db, kSharedRows);
}
