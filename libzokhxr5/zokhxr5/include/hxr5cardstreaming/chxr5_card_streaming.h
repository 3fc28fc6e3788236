// CHXR5CardStreaming: the card's streaming and ancillary engines: frame and
// ancillary-region locations, AutoCirculate, DMA, audio start and stop,
// ST 2110 ancillary conversion, and the ancillary extractors and inserters.
// Part of CHXR5Card, which alone is constructed.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "chxr5_card_audio.h"
#include "hxr5_ac_frame_range.h"
#include "hxr5_auto_circulate_command.h"
#include "hxr5_auto_circulate_status_message.h"
#include "hxr5_frame_size.h"
#include "hxr5_frame_stamp.h"

struct HXR5AutoCirculateTransferMessage;
struct HXR5S2110AncFormat;
class ZOKLock;

class CHXR5CardStreaming : public CHXR5CardAudio {
public:
    // Frame and ancillary-region locations (chxr5_card_frame_locations.cpp).
    // Byte offsets and sizes in the card's frame memory; nothing is written.
    // A channel's frame is frame x size bytes from the start; the size is
    // kRegCh1Control's frame size (times 4 in quad or 2SI mode, times 16 in
    // quad-quad mode) or the device's frame-buffer size for channel 1.
    // Always true; the outputs are zeroed first.
    virtual bool GetFrameInfo(uint16_t frame, HXR5Channel channel, uint32_t& frameBytes, bool& independent,
                              bool& quadOr2SI, bool& quadQuad, bool& quadFrame, bool& twoSI, uint64_t& offset,
                              uint64_t& size);
    virtual bool GetFrameOffsetAndSize(uint16_t frame, HXR5Channel channel, uint64_t& offset, uint64_t& size);
    // The frame (low 16 bits) that holds the address, by the same size as
    // GetFrameInfo; false, with frame 0, when that size is 0.
    virtual bool GetFrameNumberForAddress(uint64_t address, uint16_t& frame, HXR5Channel channel);
    // The region's distance in bytes back from the end of the frame (0 unless
    // read); the monitor regions need driver 15.3 or later (or one that
    // reports no version). HXR5_AncRgn_All: the largest distance.
    virtual bool GetAncRegionOffsetFromEnd(uint32_t& distance, HXR5AncRegion region);
    // The region's byte offset from the start of channel 1's frame and its
    // size (both 0 unless found). A region sharing its distance with a
    // lower-numbered one has no size (warned); a distance beyond the frame is
    // refused.
    virtual bool GetAncRegionOffsetAndSize(uint32_t& offset, uint32_t& size, HXR5AncRegion region);

    // SMPTE ST 2110 ancillary conversion (chxr5_card_s2110_anc_input.cpp,
    // chxr5_card_s2110_anc_output.cpp; shared definitions in
    // chxr5_card_s2110_anc.cpp). An ST 2110 card keeps a frame's ancillary
    // data as RTP payloads and has no SDI extractor or inserter; these turn a
    // frame's ancillary buffers between that form and the device form, and
    // carry VPID and time codes between packets and registers. Channels 0..7;
    // false when the channel's frame rate or standard cannot be had or the
    // host's packets cannot be read.
    // Input: RTP (or device-form) buffers of a captured frame into device
    // form; ATC time codes into the frame's input time codes, VPID into the
    // channel's input VPID registers and flags.
    virtual bool S2110DeviceAncFromXferBuffers(uint32_t channel, HXR5AutoCirculateTransferMessage& transfer);
    // The same for two bare buffers, which are left as they are; the time
    // codes go to the channel's RP188 registers.
    virtual bool S2110DeviceAncFromBuffers(uint32_t channel, const HXR5Buffer& field1, const HXR5Buffer& field2);
    // Output: the host's packets as RTP, with VPID and ATC packets of the SDI
    // output added where the host supplied none. The box devices also get a
    // device-form copy in their monitor regions.
    virtual bool S2110DeviceAncToXferBuffers(uint32_t channel, HXR5AutoCirculateTransferMessage& transfer);
    virtual bool S2110DeviceAncToBuffers(uint32_t channel, HXR5Buffer& field1, HXR5Buffer& field2);

