// CHXR5CardStreaming: ST 2110 ancillary conversion of captured frames. The card hands
// over a frame's ancillary data as RTP payloads; these methods read them into
// a packet list, take the ATC time codes into the frame's input time codes
// and the VPID into the channel's input VPID registers (the card has no SDI
// extractor that would), and give the host the device form it expects.
#include <iomanip>
#include <sstream>

#include "chxr5_card_streaming.h"
#include "crp188.h"
#include "hxr5_auto_circulate_transfer_message.h"
#include "hxr5_s2110_anc_format.h"
#include "zok_ancillary_data_timecode_atc.h"
#include "zok_ancillary_list.h"
#include "zok_debug.h"

namespace {

// The SDI receiver status bits that tell a VPID was received on link A and B.
constexpr uint32_t kVPIDAReceivedMask = 0x100000;
constexpr uint32_t kVPIDAReceivedShift = 20;
constexpr uint32_t kVPIDBReceivedMask = 0x200000;
constexpr uint32_t kVPIDBReceivedShift = 21;

std::string VPIDText(uint32_t value) {
    std::ostringstream text;
    text << "0x" << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << value;
    return text.str();
}

// A VPID packet as the receiver stores it: DID 0x41, SID 0x01, four bytes
// anywhere in HANC.
bool IsReceivedVPIDPacket(const ZOKAncillaryData& packet) {
    return packet.GetDID() == kS2110VPIDDID && packet.GetSID() == kS2110VPIDSID &&
           packet.GetDC() == kS2110VPIDDataCount && packet.GetLocationHorizOffset() == kZOKAncHOffsetAnyHanc;
}

uint32_t VPIDValue(const ZOKAncillaryData& packet) {
    uint32_t value = 0;
    for (uint32_t i = 0; i < kS2110VPIDDataCount; ++i)
        value = value << 8 | packet.GetPayloadByteAtIndex(i);
    return value;
}

// The RP188 words of an ATC packet's time code, by way of its text as CRP188
// builds the card's words; false when the packet holds no usable time code.
bool ATCRegisters(const ZOKAncillaryData_Timecode_ATC& atc, const ZOKTimeBase& timeBase,
                  HXR5TimecodeFormat timecodeFormat, HXR5RP188& registers) {
    bool dropFrame = false;
    atc.GetDropFrameFlag(dropFrame, ZOKAncillaryData_Timecode::TimeFormatFromTimeBase(timeBase));
    ZOKTimeCode timeCode;
    if (!ZOK_SUCCESS(atc.GetTimecode(timeCode, timeBase)))
        return false;
    std::string text;
    timeCode.QueryString(text, timeBase, dropFrame);
    CRP188 rp188(text, timecodeFormat);
    rp188.SetDropFrame(dropFrame);
    return rp188.GetRP188Registers(registers);
}

}  // namespace

