// ZOKTimeCode: a time code held as a count of frames, converted to and from
// hours:minutes:seconds:frames, the RP188 words the card reports (SMPTE ST 12-1
// bits) and text, with the drop-frame rule for 30000/1001 and its multiples.
// A plain value; the static conversions keep no state and are thread-safe.
#pragma once

#include <cstdint>
#include <string>

#include "zok_time_base.h"

class ZOKTimeCode {
public:
    ZOKTimeCode() = default;
    virtual ~ZOKTimeCode() = default;

    // Frame count of a time code. With highRate set, a double (quadruple) rate
    // counts time-code frames of half (a quarter of) its rate and the count is
    // time-code frames x 2 (x 4) + subFrame; otherwise subFrame is ignored.
    static uint32_t FramesFromHmsf(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames,
                                   const ZOKTimeBase& timeBase, bool dropFrame, bool highRate, uint32_t subFrame = 0);
    // Inverse of FramesFromHmsf, wrapping at 24 hours; returns the sub-frame.
    // Any result pointer may be null.
    static uint32_t HmsfFromFrames(uint32_t* hours, uint32_t* minutes, uint32_t* seconds, uint32_t* frames,
                                   uint32_t frameCount, const ZOKTimeBase& timeBase, bool dropFrame, bool highRate);

    uint32_t SetHmsf(uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t frames, const ZOKTimeBase& timeBase,
                     bool dropFrame);
    uint32_t QueryHmsf(uint32_t* hours, uint32_t* minutes, uint32_t* seconds, uint32_t* frames,
                       const ZOKTimeBase& timeBase, bool dropFrame) const;

    // Sets the frame count from an RP188 record (DBB, low and high words);
    // the DBB word carries no time and is not read.
    uint32_t SetRP188(uint32_t dbb, uint32_t low, uint32_t high, const ZOKTimeBase& timeBase);
    static bool QueryIsRP188DropFrame(uint32_t dbb, uint32_t low, uint32_t high);

    // Style 0 is "hh:mm:ss:ff" (";" before the frames in drop-frame mode);
    // style 1 marks sub-frames with "." and uncounted high rates with "#".
    void QueryString(std::string& text, const ZOKTimeBase& timeBase, bool dropFrame, int32_t style = 0) const;
    void QueryString(std::string& text, const ZOKTimeBase& timeBase, bool dropFrame, bool highRate,
                     int32_t style) const;

    uint32_t frameCount = 0;
    bool highRateAsBaseRate = true;
};
