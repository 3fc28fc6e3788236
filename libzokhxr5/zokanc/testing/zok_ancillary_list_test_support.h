// Test support: a packet of a DID, SID and payload, and the packets of one
// typical interlaced HD frame (two VPIDs, three ATC time codes, a CEA-708
// packet, AFD and a few 255-byte packets), with correct checksums, link A and
// data stream 1, sorted by location.
#pragma once

#include <cstdint>
#include <vector>

#include "zok_ancillary_data_cea608_line21.h"
#include "zok_ancillary_data_cea708.h"
#include "zok_ancillary_data_timecode_atc.h"
#include "zok_ancillary_list.h"

// First line of field 2 in the frame's line numbering (1080i).
constexpr uint32_t kZOKAncTestF2StartLine = 564;

// A packet of a DID, SID and payload, nothing else set.
inline ZOKAncillaryData ZOKAncTestPayloadPacket(uint8_t did, uint8_t sid, const std::vector<uint8_t>& payload) {
    ZOKAncillaryData p;
    p.SetDID(did);
    p.SetSID(sid);
    if (!payload.empty())
        p.SetPayloadData(payload.data(), uint32_t(payload.size()));
    return p;
}

inline ZOKAncillaryData ZOKAncTestPacket(uint8_t did, uint8_t sid, uint32_t size, uint16_t line,
                                         ZOKAncDataChannel channel = ZOKAncDataChannel_Y) {
    ZOKAncillaryData p;
    p.SetDID(did);
    p.SetSID(sid);
    std::vector<uint8_t> payload(size);
    for (uint32_t i = 0; i < size; ++i)
        payload[i] = uint8_t(i * 7 + did + line);
    if (size)
        p.SetPayloadData(payload.data(), size);
    p.SetLocationLineNumber(line);
    p.SetLocationDataChannel(channel);
    p.SetChecksum(p.CalculateChecksum());
    return p;
}

// VANC-only packets when vancOnly (every packet anywhere in VANC); with
// rawLine a line-21 caption waveform too.
inline ZOKAncillaryList ZOKAncTestFrame(bool vancOnly = false, bool rawLine = false) {
    ZOKAncillaryList list;
    list.AddAncillaryData(ZOKAncTestPacket(0x41, 0x01, 4, 10));   // VPID, field 1
    list.AddAncillaryData(ZOKAncTestPacket(0x41, 0x01, 4, 572));  // VPID, field 2
    if (!vancOnly) {
        const uint8_t kinds[3] = {ZOKAncillaryData_Timecode_ATC::kKindLTC, ZOKAncillaryData_Timecode_ATC::kKindVITC1,
                                  ZOKAncillaryData_Timecode_ATC::kKindVITC2};
        for (uint8_t i = 0; i < 3; ++i) {
            ZOKAncillaryData_Timecode_ATC atc;
            atc.SetTime(ZOKAncTimecodeFormat_30fps, 10, 11, 12, uint32_t(13 + i));
            atc.SetTimecodePayloadKind(kinds[i]);
            if (i == 2)
                atc.SetLocationLineNumber(571);
            atc.EncodePayload();
            list.AddAncillaryData(atc);
        }
    }
    ZOKAncillaryData_Cea708 cdp(nullptr);
    const ZOKAncillaryData cdpBytes = ZOKAncTestPacket(0x61, 0x01, 73, 11);
    cdp.SetPayloadData(cdpBytes.GetPayloadPointer(), cdpBytes.GetDC());
    cdp.SetLocationLineNumber(11);
    cdp.EncodePayload();
    list.AddAncillaryData(cdp);
    list.AddAncillaryData(ZOKAncTestPacket(0x41, 0x05, 8, 11, ZOKAncDataChannel_C));  // AFD
    list.AddAncillaryData(ZOKAncTestPacket(0x43, 0x02, 255, 12));
    list.AddAncillaryData(ZOKAncTestPacket(0x43, 0x02, 255, 13, ZOKAncDataChannel_C));
    list.AddAncillaryData(ZOKAncTestPacket(0x43, 0x02, 255, 575));
    if (rawLine) {
        ZOKAncillaryData_Cea608_Line21 caption;
        caption.SetCea608Characters('H', 'i');
        caption.EncodePayload();
        list.AddAncillaryData(caption);
    }
    list.SortListByLocation();
    return list;
}
