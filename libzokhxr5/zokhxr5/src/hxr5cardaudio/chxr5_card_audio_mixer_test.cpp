// The audio mixer of a card: the register field each setter writes and its
// getter reads back, the refusals (and that they write nothing), a card
// without the mixer, and the level meters read in one batched read.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "chxr5_card.h"
#include "chxr5_card_config_test_support.h"
#include "chxr5_transport_test_support.h"
#include "hxr5_message_header.h"

namespace {

using C = CHXR5Card;

// The register numbers are written out and not taken from the kRegAudioMixer constants, so a
// constant with a different number makes the register checks fail.
constexpr uint32_t kSelects = 2304, kMainGain = 2305, kAux1Gain1 = 2306, kAux2Gain1 = 2307, kChannelSelect = 2308,
                   kMutes = 2309, kAux1Gain2 = 2310, kAux2Gain2 = 2311, kWordA = 2312, kWordB = 2313;
constexpr uint32_t kMixerRegisters[] = {kSelects, kMainGain,  kAux1Gain1, kAux2Gain1, kChannelSelect,
                                        kMutes,   kAux1Gain2, kAux2Gain2, kWordA,     kWordB};

// Base fixture for a card whose mixer is switched on. The tests work on the simulated registers
// directly: they clear them, call a method of the card and compare all ten mixer registers, not
// just the one they expect to change.
class CardAudioMixerTest : public CHXR5CardFixture {
public:
    void SetUp() override {
        CHXR5CardFixture::SetUp();
        // HasAudioMixer() depends on this bit. It is set here for every test, and the test of a
        // card without the mixer sets the register back to 0.
        SetSimRegister(kRegGlobalControl2, kMixerBit);
    }
    // Gives each case a known start, since the register values of one case would otherwise remain
    // for the next.
    void ClearMixer() {
        for (uint32_t r : kMixerRegisters)
            SetSimRegister(r, 0);
    }
    // The map names only the registers expected to hold something. Any other mixer register must
    // be 0, so a setter that also writes a second register is caught.
    void ExpectMixerRegisters(const std::map<uint32_t, uint32_t>& nonZero) {
        for (uint32_t r : kMixerRegisters) {
            const auto it = nonZero.find(r);
            EXPECT_EQ(SimRegister(r), it == nonZero.end() ? 0u : it->second) << "register " << r;
        }
    }
};

// A getter as a function of the card: the value it gives, or 0xDEAD when it fails.
template <typename T, typename Get>
std::function<uint32_t(C&)> ReadsValue(Get get) {
    // T cannot be deduced from the getter, so callers name it. The returned function owns a copy
    // of the getter and can be kept in a table. 0xDEAD is not the expected value of any case, so a
    // failed read cannot pass as a match.
    return [get](C& c) {
        T value{};
        return get(c, value) ? uint32_t(value) : 0xDEADu;
    };
}

// Each case runs a setter, compares the raw registers and then runs the getter. Checking the
// registers in between matters: a setter and getter sharing the same wrong shift would agree with
// each other and still fail here.
TEST_F(CardAudioMixerTest, EachSetterWritesItsFieldAndTheGetterReadsItBack) {
    struct Case {
        const char* what;
        std::function<bool(C&)> set;
        // Raw register contents with the field already shifted into place, whereas readBack below
        // is the plain value the getter returns.
        std::map<uint32_t, uint32_t> registers;  // afterwards; every other mixer register 0
        std::function<uint32_t(C&)> get;
        uint32_t readBack;
    };
    // These helpers build the getter for one input or channel, so that a row can name it briefly.
    // The numbers are captured by value because the function runs later, in the loop.
    auto source = [](uint32_t input) {
        return ReadsValue<HXR5AudioSystem>(
            [input](C& c, HXR5AudioSystem& s) { return c.GetAudioMixerInputSource(input, s); });
    };
    auto gain = [](uint32_t input, uint32_t channel) {
        return ReadsValue<uint32_t>(
            [input, channel](C& c, uint32_t& g) { return c.GetAudioMixerInputGain(input, channel, g); });
    };
    auto inputMutes = [](uint32_t input) {
        return ReadsValue<uint32_t>([input](C& c, uint32_t& m) { return c.GetAudioMixerInputChannelsMute(input, m); });
    };
    // The enumerators count from 1 and their values from 0, so HXR5_AUDIOSYSTEM_3 is 2 and lands
    // in the auxiliary 1 field as 2 << 4 = 0x20. The mutes shift the same way: 1 << 18 = 0x40000
    // for auxiliary 1 and 2 << 20 = 0x200000 for auxiliary 2. The main gain rows set one channel
    // and read the other, which shows that they share a register. A sample count of 1 is stored as
    // power 0, so no register is expected to be non-zero.
    const Case cases[] = {
        {"main source",
         [](C& c) { return c.SetAudioMixerInputSource(0, HXR5_AUDIOSYSTEM_4); },
         {{kSelects, 0x3}},
         source(0),
         3},
        {"aux 1 source",
         [](C& c) { return c.SetAudioMixerInputSource(1, HXR5_AUDIOSYSTEM_3); },
         {{kSelects, 0x20}},
         source(1),
         2},
        // The device's audio-system count (4) is a source too.
        {"aux 2 source",
         [](C& c) { return c.SetAudioMixerInputSource(2, HXR5_AUDIOSYSTEM_5); },
         {{kSelects, 0x400}},
         source(2),
         4},
        {"main pair 5",
         [](C& c) { return c.SetAudioMixerInputChannelSelect(0, HXR5_AudioChannel11_12); },
         {{kChannelSelect, 5}},
         ReadsValue<HXR5AudioChannelPair>(
             [](C& c, HXR5AudioChannelPair& p) { return c.GetAudioMixerInputChannelSelect(0, p); }),
         5},
        // One gain serves both channels of the main input.
        {"main gain left",
         [](C& c) { return c.SetAudioMixerInputGain(0, 0, 0x10000); },
         {{kMainGain, 0x10000}},
         gain(0, 1),
         0x10000},
        {"main gain right",
         [](C& c) { return c.SetAudioMixerInputGain(0, 1, 0x8000); },
         {{kMainGain, 0x8000}},
         gain(0, 0),
         0x8000},
        {"aux 1 gain left",
         [](C& c) { return c.SetAudioMixerInputGain(1, 0, 0x12345678); },
         {{kAux1Gain1, 0x12345678}},
         gain(1, 0),
         0x12345678},
        {"aux 1 gain right",
         [](C& c) { return c.SetAudioMixerInputGain(1, 1, 0x20000); },
         {{kAux1Gain2, 0x20000}},
         gain(1, 1),
         0x20000},
        {"aux 2 gain left",
         [](C& c) { return c.SetAudioMixerInputGain(2, 0, 0xFFFFFFFF); },
         {{kAux2Gain1, 0xFFFFFFFF}},
         gain(2, 0),
         0xFFFFFFFF},
        {"aux 2 gain right", [](C& c) { return c.SetAudioMixerInputGain(2, 1, 1); }, {{kAux2Gain2, 1}}, gain(2, 1), 1},
        {"main mutes",
         [](C& c) { return c.SetAudioMixerInputChannelsMute(0, 3); },
         {{kMutes, 0x30000}},
         inputMutes(0),
         3},
        {"aux 1 left mute",
         [](C& c) { return c.SetAudioMixerInputChannelsMute(1, 1); },
         {{kMutes, 0x40000}},
         inputMutes(1),
         1},
        {"aux 2 right mute",
         [](C& c) { return c.SetAudioMixerInputChannelsMute(2, 2); },
         {{kMutes, 0x200000}},
         inputMutes(2),
         2},
        {"output mutes",
         [](C& c) { return c.SetAudioMixerOutputChannelsMute(0x8001); },
         {{kMutes, 0x8001}},
         ReadsValue<uint16_t>([](C& c, uint16_t& m) { return c.GetAudioMixerOutputChannelsMute(m); }),
         0x8001},
        {"control word in both registers",
         [](C& c) { return c.SetAudioMixerControlWord(0xCAFE0001); },
         {{kWordA, 0xCAFE0001}, {kWordB, 0xCAFE0001}},
         ReadsValue<uint32_t>([](C& c, uint32_t& w) { return c.GetAudioMixerControlWord(w); }),
         0xCAFE0001},
        // 1000 samples are taken as 512 (2 to the 9th).
        {"sample count 1000",
         [](C& c) { return c.SetAudioMixerLevelsSampleCount(1000); },
         {{kChannelSelect, 0x900}},
         ReadsValue<uint32_t>([](C& c, uint32_t& n) { return c.GetAudioMixerLevelsSampleCount(n); }),
         512},
        {"sample count 32768",
         [](C& c) { return c.SetAudioMixerLevelsSampleCount(32768); },
         {{kChannelSelect, 0xF00}},
         ReadsValue<uint32_t>([](C& c, uint32_t& n) { return c.GetAudioMixerLevelsSampleCount(n); }),
         32768},
        {"sample count 1",
         [](C& c) { return c.SetAudioMixerLevelsSampleCount(1); },
         {},
         ReadsValue<uint32_t>([](C& c, uint32_t& n) { return c.GetAudioMixerLevelsSampleCount(n); }),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearMixer();
        // An assertion and not an expectation: after a refused setter the checks below would only
        // add follow-on failures.
        ASSERT_TRUE(c.set(*card));
        ExpectMixerRegisters(c.registers);
        EXPECT_EQ(c.get(*card), c.readBack);
    }

    // Fields of one register leave each other alone.
    ClearMixer();
    // Starting from all ones makes a cleared neighbour visible, which a start from zero would
    // hide.
    SetSimRegister(kMutes, 0xFFFFFFFF);
    ASSERT_TRUE(card->SetAudioMixerInputChannelsMute(1, 0));
    ASSERT_TRUE(card->SetAudioMixerOutputChannelsMute(0x00FF));
    // Clearing the auxiliary 1 mutes removes bits 18 and 19, and output mutes of 0x00FF remove
    // bits 8 to 15. The result is 0xFFF300FF, with the mutes of the other two inputs still set.
    EXPECT_EQ(SimRegister(kMutes), 0xFFF3FFFFu & ~0xFF00u);
    SetSimRegister(kChannelSelect, 0xFFFF);
    ASSERT_TRUE(card->SetAudioMixerInputChannelSelect(0, HXR5_AudioChannel1_2));
    // Pair 0 clears bits 0 to 2 only, so the sample count field above keeps its 0xFF, which the
    // next read relies on.
    EXPECT_EQ(SimRegister(kChannelSelect), 0xFFF8u);
    uint32_t count = 7;
    EXPECT_FALSE(card->GetAudioMixerLevelsSampleCount(count)) << "2 to the 255th has no 32-bit count";
    EXPECT_EQ(count, 0u);
}

TEST_F(CardAudioMixerTest, RefusalsWriteNothing) {
    // Most rows go just one past a limit: input 3 of 0 to 2, source 5 with a count of 4, pair 8 of
    // 0 to 7, gain channel 2 of 0 and 1, mute mask 4 of 0 to 3. The sample count is tried below
    // and above its range of 1 to 32768.
    const std::pair<const char*, std::function<bool(C&)>> refused[] = {
        {"input 3 source", [](C& c) { return c.SetAudioMixerInputSource(3, HXR5_AUDIOSYSTEM_1); }},
        {"source above the count", [](C& c) { return c.SetAudioMixerInputSource(0, HXR5_AUDIOSYSTEM_6); }},
        {"aux 2 channel select", [](C& c) { return c.SetAudioMixerInputChannelSelect(2, HXR5_AudioChannel1_2); }},
        {"aux 1 channel select", [](C& c) { return c.SetAudioMixerInputChannelSelect(1, HXR5_AudioChannel1_2); }},
        {"main pair 8", [](C& c) { return c.SetAudioMixerInputChannelSelect(0, HXR5_AudioChannel17_18); }},
        {"gain channel 2", [](C& c) { return c.SetAudioMixerInputGain(1, 2, 5); }},
        {"gain input 3", [](C& c) { return c.SetAudioMixerInputGain(3, 0, 5); }},
        {"mute mask of three bits", [](C& c) { return c.SetAudioMixerInputChannelsMute(0, 4); }},
        {"mutes of input 3", [](C& c) { return c.SetAudioMixerInputChannelsMute(3, 1); }},
        {"sample count 0", [](C& c) { return c.SetAudioMixerLevelsSampleCount(0); }},
        {"sample count 65536", [](C& c) { return c.SetAudioMixerLevelsSampleCount(65536); }},
        {"register 2368 without feature 103", [](C& c) { return c.SetAudioRegister2368Field(1); }},
    };
    for (const auto& [what, operation] : refused) {
        SCOPED_TRACE(what);
        ClearMixer();
        // The mark is taken after the clearing, so only what the refused call itself does is
        // examined.
        const uint64_t mark = TraceMark();
        EXPECT_FALSE(operation(*card));
        // Looks at the source register alone, while the loop below covers a write to any register.
        EXPECT_TRUE(HXR5SimWritesTo(*sim, mark, kSelects).empty());
        for (const HXR5SimTraceEntry& e : TraceSince(mark))
            EXPECT_FALSE(e.controlCode == kRegisterCode && HXR5SimTraceWord(e, 20) == 2) << "wrote " << e.detail;
    }

    // The getters' out values when they refuse.
    HXR5AudioSystem source = HXR5_AUDIOSYSTEM_1;
    // The variables start with valid values, so these checks show that the getter replaces them
    // even when it refuses the input before reading.
    EXPECT_FALSE(card->GetAudioMixerInputSource(3, source));
    EXPECT_EQ(source, HXR5_AUDIOSYSTEM_INVALID);
    HXR5AudioChannelPair pair = HXR5_AudioChannel1_2;
    EXPECT_FALSE(card->GetAudioMixerInputChannelSelect(3, pair));
    EXPECT_EQ(pair, HXR5_AUDIO_CHANNEL_PAIR_INVALID);
    uint32_t gain = 7;
    EXPECT_FALSE(card->GetAudioMixerInputGain(0, 2, gain));
    EXPECT_EQ(gain, 0u);
    uint32_t field = 7;
    EXPECT_FALSE(card->GetAudioRegister2368Field(field));
    EXPECT_EQ(field, 0u);

    // An auxiliary input answers pair 0 without a read.
    SetSimRegister(kChannelSelect, 5);
    // The main input's field now holds 5. A getter that read it for input 2 would return pair 5,
    // and the trace would show the access.
    const uint64_t mark = TraceMark();
    ASSERT_TRUE(card->GetAudioMixerInputChannelSelect(2, pair));
    EXPECT_EQ(pair, HXR5_AudioChannel1_2);
    for (const HXR5SimTraceEntry& e : TraceSince(mark))
        EXPECT_NE(e.detail, kChannelSelect);

    // A failed read keeps the preset value.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, kMainGain, EIO, 0), 0u);
    // Set to 7 again because the earlier refusal left 0 in it, and the check below would then
    // prove nothing.
    gain = 7;
    EXPECT_FALSE(card->GetAudioMixerInputGain(0, 0, gain));
    EXPECT_EQ(gain, 0u);
}

// The bit in the global control register is cleared, so the methods that ask HasAudioMixer() must
// fail and change nothing. The two sample count methods do not ask and must still work.
TEST_F(CardAudioMixerTest, WithoutTheMixerOnlyTheSampleCountIsReached) {
    SetSimRegister(kRegGlobalControl2, 0);
    ClearMixer();
    HXR5AudioSystem source;
    uint32_t value = 0;
    uint16_t mutes = 0;
    // Starts with an entry so that the empty list expected below shows that the refused call
    // cleared it.
    std::vector<uint32_t> levels = {1};
    EXPECT_FALSE(card->SetAudioMixerInputSource(0, HXR5_AUDIOSYSTEM_1));
    EXPECT_FALSE(card->GetAudioMixerInputSource(0, source));
    EXPECT_FALSE(card->SetAudioMixerInputGain(0, 0, 1));
    EXPECT_FALSE(card->SetAudioMixerInputChannelsMute(0, 1));
    EXPECT_FALSE(card->SetAudioMixerOutputChannelsMute(1));
    EXPECT_FALSE(card->GetAudioMixerOutputChannelsMute(mutes));
    EXPECT_FALSE(card->SetAudioMixerControlWord(1));
    EXPECT_FALSE(card->GetAudioMixerControlWord(value));
    EXPECT_FALSE(card->GetAudioMixerOutputLevels({}, levels));
    EXPECT_TRUE(levels.empty());
    // Has to come before the sample count is set, since that call succeeds and leaves a non-zero
    // register.
    ExpectMixerRegisters({});
    EXPECT_TRUE(card->SetAudioMixerLevelsSampleCount(16));
    // 16 is 2 to the 4th, and 4 << 8 is 0x400.
    EXPECT_EQ(SimRegister(kChannelSelect), 0x400u);
    EXPECT_TRUE(card->GetAudioMixerLevelsSampleCount(value));
    EXPECT_EQ(value, 16u);
}

// Uses its own simulated device because the fixture's card lacks feature 103, as the refusal test
// shows.
TEST(CardAudioRegister2368Test, DevicesWithFeature103) {
    CHXR5SimulatedCard device("0x10879000");
    device.Set(2368, 0xFFFFFFFF);
    ASSERT_TRUE(device.card->SetAudioRegister2368Field(0x2A));
    // 0x2A goes into bits 8 to 13. Bits 14 and 15 are outside the mask and stay set, so the second
    // byte is 0xC0 | 0x2A = 0xEA and the rest remains all ones.
    EXPECT_EQ(device.Get(2368), 0xFFFFEAFFu);
    uint32_t value = 0;
    ASSERT_TRUE(device.card->GetAudioRegister2368Field(value));
    EXPECT_EQ(value, 0x2Au);
    // 64 needs a seventh bit. It is refused and not cut down to 0, which the unchanged register
    // confirms.
    EXPECT_FALSE(device.card->SetAudioRegister2368Field(64));
    EXPECT_EQ(device.Get(2368), 0xFFFFEAFFu);
}

// Meter words: left in the low half, right in the high half.
uint32_t Meter(uint32_t reg) { return (reg * 2 + 1) << 16 | reg * 2; }

// Adds the level meters to the mixer fixture. Auxiliary 1 and 2 have one register each, 2318 and
// 2319; the main input's eight pairs are 2320 to 2327 and the output's eight are 2328 to 2335.
class CardAudioMixerLevelsTest : public CardAudioMixerTest {
public:
    void SetUp() override {
        CardAudioMixerTest::SetUp();
        for (uint32_t r = 2318; r <= 2335; ++r)
            SetSimRegister(r, Meter(r));
    }
    // Left and right of each register in order.
    static std::vector<uint32_t> Expected(std::initializer_list<uint32_t> registers) {
        // Builds the list in the layout of ReadAudioMixerLevels: two entries per register, left
        // before right. The values are recomputed here and do not go through the packing and
        // splitting of a word.
        std::vector<uint32_t> levels;
        for (uint32_t r : registers) {
            levels.push_back(r * 2);
            levels.push_back(r * 2 + 1);
        }
        return levels;
    }
    // Driver messages and single register reads since the mark (register 50 aside).
    std::pair<uint32_t, uint32_t> MessagesAndReads(uint64_t mark) {
        uint32_t messages = 0, reads = 0;
        for (const HXR5SimTraceEntry& e : TraceSince(mark)) {
            // Each comparison adds 0 or 1. The second line leaves out the board ID and global
            // control registers, so accesses to those two do not count as meter reads.
            messages += e.controlCode == kMessageCode && e.detail == HXR5_TYPE_READ_REGISTERS;
            reads += e.controlCode == kRegisterCode && e.detail != kRegBoardID && e.detail != kRegGlobalControl2;
        }
        return {messages, reads};
    }
};

// Checks both the values and the cost: whatever the number of pairs, one driver message must fetch
// them all, with no register read on its own.
TEST_F(CardAudioMixerLevelsTest, MetersOfTheRequestedPairsInOneBatchedRead) {
    struct Case {
        const char* what;
        int input;  // -1: the output
        HXR5AudioChannelPairSet pairs;
        std::vector<uint32_t> levels;
    };
    // Pairs 7 and 2 are given in descending order but come back as 2328 + 2 = 2330 and then 2335,
    // because the set sorts them. An empty set asks for all eight pairs of the main input or
    // output, but for just the one register of an auxiliary input.
    const Case cases[] = {
        {"output, every pair", -1, {}, Expected({2328, 2329, 2330, 2331, 2332, 2333, 2334, 2335})},
        {"output pairs 7 and 2", -1, {HXR5_AudioChannel15_16, HXR5_AudioChannel5_6}, Expected({2330, 2335})},
        {"main input, every pair", 0, {}, Expected({2320, 2321, 2322, 2323, 2324, 2325, 2326, 2327})},
        {"main input pair 1", 0, {HXR5_AudioChannel3_4}, Expected({2321})},
        {"aux 1", 1, {}, Expected({2318})},
        {"aux 2 pair 0", 2, {HXR5_AudioChannel1_2}, Expected({2319})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stale entry must be gone afterwards; a getter that only appended would leave 99 in
        // front.
        std::vector<uint32_t> levels = {99};
        const uint64_t mark = TraceMark();
        ASSERT_TRUE(c.input < 0 ? card->GetAudioMixerOutputLevels(c.pairs, levels)
                                : card->GetAudioMixerInputLevels(uint32_t(c.input), c.pairs, levels));
        EXPECT_EQ(levels, c.levels);
        EXPECT_EQ(MessagesAndReads(mark), std::make_pair(1u, 0u)) << "one 'regR', no single reads";
    }
    std::vector<uint32_t> levels;
    ASSERT_TRUE(card->GetAudioMixerOutputLevels({}, levels));
    // Eight pairs with two sides each. Asserted first because the next line indexes the list.
    ASSERT_EQ(levels.size(), 16u);
    EXPECT_EQ(levels[0], 2328u * 2) << "pair 0 left first";
}

TEST_F(CardAudioMixerLevelsTest, PairsAnInputHasNotAndFailedReads) {
    // Auxiliary inputs have pair 0 only, and the main input and the output end at pair 7. Two rows
    // mix a valid pair with an invalid one to show that the request is refused as a whole. The
    // last row names an input that does not exist.
    const std::pair<int, HXR5AudioChannelPairSet> refused[] = {
        {1, {HXR5_AudioChannel3_4}},
        {2, {HXR5_AudioChannel1_2, HXR5_AudioChannel3_4}},
        {0, {HXR5_AudioChannel1_2, HXR5_AudioChannel17_18}},
        {-1, {HXR5_AudioChannel17_18}},
        {3, {}},
    };
    for (const auto& [input, pairs] : refused) {
        SCOPED_TRACE(input);
        std::vector<uint32_t> levels = {99};
        const uint64_t mark = TraceMark();
        EXPECT_FALSE(input < 0 ? card->GetAudioMixerOutputLevels(pairs, levels)
                               : card->GetAudioMixerInputLevels(uint32_t(input), pairs, levels));
        EXPECT_TRUE(levels.empty());
        // No message at all may be sent: the pairs are checked while the request is being built,
        // before the batched read.
        EXPECT_EQ(MessagesAndReads(mark), std::make_pair(0u, 0u));
    }

    // A meter the batch cannot read fails it: zeros for every pair asked.
    ASSERT_EQ(sim->AddFault(kHXR5SimFaultRegister, 2333, EIO, 0), 0u);
    // Register 2333 is the output's pair 5 (2328 + 5), and its fault stays in place for all the
    // reads below.
    std::vector<uint32_t> levels;
    EXPECT_FALSE(card->GetAudioMixerOutputLevels({}, levels));
    EXPECT_EQ(levels, std::vector<uint32_t>(16, 0));
    // Pair 5 is in this request, so pair 0 comes back as zeros too, although its own register has
    // no fault. Two pairs give four entries.
    EXPECT_FALSE(card->GetAudioMixerOutputLevels({HXR5_AudioChannel1_2, HXR5_AudioChannel11_12}, levels));
    EXPECT_EQ(levels, std::vector<uint32_t>(4, 0));
    // Without pair 5 the same call succeeds, so the fault affects only the requests that include
    // its register. The earlier zeros must also have been replaced.
    EXPECT_TRUE(card->GetAudioMixerOutputLevels({HXR5_AudioChannel1_2}, levels));
    EXPECT_EQ(levels, Expected({2328}));
}

}  // namespace
