// The crosspoint-select registers with the input crosspoint of each byte
// lane, and the 1024 route-ROM registers.
#include <string>

#include "hxr5_register_names.h"
#include "hxr5_routing_types.h"
#include "register_table_rows.h"
#include "register_tables.h"
#include "register_text.h"
#include "zok_string.h"

namespace {

// The inputs of lanes 0 to 3; -1 leaves a lane free.
struct SelectRegisterRow {
    uint32_t number;
    // Signed, so that -1 can mark a free lane; 0 cannot serve for that because it is a real input,
    // used in kRegXptSelectGroup2.
    int32_t lanes[4];
};

// Lane order matters: the position of an input in its row is the byte lane that selects it. There
// is no row for group 31, so a row's index cannot be turned into a group number; use the number in
// the row.
constexpr SelectRegisterRow kSelectRegisters[] = {
    {kRegXptSelectGroup1, {32, 16, 128, 127}},    {kRegXptSelectGroup2, {0, 131, 130, 76}},
    {kRegXptSelectGroup3, {116, 44, 46, 17}},     {kRegXptSelectGroup4, {87, 86, 85, 84}},
    {kRegXptSelectGroup5, {2, 33, 18, 19}},       {kRegXptSelectGroup6, {123, 122, 100, 126}},
    {kRegXptSelectGroup7, {124, -1, 77, -1}},     {kRegXptSelectGroup8, {48, 50, 52, -1}},
    {kRegXptSelectGroup9, {91, 90, 89, 88}},      {kRegXptSelectGroup10, {45, 47, -1, -1}},
    {kRegXptSelectGroup11, {60, 61, 62, 63}},     {kRegXptSelectGroup12, {34, 35, 36, 117}},
    {kRegXptSelectGroup13, {4, -1, 6, -1}},       {kRegXptSelectGroup14, {-1, 49, 53, 51}},
    {kRegXptSelectGroup15, {64, 65, 66, 67}},     {kRegXptSelectGroup16, {78, 79, 80, -1}},
    {kRegXptSelectGroup17, {20, 21, 22, 23}},     {kRegXptSelectGroup18, {24, 25, -1, -1}},
    {kRegXptSelectGroup19, {104, 105, 106, 107}}, {kRegXptSelectGroup20, {-1, 101, 102, 103}},
    {kRegXptSelectGroup21, {8, 10, 12, 14}},      {kRegXptSelectGroup22, {54, 55, 56, 57}},
    {kRegXptSelectGroup23, {28, 29, 30, 31}},     {kRegXptSelectGroup24, {37, 38, 39, -1}},
    {kRegXptSelectGroup25, {68, 69, 70, 71}},     {kRegXptSelectGroup26, {72, 73, 74, 75}},
    {kRegXptSelectGroup27, {81, 82, 83, -1}},     {kRegXptSelectGroup28, {95, 94, 93, 92}},
    {kRegXptSelectGroup29, {99, 98, 97, 96}},     {kRegXptSelectGroup30, {58, 59, 26, 27}},
    {kRegXptSelectGroup32, {108, 109, 110, 111}}, {kRegXptSelectGroup33, {112, 113, 114, 115}},
    {kRegXptSelectGroup34, {1, 3, 5, 7}},         {kRegXptSelectGroup35, {9, 11, 13, 15}},
    {kRegXptSelectGroup36, {40, 41, -1, -1}},
};

constexpr uint32_t kRouteROMFirst = 3072;
// The last number is included, which gives 4095 - 3072 + 1 = 1024 registers, or 256 inputs of four
// registers each.
constexpr uint32_t kRouteROMLast = 4095;
// Inputs 0 to 131 take the first 528 registers, 3072 to 3599. This is also the highest input in
// kSelectRegisters, so a new input beyond it has to raise this limit to get a proper name.
constexpr int32_t kLastInputCrosspoint = 131;

// "kRegXptValid" + the input's enumerator name without "HXR5_Xpt" + the
// register's place among the input's four; past the inputs "kRegXptValue" + 4 hex digits.
std::string RouteROMName(uint32_t regNum) {
    // regNum must be at least kRouteROMFirst, as the unsigned subtraction would wrap below it.
    // Register 3205 gives 133 / 4 = 33, so it belongs to input 33.
    const int32_t input = static_cast<int32_t>((regNum - kRouteROMFirst) / 4);
    // From 3600 on the name uses the register's full number, 0xE10 for the first, not its offset
    // in the ROM.
    if (input > kLastInputCrosspoint)
        return "kRegXptValue" + HexText(regNum, 4);
    std::string name = HXR5InputCrosspointIDToString(HXR5InputCrosspointID(input), false);
    // Replace changes name in place; its result is not needed.
    ZOKString::Replace(name, "HXR5_Xpt", "");
    // The remainder can be taken from the full number because 3072 is a multiple of 4: 3205 % 4 =
    // 1, the second of the input's four registers. A first number that is not such a multiple
    // would shift these digits.
    return "kRegXptValid" + name + std::to_string(regNum % 4);
}

}  // namespace

void SetupXptSelectRegs(RegisterDatabase& db) {
    const RegisterDecoder* select = &RegisterDecoderFor(RegisterDecoderID::DecodeXptGroupReg);
    for (const SelectRegisterRow& row : kSelectRegisters) {
        // An integer does not convert to an enumeration by itself, so each lane is converted
        // explicitly. A -1 passes through unchanged and still marks the lane as free.
        const HXR5InputCrosspointID lanes[4] = {
            HXR5InputCrosspointID(row.lanes[0]), HXR5InputCrosspointID(row.lanes[1]),
            HXR5InputCrosspointID(row.lanes[2]), HXR5InputCrosspointID(row.lanes[3])};
        db.AddCrosspointSelectRegister(row.number, lanes, select);
    }
    const RegisterDecoder* valid = &RegisterDecoderFor(RegisterDecoderID::DecodeXptValidReg);
    for (uint32_t regNum = kRouteROMFirst; regNum <= kRouteROMLast; ++regNum)
        db.AddRegister(regNum, RouteROMName(regNum), valid, kRegAccess_ReadOnly,
                       RegisterClassName(RegisterClassID::XptROM));
}
