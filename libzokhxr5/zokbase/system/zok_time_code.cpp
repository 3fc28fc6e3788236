/*
 * Converts between frame counts and time codes by arithmetic on two numbers derived from the time
 * base: F, the frames numbered per second, and D, the numbers skipped in each minute not divisible
 * by ten. Both directions take these from TermsOf, and a change to the counting on one side must
 * be mirrored on the other to keep them inverse. The member functions wrap the static conversions
 * around frameCount and highRateAsBaseRate, and the RP188 and text functions build on the same
 * pair.
 */
#include "zok_time_code.h"

#include <cstdio>

namespace {

// The quantities both conversions share, for one time base and high-rate flag.
struct RateTerms {
    int32_t code = 0;
    uint64_t countedRate = 0;  // R: the rate in counted frames
    uint64_t scale = 0;
    uint32_t fps = 0;            // F: nominal frames per second
    uint32_t dropPerMinute = 0;  // D: frame numbers skipped per dropped minute
};

// A rate or scale of 0 or less leaves the rate terms at 0, which callers test before they count.
// Code 15 with highRate counts 60000/2 over 1001, so F is 30; without it F is 60.
RateTerms TermsOf(const ZOKTimeBase& timeBase, bool highRate) {
    RateTerms t;
    int64_t rate = 0;
    int64_t scale = 0;
    timeBase.GetFrameRate(&rate, &scale);
    t.code = timeBase.GetFrameRateCode();
    if (rate <= 0 || scale <= 0)
        return t;
    t.countedRate = static_cast<uint64_t>(rate);
    t.scale = static_cast<uint64_t>(scale);
    if (highRate && ZOKTimeBase::IsDoubleRateCode(t.code))
        t.countedRate /= 2;
    else if (highRate && ZOKTimeBase::IsQuadRateCode(t.code))
        t.countedRate /= 4;
    const double perSecond = static_cast<double>(t.countedRate) / static_cast<double>(t.scale);
    t.fps = static_cast<uint32_t>(perSecond + 0.5);
    // About one fifteenth of the rate, rounded: 29.97 gives 1.998 + 0.5, cut to 2; 59.94 gives 4
    // and 23.976 gives 2.
    t.dropPerMinute = static_cast<uint32_t>(perSecond * 0.066666 + 0.5);
    return t;
}

uint32_t SubFrameShift(int32_t code, bool highRate) {
    if (!highRate)
        return 0;
    if (ZOKTimeBase::IsQuadRateCode(code))
        return 2;
    if (ZOKTimeBase::IsDoubleRateCode(code))
        return 1;
    return 0;
}

void Store(uint32_t* out, uint32_t value) {
    if (out)
        *out = value;
}

}  // namespace

uint32_t ZOKTimeCode::FramesFromHmsf(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames,
                                     const ZOKTimeBase& timeBase, bool dropFrame, bool highRate, uint32_t subFrame) {
    const RateTerms t = TermsOf(timeBase, highRate);
    if (t.countedRate == 0 || t.scale == 0)
        return 0;
    const uint32_t F = t.fps;
    const uint32_t D = t.dropPerMinute;
    const uint32_t totalMinutes = hours * 60 + minutes;
    uint32_t count = 0;
    if (!dropFrame) {
        count = (totalMinutes * 60 + seconds) * F + frames;
    } else {
        // The first D frame numbers of a dropped minute do not exist; they stand
        // for its first frame, which is numbered D (2 at 29.97, 4 at 59.94).
        if (seconds == 0 && minutes % 10 != 0 && frames < D)
            frames = D;
        // Takes D off for each minute passed except every tenth. 00:10:00;00 at 29.97 is 600 * 30
        // - (10 - 1) * 2 = 17982.
        count = (totalMinutes * 60 + seconds) * F - (totalMinutes - totalMinutes / 10) * D + frames;
    }
    if (highRate) {
        const uint32_t shift = SubFrameShift(t.code, true);
        count = (count << shift) + subFrame;
    }
    return count;
}

uint32_t ZOKTimeCode::HmsfFromFrames(uint32_t* hours, uint32_t* minutes, uint32_t* seconds, uint32_t* frames,
                                     uint32_t frameCount, const ZOKTimeBase& timeBase, bool dropFrame, bool highRate) {
    const RateTerms t = TermsOf(timeBase, highRate);
    const uint32_t shift = SubFrameShift(t.code, highRate);
    // The low bits hold the sub-frame; with a shift of 0 the mask is 0 and so is the result.
    const uint32_t subFrame = frameCount & ((1u << shift) - 1);
    uint32_t count = frameCount >> shift;

    uint32_t h = 0, m = 0, s = 0, f = 0;
    const uint32_t F = t.fps;
    const uint32_t D = t.dropPerMinute;
    const uint32_t minuteFrames = F * 60;
    const uint32_t droppedMinuteFrames = minuteFrames - D;
    // At 29.97 a ten-minute block is 1800 + 9 * 1798 = 17982 counts. These products may wrap for
    // extreme rates, but they are used only once countable holds.
    const uint32_t tenMinuteFrames = minuteFrames + 9 * droppedMinuteFrames;
    // A rate too slow to count, or one so fast that a day overflows the count, gives 00:00:00:00.
    const bool countable = t.countedRate != 0 && t.scale != 0 && t.countedRate >= t.scale && F != 0 &&
                           uint64_t(F) * 86400 <= UINT32_MAX && D < F;
    if (countable && !dropFrame) {
        count %= F * 86400;
        h = count / (F * 3600);
        uint32_t rest = count % (F * 3600);
        m = rest / minuteFrames;
        rest %= minuteFrames;
        s = rest / F;
        f = rest % F;
    } else if (countable) {
        count %= 24 * 6 * tenMinuteFrames;
        h = count / (6 * tenMinuteFrames);
        uint32_t rest = count % (6 * tenMinuteFrames);
        m = 10 * (rest / tenMinuteFrames);
        rest %= tenMinuteFrames;
        // Only the first minute of a block is full length. Count 1800 at 29.97 leaves rest = 1800,
        // so m becomes 1 and rest 0.
        if (rest >= minuteFrames) {
            m += 1 + (rest - minuteFrames) / droppedMinuteFrames;
            rest = (rest - minuteFrames) % droppedMinuteFrames;
        }
        // The opening second of a dropped minute has just F - D counts, 28 at 29.97, so later
        // seconds are measured from there: rest 28 is second 1, frame 0.
        if (m % 10 == 0) {
            s = rest / F;
            f = rest % F;
        } else if (rest >= F - D) {
            s = (rest - (F - D)) / F + 1;
            f = (rest - (F - D)) % F;
        } else {
            s = 0;
            f = rest;
        }
        // That short second is numbered from D, so count 1800 reads 00:01:00;02.
        if (s == 0 && m % 10 != 0)
            f += D;
    }
    Store(hours, h);
    Store(minutes, m);
    Store(seconds, s);
    Store(frames, f);
    return subFrame;
}

