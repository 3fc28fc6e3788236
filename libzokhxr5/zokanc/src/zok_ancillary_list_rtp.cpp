// ZOKAncillaryList: RFC 8331 RTP payloads: reading them, reading a device
// buffer of either form, building the RTP packets of each field and writing
// them with their payload headers.
#include <cstring>
#include <new>
#include <sstream>

#include "hxr5_hex.h"
#include "zok_anc_byte_order.h"
#include "zok_anc_report.h"
#include "zok_ancillary_data_factory.h"
#include "zok_ancillary_list.h"
#include "zok_rtp_anc_payload_header.h"

namespace {

// Turns RTP payloads into list packets and list packets into RTP payloads. On the way in,
// SetFromDeviceAncBuffers empties the list and hands each field's buffer to
// AddFromDeviceAncBuffer, whose look at the first byte picks the GUMP reader or the RTP walk; the
// walk cuts out one RTP packet at a time for AddReceivedAncillaryData to decode. On the way out,
// GetRTPPackets sorts the data into fields without headers, and WriteRTPPackets then puts a header
// before each piece. GetRTPTransmitDataSizes runs the same two steps without a buffer, so that
// measuring and writing share one layout.
constexpr uint8_t kGUMPStart = 0xFF;
constexpr uint32_t kMaxMisses = 4;  // words in a row without a header that end a buffer walk

std::string Prefixed(const char* operation, const std::string& text) {
    return std::string("ZOKAncillaryList::") + operation + ": " + text;
}

// Callers test IsActive before they come here, because the texts, with their word dumps and header
// prints, are costly to build for each packet.
void Report(int32_t unit, int32_t severity, const char* operation, const std::string& text) {
    ZOKDebug::Report(unit, severity, __FILE__, __LINE__, Prefixed(operation, text));
}

std::string HeaderText(const ZOKRTPAncPayloadHeader& header) {
    std::ostringstream out;
    header.Print(out);
    return out.str();
}

// "3 U32s: 80000014 ..." in wire order, "..." after the 33rd word.
std::string WordDump(const std::vector<uint32_t>& words) {
    std::string text = std::to_string(words.size()) + " U32s: ";
    for (size_t i = 0; i < words.size() && i < 33; ++i)
        text += (i ? " " : "") + HXR5Hex(ZOKAncFromNetwork(words[i]), 8);
    if (words.size() > 33)
        text += "...";
    return text;
}

// One line per RTP packet, numbered from 1 with at least three digits ("RTP PKT 001:"), with line
// breaks between the lines but none after the last.
std::string SetDump(const ZOKAncillaryList::RTPPackets& packets) {
    std::string text;
    for (size_t i = 0; i < packets.size(); ++i) {
        char number[32];
        std::snprintf(number, sizeof number, "RTP PKT %03zu:", i + 1);
        text += std::string(i ? "\n" : "") + number + WordDump(packets[i]);
    }
    return text;
}

}  // namespace

