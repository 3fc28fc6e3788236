// CHXR5Card: the object through which a user of the device library reaches
// one HXR5 card: it opens the card in its constructor (by index, or by a
// device specification), names and identifies it, answers frame-count and
// capability questions, and carries the card's register-level operations,
// grouped below by area. Every operation that touches the card goes through
// the transport's ReadRegister, WriteRegister and HXR5Message. A card object
// is used by one thread at a time; its device port must outlive it.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "chxr5_win_driver_interface.h"
#include "hxr5_channel_register_tables.h"
#include "hxr5_channel_types.h"
#include "hxr5_conversion_mode.h"
#include "hxr5_routing_types.h"
#include "hxr5_sdi_statistics_message.h"
#include "hxr5_video_types.h"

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
    virtual bool SetIndependentChannelMode(bool on);
    virtual bool GetIndependentChannelMode(bool& on);
    // Feature 34 and the mode switched on.
    virtual bool IsIndependentChannelMode();
    // The extra channel of devices with feature 89: channel number kQuantity2009.
    virtual bool IsMRChannel(uint32_t channel);

    // Quad, quad-quad and two-sample-interleave modes (chxr5_card_quad_modes.cpp)
    virtual bool GetQuadOr2SIMode(bool& on, HXR5Channel channel);
    virtual bool GetQuadQuadFrameEnable(bool& on, HXR5Channel channel);
    virtual bool GetQuadQuadSquaresEnable(bool& on, HXR5Channel channel);
    virtual bool GetQuadFrameEnable(bool& on, HXR5Channel channel);
    virtual bool Get2SIMode(bool& on, HXR5Channel channel);

    // Frame-buffer format, frame geometry and frame size (chxr5_card_frame_geometry.cpp)
    // 20 (invalid) unless read; the four-times value while a quad mode is on.
    virtual bool GetFrameGeometry(HXR5FrameGeometry& geometry, HXR5Channel channel = HXR5_CHANNEL1);
    virtual bool GetFrameBufferFormat(HXR5Channel channel, HXR5FrameBufferFormat& format);
    // The frame-size code (HXR5FrameSize 0..3) of kRegCh1Control; 16 unless read.
    virtual bool GetFrameSize(HXR5Channel channel, uint32_t& code);
    // Sets the frame size override of kRegCh1Control and refreshes the cached figures.
    virtual bool SetFrameSize(uint32_t code);
    virtual bool GetFrameSizeOverride();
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

protected:
    // The common accessor pattern: the field into out only when the read succeeds.
    bool ReadField(uint32_t registerNumber, uint32_t mask, uint32_t shift, uint32_t& out);
    bool ReadFlag(uint32_t registerNumber, uint32_t mask, uint32_t shift, bool& out);
    // A whole register into *out; false for a null pointer.
    bool ReadWholeRegister(uint32_t registerNumber, uint32_t* out);
    // The channel's global control register: its own entry in independent
    // channel mode (false for an invalid channel), else kRegGlobalControl.
    bool GlobalControlRegisterOf(uint32_t channel, uint32_t& registerNumber);
    // Runs op(channel) for every member in ascending order without stopping;
    // true when none failed (also for an empty set).
    template <typename Operation>
    bool ForEachChannel(const HXR5ChannelSet& channels, Operation op) {
        uint32_t failures = 0;
        for (HXR5Channel channel : channels)
            failures += op(channel) ? 0 : 1;
        return failures == 0;
    }

private:
    void CacheFrameFigures();
    // An IP device's address register as "http://a.b.c.d"; false for 0.
    bool ReadWebAddress(uint32_t registerNumber, std::string& address);

    CHXR5Card* _capabilities;  // this card
};
