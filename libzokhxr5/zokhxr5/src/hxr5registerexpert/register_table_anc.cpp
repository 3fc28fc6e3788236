// The blocks of the eight ancillary-data extractors and inserters (64 numbers
// each, one per channel) and of the four auxiliary-packet extractors (one per
// HDMI input), named "Extract <n> <label>" and "Insert <n> <label>".
#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using C = RegisterClassID;
using D = RegisterDecoderID;
// Each entry below uses this access, the memory usage registers included, so these blocks add
// nothing to the read-only class.
constexpr RegisterAccess RW = kRegAccess_ReadWrite;

// A name is the prefix, the instance number, the separator and the entry's label: "Extract " + 3 +
// " " + "Control" gives "Extract 3 Control". The classes listed here go to each register of the
// block, in addition to the channel class of its instance.
constexpr RegisterBlockForm kExtractorForm = {"Extract ", BlockNumberPlace::BeforeLabel, " ", {C::Anc, C::Input}};
// The classes reach only entries that are more than a name: offset 15 of the inserter is left out,
// so each inserter adds 18 registers to the ancillary class, not 19.
constexpr RegisterBlockForm kInserterForm = {"Insert ", BlockNumberPlace::BeforeLabel, " ", {C::Anc, C::Output}};
// The prefix is the same as for the ancillary extractors, so "Extract 1 Control" names both
// register 4096 and register 7616. The class, Aux or Anc, tells them apart.
constexpr RegisterBlockForm kAuxExtractorForm = {"Extract ", BlockNumberPlace::BeforeLabel, " ", {C::Aux, C::Input}};

// Offsets 22 to 26 are not defined.
constexpr RegisterBlockEntry kExtractor[] = {
    {0, "Control", D::DecodeAncExtControlReg, RW, false},
    {1, "F1 Start Address", D::Base, RW, false},
    {2, "F1 End Address", D::Base, RW, false},
    {3, "F2 Start Address", D::Base, RW, false},
    {4, "F2 End Address", D::Base, RW, false},
    {5, "Field Cutoff Lines", D::DecodeAncExtFieldLinesReg, RW, false},
    {6, "Memory Total", D::DecodeAncExtStatusReg, RW, false},
    {7, "F1 Memory Usage", D::DecodeAncExtStatusReg, RW, false},
    {8, "F2 Memory Usage", D::DecodeAncExtStatusReg, RW, false},
    {9, "V Blank Lines", D::DecodeAncExtFieldLinesReg, RW, false},
    {10, "Lines Per Frame", D::Base, RW, false},
    {11, "Field ID Lines", D::DecodeAncExtFieldLinesReg, RW, false},
    {12, "Ignore DID 1-4", D::DecodeAncExtIgnoreDIDReg, RW, false},
    {13, "Ignore DID 5-8", D::DecodeAncExtIgnoreDIDReg, RW, false},
    {14, "Ignore DID 9-12", D::DecodeAncExtIgnoreDIDReg, RW, false},
    {15, "Ignore DID 13-16", D::DecodeAncExtIgnoreDIDReg, RW, false},
    {16, "Ignore DID 17-20", D::DecodeAncExtIgnoreDIDReg, RW, false},
    {17, "Analog Start Line", D::DecodeAncExtFieldLinesReg, RW, false},
    {18, "Analog F1 Y Filter", D::DecodeAncExtAnalogFilterReg, RW, false},
    {19, "Analog F2 Y Filter", D::DecodeAncExtAnalogFilterReg, RW, false},
    {20, "Analog F1 C Filter", D::DecodeAncExtAnalogFilterReg, RW, false},
    {21, "Analog F2 C Filter", D::DecodeAncExtAnalogFilterReg, RW, false},
    {27, "Analog Act Line Len", D::Base, RW, false},
};