// Appends the packets of one RTP packet, header included, to the list. An empty vector, a null
// header and a packet count of 0 are successes that add nothing; an unreadable or invalid header
// and missing words are failures. Packets stored before a failure stay in the list.
ZOKStatus ZOKAncillaryList::AddReceivedAncillaryData(const std::vector<uint32_t>& rtpWords) {
    static const char* const kOp = "AddReceivedAncillaryData";
    const bool active = ZOKDebug::IsActive(ZOK_DebugUnit_ZOKAncList);
    if (rtpWords.empty()) {
        if (active)
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Warning, kOp, "Empty RTP data vector");
        return ZOK_STATUS_SUCCESS;
    }
    if (active)
        Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Debug, kOp, WordDump(rtpWords) + " (BigEndian)");
    ZOKRTPAncPayloadHeader header;
    if (!header.ReadULWordVector(rtpWords)) {
        if (active)
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Error, kOp,
                   "ZOKRTPAncPayloadHeader::ReadULWordVector failed, " + std::to_string(rtpWords.size() * 4) +
                       " header bytes");
        return ZOK_STATUS_FAIL;
    }
    // Tested before IsValid, so that a null header counts as nothing to add and not as a failure.
    if (header.IsNull()) {
        if (active)
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Warning, kOp,
                   "No anc packets added: NULL RTP header: " + HeaderText(header));
        return ZOK_STATUS_SUCCESS;
    }
    if (!header.IsValid()) {
        if (active)
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Warning, kOp,
                   "RTP header invalid: " + HeaderText(header));
        return ZOK_STATUS_FAIL;
    }
    // The payload length is in bytes and leaves out the header, so a length of 40 asks for 10
    // words after it. With 9 the packet is refused, with 12 the extra words are accepted. The
    // subtraction below is unsigned and relies on ReadULWordVector having refused a vector shorter
    // than the header.
    const size_t expected = header.GetPayloadLength() / 4;
    const size_t given = rtpWords.size() - ZOKRTPAncPayloadHeader::kWordCount;
    if (given < expected) {
        if (active)
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Error, kOp,
                   "Expected " + std::to_string(expected) + ", but only given " + std::to_string(given) +
                       " U32s: " + HeaderText(header));
        return ZOK_STATUS_BADBUFFERCOUNT;
    }
    const uint32_t ancCount = header.GetAncPacketCount();
    if (ancCount == 0) {
        if (active)
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Warning, kOp,
                   "No Anc packets to append: " + HeaderText(header));
        return ZOK_STATUS_SUCCESS;
    }
    // Reached only when the header announces packets but a payload of less than one word; a longer
    // payload with no words given has already failed the count test above.
    if (given == 0) {
        if (active)
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Warning, kOp,
                   "No payload data yet non-zero packet count: " + HeaderText(header));
        return ZOK_STATUS_FAIL;
    }
    if (active)
        Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Debug, kOp, HeaderText(header));

    const size_t before = fPackets.size();
    // Starts behind the header. The loop does not move index itself: it counts on
    // InitWithReceivedData to leave it at the start of the next packet, which is also why a failed
    // packet ends the loop.
    uint16_t index = ZOKRTPAncPayloadHeader::kWordCount;
    ZOKStatus status = ZOK_STATUS_SUCCESS;
    // Counts from 1 and lives outside the loop, so that the report after it can name the packet
    // that failed.
    uint32_t k = 1;
    ZOKAncillaryData work;
    for (; k <= ancCount; ++k) {
        status = work.InitWithReceivedData(rtpWords, index, fIgnoreChecksumErrors);
        if (ZOK_FAILURE(status))
            break;
        // work is reused for each packet; what goes into the list is a new object of the class
        // that fits the recognised type.
        ZOKAncillaryData* packet =
            ZOKAncillaryDataFactory::CreateForType(ZOKAncillaryDataFactory::RecognizeType(&work), &work);
        if (!packet) {
            status = ZOK_STATUS_NULL;
            break;
        }
        // RTP packets take their frame ID from the header's time stamp, so all packets of one RTP
        // packet share it.
        packet->SetBufferFormat(ZOKAncBufferFormat_RTP).SetFrameID(header.GetTimeStamp());
        // A packet without data is left out of the list, as in the device form. It was not handed
        // to Store, so it is deleted here.
        if (packet->GetDC() == 0) {
            delete packet;
            continue;
        }
        status = Store(packet);
        if (ZOK_FAILURE(status))
            break;
    }
    if (active) {
        if (ZOK_FAILURE(status))
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Error, kOp,
                   ZOKStatusToString(status) + ": Failed at pkt[" + std::to_string(k) + "] of " +
                       std::to_string(ancCount));
        if (fPackets.size() < ancCount) {
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Warning, kOp,
                   std::to_string(fPackets.size() - before) + " of " + std::to_string(ancCount) +
                       " anc pkt(s) decoded from RTP pkt");
        } else {
            std::ostringstream list;
            Print(list, true);
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Info, kOp,
                   std::to_string(ancCount) + " pkts added from RTP pkt: " + list.str());
        }
    }
    return status;
}

