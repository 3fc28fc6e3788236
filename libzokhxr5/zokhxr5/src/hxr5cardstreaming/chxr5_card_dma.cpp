// CHXR5CardStreaming: DMA between host memory and the card's frame memory outside
// AutoCirculate (frames, byte ranges, pitched segments, 256 KiB blocks, audio
// buffers, the anc regions at the end of a frame), peer-to-peer between
// cards, and page locks of host buffers through the 'bflk' message. Only the
// frame numbers, offsets and byte counts are computed here; the driver moves
// the bytes. Offsets computed here are 64-bit and checked against the card's
// frame memory before anything is sent.
#include <algorithm>
#include <cstring>

#include "chxr5_card_streaming.h"
#include "hxr5_buffer_lock_message.h"
#include "hxr5_hex.h"
#include "zok_debug.h"
#include "zok_string.h"

namespace {

constexpr uint32_t kEngine = 7;              // every transfer but peer-to-peer
constexpr uint64_t kBlockBytes = 0x40000;    // DMAWriteFrameBlock's 256 KiB blocks
constexpr uint64_t kMaxOffset = 0xFFFFFFFF;  // the driver's byte offset is 32 bits
constexpr uint32_t kQuadFactor = 4;
constexpr uint32_t kS2110EmptyFieldBytes = 2048;  // what an empty field's RTP form gets on an ST 2110 card

using Bflk = HXR5BufferLockMessage;

void ReportRefusal(const void* card, int32_t line, const char* method, const std::string& text) {
    std::string address = HXR5Hex(reinterpret_cast<uintptr_t>(card), 16);
    ZOKDebug::Report(ZOK_DebugUnit_App_DMA, ZOK_DebugSeverity_Error, "hxr5dma", line,
                     "0x" + ZOKString::Lower(address) + "::CHXR5Card::" + method + ": " + text);
}

uint64_t Address(const void* host) { return reinterpret_cast<uint64_t>(host); }

// The channel's frame size in bytes: its frame-size code's bytes, times 4 in
// quad or 2SI mode and times 4 again in quad-quad mode; false for a channel
// above 7 or when the code cannot be read.
bool ChannelFrameSize(CHXR5CardStreaming& card, HXR5Channel channel, uint64_t& size) {
    size = 0;
    HXR5FrameSize code = HXR5_FRAMESIZE_2MB;
    if (card.IsInvalidChannel(channel) || !card.GetFrameSize(channel, code))
        return false;
    size = HXR5FrameSizeToByteCount(code);
    bool on = false;
    if (card.GetQuadOr2SIMode(on, channel) && on)
        size *= kQuadFactor;
    on = false;
    if (card.GetQuadQuadFrameEnable(on, channel) && on)
        size *= kQuadFactor;
    return size != 0;
}

// The offset, from the start of frame memory, of `within` bytes into frame
// `frame` of `frameSize` bytes, for a transfer of byteCount bytes sent as
// frame 0: refused (reported) when it passes the card's frame memory or a
// 32-bit offset, so that it never wraps into another frame.
bool FrameMemoryOffset(CHXR5CardStreaming& card, const char* method, uint32_t frame, uint64_t frameSize,
                       uint64_t within, uint32_t byteCount, uint32_t& offset) {
    offset = 0;
    // frame < 2^32 and frameSize <= 2^32: the sum stays far below 2^64.
    const uint64_t start = uint64_t(frame) * frameSize + within;
    const uint64_t memory = card.GetNumSupported(kSizeFrameMemory);
    const bool inMemory = memory == 0 || (start <= memory && byteCount <= memory - start);
    if (start > kMaxOffset || !inMemory) {
        ReportRefusal(&card, __LINE__, method,
                      "frm=" + std::to_string(frame) + " off=0x" + HXR5Hex(start, 9) + " len=0x" +
                          HXR5Hex(byteCount, 8) + " passes the frame memory of 0x" + HXR5Hex(memory, 9) + " bytes");
        return false;
    }
    offset = static_cast<uint32_t>(start);
    return true;
}

// Frame n of the channel, sent as frame 0 at n x the channel's frame size.
bool ChannelFrameDma(CHXR5CardStreaming& card, const char* method, bool isRead, uint32_t frame, uint64_t host,
                     uint32_t byteCount, HXR5Channel channel) {
    uint64_t size = 0;
    uint32_t offset = 0;
    if (!ChannelFrameSize(card, channel, size) || !FrameMemoryOffset(card, method, frame, size, 0, byteCount, offset))
        return false;
    return card.DmaTransfer(kEngine, isRead, 0, host, offset, byteCount, true);
}

}  // namespace