uint32_t ZOKTimeCode::SetHmsf(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames,
                              const ZOKTimeBase& timeBase, bool dropFrame) {
    frameCount = FramesFromHmsf(hours, minutes, seconds, frames, timeBase, dropFrame, highRateAsBaseRate, 0);
    return frameCount;
}

uint32_t ZOKTimeCode::QueryHmsf(uint32_t* hours, uint32_t* minutes, uint32_t* seconds, uint32_t* frames,
                                const ZOKTimeBase& timeBase, bool dropFrame) const {
    return HmsfFromFrames(hours, minutes, seconds, frames, frameCount, timeBase, dropFrame, highRateAsBaseRate);
}

uint32_t ZOKTimeCode::SetRP188(uint32_t /*dbb*/, uint32_t low, uint32_t high, const ZOKTimeBase& timeBase) {
    // The digits are BCD, and the masks on the tens keep neighbouring bits out: frame tens are
    // bits 8 and 9 of low, with the drop flag just above at bit 10.
    const uint32_t hours = ((high >> 24) & 0x3) * 10 + ((high >> 16) & 0xF);
    const uint32_t minutes = ((high >> 8) & 0x7) * 10 + (high & 0xF);
    const uint32_t seconds = ((low >> 24) & 0x7) * 10 + ((low >> 16) & 0xF);
    uint32_t frames = ((low >> 8) & 0x3) * 10 + (low & 0xF);
    const bool dropFrame = (low >> 10) & 1;
    const int32_t code = timeBase.GetFrameRateCode();
    if (!highRateAsBaseRate && code >= ZOKTimeBase::kFirstDoubleRateCode) {
        // The frame-pair bit sits in the high word at 50 and 100 frames per second.
        const uint32_t pairWord = (code == 14 || code == 17) ? high : low;
        // Frame 12 with the pair bit set becomes 25.
        frames = frames * 2 + ((pairWord >> 27) & 1);
    }
    frameCount = FramesFromHmsf(hours, minutes, seconds, frames, timeBase, dropFrame, highRateAsBaseRate, 0);
    return frameCount;
}

bool ZOKTimeCode::QueryIsRP188DropFrame(uint32_t /*dbb*/, uint32_t low, uint32_t /*high*/) { return (low >> 10) & 1; }

void ZOKTimeCode::QueryString(std::string& text, const ZOKTimeBase& timeBase, bool dropFrame, int32_t style) const {
    QueryString(text, timeBase, dropFrame, highRateAsBaseRate, style);
}

void ZOKTimeCode::QueryString(std::string& text, const ZOKTimeBase& timeBase, bool dropFrame, bool highRate,
                              int32_t style) const {
    uint32_t h = 0, m = 0, s = 0, f = 0;
    const uint32_t subFrame = HmsfFromFrames(&h, &m, &s, &f, frameCount, timeBase, dropFrame, highRate);
    const int32_t code = timeBase.GetFrameRateCode();
    const bool quad = ZOKTimeBase::IsQuadRateCode(code);
    const char* sep = dropFrame ? ";" : ":";

    const char* outer = ":";  // between hours, minutes and seconds
    const char* beforeFrames = sep;
    bool threeDigits = false;
    if (style == 1) {
        outer = sep;
        if (!highRate) {
            beforeFrames = "#";
            threeDigits = quad;
        } else if (ZOKTimeBase::IsDoubleRateCode(code) && subFrame == 1) {
            beforeFrames = ".";
        } else if (quad && subFrame >= 2) {
            // Sub-frames 2 and 3 form the second half of a quadruple-rate time-code frame.
            beforeFrames = ".";
        }
    } else {
        // Quadruple rates counted in their own frames reach frame 119 and need three digits.
        threeDigits = quad && !highRate;
    }
    char buffer[64];
    // Four ten-digit numbers and three separators would still fit the buffer.
    std::snprintf(buffer, sizeof buffer, threeDigits ? "%02u%s%02u%s%02u%s%03u" : "%02u%s%02u%s%02u%s%02u", h, outer, m,
                  outer, s, beforeFrames, f);
    text = buffer;
}
