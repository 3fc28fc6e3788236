/*
 * Checks RegisterDatabase by filling a small database through its primitives and reading it back
 * through the lookups and the entry counts. Each test builds a database of its own, so register
 * numbers may recur between tests without effect. The decoders at namespace scope are shared: the
 * database keeps only their addresses, and they outlive every database built here. GetSizes shows
 * what the lookups hide, such as a pair stored twice or a refused name left behind in the index.
 */
#include "register_database.h"

#include <gtest/gtest.h>

namespace {

// A decoder that shows which of several made it into the database.
struct NamedDecoder : RegisterDecoder {
    // Keeps the pointer without copying the text, so the string must live as long as the decoder;
    // the literals below do.
    explicit NamedDecoder(const char* text) : mText(text) {}
    std::string operator()(uint32_t, uint32_t, HXR5DeviceID) const override { return mText; }
    const char* mText;
};

const NamedDecoder kFirst("first");
const NamedDecoder kSecond("second");
// Decodes to an empty text, just as a register without a decoder does, so a test must compare its
// address to tell the two apart.
const RegisterDecoder kBase;

// The cases sit on both sides of each change of format: 512 is the last decimal number and 513 the
// first in hex, 0xFFFF the last with four digits and 0x10000 the first with eight.
TEST(RegisterDatabase, FallBackNames) {
    const RegisterDatabase db;
    const std::pair<uint32_t, const char*> cases[] = {
        {0, "Reg 0"},
        {511, "Reg 511"},
        {512, "Reg 512"},
        {513, "Reg 0x0201"},
        {600, "Reg 0x0258"},
        {0xFFFF, "Reg 0xFFFF"},
        {0x10000, "Reg 0x00010000"},
        {0xFFFFFFFF, "Reg 0xFFFFFFFF"},
    };
    for (const auto& [number, name] : cases)
        EXPECT_EQ(db.FindRegisterName(number), name) << number;
}

TEST(RegisterDatabase, FirstNameWinsAndEmptyNamesAreIgnored) {
    RegisterDatabase db;
    db.AssignRegisterName(7, "");
    EXPECT_FALSE(db.HasName(7));
    // The empty name must not leave an entry under an empty key either.
    EXPECT_EQ(db.GetSizes().nameIndex, 0u);

    db.AssignRegisterName(7, "kRegFirst");
    db.AssignRegisterName(7, "kRegSecond");
    EXPECT_EQ(db.FindRegisterName(7), "kRegFirst");
    EXPECT_EQ(db.FindRegistersNamed("kregfirst"), std::vector<uint32_t>{7});
    // The refused name must stay out of the index too, or the lookups by name and by number would
    // contradict each other.
    EXPECT_TRUE(db.FindRegistersNamed("kregsecond").empty());

    // Names need not be unique: the index holds every register under its name.
    db.AssignRegisterName(9, "KRegFIRST");
    // Both spellings fall on one lower-case key, and equal keys keep their insertion order, hence
    // 7 before 9.
    EXPECT_EQ(db.FindRegistersNamed("kregfirst"), (std::vector<uint32_t>{7, 9}));
    EXPECT_EQ(db.GetSizes().names, 2u);
    EXPECT_EQ(db.GetSizes().nameIndex, 2u);
}

TEST(RegisterDatabase, FirstDecoderWinsTheBaseDecoderIncluded) {
    RegisterDatabase db;
    db.AddRegister(1, "kRegOne", &kFirst, kRegAccess_ReadWrite);
    db.AddRegister(1, "kRegUno", &kSecond, kRegAccess_ReadWrite);
    db.AssignRegisterDecoder(2, &kBase);
    db.AssignRegisterDecoder(2, &kSecond);

    EXPECT_EQ(db.FindRegisterName(1), "kRegOne");
    EXPECT_EQ(db.DecodeRegisterValue(1, 0, HXR5DeviceID(0xFFFFFFFF)), "first");
    // The decoded text cannot prove this, since register 3 without a decoder gives "" as well;
    // only the address shows that kBase held its place.
    EXPECT_EQ(db.FindDecoder(2), &kBase);
    EXPECT_EQ(db.DecodeRegisterValue(2, 5, HXR5DeviceID(0xFFFFFFFF)), "");
    EXPECT_EQ(db.FindDecoder(3), nullptr);
    EXPECT_EQ(db.DecodeRegisterValue(3, 5, HXR5DeviceID(0xFFFFFFFF)), "");
    // Registers 1 and 2. The lookups of register 3 must not have created an entry for it.
    EXPECT_EQ(db.GetSizes().decoders, 2u);
}

TEST(RegisterDatabase, ClassesAccumulate) {
    RegisterDatabase db;
    // The empty second class is skipped without ending the list, so the third one still counts.
    db.AddRegister(4, "", &kBase, kRegAccess_ReadOnly, "kRegClass_Audio", "", "kRegClass_Input");
    db.AddRegister(4, "", &kSecond, kRegAccess_WriteOnly, "kRegClass_Audio");
    db.AddRegisterClass(5, "kRegClass_Audio");
    db.AddRegisterClass(6, "");
    db.AssignRegisterAccess(6, kRegAccess_ReadWrite);
    db.AssignRegisterAccess(6, RegisterAccess(7));

    EXPECT_EQ(db.FindClassesOfRegister(4), (std::set<std::string>{"kRegClass_Audio", "kRegClass_Input",
                                                                  "kRegClass_ReadOnly", "kRegClass_WriteOnly"}));
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Audio"), (std::set<uint32_t>{4, 5}));
    EXPECT_TRUE(db.RegisterHasClass(4, "kRegClass_WriteOnly"));
    // Read-write and unknown modes add nothing; neither does an empty class.
    EXPECT_TRUE(db.FindClassesOfRegister(6).empty());
    EXPECT_TRUE(db.FindRegistersOfClass("").empty());
    // Exact, case-sensitive names.
    EXPECT_TRUE(db.FindRegistersOfClass("kregclass_audio").empty());
    EXPECT_FALSE(db.RegisterHasClass(4, "kRegClass_Aud"));
    // The pair (audio, 4) is stored twice: counted twice, returned once.
    EXPECT_EQ(db.GetSizes().classEntries, 6u);
}

// The two maps refuse duplicates independently, so they need not mirror each other: after the
// second call input 5 leads to lane 0, while lane 0 still leads to input 32.
TEST(RegisterDatabase, CrosspointLanesKeepTheirFirstDefinition) {
    RegisterDatabase db;
    const HXR5InputCrosspointID first[4] = {HXR5InputCrosspointID(32), HXR5_INPUT_CROSSPOINT_INVALID,
                                            HXR5InputCrosspointID(128), HXR5InputCrosspointID(127)};
    const HXR5InputCrosspointID again[4] = {HXR5InputCrosspointID(5), HXR5InputCrosspointID(6),
                                            HXR5InputCrosspointID(7), HXR5InputCrosspointID(32)};
    db.AddCrosspointSelectRegister(136, first, &kFirst);
    db.AddCrosspointSelectRegister(136, again, &kSecond);

    EXPECT_EQ(db.FindInputOfLane(136, 0), 32);
    EXPECT_EQ(db.FindInputOfLane(136, 1), 6);  // the free lane takes the second definition
    EXPECT_EQ(db.FindInputOfLane(136, 2), 128);
    EXPECT_EQ(db.FindInputOfLane(136, 4), HXR5_INPUT_CROSSPOINT_INVALID);
    uint32_t reg = 0;
    uint32_t lane = 0;
    ASSERT_TRUE(db.FindCrosspointSelectLane(HXR5InputCrosspointID(32), reg, lane));
    EXPECT_EQ(reg, 136u);
    EXPECT_EQ(lane, 0u);  // a crosspoint named twice maps back to its first lane
    // The variables still hold 136 and 0 from the lookup above, so the next two checks prove that
    // a failed lookup overwrites them.
    EXPECT_FALSE(db.FindCrosspointSelectLane(HXR5InputCrosspointID(42), reg, lane));
    EXPECT_EQ(reg, 0xFFFFFFFFu);
    EXPECT_EQ(lane, 0xFFFFFFFFu);
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Routing"), std::set<uint32_t>{136});
    EXPECT_EQ(db.DecodeRegisterValue(136, 0, HXR5DeviceID(0xFFFFFFFF)), "first");
    const RegisterDatabase::Sizes sizes = db.GetSizes();
    EXPECT_EQ(sizes.inputToLane, 6u);  // 32, 128, 127, 5, 6, 7
    EXPECT_EQ(sizes.laneToInput, 4u);
    EXPECT_EQ(sizes.classNames, 0u);
}

}  // namespace
