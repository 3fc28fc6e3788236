// The HDMI registers: control, status and HDR registers of the first 512, the
// HDMI V2 registers, four groups of virtual HDMI registers, the HDMI input and
// output register blocks (each at two bases), and the HDMI classes of the
// multi-raster control registers.
#include "hxr5_register_names.h"
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using C = RegisterClassID;
using D = RegisterDecoderID;
constexpr RegisterAccess RW = kRegAccess_ReadWrite;

// Each row carries one direction class: the output control is Output, while the input status and
// input control are Input. All three belong to channel 1.
constexpr RegisterRow kControlRows[] = {
    {kRegHDMIOutControl, "", D::DecodeHDMIOutputControl, RW, {C::HDMI, C::Output, C::Channel1}},
    {kRegHDMIInputStatus, "", D::DecodeHDMIInputStatus, RW, {C::HDMI, C::Input, C::Channel1}},
    {kRegHDMIInputControl, "", D::DecodeHDMIInputControl, RW, {C::HDMI, C::Input, C::Channel1}},
};

// The HDR metadata registers and the HDR control register of the first 512.
constexpr RegisterBlockForm kHDRForm = {"", BlockNumberPlace::None, "", {C::HDMI, C::Output, C::HDR}};
// One block with no channel class. Its number 0 appears nowhere, because the form puts no block
// number into a name and the labels are empty.
constexpr RegisterBlockInstance kHDRBase[] = {{kRegHDMIHDRGreenPrimary, 0, C::None}};
// Seven consecutive registers, six metadata and one control. The same layout is laid over the HDR
// part of each virtual group, so a change here alters all five places at once.
constexpr RegisterBlockEntry kHDRRegisters[] = {
    {0, "", D::DecodeHDMIOutHDRPrimary, RW, false}, {1, "", D::DecodeHDMIOutHDRPrimary, RW, false},
    {2, "", D::DecodeHDMIOutHDRPrimary, RW, false}, {3, "", D::DecodeHDMIOutHDRPrimary, RW, false},
    {4, "", D::DecodeHDMIOutHDRPrimary, RW, false}, {5, "", D::DecodeHDMIOutHDRPrimary, RW, false},
    {6, "", D::DecodeHDMIOutHDRControl, RW, false},
};

// The multi-raster control registers keep their name and decoder and gain these classes.
constexpr RegisterBlockForm kMultiRasterForm = {"", BlockNumberPlace::None, "", {C::HDMI, C::Output, C::Channel1}};
// Offsets 0 to 3 reach kRegMRQ1Control and the three numbers after it, so those four registers
// must stay consecutive.
constexpr RegisterBlockInstance kMultiRasterBase[] = {{kRegMRQ1Control, 0, C::None}};
constexpr RegisterBlockEntry kMultiRasterControls[] = {
    {0, "", D::Base, RW, false}, {1, "", D::Base, RW, false}, {2, "", D::Base, RW, false}, {3, "", D::Base, RW, false}};

constexpr RegisterBlockForm kV2Form = {"", BlockNumberPlace::None, "", {C::HDMI, C::Input}};
constexpr RegisterBlockInstance kV2Base[] = {{kRegHDMIV2I2C1Control, 0, C::None}};
// Both ends belong to the range, hence the + 1. Every number between the two constants is defined,
// whether or not it has a name of its own, and the first constant must not exceed the second
// because the subtraction is unsigned.
constexpr uint32_t kV2Count = kRegHDMIV2i2c2Data - kRegHDMIV2I2C1Control + 1;

// A group of virtual HDMI registers: output control, input status and
// control, output status, six HDR metadata registers and the HDR control.
// Group 1 keeps its output status apart, at 10641.
constexpr RegisterRow kVirtualGroup1[] = {
    {10646, "", D::DecodeHDMIOutputControl, RW, {C::HDMI, C::Output, C::Channel1}},
    {10647, "", D::DecodeHDMIInputStatus, RW, {C::HDMI, C::Input, C::Channel1}},
    {10648, "", D::DecodeHDMIInputControl, RW, {C::HDMI, C::Input, C::Channel1}},
    {10641, "", D::Base, RW, {C::HDMI, C::Output, C::Channel1}},
};
// The HDR part follows the group's first three registers at once: 10646 to 10648, then 10649 to
// 10655. Group 2 starts right after it at 10656.
constexpr RegisterBlockInstance kVirtualGroup1HDR[] = {{10649, 1, C::None}};
// Groups 2 to 4, eleven numbers each; every one is of channel class 1.
constexpr RegisterBlockForm kVirtualGroupForm = {"", BlockNumberPlace::None, "", {C::HDMI}};
// The classes of a form apply to all of its entries, but these four differ in direction. The form
// therefore gives only HDMI, and SetupHDMIRegs adds Output or Input place by place.
constexpr RegisterBlockEntry kVirtualGroup[] = {
    {0, "", D::DecodeHDMIOutputControl, RW, false},
    {1, "", D::DecodeHDMIInputStatus, RW, false},
    {2, "", D::DecodeHDMIInputControl, RW, false},
    {3, "", D::Base, RW, false},
};
// The bases are 11 apart, four registers here plus seven for HDR, so the groups touch without
// overlapping: 10656 to 10666, 10667 to 10677 and 10678 to 10688.
constexpr RegisterBlockInstance kVirtualGroups[] = {
    {10656, 2, C::Channel1}, {10667, 3, C::Channel1}, {10678, 4, C::Channel1}};
