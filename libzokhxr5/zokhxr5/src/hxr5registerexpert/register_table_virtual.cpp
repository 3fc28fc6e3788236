// The virtual registers 10000 (VIRTUALREG_START) to 11023 that the driver
// keeps: the listed names and full rows, the repeated blocks, then every
// number without a name named "VIRTUALREG_START+" and its offset, given the
// base decoder where it has none, and put in "kRegClass_Virtual". It runs
// last, so registers that the HDMI table defined keep their decoders.
#include <string>

#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using C = RegisterClassID;
using D = RegisterDecoderID;
constexpr RegisterAccess RW = kRegAccess_ReadWrite;

// The filling loop in SetupVirtualRegs starts one above this number, so 10000 depends on its
// listed row for its name, decoder and virtual class.
constexpr uint32_t kFirstVirtual = 10000;
constexpr uint32_t kLastVirtual = 11023;

// The decoder and access are placeholders here: a name-only row passes on just its name, and the
// filling loop supplies the base decoder later.
#define HXR5_VIRTUAL_NAME_ROW(name, number) {number, #name, D::Base, RW, {}, true},
#define HXR5_VIRTUAL_FULL_ROW(name, number, decoder, access, class1, class2, class3) \
    {number, #name, D::decoder, kRegAccess_##access, {C::class1, C::class2, C::class3}, false},

struct VirtualRow {
    uint32_t number;
    const char* name;
    RegisterDecoderID decoder;
    RegisterAccess access;
    RegisterClassID classes[3];
    bool nameOnly;
};
constexpr VirtualRow kListedRows[] = {HXR5_VIRTUAL_REGISTERS(HXR5_VIRTUAL_NAME_ROW, HXR5_VIRTUAL_FULL_ROW)};

#undef HXR5_VIRTUAL_NAME_ROW
#undef HXR5_VIRTUAL_FULL_ROW

// Blocks whose names end in their channel (or engine, or input) number.
struct VirtualBlock {
    RegisterBlockForm form;
    uint32_t firstBase;
    // Distance between the bases of two instances; 0 where count is 1, since it is then multiplied
    // by 0 only.
    uint32_t stride;
    uint32_t count;
    // The number in the names of the first instance. It need not be 1: the IP outputs start at 3
    // and are named 3 and 4.
    uint32_t firstNumber;
    // Set for the VPID values alone. In the other blocks the number only ends the name and gives
    // the registers no channel class.
    bool channelClasses;
    // A view of one of the arrays below, which have static storage and so outlive every use of the
    // table.
    std::span<const RegisterBlockEntry> entries;
};

// Fifteen entries with a stride of 15 leave no gap: input 1 takes 10415 to 10429 and input 2 takes
// 10430 to 10444.
constexpr RegisterBlockEntry kIPInputs[] = {
    {0, "RxcEnable", D::Base, RW, false},          {1, "RxcSfp1RxMatch", D::Base, RW, false},
    {2, "RxcSfp1SourceIp", D::Base, RW, false},    {3, "RxcSfp1DestIp", D::Base, RW, false},
    {4, "RxcSfp1SourcePort", D::Base, RW, false},  {5, "RxcSfp1DestPort", D::Base, RW, false},
    {6, "RxcSfp1Vlan", D::Base, RW, false},        {7, "RxcSfp2RxMatch", D::Base, RW, false},
    {8, "RxcSfp2SourceIp", D::Base, RW, false},    {9, "RxcSfp2DestIp", D::Base, RW, false},
    {10, "RxcSfp2SourcePort", D::Base, RW, false}, {11, "RxcSfp2DestPort", D::Base, RW, false},
    {12, "RxcSfp2Vlan", D::Base, RW, false},       {13, "RxcSsrc", D::Base, RW, false},
    {14, "RxcPlayoutDelay", D::Base, RW, false},
};
constexpr RegisterBlockEntry kIPOutputs[] = {
    {0, "TxcEnable", D::Base, RW, false},         {1, "TxcSfp1LocalPort", D::Base, RW, false},
    {2, "TxcSfp1RemoteIp", D::Base, RW, false},   {3, "TxcSfp1RemotePort", D::Base, RW, false},
    {4, "TxcSfp2LocalPort", D::Base, RW, false},  {5, "TxcSfp2RemoteIp", D::Base, RW, false},
    {6, "TxcSfp2RemotePort", D::Base, RW, false},
};
constexpr RegisterBlockEntry kIPDecoders[] = {
    {0, "Rxc_2DecodeSelectionMode", D::Base, RW, false},
    {1, "Rxc_2DecodeProgramNumber", D::Base, RW, false},
    {2, "Rxc_2DecodeProgramPID", D::Base, RW, false},
    {3, "Rxc_2DecodeAudioNumber", D::Base, RW, false},
};
constexpr RegisterBlockEntry kIPEncoders[] = {
    {0, "Txc_2EncodeVideoFormat", D::Base, RW, false}, {1, "Txc_2EncodeUllMode", D::Base, RW, false},
    {2, "Txc_2EncodeBitDepth", D::Base, RW, false},    {3, "Txc_2EncodeChromaSubSamp", D::Base, RW, false},
    {4, "Txc_2EncodeMbps", D::Base, RW, false},        {5, "Txc_2EncodeAudioChannels", D::Base, RW, false},
    {6, "Txc_2EncodeStreamType", D::Base, RW, false},  {7, "Txc_2EncodeProgramPid", D::Base, RW, false},
    {8, "Txc_2EncodeVideoPid", D::Base, RW, false},    {9, "Txc_2EncodePcrPid", D::Base, RW, false},
    {10, "Txc_2EncodeAudio1Pid", D::Base, RW, false},
};
// Also used a second time for channel 1 under names without a number, so a change here affects
// both definitions.
constexpr RegisterBlockEntry kVPIDValues[] = {
    {0, "HXR5VPIDTransferCharacteristics", D::Base, RW, false},
    {1, "HXR5VPIDColorimetry", D::Base, RW, false},
    {2, "HXR5VPIDLuminance", D::Base, RW, false},
};
// The HDR metadata of channel 1: "kVRegHdr" (output) or "kVRegHdrIn" (input), the value, "Ch1".
constexpr RegisterBlockEntry kHDRValues[] = {
    {0, "ColorimetryCh", D::Base, RW, false},   {1, "TransferCh", D::Base, RW, false},
    {2, "LuminanceCh", D::Base, RW, false},     {3, "GreenXCh", D::Base, RW, false},
    {4, "GreenYCh", D::Base, RW, false},        {5, "BlueXCh", D::Base, RW, false},
    {6, "BlueYCh", D::Base, RW, false},         {7, "RedXCh", D::Base, RW, false},
    {8, "RedYCh", D::Base, RW, false},          {9, "WhiteXCh", D::Base, RW, false},
    {10, "WhiteYCh", D::Base, RW, false},       {11, "MasterLumMaxCh", D::Base, RW, false},
    {12, "MasterLumMinCh", D::Base, RW, false}, {13, "MaxCLLCh", D::Base, RW, false},
    {14, "MaxFALLCh", D::Base, RW, false},
};
constexpr RegisterBlockEntry kVPIDRGBRange[] = {{0, "HXR5VPIDRGBRange", D::Base, RW, false}};
// Four entries for each of four engines, 10608 to 10623. They are the read-only registers of the
// virtual range.
constexpr RegisterBlockEntry kDMARates[] = {
    {0, "DmaTransferRateC2H", D::DecodeDMAXferRate, kRegAccess_ReadOnly, false},
    {1, "DmaHardwareRateC2H", D::DecodeDMAXferRate, kRegAccess_ReadOnly, false},
    {2, "DmaTransferRateH2C", D::DecodeDMAXferRate, kRegAccess_ReadOnly, false},
    {3, "DmaHardwareRateH2C", D::DecodeDMAXferRate, kRegAccess_ReadOnly, false},
};

constexpr BlockNumberPlace kAfter = BlockNumberPlace::AfterLabel;
// The fields are form, first base, stride, count, first number, channel classes and entries. For
// the IP outputs, 10445 + 7 x 1 + 0 gives 10452, named kVRegTxcEnable4.
constexpr VirtualBlock kBlocks[] = {
    {{"kVReg", kAfter, "", {C::IP, C::Input}}, 10415, 15, 2, 1, false, kIPInputs},
    {{"kVReg", kAfter, "", {C::IP, C::Output}}, 10445, 7, 2, 3, false, kIPOutputs},
    {{"kVReg", kAfter, "", {C::IP, C::Input}}, 10463, 4, 2, 1, false, kIPDecoders},
    {{"kVReg", kAfter, "", {C::IP, C::Output}}, 10471, 11, 2, 1, false, kIPEncoders},
    {{"kVReg", kAfter, "", {C::HDR, C::VPID}}, 10530, 3, 8, 1, true, kVPIDValues},
    {{"kVRegHdr", kAfter, "", {C::HDR}}, 10557, 0, 1, 1, false, kHDRValues},
    {{"kVRegHdrIn", kAfter, "", {C::HDR, C::Input}}, 10577, 0, 1, 1, false, kHDRValues},
    {{"kVReg", kAfter, "", {C::VPID}}, 10593, 1, 8, 1, false, kVPIDRGBRange},
    {{"kVReg", kAfter, "", {C::DMA}}, 10608, 4, 4, 1, false, kDMARates},
};

// The HDMI input information of inputs 1 and 2, 8 apart; every register is of
// the HDR class but the AVI information of both and the DRM information of input 1.
constexpr const char* kHDMIInputInfo[] = {
    "HDMIInAviInfo",       "HDMIInDrmInfo",       "HDMIInDrmGreenPrimary",       "HDMIInDrmBluePrimary",
    "HDMIInDrmRedPrimary", "HDMIInDrmWhitePoint", "HDMIInDrmMasteringLuminence", "HDMIInDrmLightLevel"};

void DefineListedRow(RegisterDatabase& db, const VirtualRow& row) {
    if (row.nameOnly) {
        db.AssignRegisterName(row.number, row.name);
        return;
    }
    DefineRegister(db,
                   {row.number, row.name, row.decoder, row.access, {row.classes[0], row.classes[1], row.classes[2]}});
}

}  // namespace

