// The video mixers: control, flat-matte and coefficient registers of mixers 1
// to 4 (mixer m works on channels 2m-1 and 2m) and mixer 1's split control.
#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using C = RegisterClassID;
using D = RegisterDecoderID;
constexpr RegisterAccess RW = kRegAccess_ReadWrite;

// Each mixer's three registers must carry the same channel pair, so that a search by channel finds
// all of them: mixer 3 has Channel5 and Channel6 in its control, flat-matte and coefficient rows.
// The pair is written out in every row and nothing derives it from the mixer number, so a new row
// needs both classes. The split control is the exception, with Channel1 alone. The coefficient
// rows use the Base decoder, while the control and flat-matte rows share one specific decoder per
// kind across the four mixers.
constexpr RegisterRow kMixerRows[] = {
    {kRegVidProc1Control, "", D::DecodeVidProcControl, RW, {C::Mixer, C::Channel1, C::Channel2}},
    {kRegVidProc2Control, "", D::DecodeVidProcControl, RW, {C::Mixer, C::Channel3, C::Channel4}},
    {kRegVidProc3Control, "", D::DecodeVidProcControl, RW, {C::Mixer, C::Channel5, C::Channel6}},
    {kRegVidProc4Control, "", D::DecodeVidProcControl, RW, {C::Mixer, C::Channel7, C::Channel8}},
    {kRegSplitControl, "", D::DecodeSplitControl, RW, {C::Mixer, C::Channel1}},
    {kRegFlatMatteValue, "", D::DecodeFlatMatteValue, RW, {C::Mixer, C::Channel1, C::Channel2}},
    {kRegFlatMatte2Value, "", D::DecodeFlatMatteValue, RW, {C::Mixer, C::Channel3, C::Channel4}},
    {kRegFlatMatte3Value, "", D::DecodeFlatMatteValue, RW, {C::Mixer, C::Channel5, C::Channel6}},
    {kRegFlatMatte4Value, "", D::DecodeFlatMatteValue, RW, {C::Mixer, C::Channel7, C::Channel8}},
    {kRegMixer1Coefficient, "", D::Base, RW, {C::Mixer, C::Channel1, C::Channel2}},
    {kRegMixer2Coefficient, "", D::Base, RW, {C::Mixer, C::Channel3, C::Channel4}},
    {kRegMixer3Coefficient, "", D::Base, RW, {C::Mixer, C::Channel5, C::Channel6}},
    {kRegMixer4Coefficient, "", D::Base, RW, {C::Mixer, C::Channel7, C::Channel8}},
};

}  // namespace

void SetupMixerRegs(RegisterDatabase& db) { DefineRegisterRows(db, kMixerRows); }
