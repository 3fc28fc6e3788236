// The simulated card's crosspoint tables against the card's own register and
// widget tables: the 35 select registers and their lanes, the inputs without
// one, and the widgets' crosspoints with the counts and examples those tables
// give.
#include "hxr5_sim_crosspoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

// Input crosspoint -> (register, lane), from every lane of every select register.
std::map<int, std::pair<uint32_t, uint32_t>> LanesOfInputs() {
    std::map<int, std::pair<uint32_t, uint32_t>> lanes;
    for (const HXR5SimCrosspoints::SelectRegister& r : HXR5SimCrosspoints::SelectRegisters())
        for (uint32_t lane = 0; lane < 4; ++lane)
            if (r.lanes[lane] != HXR5SimCrosspoints::kNoInput) {
                // The check comes before the assignment, since afterwards the count would be 1 for
                // every input. It is an EXPECT because a fatal ASSERT cannot be used in a function
                // that returns a value; after a duplicate the walk goes on and the later lane
                // replaces the earlier one.
                EXPECT_EQ(lanes.count(r.lanes[lane]), 0u) << "input " << r.lanes[lane] << " twice";
                lanes[r.lanes[lane]] = {r.number, lane};
            }
    return lanes;
}

TEST(HXR5SimCrosspointsTest, TheSelectRegistersAndTheirLanes) {
    std::set<uint32_t> numbers;
    std::map<uint32_t, const HXR5SimCrosspoints::SelectRegister*> byNumber;
    for (const HXR5SimCrosspoints::SelectRegister& r : HXR5SimCrosspoints::SelectRegisters()) {
        numbers.insert(r.number);
        byNumber[r.number] = &r;
    }
    const std::set<uint32_t> expected = {136, 137, 138, 139, 140, 141, 163, 164, 174, 191, 193, 250,
                                         251, 263, 264, 301, 302, 303, 352, 356, 357, 400, 401, 402,
                                         403, 404, 405, 406, 407, 408, 409, 506, 507, 508, 509};
    // The set of numbers would hide a register listed twice, so the row count is checked beside
    // it.
    EXPECT_EQ(HXR5SimCrosspoints::SelectRegisters().size(), 35u);
    EXPECT_EQ(numbers, expected);
    EXPECT_EQ(numbers.count(439), 0u) << "kRegXptSelectGroup31 selects nothing";
    EXPECT_EQ(byNumber[163]->lanes[1], HXR5SimCrosspoints::kNoInput);
    EXPECT_EQ(byNumber[136]->lanes[3], 127);

    const std::map<int, std::pair<uint32_t, uint32_t>> lanes = LanesOfInputs();
    // 35 registers with 4 lanes make 140 lanes, and 16 of them are marked as unused, which leaves
    // 124. The same number follows from the 132 inputs 0 to 131 less the eight without a lane.
    EXPECT_EQ(lanes.size(), 124u);
    struct Row {
        int input;
        uint32_t number;
        uint32_t lane;
    };
    for (const Row& row : {Row{100, 141, 2}, Row{0, 137, 0}, Row{131, 137, 1}, Row{40, 174, 0}, Row{32, 136, 0},
                           Row{117, 193, 3}, Row{53, 264, 2}, Row{15, 509, 3}, Row{26, 402, 2}}) {
        // An ASSERT, because at() below would throw for a missing input.
        ASSERT_EQ(lanes.count(row.input), 1u) << row.input;
        EXPECT_EQ(lanes.at(row.input), std::make_pair(row.number, row.lane)) << row.input;
    }
    // Inputs 0 to 131 all have a lane but these eight.
    std::set<int> without;
    for (int input = 0; input <= 131; ++input)
        if (!lanes.count(input))
            without.insert(input);
    EXPECT_EQ(without, (std::set<int>{42, 43, 118, 119, 120, 121, 125, 129}));
}

TEST(HXR5SimCrosspointsTest, TheWidgetsCrosspoints) {
    uint32_t inputEntries = 0;
    uint32_t outputEntries = 0;
    std::set<uint32_t> known;
    std::map<uint32_t, std::set<uint32_t>> producers;
    std::vector<uint32_t> bare;
    for (uint32_t w = 0; w < HXR5SimCrosspoints::kWidgets; ++w) {
        const HXR5SimCrosspoints::Widget& widget = HXR5SimCrosspoints::WidgetOf(w);
        // The search stops at the first neighbours where the left one is greater than or equal to
        // the right one. Reaching the end therefore means strictly ascending: 100, 101 passes,
        // while 100, 100 and 101, 100 fail. An empty list passes.
        for (const std::vector<uint8_t>* list : {&widget.inputs, &widget.outputs})
            EXPECT_TRUE(std::adjacent_find(list->begin(), list->end(), std::greater_equal<uint8_t>()) == list->end())
                << "widget " << w << ": ascending, each once";
        inputEntries += uint32_t(widget.inputs.size());
        outputEntries += uint32_t(widget.outputs.size());
        for (uint8_t output : widget.outputs) {
            known.insert(output);
            producers[output].insert(w);
        }
        if (widget.inputs.empty() && widget.outputs.empty())
            bare.push_back(w);
    }
    // 167 input entries, of which widgets 59, 93 and 118 list input 100 twice.
    EXPECT_EQ(inputEntries, 167u - 3u);
    EXPECT_EQ(outputEntries, 203u);
    // Fewer than the 203 entries, because widgets that share an output count it once here.
    EXPECT_EQ(known.size(), 173u);
    for (uint32_t output : {0u, 4u, 12u, 34u, 148u, 154u, 160u, 213u, 215u, 254u, 255u})
        EXPECT_EQ(known.count(output), 0u) << output;
    EXPECT_EQ(known.count(133), 1u);
    EXPECT_EQ(producers[23], (std::set<uint32_t>{34, 58, 92, 114, 128}));
    // These widgets have no crosspoints but still hold their rows, which keeps the numbers of the
    // widgets after them right.
    EXPECT_EQ(bare, (std::vector<uint32_t>{24, 27, 28, 37, 40, 46, 47}));
    EXPECT_EQ(HXR5SimCrosspoints::WidgetOf(59).inputs, (std::vector<uint8_t>{100, 101, 102, 103}));
    EXPECT_EQ(HXR5SimCrosspoints::WidgetOf(0).outputs, (std::vector<uint8_t>{8, 112, 136, 240}));
    EXPECT_EQ(HXR5SimCrosspoints::WidgetOf(92).outputs, (std::vector<uint8_t>{23, 65, 66, 67, 151, 193, 194, 195}));
    // 129 is the first number past the table, so it tests the edge of the bound.
    EXPECT_TRUE(HXR5SimCrosspoints::WidgetOf(129).inputs.empty());
    EXPECT_TRUE(HXR5SimCrosspoints::WidgetOf(129).outputs.empty());
}

}  // namespace
