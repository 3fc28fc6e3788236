// CHXR5CardCore: the card object's core, the lowest of the classes that make
// up CHXR5Card: identity and texts, firmware and installed bitstream, the
// index checks, capability questions and frame counts, and the register
// access pattern and shortcuts every area above builds on. Only CHXR5Card
// is constructed; its device port must outlive it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <list>
#include <memory>
#include <string>
#include <utility>

#include "chxr5_win_driver_interface.h"
#include "hxr5_channel_register_tables.h"
#include "hxr5_channel_types.h"
#include "hxr5_conversion_mode.h"
#include "hxr5_routing_types.h"
#include "hxr5_video_types.h"

class CHXR5CardCore : public CHXR5WinDriverInterface {
public:
    // Identity and texts (chxr5_card_core.cpp)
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

    // Firmware and installed bitstream (chxr5_card_core.cpp)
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

    // Validity checks before a per-channel or per-connector register (chxr5_card_core.cpp)
    virtual bool IsValidChannel(uint32_t channel);
    virtual bool IsInvalidChannel(uint32_t channel);
    virtual bool IsInvalidSDIOutputIndex(uint32_t index);
    virtual bool IsInvalidSDIInputIndex(uint32_t index);
    virtual bool IsInvalidHDMIInputIndex(uint32_t index);

    // Capability questions and frame counts (chxr5_card_capabilities.cpp)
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

protected:
    // Takes the port CHXR5Card hands down and does nothing else: only CHXR5Card opens.
    explicit CHXR5CardCore(std::shared_ptr<HXR5DevicePort> port) : CHXR5WinDriverInterface(std::move(port)) {}

    // "0x" and this object's address in 16 lower-case hex digits, as the card's reports begin.
    std::string AddressText() const;
    // The common accessor pattern: the field into out only when the read succeeds.
    bool ReadField(uint32_t registerNumber, uint32_t mask, uint32_t shift, uint32_t& out);
    bool ReadFlag(uint32_t registerNumber, uint32_t mask, uint32_t shift, bool& out);
    // A whole register into *out; false for a null pointer.
    bool ReadWholeRegister(uint32_t registerNumber, uint32_t* out);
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
    // One bit of a register.
    bool WriteBit(uint32_t registerNumber, uint32_t bit, bool on);
    bool ReadBit(uint32_t registerNumber, uint32_t bit, bool& on);

private:
    // An IP device's address register as "http://a.b.c.d"; false for 0.
    bool ReadWebAddress(uint32_t registerNumber, std::string& address);
};
