// ZOKAncillaryList: the ancillary packets of one video frame, in order, owned
// by the list. Filled from the card's device ancillary buffers (GUMP form),
// HDMI auxiliary buffers, RFC 8331 RTP payloads or the VANC rows of a frame
// buffer, and turned back into those forms; each packet read becomes an
// object of its packet class (ZOKAncillaryDataFactory). A list is used by one
// thread at a time; the process-wide analog line-type registry behind
// AnalogTypeForLine is locked and may be used from any thread.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "hxr5_buffer.h"
#include "hxr5_raster_descriptor.h"
#include "zok_ancillary_data.h"

class ZOKAncillaryList {
public:
    // RTP packets of one field: packet data words (wire order, no payload
    // header), and the number of ancillary packets in each.
    using RTPPackets = std::vector<std::vector<uint32_t>>;
    using RTPPacketCounts = std::vector<uint8_t>;

    static constexpr uint32_t kMaxRTPPacketsPerField = 255;
    static constexpr uint32_t kMaxRTPDataWords = 16383;  // so that the 16-bit payload length holds them

    // Empty, multi-RTP receive on, single-packet RTP mode and ignore-checksum
    // off; lines 20-22 and 283-285 are (again) registered as line-21 captions.
    ZOKAncillaryList();
    ZOKAncillaryList(const ZOKAncillaryList& other);
    ZOKAncillaryList& operator=(const ZOKAncillaryList& other);
    virtual ~ZOKAncillaryList();

    // Moves the other list's packets and flags here (this list's packets are
    // deleted); the other list is left empty with default flags.
    virtual ZOKAncillaryList& TakeFrom(ZOKAncillaryList& other);
    // Clones of the other list's packets, and its flags.
    virtual ZOKAncillaryList& CopyFrom(const ZOKAncillaryList& other);

    virtual uint32_t PacketCount() const { return uint32_t(fPackets.size()); }
    virtual bool IsEmpty() const { return fPackets.empty(); }
    // Owned by the list; valid until the packet leaves it. Null past the end.
    virtual ZOKAncillaryData* PacketAt(uint32_t index) const;
    virtual uint32_t CountPacketsOfType(ZOKAncDataType type) const;
    virtual ZOKAncillaryData* NthPacketOfType(ZOKAncDataType type, uint32_t n) const;
    // 0xFF in either byte matches any value.
    virtual uint32_t CountPacketsWithID(uint8_t did, uint8_t sid) const;
    virtual ZOKAncillaryData* NthPacketWithID(uint8_t did, uint8_t sid, uint32_t n) const;
    // DID x 256 + SID of every packet, ascending.
    virtual std::set<uint16_t> PacketIDSet() const;

    // Deletes every packet.
    virtual ZOKStatus Clear();
    // Appends a clone (of the packet's own class); the caller keeps its packet.
    virtual ZOKStatus AddAncillaryData(const ZOKAncillaryData& packet);
    virtual ZOKStatus AddAncillaryData(const ZOKAncillaryData* packet);
    // Clones of the other list's packets; BAD_PARAM for the list itself.
    virtual ZOKStatus AppendList(const ZOKAncillaryList& other);
    // Takes that very packet out of the list and hands it to the caller; NOT_FOUND when absent.
    virtual ZOKStatus RemoveAncillaryData(ZOKAncillaryData* packet);
    // Takes it out and deletes it.
    virtual ZOKStatus DeleteAncillaryData(ZOKAncillaryData* packet);

    virtual ZOKStatus SortListByDID();
    virtual ZOKStatus SortListBySID();
    // By line, then any VANC before any HANC before explicit offsets (in
    // offset order), then channel, stream and link.
    virtual ZOKStatus SortListByLocation();

    // Success when both lists hold equal packets in the same order.
    virtual ZOKStatus Compare(const ZOKAncillaryList& other, bool ignoreLocation = false,
                              bool ignoreChecksum = false) const;
    // True when equal; otherwise one text per difference.
    virtual bool CompareWithInfo(std::vector<std::string>& differences, const ZOKAncillaryList& other,
                                 bool ignoreLocation = false, bool ignoreChecksum = false) const;
    // Empty when equal, else a text about the first difference.
    virtual std::string CompareWithInfoText(const ZOKAncillaryList& other, bool ignoreLocation = false,
                                            bool ignoreChecksum = false) const;

    // Device ancillary buffers (GUMP packets back to back, zero after the
    // last). A packet goes to F2 when the output is interlaced and its line is
    // at least f2StartLine; every other packet to F1. The sizes are those that
    // GetDeviceTransmitData writes, each packet's payload encoded as it will be.
    virtual ZOKStatus GetTransmitDataSizes(bool progressive, uint32_t f2StartLine, uint32_t& f1ByteCount,
                                           uint32_t& f2ByteCount) const;
    // Zero-fills the buffers, sorts the list by location and writes each
    // packet into its field's buffer; a buffer without memory is skipped.
    virtual ZOKStatus GetDeviceTransmitData(HXR5Buffer& f1Buffer, HXR5Buffer& f2Buffer, bool progressive,
                                            uint32_t f2StartLine);
    virtual ZOKStatus GetDeviceTransmitData(bool progressive, uint32_t f2StartLine, uint8_t* f1Data,
                                            uint32_t f1ByteCount, uint8_t* f2Data, uint32_t f2ByteCount);
    // Appends the packets of one device ancillary buffer, stamped with the
    // frame ID; raw lines stored in pieces are joined, and then the whole list
    // is sorted by location. Packets with no data are left out. The first
    // failure is returned; the walk goes on after a packet it cannot keep.
    virtual ZOKStatus AddReceivedAncillaryData(const HXR5Buffer& buffer, uint32_t frameID = 0);
    virtual ZOKStatus AddReceivedAncillaryData(const uint8_t* data, uint32_t byteCount, uint32_t frameID = 0);
    // Appends the 32-byte packets of an HDMI auxiliary buffer.
    virtual ZOKStatus AddReceivedAuxiliaryData(const HXR5Buffer& buffer, uint32_t frameID = 0);

