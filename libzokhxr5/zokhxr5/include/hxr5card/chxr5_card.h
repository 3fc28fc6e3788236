// CHXR5Card: the object through which a user of the device library reaches
// one HXR5 card: it opens the card in its constructor (by index, or by a
// device specification), names and identifies it, answers frame-count and
// capability questions, and carries the card's register-level operations,
// grouped below by area. Every operation that touches the card goes through
// the transport's ReadRegister, WriteRegister and HXR5Message. A card object
// is used by one thread at a time; its device port must outlive it.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chxr5_win_driver_interface.h"
#include "hxr5_ac_frame_range.h"
#include "hxr5_audio_types.h"
#include "hxr5_auto_circulate_command.h"
#include "hxr5_auto_circulate_status_message.h"
#include "hxr5_board_status_types.h"
#include "hxr5_channel_register_tables.h"
#include "hxr5_channel_types.h"
#include "hxr5_connection.h"
#include "hxr5_conversion_mode.h"
#include "hxr5_converter_fields.h"
#include "hxr5_csc_coefficient_set.h"
#include "hxr5_csc_method.h"
#include "hxr5_frame_size.h"
#include "hxr5_frame_stamp.h"
#include "hxr5_hdmi_output_status.h"
#include "hxr5_hdr_values.h"
#include "hxr5_matte_color.h"
#include "hxr5_routing_types.h"
#include "hxr5_rp188.h"
#include "hxr5_sdi_statistics_message.h"
#include "hxr5_video_types.h"

class CHXR5RoutingTable;
struct HXR5AutoCirculateTransferMessage;
struct HXR5S2110AncFormat;
class ZOKLock;

class CHXR5Card : public CHXR5WinDriverInterface {
public:
    // Construction (chxr5_card.cpp)
    // Stays closed until an Open.
    explicit CHXR5Card(std::shared_ptr<HXR5DevicePort> port = nullptr);
    // Opens by specification when it is not blank, else by index; a failed
    // open leaves the card closed (test IsOpen) and reports nothing of its own.
    explicit CHXR5Card(uint32_t index, const std::string& specification = std::string(),
                       std::shared_ptr<HXR5DevicePort> port = nullptr);
    ~CHXR5Card() override;

    // Identity and texts (chxr5_card.cpp)
    // "<model> - <index>".
    virtual std::string GetDisplayName();
    virtual std::string GetModelName();
    virtual std::string GetDeviceIDText();
    // "<model> '<serial>' on '<system name>' at index <n>"; empty when closed.
    std::string GetDescription() override;
    virtual bool GetDriverVersionComponents(uint16_t& major, uint16_t& minor, uint16_t& point, uint16_t& build);
    // "18.0.0.29", or with a build-type letter in place of the last dot; empty on failure.
    virtual std::string GetDriverVersionString();
    // kRegReserved55 in the high half, kRegReserved54 in the low half.
    virtual uint64_t GetSerialNumber();
    virtual bool GetSerialNumberString(std::string& serial);
    virtual uint32_t ReadReserved54();
    virtual uint32_t ReadReserved55();
    // "http://a.b.c.d" of an IP device's first and second address register.
    virtual bool GetWebAddress(std::string& address);
    virtual bool GetSecondWebAddress(std::string& address);
    // Appends the further addresses; the number appended.
    virtual uint32_t GetMoreWebAddresses(std::list<std::string>& addresses);
    // Bits 0-3 of kRegStatus; 0xFFFF when the read fails.
    virtual uint16_t GetStatusLowBits();
    virtual uint32_t GetBreakoutBoardKind();

    // Firmware and installed bitstream (chxr5_card.cpp)
    // Bits 8-15 of kRegDMAControl; 0xFFFF when the read fails.
    virtual uint16_t GetFirmwareRevision();
    // GetFirmwareRevision in lower-case hex without prefix ("ffff" on failure).
    virtual std::string GetFirmwareRevisionString();
    virtual bool GetInstalledBitfileInfo(uint32_t& programLength, std::string& date, std::string& time);
    // "<date> at <time>", or "Unavailable".
    virtual std::string GetBitfileDateTimeString(uint32_t selector = 0);
    virtual std::string GetBitfileInfoString(const HXR5BitFileInfo& info);
    virtual bool IsFailsafeBitfileLoaded(bool& loaded);
    virtual bool CanForceReload(bool& canReload);

    // Validity checks before a per-channel or per-connector register (chxr5_card.cpp)
    virtual bool IsValidChannel(uint32_t channel);
    virtual bool IsInvalidChannel(uint32_t channel);
    virtual bool IsInvalidSDIOutputIndex(uint32_t index);
    virtual bool IsInvalidSDIInputIndex(uint32_t index);
    virtual bool IsInvalidHDMIInputIndex(uint32_t index);

    // Capability questions and frame counts (chxr5_card_capabilities.cpp)
    // The card itself: its IsSupported, GetNumSupported and GetSupportedItems.
    virtual CHXR5Card& GetCapabilities() { return *_capabilities; }
    virtual bool FindVideoFormat(HXR5FrameRate rate, HXR5FrameGeometry geometry, HXR5Standard standard);
    virtual uint32_t GetFrameBufferSizeFor(HXR5FrameGeometry geometry, HXR5FrameBufferFormat format);
    virtual uint32_t GetBaseFrameBufferSize();
    virtual uint32_t GetLastFrameForFormat(HXR5FrameGeometry geometry, HXR5FrameBufferFormat format);
    virtual uint32_t GetFrameCountLessAudio();
    virtual uint32_t GetFrameCountForFormatLessTwo(HXR5FrameGeometry geometry, HXR5FrameBufferFormat format);
    virtual uint32_t GetFrameCountLessTwo();
    virtual uint32_t GetNumAvailableFrames();
    virtual uint32_t GetFrameCountForFormat(HXR5FrameGeometry geometry, HXR5FrameBufferFormat format);
    virtual bool IsVideoFormatSupported(HXR5VideoFormat format);
    virtual bool IsFrameBufferFormatSupported(HXR5FrameBufferFormat format);
    virtual bool IsWidgetSupported(HXR5WidgetID widget);
    virtual bool IsConversionModeSupported(HXR5ConversionMode mode);
    virtual bool IsItem16Supported(uint32_t value);
    virtual bool IsInputSourceSupported(HXR5InputSource source);
    virtual bool HasAudioMixer();
    virtual bool IsBRYIVProduct();
    virtual bool CanStartAudioOnVBI();
    virtual bool HasCrosspointROM();
    virtual bool IsMRSupported();
    virtual bool IsFeature108Set();