// Walks a buffer that may hold several RTP packets and passes each to the list as a word vector. A
// buffer in which no header is found is a success with nothing added. Otherwise the result is that
// of the last RTP packet read, except when a packet runs past the end of the buffer.
ZOKStatus ZOKAncillaryList::AddFromRTPDeviceBuffer(const HXR5Buffer& buffer, ZOKAncillaryList& list) {
    const bool active = ZOKDebug::IsActive(ZOK_DebugUnit_Anc2110Rcv);
    const uint8_t* base = static_cast<const uint8_t*>(buffer.GetHostPointer());
    const uint32_t size = buffer.IsProvided() ? buffer.GetByteCount() : 0;
    HXR5Buffer view(base, size);
    uint64_t offset = 0;  // in words
    uint32_t packetNumber = 0;
    uint32_t misses = 0;
    ZOKStatus result = ZOK_STATUS_SUCCESS;
    std::vector<uint32_t> words;
    // Each test raises misses and each header sets it back to 0. Without a header the tests see 0,
    // 1, 2 and 3, so four words are tried, and the fifth test sees 4 and ends the walk. This
    // tolerance lets the walk step over the padding word that WriteRTPPackets may leave between
    // packets.
    while (view.IsProvided() && misses++ < kMaxMisses) {
        uint64_t step = 1;
        if (ZOKRTPAncPayloadHeader::BufferHoldsValidHeader(view)) {
            ++packetNumber;
            ZOKRTPAncPayloadHeader header;
            if (!header.ReadFromBuffer(view)) {
                if (active)
                    Report(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Warning, "AddFromDeviceAncBuffer",
                           "On RTP pkt " + std::to_string(packetNumber) +
                               ", RTP hdr ReadFromBuffer failed at: " + view.AsString(40));
                break;
            }
            // Size of the whole RTP packet in words: a payload length of 40 bytes gives 10 words
            // plus those of the header. It is also the step to the next packet.
            const uint32_t count = header.GetPayloadLength() / 4 + ZOKRTPAncPayloadHeader::kWordCount;
            // The header may promise more than the buffer still holds. Then the walk returns at
            // once, and packets added from earlier RTP packets stay in the list.
            if (!view.GetU32s(words, 0, count, false)) {
                if (active)
                    Report(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Error, "AddFromDeviceAncBuffer",
                           "On RTP pkt " + std::to_string(packetNumber) + ", GetU32s(" + std::to_string(count) +
                               ") at: " + view.AsString(40));
                return ZOK_STATUS_BADBUFFERSIZE;
            }
            misses = 0;
            result = list.AddReceivedAncillaryData(words);
            // Unless the list allows several RTP packets per buffer, only the first is read. A
            // buffer written in single-packet mode holds one RTP packet per ancillary packet, so
            // reading it back whole needs that setting.
            if (ZOK_FAILURE(result) || !list.GetAllowMultiRTPReceive())
                break;
            step = count;
        }
        offset += step;
        // The view is cleared at the end of the buffer, which ends the loop. The offset has 64
        // bits, so that neither the product nor a long step can wrap before this test.
        if (offset * 4 >= size)
            view.Set(nullptr, 0);
        else
            view.Set(base + offset * 4, uint32_t(size - offset * 4));
        if (active)
            ZOKDebug::Report(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Debug, __FILE__, __LINE__,
                             "Moved buffer " + buffer.AsString(0) + " forward by " + std::to_string(step) +
                                 " U32s: " + view.AsString(20));
    }
    return result;
}

