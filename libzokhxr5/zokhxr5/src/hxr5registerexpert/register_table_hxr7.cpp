// The HXR7 frame-store blocks: 64 registers for each of four frame stores,
// named "kRegHXR7FS<s>_" and a suffix (the offset for the unnamed ones).
#include <array>
#include <string>
#include <vector>

#include "register_table_rows.h"
#include "register_tables.h"

namespace {

using D = RegisterDecoderID;

// The index is the register's offset in the block, so the 23 names cover offsets 0 to 22. A name
// inserted in the middle would rename every register after it.
constexpr const char* kNamedSuffixes[] = {
    "LineLengthPitch",
    "ROIVHSize",
    "ROIF1StartAddr",
    "ROIF2StartAddr",
    "ROIF1VHOffsets",
    "ROIF2VHOffsets",
    "DisplayHorzPixelsPerLine",
    "DisplayFID",
    "F1ActiveLines",
    "F2ActiveLines",
    "RasterControl",
    "RasterPixelSkip",
    "RasterVideoFill_YCb_GB",
    "RasterVideoFill_Cr_AR",
    "RasterROIFillAlpha",
    "Status",
    "RasterOutputTimingPreset",
    "RasterVTotalLines",
    "RasterSmpteFramePulse",
    "RasterOddLineStartAddress",
    "RasterOffsetBlue",
    "RasterOffsetRed",
    "RasterOffsetAlpha",
};
constexpr uint32_t kBlockSize = 64;

constexpr RegisterBlockForm kFrameStoreForm = {
    "kRegHXR7FS", BlockNumberPlace::BeforeLabel, "_", {RegisterClassID::HXR7FrameStore}};

}  // namespace

void SetupHXR7FrameStoreRegs(RegisterDatabase& db) {
    // Offsets 23 to 62 are named by their number and decode to nothing.
    static const std::array<std::string, kBlockSize> suffixes = [] {
        std::array<std::string, kBlockSize> names;
        for (uint32_t offset = 0; offset < kBlockSize; ++offset)
            names[offset] = offset < std::size(kNamedSuffixes) ? kNamedSuffixes[offset] : std::to_string(offset);
        // Replaces the "63" that the loop has just written, so this must come after it.
        names[kBlockSize - 1] = "InputSourceSelect";
        return names;
    }();
    std::vector<RegisterBlockEntry> entries;
    for (uint32_t offset = 0; offset < kBlockSize; ++offset) {
        // Has to match the naming above: the 23 named offsets and the last one are decoded.
        const bool decoded = offset < std::size(kNamedSuffixes) || offset == kBlockSize - 1;
        entries.push_back(
            {offset, suffixes[offset].c_str(), decoded ? D::DecodeHXR7FSReg : D::Base, kRegAccess_ReadWrite, false});
    }
    // Offset 40 of frame store 2 is register 13312 + 64 + 40 = 13416, named kRegHXR7FS2_40.
    DefineRegisterBlock(db, kFrameStoreForm, StridedBlockInstances(13312, kBlockSize, 4, 1, true), entries);
}
