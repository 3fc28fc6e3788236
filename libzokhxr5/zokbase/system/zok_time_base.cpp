/*
 * Maps between frame-rate codes and rational rates through one table. The constructor looks up a
 * code, while GetFrameRateCode searches by frame duration, so a rate set in other terms still
 * finds its code: 25/1 gives 9, as 25000/1000 does. The code itself is not stored; it is worked
 * out from rate and scale at each call.
 */
#include "zok_time_base.h"

#include <array>

#include "zok_time.h"

namespace {

struct FrameRateRow {
    int32_t code;
    int64_t rate;
    int64_t scale;
};

constexpr std::array<FrameRateRow, 19> kFrameRates{{
    {1, 15000, 1001},  {2, 15000, 1000},   {3, 18000, 1001},   {4, 18000, 1000},   {5, 19000, 1001},
    {6, 19000, 1000},  {7, 24000, 1001},   {8, 24000, 1000},   {9, 25000, 1000},   {10, 30000, 1001},
    {11, 30000, 1000}, {12, 48000, 1001},  {13, 48000, 1000},  {14, 50000, 1000},  {15, 60000, 1001},
    {16, 60000, 1000}, {17, 100000, 1000}, {18, 120000, 1001}, {19, 120000, 1000},
}};

}  // namespace

ZOKTimeBase::ZOKTimeBase(int32_t frameRateCode) : counterFrequency_(ZOKTime::GetSystemFrequency()) {
    for (const FrameRateRow& row : kFrameRates) {
        if (row.code == frameRateCode) {
            rate_ = row.rate;
            scale_ = row.scale;
            break;
        }
    }
}

void ZOKTimeBase::GetFrameRate(int64_t* rate, int64_t* scale) const {
    if (rate)
        *rate = rate_;
    if (scale)
        *scale = scale_;
}

void ZOKTimeBase::SetFrameRate(int64_t rate, int64_t scale) {
    rate_ = rate;
    scale_ = scale;
}

int32_t ZOKTimeBase::GetFrameRateCode() const {
    if (rate_ == 0 || scale_ == 0)
        return 0;
    const double duration = static_cast<double>(scale_) / static_cast<double>(rate_);
    for (const FrameRateRow& row : kFrameRates) {
        const double rowDuration = static_cast<double>(row.scale) / static_cast<double>(row.rate);
        const double ratio = duration / rowDuration;
        // Rows such as 24000/1001 and 24000/1000 lie 0.1 % apart, so this tolerance admits one row
        // at most. 2997/100 gives a ratio near 1.000001 against 30000/1001 and yields 10.
        if (ratio >= 0.9999 && ratio <= 1.0001)
            return row.code;
    }
    return 0;
}