    // AutoCirculate transfer (chxr5_card_auto_circulate_transfer.cpp): one
    // frame between the host and the channel's ring (set up and started
    // first), with its time codes and, on ST 2110 devices, its ancillary data
    // converted to and from the card's IP form. The message and the buffers
    // it names belong to the caller for the call; one transfer per channel at
    // a time. The driver's result.
    virtual bool AutoCirculateTransfer(uint32_t channel, HXR5AutoCirculateTransferMessage& transfer);

    // AutoCirculate control and status (chxr5_card_auto_circulate.cpp): the
    // driver's frame ring of channel 0..7 runs on the channel's output
    // crosspoint in display mode, else on its input crosspoint; the driver
    // does the work. Reports go to ZOK_DebugUnit_AutoCirculate.
    // The caller's records of the command-form queries; their layout is the
    // driver's beyond the crosspoint in the first word (and the frame stamp's
    // frame at byte 16).
    using ACStatusRecord = std::array<uint8_t, 80>;
    using ACFrameStampRecord = std::array<uint8_t, 128>;
    virtual bool GetFrameStamp(HXR5Crosspoint crosspoint, int32_t frame, ACFrameStampRecord& record);
    virtual bool GetAC(HXR5Crosspoint crosspoint, ACStatusRecord& record);
    // startTime 0 starts now; another value is a time of the driver's clock.
    virtual bool AutoCirculateStart(uint32_t channel, int64_t startTime = 0);
    // Stops each member in ascending order; true when none failed.
    virtual bool AutoCirculateStop(const HXR5ChannelSet& channels, bool abort = false);
    // Stops the rings of both crosspoints; a stop counts only once a status
    // read after one field shows the ring idle, else the channel is aborted.
    virtual bool AutoCirculateStop(uint32_t channel, bool abort = false);
    virtual bool AutoCirculatePause(uint32_t channel);
    virtual bool AutoCirculateResume(uint32_t channel, bool resumeFlag = false);
    virtual bool AutoCirculateFlush(uint32_t channel, bool clearDropCount = false);
    virtual bool AutoCirculatePreRoll(uint32_t channel, int32_t frames);
    // The status is cleared first (crosspoint 18, state 0, audio system 8).
    virtual bool AutoCirculateGetStatus(uint32_t channel, HXR5AutoCirculateStatusMessage& status);
    virtual bool AutoCirculateGetFrameStamp(int32_t channel, uint32_t frame, HXR5FrameStamp& stamp);
    virtual bool AutoCirculateSetActiveFrame(uint32_t channel, uint32_t frame);
    // HXR5CROSSPOINT_INVALID unless the card is open and the mode was read.
    bool GetAutoCirculateCrosspoint(uint32_t channel, HXR5Crosspoint& crosspoint);