// Offset 15 only has a name.
constexpr RegisterBlockEntry kInserter[] = {
    {0, "Field Bytes", D::DecodeAncInsValuePairReg, RW, false},
    {1, "Control", D::DecodeAncInsControlReg, RW, false},
    {2, "F1 Start Address", D::Base, RW, false},
    {3, "F2 Start Address", D::Base, RW, false},
    {4, "Pixel Delay", D::DecodeAncInsValuePairReg, RW, false},
    {5, "Active Start", D::DecodeAncInsValuePairReg, RW, false},
    {6, "Pixels Per Line", D::DecodeAncInsValuePairReg, RW, false},
    {7, "Lines Per Frame", D::Base, RW, false},
    {8, "Field ID Lines", D::DecodeAncInsValuePairReg, RW, false},
    {9, "Payload ID Control", D::Base, RW, false},
    {10, "Payload ID", D::Base, RW, false},
    {11, "Chroma Blank Lines", D::DecodeAncInsValuePairReg, RW, false},
    {12, "F1 C Blanking Mask", D::DecodeAncInsChromaBlankReg, RW, false},
    {13, "F2 C Blanking Mask", D::DecodeAncInsChromaBlankReg, RW, false},
    {14, "Field Bytes High", D::DecodeAncInsValuePairReg, RW, false},
    {15, "Reserved 15", D::Base, RW, true},
    {16, "RTP Payload ID", D::Base, RW, false},
    {17, "RTP SSRC", D::Base, RW, false},
    {18, "IP Channel", D::Base, RW, false},
};

// Offsets 4 and 5 are not defined.
constexpr RegisterBlockEntry kAuxExtractor[] = {
    {0, "Control", D::DecodeAuxExtControlReg, RW, false},
    {1, "F1 Start Address", D::Base, RW, false},
    {2, "F1 End Address", D::Base, RW, false},
    {3, "F2 Start Address", D::Base, RW, false},
    {6, "Memory Total", D::DecodeAncExtStatusReg, RW, false},
    {7, "F1 Memory Usage", D::DecodeAncExtStatusReg, RW, false},
    {8, "F2 Memory Usage", D::DecodeAncExtStatusReg, RW, false},
    {9, "V Blank Lines", D::DecodeAncExtFieldLinesReg, RW, false},
    {10, "Lines Per Frame", D::Base, RW, false},
    {11, "Field ID Lines", D::DecodeAncExtFieldLinesReg, RW, false},
    {12, "Ignore DID 1-4", D::DecodeAncExtIgnoreDIDReg, RW, false},
    {13, "Ignore DID 5-8", D::DecodeAncExtIgnoreDIDReg, RW, false},
    {14, "Ignore DID 9-12", D::DecodeAncExtIgnoreDIDReg, RW, false},
    {15, "Ignore DID 13-16", D::DecodeAncExtIgnoreDIDReg, RW, false},
    {16, "Buffer Fill", D::Base, RW, false},
};

}  // namespace

// Register number is first register + 64 x (channel - 1) + offset. Offsets must therefore stay
// below 64, or an entry would land in the next channel's block. The two ranges meet without
// overlapping, so the order of the two calls does not matter.
void SetupAncExtInsRegs(RegisterDatabase& db) {
    // Eight blocks from 4096, numbered from 1, each adding its channel's class. Extractor 3 starts
    // at 4096 + 2 x 64 = 4224, so its "Ignore DID 1-4" at offset 12 is register 4236. The last
    // block ends at 4607, just before the first inserter.
    DefineRegisterBlock(db, kExtractorForm, StridedBlockInstances(4096, 64, 8, 1, true), kExtractor);
    // Inserter 8 starts at 4608 + 7 x 64 = 5056, which puts "Insert 8 IP Channel" at 5074.
    DefineRegisterBlock(db, kInserterForm, StridedBlockInstances(4608, 64, 8, 1, true), kInserter);
}

void SetupAuxExtRegs(RegisterDatabase& db) {
    // Four blocks start at 7616, 7680, 7744 and 7808, and take the classes of channels 1 to 4.
    // With 15 entries each they define 60 registers.
    DefineRegisterBlock(db, kAuxExtractorForm, StridedBlockInstances(7616, 64, 4, 1, true), kAuxExtractor);
}