    // RTP (RFC 8331). Appends the packets of one RTP packet: 5 payload
    // header words and the packet data, in wire order.
    virtual ZOKStatus AddReceivedAncillaryData(const std::vector<uint32_t>& rtpWords);
    // The list's digital packets grouped into RTP packets per field, in list
    // order; raw packets are never sent. Packets past 255 per field, or past
    // 16,383 data words in one RTP packet, are left out: they are counted in
    // GetRTPLeftOutCount and reported as warnings.
    virtual ZOKStatus GetRTPPackets(RTPPackets& f1Packets, RTPPackets& f2Packets, RTPPacketCounts& f1Counts,
                                    RTPPacketCounts& f2Counts, bool progressive, uint32_t f2StartLine);
    // Zero-fills the buffers, sorts the list and writes the RTP packets, headers included.
    virtual ZOKStatus GetRTPTransmitData(HXR5Buffer& f1Buffer, HXR5Buffer& f2Buffer, bool progressive,
                                         uint32_t f2StartLine);
    // Not supported: UNSUPPORTED, nothing examined.
    virtual ZOKStatus GetRTPTransmitData(std::vector<uint32_t>& f1Words, std::vector<uint32_t>& f2Words,
                                         bool progressive, uint32_t f2StartLine);
    // Bytes GetRTPTransmitData writes, headers and alignment included.
    virtual ZOKStatus GetRTPTransmitDataSizes(uint32_t& f1ByteCount, uint32_t& f2ByteCount, bool progressive,
                                              uint32_t f2StartLine);
    // Packets the last RTP build left out (more than 255 for a field, or too many words).
    virtual uint32_t GetRTPLeftOutCount() const { return fRTPLeftOut; }

    // VANC rows. Appends the one packet the words of a line begin with (they
    // must start with the flag 0x000 0x3FF 0x3FF).
    virtual ZOKStatus AddVANCData(const std::vector<uint16_t>& words, const ZOKAncDataLoc& location,
                                  uint32_t frameID = 0);
    // Writes the list's VANC packets into the VANC rows of a frame buffer
    // (10-bit or 8-bit YCbCr); a packet that does not fit its row fails.
    virtual ZOKStatus GetVANCTransmitData(HXR5Buffer& frameBuffer, const HXR5RasterDescriptor& raster);

    virtual bool GetAllowMultiRTPReceive() const { return fAllowMultiRTPReceive; }
    virtual void SetAllowMultiRTPReceive(bool allow) { fAllowMultiRTPReceive = allow; }
    virtual bool GetSinglePacketRTPMode() const { return fSinglePacketRTPMode; }
    virtual void SetSinglePacketRTPMode(bool single) { fSinglePacketRTPMode = single; }
    virtual bool GetIgnoreChecksumErrors() const { return fIgnoreChecksumErrors; }
    virtual void SetIgnoreChecksumErrors(bool ignore) { fIgnoreChecksumErrors = ignore; }

    // DecodePayload on every packet; the status of the last that failed.
    virtual ZOKStatus DecodeAllPayloads();
    // "<n> pkts:" and one line per packet ("Pkt001: <summary>").
    virtual std::ostream& Print(std::ostream& out, bool detailed = false) const;
    // The type registered for the packet's line; 0 when none.
    virtual ZOKAncDataType AnalogTypeForLine(const ZOKAncillaryData* packet) const;

    // A device buffer in either form: GUMP packets (first byte 0xFF) or RTP
    // packets one after another on 8-byte boundaries.
    static ZOKStatus AddFromDeviceAncBuffer(const HXR5Buffer& buffer, ZOKAncillaryList& list, uint32_t frameID = 0);
    // The list emptied, then F1's packets and F2's.
    static ZOKStatus SetFromDeviceAncBuffers(const HXR5Buffer& f1Buffer, const HXR5Buffer& f2Buffer,
                                             ZOKAncillaryList& list, uint32_t frameID = 0);
    // The RTP packets of one field with their payload headers; without a
    // buffer only bytesWritten is computed.
    static ZOKStatus WriteRTPPackets(HXR5Buffer& buffer, uint32_t& bytesWritten, const RTPPackets& packets,
                                     const RTPPacketCounts& counts, bool isField2, bool progressive);
    // The packet class of raw lines on a line; type 0 removes the entry,
    // above 14 is BAD_PARAM (and also leaves the line without one).
    static ZOKStatus RegisterAnalogLineType(uint16_t line, ZOKAncDataType type);

    // The location sort key of a packet.
    static uint64_t LocationKey(const ZOKAncillaryData& packet);

private:
    // Stores a packet the list now owns (deleted on failure); NOT_FOUND never.
    ZOKStatus Store(ZOKAncillaryData* packet);
    // Whether a packet belongs to F2 of the output.
    static bool IsField2Packet(const ZOKAncillaryData& packet, bool progressive, uint32_t f2StartLine);
    // The RTP walk of a device buffer.
    static ZOKStatus AddFromRTPDeviceBuffer(const HXR5Buffer& buffer, ZOKAncillaryList& list);

    std::vector<ZOKAncillaryData*> fPackets;  // owned
    bool fAllowMultiRTPReceive;
    bool fSinglePacketRTPMode;
    bool fIgnoreChecksumErrors;
    uint32_t fRTPLeftOut;  // packets the last RTP build left out
};

std::ostream& operator<<(std::ostream& out, const ZOKAncillaryList& list);