bool CHXR5CardStreaming::DMARead(uint32_t frame, void* host, uint32_t offset, uint32_t byteCount) {
    return DmaTransfer(kEngine, true, frame, Address(host), offset, byteCount, true);
}

bool CHXR5CardStreaming::DMAWrite(uint32_t frame, const void* host, uint32_t offset, uint32_t byteCount) {
    return DmaTransfer(kEngine, false, frame, Address(host), offset, byteCount, true);
}

bool CHXR5CardStreaming::DMAReadFrame(uint32_t frame, void* host, uint32_t byteCount) {
    return DmaTransfer(kEngine, true, frame, Address(host), 0, byteCount, true);
}

bool CHXR5CardStreaming::DMAWriteFrame(uint32_t frame, const void* host, uint32_t byteCount) {
    return DmaTransfer(kEngine, false, frame, Address(host), 0, byteCount, true);
}

bool CHXR5CardStreaming::DMAReadFrame(uint32_t frame, void* host, uint32_t byteCount, HXR5Channel channel) {
    if (IsInvalidChannel(channel))
        return DMAReadFrame(frame, host, byteCount);
    return ChannelFrameDma(*this, "DMAReadFrame", true, frame, Address(host), byteCount, channel);
}

bool CHXR5CardStreaming::DMAWriteFrame(uint32_t frame, const void* host, uint32_t byteCount, HXR5Channel channel) {
    if (IsInvalidChannel(channel))
        return DMAWriteFrame(frame, host, byteCount);
    return ChannelFrameDma(*this, "DMAWriteFrame", false, frame, Address(host), byteCount, channel);
}

bool CHXR5CardStreaming::DMAReadSegments(uint32_t frame, void* host, uint32_t offset, uint32_t byteCount,
                                         uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch) {
    return DmaTransfer(kEngine, true, frame, Address(host), offset, byteCount, segmentCount, hostPitch, cardPitch,
                       true);
}

bool CHXR5CardStreaming::DMAWriteSegments(uint32_t frame, const void* host, uint32_t offset, uint32_t byteCount,
                                          uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch) {
    return DmaTransfer(kEngine, false, frame, Address(host), offset, byteCount, segmentCount, hostPitch, cardPitch,
                       true);
}

bool CHXR5CardStreaming::DMAWriteFrameBlock(uint32_t frame, const void* host, uint32_t block, uint32_t byteCount) {
    if (!host)
        return false;
    uint64_t size = 0;
    if (!ChannelFrameSize(*this, HXR5_CHANNEL1, size))
        return false;
    const uint64_t within = uint64_t(block) * kBlockBytes;
    if (within > size || byteCount > size - within) {
        ReportRefusal(this, __LINE__, "DMAWriteFrameBlock",
                      "block " + std::to_string(block) + " len=0x" + HXR5Hex(byteCount, 8) +
                          " passes the end of a frame of 0x" + HXR5Hex(size, 8) + " bytes");
        return false;
    }
    uint32_t offset = 0;
    if (!FrameMemoryOffset(*this, "DMAWriteFrameBlock", frame, size, within, byteCount, offset))
        return false;
    return DmaTransfer(kEngine, false, 0, Address(host), offset, byteCount, true);
}

