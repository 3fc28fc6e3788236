// The basic registers: global and per-channel control, frame, SDI output,
// board information, interrupt and status registers. It runs first, so every
// decoder given here is final.
#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using C = RegisterClassID;
using D = RegisterDecoderID;
// The access is set row by row. A read-write register gets no access class from it, so a row with
// an empty class list and RW ends up in no class at all.
constexpr RegisterAccess RW = kRegAccess_ReadWrite;
// Read-only access is also what puts a register in kRegClass_ReadOnly. That class therefore never
// appears in a row's class list: kRegSysmonVccIntDieTemp lists no class and still gets this one.
constexpr RegisterAccess RO = kRegAccess_ReadOnly;

// These rows name C::Channel1 themselves because no channel array supplies it. The registers for
// channels 2 to 8 that go with kRegGlobalControl are in kGlobalControlCh and use another decoder.
// The empty second field means that no name is recorded here.
constexpr RegisterRow kGlobalRows[] = {
    {kRegGlobalControl, "", D::DecodeGlobalControlReg, RW, {C::Channel1}},
    {kRegGlobalControl2, "", D::DecodeGlobalControl2, RW, {C::Channel1}},
    {kRegGlobalControl3, "", D::DecodeGlobalControl3, RW, {C::Channel1}},
};

// The per-channel registers, channel 1 first (the global control registers from channel 2).
constexpr uint32_t kGlobalControlCh[] = {kRegGlobalControlCh2, kRegGlobalControlCh3, kRegGlobalControlCh4,
                                         kRegGlobalControlCh5, kRegGlobalControlCh6, kRegGlobalControlCh7,
                                         kRegGlobalControlCh8};
// Position decides the channel: the entry at index i belongs to channel first + i, with first
// taken from the row in kChannelRows. Here first is 1, so kRegCh3Control at index 2 gets Channel3.
// Inserting, dropping or swapping an entry moves registers to other channels, and the compiler
// cannot notice it.
constexpr uint32_t kControl[] = {kRegCh1Control, kRegCh2Control, kRegCh3Control, kRegCh4Control,
                                 kRegCh5Control, kRegCh6Control, kRegCh7Control, kRegCh8Control};
constexpr uint32_t kPCIAccessFrame[] = {kRegCh1PCIAccessFrame, kRegCh2PCIAccessFrame, kRegCh3PCIAccessFrame,
                                        kRegCh4PCIAccessFrame, kRegCh5PCIAccessFrame, kRegCh6PCIAccessFrame,
                                        kRegCh7PCIAccessFrame, kRegCh8PCIAccessFrame};
// Kept apart from the output frames because the direction class is given per array, not per
// register. The first entry, register 4, becomes Input and Channel1.
constexpr uint32_t kInputFrame[] = {kRegCh1InputFrame, kRegCh2InputFrame, kRegCh3InputFrame, kRegCh4InputFrame,
                                    kRegCh5InputFrame, kRegCh6InputFrame, kRegCh7InputFrame, kRegCh8InputFrame};
constexpr uint32_t kOutputFrame[] = {kRegCh1OutputFrame, kRegCh2OutputFrame, kRegCh3OutputFrame, kRegCh4OutputFrame,
                                     kRegCh5OutputFrame, kRegCh6OutputFrame, kRegCh7OutputFrame, kRegCh8OutputFrame};
constexpr uint32_t kSDIOutControl[] = {kRegSDIOut1Control, kRegSDIOut2Control, kRegSDIOut3Control, kRegSDIOut4Control,
                                       kRegSDIOut5Control, kRegSDIOut6Control, kRegSDIOut7Control, kRegSDIOut8Control};
// Seven entries cover channels 1 to 7. The array's length is the only thing that sets this limit,
// so channel 8 gets no output timing register. The first name has no channel suffix but stands for
// channel 1.
constexpr uint32_t kOutputTiming[] = {
    kRegOutputTimingControl,    kRegOutputTimingControlch2, kRegOutputTimingControlch3, kRegOutputTimingControlch4,
    kRegOutputTimingControlch5, kRegOutputTimingControlch6, kRegOutputTimingControlch7};
// With two entries, only channels 1 and 2 get this register.
constexpr uint32_t kControlExtended[] = {kRegCh1ControlExtended, kRegCh2ControlExtended};

// Each register also gets its channel's class.
constexpr ChannelRegisterRow kChannelRows[] = {
    {D::DecodeGlobalControlChanReg, RW, {}, 2, kGlobalControlCh},
    {D::DecodeChannelControlReg, RW, {}, 1, kControl},
    {D::Base, RW, {}, 1, kPCIAccessFrame},
    {D::Base, RW, {C::Input}, 1, kInputFrame},
    {D::Base, RW, {C::Output}, 1, kOutputFrame},
    {D::DecodeSDIOutputControl, RW, {C::Output}, 1, kSDIOutControl},
    {D::DecodeSDIOutTimingCtrl, RW, {C::Output}, 1, kOutputTiming},
    {D::DecodeChannelControlExtReg, RW, {}, 1, kControlExtended},
};

