// CHXR5CardStreaming: ST 2110 ancillary conversion of frames for playout. The card
// takes a frame's ancillary data as RTP payloads and inserts neither VPID nor
// time code by itself; these methods read the host's packets (device or RTP
// form), add the VPID and ATC time-code packets of the SDI output that the
// host did not supply, and write everything back as RTP. The IP I/O box also
// keeps a device-form copy of the host's packets in its monitor regions.
#include <algorithm>
#include <cstring>
#include <sstream>

#include "chxr5_card_streaming.h"
#include "hxr5_auto_circulate_transfer_message.h"
#include "hxr5_device_features.h"
#include "hxr5_s2110_anc_format.h"
#include "hxr5_video_conversions.h"
#include "zok_ancillary_data_timecode_atc.h"
#include "zok_ancillary_list.h"
#include "zok_debug.h"
#include "zok_rtp_anc_payload_header.h"

namespace {

// The lines VPID packets go on, by standard 0..11 (field 2: 0 for progressive
// standards). 7680 and 8192 take 1080p's lines, 3840i and 4096i 1080i's.
struct VPIDLines {
    uint16_t field1;
    uint16_t field2;
};
constexpr VPIDLines kVPIDLines[16] = {
    {10, 572}, {10, 0}, {13, 276}, {9, 322}, {10, 0}, {10, 0}, {10, 0},   {10, 572},
    {10, 0},   {10, 0}, {10, 0},   {10, 0},  {10, 0}, {10, 0}, {10, 572}, {10, 572},
};

// The transfer status word that switches the packet list to one ancillary
// packet per RTP packet.
constexpr uint32_t kSinglePacketRTPStatus = 7;

// Time-code indexes 19-26 are the second VITC of a field-2 line.
bool IsSecondVITCIndex(uint32_t index) { return index >= HXR5_TCINDEX_SDI1_2 && index <= HXR5_TCINDEX_SDI8_2; }

// The ATC payload kind of a time-code index; false for indexes that carry none.
bool ATCKindOfIndex(uint32_t index, uint8_t& kind) {
    if ((index >= HXR5_TCINDEX_SDI1 && index <= HXR5_TCINDEX_SDI4) ||
        (index >= HXR5_TCINDEX_SDI5 && index <= HXR5_TCINDEX_SDI8)) {
        kind = ZOKAncillaryData_Timecode_ATC::kKindVITC1;
    } else if (index == HXR5_TCINDEX_SDI1_LTC || index == HXR5_TCINDEX_SDI2_LTC ||
               (index >= HXR5_TCINDEX_SDI3_LTC && index <= HXR5_TCINDEX_SDI8_LTC)) {
        kind = ZOKAncillaryData_Timecode_ATC::kKindLTC;
    } else if (IsSecondVITCIndex(index)) {
        kind = ZOKAncillaryData_Timecode_ATC::kKindVITC2;
    } else {
        return false;
    }
    return true;
}

// VPID packets of links A and B (one per field of an interlaced standard);
// the number added.
uint32_t InsertVPIDPackets(ZOKAncillaryList& list, const HXR5S2110AncFormat& format, uint32_t vpidA, uint32_t vpidB) {
    const VPIDLines& lines = kVPIDLines[format.standard];
    ZOKAncillaryData packet;
    packet.SetDID(kS2110VPIDDID);
    packet.SetSID(kS2110VPIDSID);
    packet.SetLocationVideoLink(ZOKAncDataLink_A);
    packet.SetLocationDataStream(ZOKAncDataStream_1);
    packet.SetLocationDataChannel(ZOKAncDataChannel_Y);
    packet.SetLocationHorizOffset(kZOKAncHOffsetAnyHanc);
    uint32_t added = 0;
    auto add = [&](uint32_t vpid) {
        const uint8_t bytes[kS2110VPIDDataCount] = {uint8_t(vpid >> 24), uint8_t(vpid >> 16), uint8_t(vpid >> 8),
                                                    uint8_t(vpid)};
        packet.SetPayloadData(bytes, kS2110VPIDDataCount);
        packet.SetChecksum(packet.CalculateChecksum());
        packet.SetLocationLineNumber(lines.field1);
        added += ZOK_SUCCESS(list.AddAncillaryData(packet));
        if (!format.progressive) {
            packet.SetLocationLineNumber(lines.field2);
            added += ZOK_SUCCESS(list.AddAncillaryData(packet));
        }
    };
    if (vpidA != 0)
        add(vpidA);
    if (vpidB != 0) {
        packet.SetLocationVideoLink(ZOKAncDataLink_B);
        packet.SetLocationDataStream(ZOKAncDataStream_2);
        add(vpidB);
    }
    return added;
}

// One ATC packet of the time code for a time-code index; false when the index
// carries none, or the time code has no ST 12 form at the rate.
bool InsertATCPacket(ZOKAncillaryList& list, const HXR5S2110AncFormat& format, const ZOKTimeBase& timeBase,
                     uint32_t index, const HXR5RP188& timeCode) {
    uint8_t kind = 0;
    if (!ATCKindOfIndex(index, kind))
        return false;
    const bool dropFrame = ZOKTimeCode::QueryIsRP188DropFrame(timeCode.fDBB, timeCode.fLow, timeCode.fHigh);
    ZOKTimeCode frames;
    frames.SetRP188(timeCode.fDBB, timeCode.fLow, timeCode.fHigh, timeBase);
    ZOKAncillaryData_Timecode_ATC atc;
    if (!ZOK_SUCCESS(atc.SetTimecode(frames, timeBase, dropFrame)))
        return false;
    const uint8_t dbb = uint8_t(timeCode.fDBB);
    atc.SetDBB1AndDBB2(dbb, dbb);
    atc.SetTimecodePayloadKind(kind);
    if (kind == ZOKAncillaryData_Timecode_ATC::kKindVITC2)
        atc.SetLocationLineNumber(uint16_t(kVPIDLines[format.standard].field2 - 1));
    atc.EncodePayload();
    return ZOK_SUCCESS(list.AddAncillaryData(atc));
}

// ATC packets for the SDI output's time-code indexes (LTC1 and LTC2 aside),
// each with the time code timeCodeOf gives it when that one is valid. No
// second-VITC packet for a progressive standard: it has no field-2 line.
template <typename TimeCodeOf>
uint32_t InsertATCPackets(ZOKAncillaryList& list, const HXR5S2110AncFormat& format, uint32_t spigot,
                          TimeCodeOf timeCodeOf) {
    const ZOKTimeBase timeBase(format.timeBaseCode);
    uint32_t added = 0;
    for (const HXR5TCIndex index : HXR5ChannelToTimeCodeIndexes(static_cast<HXR5Channel>(spigot))) {
        if (index > HXR5_TCINDEX_SDI8_2 || index == HXR5_TCINDEX_LTC1 || index == HXR5_TCINDEX_LTC2)
            continue;
        if (format.progressive && IsSecondVITCIndex(index))
            continue;
        HXR5RP188 timeCode;
        if (timeCodeOf(index, timeCode) && timeCode.IsValid())
            added += InsertATCPacket(list, format, timeBase, index, timeCode);
    }
    return added;
}

bool HasTimecodePackets(const ZOKAncillaryList& list) {
    return list.CountPacketsOfType(ZOKAncDataType_Timecode_ATC) +
               list.CountPacketsOfType(ZOKAncDataType_Timecode_VITC) >
           0;
}

bool IsIPIOBox(HXR5DeviceID device) { return device == DEVICE_ID_UXIP_2110 || device == DEVICE_ID_UXIP_2110_RGB12; }

// Makes view refer to the part of a buffer from first that is count bytes
// long, cut at the buffer's end; empty when first lies outside it. (A view is
// made in place: assigning a buffer copies its bytes.)
void MakeView(const HXR5Buffer& buffer, uint32_t first, uint32_t count, HXR5Buffer& view) {
    view.Set(nullptr, 0);
    if (first < buffer.GetByteCount())
        buffer.Segment(view, first, std::min(count, buffer.GetByteCount() - first));
}

}  // namespace