// Appends one buffer of either form. A GUMP packet starts with 0xFF, and anything else goes to the
// RTP walk, as does a buffer that is not provided; IsProvided has to come first, since the first
// byte is read through the pointer. frameID reaches only the GUMP reader.
ZOKStatus ZOKAncillaryList::AddFromDeviceAncBuffer(const HXR5Buffer& buffer, ZOKAncillaryList& list, uint32_t frameID) {
    const size_t before = list.fPackets.size();
    ZOKStatus result = ZOK_STATUS_SUCCESS;
    if (buffer.IsProvided() && *static_cast<const uint8_t*>(buffer.GetHostPointer()) == kGUMPStart) {
        result = list.AddReceivedAncillaryData(buffer, frameID);
        if (result == ZOK_STATUS_NULL)
            result = ZOK_STATUS_SUCCESS;
    } else {
        result = AddFromRTPDeviceBuffer(buffer, list);
        // A buffer too small for its RTP packet has been reported by the walk, so the summary
        // below is skipped.
        if (result == ZOK_STATUS_BADBUFFERSIZE)
            return result;
    }
    if (ZOKDebug::IsActive(ZOK_DebugUnit_ZOKAncList)) {
        const std::string added = std::to_string(list.fPackets.size() - before) + " pkts added";
        if (ZOK_FAILURE(result))
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Error, "AddFromDeviceAncBuffer",
                   ZOKStatusToString(result) + ": " + added);
        else
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Debug, "AddFromDeviceAncBuffer", "Success:  " + added);
    }
    return result;
}

// Replaces the list with the packets of both fields, F1 first. F2 is read even if F1 failed, so
// its packets are still in the list, but F1's failure is the one returned.
ZOKStatus ZOKAncillaryList::SetFromDeviceAncBuffers(const HXR5Buffer& f1Buffer, const HXR5Buffer& f2Buffer,
                                                    ZOKAncillaryList& list, uint32_t frameID) {
    list.Clear();
    const ZOKStatus r1 = AddFromDeviceAncBuffer(f1Buffer, list, frameID);
    const ZOKStatus r2 = f2Buffer.IsProvided() ? AddFromDeviceAncBuffer(f2Buffer, list, frameID) : ZOK_STATUS_SUCCESS;
    if (ZOK_FAILURE(r1))
        return r1;
    return ZOK_FAILURE(r2) ? r2 : ZOK_STATUS_SUCCESS;
}

