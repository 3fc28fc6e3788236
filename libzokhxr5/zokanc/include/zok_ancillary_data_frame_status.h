// ZOKAncillaryData_FrameStatus: what the two frame status packets (DID 0x52)
// share: the recording flag, their defaults, the length check of
// DecodePayload, Print and recognition. A packet class gives its form (type,
// SID, payload size) and reads its flags from a payload of that size.
// Receive side only. One thread at a time.
#pragma once

#include "zok_ancillary_data.h"

class ZOKAncillaryData_FrameStatus : public ZOKAncillaryData {
public:
    static constexpr uint8_t kDID = 0x52;

    ~ZOKAncillaryData_FrameStatus() override = default;

    void Clear() override;
    // FAIL (defaults back) unless the payload holds exactly the form's byte count.
    ZOKStatus DecodePayload() override;
    std::ostream& Print(std::ostream& out, bool dumpPayload = false) const override;

    virtual bool IsRecording() const { return fIsRecording; }

protected:
    struct Form {
        ZOKAncDataType type;
        uint8_t sid;
        uint32_t payloadSize;
    };

    explicit ZOKAncillaryData_FrameStatus(const Form& form);
    // The source's packet fields, then the form's defaults.
    ZOKAncillaryData_FrameStatus(const Form& form, const ZOKAncillaryData* source);
    ZOKAncillaryData_FrameStatus(const ZOKAncillaryData_FrameStatus& other) = default;
    ZOKAncillaryData_FrameStatus& operator=(const ZOKAncillaryData_FrameStatus& other) = default;

    // Type, digital coding, DID/SID and recording false; a class with more
    // flags puts them back too.
    virtual void SetDefaults();
    // Reads the flags from fPayload, which holds exactly the form's byte count.
    virtual void DecodeFlags() = 0;

    // The form's type for a digital packet of its DID, SID and payload size.
    static ZOKAncDataType Recognize(const ZOKAncillaryData* packet, const Form& form);

    bool fIsRecording;

private:
    Form fForm;
};
