// Cross-check of the time-code counting and the RP188 bit layout against
// libltc, an independent implementation of SMPTE ST 12-1 time code.
#include "zok_time_code.h"

#include <cstring>

#include <gtest/gtest.h>
#include <ltc.h>

namespace {

struct LtcCase {
    const char* name;
    int32_t code;
    int fps;
    LTC_TV_STANDARD standard;
    bool dropFrame;
};

const LtcCase kCases[] = {
    {"23.976/24", 8, 24, LTC_TV_FILM_24, false},
    {"25", 9, 25, LTC_TV_625_50, false},
    {"30", 11, 30, LTC_TV_525_60, false},
    {"29.97 drop frame", 10, 30, LTC_TV_525_60, true},
};

// The first 64 bits of an LTC frame are the RP188 low and high words.
void Words(const LTCFrame& frame, uint32_t& low, uint32_t& high) {
    uint8_t bytes[8];
    std::memcpy(bytes, &frame, sizeof bytes);
    low = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    high = uint32_t(bytes[4]) | uint32_t(bytes[5]) << 8 | uint32_t(bytes[6]) << 16 | uint32_t(bytes[7]) << 24;
}

// Walks libltc's frame counter from a start time and checks that both sides
// agree on every time code and that the packed words decode to the count.
void Walk(const LtcCase& c, const SMPTETimecode& start, uint32_t startCount, uint32_t steps) {
    const ZOKTimeBase tb(c.code);
    LTCFrame frame;
    ltc_frame_reset(&frame);
    SMPTETimecode st = start;
    ltc_time_to_frame(&frame, &st, c.standard, LTC_NO_PARITY);
    frame.dfbit = c.dropFrame;
    const uint32_t perDay = ZOKTimeCode::FramesFromHmsf(24, 0, 0, 0, tb, c.dropFrame, true);
    uint32_t count = startCount;
    for (uint32_t i = 0; i < steps; ++i) {
        uint32_t low = 0, high = 0;
        Words(frame, low, high);
        ZOKTimeCode tc;
        ASSERT_EQ(tc.SetRP188(0, low, high, tb), count) << c.name << " step " << i;
        ASSERT_EQ(ZOKTimeCode::QueryIsRP188DropFrame(0, low, high), c.dropFrame);

        ltc_frame_to_time(&st, &frame, 0);
        uint32_t h = 0, m = 0, s = 0, f = 0;
        ZOKTimeCode::HmsfFromFrames(&h, &m, &s, &f, count, tb, c.dropFrame, true);
        ASSERT_EQ(h, st.hours) << c.name << " count " << count;
        ASSERT_EQ(m, st.mins) << c.name << " count " << count;
        ASSERT_EQ(s, st.secs) << c.name << " count " << count;
        ASSERT_EQ(f, st.frame) << c.name << " count " << count;

        ltc_frame_increment(&frame, c.fps, c.standard, LTC_NO_PARITY);
        count = (count + 1) % perDay;
    }
}

TEST(ZOKTimeCodeLtc, AgreesOverTheFirstTwelveMinutes) {
    for (const LtcCase& c : kCases) {
        const SMPTETimecode zero{};
        Walk(c, zero, 0, static_cast<uint32_t>(c.fps) * 60 * 12);
    }
}

TEST(ZOKTimeCodeLtc, AgreesAcrossAnHourAndTheDaysEnd) {
    for (const LtcCase& c : kCases) {
        const ZOKTimeBase tb(c.code);
        SMPTETimecode st{};
        st.hours = 9;
        st.mins = 59;
        st.secs = 58;
        Walk(c, st, ZOKTimeCode::FramesFromHmsf(9, 59, 58, 0, tb, c.dropFrame, true), 4 * c.fps);
        st.hours = 23;
        Walk(c, st, ZOKTimeCode::FramesFromHmsf(23, 59, 58, 0, tb, c.dropFrame, true), 4 * c.fps);
    }
}

}  // namespace
