// The register tables one by one, each on a database of its own, so that the
// expected sets are exactly what one table defines.
#include "register_tables.h"

#include <gtest/gtest.h>

#include <set>

#include "register_decoder_test_support.h"

namespace {

// All set-ups share this signature, so Built can take any of them.
typedef void (*Setup)(RegisterDatabase& db);

// Runs one set-up on an empty database. The builder's naming of registers 0 to 511 does not happen
// here, so a basic register has a name only if the table itself gives one.
RegisterDatabase Built(Setup setup) {
    RegisterDatabase db;
    setup(db);
    return db;
}

// Both ends are included: Range(136, 141) holds six numbers. If first is above last the set is
// empty, and last has to be below the largest uint32_t for the loop to end.
std::set<uint32_t> Range(uint32_t first, uint32_t last) {
    std::set<uint32_t> numbers;
    for (uint32_t n = first; n <= last; ++n)
        numbers.insert(n);
    return numbers;
}

// Checks the crosspoint map in both directions, from input to register and lane and back, and then
// that neither direction holds anything beyond the expected list.
TEST(CrosspointTable, EveryInputToItsSelectRegisterLane) {
    const RegisterDatabase db = Built(SetupXptSelectRegs);
    struct Lane {
        int32_t input;
        uint32_t reg;
        uint32_t lane;
    };
    // The crosspoint map, input by input.
    const Lane map[] = {
        {0, 137, 0},   {1, 508, 0},   {2, 140, 0},   {3, 508, 1},   {4, 263, 0},   {5, 508, 2},   {6, 263, 2},
        {7, 508, 3},   {8, 400, 0},   {9, 509, 0},   {10, 400, 1},  {11, 509, 1},  {12, 400, 2},  {13, 509, 2},
        {14, 400, 3},  {15, 509, 3},  {16, 136, 1},  {17, 138, 3},  {18, 140, 2},  {19, 140, 3},  {20, 301, 0},
        {21, 301, 1},  {22, 301, 2},  {23, 301, 3},  {24, 352, 0},  {25, 352, 1},  {26, 402, 2},  {27, 402, 3},
        {28, 403, 0},  {29, 403, 1},  {30, 403, 2},  {31, 403, 3},  {32, 136, 0},  {33, 140, 1},  {34, 193, 0},
        {35, 193, 1},  {36, 193, 2},  {37, 404, 0},  {38, 404, 1},  {39, 404, 2},  {40, 174, 0},  {41, 174, 1},
        {44, 138, 1},  {45, 251, 0},  {46, 138, 2},  {47, 251, 1},  {48, 164, 0},  {49, 264, 1},  {50, 164, 1},
        {51, 264, 3},  {52, 164, 2},  {53, 264, 2},  {54, 401, 0},  {55, 401, 1},  {56, 401, 2},  {57, 401, 3},
        {58, 402, 0},  {59, 402, 1},  {60, 191, 0},  {61, 191, 1},  {62, 191, 2},  {63, 191, 3},  {64, 302, 0},
        {65, 302, 1},  {66, 302, 2},  {67, 302, 3},  {68, 405, 0},  {69, 405, 1},  {70, 405, 2},  {71, 405, 3},
        {72, 406, 0},  {73, 406, 1},  {74, 406, 2},  {75, 406, 3},  {76, 137, 3},  {77, 163, 2},  {78, 303, 0},
        {79, 303, 1},  {80, 303, 2},  {81, 407, 0},  {82, 407, 1},  {83, 407, 2},  {84, 139, 3},  {85, 139, 2},
        {86, 139, 1},  {87, 139, 0},  {88, 250, 3},  {89, 250, 2},  {90, 250, 1},  {91, 250, 0},  {92, 408, 3},
        {93, 408, 2},  {94, 408, 1},  {95, 408, 0},  {96, 409, 3},  {97, 409, 2},  {98, 409, 1},  {99, 409, 0},
        {100, 141, 2}, {101, 357, 1}, {102, 357, 2}, {103, 357, 3}, {104, 356, 0}, {105, 356, 1}, {106, 356, 2},
        {107, 356, 3}, {108, 506, 0}, {109, 506, 1}, {110, 506, 2}, {111, 506, 3}, {112, 507, 0}, {113, 507, 1},
        {114, 507, 2}, {115, 507, 3}, {116, 138, 0}, {117, 193, 3}, {122, 141, 1}, {123, 141, 0}, {124, 163, 0},
        {126, 141, 3}, {127, 136, 3}, {128, 136, 2}, {130, 137, 2}, {131, 137, 1},
    };
    // Guards the list itself against a lost or extra line. The ids 0 to 131 are 132 numbers, and
    // the eight without a select register leave 124.
    ASSERT_EQ(std::size(map), 124u);
    std::set<int32_t> mapped;
    for (const Lane& expected : map) {
        uint32_t reg = 0;
        uint32_t lane = 0;
        const HXR5InputCrosspointID input = HXR5InputCrosspointID(expected.input);
        // An assertion that ends the test, since register and lane say nothing about the map when
        // the lookup fails.
        ASSERT_TRUE(db.FindCrosspointSelectLane(input, reg, lane)) << expected.input;
        EXPECT_EQ(reg, expected.reg) << expected.input;
        EXPECT_EQ(lane, expected.lane) << expected.input;
        // The way back has to give the same input, which also shows that no two inputs share a
        // lane.
        EXPECT_EQ(db.FindInputOfLane(expected.reg, expected.lane), input);
        mapped.insert(expected.input);
    }
    // The inputs without a select register, and one beyond the enumeration.
    for (int32_t input : {42, 43, 118, 119, 120, 121, 125, 129, 132, -1}) {
        // Starting at 0 makes the check below meaningful: the all-ones value can only come from
        // the failed lookup, which has to write both outputs.
        uint32_t reg = 0;
        uint32_t lane = 0;
        EXPECT_FALSE(db.FindCrosspointSelectLane(HXR5InputCrosspointID(input), reg, lane)) << input;
        EXPECT_EQ(reg, 0xFFFFFFFFu);
        EXPECT_EQ(lane, 0xFFFFFFFFu);
    }
    // Every listed input was found above, so equal counts mean that the table holds no further
    // pair.
    EXPECT_EQ(db.GetSizes().inputToLane, 124u);
    EXPECT_EQ(db.GetSizes().laneToInput, 124u);
    // Register 163 is a select register, but only its lanes 0 and 2 carry inputs (124 and 77). An
    // unused lane has to give the invalid id.
    EXPECT_EQ(db.FindInputOfLane(163, 1), HXR5_INPUT_CROSSPOINT_INVALID);
    // Register 3072 belongs to the route ROM and has no lanes at all.
    EXPECT_EQ(db.FindInputOfLane(3072, 0), HXR5_INPUT_CROSSPOINT_INVALID);
}

// Covers the two kinds of register this table defines: the select registers, which form the
// routing class, and the read-only route ROM from 3072 to 4095.
TEST(CrosspointTable, SelectAndRouteROMRegisters) {
    const RegisterDatabase db = Built(SetupXptSelectRegs);
    std::set<uint32_t> routing = Range(136, 141);
    for (uint32_t reg : {163u, 164u, 174u, 191u, 193u, 250u, 251u, 263u, 264u, 301u, 302u, 303u, 352u, 356u, 357u})
        routing.insert(reg);
    // merge moves over only numbers not yet present, so an overlap between the groups would show
    // as a smaller total below.
    routing.merge(Range(400, 409));
    routing.merge(Range(506, 509));
    // 6 + 15 + 10 + 4 numbers: the first range, the single ones and the two merged ranges.
    ASSERT_EQ(routing.size(), 35u);
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Routing"), routing);
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_XptROM"), Range(3072, 4095));
    // The same set as for the ROM class, so no select register may be read-only.
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_ReadOnly"), Range(3072, 4095));
    EXPECT_EQ(db.FindClassesOfRegister(3073), (std::set<std::string>{"kRegClass_ReadOnly", "kRegClass_XptROM"}));
    // Register 439 has to be absent from the table in every respect: no class, no input on any of
    // its four lanes and no decoder.
    EXPECT_TRUE(db.FindClassesOfRegister(439).empty());
    for (uint32_t lane = 0; lane < 4; ++lane)
        EXPECT_EQ(db.FindInputOfLane(439, lane), HXR5_INPUT_CROSSPOINT_INVALID);
    EXPECT_EQ(db.FindDecoder(439), nullptr);
    // Decoders are compared by address, so the database has to hand back the very object that the
    // test support returns for the id.
    EXPECT_EQ(db.FindDecoder(136), Decoder(RegisterDecoderID::DecodeXptGroupReg));
    EXPECT_EQ(db.FindDecoder(4095), Decoder(RegisterDecoderID::DecodeXptValidReg));
    // Select registers keep the names of the basic registers: this table names only the route ROM.
    EXPECT_FALSE(db.HasName(136));
    // Each group has four registers: 3077 is 4 x 1 + 1 past 3072 and ends in Input1, and 3599 is 4
    // x 131 + 3 past it and ends in Input3. From 3600 on the name carries the register number in
    // hexadecimal, 0E10 being 3600.
    const std::pair<uint32_t, const char*> names[] = {
        {3072, "kRegXptValidFrameBuffer1Input0"},
        {3077, "kRegXptValidFrameBuffer1DS2Input1"},
        {3599, "kRegXptValidFrameSync1Input3"},
        {3600, "kRegXptValue0E10"},
        {4095, "kRegXptValue0FFF"},
    };
    for (const auto& [reg, name] : names)
        EXPECT_EQ(db.FindRegisterName(reg), name);
    // Exactly the 1024 numbers from 3072 to 4095, so no select register was named.
    EXPECT_EQ(db.GetSizes().names, 1024u);
}

// Checks the audio systems together with the mixer, whose registers are the only ones this table
// names.
TEST(AudioTable, RegistersAndClasses) {
    const RegisterDatabase db = Built(SetupAudioRegs);
    // 8 x 5 per audio system, 3 detect, 2 PCM, the counter, the output map and 26 mixer registers.
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Audio").size(), 73u);
    const std::set<uint32_t> channel6 = db.FindRegistersOfClass("kRegClass_Channel6");
    EXPECT_EQ(channel6, (std::set<uint32_t>{444, 445, 493, 446, 447, 456, 497}));
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_HDMI"), std::set<uint32_t>{190});
    // The four single registers and the 18 mixer level registers are the whole read-only set. A
    // register whose access mode changes makes this comparison fail.
    std::set<uint32_t> readOnly = {23, 282, 456, 28};
    readOnly.merge(Range(2318, 2335));
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_ReadOnly"), readOnly);
    // One register may carry several classes. The comparison is with the full set, so an unwanted
    // extra class fails as well as a missing one.
    EXPECT_EQ(db.FindClassesOfRegister(190),
              (std::set<std::string>{"kRegClass_Audio", "kRegClass_Output", "kRegClass_AES", "kRegClass_HDMI"}));
    EXPECT_EQ(db.FindClassesOfRegister(27),
              (std::set<std::string>{"kRegClass_Audio", "kRegClass_Channel1", "kRegClass_Input"}));
    // The level registers run in pairs of consecutive numbers: Pair0 to Pair7 of the inputs are
    // 2320 to 2327 and those of the outputs 2328 to 2335.
    const std::pair<uint32_t, const char*> names[] = {
        {2304, "kRegAudioMixerInputSelects"},          {2311, "kRegAudioMixerAux2GainCh2"},
        {2318, "kRegAudioMixerAux1InputLevels"},       {2319, "kRegAudioMixerAux2InputLevels"},
        {2320, "kRegAudioMixerMainInputLevelsPair0"},  {2327, "kRegAudioMixerMainInputLevelsPair7"},
        {2328, "kRegAudioMixerMainOutputLevelsPair0"}, {2335, "kRegAudioMixerMainOutputLevelsPair7"},
    };
    for (const auto& [reg, name] : names)
        EXPECT_EQ(db.FindRegisterName(reg), name);
    // 2304 to 2335 are 32 numbers, and the six of the gap checked next leave 26.
    EXPECT_EQ(db.GetSizes().names, 26u);
    // The gap between the mixer's gain and level registers has to stay without decoders.
    for (uint32_t reg = 2312; reg <= 2317; ++reg)
        EXPECT_EQ(db.FindDecoder(reg), nullptr) << reg;
    EXPECT_EQ(db.FindDecoder(2335), Decoder(RegisterDecoderID::DecodeAudioMixerLevelsReg));
    EXPECT_EQ(db.FindDecoder(452), Decoder(RegisterDecoderID::DecodeAudControlReg));
    EXPECT_EQ(db.FindDecoder(495), Decoder(RegisterDecoderID::Base));
}

// Checks the three groups of timecode registers: the per-channel rows, the single LTC rows and the
// second RP 188 pairs.
TEST(TimecodeTable, RegistersAndClasses) {
    const RegisterDatabase db = Built(SetupTimecodeRegs);
    // Sorted by number and not by channel. These 45 are the 38 registers of the channel rows and
    // the seven single rows.
    std::set<uint32_t> timecode = {29,  30,  31,  64,  65,  66,  110, 111, 112, 113, 233, 252, 253, 254, 255,
                                   268, 269, 270, 273, 274, 275, 316, 317, 318, 319, 340, 341, 342, 344, 345,
                                   416, 417, 418, 419, 420, 425, 426, 427, 428, 429, 434, 435, 436, 437, 438};
    // The second pairs of the eight channels, two numbers each.
    timecode.merge(Range(202, 217));
    ASSERT_EQ(timecode.size(), 61u);
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Timecode"), timecode);
    // Channel 5 shows how the tables combine: 210 and 211 are its second pair (200 + 2 x 5 and the
    // next), and the other five come from one element of each channel array.
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Channel5"), (std::set<uint32_t>{210, 211, 340, 341, 342, 344, 345}));
    // Only the second analog LTC input is read-only. The class follows from the access mode, as
    // its rows list the timecode class alone.
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_ReadOnly"), (std::set<uint32_t>{254, 255}));
    EXPECT_EQ(db.FindClassesOfRegister(254), (std::set<std::string>{"kRegClass_Timecode", "kRegClass_ReadOnly"}));
    // Analog and embedded LTC of channel 1 differ in direction: 112 is an input register and 110
    // an output register.
    EXPECT_EQ(db.FindClassesOfRegister(112),
              (std::set<std::string>{"kRegClass_Timecode", "kRegClass_Channel1", "kRegClass_Input"}));
    EXPECT_EQ(db.FindClassesOfRegister(110),
              (std::set<std::string>{"kRegClass_Timecode", "kRegClass_Channel1", "kRegClass_Output"}));
    // The embedded LTC of channel 2 comes from a channel row, so it has no output class, unlike
    // that of channel 1.
    EXPECT_EQ(db.FindClassesOfRegister(252), (std::set<std::string>{"kRegClass_Timecode", "kRegClass_Channel2"}));
    // As many decoders as timecode registers, so each of them has one and no other number does.
    EXPECT_EQ(db.GetSizes().decoders, 61u);
    // One DBB register for each of the eight channels. All other timecode registers but 233 use
    // the base decoder.
    for (uint32_t reg : {29u, 64u, 268u, 273u, 342u, 418u, 427u, 436u})
        EXPECT_EQ(db.FindDecoder(reg), Decoder(RegisterDecoderID::DecodeRP188InOutDBB)) << reg;
    EXPECT_EQ(db.FindDecoder(233), Decoder(RegisterDecoderID::DecodeLTCStatusControlReg));
    EXPECT_EQ(db.FindDecoder(437), Decoder(RegisterDecoderID::Base));
}

// Checks the receiver blocks, where names, numbers and channel classes all derive from the
// instance, and the shared clock registers next to them.
TEST(SDIErrorTable, RegistersAndClasses) {
    const RegisterDatabase db = Built(SetupSDIErrorRegs);
    std::set<uint32_t> errors = {2112, 2113};
    // Six of the eight numbers of each receiver are defined: receiver 8 (n = 7) has 2104 to 2109,
    // and 2110 and 2111 stay free.
    for (uint32_t n = 0; n < 8; ++n)
        errors.merge(Range(2048 + 8 * n, 2053 + 8 * n));
    // 8 x 6 block registers and the two of the shared clock.
    EXPECT_EQ(errors.size(), 50u);
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_SDIError"), errors);
    // 2105 is 2048 + 8 x 7 + 1, so receiver 8 and offset 1. The number stands before the label in
    // these names.
    EXPECT_EQ(db.FindRegisterName(2105), "kRegRXSDI8CRCErrorCount");
    EXPECT_EQ(db.FindRegisterName(2048), "kRegRXSDI1Status");
    EXPECT_EQ(db.FindRegisterName(2061), "kRegRXSDI2FrameRefCountHigh");
    EXPECT_EQ(db.FindRegisterName(2113), "kRegRXSDIFreeRunningClockHigh");
    // Offset 6 of receiver 1, the first number that the block leaves undefined.
    EXPECT_FALSE(db.HasName(2054));
    // The reference count of receiver 1 and the shared clock. The block form lists no read-only
    // class, so it can only come from each register's access mode.
    for (uint32_t reg : {2052u, 2053u, 2112u, 2113u})
        EXPECT_TRUE(db.RegisterHasClass(reg, "kRegClass_ReadOnly")) << reg;
    // The frame count at offset 2 is read-write, which shows that the access belongs to the entry
    // and not to the block.
    EXPECT_FALSE(db.RegisterHasClass(2050, "kRegClass_ReadOnly"));
    // No channel or input class; read-only as its access mode says.
    EXPECT_EQ(db.FindClassesOfRegister(2112), (std::set<std::string>{"kRegClass_SDIError", "kRegClass_ReadOnly"}));
    EXPECT_EQ(db.FindClassesOfRegister(2048),
              (std::set<std::string>{"kRegClass_SDIError", "kRegClass_Channel1", "kRegClass_Input"}));
    EXPECT_EQ(db.FindDecoder(2104), Decoder(RegisterDecoderID::DecodeSDIErrorStatus));
    EXPECT_EQ(db.FindDecoder(2057), Decoder(RegisterDecoderID::DecodeSDIErrorCount));
}

// Checks a table that defines decoders and classes but no names.
TEST(DMATable, RegistersAndClasses) {
    const RegisterDatabase db = Built(SetupDMARegs);
    // 18 + 8 = 26 registers, the number of decoders expected below.
    std::set<uint32_t> dma = Range(32, 49);
    dma.merge(Range(100, 107));
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_DMA"), dma);
    EXPECT_TRUE(db.FindRegistersOfClass("kRegClass_ReadOnly").empty());
    EXPECT_EQ(db.FindClassesOfRegister(100), std::set<std::string>{"kRegClass_DMA"});
    EXPECT_EQ(db.FindDecoder(100), Decoder(RegisterDecoderID::Base));
    EXPECT_EQ(db.FindDecoder(48), Decoder(RegisterDecoderID::DecodeDMAControl));
    EXPECT_EQ(db.FindDecoder(49), Decoder(RegisterDecoderID::DecodeDMAIntControl));
    EXPECT_EQ(db.GetSizes().decoders, 26u);
    // In a full build these registers are named beforehand from the list of basic registers.
    EXPECT_EQ(db.GetSizes().names, 0u);
}

// Runs both tables on one database, since their names overlap: Extract 1 Control exists as an
// ancillary and as an auxiliary register.
TEST(AncillaryTables, ExtractorsInsertersAndAuxiliaryExtractors) {
    RegisterDatabase db;
    SetupAncExtInsRegs(db);
    SetupAuxExtRegs(db);
    // 23 extractor and 18 inserter registers (not offset 15) per channel.
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Anc").size(), 8u * 23 + 8u * 18);
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Aux").size(), 4u * 15);
    // The channels are 64 numbers apart in all three groups. 4571 is 4096 + 64 x 7 + 27, so
    // extractor 8, and 7823 is 7616 + 64 x 3 + 15, so auxiliary extractor 4.
    const std::pair<uint32_t, const char*> names[] = {
        {4096, "Extract 1 Control"},     {4097, "Extract 1 F1 Start Address"},
        {4224, "Extract 3 Control"},     {4571, "Extract 8 Analog Act Line Len"},
        {4623, "Insert 1 Reserved 15"},  {4737, "Insert 3 Control"},
        {5074, "Insert 8 IP Channel"},   {7616, "Extract 1 Control"},
        {7696, "Extract 2 Buffer Fill"}, {7823, "Extract 4 Ignore DID 13-16"},
    };
    for (const auto& [reg, name] : names)
        EXPECT_EQ(db.FindRegisterName(reg), name);
    // The search ignores case and returns every register of that name, the lower number first.
    EXPECT_EQ(db.FindRegistersNamed("extract 1 control"), (std::vector<uint32_t>{4096, 7616}));
    // Numbers inside the blocks that the tables skip. They must have neither name nor decoder nor
    // class, so that a gap does not look like a register.
    for (uint32_t reg : {4118u, 4122u, 7620u, 7621u, 4124u}) {
        EXPECT_FALSE(db.HasName(reg)) << reg;
        EXPECT_EQ(db.FindDecoder(reg), nullptr) << reg;
        EXPECT_TRUE(db.FindClassesOfRegister(reg).empty()) << reg;
    }
    // Offset 15 of an inserter is reserved: it gets a name only, which is why it is missing from
    // the 18 registers counted per channel.
    EXPECT_TRUE(db.HasName(4623));
    EXPECT_EQ(db.FindDecoder(4623), nullptr);
    EXPECT_TRUE(db.FindClassesOfRegister(4623).empty());
    // Extractors count as inputs and inserters as outputs, each with the class of its channel.
    EXPECT_EQ(db.FindClassesOfRegister(4224),
              (std::set<std::string>{"kRegClass_Anc", "kRegClass_Input", "kRegClass_Channel3"}));
    EXPECT_EQ(db.FindClassesOfRegister(4737),
              (std::set<std::string>{"kRegClass_Anc", "kRegClass_Output", "kRegClass_Channel3"}));
    EXPECT_EQ(db.FindClassesOfRegister(7808),
              (std::set<std::string>{"kRegClass_Aux", "kRegClass_Input", "kRegClass_Channel4"}));
    EXPECT_EQ(db.FindDecoder(4097), Decoder(RegisterDecoderID::Base));
    // The auxiliary extractors share status and field line decoders with the ancillary ones but
    // have a control decoder of their own, as 7616 shows.
    EXPECT_EQ(db.FindDecoder(7622), Decoder(RegisterDecoderID::DecodeAncExtStatusReg));
    EXPECT_EQ(db.FindDecoder(7627), Decoder(RegisterDecoderID::DecodeAncExtFieldLinesReg));
    EXPECT_EQ(db.FindDecoder(7616), Decoder(RegisterDecoderID::DecodeAuxExtControlReg));
    EXPECT_EQ(db.FindDecoder(4621), Decoder(RegisterDecoderID::DecodeAncInsChromaBlankReg));
}

// Checks the two generations of colour space converters and the lookup tables, first by totals and
// then by single registers at the edges of the ranges.
TEST(ColorTable, ConvertersAndLUTs) {
    const RegisterDatabase db = Built(SetupCSCLUTRegs);
    // 136 enhanced and 40 older converter registers, 3 control and 1536 entry registers.
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_CSC").size(), 176u);
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_LUT").size(), 1539u);
    // 176 + 1539: every decoded register is in exactly one of the two classes.
    EXPECT_EQ(db.GetSizes().decoders, 1715u);
    // Each colour has 512 entry registers: red from 512, green from 1024 and blue from 1536. The
    // enhanced converters are 64 apart, so the gain of converter 8 is at 5120 + 64 x 7 + 16 =
    // 5584.
    const std::pair<uint32_t, const char*> names[] = {
        {512, "kRegLUTRed000"},
        {1023, "kRegLUTRed511"},
        {1024, "kRegLUTGreen000"},
        {1535, "kRegLUTGreen511"},
        {2047, "kRegLUTBlue511"},
        {5120, "kRegEnhancedCSC1Mode"},
        {5121, "kRegEnhancedCSC1InOffset0_1"},
        {5123, "kRegEnhancedCSC1CoeffA0"},
        {5136, "kRegEnhancedCSC1KeyGain"},
        {5184, "kRegEnhancedCSC2Mode"},
        {5584, "kRegEnhancedCSC8KeyGain"},
    };
    for (const auto& [reg, name] : names)
        EXPECT_EQ(db.FindRegisterName(reg), name);
    // An enhanced converter has 17 registers, offsets 0 to 16, and this is the first number after
    // them.
    EXPECT_FALSE(db.HasName(5137));
    EXPECT_FALSE(db.HasName(143));  // keeps the name of the basic registers
    EXPECT_TRUE(db.RegisterHasClass(5184, "kRegClass_CSC"));
    EXPECT_TRUE(db.RegisterHasClass(5184, "kRegClass_Channel2"));
    // Entry registers belong to no channel, while both kinds of converter register do.
    EXPECT_EQ(db.FindClassesOfRegister(512), std::set<std::string>{"kRegClass_LUT"});
    EXPECT_EQ(db.FindClassesOfRegister(474), (std::set<std::string>{"kRegClass_CSC", "kRegClass_Channel8"}));
    EXPECT_EQ(db.FindDecoder(143), Decoder(RegisterDecoderID::DecodeCSCoeff1234));
    EXPECT_EQ(db.FindDecoder(474), Decoder(RegisterDecoderID::DecodeCSCoeff567890));
    EXPECT_EQ(db.FindDecoder(376), Decoder(RegisterDecoderID::DecodeLUTV2ControlReg));
    EXPECT_EQ(db.FindDecoder(5135), Decoder(RegisterDecoderID::DecodeEnhancedCSCOffset));
}

// Checks two small tables on separate databases, so that the classes of one cannot hide a mistake
// in the other.
TEST(MixerAndFrameStoreTables, RegistersAndClasses) {
    const RegisterDatabase mixer = Built(SetupMixerRegs);
    EXPECT_EQ(mixer.FindRegistersOfClass("kRegClass_Mixer"),
              (std::set<uint32_t>{9, 247, 485, 488, 12, 13, 249, 487, 490, 11, 248, 486, 489}));
    // The channel class comes in addition to the mixer class and is checked here on register 12.
    EXPECT_EQ(mixer.FindClassesOfRegister(12), (std::set<std::string>{"kRegClass_Mixer", "kRegClass_Channel1"}));
    EXPECT_EQ(mixer.FindDecoder(11), Decoder(RegisterDecoderID::Base));

    const RegisterDatabase stores = Built(SetupHXR7FrameStoreRegs);
    // Four frame stores of 64 registers fill the range without a gap, 256 numbers in all.
    EXPECT_EQ(stores.FindRegistersOfClass("kRegClass_HXR7FrameStore"), Range(13312, 13567));
    // A register without a name of its own is named by store and offset: 13416 is 13312 + 64 + 40,
    // so kRegHXR7FS2_40. Offset 63 has a proper name although 62 does not.
    const std::pair<uint32_t, const char*> names[] = {
        {13312, "kRegHXR7FS1_LineLengthPitch"},
        {13313, "kRegHXR7FS1_ROIVHSize"},
        {13322, "kRegHXR7FS1_RasterControl"},
        {13526, "kRegHXR7FS4_RasterOffsetAlpha"},
        {13335, "kRegHXR7FS1_23"},
        {13566, "kRegHXR7FS4_62"},
        {13375, "kRegHXR7FS1_InputSourceSelect"},
        {13416, "kRegHXR7FS2_40"},
    };
    for (const auto& [reg, name] : names)
        EXPECT_EQ(stores.FindRegisterName(reg), name);
    // The registers named by offset get the base decoder, and they still belong to the class of
    // their store's channel.
    EXPECT_EQ(stores.FindDecoder(13416), Decoder(RegisterDecoderID::Base));
    EXPECT_EQ(stores.FindClassesOfRegister(13416),
              (std::set<std::string>{"kRegClass_HXR7FrameStore", "kRegClass_Channel2"}));
    for (uint32_t reg : {13314u, 13329u, 13375u})
        EXPECT_EQ(stores.FindDecoder(reg), Decoder(RegisterDecoderID::DecodeHXR7FSReg)) << reg;
}

}  // namespace

