// The caller's routing table: one source per input, the inputs and outputs it
// refuses, the lane writes that establish it (registers and lanes from the
// crosspoint-select table) and its printed forms.
#include "chxr5_routing_table.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(CHXR5RoutingTableTest, OneSourcePerInputWithinRange) {
    CHXR5RoutingTable table;
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(table.Add(HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1YUV));
    // The same input again replaces its source instead of adding an entry. With the frame sync
    // input below that makes two entries, the size checked further down.
    EXPECT_TRUE(table.Add(HXR5_XptSDIOut1Input, HXR5_XptCSC1VidYUV));
    EXPECT_TRUE(table.Add(HXR5_XptFrameSync1Input, HXR5_XptBlack));
    // 132 is one past the last input and 255, below, one past the last output, so these calls pin
    // both upper limits.
    EXPECT_FALSE(table.Add(HXR5InputCrosspointID(132), HXR5_XptSDIIn1));
    EXPECT_FALSE(table.Add(HXR5_INPUT_CROSSPOINT_INVALID, HXR5_XptSDIIn1));
    EXPECT_FALSE(table.Add(HXR5_XptLUT1Input, HXR5OutputCrosspointID(255)));
    EXPECT_EQ(table.Size(), 2u);
    HXR5OutputCrosspointID output = HXR5_XptSDIIn1;
    EXPECT_TRUE(table.GetOutput(HXR5_XptSDIOut1Input, output));
    EXPECT_EQ(output, HXR5_XptCSC1VidYUV) << "the newer source";
    // The output still holds the source found by the lookup before, so reading black afterwards
    // proves that a miss overwrites it.
    EXPECT_FALSE(table.GetOutput(HXR5_XptLUT1Input, output));
    EXPECT_EQ(output, HXR5_XptBlack);
    CHXR5RoutingTable copy(table.Connections());
    EXPECT_TRUE(copy == table);
    table.Clear();
    EXPECT_TRUE(table.IsEmpty());
}

TEST(CHXR5RoutingTableTest, RegisterWritesGoIntoEachInputsLane) {
    CHXR5RoutingTable table;
    table.Add(HXR5_XptCSC1KeyInput, HXR5OutputCrosspointID(0x81));         // 17: register 138, lane 3
    table.Add(HXR5_XptLUT1Input, HXR5_XptSDIIn1);                          // 32: register 136, lane 0
    table.Add(HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1YUV);              // 44: register 138, lane 1
    table.Add(HXR5_XptFrameBuffer8DS2Input, HXR5OutputCrosspointID(200));  // 15: register 509, lane 3
    table.Add(HXR5_XptFrameSync2Input, HXR5_XptBlack);                     // 130: register 137, lane 2
    HXR5RegisterInfoList writes;
    ASSERT_TRUE(table.GetRegisterWrites(writes));
    // The writes come in order of input number (15, 17, 32, 44, 130), not in the order of the Add
    // calls. The value stays unshifted, with the shift beside it: 0x81 for lane 3 goes with mask
    // 0xFF000000 and shift 24.
    const HXR5RegisterInfoList expected = {
        HXR5RegisterInfo(509, 200, 0xFF000000, 24), HXR5RegisterInfo(138, 0x81, 0xFF000000, 24),
        HXR5RegisterInfo(136, 1, 0x000000FF, 0),    HXR5RegisterInfo(138, 8, 0x0000FF00, 8),
        HXR5RegisterInfo(137, 0, 0x00FF0000, 16),
    };
    EXPECT_EQ(writes, expected);

    // The analog composite output input (118) has no select register.
    table.Add(HXR5_XptAnalogOutCompositeOut, HXR5_XptSDIIn1);
    // The list still holds the five writes of the successful call. One input without a register
    // must empty it, although the other five could be written.
    EXPECT_FALSE(table.GetRegisterWrites(writes));
    EXPECT_TRUE(writes.empty());
}

TEST(CHXR5RoutingTableTest, PrintedForms) {
    CHXR5RoutingTable table;
    std::ostringstream empty;
    empty << table;
    EXPECT_EQ(empty.str(), "no connections");
    table.Add(HXR5_XptSDIOut1Input, HXR5_XptFrameBuffer1YUV);
    // Added second but printed first, because the table is walked by input number. The separator
    // goes between entries, so no newline ends the text.
    table.Add(HXR5_XptFrameBuffer1Input, HXR5_XptSDIIn1);
    std::ostringstream full;
    full << table;
    EXPECT_EQ(full.str(),
              "HXR5_XptFrameBuffer1Input <== HXR5_XptSDIIn1\n"
              "HXR5_XptSDIOut1Input <== HXR5_XptFrameBuffer1YUV");
    std::ostringstream compact;
    table.Print(compact, true);
    EXPECT_EQ(compact.str(), "FB 1 <== SDI In 1\nSDI Out 1 <== FB 1 YUV");
}

}  // namespace