    // AutoCirculate set-up and frame allocation (chxr5_card_auto_circulate_setup.cpp):
    // a ring of frames first..last (at most 511) for channel 0..7, given or
    // found free in frame memory (startFrame and endFrame 0: frameCount
    // frames are searched for). Set-ups hold the process-wide frame-buffer
    // allocation lock from the search to the report, so two set-ups in one
    // process never pick the same frames. Options: bit 0 RP188, 6 anc, 7 no
    // audio, 10-12 multi-link audio, the others the driver's. audioSystem 8:
    // none. Reports go to ZOK_DebugUnit_AutoCirculate.
    virtual bool AutoCirculateInitForInput(uint32_t channel, const HXR5ACFrameRange& range,
                                           HXR5AudioSystem audioSystem = HXR5_AUDIOSYSTEM_INVALID, uint32_t options = 0,
                                           uint8_t numChannels = 1);
    virtual bool AutoCirculateInitForInput(uint32_t channel, uint16_t frameCount = 7,
                                           HXR5AudioSystem audioSystem = HXR5_AUDIOSYSTEM_INVALID, uint32_t options = 0,
                                           uint8_t numChannels = 1, uint16_t startFrame = 0, uint16_t endFrame = 0);
    virtual bool AutoCirculateInitForOutput(uint32_t channel, const HXR5ACFrameRange& range,
                                            HXR5AudioSystem audioSystem = HXR5_AUDIOSYSTEM_INVALID,
                                            uint32_t options = 0, uint8_t numChannels = 1);
    virtual bool AutoCirculateInitForOutput(uint32_t channel, uint16_t frameCount = 7,
                                            HXR5AudioSystem audioSystem = HXR5_AUDIOSYSTEM_INVALID,
                                            uint32_t options = 0, uint8_t numChannels = 1, uint16_t startFrame = 0,
                                            uint16_t endFrame = 0);
    // The first run of frameCount free frames of the channel's size (-1 unless
    // found). The channel's frame stores (and a quad partner) are disabled
    // while the map is built so that the frames they show count as free, and
    // enabled again on every path; a failed re-enable fails the search. Takes
    // no lock: the set-ups call it holding the allocation lock.
    virtual bool FindUnallocatedFrames(uint16_t frameCount, int32_t& firstFrame, int32_t& lastFrame,
                                       HXR5Channel channel = HXR5_CHANNEL_INVALID);
    // The frame-buffer allocation lock (recursive, process-wide).
    static ZOKLock& FrameBufferAllocationLock();

    // Audio start and stop (chxr5_card_audio_start_stop.cpp): a side runs
    // while its reset bit is clear. A start at the next vertical blank needs
    // kFeatureAudioStartOnVBI; a start warns (ZOK_DebugUnit_AudioGeneric)
    // when the system's buffer shares frame memory with video or other audio.
    virtual bool StartAudioInput(HXR5AudioSystem system, bool atNextVBI = false);
    virtual bool StartAudioOutput(HXR5AudioSystem system, bool atNextVBI = false);
    virtual bool StopAudioInput(HXR5AudioSystem system);
    virtual bool StopAudioOutput(HXR5AudioSystem system);

