// CHXR5DriverInterface: the device library's handle on one device, whatever
// carries its requests. It knows which device is open (index, device ID),
// opens by index and closes, answers readiness and capability questions,
// builds driver messages, reads the installed bitstream's header from flash,
// caches the frame-buffer figures of the open device, keeps the register-write
// record and the per-kind event bookkeeping, and takes and gives back stream
// ownership. The device I/O itself (register requests, driver messages,
// interrupts, DMA, mapping, AutoCirculate) belongs to the transport that
// derives from it (CHXR5WinDriverInterface); here those operations go to the
// client of a remote device (a signed plug-in's HXR5RPCClientAPI, owned while
// attached) and fail for any other. One thread at a time uses an object,
// except for the write record, which its own lock guards.
#pragma once

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "hxr5_auto_circulate_command.h"
#include "hxr5_bit_file_info.h"
#include "hxr5_buffer.h"
#include "hxr5_channel_p2p.h"
#include "hxr5_device_capabilities.h"
#include "hxr5_device_id.h"
#include "hxr5_dictionary.h"
#include "hxr5_mailbox_message.h"
#include "hxr5_message_header.h"
#include "hxr5_register_info.h"
#include "hxr5_register_names.h"
#include "hxr5_rp188.h"
#include "hxr5_stream_channel_message.h"
#include "hxr5_supported_item_kind.h"
#include "zok_lock.h"

class HXR5DeviceSpecParser;
class HXR5RPCClientAPI;

class CHXR5DriverInterface {
public:
    // Device indexes 0 .. kMaxDeviceIndex - 1 can be opened.
    static constexpr uint16_t kMaxDeviceIndex = 32;
    // The SDK this library is; a driver of another major version draws a warning.
    static constexpr uint32_t kSDKMajor = 18;
    static constexpr const char* kSDKVersion = "18.0.0.1053";
    // Tries of the time-code read before it gives up on a changing value.
    static constexpr uint32_t kRP188ReadTries = 8;
    // Busy polls of the flash controller per step.
    static constexpr uint32_t kFlashBusyPolls = 1000;

    // An OS event handle of the device port (HXR5DevicePort::Event); 0 is none.
    typedef uint64_t EventHandle;

    // The driver version word of kVRegDriverVersion.
    struct DriverVersion {
        explicit DriverVersion(uint32_t raw);
        uint16_t major;      // bits 22-28
        uint16_t minor;      // bits 16-21
        uint16_t point;      // bits 10-15
        uint16_t build;      // bits 0-9
        uint16_t buildType;  // bits 30-31: 0 release, 1 beta, 2 alpha, 3 development
    };

    // What GetBuildInformation fills (with zeros).
    struct BuildInformation {
        uint8_t bytes[2048];
    };

    // The package text of an IP video device, split at blanks: four of its words.
    struct PackageInformation {
        std::string first;   // word 4
        std::string second;  // word 7
        std::string third;   // word 1
        std::string fourth;  // word 2, line feeds removed
    };

    CHXR5DriverInterface();
    // Does not close the device; a derived class closes it first.
    virtual ~CHXR5DriverInterface();
    CHXR5DriverInterface(const CHXR5DriverInterface&) = delete;
    CHXR5DriverInterface& operator=(const CHXR5DriverInterface&) = delete;

    // Identity and readiness
    // Register 50 as read now (a mismatch with the ID found at open is
    // reported); DEVICE_ID_NOTFOUND when closed or the read fails.
    virtual HXR5DeviceID GetDeviceID();
    virtual uint16_t GetIndexNumber() const { return _indexNumber; }
    virtual bool IsOpen() const { return _isOpen; }
    virtual bool IsDeviceReady(bool checkValid = false);
    virtual bool IsIPDeviceValid();
    virtual bool IsIPDeviceReady();
    virtual bool IsIPDevice();
    virtual bool HasIPAddressRegisters();
    virtual bool IsReadyRegisterSet();

    // Opening and closing
    // By a device specification (HXR5DeviceSpecParser): a local card by serial
    // number, model, device ID or index (through the device scanner), else a
    // remote device by its URL.
    virtual bool Open(const std::string& specification);
    // True when the device at that index is open afterwards; an object open at
    // that index stays open, one open elsewhere is closed first.
    virtual bool Open(uint16_t index);
    // True when nothing was open or the transport closed; the device ID is
    // DEVICE_ID_NOTFOUND afterwards in any case.
    virtual bool Close();
    void SetIndexNumber(uint16_t index) { _indexNumber = index; }
    // How many virtual-device opens the calling thread has in progress.
    static uint32_t VirtualDeviceNesting();
    // Whether opens share the device with others (nothing sets it: exclusive).
    static bool IsShareMode() { return sShareMode; }