bool CHXR5CardStreaming::DMAReadAudio(HXR5AudioSystem system, void* host, uint32_t offset, uint32_t byteCount) {
    uint32_t address = 0;
    if (!host || byteCount == 0 || !GetAudioMemoryOffset(offset, address, system, false))
        return false;
    return DmaTransfer(kEngine, true, 0, Address(host), address, byteCount, true);
}

bool CHXR5CardStreaming::DMAWriteAudio(HXR5AudioSystem system, const void* host, uint32_t offset, uint32_t byteCount) {
    uint32_t address = 0;
    if (!host || byteCount == 0 || !GetAudioMemoryOffset(offset, address, system, false))
        return false;
    return DmaTransfer(kEngine, false, 0, Address(host), address, byteCount, true);
}

namespace {

// Where the two field regions lie in a frame of the channel: the distances
// back from the end of the frame of field 1 and field 2, and that frame's size.
struct AncFieldRegions {
    uint32_t distance[2] = {0, 0};
    uint64_t frameSize = 0;
};

// Custom anc, both distances readable, a buffer given and the channel's
// frame size known; else false.
bool LocateAncFields(CHXR5CardStreaming& card, const HXR5Buffer& field1, const HXR5Buffer& field2, HXR5Channel channel,
                     AncFieldRegions& regions) {
    if (!card.IsSupported(kFeatureCustomAnc) || !card.ReadRegister(kVRegAncField1Offset, regions.distance[0]) ||
        !card.ReadRegister(kVRegAncField2Offset, regions.distance[1]))
        return false;
    if (!field1.IsProvided() && !field2.IsProvided())
        return false;
    return ChannelFrameSize(card, channel, regions.frameSize);
}

// One field's transfer: at most the region's distance from the end of the
// frame; nothing to move counts as done. A distance beyond the frame, whose
// offset would wrap below the frame's start, is refused.
bool MoveAncField(CHXR5CardStreaming& card, const char* method, bool isRead, uint32_t frame, const HXR5Buffer& buffer,
                  uint32_t distance, uint64_t frameSize) {
    const uint32_t count = buffer.IsProvided() ? std::min(buffer.GetByteCount(), distance) : 0;
    if (count == 0)
        return true;
    if (distance > frameSize) {
        ReportRefusal(&card, __LINE__, method,
                      "anc region 0x" + HXR5Hex(distance, 8) + " bytes from the end of a frame of 0x" +
                          HXR5Hex(frameSize, 8) + " bytes");
        return false;
    }
    return card.DmaTransfer(kEngine, isRead, frame, Address(buffer.GetHostPointer()),
                            static_cast<uint32_t>(frameSize - distance), count, true);
}

}  // namespace

bool CHXR5CardStreaming::DMAReadAnc(uint32_t frame, HXR5Buffer& field1, HXR5Buffer& field2, HXR5Channel channel) {
    AncFieldRegions regions;
    if (!LocateAncFields(*this, field1, field2, channel, regions))
        return false;
    if (!MoveAncField(*this, "DMAReadAnc", true, frame, field1, regions.distance[0], regions.frameSize) ||
        !MoveAncField(*this, "DMAReadAnc", true, frame, field2, regions.distance[1], regions.frameSize))
        return false;
    // An ST 2110 card has no extractor: VPID and time codes come from the
    // RTP packets read. The transfer stands whatever the packets hold.
    if (IsSupported(kFeatureS2110))
        S2110DeviceAncFromBuffers(channel, field1, field2);
    return true;
}

bool CHXR5CardStreaming::DMAWriteAnc(uint32_t frame, HXR5Buffer& field1, HXR5Buffer& field2, HXR5Channel channel) {
    AncFieldRegions regions;
    if (!LocateAncFields(*this, field1, field2, channel, regions))
        return false;
    // An ST 2110 card keeps anc data as RTP and inserts nothing itself: the
    // host's packets go out in that form with the VPID and time codes added,
    // an empty field as zeroed bytes of its own.
    HXR5Buffer own1;
    HXR5Buffer own2;
    HXR5Buffer* out1 = &field1;
    HXR5Buffer* out2 = &field2;
    if (IsSupported(kFeatureS2110) && !IsInvalidChannel(channel)) {
        if (!field1.IsProvided() && own1.Allocate(kS2110EmptyFieldBytes))
            out1 = &own1;
        if (!field2.IsProvided() && own2.Allocate(kS2110EmptyFieldBytes))
            out2 = &own2;
        S2110DeviceAncToBuffers(channel, *out1, *out2);
    }
    return MoveAncField(*this, "DMAWriteAnc", false, frame, *out1, regions.distance[0], regions.frameSize) &&
           MoveAncField(*this, "DMAWriteAnc", false, frame, *out2, regions.distance[1], regions.frameSize);
}