// Builds the RTP contents of both fields, without headers. Normally each field becomes one RTP
// packet with all its ancillary packets; in single-packet mode each ancillary packet becomes its
// own. Packets are taken in list order, so when a field is full that order decides which ones are
// left out. Leaving packets out is not a failure: the status stays a success and fRTPLeftOut holds
// their number.
ZOKStatus ZOKAncillaryList::GetRTPPackets(RTPPackets& f1Packets, RTPPackets& f2Packets, RTPPacketCounts& f1Counts,
                                          RTPPacketCounts& f2Counts, bool progressive, uint32_t f2StartLine) {
    static const char* const kOp = "GetRTPPackets";
    f1Packets.clear();
    f2Packets.clear();
    f1Counts.clear();
    f2Counts.clear();
    fRTPLeftOut = 0;
    const bool active = ZOKDebug::IsActive(ZOK_DebugUnit_ZOKAncList);
    const bool activeXmit = ZOKDebug::IsActive(ZOK_DebugUnit_Anc2110Xmit);
    struct Field {
        const char* name;
        RTPPackets& packets;
        RTPPacketCounts& counts;
        // Data not yet handed over: the whole field in normal mode, one ancillary packet in
        // single-packet mode. ancCount runs over the whole field in both modes, so its limit
        // applies to both.
        std::vector<uint32_t> words;
        uint32_t ancCount = 0;
    } fields[2] = {{"F1", f1Packets, f1Counts, {}}, {"F2", f2Packets, f2Counts, {}}};
    try {
        f1Packets.reserve(fPackets.size());
        fields[0].words.reserve(kMaxRTPDataWords);
        if (!progressive) {
            f2Packets.reserve(fPackets.size());
            fields[1].words.reserve(kMaxRTPDataWords);
        }
    } catch (const std::bad_alloc&) {
        return ZOK_STATUS_MEMORY;
    }
    uint32_t skipped = 0, droppedPackets = 0, droppedWords = 0;
    ZOKStatus status = ZOK_STATUS_SUCCESS;
    const std::string total = std::to_string(fPackets.size());
    for (size_t i = 0; i < fPackets.size(); ++i) {
        ZOKAncillaryData* p = fPackets[i];
        const std::string number = std::to_string(i + 1);
        if (!p)
            return ZOK_STATUS_NULL;
        // Raw and analog packets are not carried in RTP. They are passed over and not counted in
        // fRTPLeftOut.
        if (!p->IsDigital()) {
            if (active)
                Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Debug, kOp,
                       "Skipped Pkt " + number + " of " + total + " -- Analog/Raw");
            continue;
        }
        Field& field = fields[IsField2Packet(*p, progressive, f2StartLine) ? 1 : 0];
        // Once a field has reached its limit, its later packets are skipped too, but the loop goes
        // on because the other field may still have room.
        if (field.ancCount >= kMaxRTPPacketsPerField) {
            ++skipped;
            if (active)
                Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Debug, kOp,
                       "Skipped pkt " + number + " of " + total + ", " + field.name +
                           " RTP pkt count overflow: " + p->Summary(16));
            continue;
        }
        // GenerateTransmitData appends to the field's words, and the length is known only
        // afterwards. The mark allows it to be undone: with 100 words before and 20 added past the
        // limit, the vector goes back to 100. A later, shorter packet can then still fit.
        const size_t mark = field.words.size();
        status = p->GenerateTransmitData(field.words);
        if (ZOK_FAILURE(status)) {
            if (active)
                Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Error, kOp,
                       ZOKStatusToString(status) + ": Pkt " + number + " of " + total +
                           " failed in GenerateTransmitData: " + ZOKStatusToString(status));
            // In normal mode a failure here leaves both outputs empty, since they are filled only
            // after the loop; in single-packet mode the RTP packets made so far remain.
            break;
        }
        if (field.words.size() > kMaxRTPDataWords) {
            ++droppedPackets;
            droppedWords += uint32_t(field.words.size() - mark);
            field.words.resize(mark);
            if (active)
                Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Debug, kOp,
                       "Skipped pkt " + number + " of " + total + ": " + field.name +
                           " RTP pkt length overflow: " + p->Summary(16));
            continue;
        }
        ++field.ancCount;
        if (fSinglePacketRTPMode) {
            // Pushed as a copy, so that clearing words afterwards leaves it ready for the next
            // ancillary packet.
            field.packets.push_back(field.words);
            field.counts.push_back(1);
            if (activeXmit)
                ZOKDebug::Report(ZOK_DebugUnit_Anc2110Xmit, ZOK_DebugSeverity_Debug, __FILE__, __LINE__,
                                 Prefixed(kOp, std::string(field.name) + " pkt " + std::to_string(field.ancCount) +
                                                   ": " + WordDump(field.words) + " (BigEndian)"));
            field.words.clear();
        }
    }
    // Both fields get an entry here, even one without packets: it becomes a header with a count of
    // 0 and no data. In single-packet mode an empty field has no entry at all. The cast to uint8_t
    // needs kMaxRTPPacketsPerField to be at most 255.
    if (ZOK_SUCCESS(status) && !fSinglePacketRTPMode) {
        for (Field& field : fields) {
            field.packets.push_back(std::move(field.words));
            field.counts.push_back(uint8_t(field.ancCount));
        }
    }
    fRTPLeftOut = skipped + droppedPackets;
    if (ZOKDebug::IsActive(ZOK_DebugUnit_ZOKAncList)) {
        if (droppedWords)
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Warning, kOp,
                   skipped ? "Overflow: " + std::to_string(skipped) + " pkts skipped, " + std::to_string(droppedWords) +
                                 " U32s dropped"
                           : "Data overflow: " + std::to_string(droppedWords) + " U32s dropped");
        else if (skipped)
            Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Warning, kOp,
                   "Packet overflow: " + std::to_string(skipped) + " pkts skipped");
    }
    if (activeXmit)
        ZOKDebug::Report(
            ZOK_DebugUnit_Anc2110Xmit, ZOK_DebugSeverity_Debug, __FILE__, __LINE__,
            Prefixed(kOp, "F1 (Content Only): " + SetDump(f1Packets) + "\nF2 (Content Only): " + SetDump(f2Packets)));
    return status;
}

