// The registers of the eight audio systems, their shared detect, PCM and
// output map registers, and the audio mixer block 2304 to 2335.
#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using C = RegisterClassID;
using D = RegisterDecoderID;
constexpr RegisterAccess RW = kRegAccess_ReadWrite;
// Rows with this access also put their register into the read-only class.
constexpr RegisterAccess RO = kRegAccess_ReadOnly;

// Audio system 1 first.
constexpr uint32_t kControl[] = {kRegAud1Control, kRegAud2Control, kRegAud3Control, kRegAud4Control,
                                 kRegAud5Control, kRegAud6Control, kRegAud7Control, kRegAud8Control};
// In these arrays the position decides the channel: element 0 belongs to channel 1, element 7 to
// channel 8. A swapped pair would compile but give two registers each other's channel class.
constexpr uint32_t kSourceSelect[] = {kRegAud1SourceSelect, kRegAud2SourceSelect, kRegAud3SourceSelect,
                                      kRegAud4SourceSelect, kRegAud5SourceSelect, kRegAud6SourceSelect,
                                      kRegAud7SourceSelect, kRegAud8SourceSelect};
constexpr uint32_t kDelay[] = {kRegAud1Delay, kRegAud2Delay, kRegAud3Delay, kRegAud4Delay,
                               kRegAud5Delay, kRegAud6Delay, kRegAud7Delay, kRegAud8Delay};
constexpr uint32_t kOutputLast[] = {kRegAud1OutputLastAddr, kRegAud2OutputLastAddr, kRegAud3OutputLastAddr,
                                    kRegAud4OutputLastAddr, kRegAud5OutputLastAddr, kRegAud6OutputLastAddr,
                                    kRegAud7OutputLastAddr, kRegAud8OutputLastAddr};
constexpr uint32_t kInputLast[] = {kRegAud1InputLastAddr, kRegAud2InputLastAddr, kRegAud3InputLastAddr,
                                   kRegAud4InputLastAddr, kRegAud5InputLastAddr, kRegAud6InputLastAddr,
                                   kRegAud7InputLastAddr, kRegAud8InputLastAddr};

// Each register also gets the class of its audio system's channel.
constexpr ChannelRegisterRow kSystemRows[] = {
    {D::DecodeAudControlReg, RW, {C::Audio}, 1, kControl},
    {D::DecodeAudSourceSelectReg, RW, {C::Audio}, 1, kSourceSelect},
    {D::Base, RW, {C::Audio}, 1, kDelay},
    {D::Base, RW, {C::Audio, C::Output}, 1, kOutputLast},
    {D::Base, RW, {C::Audio, C::Input}, 1, kInputLast},
};

// These registers serve several audio systems, so their rows list the channel classes themselves.
// Each channel appears in one detect row and one PCM row, which with the five system rows makes 7
// audio registers per channel.
constexpr RegisterRow kSharedRows[] = {
    {kRegAud1Detect, "", D::DecodeAudDetectReg, RO, {C::Audio, C::Channel1, C::Channel2}},
    {kRegAudDetect2, "", D::DecodeAudDetectReg, RO, {C::Audio, C::Channel3, C::Channel4}},
    {kRegAudioDetect5678,
     "",
     D::DecodeAudDetectReg,
     RO,
     {C::Audio, C::Channel8, C::Channel7, C::Channel6, C::Channel5}},
    {kRegPCMControl4321,
     "",
     D::DecodePCMControlReg,
     RW,
     {C::Audio, C::Channel1, C::Channel2, C::Channel3, C::Channel4}},
    {kRegPCMControl8765,
     "",
     D::DecodePCMControlReg,
     RW,
     {C::Audio, C::Channel5, C::Channel6, C::Channel7, C::Channel8}},
    {kRegAud1Counter, "", D::Base, RO, {C::Audio}},
    {kRegAudioOutputSourceMap, "", D::DecodeAudOutputSrcMap, RW, {C::Audio, C::Output, C::AES, C::HDMI}},
};

// The list macro receives the row macro as its argument, so the registers come from the shared
// list and are not repeated here.
constexpr RegisterRow kMixerRows[] = {HXR5_AUDIO_MIXER_REGISTERS(HXR5_REGISTER_ROW)};

// The level meters of the mixer's main input and output pairs 0 to 7.
constexpr RegisterBlockForm kLevelPairForm = {"", BlockNumberPlace::AfterLabel, "", {C::Audio}};
// A single entry at offset 0 makes each instance one register. The number follows the label
// without a separator, as in "kRegAudioMixerMainInputLevelsPair0".
constexpr RegisterBlockEntry kInputPair[] = {
    {0, "kRegAudioMixerMainInputLevelsPair", D::DecodeAudioMixerLevelsReg, RO, false}};
constexpr RegisterBlockEntry kOutputPair[] = {
    {0, "kRegAudioMixerMainOutputLevelsPair", D::DecodeAudioMixerLevelsReg, RO, false}};

}  // namespace

// The five system rows expand to 5 x 8 = 40 registers and the shared rows add 7; the mixer's
// registers come from its list and the two level blocks.
void SetupAudioRegs(RegisterDatabase& db) {
    DefineChannelRows(db, kSystemRows);
    DefineRegisterRows(db, kSharedRows);
    DefineRegisterRows(db, kMixerRows);
    // Stride 1 with numbering from 0 puts input pair 0 at 2320 and pair 7 at 2327. The final false
    // leaves out channel classes, as a pair number is not a channel.
    DefineRegisterBlock(db, kLevelPairForm, StridedBlockInstances(2320, 1, 8, 0, false), kInputPair);
    // Output pairs follow directly, from 2328 to 2335, the end of the mixer block.
    DefineRegisterBlock(db, kLevelPairForm, StridedBlockInstances(2328, 1, 8, 0, false), kOutputPair);
}
