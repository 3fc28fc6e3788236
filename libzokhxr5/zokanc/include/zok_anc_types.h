// The small types every part of the ancillary-data library shares: where a
// packet sits (link, data stream, data channel, line and horizontal offset
// codes), how it is coded, where it came from or goes, its packet class, and
// the 10-bit parity words of SMPTE ST 291. Constant data and pure functions;
// the texts are built once, on first use, and may be read from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>

enum ZOKAncDataLink : uint32_t {
    ZOKAncDataLink_A = 0,
    ZOKAncDataLink_B = 1,
    ZOKAncDataLink_Unknown = 2,
};

enum ZOKAncDataStream : uint32_t {
    ZOKAncDataStream_1 = 0,
    ZOKAncDataStream_2 = 1,
    ZOKAncDataStream_3 = 2,
    ZOKAncDataStream_4 = 3,
    ZOKAncDataStream_Unknown = 4,
};

enum ZOKAncDataChannel : uint32_t {
    ZOKAncDataChannel_C = 0,  // chroma (colour difference)
    ZOKAncDataChannel_Y = 1,  // luma
    ZOKAncDataChannel_Unknown = 2,
};

// Digital: an ST 291 packet (DID, SID, data count, checksum). Raw: the sampled
// 8-bit luma of an analog line (line-21 captions, VITC).
enum ZOKAncDataCoding : uint32_t {
    ZOKAncDataCoding_Digital = 0,
    ZOKAncDataCoding_Raw = 1,
    ZOKAncDataCoding_Unknown = 2,
};

// Where a packet came from or goes: a VANC row of a frame buffer, the card's
// SDI extractor/inserter buffer, an RTP stream or an HDMI auxiliary buffer.
enum ZOKAncBufferFormat : uint32_t {
    ZOKAncBufferFormat_Unknown = 0,
    ZOKAncBufferFormat_FBVANC = 1,
    ZOKAncBufferFormat_SDI = 2,
    ZOKAncBufferFormat_RTP = 3,
    ZOKAncBufferFormat_HDMI = 4,
};

// Which blanking space a horizontal offset names.
enum ZOKAncDataSpace : uint32_t {
    ZOKAncDataSpace_VANC = 0,
    ZOKAncDataSpace_HANC = 1,
    ZOKAncDataSpace_Unknown = 2,
};

// The packet class (ZOKAncillaryDataFactory::CreateForType). Values 1, 7, 8,
// 11, 12 and 13 exist in the numbering but have no class in this library.
enum ZOKAncDataType : uint32_t {
    ZOKAncDataType_Unknown = 0,
    ZOKAncDataType_Timecode_ATC = 2,
    ZOKAncDataType_Timecode_VITC = 3,
    ZOKAncDataType_Cea708 = 4,
    ZOKAncDataType_Cea608_Vanc = 5,
    ZOKAncDataType_Cea608_Line21 = 6,
    ZOKAncDataType_FrameStatusInfo524D = 9,
    ZOKAncDataType_FrameStatusInfo5251 = 10,
    ZOKAncDataType_HDMI_Aux = 14,
    ZOKAncDataType_Last = 14,
};

// Special horizontal offsets (compared on 12 bits) and line numbers.
constexpr uint16_t kZOKAncHOffsetUnknown = 0;
constexpr uint16_t kZOKAncHOffsetOverflow = 4092;
constexpr uint16_t kZOKAncHOffsetAnyVanc = 4093;
constexpr uint16_t kZOKAncHOffsetAnyHanc = 4094;
constexpr uint16_t kZOKAncHOffsetUnspecified = 4095;
constexpr uint16_t kZOKAncLineUnknown = 0;
constexpr uint16_t kZOKAncLineOverflow = 2045;
constexpr uint16_t kZOKAncLineAnyVanc = 2046;
constexpr uint16_t kZOKAncLineUnspecified = 2047;

// A digital packet carries at most this many user data words.
constexpr uint32_t kZOKAncMaxDataCount = 255;

// The enumerator name, or with compact the short text ("A", "DS1", "Dig").
// Out of range: "?" for a link, the empty string for the others.
const std::string& ZOKAncDataLinkToString(ZOKAncDataLink value, bool compact = true);
const std::string& ZOKAncDataStreamToString(ZOKAncDataStream value, bool compact = true);
const std::string& ZOKAncDataChannelToString(ZOKAncDataChannel value, bool compact = true);
const std::string& ZOKAncDataCodingToString(ZOKAncDataCoding value, bool compact = true);
const std::string& ZOKAncBufferFormatToString(ZOKAncBufferFormat value, bool compact = true);

// The ST 291 word of an 8-bit value: bit 8 even parity over bits 0-7, bit 9
// its inverse (0x00 -> 0x200, 0x01 -> 0x101).
extern const std::array<uint16_t, 256> ZOKAncParityTable;

// The HDMI auxiliary packet types (HB0) the library reads: 0x01-0x0A and the
// InfoFrames 0x80-0x85.
const std::set<uint8_t>& ZOKAncRecognizedAuxTypes();
inline bool ZOKAncIsInfoFrameType(uint8_t hb0) { return (hb0 & 0x80) != 0; }
