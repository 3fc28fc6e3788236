// The basic registers: global and per-channel control, frame, SDI output,
// board information, interrupt and status registers. It runs first, so every
// decoder given here is final.
#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using C = RegisterClassID;
using D = RegisterDecoderID;
constexpr RegisterAccess RW = kRegAccess_ReadWrite;
constexpr RegisterAccess RO = kRegAccess_ReadOnly;

constexpr RegisterRow kGlobalRows[] = {
    {kRegGlobalControl, "", D::DecodeGlobalControlReg, RW, {C::Channel1}},
    {kRegGlobalControl2, "", D::DecodeGlobalControl2, RW, {C::Channel1}},
    {kRegGlobalControl3, "", D::DecodeGlobalControl3, RW, {C::Channel1}},
};

// Each register gets its channel's class after the classes listed.
constexpr ChannelRegisterRow kChannelRows[] = {
    {{kRegGlobalControlCh2, kRegGlobalControlCh3, kRegGlobalControlCh4, kRegGlobalControlCh5, kRegGlobalControlCh6,
      kRegGlobalControlCh7, kRegGlobalControlCh8},
     2, 7, D::DecodeGlobalControlChanReg, RW, {}},
    {{kRegCh1Control, kRegCh2Control, kRegCh3Control, kRegCh4Control, kRegCh5Control, kRegCh6Control,
      kRegCh7Control, kRegCh8Control},
     1, 8, D::DecodeChannelControlReg, RW, {}},
    {{kRegCh1PCIAccessFrame, kRegCh2PCIAccessFrame, kRegCh3PCIAccessFrame, kRegCh4PCIAccessFrame,
      kRegCh5PCIAccessFrame, kRegCh6PCIAccessFrame, kRegCh7PCIAccessFrame, kRegCh8PCIAccessFrame},
     1, 8, D::Base, RW, {}},
    {{kRegCh1InputFrame, kRegCh2InputFrame, kRegCh3InputFrame, kRegCh4InputFrame, kRegCh5InputFrame,
      kRegCh6InputFrame, kRegCh7InputFrame, kRegCh8InputFrame},
     1, 8, D::Base, RW, {C::Input}},
    {{kRegCh1OutputFrame, kRegCh2OutputFrame, kRegCh3OutputFrame, kRegCh4OutputFrame, kRegCh5OutputFrame,
      kRegCh6OutputFrame, kRegCh7OutputFrame, kRegCh8OutputFrame},
     1, 8, D::Base, RW, {C::Output}},
    {{kRegSDIOut1Control, kRegSDIOut2Control, kRegSDIOut3Control, kRegSDIOut4Control, kRegSDIOut5Control,
      kRegSDIOut6Control, kRegSDIOut7Control, kRegSDIOut8Control},
     1, 8, D::DecodeSDIOutputControl, RW, {C::Output}},
    {{kRegOutputTimingControl, kRegOutputTimingControlch2, kRegOutputTimingControlch3, kRegOutputTimingControlch4,
      kRegOutputTimingControlch5, kRegOutputTimingControlch6, kRegOutputTimingControlch7},
     1, 7, D::DecodeSDIOutTimingCtrl, RW, {C::Output}},
    {{kRegCh1ControlExtended, kRegCh2ControlExtended}, 1, 2, D::DecodeChannelControlExtReg, RW, {}},
};

constexpr RegisterRow kOtherRows[] = {
    {kRegBoardID, "", D::DecodeBoardID, RO, {C::Info}},
    {kRegFirmwareUserID, "", D::DecodeFWUserID, RO, {C::Info}},
    {kRegCanDoStatus, "", D::DecodeCanDoStatus, RO, {C::Info}},
    {kRegBitfileDate, "", D::DecodeBitfileDateTime, RO, {C::Info}},
    {kRegBitfileTime, "", D::DecodeBitfileDateTime, RO, {C::Info}},
    {kRegCPLDVersion, "", D::DecodeCPLDVersion, RO, {C::Info}},
    {kRegVidIntControl, "", D::DecodeVidIntControl, RW,
     {C::Interrupt, C::Channel1, C::Channel2, C::Channel3, C::Channel4}},
    {kRegStatus, "", D::DecodeStatusReg, RW, {C::Interrupt, C::Channel1, C::Channel2, C::Timecode}},
    {kRegVidIntControl2, "", D::DecodeVidIntControl2, RW,
     {C::Interrupt, C::Channel5, C::Channel6, C::Channel7, C::Channel8}},
    {kRegStatus2, "", D::DecodeStatus2Reg, RW,
     {C::Interrupt, C::Channel3, C::Channel4, C::Channel5, C::Channel6, C::Channel7, C::Channel8}},
    {kRegInputStatus, "", D::DecodeInputStatusReg, RO, {C::Input, C::Channel1, C::Channel2, C::Audio}},
    {kRegSDIInput3GStatus, "", D::DecodeSDIInputStatusReg, RW, {C::Input, C::Channel1, C::Channel2}},
    {kRegSDIInput3GStatus2, "", D::DecodeSDIInputStatusReg, RW, {C::Input, C::Channel3, C::Channel4}},
    {kRegSDI5678Input3GStatus, "", D::DecodeSDIInputStatusReg, RW,
     {C::Input, C::Channel5, C::Channel6, C::Channel7, C::Channel8}},
    {kRegInputStatus2, "", D::DecodeSDIInputStatus2Reg, RO, {C::Input, C::Channel3, C::Channel4}},
    {kRegInput56Status, "", D::DecodeSDIInputStatus2Reg, RO, {C::Input, C::Channel5, C::Channel6}},
    {kRegInput78Status, "", D::DecodeSDIInputStatus2Reg, RO, {C::Input, C::Channel7, C::Channel8}},
    {kRegFS1ReferenceSelect, "", D::DecodeFS1RefSelectReg, RW, {C::Input, C::Timecode}},
    {kRegSysmonVccIntDieTemp, "", D::DecodeSysmonVccIntDieTemp, RO, {}},
    {kRegSDITransmitControl, "", D::DecodeSDITransmitCtrl, RW,
     {C::Channel1, C::Channel2, C::Channel3, C::Channel4, C::Channel5, C::Channel6, C::Channel7, C::Channel8}},
    {kRegConversionControl, "", D::DecodeConversionCtrl, RW, {C::Channel1, C::Channel2}},
    {kRegSDIWatchdogControlStatus, "", D::DecodeRelayCtrlStat, RW, {}},
    {kRegSDIWatchdogTimeout, "", D::DecodeWatchdogTimeout, RW, {}},
    {kRegSDIWatchdogKick1, "", D::DecodeWatchdogKick, RW, {}},
    {kRegSDIWatchdogKick2, "", D::DecodeWatchdogKick, RW, {}},
};

#define HXR5_BASIC_HIGH_ROW(name, number, decoder, access, class1, class2, class3) \
    {number, #name, D::decoder, kRegAccess_##access, {C::class1, C::class2, C::class3}},
constexpr RegisterRow kHighRows[] = {HXR5_BASIC_HIGH_REGISTERS(HXR5_BASIC_HIGH_ROW)};
#undef HXR5_BASIC_HIGH_ROW

}  // namespace

void SetupBasicRegs(RegisterDatabase& db) {
    DefineRegisterRows(db, kGlobalRows);
    DefineChannelRows(db, kChannelRows);
    DefineRegisterRows(db, kOtherRows);
    DefineRegisterRows(db, kHighRows);
}