bool CHXR5CardStreaming::S2110DeviceAncFromXferBuffers(uint32_t channel, HXR5AutoCirculateTransferMessage& transfer) {
    HXR5S2110AncFormat format;
    if (!GetS2110AncFormat(channel, format))
        return false;
    const HXR5Channel ch = static_cast<HXR5Channel>(channel);
    const bool active = ZOKDebug::IsActive(ZOK_DebugUnit_Anc2110Rcv);
    const char* method = "CHXR5Card::S2110DeviceAncFromXferBuffers";

    ZOKAncillaryList list;
    if (transfer.fAncBuffer.IsProvided() || transfer.fAncBuffer2.IsProvided()) {
        if (!ZOK_SUCCESS(ZOKAncillaryList::SetFromDeviceAncBuffers(transfer.fAncBuffer, transfer.fAncBuffer2, list, 0)))
            return false;
    }
    const uint32_t f2StartLine = format.progressive ? 0 : format.f2StartLine;
    const ZOKTimeBase timeBase(format.timeBaseCode);
    HXR5FrameStamp& stamp = transfer.fTransferStatus.fFrameStamp;

    uint32_t vpidA = 0;
    uint32_t vpidB = 0;
    for (uint32_t i = 0; i < list.PacketCount(); ++i) {
        const ZOKAncillaryData* packet = list.PacketAt(i);
        if (packet->GetDID() == kS2110VPIDDID && packet->GetSID() == kS2110VPIDSID) {
            if (!IsReceivedVPIDPacket(*packet))
                continue;
            (packet->GetLocationDataStream() == ZOKAncDataStream_2 ? vpidB : vpidA) = VPIDValue(*packet);
        } else if (packet->GetAncDataType() == ZOKAncDataType_Timecode_ATC) {
            const auto* atc = dynamic_cast<const ZOKAncillaryData_Timecode_ATC*>(packet);
            uint8_t kind = ZOKAncillaryData_Timecode_ATC::kKindUnknown;
            if (!atc || !ZOK_SUCCESS(atc->GetTimecodePayloadKind(kind)) ||
                kind > ZOKAncillaryData_Timecode_ATC::kKindVITC2)
                continue;
            const HXR5TCIndex index = HXR5ChannelToTimeCodeIndex(ch, kind == ZOKAncillaryData_Timecode_ATC::kKindLTC,
                                                                 kind == ZOKAncillaryData_Timecode_ATC::kKindVITC2);
            HXR5RP188 registers;
            if (index <= HXR5_TCINDEX_SDI8_2 &&
                ATCRegisters(*atc, timeBase, static_cast<HXR5TimecodeFormat>(format.timecodeFormat), registers))
                stamp.SetInputTimecode(index, registers);
        } else if (packet->GetAncDataType() == ZOKAncDataType_Timecode_VITC && active) {
            ZOKDebug::Report(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Warning, __FILE__, __LINE__,
                             StreamLogPrefix(method) + ": Skipped Ch" + std::to_string(channel + 1) +
                                 " VITC packet: " + packet->Summary(16));
        }
    }

    if (active) {
        HXR5TimeCodeMap timeCodes;
        if (stamp.GetInputTimeCodes(timeCodes, ch, true) && !timeCodes.empty()) {
            std::ostringstream text;
            text << StreamLogPrefix(method, false) << "Channel" << channel + 1 << " timecodes: " << timeCodes;
            ZOKDebug::Report(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Debug, __FILE__, __LINE__, text.str());
        }
    }

    if (vpidA != 0 || vpidB != 0) {
        if (active)
            ZOKDebug::Report(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Debug, __FILE__, __LINE__,
                             StreamLogPrefix(method) + ": WriteSDIInVPID Ch" + std::to_string(channel + 1) +
                                 " VPIDa=" + VPIDText(vpidA) + " VPIDb=" + VPIDText(vpidB));
        WriteSDIInVPID(channel, vpidA, vpidB);
    }
    WriteChannelField(kSDIInputErrorRegisters, channel, kVPIDAReceivedMask, kVPIDAReceivedShift, vpidA != 0);
    WriteChannelField(kSDIInputErrorRegisters, channel, kVPIDBReceivedMask, kVPIDBReceivedShift, vpidB != 0);

    return ZOK_SUCCESS(
        list.GetDeviceTransmitData(transfer.fAncBuffer, transfer.fAncBuffer2, format.progressive, f2StartLine));
}

bool CHXR5CardStreaming::S2110DeviceAncFromBuffers(uint32_t channel, const HXR5Buffer& field1,
                                                   const HXR5Buffer& field2) {
    const char* method = "CHXR5Card::S2110DeviceAncFromBuffers";
    HXR5AutoCirculateTransferMessage transfer;
    transfer.fAncBuffer = field1;
    transfer.fAncBuffer2 = field2;
    // Only the time codes the packets carry count as received.
    transfer.fTransferStatus.fFrameStamp.fInTimecodes.Fill(HXR5RP188::kInvalid);
    if (!S2110DeviceAncFromXferBuffers(channel, transfer)) {
        ZOKDebug::Report(
            ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Error, __FILE__, __LINE__,
            StreamLogPrefix(method) + ": Ch" + std::to_string(channel + 1) + ": S2110DeviceAncFromXferBuffers failed");
        return false;
    }
    HXR5TimeCodeMap timeCodes;
    if (!transfer.fTransferStatus.fFrameStamp.GetInputTimeCodes(timeCodes, static_cast<HXR5Channel>(channel), true)) {
        ZOKDebug::Report(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Error, __FILE__, __LINE__,
                         StreamLogPrefix(method) + ": Ch" + std::to_string(channel + 1) + ": GetInputTimeCodes failed");
        return false;
    }
    for (const auto& [index, timeCode] : timeCodes)
        SetRP188Data(static_cast<HXR5Channel>(channel), timeCode);
    return true;
}
