// CHXR5CardVideo: the card's video configuration: frame stores, video format,
// quad modes, VANC, mixers, reference and timing, time codes, frame geometry,
// VPID, SDI, input detection, HDMI and HDR, converters and controls,
// interrupts and stream messages. Part of CHXR5Card, which alone is constructed.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "chxr5_card_status.h"
#include "hxr5_audio_types.h"
#include "hxr5_connection.h"
#include "hxr5_converter_fields.h"
#include "hxr5_frame_size.h"
#include "hxr5_hdmi_output_status.h"
#include "hxr5_hdr_values.h"
#include "hxr5_matte_color.h"
#include "hxr5_rp188.h"

class CHXR5CardVideo : public CHXR5CardStatus {
public:
    // Frame stores and the extra channel (chxr5_card_frame_stores.cpp)
    // Channels are 0..7; the extra channel (IsMRChannel) is no frame store of
    // its own: it captures, shows frames upright and keeps its input frame and
    // output enable in kRegMROutControl.
    virtual bool SetMode(const HXR5ChannelSet& channels, HXR5Mode mode);
    virtual bool SetMode(HXR5Channel channel, HXR5Mode mode);
    // HXR5_MODE_DISPLAY unless read.
    virtual bool GetMode(HXR5Channel channel, HXR5Mode& mode);
    virtual bool SetDRTDisplay(HXR5Channel channel, bool on);
    virtual bool GetDRTDisplay(HXR5Channel channel, bool& on);
    // A 3-bit field split over bit 17 (value bit 0) and bits 25-26 (value bits 1-2).
    virtual bool SetChannelControlField17(HXR5Channel channel, uint32_t value);
    // 5 unless read.
    virtual bool GetChannelControlField17(HXR5Channel channel, uint32_t& value);
    virtual bool SetChannelControlBit18(HXR5Channel channel, bool value);
    virtual bool GetChannelControlBit18(HXR5Channel channel, bool& value);
    virtual bool SetFlipVertical(HXR5Channel channel, bool upsideDown);
    virtual bool GetFlipVertical(HXR5Channel channel, bool& upsideDown);
    virtual bool SetCh1ControlBit5(bool value);
    virtual bool GetCh1ControlBit5(bool& value);
    // Frame numbers count frame buffers of GetFrameBufferSize bytes from the
    // start of frame memory.
    virtual bool SetOutputFrame(HXR5Channel channel, uint32_t frame);
    virtual bool GetOutputFrame(HXR5Channel channel, uint32_t& frame);
    virtual bool SetInputFrame(HXR5Channel channel, uint32_t frame);
    virtual bool GetInputFrame(HXR5Channel channel, uint32_t& frame);
    // Swaps the output frame and the frame the host reaches, then waits one
    // output vertical interrupt.
    virtual bool FlipOutputAndPCIAccessFrames(HXR5Channel channel);
    // The frame the host reaches through the frame window; with wait, one
    // output vertical interrupt is waited for after the write.
    virtual bool SetPCIAccessFrame(HXR5Channel channel, uint32_t frame, bool wait = true);
    virtual bool GetPCIAccessFrame(HXR5Channel channel, uint32_t& frame);
    // Host addresses in the mapped areas, which are mapped on first use.
    virtual bool GetFrameBufferBaseAddress(uint64_t& address);
    // The channel's PCI access frame in the mapped frame memory; a frame
    // number at or beyond GetNumFrameBuffers is refused.
    virtual bool GetPCIAccessFrameAddress(HXR5Channel channel, uint64_t& address);
    virtual bool GetRegisterAddress(uint32_t registerNumber, uint64_t& address);
    virtual bool GetFlashBaseAddress(uint64_t& address);
    virtual bool DisableChannel(HXR5Channel channel);
    virtual bool DisableChannels(const HXR5ChannelSet& channels);
    virtual bool EnableChannel(HXR5Channel channel);
    // Enables the members; with disableOthers also disables every other frame store.
    virtual bool EnableChannels(const HXR5ChannelSet& channels, bool disableOthers = false);
    virtual bool IsChannelEnabled(HXR5Channel channel, bool& enabled);
    // Frame stores 0..kCountFrameStores-1 by state; false when any could not be asked.
    virtual bool GetEnabledChannels(HXR5ChannelSet& channels);
    virtual bool GetDisabledChannels(HXR5ChannelSet& channels);
    virtual bool SetDither8BitInputs(HXR5Channel channel, bool dither);
    virtual bool GetDither8BitInputs(HXR5Channel channel, bool& dither);
    virtual bool SetIndependentChannelMode(bool on);
    virtual bool GetIndependentChannelMode(bool& on);
    virtual bool SetMROutputEnable(bool on);
    // True when any of the four quadrants of the extra channel is in use.
    virtual bool GetMRQuadEnabled(bool& on);
    // The extra channel of devices with feature 89: channel number kQuantity2009.
    virtual bool IsMRChannel(uint32_t channel);
    // Feature 34 and the mode switched on.
    virtual bool IsIndependentChannelMode();
    // Standard, frame rate, its high bit, geometry, link-B mode and video
    // format of the source channel into channels first..last.
    virtual bool CopyGlobalControls(HXR5Channel source, HXR5Channel first, HXR5Channel last);

