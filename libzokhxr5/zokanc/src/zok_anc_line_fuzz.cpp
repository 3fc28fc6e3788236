// Fuzz target (libFuzzer) over the decoders of analog lines: the bytes are
// the 8-bit samples of a raw line, read as VITC and as CEA-608 line 21. A line
// that decodes is drawn again from what was read and must decode the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "zok_ancillary_data_cea608_line21.h"
#include "zok_ancillary_data_timecode_vitc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096)
        return 0;
    const std::vector<uint8_t> line(data, data + size);

    ZOKAncillaryData_Timecode_VITC vitc;
    vitc.SetPayloadData(line.data(), uint32_t(line.size()));
    if (ZOK_SUCCESS(vitc.DecodePayload()) && vitc.IsPayloadDecoded()) {
        ZOKAncillaryData_Timecode_VITC again(vitc);
        if (ZOK_FAILURE(again.EncodePayload()))
            std::abort();
        ZOKAncillaryData_Timecode_VITC back;
        back.SetPayloadData(again.GetPayloadPointer(), again.GetDC());
        back.DecodePayload();
        uint8_t a[8], b[8], ga[8], gb[8];
        vitc.GetTimeDigits(a[7], a[6], a[5], a[4], a[3], a[2], a[1], a[0]);
        back.GetTimeDigits(b[7], b[6], b[5], b[4], b[3], b[2], b[1], b[0]);
        vitc.GetBinaryGroups(ga[7], ga[6], ga[5], ga[4], ga[3], ga[2], ga[1], ga[0]);
        back.GetBinaryGroups(gb[7], gb[6], gb[5], gb[4], gb[3], gb[2], gb[1], gb[0]);
        for (int i = 0; i < 8; ++i) {
            if (a[i] != b[i] || ga[i] != gb[i])
                std::abort();
        }
        if (!back.IsPayloadDecoded() || back.GetVITCDataType() != vitc.GetVITCDataType() ||
            back.TimecodeString() != vitc.TimecodeString())
            std::abort();
    }

    ZOKAncillaryData_Cea608_Line21 caption;
    caption.SetPayloadData(line.data(), uint32_t(line.size()));
    if (ZOK_SUCCESS(caption.DecodePayload()) && caption.IsPayloadDecoded()) {
        uint8_t b1 = 0, b2 = 0, c1 = 0, c2 = 0;
        bool valid = false;
        caption.GetCea608Bytes(b1, b2, valid);
        ZOKAncillaryData_Cea608_Line21 drawn;
        drawn.SetCea608Bytes(b1, b2);
        if (ZOK_FAILURE(drawn.EncodePayload()))
            std::abort();
        ZOKAncillaryData_Cea608_Line21 back;
        back.SetPayloadData(drawn.GetPayloadPointer(), drawn.GetDC());
        back.DecodePayload();
        back.GetCea608Bytes(c1, c2, valid);
        if (!valid || c1 != b1 || c2 != b2)
            std::abort();
    }
    return 0;
}