// Lays out the RTP packets of one field, each as header then data, where counts[k] is the number
// of ancillary packets in packets[k]. Without a provided buffer nothing is written and only the
// size is worked out. On failure bytesWritten stays 0, though earlier packets may already be in
// the buffer.
ZOKStatus ZOKAncillaryList::WriteRTPPackets(HXR5Buffer& buffer, uint32_t& bytesWritten, const RTPPackets& packets,
                                            const RTPPacketCounts& counts, bool isField2, bool progressive) {
    static const char* const kOp = "WriteRTPPackets";
    const bool active = ZOKDebug::IsActive(ZOK_DebugUnit_ZOKAncList);
    bytesWritten = 0;
    if (packets.size() != counts.size()) {
        if (active)
            Report(
                ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Error, kOp,
                std::to_string(packets.size()) + " RTP pkt(s) != " + std::to_string(counts.size()) + " anc count(s)");
        return ZOK_STATUS_BAD_PARAM;
    }
    const bool provided = buffer.IsProvided();
    uint64_t offset = 0;  // in words
    std::vector<uint32_t> headerWords;
    for (size_t k = 0; k < packets.size(); ++k) {
        const std::vector<uint32_t>& data = packets[k];
        if (data.size() > kMaxRTPDataWords) {
            // Its length would not fit the header's 16 bits.
            if (active)
                Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Error, kOp,
                       "RTP pkt " + std::to_string(k + 1) + " holds " + std::to_string(data.size()) +
                           " U32s, more than " + std::to_string(kMaxRTPDataWords));
            return ZOK_STATUS_BAD_PARAM;
        }
        const uint32_t bytes = uint32_t(data.size() * 4);
        ZOKRTPAncPayloadHeader header;
        // Progressive takes precedence: isField2 matters only for interlaced video.
        header.SetFieldSignal(progressive ? ZOKRTPAncPayloadHeader::kFieldProgressive
                              : isField2  ? ZOKRTPAncPayloadHeader::kField2
                                          : ZOKRTPAncPayloadHeader::kField1);
        // Only the last RTP packet of the field carries the marker, which tells a receiver that
        // the field is complete.
        header.SetMarkerBit(k + 1 == packets.size());
        header.SetAncPacketCount(counts[k]);
        header.SetPayloadLength(uint16_t(bytes & 0xFFFC));
        // Holds the size of this RTP packet in bytes, header included, modulo 65536, and not a
        // running number.
        header.SetSequenceNumber((ZOKRTPAncPayloadHeader::kByteCount + bytes) % 65536);
        header.WriteToULWordVector(headerWords, true);
        // The offset is compared with UINT32_MAX before the cast, since a cut-off value would
        // write over the start of the buffer.
        if (provided && (offset > UINT32_MAX || !buffer.PutU32s(headerWords, uint32_t(offset), false))) {
            if (active)
                Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Error, kOp,
                       "RTP hdr WriteBuffer failed for buffer " + buffer.AsString(0) +
                           " at u32offset=" + std::to_string(offset));
            return ZOK_STATUS_FAIL;
        }
        offset += ZOKRTPAncPayloadHeader::kWordCount;
        if (provided && !data.empty() && (offset > UINT32_MAX || !buffer.PutU32s(data, uint32_t(offset), false))) {
            if (active)
                Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Error, kOp,
                       "PutU32s failed writing " + std::to_string(data.size()) + " U32s in buffer " +
                           buffer.AsString(0) + " at u32offset=" + std::to_string(offset));
            return ZOK_STATUS_FAIL;
        }
        if (provided && active)
            Report(
                ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Debug, kOp,
                "u32offset=0x" + HXR5Hex(offset - ZOKRTPAncPayloadHeader::kWordCount, 8) + ": " + HeaderText(header));
        offset += data.size();
        // Each RTP packet starts at an even word, that is, on a multiple of 8 bytes. If the data
        // ends at word 17, the next header goes to word 18. The padding after the last packet
        // counts as well, so a lone packet of 17 words is reported as 72 bytes.
        if (offset & 1)
            ++offset;
    }
    bytesWritten = uint32_t(std::min<uint64_t>(offset * 4, UINT32_MAX));
    if (provided && active)
        Report(ZOK_DebugUnit_ZOKAncList, ZOK_DebugSeverity_Debug, kOp,
               std::to_string(packets.size()) + " RTP pkt(s), " + std::to_string(offset) + " U32s (" +
                   std::to_string(bytesWritten) + " bytes) written for" + (isField2 ? " F2" : " F1") +
                   (progressive ? " Prg" : " Int"));
    return ZOK_STATUS_SUCCESS;
}