    // Register access; mask and shift as HXR5RegisterInfo (the transport's)
    virtual bool WriteRegister(uint32_t registerNumber, uint32_t value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    virtual bool ReadRegister(uint32_t registerNumber, uint32_t& value, uint32_t mask = 0xFFFFFFFF, uint32_t shift = 0);
    // Whole-register values into each entry, in one 'regR' message when the
    // driver takes it, else one by one (register 61 is never read singly).
    virtual bool ReadRegisters(HXR5RegisterInfoList& registers);
    // ReadRegisters over count entries of an array, whose values it fills.
    // *failedRegister is 0xFFFFFFFF (-1) when every register was read, else
    // the number of the first register that could not be read. False for a
    // null pointer or a count of 0.
    virtual bool ReadRegisterArray(uint32_t count, uint32_t* failedRegister, HXR5RegisterInfo* registers);
    // The input time code {DBB, low, high}; the caller's DBB on entry selects
    // RP188 (1 or 2) or embedded LTC. False when it keeps changing.
    virtual bool ReadRP188Registers(uint32_t channel, HXR5RP188* timecode);

    // Event bookkeeping, per interrupt kind 0..40
    virtual bool ConfigureSubscription(bool subscribe, HXR5InterruptKind kind, EventHandle& event);
    virtual bool GetInterruptCount(HXR5InterruptKind kind, uint32_t* count);
    // Here always 0 and false; the transport asks the driver.
    virtual bool GetInterruptCount(HXR5InterruptKind kind, uint32_t& count);
    virtual EventHandle GetInterruptEvent(HXR5InterruptKind kind) const;
    virtual bool GetInterruptEventCount(HXR5InterruptKind kind, uint32_t& count) const;
    virtual bool SetInterruptEventCount(HXR5InterruptKind kind, uint32_t count);

    // Driver messages
    // Delivers a driver message (header, body, trailer) and lets the receiver
    // update it in place; true when delivered and answered.
    virtual bool HXR5Message(HXR5MessageHeader* message);
    // One mailbox transfer of byteCount bytes of data (direction 1 send, 2
    // receive; timeout in 100-ns units); the status is left in the message.
    virtual bool MailTransfer(uint32_t selector, const HXR5Buffer& data, uint32_t byteCount, uint32_t direction,
                              uint32_t pollDelay, uint32_t timeout, HXR5MailboxMessage& message);
    virtual bool SendStreamChannelMessage(uint32_t stream, uint32_t command, HXR5StreamChannelMessage& message);
    virtual bool SendStreamChannelBufferMessage(uint32_t stream, const HXR5Buffer& payload, uint64_t value,
                                                uint32_t command, HXR5StreamChannelMessage& message);

    // Frame buffers of the open device
    virtual uint32_t GetNumFrameBuffers() const { return _numFrameBuffers; }
    virtual uint32_t GetFrameBufferSize() const { return _frameBufferSize; }
    virtual uint32_t GetLastFrameBufferIndex() const { return GetNumFrameBuffers() - 1; }

    // Bitstream and flash information
    virtual bool DriverGetBitFileInformation(HXR5BitFileInfo& info, HXR5BitfileType type = HXR5_BITFILE_TYPE_INVALID);
    virtual bool GetBuildInformation(BuildInformation& info);
    virtual bool GetPackageInformation(PackageInformation& info);
    virtual bool LoadBitstream(const HXR5Buffer& bitstream, bool first, bool second);
    virtual bool SendBitstreamFlagsLow(bool a, bool b);
    // Six status words, or false with an empty vector.
    virtual bool GetBitstreamStatus(std::vector<uint32_t>& status);
    virtual bool SendBitstreamFlagsHigh(bool a, bool b);
    virtual bool ReadFlashBitfileHeader(HXR5BitFileInfo& info);
    // One 32-bit flash word at a byte address; tries busy polls at most.
    virtual bool ReadFlashWord(uint32_t address, uint32_t& word, uint32_t tries);

    // Capability questions
    // False while closed; else the yes/no answer (false when unanswered).
    virtual bool IsSupported(HXR5FeatureID feature);
    // 0 while closed; else the numeric answer (0 when unanswered).
    virtual uint32_t GetNumSupported(HXR5QuantityID quantity);
    // The empty set while closed.
    virtual std::set<uint32_t> GetSupportedItems(HXR5SupportedItemKind kind);
    // value 1 or 0; false when the question has no answer.
    virtual bool GetBoolParam(HXR5FeatureID feature, uint32_t& value);
    // value 0 first; false when the question has no answer.
    virtual bool GetNumericParam(HXR5QuantityID quantity, uint32_t& value);
    // The register field behind a yes/no question; all 0xFFFFFFFF and false
    // when the question is not read from a register.
    virtual bool GetBoolParamRegisterField(HXR5FeatureID feature, HXR5RegisterInfo& field, bool& inverted);
    virtual bool GetNumericParamRegisterField(HXR5QuantityID quantity, HXR5RegisterInfo& field);

    // Remote devices
    virtual bool IsRemote() const { return _remoteClient != nullptr; }
    virtual bool IsRemoteConnected() const;
    virtual std::string GetRemoteText() const;
    // A remote device's: its client's description, else one built from its
    // connect parameters; empty for a local device.
    virtual std::string GetDescription();
    // The client's connect parameters; empty for a local device.
    virtual bool GetConnectParams(HXR5Dictionary& params) const;

    // Register-write record: while recording, every register write is
    // appended; with skip-writes it is only recorded, not sent.
    virtual bool StartRecordRegisterWrites(bool skipWrites = false);
    virtual bool IsRecordingRegisterWrites() const;
    virtual bool StopRecordRegisterWrites();
    virtual bool PauseRecordRegisterWrites();
    virtual bool ResumeRecordRegisterWrites();
    virtual bool GetRecordedRegisterWrites(HXR5RegisterInfoList& writes) const;
    virtual uint32_t GetNumRecordedRegisterWrites() const;

    // Interrupts, DMA, mapping and AutoCirculate: the transport carries them
    // (CHXR5WinDriverInterface); here a remote device's client carries the
    // waits, the plain and segmented transfers and AutoCirculate (only the
    // commands init, start, stop, pause, get status, flush, abort and set
    // active frame); the rest fail, or succeed where there is nothing to undo
    // (chxr5_driver_interface_transport.cpp).
    virtual bool ConfigureInterrupt(bool enable, HXR5InterruptKind kind);
    // True when the kind's subscribed event is signalled within timeoutMs.
    virtual bool WaitForInterrupt(HXR5InterruptKind kind, uint32_t timeoutMs);
    // engine: the caller's DMA engine (engine 0 is the driver's page-lock
    // service); isRead: card to host; the card side starts cardOffset bytes
    // into the frame (frame x frame-buffer size).
    virtual bool DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, uint64_t hostAddress, uint32_t cardOffset,
                             uint32_t byteCount, bool synchronous);
    // segmentCount blocks of byteCount bytes, hostPitch and cardPitch bytes apart.
    virtual bool DmaTransfer(uint32_t engine, bool isRead, uint32_t frame, uint64_t hostAddress, uint32_t cardOffset,
                             uint32_t byteCount, uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                             bool synchronous);
    // Between two cards: target true has this card's driver describe the
    // target region in *p2pData; false copies this card's region to the
    // target that *p2pData describes.
    virtual bool DmaTransfer(uint32_t engine, uint32_t channel, bool target, uint32_t frame, uint32_t frameOffset,
                             uint32_t videoSize, uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                             CHANNEL_P2P_STRUCT*& p2pData);
    virtual bool AutoCirculate(HXR5AutoCirculateCommand& command);
    virtual bool MapFrameBuffers();
    virtual bool UnmapFrameBuffers();
    virtual bool MapRegisters();
    virtual bool UnmapRegisters();
    virtual bool MapVexo2Flash();
    virtual bool UnmapVexo2Flash();
    virtual bool UnlockAllHostBuffers();
    virtual bool UnlockHostBuffer(uint64_t address);
    virtual bool LockHostBuffer(uint64_t address, uint32_t byteCount);
    // What is mapped now; 0 while nothing is.
    uint64_t GetMappedFrameBufferAddress() const { return _frameBaseAddress; }
    uint64_t GetMappedRegisterAddress() const { return _registerBaseAddress; }
    uint32_t GetMappedRegisterLength() const { return _registerAreaLength; }
    uint64_t GetMappedFlashAddress() const { return _flashBaseAddress; }