bool CHXR5CardStreaming::S2110DeviceAncToXferBuffers(uint32_t channel, HXR5AutoCirculateTransferMessage& transfer) {
    HXR5S2110AncFormat format;
    if (!GetS2110AncFormat(channel, format))
        return false;
    const char* method = "CHXR5Card::S2110DeviceAncToXferBuffers";
    const bool active = ZOKDebug::IsActive(ZOK_DebugUnit_Anc2110Xmit);
    auto report = [&](int32_t severity, int32_t line, const std::string& text) {
        if (active)
            ZOKDebug::Report(ZOK_DebugUnit_Anc2110Xmit, severity, __FILE__, line,
                             StreamLogPrefix(method, false) + text);
    };

    uint32_t taskFilter = 0;
    const uint32_t spigot = GetVReg10270(taskFilter) && taskFilter == 1 ? HXR5_CHANNEL3 : channel;

    // Distances of the regions back from the end of the frame.
    uint32_t f1 = 0, f2 = 0, f1Mon = 0, f2Mon = 0;
    GetAncRegionOffsetFromEnd(f1, HXR5_AncRgn_Field1);
    GetAncRegionOffsetFromEnd(f2, HXR5_AncRgn_Field2);
    GetAncRegionOffsetFromEnd(f1Mon, HXR5_AncRgn_MonField1);
    GetAncRegionOffsetFromEnd(f2Mon, HXR5_AncRgn_MonField2);
    HXR5Buffer& field1 = transfer.fAncBuffer;
    HXR5Buffer& field2 = transfer.fAncBuffer2;
    // On the box each field's buffer holds its RTP part, then its monitor
    // part. The monitor parts exist only where the regions lie in order;
    // elsewhere, and on other devices, the RTP data fills the whole buffer.
    const bool box = IsIPIOBox(_boardID);
    const bool ordered = f2Mon < f2 && f2 < f1Mon && f1Mon < f1;
    HXR5Buffer f1Monitor, f2Monitor;
    HXR5Buffer f1RTP(field1.GetHostPointer(), field1.GetByteCount());
    HXR5Buffer f2RTP(field2.GetHostPointer(), field2.GetByteCount());
    if (box && ordered) {
        MakeView(field1, f1 - f1Mon, f1Mon - f2, f1Monitor);
        MakeView(field2, f2 - f2Mon, f2Mon, f2Monitor);
        MakeView(field1, 0, f1 - f1Mon, f1RTP);
        MakeView(field2, 0, f2 - f2Mon, f2RTP);
    }
    const bool monitors = box && ordered;

    ZOKAncillaryList list;
    bool rewrite = false;
    if (field1.IsProvided() || field2.IsProvided()) {
        if (!ZOK_SUCCESS(ZOKAncillaryList::SetFromDeviceAncBuffers(field1, field2, list, 0)))
            return false;
    }
    if (!list.IsEmpty()) {
        const bool rtp1 = field1.IsProvided() && ZOKRTPAncPayloadHeader::BufferHoldsValidHeader(field1);
        const bool rtp2 = field2.IsProvided() && ZOKRTPAncPayloadHeader::BufferHoldsValidHeader(field2);
        HXR5Buffer none;
        if (monitors && rtp1 && rtp2) {
            list.GetDeviceTransmitData(f1Monitor, f2Monitor, format.progressive, format.f2StartLine);
        } else {
            // A buffer in device form is rewritten as RTP below; the box keeps
            // its device form in the monitor part (the copy may overlap).
            struct Field {
                const HXR5Buffer& buffer;
                bool rtp;
                HXR5Buffer& monitor;
                bool second;
            };
            for (const Field& f : {Field{field1, rtp1, f1Monitor, false}, Field{field2, rtp2, f2Monitor, true}}) {
                if (!f.buffer.IsProvided())
                    continue;
                if (!f.rtp) {
                    rewrite = true;
                    if (monitors && f.monitor.IsProvided())
                        f.monitor.CopyFrom(f.buffer, 0, 0, f.monitor.GetByteCount());
                } else if (monitors) {
                    list.GetDeviceTransmitData(f.second ? none : f.monitor, f.second ? f.monitor : none,
                                               format.progressive, format.f2StartLine);
                }
            }
        }
    }
    if (active) {
        std::ostringstream text;
        list.Print(text, true);
        report(ZOK_DebugSeverity_Debug, __LINE__, "ORIG: " + text.str());
    }

    uint32_t inserted = 0;
    if (const uint32_t vpids = list.CountPacketsWithID(kS2110VPIDDID, kS2110VPIDSID); vpids > 0) {
        report(ZOK_DebugSeverity_Debug, __LINE__,
               std::to_string(vpids) + " VPID packet(s) already provided, won't insert any here");
    } else if (uint32_t vpidA = 0, vpidB = 0; GetSDIOutVPID(vpidA, vpidB, uint16_t(spigot))) {
        inserted += InsertVPIDPackets(list, format, vpidA, vpidB);
    } else {
        report(ZOK_DebugSeverity_Warning, __LINE__,
               "GetSDIOutVPID failed for SDI spigot " + HXR5ChannelToString(static_cast<HXR5Channel>(spigot), true));
    }

    if (HasTimecodePackets(list)) {
        report(ZOK_DebugSeverity_Debug, __LINE__, "ATC and/or VITC packet(s) already provided, won't insert any here");
    } else if (transfer.acOutputTimeCodes.IsProvided()) {
        const HXR5Buffer& timeCodes = transfer.acOutputTimeCodes;
        const uint32_t entries = timeCodes.GetByteCount() / sizeof(HXR5RP188);
        inserted += InsertATCPackets(list, format, spigot, [&](uint32_t index, HXR5RP188& timeCode) {
            if (index >= entries)
                return false;
            const auto* entry = static_cast<const uint8_t*>(timeCodes.GetHostPointer()) + index * sizeof(HXR5RP188);
            std::memcpy(&timeCode, entry, sizeof timeCode);
            return true;
        });
    } else {
        report(ZOK_DebugSeverity_Warning, __LINE__,
               "Cannot insert ATC/VITC -- Xfer struct has no acOutputTimeCodes array!");
    }

    if (!rewrite && inserted == 0)
        return true;
    list.SetSinglePacketRTPMode(transfer.fTransferStatus.fWords32[0] == kSinglePacketRTPStatus);
    return ZOK_SUCCESS(list.GetRTPTransmitData(f1RTP, f2RTP, format.progressive, format.f2StartLine));
}

