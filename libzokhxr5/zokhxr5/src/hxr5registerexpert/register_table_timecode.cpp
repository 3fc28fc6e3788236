// The RP 188 and LTC timecode registers of the eight SDI channels and the two
// analog LTC inputs.
#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using C = RegisterClassID;
using D = RegisterDecoderID;
constexpr RegisterAccess RW = kRegAccess_ReadWrite;

// These arrays are indexed by channel, so their order matters: element 0 is channel 1. The DBB
// numbers (29, 64, 268, 273, 342, 418, 427 and 436) have no constant stride, which is why they are
// listed and not built as a block.
constexpr uint32_t kDBB[] = {kRegRP188InOut1DBB, kRegRP188InOut2DBB, kRegRP188InOut3DBB, kRegRP188InOut4DBB,
                             kRegRP188InOut5DBB, kRegRP188InOut6DBB, kRegRP188InOut7DBB, kRegRP188InOut8DBB};
constexpr uint32_t kBits0_31[] = {kRegRP188InOut1Bits0_31, kRegRP188InOut2Bits0_31, kRegRP188InOut3Bits0_31,
                                  kRegRP188InOut4Bits0_31, kRegRP188InOut5Bits0_31, kRegRP188InOut6Bits0_31,
                                  kRegRP188InOut7Bits0_31, kRegRP188InOut8Bits0_31};
constexpr uint32_t kBits32_63[] = {kRegRP188InOut1Bits32_63, kRegRP188InOut2Bits32_63, kRegRP188InOut3Bits32_63,
                                   kRegRP188InOut4Bits32_63, kRegRP188InOut5Bits32_63, kRegRP188InOut6Bits32_63,
                                   kRegRP188InOut7Bits32_63, kRegRP188InOut8Bits32_63};
// Embedded LTC of channels 2 to 8 (channel 1's is also an output register).
constexpr uint32_t kEmbedded0_31[] = {kRegLTC2EmbeddedBits0_31, kRegLTC3EmbeddedBits0_31, kRegLTC4EmbeddedBits0_31,
                                      kRegLTC5EmbeddedBits0_31, kRegLTC6EmbeddedBits0_31, kRegLTC7EmbeddedBits0_31,
                                      kRegLTC8EmbeddedBits0_31};
// Has to run parallel to kEmbedded0_31: both start at channel 2, so the rows that use them pass 2
// as firstChannel.
constexpr uint32_t kEmbedded32_63[] = {kRegLTC2EmbeddedBits32_63, kRegLTC3EmbeddedBits32_63, kRegLTC4EmbeddedBits32_63,
                                       kRegLTC5EmbeddedBits32_63, kRegLTC6EmbeddedBits32_63, kRegLTC7EmbeddedBits32_63,
                                       kRegLTC8EmbeddedBits32_63};

// Each register also gets its channel's class.
constexpr ChannelRegisterRow kChannelRows[] = {
    {D::DecodeRP188InOutDBB, RW, {C::Timecode}, 1, kDBB}, {D::Base, RW, {C::Timecode}, 1, kBits0_31},
    {D::Base, RW, {C::Timecode}, 1, kBits32_63},          {D::Base, RW, {C::Timecode}, 2, kEmbedded0_31},
    {D::Base, RW, {C::Timecode}, 2, kEmbedded32_63},
};

// The empty names leave the names of the basic registers in place. The second analog pair is
// read-only and, unlike the first, belongs to no channel and no direction.
constexpr RegisterRow kOtherRows[] = {
    {kRegLTCEmbeddedBits0_31, "", D::Base, RW, {C::Timecode, C::Channel1, C::Output}},
    {kRegLTCEmbeddedBits32_63, "", D::Base, RW, {C::Timecode, C::Channel1, C::Output}},
    {kRegLTCAnalogBits0_31, "", D::Base, RW, {C::Timecode, C::Channel1, C::Input}},
    {kRegLTCAnalogBits32_63, "", D::Base, RW, {C::Timecode, C::Channel1, C::Input}},
    {kRegLTCStatusControl, "", D::DecodeLTCStatusControlReg, RW, {C::Timecode}},
    {kRegLTC2AnalogBits0_31, "", D::Base, kRegAccess_ReadOnly, {C::Timecode}},
    {kRegLTC2AnalogBits32_63, "", D::Base, kRegAccess_ReadOnly, {C::Timecode}},
};

// The second RP 188 pair of channel n: 200 + 2n and 201 + 2n.
constexpr RegisterBlockForm kSecondPairForm = {"", BlockNumberPlace::None, "", {C::Timecode}};
// Without labels the block gives no names, only decoder, access and classes. With a stride of 2
// the pairs touch: channel 1 has 202 and 203, channel 8 has 216 and 217.
constexpr RegisterBlockEntry kSecondPair[] = {{0, "", D::Base, RW, false}, {1, "", D::Base, RW, false}};

}  // namespace

// The three steps cover separate numbers, 38 + 7 + 16 = 61 registers, so none of them depends on
// what another has entered.
void SetupTimecodeRegs(RegisterDatabase& db) {
    DefineChannelRows(db, kChannelRows);
    DefineRegisterRows(db, kOtherRows);
    DefineRegisterBlock(db, kSecondPairForm, StridedBlockInstances(kRegRP188InOut1Bits0_31_2, 2, 8, 1, true),
                        kSecondPair);
}
