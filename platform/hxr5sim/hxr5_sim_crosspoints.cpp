/*
 * Holds two constant lookup tables and hands out references into them. Input crosspoint numbers
 * join the two: a widget's row gives its inputs, and the select table gives the register and byte
 * lane that feed each of them. So widget 0 has inputs 0 and 1, which are lane 0 of register 137
 * and lane 0 of register 508. Each table is built on the first call of its function and does not
 * change afterwards, so the calls need no order and share no changing state.
 */
#include "hxr5_sim_crosspoints.h"

namespace {

// Short form of kNoInput, so that unused lanes stand out among the numbers of the select table.
// The marker is -1 and not 0, because input 0 is a real crosspoint, in lane 0 of register 137. The
// lanes are int16_t for the same reason: they have to hold -1 as well as inputs up to 131, which
// neither int8_t nor uint8_t can do.
constexpr int16_t X = HXR5SimCrosspoints::kNoInput;

}  // namespace

// The position inside the braces is the lane, so the order of the four numbers matters and need
// not ascend: register 139 has input 87 in lane 0 and input 84 in lane 3. For example, input 100
// is the third number of register 141, so lane 2, bits 16 to 23; feeding it from output crosspoint
// 23 (0x17) puts 0x00170000 into that register. An input may stand in one lane at most, or two
// registers would claim to drive it.
const std::vector<HXR5SimCrosspoints::SelectRegister>& HXR5SimCrosspoints::SelectRegisters() {
    // Register, then the input crosspoint of lanes 0 to 3.
    static const std::vector<SelectRegister> kSelectRegisters = {
        {136, {32, 16, 128, 127}},    // kRegXptSelectGroup1
        {137, {0, 131, 130, 76}},     // kRegXptSelectGroup2
        {138, {116, 44, 46, 17}},     // kRegXptSelectGroup3
        {139, {87, 86, 85, 84}},      // kRegXptSelectGroup4
        {140, {2, 33, 18, 19}},       // kRegXptSelectGroup5
        {141, {123, 122, 100, 126}},  // kRegXptSelectGroup6
        {163, {124, X, 77, X}},       // kRegXptSelectGroup7
        {164, {48, 50, 52, X}},       // kRegXptSelectGroup8
        {250, {91, 90, 89, 88}},      // kRegXptSelectGroup9
        {251, {45, 47, X, X}},        // kRegXptSelectGroup10
        {191, {60, 61, 62, 63}},      // kRegXptSelectGroup11
        {193, {34, 35, 36, 117}},     // kRegXptSelectGroup12
        {263, {4, X, 6, X}},          // kRegXptSelectGroup13
        {264, {X, 49, 53, 51}},       // kRegXptSelectGroup14
        {302, {64, 65, 66, 67}},      // kRegXptSelectGroup15
        {303, {78, 79, 80, X}},       // kRegXptSelectGroup16
        {301, {20, 21, 22, 23}},      // kRegXptSelectGroup17
        {352, {24, 25, X, X}},        // kRegXptSelectGroup18
        {356, {104, 105, 106, 107}},  // kRegXptSelectGroup19
        {357, {X, 101, 102, 103}},    // kRegXptSelectGroup20
        {400, {8, 10, 12, 14}},       // kRegXptSelectGroup21
        {401, {54, 55, 56, 57}},      // kRegXptSelectGroup22
        {403, {28, 29, 30, 31}},      // kRegXptSelectGroup23
        {404, {37, 38, 39, X}},       // kRegXptSelectGroup24
        {405, {68, 69, 70, 71}},      // kRegXptSelectGroup25
        {406, {72, 73, 74, 75}},      // kRegXptSelectGroup26
        {407, {81, 82, 83, X}},       // kRegXptSelectGroup27
        {408, {95, 94, 93, 92}},      // kRegXptSelectGroup28
        {409, {99, 98, 97, 96}},      // kRegXptSelectGroup29
        {402, {58, 59, 26, 27}},      // kRegXptSelectGroup30
        {506, {108, 109, 110, 111}},  // kRegXptSelectGroup32
        {507, {112, 113, 114, 115}},  // kRegXptSelectGroup33
        {508, {1, 3, 5, 7}},          // kRegXptSelectGroup34
        {509, {9, 11, 13, 15}},       // kRegXptSelectGroup35
        {174, {40, 41, X, X}},        // kRegXptSelectGroup36
    };
    // The rows are not sorted by register number: 250 and 251 come before 191, 402 follows 409,
    // and 174 is last. A caller looking for one register has to walk the table or build its own
    // index, as a binary search would miss rows. The table is static, so the reference and
    // pointers to its rows stay valid after the call, up to the destruction of static objects at
    // exit.
    return kSelectRegisters;
}