bool CHXR5CardStreaming::DMAClearAncRegion(uint16_t firstFrame, uint16_t lastFrame, HXR5AncRegion region,
                                           HXR5Channel channel) {
    uint32_t offset = 0;
    uint32_t size = 0;
    if (!IsSupported(kFeatureCustomAnc) || !GetAncRegionOffsetAndSize(offset, size, region) || size == 0)
        return false;
    HXR5Buffer zeros(size);
    if (!zeros.IsProvided())
        return false;
    // A 32-bit count: a last frame of 65535 ends the loop.
    for (uint32_t frame = firstFrame; frame <= lastFrame; ++frame)
        if (!DMAWriteAnc(frame, zeros, zeros, channel))
            return false;
    return true;
}

bool CHXR5CardStreaming::PrepareP2PTarget(HXR5Channel channel, uint32_t frame, uint32_t offset,
                                          CHANNEL_P2P_STRUCT*& p2pData) {
    return DmaTransfer(0, channel, true, frame, offset, 0, 0, 0, 0, p2pData);
}

bool CHXR5CardStreaming::P2PTransfer(uint32_t engine, uint32_t frame, uint32_t offset, uint32_t byteCount,
                                     uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                                     CHANNEL_P2P_STRUCT*& p2pData) {
    return DmaTransfer(engine, 0, false, frame, offset, byteCount, segmentCount, hostPitch, cardPitch, p2pData);
}

namespace {

// One 'bflk' request; the bytes the record leaves unwritten go out as zeros.
bool SendBufferLock(CHXR5CardStreaming& card, const HXR5Buffer& buffer, uint32_t flags, uint64_t value) {
    HXR5BufferLockMessage message(buffer, flags);
    std::memset(message.fPad60, 0, sizeof message.fPad60);
    std::memset(message.fUnused72, 0, sizeof message.fUnused72);
    message.fArgument = value;
    return card.HXR5Message(&message.fHeader);
}

}  // namespace

bool CHXR5CardStreaming::DMABufferLock(const HXR5Buffer& buffer, bool option1, bool option2) {
    if (!IsOpen() || !buffer.IsProvided())
        return false;
    return SendBufferLock(*this, buffer,
                          Bflk::kFlagLock | (option1 ? Bflk::kFlagOption1 : 0) | (option2 ? Bflk::kFlagOption2 : 0), 0);
}

bool CHXR5CardStreaming::DMABufferUnlock(const HXR5Buffer& buffer) {
    if (!IsOpen() || !buffer.IsProvided())
        return false;
    return SendBufferLock(*this, buffer, Bflk::kFlagUnlock, 0);
}

bool CHXR5CardStreaming::DMABufferUnlockAll() {
    if (!IsOpen())
        return false;
    return SendBufferLock(*this, HXR5Buffer(), Bflk::kFlagUnlockAll, 0);
}

bool CHXR5CardStreaming::DMABufferLockMode(bool enable, bool option, uint64_t value) {
    if (!IsOpen())
        return false;
    if (!enable)
        return SendBufferLock(*this, HXR5Buffer(), Bflk::kFlagModeRequest | Bflk::kFlagModeOff, 0);
    return SendBufferLock(*this, HXR5Buffer(),
                          Bflk::kFlagModeRequest | Bflk::kFlagModeOn | (option ? Bflk::kFlagOption1 : 0), value);
}