    // DMA transfers and buffer locks (chxr5_card_dma.cpp). Every transfer but
    // the peer-to-peer ones runs on DMA engine 7 and waits for its end; "read"
    // is card to host. The driver places frame n at n x its own frame size;
    // the forms with a channel pass frame 0 and an offset of their own, from
    // the channel's frame size (its frame-size code's bytes, times 4 in quad
    // or 2SI mode and 4 more in quad-quad mode), in 64 bits: one past the
    // card's frame memory or past 32 bits is refused, never wrapped.
    virtual bool DMARead(uint32_t frame, void* host, uint32_t offset, uint32_t byteCount);
    virtual bool DMAWrite(uint32_t frame, const void* host, uint32_t offset, uint32_t byteCount);
    virtual bool DMAReadFrame(uint32_t frame, void* host, uint32_t byteCount);
    virtual bool DMAWriteFrame(uint32_t frame, const void* host, uint32_t byteCount);
    // A channel above 7 takes the forms without a channel.
    virtual bool DMAReadFrame(uint32_t frame, void* host, uint32_t byteCount, HXR5Channel channel);
    virtual bool DMAWriteFrame(uint32_t frame, const void* host, uint32_t byteCount, HXR5Channel channel);
    // segmentCount blocks of byteCount bytes, hostPitch and cardPitch bytes apart.
    virtual bool DMAReadSegments(uint32_t frame, void* host, uint32_t offset, uint32_t byteCount, uint32_t segmentCount,
                                 uint32_t hostPitch, uint32_t cardPitch);
    virtual bool DMAWriteSegments(uint32_t frame, const void* host, uint32_t offset, uint32_t byteCount,
                                  uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch);
    // Block n of 256 KiB of a frame of channel 1; bytes past the end of that
    // frame are refused.
    virtual bool DMAWriteFrameBlock(uint32_t frame, const void* host, uint32_t block, uint32_t byteCount);
    // offset bytes into the playback area of the system's audio buffer.
    virtual bool DMAReadAudio(HXR5AudioSystem system, void* host, uint32_t offset, uint32_t byteCount);
    virtual bool DMAWriteAudio(HXR5AudioSystem system, const void* host, uint32_t offset, uint32_t byteCount);
    // The two anc field regions at the end of the frame (devices with custom
    // anc; channels 0..7): each buffer moves up to its region's distance from
    // the end of the frame; a distance beyond the frame is refused. On ST 2110
    // devices the read's buffers are then read into the input registers, and
    // the write's buffers (an empty one as 2048 zero bytes of its own) get
    // their RTP form first.
    virtual bool DMAReadAnc(uint32_t frame, HXR5Buffer& field1, HXR5Buffer& field2,
                            HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool DMAWriteAnc(uint32_t frame, HXR5Buffer& field1, HXR5Buffer& field2,
                             HXR5Channel channel = HXR5_CHANNEL1);
    // Zeroes the region's bytes in frames first..last (true when first > last).
    virtual bool DMAClearAncRegion(uint16_t firstFrame, uint16_t lastFrame, HXR5AncRegion region = HXR5_AncRgn_All,
                                   HXR5Channel channel = HXR5_CHANNEL1);
    // Peer-to-peer: the target card describes a region of its frame memory in
    // *p2pData; the source card copies its region into that description.
    virtual bool PrepareP2PTarget(HXR5Channel channel, uint32_t frame, uint32_t offset, CHANNEL_P2P_STRUCT*& p2pData);
    virtual bool P2PTransfer(uint32_t engine, uint32_t frame, uint32_t offset, uint32_t byteCount,
                             uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                             CHANNEL_P2P_STRUCT*& p2pData);
    // Page locks through one 'bflk' message each; the buffer's memory stays
    // the caller's and must outlive its lock. An empty buffer is refused.
    virtual bool DMABufferLock(const HXR5Buffer& buffer, bool option1 = false, bool option2 = false);
    virtual bool DMABufferUnlock(const HXR5Buffer& buffer);
    virtual bool DMABufferUnlockAll();
    // Disabling ignores the option and the value.
    virtual bool DMABufferLockMode(bool enable, bool option = false, uint64_t value = 0);

    // Ancillary extractors (chxr5_card_anc_extractor.cpp). On devices with
    // kFeatureCustomAnc the extractor of SDI input n (0..7) copies the
    // ancillary packets of the incoming video into a field-1 and a field-2
    // buffer at the end of a frame (the regions kVRegAncField1Offset and
    // kVRegAncField2Offset place, in the device buffer form); on devices with
    // kFeature86 the auxiliary extractor of HDMI input n (0..3) does the same
    // with HDMI auxiliary packets. Every method refuses an engine number
    // outside its block. An initialisation with a standard above
    // HXR5_STANDARD_4096i programs the standard of the channel (of the
    // engine's own number for a channel above HXR5_CHANNEL8); a buffer method
    // uses the frame size given when it is 8, 16 or 32 MiB, else that
    // channel's. Buffer addresses are byte addresses in frame memory; one
    // that would lie past the frame memory, or outside the frame for a region
    // distance larger than the frame, is refused.
    // Writes kVRegAncField1Offset = field1Size + field2Size, then
    // kVRegAncField2Offset = field2Size: field 1 just before field 2, which
    // ends the frame. A sum past 32 bits is refused.
    virtual bool SetAncFieldOffsets(uint32_t field1Size, uint32_t field2Size);
    // The frame-size argument that says "the channel's frame size".
    static constexpr HXR5FrameSize kAncChannelFrameSize = HXR5FrameSize(-1);
    virtual bool InitAncExtractor(uint32_t input, HXR5Channel channel = HXR5_CHANNEL_INVALID,
                                  HXR5Standard standard = HXR5_STANDARD_INVALID);
    // Control bits of the four components; no feature test.
    virtual bool SetAncExtractorComponents(uint32_t input, bool vancY, bool vancC, bool hancY, bool hancC);
    // Disabling also switches the four components off first.
    virtual bool EnableAncExtractor(uint32_t input, bool enable);
    // false unless read.
    virtual bool IsAncExtractorEnabled(uint32_t input, bool& enabled);
    virtual bool IsAncExtractorProgressive(uint32_t input, bool& progressive);
    // The buffers of the frame: field 1 from End - field-1 distance to
    // End - field-2 distance - 1, field 2 from End - field-2 distance to
    // End - 1, End being the first byte after the frame.
    virtual bool SetAncExtractorField1Buffer(uint32_t input, uint32_t frame, HXR5Channel channel = HXR5_CHANNEL_INVALID,
                                             HXR5FrameSize frameSize = kAncChannelFrameSize);
    virtual bool SetAncExtractorField2Buffer(uint32_t input, uint32_t frame, HXR5Channel channel = HXR5_CHANNEL_INVALID,
                                             HXR5FrameSize frameSize = kAncChannelFrameSize);
    // All 0 unless all four are read.
    virtual bool GetAncExtractorBuffers(uint32_t input, uint64_t& field1Start, uint64_t& field1End,
                                        uint64_t& field2Start, uint64_t& field2End);
    // Up to twenty DIDs the extractor drops; a set of more keeps its twenty
    // lowest, and DID 0 (an empty place) is never stored.
    virtual bool GetAncExtractorIgnoredDIDs(uint32_t input, std::set<uint8_t>& dids);
    virtual bool SetAncExtractorIgnoredDIDs(uint32_t input, const std::set<uint8_t>& dids);
    // Bytes the extractor wrote into the field's buffer; false, with 0, after an overrun.
    virtual bool GetAncExtractorField1Bytes(uint32_t input, uint32_t& bytes);
    virtual bool GetAncExtractorField2Bytes(uint32_t input, uint32_t& bytes);
    // which: 0 the memory total, 1 field 1, 2 field 2; above 2 refused.
    virtual bool GetAncExtractorOverrun(uint32_t input, bool& overrun, uint32_t which = 0);
    // The HDMI auxiliary extractors: as the SDI forms, with a DID filter of
    // sixteen that names the packets kept (inclusion) or dropped, and no
    // field-2 end register (GetAuxExtractorBuffers reports field 2 as long as
    // field 1).
    virtual bool InitAuxExtractor(uint32_t input, HXR5Channel channel = HXR5_CHANNEL_INVALID,
                                  HXR5Standard standard = HXR5_STANDARD_INVALID);
    virtual bool EnableAuxExtractor(uint32_t input, bool enable);
    virtual bool IsAuxExtractorEnabled(uint32_t input, bool& enabled);
    virtual bool IsAuxExtractorProgressive(uint32_t input, bool& progressive);
    virtual bool GetAuxExtractorFilterInclusion(uint32_t input, bool& inclusion);
    virtual bool SetAuxExtractorFilterInclusion(uint32_t input, bool inclusion);
    virtual bool SetAuxExtractorField1Buffer(uint32_t input, uint32_t frame, HXR5Channel channel = HXR5_CHANNEL_INVALID,
                                             HXR5FrameSize frameSize = kAncChannelFrameSize);
    virtual bool SetAuxExtractorField2Buffer(uint32_t input, uint32_t frame, HXR5Channel channel = HXR5_CHANNEL_INVALID,
                                             HXR5FrameSize frameSize = kAncChannelFrameSize);
    virtual bool GetAuxExtractorBuffers(uint32_t input, uint64_t& field1Start, uint64_t& field1End,
                                        uint64_t& field2Start, uint64_t& field2End);
    virtual bool GetAuxExtractorFilterDIDs(uint32_t input, std::set<uint8_t>& dids);
    virtual bool SetAuxExtractorFilterDIDs(uint32_t input, const std::set<uint8_t>& dids);
    virtual bool GetAuxExtractorField1Bytes(uint32_t input, uint32_t& bytes);
    virtual bool GetAuxExtractorField2Bytes(uint32_t input, uint32_t& bytes);
    virtual bool GetAuxExtractorOverrun(uint32_t input, bool& overrun, uint32_t which = 0);

    // Ancillary inserters (chxr5_card_anc_inserter.cpp): on devices with
    // kFeatureCustomAnc the inserter of SDI output n (0..7) reads a field-1
    // and a field-2 buffer of a frame and inserts their packets into the
    // outgoing video. Channels, standards and frame sizes as for the
    // extractors. Firmware whose inserters keep bit 29 of their control
    // register (the extended mode) takes other field lines and HANC packets.
    // Refuses a field-2 distance larger than the field-1 distance (a
    // negative field-1 size) before anything is written.
    virtual bool InitAncInserter(uint32_t output, HXR5Channel channel = HXR5_CHANNEL_INVALID,
                                 HXR5Standard standard = HXR5_STANDARD_INVALID);
    // The HANC components only in the extended mode; no feature test.
    virtual bool SetAncInserterComponents(uint32_t output, bool vancY, bool vancC, bool hancY, bool hancC);
    // Disabling also switches the components off and clears the chroma blanking first.
    virtual bool EnableAncInserter(uint32_t output, bool enable);
    virtual bool IsAncInserterEnabled(uint32_t output, bool& enabled);
    // The field's buffer starts its distance before End (the first byte after
    // the frame) and holds fieldBytes bytes to insert.
    virtual bool SetAncInserterField1Buffer(uint32_t output, uint32_t frame, uint32_t fieldBytes,
                                            HXR5Channel channel = HXR5_CHANNEL_INVALID,
                                            HXR5FrameSize frameSize = kAncChannelFrameSize);
    virtual bool SetAncInserterField2Buffer(uint32_t output, uint32_t frame, uint32_t fieldBytes,
                                            HXR5Channel channel = HXR5_CHANNEL_INVALID,
                                            HXR5FrameSize frameSize = kAncChannelFrameSize);
    // Both 0 unless both are read.
    virtual bool GetAncInserterBuffers(uint32_t output, uint64_t& field1Start, uint64_t& field2Start);
    // IP-video devices: the IP channel (low 16 bits), RTP payload ID and SSRC.
    virtual bool SetAncInserterIPParams(uint32_t output, uint32_t ipChannel, uint32_t payloadID, uint32_t ssrc);

    // Streaming adapters (chxr5_card_streaming_adapters.cpp), each over the
    // operation it names.
    // The buffer forms over memory the caller keeps.
    virtual bool DMABufferLock(const void* host, uint32_t byteCount, bool option1 = false, bool option2 = false);
    virtual bool DMABufferUnlock(const void* host, uint32_t byteCount);
    // Stop, or start (not at the next VBI).
    virtual bool SetAudioOutputStopped(HXR5AudioSystem system, bool stop);
    virtual bool SetAudioInputStopped(HXR5AudioSystem system, bool stop);
    // The inverse of IsAudioOutputRunning / IsAudioInputRunning.
    virtual bool IsAudioOutputStopped(HXR5AudioSystem system, bool& stopped);
    virtual bool IsAudioInputStopped(HXR5AudioSystem system, bool& stopped);
    // SetAncFieldOffsets on devices with kFeature86; false elsewhere.
    virtual bool SetAncFieldOffsetsIfSupported(uint32_t field1Size, uint32_t field2Size);

protected:
    // Takes the port CHXR5Card hands down and does nothing else: only CHXR5Card opens.
    explicit CHXR5CardStreaming(std::shared_ptr<HXR5DevicePort> port) : CHXR5CardAudio(std::move(port)) {}

    // The streaming reports' prefix: a blank, this object's address in at
    // least 8 upper-case hex digits, "::", the method's full name
    // ("CHXR5Card::..."), ": " and, with withDescription, the card's description.
    std::string StreamLogPrefix(const char* method, bool withDescription = true);
    // AutoCirculate reports: StreamLogPrefix(method) and the text, under unit
    // ZOK_DebugUnit_AutoCirculate (method: the full name, "CHXR5Card::...").
    void ReportAC(int32_t severity, const char* method, int32_t line, const std::string& text);
    // One command to the channel's ring, reported as done or failed; false
    // without a report when the card is closed, the channel above 7 or its
    // mode unreadable.
    bool SendACCommand(uint32_t channel, HXR5AutoCirculateCommand& command, const char* method, const std::string& done,
                       const std::string& failed);
    // The set-up of either direction (method and texts by output).
    bool AutoCirculateInit(bool output, uint32_t channel, uint16_t frameCount, HXR5AudioSystem audioSystem,
                           uint32_t options, uint8_t numChannels, uint16_t startFrame, uint16_t endFrame);
    // A side of an audio system (output: the playback side).
    bool StartAudioSide(HXR5AudioSystem system, bool atNextVBI, bool output);

private:
    // Frame locations: the modes behind a frame's size and the size itself.
    struct FrameLocation {
        uint32_t frameBytes = 0;
        bool independent = false;
        bool quadOr2SI = false;
        bool quadQuad = false;
        bool quadFrame = false;
        bool twoSI = false;
        uint64_t size = 0;
    };
    FrameLocation LocateFrame(HXR5Channel channel);

    // ST 2110 ancillary conversion: the channel's rate and standard as both
    // directions take them; false unless the rate is 1..18 and the standard 0..15.
    bool GetS2110AncFormat(uint32_t channel, HXR5S2110AncFormat& format);

    // Ancillary extractors and inserters (chxr5_card_anc_extractor.cpp,
    // chxr5_card_anc_inserter.cpp).
    enum class AncEngine { kSDIExtractor, kSDIInserter, kAuxExtractor };
    // The engine's first register: false for a number outside its block and,
    // with checks, on a device without the engine or its connector.
    bool AncEngineBlock(AncEngine engine, uint32_t number, bool checks, uint32_t& base);
    // The channel that stands for "none given": the engine's own number.
    static uint32_t AncEngineChannel(uint32_t number, HXR5Channel channel);
    bool AncEngineStandard(uint32_t number, HXR5Channel channel, HXR5Standard given, HXR5Standard& standard);
    // The first byte after the frame and the frame's size; false when the
    // frame size is not accepted or the frame passes the frame memory.
    bool AncFrameEnd(uint32_t number, uint32_t frame, HXR5Channel channel, HXR5FrameSize frameSize, bool checkChannel,
                     uint64_t& end, uint64_t& frameBytes);
    // Writes bit 29 of the inserter's control and reads it back: extended
    // when it kept it. False when either access fails.
    bool ProbeAncInserterExtendedMode(uint32_t output, bool& extended);
    struct FieldWrite {
        uint32_t registerNumber;
        uint32_t mask;
        uint32_t shift;
        uint32_t value;
    };
    // A byte address into an engine register; false for one past 32 bits.
    bool WriteAncAddress(uint32_t registerNumber, uint64_t address);
    // The writes in order, stopping at the first that fails.
    bool WriteFields(std::initializer_list<FieldWrite> writes);
    // DIDs kept four to a register, byte 0 first, over count registers.
    bool ReadDIDRegisters(uint32_t first, uint32_t count, std::set<uint8_t>& dids);
    bool WriteDIDRegisters(uint32_t first, uint32_t count, const std::set<uint8_t>& dids);
    bool SetExtractorBuffer(AncEngine engine, uint32_t input, bool field2, uint32_t frame, HXR5Channel channel,
                            HXR5FrameSize frameSize);
    bool GetExtractorBytes(AncEngine engine, uint32_t input, bool field2, uint32_t& bytes);
    bool GetExtractorOverrun(AncEngine engine, uint32_t input, bool& overrun, uint32_t which);
    bool GetExtractorControlBit(AncEngine engine, uint32_t input, uint32_t bit, bool& on);
    bool SetInserterBuffer(uint32_t output, bool field2, uint32_t frame, uint32_t fieldBytes, HXR5Channel channel,
                           HXR5FrameSize frameSize);
};
