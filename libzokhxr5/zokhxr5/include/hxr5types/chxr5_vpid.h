// CHXR5VPID: one SMPTE ST 352 video payload identifier as the card's VPID
// registers hold it (byte 1 in bits 24-31). Decodes its fields, maps it to a
// video format, composes one for a format and link structure, and prints it.
// A value holder: undefined codes give empty or reserved names, never errors.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "hxr5_video_types.h"
#include "zok_system_info.h"

class CHXR5VPID {
public:
    explicit CHXR5VPID(uint32_t value = 0) : fValue(value) {}
    CHXR5VPID(const CHXR5VPID& other) : fValue(other.fValue) {}

    virtual CHXR5VPID& operator=(const CHXR5VPID& other);
    virtual ~CHXR5VPID();
    virtual uint32_t GetVPID() const { return fValue; }
    virtual uint32_t GetVersion() const { return fValue >> 31; }
    virtual HXR5VideoFormat GetVideoFormat() const;
    virtual bool Is3Ga() const;
    virtual bool Is4320DualOrQuadLink() const;
    virtual bool IsTSI() const;
    virtual uint32_t GetStandard() const { return fValue >> 24; }
    virtual bool GetProgressiveTransport() const { return (fValue >> 23) & 1; }
    virtual bool GetProgressivePicture() const { return (fValue >> 22) & 1; }
    virtual uint32_t GetFrameRate() const { return (fValue >> 16) & 0xF; }
    virtual bool GetAspectRatio16x9() const;
    virtual uint32_t GetSampling() const { return (fValue >> 8) & 0xF; }
    virtual bool IsRGBSampling() const;
    virtual uint32_t GetChannel() const { return (fValue >> 6) & 0x3; }
    virtual uint32_t GetChannelWide() const { return (fValue >> 5) & 0x7; }
    virtual uint32_t GetBitDepth() const { return fValue & 0x3; }
    virtual bool IsVersion1() const { return GetVersion() == 1; }
    // Appends the label/value pairs of the identifier.
    virtual ZOKLabelValuePairs& GetInfo(ZOKLabelValuePairs& pairs) const;
    virtual uint32_t GetXferCharacteristics() const { return (fValue >> 20) & 0x3; }
    virtual uint32_t GetColorimetry() const;
    virtual uint32_t GetLuminance() const { return (fValue >> 4) & 0x1; }
    virtual uint32_t GetRGBRange() const;
    virtual std::ostream& Print(std::ostream& out) const;
    virtual std::ostream& PrintMultiLine(std::ostream& out) const;
    virtual std::string AsString(bool asTable = false) const;
    // Sets the identifier of the format carried that way; 0 when it has none. Always true.
    virtual bool ComposeVPID(HXR5VideoFormat format, bool rgb, bool rgb12Bit, bool levelB, bool twoSampleInterleave,
                             uint32_t channel);
    virtual bool ComposeVPIDForTransport(HXR5VideoFormat format, HXR5FrameBufferFormat pixelFormat, bool unused1,
                                         bool unused2, uint32_t channel);
    virtual CHXR5VPID& SetVPID(uint32_t value);
    virtual CHXR5VPID& SetVersion(bool version1);
    virtual CHXR5VPID& SetStandard(uint32_t standard);
    virtual CHXR5VPID& SetProgressiveTransport(bool progressive);
    virtual CHXR5VPID& SetProgressivePicture(bool progressive);
    virtual CHXR5VPID& SetFrameRate(uint32_t rate);
    // At the position the current standard gives the flag.
    virtual CHXR5VPID& SetAspectRatio16x9(bool is16x9);
    virtual CHXR5VPID& SetSampling(uint32_t sampling);
    virtual CHXR5VPID& SetChannel(uint32_t channel);
    virtual CHXR5VPID& SetChannelWide(uint32_t channel);
    virtual CHXR5VPID& SetBitDepth(uint32_t bitDepth);
    virtual CHXR5VPID& SetXferCharacteristics(uint32_t xfer);
    // At the positions the current standard gives the colorimetry.
    virtual CHXR5VPID& SetColorimetry(uint32_t colorimetry);
    virtual CHXR5VPID& SetLuminance(uint32_t luminance);
    virtual CHXR5VPID& SetRGBRange(bool full);
    virtual CHXR5VPID& Clear() { return SetVPID(0); }
    // Clear under its other name: takes no value and sets the identifier to 0.
    CHXR5VPID& SetVPIDValue() { return Clear(); }

private:
    CHXR5VPID& SetBits(uint32_t first, uint32_t width, uint32_t value);
    bool HasAlternatePositions() const;

    uint32_t fValue;  // 0: no identifier
};

std::string VPIDStandardToString(uint32_t standard);
bool VPIDStandardIsSingleLink(uint32_t standard);

// Names of three further identifier fields that no member decodes, for callers
// that do: dynamic range (0-3), link number (0-7) and audio (0-3).
extern const char* const kVPIDDynamicRangeNames[4];
extern const char* const kVPIDLinkNames[8];
extern const char* const kVPIDAudioNames[4];

std::ostream& operator<<(std::ostream& out, const CHXR5VPID& vpid);