// Fills both field buffers with RTP packets, after sorting the list by location. For progressive
// video F2 is zeroed and otherwise left alone. If writing F1 fails, F2 is not written.
ZOKStatus ZOKAncillaryList::GetRTPTransmitData(HXR5Buffer& f1Buffer, HXR5Buffer& f2Buffer, bool progressive,
                                               uint32_t f2StartLine) {
    // Clearing comes first so that no header of an earlier frame is left behind the new packets
    // for a later walk to find. Only whole multiples of 8 bytes are cleared: 1000 of 1001.
    for (HXR5Buffer* b : {&f1Buffer, &f2Buffer}) {
        if (b->IsProvided())
            std::memset(b->GetHostPointer(), 0, b->GetByteCount() & ~7u);
    }
    SortListByLocation();
    RTPPackets f1, f2;
    RTPPacketCounts c1, c2;
    ZOKStatus status = GetRTPPackets(f1, f2, c1, c2, progressive, f2StartLine);
    if (ZOK_FAILURE(status))
        return status;
    uint32_t written = 0;
    status = WriteRTPPackets(f1Buffer, written, f1, c1, false, progressive);
    if (ZOK_FAILURE(status) || progressive)
        return status;
    return WriteRTPPackets(f2Buffer, written, f2, c2, true, progressive);
}

ZOKStatus ZOKAncillaryList::GetRTPTransmitData(std::vector<uint32_t>& /*f1Words*/, std::vector<uint32_t>& /*f2Words*/,
                                               bool /*progressive*/, uint32_t /*f2StartLine*/) {
    return ZOK_STATUS_UNSUPPORTED;
}

// Gives the bytes GetRTPTransmitData needs for the list in its present order, headers and padding
// included. An interlaced field without packets still needs room for its header in normal mode.
// For progressive video f2ByteCount stays 0. The list's packets are really built, so fRTPLeftOut
// is set here too.
ZOKStatus ZOKAncillaryList::GetRTPTransmitDataSizes(uint32_t& f1ByteCount, uint32_t& f2ByteCount, bool progressive,
                                                    uint32_t f2StartLine) {
    f1ByteCount = f2ByteCount = 0;
    RTPPackets f1, f2;
    RTPPacketCounts c1, c2;
    ZOKStatus status = GetRTPPackets(f1, f2, c1, c2, progressive, f2StartLine);
    if (ZOK_FAILURE(status))
        return status;
    // A buffer that is not provided makes WriteRTPPackets add up the layout without writing.
    HXR5Buffer none;
    status = WriteRTPPackets(none, f1ByteCount, f1, c1, false, progressive);
    if (ZOK_FAILURE(status) || progressive)
        return status;
    return WriteRTPPackets(none, f2ByteCount, f2, c2, true, progressive);
}
