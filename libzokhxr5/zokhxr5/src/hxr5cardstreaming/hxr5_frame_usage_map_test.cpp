/*
 * The tests build usage maps of frame memory in 8 MiB units, mark units with owner tags, and check
 * which units come out free, singly owned or shared. Most of them bypass hardware: two builders
 * make channel uses that MarkFrameStores turns into tags, while the last test loads a map from a
 * simulated card. A run is packed into 32 bits, the first unit in the high half and the count in
 * the low half, so 0x000A0004 is units 10 to 13. The usual path is reset, mark, collect runs,
 * translate the free runs into larger frames, then search those. A map must be reset or loaded
 * before marking, because that sets its unit count.
 */
#include "hxr5_frame_usage_map.h"

#include <gtest/gtest.h>

#include <sstream>

#include "chxr5_card_auto_circulate_test_support.h"
#include "chxr5_card_test_support.h"
#include "hxr5_audio_system_registers.h"

namespace {

using Map = HXR5FrameUsageMap;
using Use = HXR5FrameUsageMap::ChannelUse;
// The unit grid of the map. Products with it are 32-bit, so unit numbers passed to the builders
// must stay below 512, where the byte offset reaches 4 GiB and wraps to 0.
constexpr uint32_t kUnit = 8 * kMiB;

// An empty map of the given number of units. The size is a whole multiple of the unit, so there is
// no partial last unit to announce and the error stream can be dropped.
Map MapOf(uint32_t units) {
    Map map;
    std::ostringstream errors;
    map.Reset(DEVICE_ID_TIBU4, units * kUnit, errors);
    return map;
}

// A ring over firstUnit to lastUnit, both inclusive: endOffset is the start of the last frame, and
// endSize adds one unit behind it. Units 10 and 15 thus cover six units, even where frameBytes
// says 16 MiB. The tag's number comes from the crosspoint, and crosspoint 2 gives "AC1 Write".
Use AutoCirculate(uint32_t crosspoint, uint32_t firstUnit, uint32_t lastUnit, uint32_t frameBytes) {
    Use use;
    use.owner = Use::kAutoCirculate;
    use.crosspoint = crosspoint;
    use.offset = firstUnit * kUnit;
    use.endOffset = lastUnit * kUnit;
    use.endSize = kUnit;
    use.frameBytes = frameBytes;
    return use;
}

// A frame store described by start and length, unlike the ring above, which takes its last unit.
// Mode 0 yields a Read tag and mode 1 a Write tag. The channel number is not part of the use: it
// follows from the position in the list given to MarkFrameStores, so index 0 becomes Ch1.
Use FrameStore(uint32_t mode, uint32_t firstUnit, uint32_t units, uint32_t frameBytes) {
    Use use;
    use.owner = Use::kFrameStore;
    use.mode = mode;
    use.offset = firstUnit * kUnit;
    use.size = units * kUnit;
    use.frameBytes = frameBytes;
    return use;
}

TEST(HXR5FrameUsageMap, ResetGivesOneEmptyUnitPer8MiBAndAnnouncesAPartialLastUnit) {
    Map map;
    // Before the first Reset the device ID is all ones, the mark of a map that describes no
    // device.
    EXPECT_EQ(map.DeviceID(), static_cast<HXR5DeviceID>(0xFFFFFFFF));
    std::ostringstream errors;
    map.Reset(DEVICE_ID_TIBU4, 1024 * kMiB, errors);
    EXPECT_EQ(map.UnitCount(), 128);
    EXPECT_EQ(map.DeviceID(), DEVICE_ID_TIBU4);
    EXPECT_EQ(errors.str(), "");
    // Filled beforehand to show that looking up an unowned unit empties the caller's set and still
    // succeeds. Units count from 0, so 127 is the last of 128 and 128 is refused.
    Map::OwnerSet owners{"stale"};
    EXPECT_TRUE(map.GetFrameOwners(127, owners));
    EXPECT_TRUE(owners.empty());
    EXPECT_FALSE(map.GetFrameOwners(128, owners));

    // 1028 MiB is 128 whole units and 4 MiB over. The rest still gets a unit of its own, number
    // 128, and its size in bytes goes to the error stream. Reset appends there, and the stream was
    // checked to be empty above, so the text can be compared whole.
    map.Reset(DEVICE_ID_TIBU4, 1024 * kMiB + 4 * kMiB, errors);
    EXPECT_EQ(map.UnitCount(), 129);
    EXPECT_EQ(errors.str(), "4194304 leftover/spare bytes -- last frame is partial frame\n");
    EXPECT_TRUE(map.GetFrameOwners(128, owners));
}

TEST(HXR5FrameUsageMap, AudioBuffersAreTaggedByRunningDirection) {
    struct Case {
        const char* name;
        Map::AudioBuffer buffer;
        bool activeOnly;
        uint16_t unit;
        Map::OwnerSet owners;
    };
    // A buffer lists the audio system's index, whether its address could be read, the address, and
    // whether it plays and records. Tags count from 1, so index 2 is Aud3. In the last case the
    // address bits above 32 drop out: 4 GiB plus 130 units lands on unit 130, not 642. That is
    // past the 128 units of the map, so the unit gets the Invalid tag beside its owner.
    const Case cases[] = {
        {"idle", {2, true, 5 * kUnit, false, false}, false, 5, {"Aud3"}},
        {"idle, active only", {2, true, 5 * kUnit, false, false}, true, 5, {}},
        {"playing", {0, true, 5 * kUnit, true, false}, true, 5, {"Aud1 Read"}},
        {"recording", {0, true, 5 * kUnit, false, true}, true, 5, {"Aud1 Write"}},
        {"both", {2, true, 5 * kUnit, true, true}, false, 5, {"Aud3 Read Write"}},
        {"address unread", {2, false, 5 * kUnit, true, true}, false, 5, {}},
        {"past the memory",
         {0, true, 0x1'0000'0000ull + 130ull * kUnit, false, false},
         false,
         130,
         {"Aud1", "Invalid"}},
    };
    for (const Case& c : cases) {
        Map map = MapOf(128);
        // Marking succeeds in the skipped cases too: an idle buffer under activeOnly or an unread
        // address leaves no tag but is no error.
        EXPECT_TRUE(map.MarkAudioBuffers({c.buffer}, c.activeOnly));
        Map::OwnerSet owners;
        map.GetFrameOwners(c.unit, owners);
        EXPECT_EQ(owners, c.owners) << c.name;
    }
}

TEST(HXR5FrameUsageMap, MarkFramesRefusesRangesOffTheUnitGridAndEmptyTags) {
    Map map = MapOf(16);
    // Offset and length must both be multiples of the unit, and the tag must not be empty; each of
    // the three calls breaks one of these rules.
    EXPECT_FALSE(map.MarkFrames(kUnit + 1, kUnit, "Ch1 Read"));
    EXPECT_FALSE(map.MarkFrames(kUnit, kUnit / 2, "Ch1 Read"));
    EXPECT_FALSE(map.MarkFrames(kUnit, kUnit, ""));
    // A length of zero is accepted and marks nothing. Together with the three refusals this leaves
    // the map untouched, so one free run of 16 units from unit 0 remains, 0x00000010.
    EXPECT_TRUE(map.MarkFrames(kUnit, 0, "Ch1 Read"));
    Map::RegionList freeRuns, single, multiple;
    map.GetFrameRuns(freeRuns, single, multiple);
    EXPECT_EQ(freeRuns, Map::RegionList{0x00000010});
    EXPECT_TRUE(single.empty());
}

TEST(HXR5FrameUsageMap, AdjacentUnitsOfDifferentOwnersAreSeparateRuns) {
    Map map = MapOf(8);
    map.MarkFrames(2 * kUnit, kUnit, "Ch1 Read");
    map.MarkFrames(3 * kUnit, kUnit, "Ch2 Read");
    Map::RegionList freeRuns, single, multiple;
    map.GetFrameRuns(freeRuns, single, multiple);
    // Units 2 and 3 touch and have one owner each, but a run ends where the set of owners changes.
    // The free units split around them into 0-1 and 4-7.
    EXPECT_EQ(single, (Map::RegionList{0x00020001, 0x00030001}));
    EXPECT_EQ(freeRuns, (Map::RegionList{0x00000002, 0x00040004}));
}

TEST(HXR5FrameUsageMap, UnitsBeyondTheMemoryWithAGapBetweenThemAreSeparateRuns) {
    Map map = MapOf(4);
    // Units 6 and 9 lie past the four units of the map and are kept all the same. They show up
    // among the multiply owned runs because the Invalid tag counts as a second owner. Units 7 and
    // 8 between them were never marked, so the two must not merge into one run of four.
    map.MarkFrames(6 * kUnit, kUnit, "Aud1");
    map.MarkFrames(9 * kUnit, kUnit, "Aud1");
    Map::RegionList freeRuns, single, multiple;
    map.GetFrameRuns(freeRuns, single, multiple);
    EXPECT_EQ(multiple, (Map::RegionList{0x00060001, 0x00090001}));
}

TEST(HXR5FrameUsageMap, QuadAnd2SIPartnersOfAMarkedChannelAreNotExamined) {
    // Each use sits on the unit equal to its index in the list, so a tag on a unit tells directly
    // which channel was examined.
    Use quad = FrameStore(0, 0, 1, kUnit);
    quad.quadFrame = true;
    Use twoSI = FrameStore(0, 4, 1, kUnit);
    // Both flags are needed to describe a 2SI channel here; the quad case above sets only
    // quadFrame.
    twoSI.quadOr2SI = twoSI.twoSI = true;
    Map map = MapOf(16);
    map.MarkFrameStores({quad, FrameStore(0, 1, 1, kUnit), FrameStore(0, 2, 1, kUnit), FrameStore(0, 3, 1, kUnit),
                         twoSI, FrameStore(1, 5, 1, kUnit), FrameStore(1, 6, 1, kUnit)},
                        0);
    // The quad channel at index 0 covers its group of four, so indexes 1 to 3 leave no tag. The
    // 2SI channel at index 4 covers only its pair, so 5 is skipped while 6 is examined again and
    // tagged Ch7 Write.
    const std::pair<uint16_t, Map::OwnerSet> expected[] = {
        {0, {"Ch1 Read"}}, {1, {}}, {2, {}}, {3, {}}, {4, {"Ch5 Read"}}, {5, {}}, {6, {"Ch7 Write"}},
    };
    for (const auto& [unit, tags] : expected) {
        Map::OwnerSet owners;
        map.GetFrameOwners(unit, owners);
        EXPECT_EQ(owners, tags) << "unit " << unit;
    }
}

TEST(HXR5FrameUsageMap, MRChannelIsTaggedAsSuchAndFrameSizeFallsBackToChannel0) {
    // The use has a frame size of 0, so it cannot supply the map's frame size; that has to come
    // from the second argument of MarkFrameStores.
    Use mr = FrameStore(1, 2, 1, 0);
    mr.mrChannel = true;
    Map map = MapOf(4);
    map.MarkFrameStores({Use{}, mr}, 16 * kMiB);
    Map::OwnerSet owners;
    map.GetFrameOwners(2, owners);
    // The number is still the list position plus one, but the prefix is MR in place of Ch.
    EXPECT_EQ(owners, Map::OwnerSet{"MR2 Write"});
    EXPECT_EQ(map.FrameSize(), 16 * kMiB);
}

// The maps of the examples: their runs, the free runs counted in the target
// frames, and a first-fit search of those frames.
TEST(HXR5FrameUsageMap, RunsTranslationAndSearchOfTheExamples) {
    // The field frames holds the free runs after translation, search is the number of consecutive
    // frames wanted, and first and last are the inclusive result, or -1 for both when nothing
    // fits.
    struct Case {
        const char* name;
        uint32_t units;
        std::vector<Use> channels;
        uint32_t frameBytes;
        bool quad;
        Map::RegionList freeRuns, single, multiple, frames;
        uint16_t search;
        int32_t first, last;
    };
    // Translation counts only whole frames aligned to the target size. A 16 MiB quad frame takes 8
    // units: free units 0-9 give frame 0 and lose units 8 and 9, while 16-127 give 14 frames from
    // frame 2. An 8 MiB quad frame takes 4 units: in 10-99 the start rounds up to unit 12, frame
    // 3, and the end at unit 100 is frame 25, which leaves 22 frames, 0x16. A search for 5 passes
    // over the single frame 0 and takes 3 to 7.
    const Case cases[] = {
        {"AC1 input at 10-15 over Ch2 display at 14-15, 16 MiB quad",
         128,
         {AutoCirculate(2, 10, 15, 16 * kMiB), FrameStore(0, 14, 2, 16 * kMiB)},
         16 * kMiB,
         true,
         {0x0000000A, 0x00100070},
         {0x000A0004},
         {0x000E0002},
         {0x00000001, 0x0002000E},
         5,
         2,
         6},
        {"free 0-3 and 10-99, 8 MiB",
         100,
         {Use{}, AutoCirculate(1, 4, 9, kUnit)},
         kUnit,
         false,
         {0x00000004, 0x000A005A},
         {0x00040006},
         {},
         {0x00000004, 0x000A005A},
         5,
         10,
         14},
        {"free 0-3 and 10-99, 8 MiB quad",
         100,
         {Use{}, AutoCirculate(1, 4, 9, kUnit)},
         kUnit,
         true,
         {0x00000004, 0x000A005A},
         {0x00040006},
         {},
         {0x00000001, 0x00030016},
         5,
         3,
         7},
        // Units 1-8 hold one whole quad frame (units 4-7); frame 2 would
        // reach into units 9-11, which are in use.
        {"free 1-8, 8 MiB quad",
         16,
         {AutoCirculate(0, 0, 0, kUnit), Use{}, AutoCirculate(6, 9, 15, kUnit)},
         kUnit,
         true,
         {0x00010008},
         {0x00000001, 0x00090007},
         {},
         {0x00010001},
         2,
         -1,
         -1},
    };
    for (const Case& c : cases) {
        Map map = MapOf(c.units);
        // The fallback frame size is 0, so the size checked next must have come from the channels.
        EXPECT_TRUE(map.MarkFrameStores(c.channels, 0));
        EXPECT_EQ(map.FrameSize(), c.frameBytes) << c.name;
        Map::RegionList freeRuns, single, multiple, frames;
        EXPECT_TRUE(map.GetFrameRuns(freeRuns, single, multiple));
        EXPECT_EQ(freeRuns, c.freeRuns) << c.name;
        EXPECT_EQ(single, c.single) << c.name;
        EXPECT_EQ(multiple, c.multiple) << c.name;
        EXPECT_TRUE(map.TranslateRegions(frames, freeRuns, c.quad, false)) << c.name;
        EXPECT_EQ(frames, c.frames) << c.name;
        // Starting at 0 shows that a failed search writes -1 into both, rather than leaving them
        // as they were.
        int32_t first = 0, last = 0;
        EXPECT_EQ(Map::FindFirstFit(frames, c.search, first, last), c.first >= 0) << c.name;
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
    // The runs above only tell that unit 14 has more than one owner; here the first example is
    // marked again to see which ones.
    Map::OwnerSet owners;
    Map map = MapOf(128);
    map.MarkFrameStores(cases[0].channels, 0);
    EXPECT_TRUE(map.GetFrameOwners(14, owners));
    EXPECT_EQ(owners, (Map::OwnerSet{"AC1 Write", "Ch2 Read"}));
}

TEST(HXR5FrameUsageMap, TranslationRefusesSmallFramesAndQuadWithQuadQuad) {
    Map map = MapOf(128);
    // Holds a stale run, so the refusal below also has to clear the output.
    Map::RegionList frames{0x1};
    // No channels at all: the frame size is then simply the second argument.
    map.MarkFrameStores({}, 16 * kMiB);
    EXPECT_FALSE(map.TranslateRegions(frames, {0x00100070}, true, true));
    EXPECT_TRUE(frames.empty());
    EXPECT_TRUE(map.TranslateRegions(frames, {0x00100070}, false, true));  // factor 32
    // A quad-quad frame of 16 MiB frames spans 32 units. Free units 16-127 round up to unit 32,
    // frame 1, and end at unit 128, frame 4, so three frames remain. An empty list, tried next, is
    // valid input and translates to an empty result.
    EXPECT_EQ(frames, Map::RegionList{0x00010003});
    EXPECT_TRUE(map.TranslateRegions(frames, {}, false, false));
    EXPECT_TRUE(frames.empty());

    Map small = MapOf(128);
    // A frame of 4 MiB is half a unit, so units cannot be counted in such frames and the
    // translation is refused.
    small.MarkFrameStores({}, 4 * kMiB);
    EXPECT_FALSE(small.TranslateRegions(frames, {0x00100070}, false, false));
}

// A map loaded from a simulated card with 1 GiB of frame memory and eight
// audio buffers at its top (units 127 down to 120): an AutoCirculate ring on
// channel 1's input over frames 10-14, channel 2 showing frame 14, audio
// system 2 playing and recording.
TEST(HXR5FrameUsageMap, LoadFromDeviceReadsTheCard) {
    CHXR5SimulatedCard sim("0x10538200");
    CHXR5Card& card = *sim.card;
    for (const HXR5AudioSystemRegisters& r : kAudioSystemRegisters)
        sim.Set(r.control, 0x300);  // both sides held stopped
    // Clearing the control register lets both directions of this one system run. Index 2 appears
    // as Aud3 in the tags.
    sim.Set(kAudioSystemRegisters[2].control, 0);
    ASSERT_TRUE(card.SetFrameSize(HXR5_FRAMESIZE_8MB));  // frames of one unit
    ASSERT_TRUE(card.SetMode(HXR5_CHANNEL1, HXR5_MODE_CAPTURE));
    ASSERT_TRUE(InitACRing(card, HXR5CROSSPOINT_INPUT1, 10, 14));
    ASSERT_TRUE(card.EnableChannels({HXR5_CHANNEL2}, true));  // the only frame store on
    ASSERT_TRUE(card.SetOutputFrame(HXR5_CHANNEL2, 14));

    Map map;
    // With activeOnly set, the stopped audio systems leave no tags, so of the eight buffers only
    // the running one occupies a unit.
    ASSERT_TRUE(map.LoadFromDevice(card, true));
    EXPECT_EQ(map.DeviceID(), HXR5DeviceID(0x10538200));
    EXPECT_EQ(map.UnitCount(), 128u);
    EXPECT_EQ(map.FrameSize(), kUnit);
    Map::RegionList freeRuns, single, multiple;
    ASSERT_TRUE(map.GetFrameRuns(freeRuns, single, multiple));
    // Units 0-9 lie before the ring, 15-124 between the ring and the running buffer at 125, and
    // 126-127 behind it. Unit 14 is missing from the single runs because the ring and channel 2
    // share it.
    EXPECT_EQ(freeRuns, (Map::RegionList{0x0000000A, 0x000F006E, 0x007E0002}));
    EXPECT_EQ(single, (Map::RegionList{0x000A0004, 0x007D0001}));
    EXPECT_EQ(multiple, (Map::RegionList{0x000E0001}));
    Map::OwnerSet owners;
    ASSERT_TRUE(map.GetFrameOwners(14, owners));
    EXPECT_EQ(owners, (Map::OwnerSet{"AC1 Write", "Ch2 Read"}));
    // Buffers count down from the top, so index 2 sits at 127 - 2 = 125.
    ASSERT_TRUE(map.GetFrameOwners(125, owners));
    EXPECT_EQ(owners, (Map::OwnerSet{"Aud3 Read Write"}));

    // Built from the card, every buffer is tagged, idle or not.
    const Map all(card);
    ASSERT_TRUE(all.GetFrameOwners(127, owners));
    EXPECT_EQ(owners, (Map::OwnerSet{"Aud1"}));
    ASSERT_TRUE(all.GetFrameOwners(120, owners));
    EXPECT_EQ(owners, (Map::OwnerSet{"Aud8"}));

    // Loading from a card that was never opened fails and also discards what the map held from the
    // earlier load: it returns to the blank state with no device, units or frame size.
    CHXR5Card closed;
    EXPECT_FALSE(map.LoadFromDevice(closed, false));
    EXPECT_EQ(map.DeviceID(), HXR5DeviceID(0xFFFFFFFF));
    EXPECT_EQ(map.UnitCount(), 0u);
    EXPECT_EQ(map.FrameSize(), 0u);
    EXPECT_FALSE(map.GetFrameOwners(0, owners));
}

}  // namespace