bool CHXR5CardStreaming::S2110DeviceAncToBuffers(uint32_t channel, HXR5Buffer& field1, HXR5Buffer& field2) {
    HXR5S2110AncFormat format;
    if (!GetS2110AncFormat(channel, format))
        return false;
    const char* method = "CHXR5Card::S2110DeviceAncToBuffers";
    const bool active = ZOKDebug::IsActive(ZOK_DebugUnit_Anc2110Xmit);

    ZOKAncillaryList list;
    if (field1.IsProvided() || field2.IsProvided()) {
        if (!ZOK_SUCCESS(ZOKAncillaryList::SetFromDeviceAncBuffers(field1, field2, list, 0)))
            return false;
    }

    uint32_t inserted = 0;
    if (const uint32_t vpids = list.CountPacketsWithID(kS2110VPIDDID, kS2110VPIDSID); vpids > 0) {
        if (active)
            ZOKDebug::Report(ZOK_DebugUnit_Anc2110Xmit, ZOK_DebugSeverity_Debug, __FILE__, __LINE__,
                             StreamLogPrefix(method, false) + std::to_string(vpids) +
                                 " VPID packet(s) already provided, won't insert any here");
    } else if (uint32_t vpidA = 0, vpidB = 0; GetSDIOutVPID(vpidA, vpidB, uint16_t(channel))) {
        inserted += InsertVPIDPackets(list, format, vpidA, vpidB);
    }

    if (HasTimecodePackets(list)) {
        if (active)
            ZOKDebug::Report(
                ZOK_DebugUnit_Anc2110Xmit, ZOK_DebugSeverity_Debug, __FILE__, __LINE__,
                StreamLogPrefix(method, false) + "ATC and/or VITC packet(s) already provided, won't insert any here");
    } else if (IsSupported(kFeatureBiDirectionalSDI) && IsSupported(kFeatureAudioBuffersAtMemoryTop)) {
        HXR5RP188 timeCode;
        GetRP188Data(static_cast<HXR5Channel>(channel), timeCode);
        if (timeCode.IsValid())
            inserted += InsertATCPackets(list, format, channel, [&](uint32_t, HXR5RP188& out) {
                out = timeCode;
                return true;
            });
    }

    if (inserted == 0)
        return true;
    field1.Fill(0);
    field2.Fill(0);
    return ZOK_SUCCESS(list.GetRTPTransmitData(field1, field2, format.progressive, format.f2StartLine));
}