    // Register access and register shortcuts (chxr5_card_registers.cpp)
    using CHXR5WinDriverInterface::ReadRegister;
    // The field as a flag (field != 0); value is left alone when the read fails.
    bool ReadRegister(uint32_t registerNumber, bool& value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    virtual bool WriteGlobalControl(uint32_t value);
    virtual bool ReadGlobalControl(uint32_t* value);
    virtual bool ReadStatusRegister(uint32_t* value);
    virtual bool ReadStatus2Register(uint32_t* value);
    virtual bool ReadInputStatusRegister(uint32_t* value);
    virtual bool ReadInputStatus2Register(uint32_t* value);
    virtual bool ReadInput56StatusRegister(uint32_t* value);
    virtual bool ReadInput78StatusRegister(uint32_t* value);
    virtual bool ReadSDIInput3GStatusRegister(uint32_t* value);
    virtual bool ReadSDIInput3GStatus2Register(uint32_t* value);
    virtual bool ReadSDI5678Input3GStatusRegister(uint32_t* value);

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

    // Audio buffers and run state (chxr5_card_audio_buffers.cpp). Each audio
    // system 0..7 owns 8 MiB of frame memory: below the top of memory (system 0
    // highest) on devices with kFeatureAudioBuffersAtMemoryTop, else the last
    // frame of the channel with the system's number. Playback samples start
    // at 0 in it, captured ones at the input offset.
    // The card address of offset bytes into the block (or its input area; 0
    // unless found); systems below kQuantity2047.
    virtual bool GetAudioMemoryOffset(uint32_t offset, uint32_t& address, HXR5AudioSystem system,
                                      bool inputArea = false);
    // 1: the 4 MiB buffer, 0: 1 MiB (1 unless read). Devices with buffers at
    // the top of memory always have 4 MiB and refuse 0.
    virtual bool GetAudioBufferSize(uint32_t& size, HXR5AudioSystem system);
    virtual bool SetAudioBufferSize(uint32_t size, HXR5AudioSystem system);
    virtual bool SetAudioBufferSize(uint32_t size, const HXR5AudioSystemSet& systems);
    // 4 or 1 MiB, and the last address before the buffer wraps, by the size.
    virtual bool GetAudioInputOffset(uint32_t& offset, HXR5AudioSystem system);
    virtual bool GetAudioWrapAddress(uint32_t& address, HXR5AudioSystem system);
    // A side runs while its reset bit is clear.
    virtual bool IsAudioInputRunning(HXR5AudioSystem system, bool& running);
    virtual bool IsAudioOutputRunning(HXR5AudioSystem system, bool& running);
    // Where the hardware last wrote (input) or read (output).
    virtual bool ReadAudioLastIn(uint32_t& address, HXR5AudioSystem system);
    virtual bool ReadAudioLastOut(uint32_t& address, HXR5AudioSystem system);
    virtual bool SetAudioCaptureEnable(HXR5AudioSystem system, bool enable);
    virtual bool GetAudioCaptureEnable(HXR5AudioSystem system, bool& enable);
    virtual bool SetAudioOutputPause(HXR5AudioSystem system, bool pause);
    virtual bool GetAudioOutputPause(HXR5AudioSystem system, bool& pause);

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

    // Audio formats, sources and routing (chxr5_card_audio_formats.cpp).
    // Audio systems 0..7 (a higher number is refused); channel pairs and quads
    // count from channels 1-2 and 1-4. Set forms with a set of systems set
    // each member in ascending order without stopping, true when all did.
    // Loopback 0 off or 1 on (2 unless read); looping back also puts the
    // embedded audio clock on the board reference.
    virtual bool SetAudioLoopBack(uint32_t value, HXR5AudioSystem system);
    virtual bool SetAudioLoopBack(uint32_t value, const HXR5AudioSystemSet& systems);
    virtual bool GetAudioLoopBack(uint32_t& value, HXR5AudioSystem system);
    virtual bool SetAudioAESRateConverterDisable(bool disable, HXR5AudioSystem system);
    virtual bool GetAudioAESRateConverterDisable(bool& disable, HXR5AudioSystem system);
    // Devices with kFeatureAudioSlaveMode64Ch; false unless read.
    virtual bool SetAudioSlaveMode64(HXR5AudioSystem system, bool on);
    virtual bool GetAudioSlaveMode64(HXR5AudioSystem system, bool& on);
    // IP-video devices only.
    virtual bool SetAudioControlBit2(HXR5AudioSystem system, bool on);
    virtual bool GetAudioControlBit2(HXR5AudioSystem system, bool& on);
    // One level for the whole card: 0..15 on the breakout board (kFeature108), else 0..3.
    virtual bool SetAudioAnalogLevel(uint32_t level);
    virtual bool GetAudioAnalogLevel(uint32_t& level);
    // 1: from the video input, 0: from the board reference.
    virtual bool SetEmbeddedAudioClock(uint32_t clock, HXR5AudioSystem system);
    virtual bool GetEmbeddedAudioClock(uint32_t& clock, HXR5AudioSystem system);
    // Every channel pair of the system carries non-PCM data.
    virtual bool SetAudioPCMDisabled(HXR5AudioSystem system, bool disabled);
    virtual bool GetAudioPCMDisabled(HXR5AudioSystem system, bool& disabled);
    // Systems below kQuantity2047; the erase-head getter gives false unless read.
    virtual bool SetAESSyncModeBit(HXR5AudioSystem system, bool on);
    virtual bool GetAESSyncModeBit(HXR5AudioSystem system, bool& on);
    virtual bool SetAudioEraseHeadEnable(HXR5AudioSystem system, bool on);
    virtual bool GetAudioEraseHeadEnable(HXR5AudioSystem system, bool& on);
    // 13-bit delay fields of devices with kFeatureAudioDelay.
    virtual bool SetAudioLowerDelay(HXR5AudioSystem system, uint32_t delay);
    virtual bool GetAudioLowerDelay(HXR5AudioSystem system, uint32_t& delay);
    virtual bool SetAudioUpperDelay(HXR5AudioSystem system, uint32_t delay);
    virtual bool GetAudioUpperDelay(HXR5AudioSystem system, uint32_t& delay);
    virtual bool SetAudioPlayCaptureMode(HXR5AudioSystem system, bool on);
    virtual bool GetAudioPlayCaptureMode(HXR5AudioSystem system, bool& on);
    // The analog monitor output: a pair 0..7 of a system; the register keeps
    // the two low bits of the system.
    virtual bool SetAudioOutputMonitorSource(HXR5AudioChannelPair pair, HXR5AudioSystem system);
    virtual bool GetAudioOutputMonitorSource(HXR5AudioChannelPair& pair, HXR5AudioSystem& system);
    // The audio embedder of SDI output 0..7 (true unless read).
    virtual bool SetAudioOutputEmbedderState(uint32_t output, bool enabled);
    virtual bool GetAudioOutputEmbedderState(uint32_t output, bool& enabled);
    // Analog channels 1-4 (group 0) or 5-8 (group 1) transmit rather than
    // receive; devices with kFeatureBidirectionalAnalogAudio (false unless read).
    virtual bool SetAnalogAudioTransmitEnable(uint32_t group, bool transmit);
    virtual bool GetAnalogAudioTransmitEnable(uint32_t group, bool& transmit);
    // 0 both groups transmit, 1 channels 5-8 only, 2 channels 1-4 only, 3 neither.
    virtual bool SetAnalogAudioIOConfiguration(uint32_t configuration);
    virtual bool GetAnalogAudioIOConfiguration(uint32_t& configuration);
    // The driver's switch that suspends the system's own audio.
    virtual bool SetSuspendSystemAudio(bool suspend);
    virtual bool GetSuspendSystemAudio(bool& suspend);
    virtual bool SetBreakoutBoardAnalogSelect(uint32_t value);
    // HDMI output fields, in the output's control and input control registers.
    virtual bool SetHDMIOutAudioChannels(HXR5HDMIAudioChannels channels, uint32_t output);
    virtual bool GetHDMIOutAudioChannels(HXR5HDMIAudioChannels& channels, uint32_t output);
    virtual bool SetHDMIInputControlBits16(uint32_t value, uint32_t output);
    virtual bool GetHDMIInputControlBits16(uint32_t& value, uint32_t output);
    virtual bool SetHDMIOutControlBits16(uint32_t value, uint32_t output);
    virtual bool GetHDMIOutControlBits16(uint32_t& value, uint32_t output);
    // The source-select register whole, and the card's audio counter.
    virtual bool ReadAudioSourceSelect(uint32_t& value, HXR5AudioSystem system);
    virtual bool WriteAudioSourceSelect(uint32_t value, HXR5AudioSystem system);
    virtual bool ReadAudioCounter(uint32_t& value, HXR5AudioSystem system);
    // 6, 8 or 16 channels.
    virtual bool SetNumberAudioChannels(uint32_t count, HXR5AudioSystem system);
    virtual bool SetNumberAudioChannels(uint32_t count, const HXR5AudioSystemSet& systems);
    virtual bool GetNumberAudioChannels(uint32_t& count, HXR5AudioSystem system);
    // 192 kHz is refused for the first system.
    virtual bool SetAudioRate(HXR5AudioRate rate, HXR5AudioSystem system);
    virtual bool GetAudioRate(HXR5AudioRate& rate, HXR5AudioSystem system);
    // Systems below kQuantity2046. Embedded audio and source 3 also take the
    // video input (0..7) and its clock; the getter gives the input of
    // embedded audio only (source 5 and input 8 unless read).
    virtual bool SetAudioSystemInputSource(HXR5AudioSystem system, HXR5AudioSource source, uint32_t embeddedInput);
    virtual bool GetAudioSystemInputSource(HXR5AudioSystem system, HXR5AudioSource& source, uint32_t& embeddedInput);
    // The video input 0..7 of embedded audio; systems 4..7 take inputs 4..7.
    virtual bool SetEmbeddedAudioInput(uint32_t input, HXR5AudioSystem system);
    virtual bool GetEmbeddedAudioInput(uint32_t& input, HXR5AudioSystem system);
    // Non-PCM flags of pairs 0..7 (kFeaturePCMControl); the set form sets
    // all eight, its members non-PCM, and stops at the first failure.
    virtual bool SetAudioPCMControl(HXR5AudioSystem system, HXR5AudioChannelPair pair, bool nonPCM);
    virtual bool SetAudioPCMControl(HXR5AudioSystem system, const HXR5AudioChannelPairSet& nonPCMPairs);
    virtual bool GetAudioPCMControl(HXR5AudioSystem system, HXR5AudioChannelPair pair, bool& nonPCM);
    // Every pair of the system's channel count when PCM is disabled, else
    // the pairs flagged non-PCM.
    virtual bool GetNonPCMChannelPairs(HXR5AudioSystem system, HXR5AudioChannelPairSet& pairs);
    // Pairs 0..7 the system's input carries.
    virtual bool GetDetectedAudioChannelPairs(HXR5AudioSystem system, HXR5AudioChannelPairSet& pairs);
    virtual bool IsAudioChannelPairPresent(HXR5AudioSystem system, HXR5AudioChannelPair pair, bool& present);
    // AES input pairs 0..7 that are present (kFeatureAESAudioIn).
    virtual bool GetDetectedAESChannelPairs(HXR5AudioChannelPairSet& pairs);
    // The pairs an SDI input carries (kFeatureSDIInputAudioDetect), up to the
    // device's channel count.
    virtual bool GetSDIInputAudioPairsPresent(uint32_t input, HXR5AudioChannelPairSet& pairs);
    virtual bool GetSDIInputAudioPairsAbsent(uint32_t input, HXR5AudioChannelPairSet& pairs);
    virtual bool IsSDIInputAudioPairPresent(uint32_t input, HXR5AudioChannelPair pair, bool& present);
    // AES outputs 4g+1..4g+4 (group g 0..3) take a quad 0..3 of a system 0..3
    // (the getter gives 8 and 32 unless read).
    virtual bool SetAESOutputSource(uint32_t group, HXR5AudioSystem system, HXR5AudioChannelQuad quad);
    virtual bool GetAESOutputSource(uint32_t group, HXR5AudioSystem& system, HXR5AudioChannelQuad& quad);
    // What an HDMI output plays: a pair (two channels) or a quad (eight) of a
    // system; HDMI hardware up to version 3 keeps one source for the card.
    // An output at or above kCountHDMIOutputs is refused.
    virtual bool SetHDMIOutAudioSource2Channel(HXR5AudioChannelPair pair, HXR5AudioSystem system, uint32_t output);
    virtual bool GetHDMIOutAudioSource2Channel(HXR5AudioChannelPair& pair, HXR5AudioSystem& system, uint32_t output);
    virtual bool SetHDMIOutAudioSource8Channel(HXR5AudioChannelQuad quad, HXR5AudioSystem system, uint32_t output);
    virtual bool GetHDMIOutAudioSource8Channel(HXR5AudioChannelQuad& quad, HXR5AudioSystem& system, uint32_t output);

    // Audio mixer (chxr5_card_audio_mixer.cpp), devices with kFeatureAudioMixer:
    // inputs 0 (main), 1 and 2 (auxiliary), each fed by an audio system; gains
    // are linear with 0x10000 as unity; a 1 in a mute mask mutes (input masks:
    // bit 0 left, bit 1 right). Getters preset their out value (source 8, pair 64, else 0).
    virtual bool GetAudioMixerInputSource(uint32_t input, HXR5AudioSystem& source);
    // An audio system number, or kCountAudioSystems itself.
    virtual bool SetAudioMixerInputSource(uint32_t input, HXR5AudioSystem source);
    // The auxiliary inputs always take pair 0; only the main input's is set (pairs 0..7).
    virtual bool GetAudioMixerInputChannelSelect(uint32_t input, HXR5AudioChannelPair& pair);
    virtual bool SetAudioMixerInputChannelSelect(uint32_t input, HXR5AudioChannelPair pair);
    // Channel 0 (left) or 1 (right); the main input has one gain for both.
    virtual bool GetAudioMixerInputGain(uint32_t input, uint32_t channel, uint32_t& gain);
    virtual bool SetAudioMixerInputGain(uint32_t input, uint32_t channel, uint32_t gain);
    virtual bool GetAudioMixerInputChannelsMute(uint32_t input, uint32_t& mutes);
    virtual bool SetAudioMixerInputChannelsMute(uint32_t input, uint32_t mutes);
    // Bit n mutes main output channel n + 1.
    virtual bool GetAudioMixerOutputChannelsMute(uint16_t& mutes);
    virtual bool SetAudioMixerOutputChannelsMute(uint16_t mutes);
    // Samples per meter reading: 1..32768, stored as a power of two (rounded
    // down); no feature test.
    virtual bool GetAudioMixerLevelsSampleCount(uint32_t& count);
    virtual bool SetAudioMixerLevelsSampleCount(uint32_t count);
    // One word kept in two registers (the set's result is the second write's).
    virtual bool GetAudioMixerControlWord(uint32_t& word);
    virtual bool SetAudioMixerControlWord(uint32_t word);
    // A 6-bit field of devices with kFeature103.
    virtual bool GetAudioRegister2368Field(uint32_t& value);
    virtual bool SetAudioRegister2368Field(uint32_t value);
    // Two entries per pair in ascending pair order, left (low 16 bits of the
    // meter) then right; an empty set means every pair of the input (pair 0
    // alone for an auxiliary input) or of the output. A pair the input has
    // not refuses the call with no entries; a failed read gives zeros and false.
    virtual bool GetAudioMixerInputLevels(uint32_t input, const HXR5AudioChannelPairSet& pairs,
                                          std::vector<uint32_t>& levels);
    virtual bool GetAudioMixerOutputLevels(const HXR5AudioChannelPairSet& pairs, std::vector<uint32_t>& levels);

    // Register operations in one driver message, with register fall-backs
    // where the driver does not take it (chxr5_card_register_messages.cpp).
    // Bank-select write, then a read of the target into target.fRegValue.
    virtual bool BankSelectReadRegister(const HXR5RegisterInfo& bankSelect, HXR5RegisterInfo& target);
    // Every write in order; false (and one report naming the failed ones)
    // when any failed or the card is closed; an empty list is true.
    virtual bool WriteRegisters(const HXR5RegisterInfoList& registers);
    virtual bool BankSelectWriteRegister(const HXR5RegisterInfo& bankSelect, const HXR5RegisterInfo& target);
    // A tagged block of the driver's virtual data; no fall-back.
    virtual bool WriteVirtualData(uint32_t tag, const void* data, uint32_t byteCount);
    virtual bool ReadVirtualData(uint32_t tag, void* data, uint32_t byteCount);
    // The driver's mailbox lock; true when granted (released, aborted).
    virtual bool AcquireMailBoxLock();
    virtual bool ReleaseMailBoxLock();
    virtual bool AbortMailBoxLock();
    // The SDI receivers' statistics into the message's eight records, from
    // the driver or else from the receiver registers; false when closed or
    // without SDI error checks.
    virtual bool GetSDIStatistics(HXR5SDIStatisticsMessage& statistics);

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

    // Board status, firmware identity and main-flash programming
    // (chxr5_card_board_status.cpp). Getters that set an out first say so.
    virtual bool GetPCIDeviceID(uint32_t& id);
    virtual bool GetFlashProgramRegister(uint32_t& value);
    virtual bool IsFlashProgramBit9Set();
    // Programs and verifies the card's main bitstream; false, with the reason
    // in the debug log, when the file cannot be loaded or programmed.
    virtual bool ProgramMainFlash(const std::string& bitfilePath, bool requestHostAccess = false, bool quiet = false);
    // Each value the driver answers; the others keep their initial values. Always true.
    virtual bool GetFlashStatus(HXR5FlashStatus& status);
    // 0 first; IP-video devices only.
    virtual bool ReadRegister4000B(uint32_t& value);
    // 0 first; the card must be open.
    virtual bool GetFirmwareRevision(uint16_t& revision);
    // "2024/03/15" and "09:59:01"; both empty unless date and time are valid.
    virtual bool GetBitfileDateTime(std::string& date, std::string& time);
    // The BCD fields decoded (0 unless read); true only for a plausible date
    // (year from 2011) or time.
    virtual bool GetBitfileDate(uint16_t& year, uint16_t& month, uint16_t& day);
    virtual bool GetBitfileTime(uint16_t& hours, uint16_t& minutes, uint16_t& seconds);
    virtual bool GetFirmwareUserID(uint32_t& id);
    // The FPGA die temperature in the scale; 0 and false for an unknown scale.
    virtual bool GetDieTemperature(double& value, HXR5TemperatureScale scale = HXR5_TEMPERATURE_CELSIUS);
    virtual bool GetCoreVoltage(double& volts);
    // Only where the CPLD can force a reload.
    virtual bool SetForceReload(bool on);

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

    // Crosspoint routing (chxr5_card_routing.cpp). Inputs 0..131; each owns a
    // byte lane of a crosspoint-select register that names the output feeding
    // it (HXR5_XptBlack: none). Reports go to ZOK_DebugUnit_RoutingGeneric.
    // The output in the input's lane; 255 when the lane cannot be read.
    virtual bool GetConnectedOutput(HXR5InputCrosspointID input, HXR5OutputCrosspointID& output);
    // The lowest input the output feeds, HXR5_INPUT_CROSSPOINT_INVALID (and
    // still true) when none does.
    virtual bool FindInputOfOutput(HXR5OutputCrosspointID output, HXR5InputCrosspointID& input);
    // Every input the output feeds; false for black, outputs above 254 and none.
    virtual bool FindInputsOfOutput(HXR5OutputCrosspointID output, HXR5InputCrosspointSet& inputs);
    // Writes the output into the input's lane; black disconnects. With
    // validate, a route ROM that does not grant the connection refuses it (a
    // card without one connects unchecked).
    virtual bool Connect(const HXR5Connection& connection, bool validate = false);
    virtual bool Connect(HXR5InputCrosspointID input, HXR5OutputCrosspointID output, bool validate = false);
    virtual bool Disconnect(HXR5InputCrosspointID input);
    virtual bool TestConnection(const HXR5Connection& connection, bool& connected);
    // connected: the input is fed by something other than black.
    virtual bool TestInputConnected(HXR5InputCrosspointID input, bool& connected);
    virtual bool TestConnection(HXR5InputCrosspointID input, HXR5OutputCrosspointID output, bool& connected);
    // Whether the route ROM grants the connection; false (can false) without a
    // route ROM or for an input above 131 or an output above 254.
    virtual bool CanConnect(const HXR5Connection& connection, bool& can);
    virtual bool CanConnect(HXR5InputCrosspointID input, HXR5OutputCrosspointID output, bool& can);
    // The outputs the route ROM grants the input; true when there are any.
    virtual bool ListROMOutputsForInput(HXR5InputCrosspointID input, HXR5OutputCrosspointSet& outputs);
    // Connects each entry in input order, validated where the card has a route
    // ROM, going on after failures; replace clears all routing first.
    virtual bool ApplyConnections(const HXR5ConnectionMap& connections, bool replace = false);
    // The table's register writes in one WriteRegisters; replace clears first.
    virtual bool ApplyRoutingTable(const CHXR5RoutingTable& table, bool replace = false);
    virtual bool DisconnectInputs(const HXR5InputCrosspointSet& inputs);
    // Writes 0 to every crosspoint-select register up to the device's highest register.
    virtual bool ClearRouting();
    // Every connection of the device's widgets, one lane read each, logged.
    virtual bool GetRouting(CHXR5RoutingTable& table);
    // Every connection of the device's inputs, from one bulk register read;
    // inputs on black are left out.
    virtual bool ReadAllConnections(HXR5ConnectionMap& connections);
    // The connections upstream of the channel's SDI output, through the
    // widgets the device has; each input is followed once.
    virtual bool GetRoutingForChannel(HXR5Channel channel, CHXR5RoutingTable& table);

    // Colour-space converters (chxr5_card_csc.cpp) and colour look-up tables
    // (chxr5_card_lut.cpp: tables; chxr5_card_lut_controls.cpp: controls), in
    // the order of the card's operations. Converters and LUTs are numbered
    // 0..7; a LUT's host-access bank number is 2 x LUT + bank.
    virtual bool SetCSCMethod(HXR5CSCMethod method, HXR5Channel converter);
    // The out form's answer (HXR5_CSC_METHOD_UNKNOWN when refused).
    virtual HXR5CSCMethod GetCSCMethod(HXR5Channel converter);
    // A converter of a group whose leader (1 or 5) runs enhanced quad reports enhanced quad.
    virtual bool GetCSCMethod(HXR5CSCMethod& method, HXR5Channel converter);
    // 0 Rec709, 1 Rec601.
    virtual bool SetCSCMatrixSelect(uint32_t value, HXR5Channel converter);
    virtual bool GetCSCMatrixSelect(uint32_t& value, HXR5Channel converter);
    // Tables of 1024 (10-bit) or 4096 (12-bit) entries a colour, more are
    // ignored: enables the LUT, selects the host-access bank 2 x lut + bank,
    // writes the set and disables the LUT again. The pointer form's one table
    // serves all three colours.
    virtual bool DownloadLUTToHW(const double* table, HXR5Channel lut, uint32_t bank);
    virtual bool DownloadLUTToHW(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                 const std::vector<uint16_t>& blue, HXR5Channel lut, uint32_t bank);
    virtual bool DownloadLUTToHW(const std::vector<double>& red, const std::vector<double>& green,
                                 const std::vector<double>& blue, HXR5Channel lut, uint32_t bank);
    virtual bool Download12BitLUTToHW(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                      const std::vector<uint16_t>& blue, HXR5Channel lut, uint32_t bank);
    virtual bool Download12BitLUTToHW(const std::vector<double>& red, const std::vector<double>& green,
                                      const std::vector<double>& blue, HXR5Channel lut, uint32_t bank);
    virtual bool SetLUTEnable(bool enable, HXR5Channel lut);
    // Values (0.0 .. 1023.0 or 4095.0) are rounded half up and held to the range.
    virtual bool LoadLUTTables(const std::vector<double>& red, const std::vector<double>& green,
                               const std::vector<double>& blue);
    virtual bool Load12BitLUTTables(const std::vector<double>& red, const std::vector<double>& green,
                                    const std::vector<double>& blue);
    // To the LUT and bank selected for host access; in 12-bit mode a 10-bit
    // entry v fills four 12-bit entries v x 4. A colour whose page cannot be
    // selected is not written, and the result is false.
    virtual bool WriteLUTTables(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                const std::vector<uint16_t>& blue);
    virtual bool Write12BitLUTTables(const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                                     const std::vector<uint16_t>& blue);
    // The outputs are resized to the set's size first.
    virtual bool GetLUTTables(std::vector<double>& red, std::vector<double>& green, std::vector<double>& blue);
    virtual bool Get12BitLUTTables(std::vector<double>& red, std::vector<double>& green, std::vector<double>& blue);
    virtual bool ReadLUTTables(std::vector<uint16_t>& red, std::vector<uint16_t>& green, std::vector<uint16_t>& blue);
    virtual bool Read12BitLUTTables(std::vector<uint16_t>& red, std::vector<uint16_t>& green,
                                    std::vector<uint16_t>& blue);
    virtual bool SetV2LUTHostAccessBank(uint32_t number);
    virtual bool GetV2LUTHostAccessBank(uint32_t& number, HXR5Channel lut);
    virtual bool SetV3LUTHostAccessBank(uint32_t number);
    virtual bool GetV3LUTHostAccessBank(uint32_t& number, HXR5Channel lut);
    virtual bool SetV2LUTOutputBank(HXR5Channel lut, uint32_t bank);
    virtual bool GetV2LUTOutputBank(HXR5Channel lut, uint32_t& bank);
    virtual bool SetV3LUTOutputBank(HXR5Channel lut, uint32_t bank);
    virtual bool GetV3LUTOutputBank(HXR5Channel lut, uint32_t& bank);
    virtual bool Is12BitLUTMode(HXR5Channel lut);
    // Page 3 red, 2 green, 1 blue. The third layout keeps a page per LUT; a
    // LUT number at or above the count (kEveryLUT) sets every LUT's.
    virtual bool Set12BitLUTPage(uint32_t page, HXR5Channel lut);
    virtual bool Get12BitLUTPage(uint32_t& page, HXR5Channel lut);
    // 0 full range, 1 SMPTE range.
    virtual bool SetCSCRGBRange(uint32_t value, HXR5Channel converter);
    // 2 unless read.
    virtual bool GetCSCRGBRange(uint32_t& value, HXR5Channel converter);
    virtual bool SetCSCUseCustomCoeffs(uint32_t value, HXR5Channel converter);
    virtual bool GetCSCUseCustomCoeffs(uint32_t& value, HXR5Channel converter);
    virtual bool SetCSCMakeAlphaFromKey(bool on, HXR5Channel converter);
    virtual bool GetCSCMakeAlphaFromKey(uint32_t& value, HXR5Channel converter);
    // false unless read as failing.
    virtual bool GetCSCVideoKeySyncFail(bool& fail, HXR5Channel converter);
    // 11-bit coefficients; the first failing access ends it.
    virtual bool SetCSCCustomCoefficients(const HXR5CSCCoefficientSet& coefficients, HXR5Channel converter);
    virtual bool GetCSCCustomCoefficients(HXR5CSCCoefficientSet& coefficients, HXR5Channel converter);
    // 13-bit coefficients: the first of each pair is stored packed (upper 11
    // bits, then the lower 2) and read back as written.
    virtual bool SetCSCCustomCoefficientsExt(const HXR5CSCCoefficientSet& coefficients, HXR5Channel converter);
    virtual bool GetCSCCustomCoefficientsExt(HXR5CSCCoefficientSet& coefficients, HXR5Channel converter);
    virtual bool SetLUTSecondSet(uint32_t value);
    virtual bool GetLUTSecondSet(uint32_t& value);
    // First layout: 0 off, 1 RGB, 2 YCbCr, 3 3-way.
    virtual bool SetLUTMode(HXR5Channel lut, uint32_t mode);
    virtual bool GetLUTMode(HXR5Channel lut, uint32_t& mode);
    virtual bool SetLUTOutputBank(HXR5Channel lut, uint32_t bank);
    virtual bool GetLUTOutputBank(HXR5Channel lut, uint32_t& bank);
    // Host-access bank number 0..15 (0..9 in the first layout).
    virtual bool SetLUTHostAccessBank(uint32_t number);
    virtual bool GetLUTHostAccessBank(uint32_t& number, HXR5Channel lut);
    virtual bool SetLUTSaturation(HXR5Channel lut, uint32_t value);
    virtual bool GetLUTSaturation(HXR5Channel lut, uint32_t& value);
    // 1024 values for all three colours.
    virtual bool LoadLUTTable(const double* table);
    // Loads from frame memory: the word address of (frame, block of 256 KiB)
    // with the frame size of channel 1 (four times in quad or 2SI mode, four
    // times again in quad-quad mode); the trigger is a 0-then-1 pulse.
    virtual bool SetDeviceTableLoadAddress(uint32_t frame, uint32_t block);
    virtual bool TriggerDeviceTableLoad();
    virtual bool SetLUTLoadAddress(HXR5Channel lut, uint32_t frame, uint32_t block);
    virtual bool TriggerLUTLoad(HXR5Channel lut);

    // The LUT number that names every LUT for Set12BitLUTPage.
    static constexpr HXR5Channel kEveryLUT = HXR5_CHANNEL_INVALID;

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

    // Dynamic reconfiguration (chxr5_card_dynamic_device.cpp): a card whose
    // design takes partial bitstreams becomes another device through a clear
    // bitstream of the running design and a partial one of the target, both
    // from the process-wide bitstream manager. AddBitfile and
    // AddBitfileDirectory fill that one catalogue from any card object, open
    // or not; callers keep the catalogue and the switches to one thread.
    // Open, the bitstream status readable and its design word not 0.
    virtual bool IsReconfigurable();
    // Reconfigurable and a bitstream write has succeeded (kVRegDynFirmwareUpdateCounts).
    virtual bool HasLoadedDynamicFirmware();
    // kVRegBaseFirmwareDeviceID; DEVICE_ID_NOTFOUND unless reconfigurable.
    virtual HXR5DeviceID GetBaseFirmwareDeviceID();
    // The devices of the catalogue's partial bitstreams of the running design,
    // when its clear bitstream is catalogued too; never DEVICE_ID_NOTFOUND.
    virtual std::vector<HXR5DeviceID> GetLoadableDeviceList();
    virtual std::set<HXR5DeviceID> GetLoadableDeviceSet();
    virtual bool IsLoadableDevice(HXR5DeviceID deviceID);
    // Writes the clear and then the target's newest partial bitstream; a
    // target outside the loadable set is refused before anything is written.
    virtual bool LoadDynamicDevice(HXR5DeviceID target);
    virtual bool AddBitfile(const std::string& path);
    virtual bool AddBitfileDirectory(const std::string& directory);

protected:
    // "0x" and this object's address in 16 lower-case hex digits, as the card's reports begin.
    std::string AddressText() const;
    // The streaming reports' prefix: a blank, this object's address in at
    // least 8 upper-case hex digits, "::", the method's full name
    // ("CHXR5Card::..."), ": " and, with withDescription, the card's description.
    std::string StreamLogPrefix(const char* method, bool withDescription = true);
    // The common accessor pattern: the field into out only when the read succeeds.
    bool ReadField(uint32_t registerNumber, uint32_t mask, uint32_t shift, uint32_t& out);
    bool ReadFlag(uint32_t registerNumber, uint32_t mask, uint32_t shift, bool& out);
    // A whole register into *out; false for a null pointer.
    bool ReadWholeRegister(uint32_t registerNumber, uint32_t* out);
    // The channel's global control register: its own entry in independent
    // channel mode (false for an invalid channel), else kRegGlobalControl.
    bool GlobalControlRegisterOf(uint32_t channel, uint32_t& registerNumber);
    // A field of a per-channel register; false for a channel above 7. The
    // read stores into out only on success.
    bool ReadChannelField(const HXR5ChannelRegisters& registers, uint32_t channel, uint32_t mask, uint32_t shift,
                          uint32_t& out);
    bool WriteChannelField(const HXR5ChannelRegisters& registers, uint32_t channel, uint32_t mask, uint32_t shift,
                           uint32_t value);
    // One bit of a register set to 0 or 1.
    struct BitWrite {
        uint32_t registerNumber;
        uint32_t bit;
        uint32_t value;
    };
    // The writes in order, stopping at the first that fails.
    bool WriteBits(std::initializer_list<BitWrite> writes);
    // A configuration report: "0x<this>::CHXR5Card::<operation>: <text>",
    // unit ZOK_DebugUnit_VideoGeneric, source "hxr5register".
    void ReportSetting(int32_t severity, int32_t line, const char* operation, const std::string& text);
    // "'<display name>'".
    std::string QuotedDisplayName();
    // Runs op(channel) for every member in ascending order without stopping;
    // true when none failed (also for an empty set).
    template <typename Operation>
    bool ForEachChannel(const HXR5ChannelSet& channels, Operation op) {
        uint32_t failures = 0;
        for (HXR5Channel channel : channels)
            failures += op(channel) ? 0 : 1;
        return failures == 0;
    }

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

    // One bit of a register.
    bool WriteBit(uint32_t registerNumber, uint32_t bit, bool on);
    bool ReadBit(uint32_t registerNumber, uint32_t bit, bool& on);
    // A single bit of SDI input 0..7's byte of the input 3G status registers.
    bool SDIInput3GStatusBit(uint32_t input, uint32_t bit, HXR5RegisterField& field);
    bool ReadSDIInput3GStatusBit(bool& on, uint32_t input, uint32_t bit);
    bool GetHDMIOutRegister(HDMIOutRegisterKind kind, uint32_t& registerNumber, uint32_t output);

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

    // The running design: from the UserID register when it reads non-zero,
    // else from the bitstream status word (bitfile ID from the device ID,
    // bitfile version the newest).
    struct DesignValues {
        uint32_t designID = 0;
        uint32_t designVersion = 0;
        uint32_t bitfileID = 0;
        uint32_t bitfileVersion = 0;
    };
    bool ReadDesignStatusWord(uint32_t& word);
    DesignValues CurrentDesignValues(uint32_t statusWord);

    void CacheFrameFigures();

    // Routing: where an input's source is chosen.
    struct SelectLane {
        enum Fault { kUsable, kNoRegister, kBadRegister, kBadLane } fault = kNoRegister;
        uint32_t reg = 0xFFFFFFFF;
        uint32_t lane = 0xFFFFFFFF;
        uint32_t mask = 0;
        uint32_t shift = 0;
    };
    SelectLane FindSelectLane(HXR5InputCrosspointID input);
    // Adds what the input's four route-ROM registers grant; a failed read
    // counts as 0, or with onlyRead is left out.
    void ReadRouteROM(HXR5InputCrosspointID input, HXR5OutputCrosspointSet& outputs, bool onlyRead);
    // "0x<address>::<method>: <display name><text>" to the routing unit, when it has a reader.
    void ReportRouting(int32_t severity, const char* method, int32_t line, const std::string& text);

    // LUTs: the LUT a table transfer asks for 12-bit mode and the LUT whose page it selects.
    struct LUTTarget {
        HXR5Channel modeLUT;
        HXR5Channel pageLUT;
    };
    uint32_t LUTVersion();
    // The bit of the third layout's capability register reads 1.
    bool V3CapabilityBit(uint32_t lut, uint32_t bit);
    bool PulseLoadTrigger(uint32_t registerNumber);
    uint32_t LUTLoadAddress(uint32_t frame, uint32_t block);
    // "0x<address>::<method>: <text>" to the LUT unit, when it has a reader.
    void ReportLUT(int32_t severity, const char* method, int32_t line, const std::string& text);
    bool WriteLUTSet(const LUTTarget& target, const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                     const std::vector<uint16_t>& blue);
    bool Write12BitLUTSet(const LUTTarget& target, const std::vector<uint16_t>& red, const std::vector<uint16_t>& green,
                          const std::vector<uint16_t>& blue);
    bool LoadLUTSet(const LUTTarget& target, const std::vector<double>& red, const std::vector<double>& green,
                    const std::vector<double>& blue);
    bool Load12BitLUTSet(const LUTTarget& target, const std::vector<double>& red, const std::vector<double>& green,
                         const std::vector<double>& blue);
    bool Read12BitLUTSet(const LUTTarget& target, std::vector<uint16_t>& red, std::vector<uint16_t>& green,
                         std::vector<uint16_t>& blue);
    bool GetLUTValues(bool twelveBit, std::vector<double>& red, std::vector<double>& green, std::vector<double>& blue);
    // The failure and all-zero reports that end a table read or write; false after failures.
    bool FinishTableTransfer(const char* method, uint32_t failures, uint32_t nonZero, const char* call);
    // False, with the size error reported, when there is one.
    bool TablesFit(const char* method, const std::string& sizeProblem);
    // The download's arguments: the tables' sizes, then the LUT and the bank (reported when asked).
    bool CheckDownload(const char* method, const std::string& sizeProblem, HXR5Channel lut, uint32_t bank, bool report);
    template <typename Write>
    bool DownloadLUT(bool twelveBit, HXR5Channel lut, uint32_t bank, Write write);
    // An IP device's address register as "http://a.b.c.d"; false for 0.
    bool ReadWebAddress(uint32_t registerNumber, std::string& address);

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
    // Audio formats: a field of the table of one system (id of that table);
    // false for a system, feature or bound the field refuses, or a value
    // wider than the field.
    bool AudioFieldOf(uint32_t id, uint32_t system, HXR5RegisterField& field);
    bool SetAudioField(uint32_t id, uint32_t system, uint32_t value);
    bool GetAudioField(uint32_t id, uint32_t system, uint32_t& value);
    bool GetAudioFlag(uint32_t id, uint32_t system, bool& value);
    HXR5RegisterField AnalogLevelField();
    bool EmbedderField(uint32_t output, HXR5RegisterField& field);
    bool PCMControlField(HXR5AudioSystem system, HXR5AudioChannelPair pair, HXR5RegisterField& field);
    // Below kCountHDMIOutputs (none without HDMI).
    bool IsHDMIOutput(uint32_t output);
    bool HDMIAudioRegister(bool inputControl, uint32_t output, uint32_t& registerNumber);
    bool SetHDMIAudioField(bool inputControl, uint32_t mask, uint32_t shift, uint32_t output, uint32_t value);
    bool GetHDMIAudioField(bool inputControl, uint32_t mask, uint32_t shift, uint32_t output, uint32_t& value);
    bool GetSDIInputAudioPairs(uint32_t input, bool present, HXR5AudioChannelPairSet& pairs);
    // The meters of pairs 0..pairCount-1 from firstRegister on, in one batched read.
    bool ReadAudioMixerLevels(uint32_t firstRegister, uint32_t pairCount, const HXR5AudioChannelPairSet& pairs,
                              std::vector<uint32_t>& levels);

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

    CHXR5Card* _capabilities;  // this card
};