// The direction classes of the first four places of a group.
constexpr RegisterClassID kVirtualGroupDirections[] = {C::Output, C::Input, C::Input, C::Output};

constexpr RegisterBlockForm kInput4Form = {"reg_hdmiin4_", BlockNumberPlace::None, "", {C::HDMI, C::Input}};
// Names contain no block number, so both blocks use the same ones: 7424 and 9472 are each
// reg_hdmiin4_videocontrol. Only the register number and the channel class tell the two apart.
constexpr RegisterBlockInstance kInput4Bases[] = {{7424, 1, C::Channel1}, {9472, 2, C::Channel2}};
// Offsets 23 to 29 have no entry, so nothing is defined for them in either block. The offset is
// written in each entry, not counted from its position, so entries can be left out without moving
// the others.
constexpr RegisterBlockEntry kInput4[] = {
    {0, "videocontrol", D::Base, RW, false},       {1, "videodetect0", D::Base, RW, false},
    {2, "videodetect1", D::Base, RW, false},       {3, "videodetect2", D::Base, RW, false},
    {4, "videodetect3", D::Base, RW, false},       {5, "videodetect4", D::Base, RW, false},
    {6, "videodetect5", D::Base, RW, false},       {7, "videodetect6", D::Base, RW, false},
    {8, "videodetect7", D::Base, RW, false},       {9, "auxcontrol", D::Base, RW, false},
    {10, "receiverstatus", D::Base, RW, false},    {11, "auxpacketignore0", D::Base, RW, false},
    {12, "auxpacketignore1", D::Base, RW, false},  {13, "auxpacketignore2", D::Base, RW, false},
    {14, "auxpacketignore3", D::Base, RW, false},  {15, "redrivercontrol", D::Base, RW, false},
    {16, "refclockfrequency", D::Base, RW, false}, {17, "tmdsclockfrequency", D::Base, RW, false},
    {18, "rxclockfrequency", D::Base, RW, false},  {19, "rxoversampling", D::Base, RW, false},
    {20, "output_config", D::Base, RW, false},     {21, "input_status", D::Base, RW, false},
    {22, "control", D::Base, RW, false},           {30, "croplocation", D::Base, RW, false},
    {31, "pixelcontrol", D::Base, RW, false},
};

constexpr RegisterBlockForm kInputForm = {"reg_hdmiin_", BlockNumberPlace::None, "", {C::HDMI, C::Input}};
// The class is stated, not derived from the block number: blocks 1 and 2 of this family belong to
// channels 3 and 4, because the other input blocks already use channels 1 and 2.
constexpr RegisterBlockInstance kInputBases[] = {{11264, 1, C::Channel3}, {12288, 2, C::Channel4}};
// Offsets 16 and 17 are left undefined, so output_config, input_status and control sit at 18 to 20
// here but at 20 to 22 in kInput4. The two layouts are not interchangeable.
constexpr RegisterBlockEntry kInput[] = {
    {0, "i2c_control", D::Base, RW, false},
    {1, "i2c_data", D::Base, RW, false},
    {2, "video_setup", D::Base, RW, false},
    {3, "hsync_duration", D::Base, RW, false},
    {4, "h_active", D::Base, RW, false},
    {5, "vsync_duration_fld1", D::Base, RW, false},
    {6, "vsync_duration_fld2", D::Base, RW, false},
    {7, "v_active_fld1", D::Base, RW, false},
    {8, "v_active_fld2", D::Base, RW, false},
    {9, "video_status", D::Base, RW, false},
    {10, "horizontal_data", D::Base, RW, false},
    {11, "hblank_data0", D::Base, RW, false},
    {12, "hblank_data1", D::Base, RW, false},
    {13, "vertical_data_fld1", D::Base, RW, false},
    {14, "vertical_data_fld2", D::Base, RW, false},
    {15, "color_depth", D::Base, RW, false},
    {18, "output_config", D::Base, RW, false},
    {19, "input_status", D::Base, RW, false},
    {20, "control", D::Base, RW, false},
};