// The classes are written out here because a register may serve several channels or none. Paired
// registers need not split the channels alike: the interrupt controls divide them 1 to 4 and 5 to
// 8, but the status registers 1 to 2 and 3 to 8. Work out each class list on its own rather than
// copying it from the partner row.
constexpr RegisterRow kOtherRows[] = {
    {kRegBoardID, "", D::DecodeBoardID, RO, {C::Info}},
    {kRegFirmwareUserID, "", D::DecodeFWUserID, RO, {C::Info}},
    {kRegCanDoStatus, "", D::DecodeCanDoStatus, RO, {C::Info}},
    {kRegBitfileDate, "", D::DecodeBitfileDateTime, RO, {C::Info}},
    {kRegBitfileTime, "", D::DecodeBitfileDateTime, RO, {C::Info}},
    {kRegCPLDVersion, "", D::DecodeCPLDVersion, RO, {C::Info}},
    {kRegVidIntControl,
     "",
     D::DecodeVidIntControl,
     RW,
     {C::Interrupt, C::Channel1, C::Channel2, C::Channel3, C::Channel4}},
    {kRegStatus, "", D::DecodeStatusReg, RW, {C::Interrupt, C::Channel1, C::Channel2, C::Timecode}},
    {kRegVidIntControl2,
     "",
     D::DecodeVidIntControl2,
     RW,
     {C::Interrupt, C::Channel5, C::Channel6, C::Channel7, C::Channel8}},
    {kRegStatus2,
     "",
     D::DecodeStatus2Reg,
     RW,
     {C::Interrupt, C::Channel3, C::Channel4, C::Channel5, C::Channel6, C::Channel7, C::Channel8}},
    {kRegInputStatus, "", D::DecodeInputStatusReg, RO, {C::Input, C::Channel1, C::Channel2, C::Audio}},
    {kRegSDIInput3GStatus, "", D::DecodeSDIInputStatusReg, RW, {C::Input, C::Channel1, C::Channel2}},
    {kRegSDIInput3GStatus2, "", D::DecodeSDIInputStatusReg, RW, {C::Input, C::Channel3, C::Channel4}},
    {kRegSDI5678Input3GStatus,
     "",
     D::DecodeSDIInputStatusReg,
     RW,
     {C::Input, C::Channel5, C::Channel6, C::Channel7, C::Channel8}},
    {kRegInputStatus2, "", D::DecodeSDIInputStatus2Reg, RO, {C::Input, C::Channel3, C::Channel4}},
    {kRegInput56Status, "", D::DecodeSDIInputStatus2Reg, RO, {C::Input, C::Channel5, C::Channel6}},
    {kRegInput78Status, "", D::DecodeSDIInputStatus2Reg, RO, {C::Input, C::Channel7, C::Channel8}},
    {kRegFS1ReferenceSelect, "", D::DecodeFS1RefSelectReg, RW, {C::Input, C::Timecode}},
    {kRegSysmonVccIntDieTemp, "", D::DecodeSysmonVccIntDieTemp, RO, {}},
    {kRegSDITransmitControl,
     "",
     D::DecodeSDITransmitCtrl,
     RW,
     {C::Channel1, C::Channel2, C::Channel3, C::Channel4, C::Channel5, C::Channel6, C::Channel7, C::Channel8}},
    {kRegConversionControl, "", D::DecodeConversionCtrl, RW, {C::Channel1, C::Channel2}},
    {kRegSDIWatchdogControlStatus, "", D::DecodeRelayCtrlStat, RW, {}},
    {kRegSDIWatchdogTimeout, "", D::DecodeWatchdogTimeout, RW, {}},
    {kRegSDIWatchdogKick1, "", D::DecodeWatchdogKick, RW, {}},
    {kRegSDIWatchdogKick2, "", D::DecodeWatchdogKick, RW, {}},
};

// The list macro applies HXR5_REGISTER_ROW to its entries, so a register is added by extending the
// list, not by writing a row here. Unlike the rows above, these bring their names with them.
constexpr RegisterRow kHighRows[] = {HXR5_BASIC_HIGH_REGISTERS(HXR5_REGISTER_ROW)};

}  // namespace

// No register occurs twice in the four tables, so no call touches a row of another. A number
// repeated by mistake would leave fewer decoders than rows, and the total of 87 in the test would
// no longer hold.
void SetupBasicRegs(RegisterDatabase& db) {
    DefineRegisterRows(db, kGlobalRows);
    // Eight rows unfold into 7 + 5 x 8 + 7 + 2 = 56 registers, each with its channel class added
    // to the classes of its row.
    DefineChannelRows(db, kChannelRows);
    DefineRegisterRows(db, kOtherRows);
    DefineRegisterRows(db, kHighRows);
}