    // Stream ownership through the driver's virtual registers, which every
    // process sees (chxr5_driver_interface_streams.cpp). An application is a
    // FourCC code and a process id; the driver refuses a code write while
    // another live process owns the stream. The acquires block for up to
    // kStreamAttempts x kStreamRetryMs per waiting phase.
    static constexpr uint32_t kStreamAttempts = 20;
    static constexpr uint32_t kStreamRetryMs = 50;
    static constexpr uint32_t kAgentApplicationCode = 0x5A6F6B41;  // "ZokA", the maker's agent
    virtual bool AcquireStreamForApplicationWithReference(uint32_t appCode, int32_t pid);
    virtual bool ReleaseStreamForApplicationWithReference(uint32_t appCode, int32_t pid);
    virtual bool AcquireStreamForApplication(uint32_t appCode, int32_t pid);
    virtual bool ReleaseStreamForApplication(uint32_t appCode, int32_t pid);
    virtual bool SetStreamingApplication(uint32_t appCode, int32_t pid);
    // pid is set only when its read succeeds.
    virtual bool GetStreamingApplication(uint32_t& appCode, int32_t& pid);

    // Small helpers
    virtual uint32_t GetReservedValue() const { return _spareCount; }
    // Sleeps, then returns false.
    virtual bool Sleep(uint32_t milliseconds);

protected:
    // Attaches and connects the client of the remote device the parsed
    // specification names, through the plug-in it names; true when the device
    // answers (register 50 neither 0 nor 0xFFFFFFFF) and is open.
    virtual bool OpenRemote(const HXR5DeviceSpecParser& parser);
    // Disconnects and deletes the client; false when there was none.
    virtual bool CloseRemote();