    // Video format, standard and frame rate (chxr5_card_video_format.cpp)
    // Without independent channel mode every channel shares channel 1's
    // global controls. The standard and frame-rate getters start from
    // HXR5_STANDARD_INVALID and HXR5_FRAMERATE_UNKNOWN.
    virtual bool SetVideoFormat(const HXR5ChannelSet& channels, HXR5VideoFormat format, bool preserveTiming = false);
    // Spreads the format over standard, geometry, rate, link-B, quad modes and
    // output timing; every step is tried, and false says one of them failed.
    virtual bool SetVideoFormat(HXR5VideoFormat format, bool preserveTiming = false, bool unused = false,
                                HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool GetVideoFormat(HXR5VideoFormat& format, HXR5Channel channel = HXR5_CHANNEL1);
    // kVRegEveryFrameTaskFilter: the driver's mode 0..2; 1 keeps the output
    // timing through SetVideoFormat.
    virtual bool GetVReg10270(uint32_t& value);
    virtual bool SetVReg10270(uint32_t value);
    // The four-times standards are stored as the standard of one frame store.
    virtual bool SetStandard(HXR5Standard standard, HXR5Channel channel = HXR5_CHANNEL1);
    // The four-times standard while a quad or quad-quad mode is on.
    virtual bool GetStandard(HXR5Standard& standard, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool IsProgressiveStandard(bool& progressive, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool IsSDStandard(bool& isSD, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool SetFrameRate(HXR5FrameRate rate, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool GetFrameRate(HXR5FrameRate& rate, HXR5Channel channel = HXR5_CHANNEL1);
    // 1080p 50/60 carried as link B (level B), per channel pair.
    virtual bool SetLinkBMode(bool on, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool GetLinkBMode(bool& on, HXR5Channel channel = HXR5_CHANNEL1);
    // The progressive-picture flag of the last format set (kVRegProgressivePicture).
    virtual bool SetProgressivePicture(uint32_t value);
    virtual bool GetProgressivePicture(uint32_t& value);
    // Kept for other software in kVRegDefaultVideoOutMode.
    virtual bool SetDefaultVideoOutMode(uint32_t value);
    virtual bool GetDefaultVideoOutMode(uint32_t& value);
    // (pixels per line, lines) of the channel's raster with its VANC lines;
    // (0, 0) unless the firmware announces it (kRegFlashProgramReg bit 9).
    virtual std::pair<uint32_t, uint32_t> GetFrameDimensions(HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool GetFrameDimensionsOut(std::pair<uint32_t, uint32_t>& dimensions, HXR5Channel channel = HXR5_CHANNEL1);
    // Lines of channel 1's raster with its VANC lines.
    virtual bool GetActiveLineCount(uint32_t& lines);

    // Quad, quad-quad and two-sample-interleave modes (chxr5_card_quad_modes.cpp)
    // Switching a group on copies the given channel's global controls to the
    // group. Quad groups are frame stores 1-4 and 5-8; quad-quad pairs 1-2 and 3-4.
    // Quad squares, or 2SI where the device has it; off switches both off.
    virtual bool SetQuadOr2SIMode(bool on, HXR5Channel channel);
    virtual bool GetQuadOr2SIMode(bool& on, HXR5Channel channel);
    virtual bool SetQuadQuadFrameEnable(bool on, HXR5Channel channel);
    virtual bool GetQuadQuadFrameEnable(bool& on, HXR5Channel channel);
    virtual bool SetQuadQuadSquaresEnable(bool on, HXR5Channel channel);
    virtual bool GetQuadQuadSquaresEnable(bool& on, HXR5Channel channel);
    virtual bool SetQuadFrameEnable(bool on, HXR5Channel channel);
    virtual bool GetQuadFrameEnable(bool& on, HXR5Channel channel);
    virtual bool Set2SIMode(bool on, HXR5Channel channel);
    virtual bool Get2SIMode(bool& on, HXR5Channel channel);
    // The 2SI sync failure of SDI input 0..3 (inputs 4..7 read false).
    virtual bool GetTsiMuxSyncFail(bool& failed, uint32_t input);

    // VANC mode and VANC data shift (chxr5_card_vanc.cpp)
    // The VANC mode is the frame geometry chosen for the channel's standard.
    virtual bool SetVANCDataEnable(bool vancOn, bool taller, HXR5Channel channel = HXR5_CHANNEL1);
    // As SetVANCDataEnable; taller without VANC is refused.
    virtual bool SetVANCDataEnableChecked(bool vancOn, bool taller, bool unused1 = false, bool unused2 = false,
                                          HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool SetVANCMode(const HXR5ChannelSet& channels, HXR5VANCMode mode);
    virtual bool SetVANCMode(HXR5VANCMode mode, HXR5Channel channel = HXR5_CHANNEL1);
    // HXR5_VANCMODE_INVALID unless the standard and geometry were read.
    virtual bool GetVANCMode(HXR5VANCMode& mode, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool SetVANCShiftMode(const HXR5ChannelSet& channels, bool shift);
    virtual bool SetVANCShiftMode(HXR5Channel channel, bool shift);
    virtual bool GetVANCShiftMode(HXR5Channel channel, bool& shift);

    // Mixers, matte colour and video limiting (chxr5_card_mixers.cpp)
    // Mixer indexes 0..kCountMixers-1; every setter reports what it sets.
    virtual bool SetVideoLimiting(HXR5VideoLimiting limiting);
    virtual bool GetVideoLimiting(HXR5VideoLimiting& limiting);
    virtual bool SetMixerVancOutputFromForeground(uint16_t mixer, bool fromForeground);
    virtual bool GetMixerVancOutputFromForeground(uint16_t mixer, bool& fromForeground);
    virtual bool SetMixerFGInputControl(uint16_t mixer, HXR5MixerInputControl control);
    virtual bool GetMixerFGInputControl(uint16_t mixer, HXR5MixerInputControl& control);
    virtual bool SetMixerBGInputControl(uint16_t mixer, HXR5MixerInputControl control);
    virtual bool GetMixerBGInputControl(uint16_t mixer, HXR5MixerInputControl& control);
    virtual bool SetMixerMode(uint16_t mixer, HXR5MixerMode mode);
    virtual bool GetMixerMode(uint16_t mixer, HXR5MixerMode& mode);
    virtual bool SetMixerCoefficient(uint16_t mixer, uint32_t coefficient);
    virtual bool GetMixerCoefficient(uint16_t mixer, uint32_t& coefficient);
    virtual bool GetMixerInputsInSync(uint16_t mixer, bool& inSync);
    virtual bool GetMixerFGMatteEnabled(uint16_t mixer, bool& on);
    virtual bool SetMixerFGMatteEnabled(uint16_t mixer, bool on);
    virtual bool GetMixerBGMatteEnabled(uint16_t mixer, bool& on);
    virtual bool SetMixerBGMatteEnabled(uint16_t mixer, bool on);
    // Y below 64 is stored as black (64).
    virtual bool GetMixerMatteColor(uint16_t mixer, HXR5MatteColor& color);
    virtual bool SetMixerMatteColor(uint16_t mixer, const HXR5MatteColor& color);
    virtual bool GetMixerControlBit26(uint16_t mixer, bool& value);
    virtual bool SetMixerControlBit14(uint16_t mixer, bool value);
    virtual bool GetMixerControlBit14(uint16_t mixer, bool& value);

    // Reference source, register write mode and output timing (chxr5_card_reference_timing.cpp)
    virtual bool SetReference(HXR5ReferenceSource source, bool keepFramePulse = false);
    virtual bool GetReference(HXR5ReferenceSource& source);
    virtual bool SetFramePulseEnable(bool on);
    virtual bool GetFramePulseEnable(bool& on);
    virtual bool SetFramePulseReference(HXR5ReferenceSource source);
    virtual bool GetFramePulseReference(HXR5ReferenceSource& source);
    virtual bool SetRegisterWriteMode(HXR5RegWriteMode mode, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool GetRegisterWriteMode(HXR5RegWriteMode& mode, HXR5Channel channel = HXR5_CHANNEL1);
    // Register values of the output timing: horizontal default, limits, then vertical.
    virtual bool GetOutputTimingLimits(uint32_t& hDefault, uint32_t& hMin, uint32_t& hMax, uint32_t& vDefault,
                                       uint32_t& vMin, uint32_t& vMax);
    // Offsets from the default timing, clamped to the limits; the sign follows
    // the device (feature 1: register = default + offset).
    virtual bool SetHorizontalTimingOffset(int32_t offset, uint32_t output = 0);
    virtual bool GetHorizontalTimingOffset(int32_t& offset, uint32_t output = 0);
    virtual bool SetVerticalTimingOffset(int32_t offset, uint32_t output = 0);
    virtual bool GetVerticalTimingOffset(int32_t& offset, uint32_t output = 0);
    // The whole timing register: vertical in bits 16-31, horizontal in 0-15.
    virtual bool SetOutputTimingControl(uint32_t value, uint32_t output = 0);
    virtual bool GetOutputTimingControl(uint32_t& value, uint32_t output = 0);

    // RP188 and LTC time code registers (chxr5_card_rp188.cpp)
    // LTC inputs and outputs 0..kCountLTCInputs-1 / kCountLTCOutputs-1.
    virtual bool SetRP188Mode(HXR5Channel channel, uint32_t mode);
    // 2 when the field cannot be read.
    virtual bool GetRP188Mode(HXR5Channel channel, uint32_t& mode);
    // The invalid record is refused.
    virtual bool SetRP188Data(HXR5Channel channel, const HXR5RP188& timecode);
    // The invalid record unless all three words were read.
    virtual bool GetRP188Data(HXR5Channel channel, HXR5RP188& timecode);
    virtual bool SetRP188FilterDBB(HXR5Channel channel, uint16_t filter);
    virtual bool GetRP188FilterDBB(HXR5Channel channel, uint16_t& filter);
    virtual bool IsRP188BypassEnabled(HXR5Channel channel, bool& enabled);
    virtual bool DisableRP188Bypass(HXR5Channel channel);
    virtual bool EnableRP188Bypass(HXR5Channel channel);
    // The channel whose received time code the channel passes on (bypass).
    virtual bool SetRP188Source(HXR5Channel channel, HXR5Channel source);
    virtual bool GetRP188Source(HXR5Channel channel, HXR5Channel& source);
    virtual bool SetLTCInputEnable(bool on);
    virtual bool GetLTCInputEnable(bool& on);
    virtual bool GetLTCInputPresent(bool& present, uint16_t input = 0);
    virtual bool ReadAnalogLTCInput(uint16_t input, HXR5RP188Struct& timecode);
    virtual bool ReadAnalogLTCInputRP188(uint16_t input, HXR5RP188& timecode);
    // The frame store whose timing an LTC input or output follows.
    virtual bool GetLTCInputFrameTiming(uint16_t input, HXR5Channel& channel);
    virtual bool SetLTCInputFrameTiming(uint16_t input, HXR5Channel channel);
    virtual bool WriteAnalogLTCOutput(uint16_t output, const HXR5RP188Struct& timecode);
    virtual bool WriteAnalogLTCOutputRP188(uint16_t output, const HXR5RP188& timecode);
    // Only in independent channel mode.
    virtual bool GetLTCOutputFrameTiming(uint16_t output, HXR5Channel& channel);
    virtual bool SetLTCOutputFrameTiming(uint16_t output, HXR5Channel channel);
    virtual bool SetLTCEmbeddedInputEnable(bool on);
    virtual bool GetLTCEmbeddedInputEnable(bool& on);

    // Frame-buffer format, frame geometry and frame size (chxr5_card_frame_geometry.cpp)
    // A change that alters the size of a frame buffer also updates the cached
    // GetFrameBufferSize and GetNumFrameBuffers, unless the frame-size
    // override decides them. The flag arguments are not used.
    virtual bool SetFrameGeometry(HXR5FrameGeometry geometry, bool flag = false, HXR5Channel channel = HXR5_CHANNEL1);
    // 20 (invalid) unless read; the four-times value while a quad mode is on.
    virtual bool GetFrameGeometry(HXR5FrameGeometry& geometry, HXR5Channel channel = HXR5_CHANNEL1);
    // Also stores the VPID transfer characteristics, colorimetry and luminance
    // the channel's outputs announce, even when the format cannot be set.
    virtual bool SetFrameBufferFormat(const HXR5ChannelSet& channels, HXR5FrameBufferFormat format, bool flag = false,
                                      uint32_t transferCharacteristics = 0, uint32_t colorimetry = 0,
                                      uint32_t luminance = 0);
    virtual bool SetFrameBufferFormat(HXR5Channel channel, HXR5FrameBufferFormat format, bool flag = false,
                                      uint32_t transferCharacteristics = 0, uint32_t colorimetry = 0,
                                      uint32_t luminance = 0);
    virtual bool GetFrameBufferFormat(HXR5Channel channel, HXR5FrameBufferFormat& format);
    // The frame-size code (0..3) of kRegCh1Control, whichever channel is named.
    virtual bool SetFrameSizeCode(HXR5Channel channel, HXR5FrameSize code);
    // 16 unless read.
    virtual bool GetFrameSize(HXR5Channel channel, HXR5FrameSize& code);
    // Sets the frame size override of kRegCh1Control and refreshes the cached figures.
    virtual bool SetFrameSize(HXR5FrameSize code);
    virtual bool GetFrameSizeOverride();
    // Of the formats of channels 1 and 2, the one with the larger frame buffer.
    virtual bool GetLargestFrameBufferFormat(HXR5FrameBufferFormat& format);
    // Channel 1's geometry and the channel's format.
    virtual bool GetFrameGeometryAndFormat(HXR5Channel channel, HXR5FrameGeometry& geometry,
                                           HXR5FrameBufferFormat& format);
    virtual bool FormatChangeResizesFrames(HXR5Channel channel, HXR5FrameGeometry geometry,
                                           HXR5FrameBufferFormat oldFormat, HXR5FrameBufferFormat newFormat);
    virtual bool GeometryChangeResizesFrames(HXR5Channel channel, HXR5FrameGeometry oldGeometry,
                                             HXR5FrameGeometry newGeometry, HXR5FrameBufferFormat format);
    // The frame size and count the override gives; false without an override.
    virtual bool GetFrameSizeAndCount(uint32_t& size, uint32_t& count);

    // Interrupts and waits per channel (chxr5_card_interrupts.cpp). Channel c
    // (0..7) has an output and an input vertical-interrupt kind and field-ID
    // bit; a channel outside those tables is refused. The waits give each
    // interrupt kWaitFieldMs.
    static constexpr uint32_t kWaitFieldMs = 50;
    virtual bool EnableInterrupt(HXR5InterruptKind kind);
    virtual bool EnableOutputInterrupt(HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool EnableInputInterrupt(const HXR5ChannelSet& channels);
    virtual bool EnableInputInterrupt(HXR5Channel channel = HXR5_CHANNEL1);
    // The vertical kinds stay enabled: true without a request.
    virtual bool DisableInterrupt(HXR5InterruptKind kind);
    virtual bool DisableOutputInterrupt(HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool DisableInputInterrupt(const HXR5ChannelSet& channels);
    virtual bool DisableInputInterrupt(HXR5Channel channel = HXR5_CHANNEL1);
    // kRegVidIntControl and kRegVidIntControl2, whole.
    virtual bool ReadVideoInterruptControl(uint32_t& control, uint32_t& control2);
    virtual bool SubscribeEvent(HXR5InterruptKind kind);
    virtual bool SubscribeOutputVerticalEvent(const HXR5ChannelSet& channels);
    virtual bool SubscribeOutputVerticalEvent(HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool SubscribeInputVerticalEvent(const HXR5ChannelSet& channels);
    virtual bool SubscribeInputVerticalEvent(HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool UnsubscribeEvent(HXR5InterruptKind kind);
    virtual bool UnsubscribeInputVerticalEvent(const HXR5ChannelSet& channels);
    virtual bool UnsubscribeInputVerticalEvent(HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool UnsubscribeOutputVerticalEvent(const HXR5ChannelSet& channels);
    virtual bool UnsubscribeOutputVerticalEvent(HXR5Channel channel = HXR5_CHANNEL1);
    // The driver's counts of the channel's vertical interrupts (0 unless read).
    virtual bool GetOutputVerticalInterruptCount(uint32_t& count, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool GetInputVerticalInterruptCount(uint32_t& count, HXR5Channel channel = HXR5_CHANNEL1);
    // The waits that this object has seen end signalled (0 for a bad channel).
    virtual bool GetOutputVerticalEventCount(uint32_t& count, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool GetInputVerticalEventCount(uint32_t& count, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool SetOutputVerticalEventCount(uint32_t count, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool SetInputVerticalEventCount(uint32_t count, HXR5Channel channel = HXR5_CHANNEL1);
    // The field the channel is in: 0 or 1; 2 when it cannot be read.
    virtual bool GetOutputFieldID(HXR5Channel channel, uint32_t& fieldID);
    virtual bool GetInputFieldID(HXR5Channel channel, uint32_t& fieldID);
    // Up to repeatCount vertical interrupts, each within kWaitFieldMs; stops
    // at the first that does not come.
    virtual bool WaitForOutputVerticalInterrupt(HXR5Channel channel = HXR5_CHANNEL1, uint16_t repeatCount = 1);
    // One vertical interrupt, and one more when the field is not fieldID then.
    virtual bool WaitForOutputFieldID(uint32_t fieldID, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool WaitForInputVerticalInterrupt(HXR5Channel channel = HXR5_CHANNEL1, uint16_t repeatCount = 1);
    virtual bool WaitForInputFieldID(uint32_t fieldID, HXR5Channel channel = HXR5_CHANNEL1);

    // Stream channel messages (chxr5_card_stream_messages.cpp): one command
    // bit to a stream in a 'stch' message; the status word the driver wrote,
    // or HXR5StreamChannelMessage::kStatusSendFailed when the send failed.
    // The forms with a message leave the reply in it.
    virtual uint32_t StreamChannelCommand1(uint32_t stream);
    virtual uint32_t StreamChannelCommand2(uint32_t stream);
    virtual uint32_t StreamChannelCommand4(uint32_t stream, HXR5StreamChannelMessage& message);
    virtual uint32_t StreamChannelCommand8(uint32_t stream, HXR5StreamChannelMessage& message);
    virtual uint32_t StreamChannelCommand16(uint32_t stream, HXR5StreamChannelMessage& message);
    virtual uint32_t StreamChannelCommand32(uint32_t stream, HXR5StreamChannelMessage& message);
    virtual uint32_t StreamChannelCommand64(uint32_t stream, HXR5StreamChannelMessage& message);
    // The payload refers to the caller's memory, which must outlive the call.
    virtual uint32_t StreamBufferCommand2(uint32_t stream, const HXR5Buffer& payload, uint64_t value,
                                          HXR5StreamChannelMessage& message);
    virtual uint32_t StreamBufferCommand4(uint32_t stream, HXR5StreamChannelMessage& message);
    virtual uint32_t StreamBufferCommand8(uint32_t stream, uint64_t value, HXR5StreamChannelMessage& message);

    // SDI VPID registers (chxr5_card_vpid.cpp). Output and input are SDI
    // connector indexes from 0; input words are byte-reversed between register
    // and caller except on DEVICE_ID_TIBUWQI.
    // A non-zero vpidA starts insertion (words first, then the overwrite and
    // insert bits); 0 stops it and clears both words.
    virtual bool SetSDIOutVPID(uint32_t vpidA, uint32_t vpidB, uint16_t output);
    virtual bool GetSDIOutVPID(uint32_t& vpidA, uint32_t& vpidB, uint16_t output);
    // False with both 0 when link A carries no valid VPID; vpidB is 0 when
    // link B carries none.
    virtual bool ReadSDIInVPID(uint32_t input, uint32_t& vpidA, uint32_t& vpidB);
    virtual bool IsSDIInVPIDLinkAValid(uint32_t input);
    virtual bool IsSDIInVPIDLinkBValid(uint32_t input);
    virtual bool SetVPIDTransferCharacteristics(uint32_t value, HXR5Channel channel);
    virtual bool GetVPIDTransferCharacteristics(uint32_t& value, HXR5Channel channel);
    virtual bool SetVPIDColorimetry(uint32_t value, HXR5Channel channel);
    virtual bool GetVPIDColorimetry(uint32_t& value, HXR5Channel channel);
    virtual bool SetVPIDLuminance(uint32_t value, HXR5Channel channel);
    virtual bool GetVPIDLuminance(uint32_t& value, HXR5Channel channel);
    virtual bool SetVPIDRGBRange(uint32_t value, HXR5Channel channel);
    virtual bool GetVPIDRGBRange(uint32_t& value, HXR5Channel channel);
    // The driver's unnamed per-channel VPID settings, named after channel 1's
    // virtual register: a flag; enable in bit 16 with a 16-bit value; enable
    // with a flag.
    virtual bool SetVReg10721(bool flag, HXR5Channel channel);
    virtual bool GetVReg10721(bool& flag, HXR5Channel channel);
    virtual bool SetVReg10689(bool enable, uint16_t value, HXR5Channel channel);
    virtual bool GetVReg10689(bool& enable, uint16_t& value, HXR5Channel channel);
    virtual bool SetVReg10690(bool enable, uint16_t value, HXR5Channel channel);
    virtual bool GetVReg10690(bool& enable, uint16_t& value, HXR5Channel channel);
    virtual bool SetVReg10691(bool enable, uint16_t value, HXR5Channel channel);
    virtual bool GetVReg10691(bool& enable, uint16_t& value, HXR5Channel channel);
    virtual bool SetVReg10692(bool enable, uint16_t value, HXR5Channel channel);
    virtual bool GetVReg10692(bool& enable, uint16_t& value, HXR5Channel channel);
    virtual bool SetVReg10729(bool enable, bool flag, HXR5Channel channel);
    virtual bool GetVReg10729(bool& enable, bool& flag, HXR5Channel channel);
    virtual bool WriteSDIInVPID(uint32_t input, uint32_t vpidA, uint32_t vpidB);

    // SDI outputs, inputs, bypass relays and receivers (chxr5_card_sdi.cpp).
    // Ports are indexes from 0; sets of ports are visited in ascending order
    // without stopping at a failure.
    virtual bool SetSDIOut1ControlHighByte(uint32_t value);
    virtual bool GetSDIOut1ControlHighByte(uint32_t& value);
    virtual bool SetSDIOut2ControlHighByte(uint32_t value);
    virtual bool GetSDIOut2ControlHighByte(uint32_t& value);
    // 2048-wide and four-times standards go out as 1080 or 1080p with the
    // 2Kx1080 mode on or off; the getter reads them back with the link speed.
    virtual bool SetSDIOutputStandard(const HXR5ChannelSet& outputs, HXR5Standard standard);
    virtual bool SetSDIOutputStandard(uint32_t output, HXR5Standard standard);
    virtual bool GetSDIOutputStandard(uint32_t output, HXR5Standard& standard);
    // Ports that are not bidirectional always transmit.
    virtual bool SetSDITransmitEnable(const HXR5ChannelSet& outputs, bool on);
    virtual bool SetSDITransmitEnable(uint32_t output, bool on);
    virtual bool GetSDITransmitEnable(uint32_t output, bool& on);
    virtual bool GetTransmitSDIs(HXR5ChannelSet& outputs);
    virtual bool SetSDIOut2Kx1080Enable(uint32_t output, bool on);
    virtual bool GetSDIOut2Kx1080Enable(uint32_t output, bool& on);
    virtual bool SetSDIOut3GEnable(uint32_t output, bool on);
    virtual bool GetSDIOut3GEnable(uint32_t output, bool& on);
    virtual bool SetSDIOut3GbEnable(uint32_t output, bool on);
    virtual bool GetSDIOut3GbEnable(uint32_t output, bool& on);
    // 6G and 12G exclude each other; without per-channel TSI every output
    // shares kRegSDIOut3Control's bits.
    virtual bool SetSDIOut6GEnable(uint32_t output, bool on);
    virtual bool GetSDIOut6GEnable(uint32_t output, bool& on);
    virtual bool SetSDIOut12GEnable(uint32_t output, bool on);
    virtual bool GetSDIOut12GEnable(uint32_t output, bool& on);
    // The audio system of data stream 1 (or 2); 8 unless read.
    virtual bool SetSDIOutputAudioSystem(const HXR5ChannelSet& outputs, HXR5AudioSystem system, bool ds2);
    virtual bool SetSDIOutputAudioSystem(uint32_t output, HXR5AudioSystem system);
    virtual bool GetSDIOutputAudioSystem(uint32_t output, HXR5AudioSystem& system);
    virtual bool SetSDIOutputDS2AudioSystem(uint32_t output, HXR5AudioSystem system);
    virtual bool GetSDIOutputDS2AudioSystem(uint32_t output, HXR5AudioSystem& system);
    // Relay pairs 0 (SDI 1-2) and 1 (SDI 3-4): 1 bypassed, 0 through the
    // device, 2 unless read. Every change kicks the watchdog first.
    virtual bool GetSDIRelayPosition(uint32_t& position, uint32_t pair);
    virtual bool GetSDIRelayManualControl(uint32_t& control, uint32_t pair);
    virtual bool SetSDIRelayManualControl(uint32_t control, uint32_t pair);
    virtual bool GetSDIWatchdogEnable(bool& on, uint32_t pair);
    virtual bool SetSDIWatchdogEnable(bool on, uint32_t pair);
    virtual bool GetSDIWatchdogStatus(uint32_t& status);
    // In 8-ns ticks.
    virtual bool GetSDIWatchdogTimeout(uint32_t& ticks);
    virtual bool SetSDIWatchdogTimeout(uint32_t ticks);
    virtual bool KickSDIWatchdog();
    virtual bool SetSDIInput3GbTo3GaConversion(uint32_t input, bool on);
    virtual bool SetSDIInput3GbTo3GaConversion(const HXR5ChannelSet& inputs, bool on);
    virtual bool GetSDIInput3GbTo3GaConversion(uint32_t input, bool& on);
    virtual bool SetSDIOutControlBit23(const HXR5ChannelSet& outputs, bool on);
    virtual bool SetSDIOutControlBit23(uint32_t output, bool on);
    virtual bool GetSDIOutControlBit23(uint32_t output, bool& on);
    virtual bool SetSDIOutControlBit22(const HXR5ChannelSet& outputs, bool on);
    virtual bool SetSDIOutControlBit22(uint32_t output, bool on);
    virtual bool GetSDIOutControlBit22(uint32_t output, bool& on);
    // The receiver of an input: false or 0 without SDI error checks.
    virtual bool GetSDITRSError(uint32_t input);
    virtual bool GetSDILock(uint32_t input);
    virtual uint32_t GetSDIUnlockTally(uint32_t input);
    virtual uint32_t GetCRCErrorCountA(uint32_t input);
    virtual uint32_t GetCRCErrorCountB(uint32_t input);

    // Detected input video formats (chxr5_card_input_detection.cpp): 0 for
    // no signal or a format without a code.
    virtual bool SetSecondaryFormatSelect(uint32_t value);
    virtual bool GetSecondaryFormatSelect(uint32_t& value);
    virtual bool SetInputSelect(uint32_t value);
    virtual bool GetInputSelect(uint32_t& value);
    // psf: the caller's word that an interlaced SDI transport carries a
    // progressive picture, where no VPID says so.
    virtual HXR5VideoFormat GetInputVideoFormat(HXR5InputSource source, bool psf = false);
    virtual HXR5VideoFormat GetSDIInputVideoFormat(uint32_t input, bool psf = false);
    virtual HXR5VideoFormat GetHDMIInputVideoFormat(uint32_t input);
    virtual HXR5VideoFormat GetAnalogInputVideoFormat();
    virtual HXR5VideoFormat GetAnalogCompositeInputVideoFormat();
    virtual HXR5VideoFormat GetReferenceVideoFormat();
    // HXR5FrameRate 1..18, else 0.
    virtual uint32_t GetSDIInputFrameRate(uint32_t input);
    // Raster code 0..19, else 20.
    virtual uint32_t GetSDIInputRasterCode(uint32_t input);
    virtual bool GetSDIInputProgressive(uint32_t input);
    // on is false when the read fails; the result is the read's.
    virtual bool GetSDIInputIs3G(bool& on, uint32_t input);
    virtual bool GetSDIInputIs3GLevelB(bool& on, uint32_t input);
    virtual bool GetSDIInputIs6G(bool& on, uint32_t input);
    virtual bool GetSDIInputIs12G(bool& on, uint32_t input);

    // HDMI register lookups (chxr5_card_hdmi.cpp): the register of an output's
    // (or input's) fields by the device's HDMI version; false for an index at
    // or above the device's count, or without HDMI.
    virtual bool GetHDMIOutControlRegister(uint32_t& registerNumber, uint32_t output);
    virtual bool GetHDMIOutStatusRegister(uint32_t& registerNumber, uint32_t output);
    // Some output settings live in the input control register.
    virtual bool GetHDMIInputControlRegister(uint32_t& registerNumber, uint32_t output);
    virtual bool GetHDMIOutStatusWordRegister(uint32_t& registerNumber, uint32_t output);
    virtual bool GetHDMIOutHDRGreenPrimaryRegister(uint32_t& registerNumber, uint32_t output);
    virtual bool GetHDMIOutHDRBluePrimaryRegister(uint32_t& registerNumber, uint32_t output);
    virtual bool GetHDMIOutHDRRedPrimaryRegister(uint32_t& registerNumber, uint32_t output);
    virtual bool GetHDMIOutHDRWhitePointRegister(uint32_t& registerNumber, uint32_t output);
    virtual bool GetHDMIOutHDRMasteringLuminanceRegister(uint32_t& registerNumber, uint32_t output);
    virtual bool GetHDMIOutHDRLightLevelRegister(uint32_t& registerNumber, uint32_t output);
    virtual bool GetHDMIOutHDRControlRegister(uint32_t& registerNumber, uint32_t output);
    // The input's status (or control) register; 0 unless found.
    virtual bool GetHDMIInputRegister(uint32_t& registerNumber, uint32_t input, bool control);
    virtual bool ReadHDMIInputRegister(uint32_t& value, uint32_t input, bool control);

    // Miscellaneous controls and crosspoint lists (chxr5_card_controls.cpp).
    virtual bool SetGlobalControlBit27(bool on);
    virtual bool GetGlobalControlBit27(bool& on);
    virtual bool SetGlobalControlBit23(bool on);
    virtual bool GetGlobalControlBit23(bool& on);
    virtual bool SetChannelControlExtendedBit2(HXR5Channel channel, bool on);
    virtual bool GetChannelControlExtendedBit2(HXR5Channel channel, bool& on);
    virtual bool GetLineCount(uint32_t& count);
    virtual bool HasPCIDeviceIDGroupB();
    virtual bool HasPCIDeviceIDGroupA();
    // The four LEDs, bits 16-19 of kRegGlobalControl.
    virtual bool SetLEDState(uint32_t value);
    virtual bool GetLEDState(uint32_t& value);
    virtual bool SetDMAControlBit4(bool on);
    virtual bool GetDMAControlBit4(bool* on);
    virtual bool GetDMAControlBit5(bool* on);
    virtual bool SetAnalogOutControlLowBits(uint32_t value);
    virtual bool GetAnalogOutControlLowBits(uint32_t& value);
    virtual bool SetAnalogOutControlHighByte(uint32_t value);
    virtual bool GetAnalogOutControlHighByte(uint32_t& value);
    // The input-to-output connections the route ROM allows; cleared first.
    virtual bool GetRouteROMConnections(HXR5ConnectionMultimap& connections);
    virtual bool GetSupportedInputCrosspoints(HXR5InputCrosspointSet& inputs);
    virtual bool GetSupportedOutputCrosspoints(HXR5OutputCrosspointSet& outputs);
    virtual bool SetDC1Bit0(bool on);
    virtual bool GetDC1Bit0(bool& on);
    virtual bool SetDC1Bit1(bool on);
    virtual bool GetDC1Bit1(bool& on);
    virtual bool SetDC1Bit2(bool on);
    virtual bool GetDC1Bit2(bool& on);
    virtual bool SetDC1Bit3(bool on);
    virtual bool GetDC1Bit3(bool& on);
    // Parity 0 none, 1 odd, 2 even (255 unless read); 9600, 19200 or 38400
    // baud. Without settable rates a port reads as 38400 with odd parity.
    virtual bool SetUARTParity(uint32_t port, uint32_t parity);
    virtual bool GetUARTParity(uint32_t port, uint32_t& parity);
    virtual bool SetUARTBaudRate(uint32_t port, uint32_t baud);
    virtual bool GetUARTBaudRate(uint32_t port, uint32_t& baud);

    // Converter and analog controls (chxr5_card_converters.cpp): one field
    // each, as hxr5_converter_fields.h lists them.
#define HXR5_CONVERTER_ACCESSORS(name, reg, mask, shift) \
    virtual bool Set##name(uint32_t value);              \
    virtual bool Get##name(uint32_t& value);
    HXR5_CONVERTER_FIELDS(HXR5_CONVERTER_ACCESSORS)
#undef HXR5_CONVERTER_ACCESSORS
    virtual bool SetUFCClock(bool on);
    virtual bool GetUFCClock(bool& on);
    // The converter's standards, pulldown and PsF (and on devices with two
    // converters the rates) of the mode; false for a mode above 30 or when a
    // write failed (the others are still made).
    virtual bool SetConversionMode(HXR5ConversionMode mode);
    // The lowest mode of the two standards, 37 for none; false when a read
    // fails or the input standard is above 4.
    virtual bool GetConversionMode(HXR5ConversionMode& mode);
    // Analog output selections 0..14 as two fields; the lower of two
    // selections that share fields reads back.
    virtual bool SetAnalogOutSelection(uint32_t selection);
    virtual bool GetAnalogOutSelection(uint32_t& selection);

    // HDMI input and output fields (chxr5_card_hdmi.cpp). Output fields go
    // through the lookups above; out values are stored after a good read
    // unless a start value is named.
    virtual bool GetHDMIInputColorMode(uint32_t& mode, uint32_t input);
    virtual bool SetHDMIInputRGBGamut(uint32_t value, uint32_t input);
    virtual bool GetHDMIInputRGBGamut(uint32_t& value, uint32_t input);
    // HXR5HDMIAudioChannels; 2 unless read.
    virtual bool GetHDMIInputAudioChannels(uint32_t& channels, uint32_t input);
    virtual bool SetHDMIInputBits4To5(uint32_t value, uint32_t input);
    virtual bool GetHDMIInputBits4To5(uint32_t& value, uint32_t input);
    // HXR5HDMIProtocol; 2 unless read.
    virtual bool GetHDMIInputProtocol(uint32_t& protocol, uint32_t input);
    virtual bool GetHDMIInputLock(bool& locked, uint32_t input);
    virtual bool SetHDMIInput8ChannelSource(bool on, uint32_t input);
    virtual bool GetHDMIInput8ChannelSource(bool& on, uint32_t input);
    // An input takes the depth its source sends; always false.
    virtual bool SetHDMIInputBitDepth(uint32_t depth, uint32_t input);
    // HXR5HDMIBitDepth; 3 first, false for a field of 3.
    virtual bool GetHDMIInputBitDepth(uint32_t& depth, uint32_t input);
    virtual bool GetHDMIInputSwapAudio34(bool& on, uint32_t input);
    virtual bool SetHDMIInputSwapAudio34(bool on, uint32_t input);
    virtual bool GetHDMIInputAVIGamut(uint32_t& gamut, uint32_t input);
    // The driver's AVI information of input 0 or 1; 0 unless read.
    virtual bool GetHDMIInputAVIInfo(uint32_t& info, uint32_t input);
    virtual bool GetHDMIInputAVIInfoBit4(bool& on, uint32_t input);
    virtual bool SetHDMIOut3DBit3(bool on);
    virtual bool GetHDMIOut3DBit3(bool& on);
    virtual bool SetHDMIOut3DBits4To7(uint32_t value);
    virtual bool GetHDMIOut3DBits4To7(uint32_t& value);
    virtual bool SetHDMIOutControlBit7(bool on);
    virtual bool SetHDMIOutVideoStandard(uint32_t standard, uint32_t output);
    // 16 when the output has no register.
    virtual bool GetHDMIOutVideoStandard(uint32_t& standard, uint32_t output);
    // 0 YC422, 1 RGB, 2 YC420.
    virtual bool SetHDMIOutSourceSampling(uint32_t sampling, uint32_t output);
    virtual bool GetHDMIOutSourceSampling(uint32_t& sampling, uint32_t output);
    // HXR5FrameRate 1..18.
    virtual bool SetHDMIOutVideoRate(uint32_t rate, uint32_t output);
    virtual bool GetHDMIOutVideoRate(uint32_t& rate, uint32_t output);
    virtual bool SetHDMIOutRange(uint32_t range, uint32_t output);
    virtual bool GetHDMIOutRange(uint32_t& range, uint32_t output);
    // RGB or YCbCr (never Auto).
    virtual bool SetHDMIOutColorSpace(HXR5HDMIColorSpace space, uint32_t output);
    virtual bool GetHDMIOutColorSpace(HXR5HDMIColorSpace& space, uint32_t output);
    virtual bool SetHDMIOutColorModeBit(uint32_t value, uint32_t output);
    virtual bool GetHDMIOutColorModeBit(uint32_t& value, uint32_t output);
    // Control bits 14 and 20-21 and input control bit 26, all three written.
    virtual bool SetHDMIOutBitDepth(HXR5HDMIBitDepth depth, uint32_t output);
    virtual bool GetHDMIOutBitDepth(HXR5HDMIBitDepth& depth, uint32_t output);
    virtual bool SetHDMIOutProtocol(HXR5HDMIProtocol protocol, uint32_t output);
    virtual bool GetHDMIOutProtocol(uint32_t& protocol, uint32_t output);
    virtual bool SetHDMIOutControlBit1(bool on, uint32_t output);
    virtual bool GetHDMIOutControlBit1(bool& on, uint32_t output);
    virtual bool SetHDMIOutAudioLoopback(bool on, uint32_t output);
    virtual bool GetHDMIOutAudioLoopback(bool& on, uint32_t output);
    virtual bool SetHDMIOutPrefer420(bool on, uint32_t output);
    virtual bool GetHDMIOutPrefer420(bool& on, uint32_t output);
    virtual bool GetHDMIOutStatusBit11(uint32_t& value, uint32_t output);
    virtual bool GetHDMIOutStatusBit10(uint32_t& value, uint32_t output);
    virtual bool GetHDMIOutSwapAudio34(bool& on, uint32_t output);
    virtual bool SetHDMIOutSwapAudio34(bool on, uint32_t output);
    virtual bool SetHDMIOutForceParams(bool on, uint32_t output);
    virtual bool GetHDMIOutForceParams(bool& on, uint32_t output);
    virtual bool SetHDMIOutCenterCut(bool on, uint32_t output);
    virtual bool GetHDMIOutCenterCut(bool& on, uint32_t output);
    virtual bool SetRasterizerBit8(bool on);
    virtual bool GetRasterizerBit8(bool& on);
    virtual bool SetRasterizerBit2(bool on);
    virtual bool GetRasterizerBit2(bool& on);
    virtual bool SetRasterizerBit4(bool on);
    virtual bool GetRasterizerBit4(bool& on);
    virtual bool SetRasterizerBits0To1(uint32_t value);
    virtual bool GetRasterizerBits0To1(uint32_t& value);
    // The decoded status word (HDMI version 4 and above); defaults unless read.
    virtual bool GetHDMIOutStatus(HXR5HDMIOutputStatus& status, uint32_t output);

    // HDMI HDR static metadata (chxr5_card_hdr.cpp): devices with HDR output
    // only. Chromaticities in units of 0.00002 (at most 50000), minimum
    // mastering luminance in units of 0.0001. Output 0's values are also kept
    // in its virtual registers.
    virtual bool SetHDMIHDROutEnable(bool enable, uint32_t output);
    virtual bool GetHDMIHDROutEnable(uint32_t output);
    virtual bool SetHDMIDolbyVisionEnable(bool enable, uint32_t output);
    virtual bool GetHDMIDolbyVisionEnable(uint32_t output);
    virtual bool SetHDMIHDRConstantLuminance(uint8_t value, uint32_t output);
    virtual bool GetHDMIHDRConstantLuminance(uint32_t output);
    virtual bool SetHDMIHDRGreenPrimaryX(uint16_t value, uint32_t output);
    virtual bool GetHDMIHDRGreenPrimaryX(uint16_t& value, uint32_t output);
    virtual bool SetHDMIHDRGreenPrimaryY(uint16_t value, uint32_t output);
    virtual bool GetHDMIHDRGreenPrimaryY(uint16_t& value, uint32_t output);
    virtual bool SetHDMIHDRBluePrimaryX(uint16_t value, uint32_t output);
    virtual bool GetHDMIHDRBluePrimaryX(uint16_t& value, uint32_t output);
    virtual bool SetHDMIHDRBluePrimaryY(uint16_t value, uint32_t output);
    virtual bool GetHDMIHDRBluePrimaryY(uint16_t& value, uint32_t output);
    virtual bool SetHDMIHDRRedPrimaryX(uint16_t value, uint32_t output);
    virtual bool GetHDMIHDRRedPrimaryX(uint16_t& value, uint32_t output);
    virtual bool SetHDMIHDRRedPrimaryY(uint16_t value, uint32_t output);
    virtual bool GetHDMIHDRRedPrimaryY(uint16_t& value, uint32_t output);
    virtual bool SetHDMIHDRWhitePointX(uint16_t value, uint32_t output);
    virtual bool GetHDMIHDRWhitePointX(uint16_t& value, uint32_t output);
    virtual bool SetHDMIHDRWhitePointY(uint16_t value, uint32_t output);
    virtual bool GetHDMIHDRWhitePointY(uint16_t& value, uint32_t output);
    virtual bool SetHDMIHDRMaxMasteringLuminance(uint16_t value, uint32_t output);
    virtual bool GetHDMIHDRMaxMasteringLuminance(uint16_t& value, uint32_t output);
    virtual bool SetHDMIHDRMinMasteringLuminance(uint16_t value, uint32_t output);
    virtual bool GetHDMIHDRMinMasteringLuminance(uint16_t& value, uint32_t output);
    virtual bool SetHDMIHDRMaxContentLightLevel(uint16_t value, uint32_t output);
    virtual bool GetHDMIHDRMaxContentLightLevel(uint16_t& value, uint32_t output);
    virtual bool SetHDMIHDRMaxFrameAverageLightLevel(uint16_t value, uint32_t output);
    virtual bool GetHDMIHDRMaxFrameAverageLightLevel(uint16_t& value, uint32_t output);
    virtual bool SetHDMIHDRElectroOpticalTransferFunction(uint8_t value, uint32_t output);
    virtual bool GetHDMIHDRElectroOpticalTransferFunction(uint8_t& value, uint32_t output);
    virtual bool SetHDMIHDRStaticMetadataDescriptorID(uint8_t value, uint32_t output);
    virtual bool GetHDMIHDRStaticMetadataDescriptorID(uint8_t& value, uint32_t output);
    // Field by field in record order, stopping at the first that fails.
    virtual bool SetHDRData(const HXR5HDRRegisterValues& values, uint32_t output);
    // Refused before any write when a value lies outside its range.
    virtual bool SetHDRFloatValues(const HXR5HDRFloatValues& values, uint32_t output);
    virtual bool GetHDRData(HXR5HDRRegisterValues& values, uint32_t output);
    virtual bool GetHDRFloatValues(HXR5HDRFloatValues& values, uint32_t output);
    // HDR signalling off, the preset (ST 2084 with BT.2020 or P3 primaries),
    // signalling on; false without HDR output or when a step failed.
    virtual bool EnableHDMIHDRBT2020(uint32_t output);
    virtual bool EnableHDMIHDRDCIP3(uint32_t output);
    // The metadata the driver captured on HDMI input 0 or 1; all zero and
    // false when none is present.
    virtual bool GetHDMIInputHDRValues(HXR5HDRRegisterValues& values, uint32_t input);
    virtual bool GetHDMIInputHDRFloatValues(HXR5HDRFloatValues& values, uint32_t input);

    // The kinds of register an HDMI output's fields lie in.
    enum HDMIOutRegisterKind : uint32_t {
        kHDMIOutControl,
        kHDMIOutStatus,
        kHDMIOutInputControl,
        kHDMIOutStatusWord,
        kHDMIOutHDRGreenPrimary,
        kHDMIOutHDRBluePrimary,
        kHDMIOutHDRRedPrimary,
        kHDMIOutHDRWhitePoint,
        kHDMIOutHDRMasteringLuminance,
        kHDMIOutHDRLightLevel,
        kHDMIOutHDRControl,
        kHDMIOutRegisterKinds
    };

    // Video adapters (chxr5_card_video_adapters.cpp): older forms of the
    // operations above, each forwarding to the operation it names. Getters'
    // second forms take pointers (false for null); setters' second forms take
    // plain integers.
    // SetVANCMode with mode off, tall (enable) or taller (enable and wide).
    virtual bool SetVANCEnable(const HXR5ChannelSet& channels, bool enable, bool wide);
    // SetVANCMode for one channel; the two values between are not used.
    virtual bool SetVANCModeLegacy(HXR5VANCMode mode, uint32_t unused1, uint32_t unused2,
                                   HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool GetVReg10270(uint32_t* value);
    virtual bool SetVReg10270(int32_t value);
    virtual bool SetRegisterWriteMode(int32_t mode, int32_t channel);
    // The mode read through the pointer.
    virtual bool SetRegisterWriteMode(const HXR5RegWriteMode* mode, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool SetLTCInputEnable(int32_t on);
    virtual bool GetLTCInputEnable(bool* on);

protected:
    // Takes the port CHXR5Card hands down and does nothing else: only CHXR5Card opens.
    explicit CHXR5CardVideo(std::shared_ptr<HXR5DevicePort> port) : CHXR5CardStatus(std::move(port)) {}

    // The channel's global control register: its own entry in independent
    // channel mode (false for an invalid channel), else kRegGlobalControl.
    bool GlobalControlRegisterOf(uint32_t channel, uint32_t& registerNumber);
    // A single bit of SDI input 0..7's byte of the input 3G status registers.
    bool SDIInput3GStatusBit(uint32_t input, uint32_t bit, HXR5RegisterField& field);
    bool ReadSDIInput3GStatusBit(bool& on, uint32_t input, uint32_t bit);
    bool GetHDMIOutRegister(HDMIOutRegisterKind kind, uint32_t& registerNumber, uint32_t output);

private:
    uint32_t SDIInputVPIDWord(uint32_t value);
    // A virtual register of channel c: first + step * c, whole.
    bool SetChannelVirtualRegister(uint32_t first, uint32_t step, uint32_t channel, uint32_t value);
    bool GetChannelVirtualRegister(uint32_t first, uint32_t step, uint32_t channel, uint32_t& value);
    bool SetEnabledValueRegister(uint32_t first, uint32_t step, uint32_t channel, bool enable, uint16_t value);
    bool GetEnabledValueRegister(uint32_t first, uint32_t step, uint32_t channel, bool& enable, uint16_t& value);
    uint32_t SDIOutLinkSpeedRegister(uint32_t output);
    bool SetSDIOutControlBit(uint32_t output, uint32_t bit, bool on);
    bool GetSDIOutControlBit(uint32_t output, uint32_t bit, bool& on);
    bool SetSDIAudioSystemField(uint32_t output, bool ds2, HXR5AudioSystem system);
    bool GetSDIAudioSystemField(uint32_t output, bool ds2, HXR5AudioSystem& system);
    bool GetRelayBit(uint32_t pair, uint32_t bit, uint32_t& out);
    bool SetSDIOutSpareBit(uint32_t output, HXR5FeatureID feature, uint32_t bit, bool on);
    bool GetSDIOutSpareBit(uint32_t output, HXR5FeatureID feature, uint32_t bit, bool& on);
    bool ReadReceiverField(uint32_t input, bool counts, uint32_t mask, uint32_t shift, uint32_t& value);
    bool ReadSplitField(uint32_t registerNumber, uint32_t lowShift, uint32_t bit3, uint32_t& value);

    bool SetDC1Bit(uint32_t bit, bool on);
    bool GetDC1Bit(uint32_t bit, bool& on);
    bool IsValidUART(uint32_t port);
    bool SetConverterField(uint32_t field, uint32_t value);
    bool GetConverterField(uint32_t field, uint32_t& value);
    bool SetHDMIOutField(HDMIOutRegisterKind kind, uint32_t output, uint32_t mask, uint32_t shift, uint32_t value);
    bool GetHDMIOutField(HDMIOutRegisterKind kind, uint32_t output, uint32_t mask, uint32_t shift, uint32_t& value);
    bool SetHDMIOutBit(HDMIOutRegisterKind kind, uint32_t output, uint32_t bit, bool on);
    bool GetHDMIOutBit(HDMIOutRegisterKind kind, uint32_t output, uint32_t bit, bool& on);
    bool IsHDMIInputZero(uint32_t input);
    bool HDMIInputSwapAudioRegister(uint32_t input, uint32_t& registerNumber);
    bool HasHDMIOutput();
    uint32_t HDMIOutStandardMask();
    bool HasRasterizer(bool needOutput);
    // HDR metadata field index (record order, then constant luminance).
    bool SetHDRField(uint32_t index, uint32_t value, uint32_t output);
    bool GetHDRField(uint32_t index, uint32_t& value, uint32_t output);
    bool SetHDRField16(uint32_t index, uint16_t value, uint32_t output);
    bool GetHDRField16(uint32_t index, uint16_t& value, uint32_t output);
    bool SetHDRControlBit(uint32_t bit, bool on, uint32_t output);
    bool GetHDRControlBit(uint32_t bit, uint32_t output);
    bool EnableHDRPreset(const HXR5HDRRegisterValues& preset, uint32_t output);
};