constexpr RegisterBlockForm kOutput4Form = {"reg_hdmiout4_", BlockNumberPlace::None, "", {C::HDMI, C::Output}};
// The blocks are 64 apart and the highest offset is 33, so the first ends at 7521, well before
// 7552. Both also lie clear of the first input block, which ends at 7455.
constexpr RegisterBlockInstance kOutput4Bases[] = {{7488, 1, C::Channel1}, {7552, 2, C::Channel2}};
// Offsets 10, 12 to 14 and 25 to 29 have no entry. Up to offset 9 the layout runs parallel to
// kInput4, with videosetup registers where that one has videodetect.
constexpr RegisterBlockEntry kOutput4[] = {
    {0, "videocontrol", D::Base, RW, false},       {1, "videosetup0", D::Base, RW, false},
    {2, "videosetup1", D::Base, RW, false},        {3, "videosetup2", D::Base, RW, false},
    {4, "videosetup3", D::Base, RW, false},        {5, "videosetup4", D::Base, RW, false},
    {6, "videosetup5", D::Base, RW, false},        {7, "videosetup6", D::Base, RW, false},
    {8, "videosetup7", D::Base, RW, false},        {9, "auxcontrol", D::Base, RW, false},
    {11, "audiocontrol", D::Base, RW, false},      {15, "redrivercontrol", D::Base, RW, false},
    {16, "refclockfrequency", D::Base, RW, false}, {17, "tmdsclockfrequency", D::Base, RW, false},
    {18, "txclockfrequency", D::Base, RW, false},  {19, "fpllclockfrequency", D::Base, RW, false},
    {20, "audio_cts1", D::Base, RW, false},        {21, "audio_cts2", D::Base, RW, false},
    {22, "audio_cts3", D::Base, RW, false},        {23, "audio_cts4", D::Base, RW, false},
    {24, "audio_n", D::Base, RW, false},           {30, "croplocation", D::Base, RW, false},
    {31, "pixelcontrol", D::Base, RW, false},      {32, "i2ccontrol", D::Base, RW, false},
    {33, "i2cedid", D::Base, RW, false},
};

}  // namespace

void SetupHDMIRegs(RegisterDatabase& db) {
    DefineRegisterRows(db, kControlRows);
    DefineRegisterBlock(db, kHDRForm, kHDRBase, kHDRRegisters);
    DefineRegisterBlock(db, kMultiRasterForm, kMultiRasterBase, kMultiRasterControls);
    // The entries differ only in their offset, so they are generated from the range instead of
    // being written out as a table.
    std::vector<RegisterBlockEntry> v2;
    for (uint32_t offset = 0; offset < kV2Count; ++offset)
        v2.push_back({offset, "", D::Base, RW, false});
    DefineRegisterBlock(db, kV2Form, kV2Base, v2);

    DefineRegisterRows(db, kVirtualGroup1);
    DefineRegisterBlock(db, kHDRForm, kVirtualGroup1HDR, kHDRRegisters);
    // Each pass completes one group: its four leading registers, their direction classes, then its
    // HDR part. Group 3 gives 10667 to 10670, then 10671 to 10677.
    for (const RegisterBlockInstance& group : kVirtualGroups) {
        // A span of length one presents this single group as a list of instances without copying
        // it.
        DefineRegisterBlock(db, kVirtualGroupForm, std::span(&group, 1), kVirtualGroup);
        // Place indexes kVirtualGroupDirections and the offsets of kVirtualGroup alike, so both
        // tables must keep the same order and length. For group 2, 10656 and 10659 become Output,
        // 10657 and 10658 Input.
        for (uint32_t place = 0; place < std::size(kVirtualGroupDirections); ++place)
            db.AddRegisterClass(group.base + place, RegisterClassName(kVirtualGroupDirections[place]));
        // The + 4 skips the entries of kVirtualGroup and must grow with that table. The HDR form
        // brings its own Output class, so no direction is added for these registers.
        const RegisterBlockInstance hdr = {group.base + 4, group.number, C::None};
        DefineRegisterBlock(db, kHDRForm, std::span(&hdr, 1), kHDRRegisters);
    }

    DefineRegisterBlock(db, kInput4Form, kInput4Bases, kInput4);
    DefineRegisterBlock(db, kInputForm, kInputBases, kInput);
    DefineRegisterBlock(db, kOutput4Form, kOutput4Bases, kOutput4);
}
