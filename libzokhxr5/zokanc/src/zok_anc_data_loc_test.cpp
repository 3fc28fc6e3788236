#include "zok_anc_data_loc.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

ZOKAncDataLoc At(uint16_t line, uint16_t offset, ZOKAncDataLink link = ZOKAncDataLink_A,
                 ZOKAncDataStream stream = ZOKAncDataStream_1) {
    return ZOKAncDataLoc(link, stream, ZOKAncDataChannel_Y, line, offset);
}

TEST(ZOKAncDataLoc, DefaultIsUnknown) {
    const ZOKAncDataLoc loc;
    EXPECT_EQ(loc.link, ZOKAncDataLink_Unknown);
    EXPECT_EQ(loc.stream, ZOKAncDataStream_1);
    EXPECT_EQ(loc.channel, ZOKAncDataChannel_Unknown);
    EXPECT_EQ(loc.lineNumber, 0);
    EXPECT_EQ(loc.horizOffset, 0);
}

TEST(ZOKAncDataLoc, CompareOffsetsOnTwelveBitsAndZeroMatchesAny) {
    const struct {
        ZOKAncDataLoc a, b;
        int result;
    } cases[] = {
        {At(9, 0), At(9, 100), 0},
        {At(9, 100), At(9, 200), -1},
        {At(9, 4093), At(9, 4094), -1},
        {At(9, 0x1064), At(9, 0x64), 0},
        {At(9, 0), At(10, 0), -1},
        {At(9, 5, ZOKAncDataLink_B), At(9, 5), -1},
        {At(9, 5, ZOKAncDataLink_A, ZOKAncDataStream_2), At(9, 5), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a.Compare(c.b), c.result) << c.a << " vs " << c.b;
}

TEST(ZOKAncDataLoc, CompareWithInfoNamesTheDifferences) {
    EXPECT_EQ(At(9, 0).CompareWithInfo(At(9, 300)), "");
    EXPECT_EQ(At(9, 4093, ZOKAncDataLink_A).CompareWithInfo(At(10, 4093, ZOKAncDataLink_B)),
              "Link A != B, Line 9 != 10");
    EXPECT_EQ(At(9, 5).CompareWithInfo(At(9, 5, ZOKAncDataLink_A, ZOKAncDataStream_2)), "DS1 != DS2");
    ZOKAncDataLoc c = At(9, 100);
    c.channel = ZOKAncDataChannel_C;
    EXPECT_EQ(c.CompareWithInfo(At(9, 0x1200)), "Data Channel C != Y, HOffset 100 != 512");
}

TEST(ZOKAncDataLoc, PrintTexts) {
    const struct {
        ZOKAncDataLoc loc;
        bool compact;
        const char* text;
    } cases[] = {
        {At(9, 4093), true, "A|DS1|Y|L9|VANC"},
        {At(0, 200), true, "A|DS1|Y|UNKN|+200"},
        {At(2046, 4094), true, "A|DS1|Y|VANC|HANC"},
        {At(2047, 4095), true, "A|DS1|Y|UNSP|UNSP"},
        {At(2045, 4092), true, "A|DS1|Y|OVFL|OVFL"},
        {At(2045, 0), true, "A|DS1|Y|OVFL|UNKN"},
        {ZOKAncDataLoc(), false, "?|ZOKAncDataStream_1||UNKN|UNKN"},
        {At(21, 4093), false, "ZOKAncDataLink_A|ZOKAncDataStream_1|ZOKAncDataChannel_Y|L21|VANC"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        c.loc.Print(out, c.compact);
        EXPECT_EQ(out.str(), c.text);
    }
}

}  // namespace