    // The transport: open the device at the index (set the open flag, the
    // device ID and the index number) and close it. Here both fail.
    virtual bool OpenLocalPhysical(uint16_t index);
    virtual bool CloseLocalPhysical();
    // Called after every successful open: the frame-buffer figures.
    virtual void FinishOpen();
    virtual void BumpEventCount(HXR5InterruptKind kind);

    // Reports "<address as 16 upper-case hex digits>::" + text to the driver
    // interface's debug unit.
    void Report(int32_t severity, const char* file, int32_t line, const std::string& text) const;

    // The write record's part of a register write: true when the write is to
    // be skipped (recording with skip-writes on).
    bool RecordRegisterWrite(uint32_t registerNumber, uint32_t value, uint32_t mask, uint32_t shift);

    // Flash controller: wait until it is not busy, at most tries polls.
    bool WaitForFlashIdle(uint32_t tries);
    // Appends the first count bytes of a partition of the AXI SPI flash, read
    // by a flash object of its own on this device; false here (the transport
    // knows how to reach the device again).
    virtual bool ReadAxiSpiFlashPartition(uint32_t kind, uint32_t count, std::vector<uint8_t>& bytes);

    uint16_t _indexNumber = 0;
    HXR5DeviceID _boardID = DEVICE_ID_NOTFOUND;
    bool _isOpen = false;

    std::vector<EventHandle> _eventHandles;  // by HXR5InterruptKind
    std::vector<uint32_t> _eventCounts;      // by HXR5InterruptKind, no lock

    mutable ZOKLock _recordLock;  // guards the three members below
    HXR5RegisterInfoList _recordedWrites;
    std::atomic<bool> _recording{false};  // also read without the lock by every write
    bool _skipWrites = false;

    // Mapped windows (set by the mapping operations, cleared by every open).
    uint64_t _frameBaseAddress = 0;
    uint64_t _registerBaseAddress = 0;
    uint32_t _registerAreaLength = 0;  // bytes
    uint64_t _flashBaseAddress = 0;
    uint64_t _frameAddress1 = 0;
    uint64_t _frameAddress2 = 0;

    uint32_t _numFrameBuffers = 0;
    uint32_t _frameBufferSize = 0;  // bytes
    uint32_t _spareCount = 0;

    HXR5RPCClientAPI* _remoteClient = nullptr;  // owned; set exactly while a remote device is attached

private:
    // The acquires' first step: a warning when the maker's agent has not set
    // the device up (kVRegServicesInitialized reads 0) and the caller is not the agent.
    void WarnWhenAgentAbsent(const char* method, uint32_t appCode, int32_t pid);
    // An index below 32 without a physical card may name a virtual device of
    // the scanner's list, which opens by its URL (at most 32 deep).
    bool OpenVirtualDevice(uint16_t index);
    // Deletes the remote client, if any, and forgets it.
    void DeleteRemoteClient();
    bool ReadFlashWords(uint32_t firstAddress, uint32_t count, std::vector<uint32_t>& words);

    static bool sShareMode;
};