namespace {

// Runs the multi-raster table first, as the builder does, because the HDMI table adds classes to
// registers that are defined there.
TEST(HDMITable, RegistersBlocksAndClasses) {
    RegisterDatabase db;
    SetupMultiRasterRegs(db);
    SetupHDMIRegs(db);
    // 3 control and status, 7 HDR, 17 V2, 44 virtual and 2 x (25 + 19 + 25) block registers.
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_HDMI").size(), 209u + 4u);
    // The multi-raster table brings six decoders of its own, but only four of its registers are
    // counted in the HDMI class above.
    EXPECT_EQ(db.GetSizes().decoders, 209u + 6u);
    // No register of either table may be marked read-only, not even the status registers.
    EXPECT_TRUE(db.FindRegistersOfClass("kRegClass_ReadOnly").empty());
    EXPECT_EQ(db.FindDecoder(125), Decoder(RegisterDecoderID::DecodeHDMIOutputControl));
    EXPECT_EQ(db.FindDecoder(126), Decoder(RegisterDecoderID::DecodeHDMIInputStatus));
    EXPECT_EQ(db.FindDecoder(336), Decoder(RegisterDecoderID::DecodeHDMIOutHDRControl));
    EXPECT_EQ(db.FindDecoder(10653), Decoder(RegisterDecoderID::DecodeHDMIOutHDRPrimary));
    EXPECT_EQ(db.FindDecoder(10666), Decoder(RegisterDecoderID::DecodeHDMIOutHDRControl));
    EXPECT_EQ(db.FindDecoder(10678), Decoder(RegisterDecoderID::DecodeHDMIOutputControl));
    EXPECT_EQ(db.FindDecoder(10681), Decoder(RegisterDecoderID::Base));
    EXPECT_EQ(db.FindDecoder(10641), Decoder(RegisterDecoderID::Base));
    EXPECT_EQ(db.FindDecoder(5952), Decoder(RegisterDecoderID::Base));
    // The channel classes are checked both ways, so that a register given the class of another
    // channel is noticed.
    EXPECT_TRUE(db.RegisterHasClass(10678, "kRegClass_Channel1"));
    EXPECT_FALSE(db.RegisterHasClass(10678, "kRegClass_Channel4"));
    EXPECT_EQ(db.FindClassesOfRegister(359), (std::set<std::string>{"kRegClass_HDMI", "kRegClass_Input"}));
    EXPECT_EQ(db.FindClassesOfRegister(10680),
              (std::set<std::string>{"kRegClass_HDMI", "kRegClass_Input", "kRegClass_Channel1"}));
    EXPECT_EQ(db.FindClassesOfRegister(10687),
              (std::set<std::string>{"kRegClass_HDMI", "kRegClass_Output", "kRegClass_HDR"}));
    // The classes come from the HDMI table, while the name kRegMRQ1Control checked next comes from
    // the multi-raster table.
    EXPECT_EQ(db.FindClassesOfRegister(5952),
              (std::set<std::string>{"kRegClass_HDMI", "kRegClass_Output", "kRegClass_Channel1"}));
    EXPECT_EQ(db.FindRegisterName(5952), "kRegMRQ1Control");
    EXPECT_EQ(db.FindClassesOfRegister(9503),
              (std::set<std::string>{"kRegClass_HDMI", "kRegClass_Input", "kRegClass_Channel2"}));
    EXPECT_EQ(db.FindClassesOfRegister(12308),
              (std::set<std::string>{"kRegClass_HDMI", "kRegClass_Input", "kRegClass_Channel4"}));
    EXPECT_EQ(db.FindClassesOfRegister(7585),
              (std::set<std::string>{"kRegClass_HDMI", "kRegClass_Output", "kRegClass_Channel2"}));
    const std::pair<uint32_t, const char*> names[] = {
        {7424, "reg_hdmiin4_videocontrol"}, {9472, "reg_hdmiin4_videocontrol"}, {7455, "reg_hdmiin4_pixelcontrol"},
        {11264, "reg_hdmiin_i2c_control"},  {12308, "reg_hdmiin_control"},      {7488, "reg_hdmiout4_videocontrol"},
        {7585, "reg_hdmiout4_i2cedid"},     {7512, "reg_hdmiout4_audio_n"},
    };
    for (const auto& [reg, name] : names)
        EXPECT_EQ(db.FindRegisterName(reg), name);
    // Two input blocks, 2048 numbers apart, use the same names, so a search has to return both
    // registers.
    EXPECT_EQ(db.FindRegistersNamed("reg_hdmiin4_videocontrol"), (std::vector<uint32_t>{7424, 9472}));
    // Gaps in the HDMI blocks, and 10642, which lies among the virtual HDMI registers but is left
    // to the virtual table.
    for (uint32_t reg : {7447u, 7453u, 11280u, 11281u, 7498u, 7500u, 7502u, 7513u, 7517u, 10642u}) {
        EXPECT_FALSE(db.HasName(reg)) << reg;
        EXPECT_EQ(db.FindDecoder(reg), nullptr) << reg;
        EXPECT_TRUE(db.FindClassesOfRegister(reg).empty()) << reg;
    }
}

// Puts four tables without classes on one database and checks that they add up without touching
// each other.
TEST(SmallTables, MultiRasterBreakoutBoxLEDAndClockMonitor) {
    RegisterDatabase db;
    SetupMultiRasterRegs(db);
    SetupBOBRegs(db);
    SetupLEDRegs(db);
    SetupClockMonitorRegs(db);
    const std::pair<uint32_t, const char*> names[] = {
        {5952, "kRegMRQ1Control"},        {5956, "kRegMROutControl"},     {5959, "kRegMRSupport"},
        {13952, "kRegBOBStatus"},         {13956, "kRegBOBAudioControl"}, {13889, "kRegLEDClockDivide"},
        {13895, "kRegLEDHDMIOutControl"}, {14017, "kRegCMW1485Out"},      {14021, "kRegCMWHDMIOut"},
    };
    for (const auto& [reg, name] : names)
        EXPECT_EQ(db.FindRegisterName(reg), name);
    // Between 5956 and 5959 two numbers are unused, so the eight numbers from 5952 hold six
    // registers.
    EXPECT_FALSE(db.HasName(5957));
    EXPECT_FALSE(db.HasName(5958));
    // One term per table, in the order of the set-ups. A name entered by two tables for the same
    // number would make the total smaller.
    EXPECT_EQ(db.GetSizes().names, 6u + 5u + 8u + 6u);
    EXPECT_EQ(db.GetSizes().decoders, 25u);
    // These tables give no class at all, and their access modes add none either.
    EXPECT_EQ(db.GetSizes().classEntries, 0u);
    EXPECT_EQ(db.FindDecoder(14020), Decoder(RegisterDecoderID::DecodeLEDControl));
    // Neighbouring registers may differ in decoder: the clock monitor has the base decoder at
    // 14019 and the LED decoder at 14020.
    EXPECT_EQ(db.FindDecoder(14019), Decoder(RegisterDecoderID::Base));
    EXPECT_EQ(db.FindDecoder(13889), Decoder(RegisterDecoderID::Base));
    EXPECT_EQ(db.FindDecoder(13954), Decoder(RegisterDecoderID::DecodeBOBGPIInInterruptControl));
}

// Checks the virtual range after its filling step, when every number has to have a name, a decoder
// and the virtual class.
TEST(VirtualTable, NamesBlocksAndFill) {
    const RegisterDatabase db = Built(SetupVirtualRegs);
    // Includes 10000, which the filling loop does not reach and whose class therefore has to come
    // from its own row.
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_Virtual"), Range(10000, 11023));
    // One name for each number from 10000 to 11023, which also means that nothing outside the
    // range is named.
    EXPECT_EQ(db.GetSizes().names, 1024u);
    EXPECT_EQ(db.GetSizes().decoders, 1024u);
    // Counts the numbers that got a generic name. Any other name has to start with kVReg; rfind
    // from position 0 can match only at the start.
    size_t generic = 0;
    for (uint32_t reg = 10000; reg <= 11023; ++reg) {
        const std::string name = db.FindRegisterName(reg);
        if (name == "VIRTUALREG_START+" + std::to_string(reg - 10000))
            ++generic;
        else
            EXPECT_EQ(name.rfind("kVReg", 0), 0u) << reg;
    }
    // 499 numbers have names of their own.
    EXPECT_EQ(generic, 525u);
    // The ends of each block are listed, as a wrong stride or first number shows there first:
    // 10451 is the last value of output 3 and 10452 the first of output 4.
    const std::pair<uint32_t, const char*> names[] = {
        {10000, "kVRegDriverVersion"},
        {10001, "kVRegAudioRecordPinDelay"},
        {10002, "kVRegRelativeVideoPlaybackDelay"},
        {10081, "kVRegSyncChannel"},
        {10366, "kVRegResetCycleCount"},
        {10376, "kVRegTimeStampLastOutput8VerticalHi"},
        {10415, "kVRegRxcEnable1"},
        {10444, "kVRegRxcPlayoutDelay2"},
        {10451, "kVRegTxcSfp2RemotePort3"},
        {10452, "kVRegTxcEnable4"},
        {10470, "kVRegRxc_2DecodeAudioNumber2"},
        {10492, "kVRegTxc_2EncodeAudio1Pid2"},
        {10530, "kVRegHXR5VPIDTransferCharacteristics1"},
        {10553, "kVRegHXR5VPIDLuminance8"},
        {10557, "kVRegHdrColorimetryCh1"},
        {10571, "kVRegHdrMaxFALLCh1"},
        {10577, "kVRegHdrInColorimetryCh1"},
        {10591, "kVRegHdrInMaxFALLCh1"},
        {10593, "kVRegHXR5VPIDRGBRange1"},
        {10600, "kVRegHXR5VPIDRGBRange8"},
        {10608, "kVRegDmaTransferRateC2H1"},
        {10623, "kVRegDmaHardwareRateH2C4"},
        {10630, "kVRegHDMIInDrmMasteringLuminence1"},
        {10639, "kVRegHDMIInDrmLightLevel2"},
        {10641, "kVRegHDMIOutStatus1"},
        {10738, "kVRegFirstOEM"},
        {10006, "VIRTUALREG_START+6"},
        {10739, "VIRTUALREG_START+739"},
        {11023, "VIRTUALREG_START+1023"},
    };
    for (const auto& [reg, name] : names)
        EXPECT_EQ(db.FindRegisterName(reg), name);
    EXPECT_EQ(db.FindRegistersNamed("virtualreg_start+6"), std::vector<uint32_t>{10006});
    // Only the singular name exists, at 10081, so the plural must find nothing.
    EXPECT_TRUE(db.FindRegistersNamed("kvregsyncchannels").empty());
    // The second definition of the VPID values of channel 1 has no number in its names, and these
    // must not replace the numbered ones.
    EXPECT_TRUE(db.FindRegistersNamed("kvreghxr5vpidtransfercharacteristics").empty());
    // The first number after the range, which the filling loop must not reach.
    EXPECT_FALSE(db.HasName(11024));

    // The filling loop assigns read-write access to the whole range, yet the DMA rates have to
    // keep the read-only class they got before.
    std::set<uint32_t> readOnly = Range(10608, 10623);
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_ReadOnly"), readOnly);
    EXPECT_TRUE(db.FindRegistersOfClass("kRegClass_WriteOnly").empty());
    // The virtual class alone, although 10640 has a decoder of its own: a decoder does not bring a
    // class with it.
    EXPECT_EQ(db.FindClassesOfRegister(10640), std::set<std::string>{"kRegClass_Virtual"});
    EXPECT_EQ(db.FindClassesOfRegister(10643), std::set<std::string>{"kRegClass_Virtual"});
    EXPECT_EQ(db.FindClassesOfRegister(10389), (std::set<std::string>{"kRegClass_Anc", "kRegClass_Virtual"}));
    // The DRM information of input 1 is the exception in the HDR class, while the same value of
    // input 2, at 10633, is in it.
    EXPECT_FALSE(db.RegisterHasClass(10625, "kRegClass_HDR"));
    EXPECT_TRUE(db.RegisterHasClass(10633, "kRegClass_HDR"));
    EXPECT_FALSE(db.RegisterHasClass(10624, "kRegClass_HDR"));
    EXPECT_TRUE(db.RegisterHasClass(10626, "kRegClass_HDR"));
    // 10547 is 10530 + 3 x 5 + 2, so the luminance value of channel 6.
    EXPECT_EQ(db.FindClassesOfRegister(10547),
              (std::set<std::string>{"kRegClass_HDR", "kRegClass_VPID", "kRegClass_Channel6", "kRegClass_Virtual"}));
    // The RGB range of channel 5 carries the number in its name but gets no channel class.
    EXPECT_EQ(db.FindClassesOfRegister(10597), (std::set<std::string>{"kRegClass_VPID", "kRegClass_Virtual"}));
    EXPECT_EQ(db.FindClassesOfRegister(10450),
              (std::set<std::string>{"kRegClass_IP", "kRegClass_Output", "kRegClass_Virtual"}));
    EXPECT_EQ(db.FindClassesOfRegister(10642),
              (std::set<std::string>{"kRegClass_Audio", "kRegClass_Output", "kRegClass_Virtual"}));
    // Decoders from the listed rows and blocks have to survive the filling loop; the last one,
    // 10739, was given by that loop.
    EXPECT_EQ(db.FindDecoder(10000), Decoder(RegisterDecoderID::DecodeDriverVersion));
    EXPECT_EQ(db.FindDecoder(10011), Decoder(RegisterDecoderID::DecodeVDevReady));
    EXPECT_EQ(db.FindDecoder(10185), Decoder(RegisterDecoderID::DecodeFourCC));
    EXPECT_EQ(db.FindDecoder(10640), Decoder(RegisterDecoderID::DecodeBoardID));
    EXPECT_EQ(db.FindDecoder(10615), Decoder(RegisterDecoderID::DecodeDMAXferRate));
    EXPECT_EQ(db.FindDecoder(10739), Decoder(RegisterDecoderID::Base));
    // The four IP blocks give 30 + 14 + 8 + 22 = 74 registers, so the other 12 come from the
    // listed rows.
    EXPECT_EQ(db.FindRegistersOfClass("kRegClass_IP").size(), 86u);
}

}  // namespace
