// ZOKAncillaryData: one packet in an RFC 8331 payload: its packet header word
// and its 10-bit words packed most significant bit first into 32-bit words.
#include <algorithm>
#include <array>
#include <sstream>

#include "hxr5_hex.h"
#include "hxr5_register_list.h"
#include "zok_anc_byte_order.h"
#include "zok_anc_report.h"
#include "zok_ancillary_data.h"
#include "zok_rtp_anc_packet_header.h"

namespace {

// DID, SID, DC, up to 255 data words and the checksum.
constexpr size_t kMaxPacketWords = 3 + kZOKAncMaxDataCount + 1;
using PacketWords = std::array<uint16_t, kMaxPacketWords>;

const char* const kGenerate = "ZOKAncillaryData::GenerateTransmitData:  ";
const char* const kInit = "ZOKAncillaryData::InitWithReceivedData:  ";

std::string Listing(const uint16_t* words, size_t count) {
    std::ostringstream out;
    PrintUWords(out, std::vector<uint16_t>(words, words + count));
    return out.str();
}

}  // namespace

ZOKStatus ZOKAncillaryData::GenerateTransmitData(std::vector<uint32_t>& words) {
    EncodePayload();
    const size_t entry = words.size();
    if (IsRaw()) {
        ZOK_ANC_REPORT(ZOK_DebugUnit_Anc2110Xmit, ZOK_DebugSeverity_Warning,
                       kGenerate + ("Analog/raw packet skipped/ignored: " + Summary(32)));
        return ZOK_STATUS_SUCCESS;
    }
    if (GetDC() > kZOKAncMaxDataCount) {
        ZOK_ANC_REPORT(ZOK_DebugUnit_Anc2110Xmit, ZOK_DebugSeverity_Error,
                       kGenerate + ("Data count exceeds 255: " + Summary(32)));
        return ZOK_STATUS_RANGE;
    }
    PacketWords tenBit;
    size_t n = 0;
    tenBit[n++] = ZOKAncParityTable[fDID];
    tenBit[n++] = ZOKAncParityTable[fSID];
    tenBit[n++] = ZOKAncParityTable[GetDC()];
    for (uint8_t b : fPayload)
        tenBit[n++] = ZOKAncParityTable[b];
    tenBit[n++] = Calculate9BitChecksum();
    ZOK_ANC_REPORT(ZOK_DebugUnit_Anc2110Xmit, ZOK_DebugSeverity_Debug,
                   kGenerate + ("From " + Listing(tenBit.data(), n) + " " + Summary(32)));

    ZOKRTPAncPacketHeader header;
    header.SetFromDataLocation(fLocation);
    try {
        words.reserve(entry + 1 + (10 * n + 31) / 32);
        words.push_back(header.GetULWord());
        uint64_t pending = 0;  // bits not yet written, right-aligned
        uint32_t pendingBits = 0;
        for (size_t i = 0; i < n; ++i) {
            pending = pending << 10 | (tenBit[i] & 0x3FF);
            pendingBits += 10;
            if (pendingBits >= 32) {
                pendingBits -= 32;
                words.push_back(ZOKAncToNetwork(uint32_t(pending >> pendingBits)));
                pending &= (uint64_t(1) << pendingBits) - 1;
            }
        }
        if (pendingBits)
            words.push_back(ZOKAncToNetwork(uint32_t(pending << (32 - pendingBits))));
    } catch (const std::bad_alloc&) {
        words.resize(entry);
        return ZOK_STATUS_MEMORY;
    }
    ZOK_ANC_REPORT(ZOK_DebugUnit_Anc2110Xmit, ZOK_DebugSeverity_Debug,
                   kGenerate + ((entry ? "Appended " : "Generated ") + std::to_string(words.size() - entry) +
                                " 32-bit words from " + Summary(32)));
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryData::InitWithReceivedData(const std::vector<uint32_t>& words, uint16_t& index,
                                                 bool ignoreChecksum) {
    Clear();
    const size_t count = words.size();
    const auto indexError = [&](size_t at) {
        ZOK_ANC_REPORT(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Error,
                       kInit + ("Index error: [" + std::to_string(at) + "] past end of [" + std::to_string(count) +
                                "] element buffer"));
        return ZOK_STATUS_RANGE;
    };
    if (index >= count)
        return indexError(index);
    ZOKRTPAncPacketHeader header;
    if (!header.ReadFromULWordVector(words, index)) {
        ZOK_ANC_REPORT(
            ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Error,
            kInit + ("ZOKRTPAncPacketHeader::ReadFromULWordVector failed at [" + std::to_string(index) + "]"));
        return ZOK_STATUS_FAIL;
    }
    const ZOKAncDataLoc location = header.AsDataLocation();
    const size_t first = size_t(index) + 1;
    if (first >= count)
        return indexError(first);

    ZOKStatus status = SetLocationVideoLink(location.link);
    const char* failed = "SetLocationVideoLink";
    if (ZOK_SUCCESS(status)) {
        status = SetLocationDataStream(location.stream);
        failed = "SetLocationDataStream";
    }
    if (ZOK_SUCCESS(status)) {
        status = SetLocationDataChannel(location.channel);
        failed = "SetLocationDataChannel";
    }
    if (ZOK_SUCCESS(status)) {
        status = SetLocationHorizOffset(location.horizOffset);
        failed = "SetLocationHorizOffset";
    }
    if (ZOK_SUCCESS(status)) {
        status = SetLocationLineNumber(location.lineNumber);
        failed = "SetLocationLineNumber";
    }
    if (ZOK_FAILURE(status)) {
        ZOK_ANC_REPORT(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Error,
                       kInit + (std::string(failed) + " failed, dataLoc: " + location.AsString(true)));
        return status;
    }

    // 10-bit words from bit 0 (bit 31 of words[first]) on; a word cut off by
    // the end of the words is taken with its missing low bits zero.
    const uint64_t availableBits = uint64_t(count - first) * 32;
    PacketWords tenBit;
    size_t taken = 0;
    uint32_t dc = 0;
    while (taken < kMaxPacketWords && uint64_t(taken) * 10 < availableBits && (taken < 3 || taken < dc + 4)) {
        const uint64_t bit = uint64_t(taken) * 10;
        const size_t at = first + size_t(bit / 32);
        const uint64_t window =
            uint64_t(ZOKAncFromNetwork(words[at])) << 32 | (at + 1 < count ? ZOKAncFromNetwork(words[at + 1]) : 0u);
        tenBit[taken] = uint16_t((window >> (54 - bit % 32)) & 0x3FF);
        if (taken == 2)
            dc = tenBit[2] & 0xFF;
        ++taken;
    }
    const bool complete = taken >= 3 && taken == dc + 4;
    // A last word cut off by the end of the words ends the packet there.
    const size_t used = std::min((taken * 10 + 31) / 32, count - first);
    const size_t next = complete ? first + used : count;
    if (taken <= 3) {
        ZOK_ANC_REPORT(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Error,
                       kInit + ("Incomplete/bad packet:" +
                                (taken >= 1 ? " DID=0x" + HXR5Hex(tenBit[0] & 0xFF, 2) : std::string(" NoDID")) +
                                (taken >= 2 ? " SID=0x" + HXR5Hex(tenBit[1] & 0xFF, 2) : std::string(" NoSID")) +
                                (taken >= 3 ? " DC=" + std::to_string(dc) : std::string(" NoDC")) +
                                " NoCS -- only unpacked " + Listing(tenBit.data(), taken)));
        index = uint16_t(next > 0xFFFF ? 0xFFFF : next);
        return ZOK_STATUS_FAIL;
    }
    ZOK_ANC_REPORT(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Debug,
                   kInit + ("Consumed " + std::to_string(used) + " ULWord(s), " + (complete ? "" : "NoCS, ") +
                            "DC=" + std::to_string(dc) + ", unpacked " + Listing(tenBit.data(), taken)));
    if (next > 0xFFFF)
        return indexError(next);
    index = uint16_t(next);
    if (!complete) {
        // Without its checksum word a packet is incomplete too.
        ZOK_ANC_REPORT(
            ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Error,
            kInit + ("Incomplete/bad packet: " + std::to_string(taken) + " U16s, but missing " +
                     std::to_string(dc + 4 - taken) + " word(s), expected DC=" + std::to_string(dc) + " -- DID=0x" +
                     HXR5Hex(tenBit[0] & 0xFF, 2) + " SID=0x" + HXR5Hex(tenBit[1] & 0xFF, 2)));
        return ZOK_STATUS_FAIL;
    }
    fDID = uint8_t(tenBit[0]);
    fSID = uint8_t(tenBit[1]);
    status = AllocDataMemory(dc);
    if (ZOK_FAILURE(status))
        return status;
    for (uint32_t i = 0; i < dc; ++i)
        fPayload[i] = uint8_t(tenBit[3 + i]);
    const uint16_t received = tenBit[taken - 1];
    if (ZOK_FAILURE(SetChecksum(uint8_t(received), true))) {
        const std::string text = kInit + ("SetChecksum=0x" + HXR5Hex(received, 3) + " failed, calculated=0x" +
                                          HXR5Hex(Calculate9BitChecksum(), 3));
        if (!ignoreChecksum) {
            ZOK_ANC_REPORT(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Error, text);
            return ZOK_STATUS_FAIL;
        }
        ZOK_ANC_REPORT(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Warning, text);
    }
    fBufferFormat = ZOKAncBufferFormat_RTP;
    ZOK_ANC_REPORT(ZOK_DebugUnit_Anc2110Rcv, ZOK_DebugSeverity_Debug, kInit + Summary(64));
    return ZOK_STATUS_SUCCESS;
}