// The widget number is the row's position and is stored nowhere else; the numbers in the row
// comments are not checked by anything. A row put in or taken out in the middle renumbers every
// widget after it, so new rows belong at the end, and rows with two empty lists, such as 24, have
// to stay. Widgets may share crosspoints: output 1 is listed by widgets 10, 12 and 98, so an
// output number alone does not name its widget. A one-number list such as {32} holds the
// crosspoint 32, not 32 zeros.
const HXR5SimCrosspoints::Widget& HXR5SimCrosspoints::WidgetOf(uint32_t widget) {
    // Widget by widget from 0: input crosspoints, output crosspoints.
    static const std::vector<Widget> kWidgetTable = {
        {{0, 1}, {8, 112, 136, 240}},                    // 0 FrameBuffer1
        {{2, 3}, {15, 113, 143, 241}},                   // 1 FrameBuffer2
        {{4, 5}, {36, 114, 164, 242}},                   // 2 FrameBuffer3
        {{6, 7}, {37, 115, 165, 243}},                   // 3 FrameBuffer4
        {{16, 17}, {5, 14, 133}},                        // 4 CSC1
        {{18, 19}, {16, 17, 144}},                       // 5 CSC2
        {{32}, {132}},                                   // 6 LUT1
        {{33}, {141}},                                   // 7 LUT2
        {{131}, {9, 137}},                               // 8 FrameSync1
        {{130}, {10, 138}},                              // 9 FrameSync2
        {{}, {1}},                                       // 10 SDIIn1
        {{}, {2}},                                       // 11 SDIIn2
        {{}, {1, 30}},                                   // 12 3GSDIIn1
        {{}, {2, 31}},                                   // 13 3GSDIIn2
        {{}, {48, 50}},                                  // 14 3GSDIIn3
        {{}, {49, 51}},                                  // 15 3GSDIIn4
        {{44}, {}},                                      // 16 SDIOut1
        {{46}, {}},                                      // 17 SDIOut2
        {{48}, {}},                                      // 18 SDIOut3
        {{50}, {}},                                      // 19 SDIOut4
        {{44, 45}, {}},                                  // 20 3GSDIOut1
        {{46, 47}, {}},                                  // 21 3GSDIOut2
        {{48, 49}, {}},                                  // 22 3GSDIOut3
        {{50, 51}, {}},                                  // 23 3GSDIOut4
        {{}, {}},                                        // 24 DualLinkIn1
        {{60, 61}, {131}},                               // 25 DualLinkV2In1
        {{62, 63}, {168}},                               // 26 DualLinkV2In2
        {{}, {}},                                        // 27 DualLinkOut1
        {{}, {}},                                        // 28 DualLinkOut2
        {{76}, {11, 38}},                                // 29 DualLinkV2Out1
        {{77}, {28, 39}},                                // 30 DualLinkV2Out2
        {{}, {22}},                                      // 31 AnalogIn1
        {{116}, {}},                                     // 32 AnalogOut1
        {{118}, {}},                                     // 33 AnalogCompositeOut1
        {{}, {23}},                                      // 34 HDMIIn1
        {{100}, {}},                                     // 35 HDMIOut1
        {{128}, {6}},                                    // 36 UpDownConverter1
        {{}, {}},                                        // 37 UpDownConverter2
        {{84, 85, 86, 87}, {18, 19, 146}},               // 38 Mixer1
        {{127}, {7}},                                    // 39 Compression1
        {{}, {}},                                        // 40 ProcAmp1
        {{123}, {}},                                     // 41 WaterMarker1
        {{124}, {}},                                     // 42 WaterMarker2
        {{}, {149}},                                     // 43 IICT1
        {{}, {155}},                                     // 44 IICT2
        {{}, {29}},                                      // 45 TestPattern1
        {{}, {}},                                        // 46 GenLock
        {{}, {}},                                        // 47 DCIMixer1
        {{88, 89, 90, 91}, {32, 33}},                    // 48 Mixer2
        {{119, 120}, {35}},                              // 49 StereoCompressor
        {{34}, {169}},                                   // 50 LUT3
        {{35}, {170}},                                   // 51 LUT4
        {{64, 65}, {180}},                               // 52 DualLinkV2In3
        {{66, 67}, {181}},                               // 53 DualLinkV2In4
        {{78}, {54, 55}},                                // 54 DualLinkV2Out3
        {{79}, {56, 57}},                                // 55 DualLinkV2Out4
        {{20, 21}, {58, 59, 186}},                       // 56 CSC3
        {{22, 23}, {60, 61, 188}},                       // 57 CSC4
        {{}, {23}},                                      // 58 HDMIIn1v2
        {{100, 101, 102, 103}, {}},                      // 59 HDMIOut1v2
        {{52, 53}, {}},                                  // 60 SDIMonOut1
        {{24, 25}, {44, 45, 172}},                       // 61 CSC5
        {{36}, {171}},                                   // 62 LUT5
        {{80}, {62, 63}},                                // 63 DualLinkV2Out5
        {{104, 105, 106, 107}, {68, 196}},               // 64 4KDownConverter
        {{}, {69, 71}},                                  // 65 3GSDIIn5
        {{}, {70, 72}},                                  // 66 3GSDIIn6
        {{}, {73, 75}},                                  // 67 3GSDIIn7
        {{}, {74, 76}},                                  // 68 3GSDIIn8
        {{52, 53}, {}},                                  // 69 3GSDIOut5
        {{54, 55}, {}},                                  // 70 3GSDIOut6
        {{56, 57}, {}},                                  // 71 3GSDIOut7
        {{58, 59}, {}},                                  // 72 3GSDIOut8
        {{68, 69}, {205}},                               // 73 DualLinkV2In5
        {{70, 71}, {206}},                               // 74 DualLinkV2In6
        {{72, 73}, {207}},                               // 75 DualLinkV2In7
        {{74, 75}, {208}},                               // 76 DualLinkV2In8
        {{81}, {98, 99}},                                // 77 DualLinkV2Out6
        {{82}, {100, 101}},                              // 78 DualLinkV2Out7
        {{83}, {102, 103}},                              // 79 DualLinkV2Out8
        {{26, 27}, {89, 90, 217}},                       // 80 CSC6
        {{28, 29}, {91, 92, 219}},                       // 81 CSC7
        {{30, 31}, {93, 94, 221}},                       // 82 CSC8
        {{37}, {223}},                                   // 83 LUT6
        {{38}, {224}},                                   // 84 LUT7
        {{39}, {225}},                                   // 85 LUT8
        {{92, 93, 94, 95}, {85, 86}},                    // 86 Mixer3
        {{96, 97, 98, 99}, {87, 88}},                    // 87 Mixer4
        {{8, 9}, {81, 116, 209, 244}},                   // 88 FrameBuffer5
        {{10, 11}, {82, 117, 210, 245}},                 // 89 FrameBuffer6
        {{12, 13}, {83, 118, 211, 246}},                 // 90 FrameBuffer7
        {{14, 15}, {84, 119, 212, 247}},                 // 91 FrameBuffer8
        {{}, {23, 65, 66, 67, 151, 193, 194, 195}},      // 92 HDMIIn1v3
        {{100, 101, 102, 103}, {}},                      // 93 HDMIOut1v3
        {{108, 109}, {104, 105, 232, 233}},              // 94 425Mux1
        {{110, 111}, {106, 107, 234, 235}},              // 95 425Mux2
        {{112, 113}, {108, 109, 236, 237}},              // 96 425Mux3
        {{114, 115}, {110, 111, 238, 239}},              // 97 425Mux4
        {{}, {1, 30}},                                   // 98 12GSDIIn1
        {{}, {2, 31}},                                   // 99 12GSDIIn2
        {{}, {48, 50}},                                  // 100 12GSDIIn3
        {{}, {49, 51}},                                  // 101 12GSDIIn4
        {{}, {69, 71}},                                  // 102 12GSDIIn5
        {{}, {70, 72}},                                  // 103 12GSDIIn6
        {{}, {73, 75}},                                  // 104 12GSDIIn7
        {{}, {74, 76}},                                  // 105 12GSDIIn8
        {{44, 45}, {}},                                  // 106 12GSDIOut1
        {{46, 47}, {}},                                  // 107 12GSDIOut2
        {{48, 49}, {}},                                  // 108 12GSDIOut3
        {{50, 51}, {}},                                  // 109 12GSDIOut4
        {{52, 53}, {}},                                  // 110 12GSDIOut5
        {{54, 55}, {}},                                  // 111 12GSDIOut6
        {{56, 57}, {}},                                  // 112 12GSDIOut7
        {{58, 59}, {}},                                  // 113 12GSDIOut8
        {{}, {23, 65, 66, 67, 151, 193, 194, 195}},      // 114 HDMIIn1v4
        {{}, {120, 121, 122, 123, 248, 249, 250, 251}},  // 115 HDMIIn2v4
        {{}, {124, 252}},                                // 116 HDMIIn3v4
        {{}, {125, 253}},                                // 117 HDMIIn4v4
        {{100, 101, 102, 103}, {}},                      // 118 HDMIOut1v4
        {{100}, {}},                                     // 119 HDMIOut1v5
        {{100}, {}},                                     // 120 HDMIOut1v6
        {{101}, {}},                                     // 121 HDMIOut2v6
        {{102}, {}},                                     // 122 HDMIOut3v6
        {{103}, {}},                                     // 123 HDMIOut4v6
        {{40, 41}, {20, 21, 24, 25}},                    // 124 MultiLinkOut1
        {{117}, {64, 192}},                              // 125 3DLUT1
        {{42, 43}, {26, 27, 46, 47}},                    // 126 MultiLinkOut2
        {{126}, {162}},                                  // 127 OE1
        {{}, {23, 151}},                                 // 128 HDMIIn1v5
    };
    // Both lists are empty by default construction. The object is static because the function
    // returns a reference, which would dangle if it named a local. Every number past the table
    // gets this same object, and its contents look just like those of a listed widget without
    // crosspoints, such as 24. A caller that must tell the two apart has to compare the number
    // with kWidgets.
    static const Widget kNone;
    // The bound is the table's own size, so a wrong kWidgets cannot cause a read past the end, but
    // the two have to be changed together for callers that loop up to kWidgets. With 129 rows,
    // widget 128 is the last one found and 129 gives kNone. The number is unsigned, so a -1 passed
    // in becomes 4294967295 and gives kNone too. Both branches are const objects of the same type,
    // so the result refers to the stored widget and no copy is made.
    return widget < kWidgetTable.size() ? kWidgetTable[widget] : kNone;
}
