// CHXR5CardStreaming: what the ST 2110 ancillary conversion of both directions takes
// from a channel's frame rate and standard, and the prefix of the streaming
// reports.
#include <iomanip>
#include <sstream>

#include "chxr5_card_streaming.h"
#include "hxr5_s2110_anc_format.h"
#include "hxr5_smpte_line_number.h"
#include "hxr5_timecode_format.h"

namespace {

// Turns a channel's frame rate and standard into the values the ST 2110 ancillary conversion
// needs, by range-checking both and then using a table and a bit mask. A separate helper builds
// the opening text of a streaming report from the object's address and a method name.
constexpr uint32_t kFirstRate = 1;
constexpr uint32_t kLastRate = 18;
constexpr uint32_t kLastStandard = 15;
// Standards 1, 4, 6 and 8 to 13 are progressive.
constexpr uint32_t kProgressiveStandards = 0x3F52;

// Rows for 19 to 17.98 frames per second carry an unknown timecode format, yet GetS2110AncFormat
// still succeeds for them.
struct RateCodes {
    int32_t timeBaseCode;
    HXR5TimecodeFormat timecodeFormat;
};
// By HXR5FrameRate 1..18: 60, 59.94, 30, 29.97, 25, 24, 23.98, 50, 48, 47.95,
// 120, 119.88, 15, 14.98, 19, 18.98, 18, 17.98 frames per second.
constexpr RateCodes kRateCodes[kLastRate] = {
    {16, HXR5_TCFORMAT_60FPS},  {15, HXR5_TCFORMAT_30FPS},  {11, HXR5_TCFORMAT_30FPS},  {10, HXR5_TCFORMAT_30FPS},
    {9, HXR5_TCFORMAT_25FPS},   {8, HXR5_TCFORMAT_24FPS},   {7, HXR5_TCFORMAT_24FPS},   {14, HXR5_TCFORMAT_50FPS},
    {13, HXR5_TCFORMAT_48FPS},  {12, HXR5_TCFORMAT_48FPS},  {19, HXR5_TCFORMAT_60FPS},  {18, HXR5_TCFORMAT_60FPS},
    {2, HXR5_TCFORMAT_30FPS},   {1, HXR5_TCFORMAT_30FPS},   {6, HXR5_TCFORMAT_UNKNOWN}, {5, HXR5_TCFORMAT_UNKNOWN},
    {4, HXR5_TCFORMAT_UNKNOWN}, {3, HXR5_TCFORMAT_UNKNOWN},
};

}  // namespace

// The format is reset first and filled only after the checks have passed, so a failed call leaves
// the defaults.
bool CHXR5CardStreaming::GetS2110AncFormat(uint32_t channel, HXR5S2110AncFormat& format) {
    format = HXR5S2110AncFormat();
    if (IsInvalidChannel(channel))
        return false;
    const HXR5Channel ch = static_cast<HXR5Channel>(channel);
    HXR5FrameRate rate = HXR5_FRAMERATE_UNKNOWN;
    // The range check guards the table index below: rate 4 reads row 3, with code 10 and the 30
    // fps format.
    if (!GetFrameRate(rate, ch) || rate < kFirstRate || rate > kLastRate)
        return false;
    HXR5Standard standard = HXR5_STANDARD_INVALID;
    if (!GetStandard(standard, ch) || standard > kLastStandard)
        return false;
    format.rate = rate;
    format.standard = standard;
    // Bit n stands for standard n: 0x3F52 shifted right by 4 ends in a 1, so standard 4 is
    // progressive.
    format.progressive = ((kProgressiveStandards >> standard) & 1) != 0;
    format.f2StartLine = HXR5SmpteLineNumber(standard).GetFirstActiveLine(0);
    format.timeBaseCode = kRateCodes[rate - kFirstRate].timeBaseCode;
    format.timecodeFormat = kRateCodes[rate - kFirstRate].timecodeFormat;
    return true;
}

std::string CHXR5CardStreaming::StreamLogPrefix(const char* method, bool withDescription) {
    std::ostringstream text;
    // The width is a minimum and applies to the address alone: 0x7F12 prints as 00007F12, a longer
    // address in full.
    text << ' ' << std::uppercase << std::hex << std::setw(8) << std::setfill('0') << reinterpret_cast<uintptr_t>(this)
         << "::" << method << ": ";
    if (withDescription)
        text << GetDescription();
    return text.str();
}
