// Fuzz target (libFuzzer) over the three ways packets come into a list from
// outside: device ancillary buffers (GUMP or RTP form, and HDMI auxiliary
// buffers), RFC 8331 RTP payloads and VANC words; then every way out. The
// first byte picks the way in. A list read from a device buffer, written back
// and read again twice, must read the same the second time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "zok_ancillary_list.h"

namespace {

void WaysOut(ZOKAncillaryList& list) {
    std::ostringstream out;
    list.Print(out, true);
    uint32_t s1 = 0, s2 = 0;
    if (ZOK_SUCCESS(list.GetTransmitDataSizes(false, 564, s1, s2))) {
        HXR5Buffer f1(s1 + 8), f2(s2 + 8);
        list.GetDeviceTransmitData(f1, f2, false, 564);
    }
    if (ZOK_SUCCESS(list.GetRTPTransmitDataSizes(s1, s2, false, 564))) {
        HXR5Buffer f1(s1), f2(s2);
        if (ZOK_FAILURE(list.GetRTPTransmitData(f1, f2, false, 564)))
            std::abort();
    }
    static const HXR5RasterDescriptor kRasters[] = {
        HXR5RasterDescriptor(HXR5_STANDARD_1080, HXR5_FBF_10BIT_YCBCR, HXR5_VANCMODE_TALL),
        HXR5RasterDescriptor(HXR5_STANDARD_525, HXR5_FBF_8BIT_YCBCR, HXR5_VANCMODE_TALL),
    };
    // Only the VANC rows: nothing may be written past them.
    static HXR5Buffer frames[2] = {HXR5Buffer(kRasters[0].GetFirstActiveLine() * kRasters[0].GetBytesPerLine(0)),
                                   HXR5Buffer(kRasters[1].GetFirstActiveLine() * kRasters[1].GetBytesPerLine(0))};
    for (int i = 0; i < 2; ++i)
        list.GetVANCTransmitData(frames[i], kRasters[i]);
}

// Written to device buffers and read back twice: the second reading equals the first.
void DeviceRoundTrip(ZOKAncillaryList& list) {
    ZOKAncillaryList readings[2];
    ZOKAncillaryList* from = &list;
    for (ZOKAncillaryList& reading : readings) {
        uint32_t s1 = 0, s2 = 0;
        if (ZOK_FAILURE(from->GetTransmitDataSizes(true, 0, s1, s2)))
            return;
        // The sizes count each payload as it is encoded when written (a line-21
        // caption is always drawn on 720 samples).
        HXR5Buffer f1(s1 + 8), none;
        if (ZOK_FAILURE(from->GetDeviceTransmitData(f1, none, true, 0)))
            return;
        if (ZOK_FAILURE(reading.AddReceivedAncillaryData(f1)))
            std::abort();
        from = &reading;
    }
    if (readings[1].Compare(readings[0]) != ZOK_STATUS_SUCCESS)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    const HXR5Buffer buffer(bytes.empty() ? nullptr : bytes.data(), uint32_t(bytes.size()));
    ZOKAncillaryList list;
    switch (data[0] % 5) {
    case 0:
        list.AddReceivedAncillaryData(buffer, 1);
        DeviceRoundTrip(list);
        break;
    case 1: {
        const size_t half = bytes.size() / 2;
        const HXR5Buffer f1(bytes.empty() ? nullptr : bytes.data(), uint32_t(half));
        const HXR5Buffer f2(bytes.empty() ? nullptr : bytes.data() + half, uint32_t(bytes.size() - half));
        list.SetAllowMultiRTPReceive((data[0] & 0x80) == 0);
        ZOKAncillaryList::SetFromDeviceAncBuffers(f1, f2, list, 2);
        break;
    }
    case 2: {
        std::vector<uint32_t> words(bytes.size() / 4);
        if (!words.empty())
            std::memcpy(words.data(), bytes.data(), words.size() * 4);
        list.SetIgnoreChecksumErrors((data[0] & 0x80) != 0);
        list.AddReceivedAncillaryData(words);
        break;
    }
    case 3: {
        std::vector<uint16_t> words(bytes.size() / 2);
        if (!words.empty())
            std::memcpy(words.data(), bytes.data(), words.size() * 2);
        const ZOKAncDataLoc at(ZOKAncDataLink_A, ZOKAncDataStream_1, ZOKAncDataChannel_Y, uint16_t(data[0] * 9), 4093);
        list.AddVANCData(words, at, 3);
        break;
    }
    default: list.AddReceivedAuxiliaryData(buffer, 4); break;
    }
    WaysOut(list);
    return 0;
}