void SetupVirtualRegs(RegisterDatabase& db) {
    for (const VirtualRow& row : kListedRows)
        DefineListedRow(db, row);
    for (const VirtualBlock& block : kBlocks) {
        // The instances are a temporary vector. It lives until the call returns, which is as long
        // as the span made from it is needed.
        DefineRegisterBlock(
            db, block.form,
            StridedBlockInstances(block.firstBase, block.stride, block.count, block.firstNumber, block.channelClasses),
            block.entries);
    }
    // The VPID values of channel 1 are defined once more without the channel
    // number: the names are not taken, the classes are added again.
    const RegisterBlockInstance channel1 = {10530, 1, C::Channel1};
    // Has to follow the block loop: the first name given to a number stays, so running earlier
    // would name 10530 kVRegHXR5VPIDTransferCharacteristics without its 1.
    DefineRegisterBlock(db, {"kVReg", BlockNumberPlace::None, "", {C::HDR, C::VPID}}, std::span(&channel1, 1),
                        kVPIDValues);
    for (uint32_t input = 1; input <= 2; ++input) {
        for (uint32_t index = 0; index < std::size(kHDMIInputInfo); ++index) {
            // Index 0 is the AVI information and index 1 the DRM information. So 10624, 10625 and
            // 10632 stay out of the HDR class, while 10633, the DRM information of input 2, is in
            // it.
            const bool hdr = index != 0 && !(input == 1 && index == 1);
            // Each input has eight values, so input 2 with index 7 is 10624 + 8 + 7 = 10639.
            db.AddRegister(10624 + 8 * (input - 1) + index,
                           "kVReg" + std::string(kHDMIInputInfo[index]) + std::to_string(input),
                           &RegisterDecoderFor(D::Base), RW, RegisterClassName(C::HDMI), RegisterClassName(C::Input),
                           hdr ? RegisterClassName(C::HDR) : std::string());
        }
    }

    const RegisterDecoder* base = &RegisterDecoderFor(D::Base);
    const std::string& virtualClass = RegisterClassName(C::Virtual);
    // Runs after all rows and blocks, because it may fill only what they left open.
    for (uint32_t number = kFirstVirtual + 1; number <= kLastVirtual; ++number) {
        // Register 10006 has no name of its own and becomes VIRTUALREG_START+6.
        if (!db.HasName(number))
            db.AssignRegisterName(number, "VIRTUALREG_START+" + std::to_string(number - kFirstVirtual));
        // No check is needed: a decoder given earlier stays, so 10615 keeps DecodeDMAXferRate and
        // only numbers without one get the base decoder.
        db.AssignRegisterDecoder(number, base);
        db.AssignRegisterAccess(number, RW);
        // Classes accumulate, so this adds to those from the rows and blocks and replaces none.
        db.AddRegisterClass(number, virtualClass);
    }
    db.AddRegisterClass(kVRegAudioOutputToneSelect, RegisterClassName(C::Audio));
    // Register 10391 lies between these four and is left out of the class.
    for (uint32_t number : {10389u, 10390u, 10392u, 10393u})
        db.AddRegisterClass(number, RegisterClassName(C::Anc));
}
