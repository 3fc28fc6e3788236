// The devices a design taking partial bitstreams becomes, by the (design ID,
// bitfile ID) of the UserID: every row of the card maker's UserID table, the
// two runs of bitfile IDs at their ends, and pairs the table does not list.
#include "hxr5_sim_designs.h"

#include <gtest/gtest.h>

namespace {

TEST(HXR5SimDesignsTest, EveryPairOfTheUserIDTableAndNoOther) {
    struct Row {
        uint32_t designID;
        uint32_t bitfileID;
        uint32_t device;
    };
    const Row rows[] = {
        {1, 0, 0x10798400},  {1, 1, 0x10798401},  {1, 2, 0x10798402},  {1, 3, 0x10798403},  {1, 4, 0x10798404},
        {1, 5, 0x10798405},  {1, 32, 0x10798420}, {2, 0, 0x10832400},  {2, 1, 0x10832401},  {2, 2, 0x10832402},
        {2, 3, 0x10832403},  {3, 3, 0x10798403},  {3, 4, 0x10798404},  {3, 5, 0x10798405},  {3, 6, 0x10798406},
        {3, 7, 0x10798407},  {3, 8, 0x10798408},  {3, 9, 0x10798409},  {3, 10, 0x1079840A}, {3, 11, 0x1079840B},
        {3, 12, 0x1079840C}, {3, 13, 0x1079840D}, {3, 14, 0x1079840E}, {3, 15, 0x1079840F}, {3, 16, 0x10798410},
        {3, 17, 0x10922401}, {3, 18, 0x10922402}, {3, 19, 0x10922403}, {3, 20, 0x10922404}, {3, 21, 0x10922405},
        {3, 22, 0x10922406}, {3, 23, 0x10922407}, {3, 24, 0x10922400},
    };
    ASSERT_EQ(sizeof(rows) / sizeof(rows[0]), 33u);
    for (const Row& r : rows)
        EXPECT_EQ(HXR5SimDesigns::DeviceOf(r.designID, r.bitfileID), r.device) << r.designID << "/" << r.bitfileID;
    // Every other pair of the IDs in use, and a few beyond them, names no device.
    uint32_t listed = 0;
    for (uint32_t design = 0; design < 6; ++design)
        for (uint32_t bitfile = 0; bitfile < 64; ++bitfile)
            if (HXR5SimDesigns::DeviceOf(design, bitfile) != HXR5SimDesigns::kNoDevice)
                ++listed;
    EXPECT_EQ(listed, 33u);
    for (const auto& [design, bitfile] : {std::pair{1u, 6u}, std::pair{2u, 4u}, std::pair{3u, 2u}, std::pair{3u, 25u},
                                          std::pair{0u, 0u}, std::pair{4u, 0u}, std::pair{255u, 255u}})
        EXPECT_EQ(HXR5SimDesigns::DeviceOf(design, bitfile), HXR5SimDesigns::kNoDevice) << design << "/" << bitfile;
}

}  // namespace
