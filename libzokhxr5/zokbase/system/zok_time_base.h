// ZOKTimeBase: a video frame rate as a rational number (rate over scale) and
// its small frame-rate code. A plain value; safe to copy, not to share between
// threads while one of them changes it.
#pragma once

#include <cstdint>

class ZOKTimeBase {
public:
    // Frame-rate codes 12 to 16 are the double rates, 17 to 19 the quadruple rates.
    static constexpr int32_t kFirstDoubleRateCode = 12;
    static constexpr int32_t kFirstQuadRateCode = 17;
    static constexpr int32_t kLastRateCode = 19;

    // A code that is not in the table keeps the default 30000/1001.
    explicit ZOKTimeBase(int32_t frameRateCode = 0);
    virtual ~ZOKTimeBase() = default;

    // Either pointer may be null.
    void GetFrameRate(int64_t* rate, int64_t* scale) const;
    // Sets any rational rate; a rate or scale of 0 makes every time code 0.
    void SetFrameRate(int64_t rate, int64_t scale);

    // Code of the first table row whose frame duration lies within 0.01 % of
    // this one; 0 when none does.
    int32_t GetFrameRateCode() const;

    static bool IsDoubleRateCode(int32_t code) { return code >= kFirstDoubleRateCode && code < kFirstQuadRateCode; }
    static bool IsQuadRateCode(int32_t code) { return code >= kFirstQuadRateCode && code <= kLastRateCode; }

    int64_t GetAudioRate() const { return audioRate_; }
    int64_t GetCounterFrequency() const { return counterFrequency_; }

private:
    int64_t rate_ = 30000;          // numerator: frames per second = rate / scale
    int64_t scale_ = 1001;          // denominator
    int64_t audioRate_ = 48000;     // audio samples per second
    int64_t counterFrequency_ = 0;  // performance-counter counts per second at construction
};
