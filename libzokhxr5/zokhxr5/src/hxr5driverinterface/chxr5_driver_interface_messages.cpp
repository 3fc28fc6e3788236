// CHXR5DriverInterface: the driver messages it builds (mailbox, stream
// channel, bitstream) and what it reads of the card's flash (the installed
// bitstream's header, single words, the package text of IP video devices).
#include <algorithm>
#include <array>
#include <cstring>

#include "chxr5_axi_spi_flash.h"
#include "chxr5_bitfile.h"
#include "chxr5_driver_interface.h"
#include "hxr5_bitstream_message.h"
#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_flash_controller_commands.h"
#include "hxr5_rpc_client_api.h"
#include "zok_string.h"

namespace {

using namespace HXR5FlashControllerCommands;

// The package text of IP video devices: bank 1, 0xF40000 on, 256 bytes.
constexpr uint32_t kPackageTextAddress = 0xF40000;
// Must stay a multiple of 4, since the flash is read in 32-bit words: 256 bytes are 64 words.
constexpr uint32_t kPackageTextBytes = 256;
constexpr uint32_t kPackagePartition = 3;  // of the AXI SPI flash
constexpr uint32_t kFlashHeaderBytes = 256;

// Bitstream request flags.
constexpr uint32_t kFlagLoad = 1u << 0;
// The requests divide eight bits between them: 0 to 2 in LoadBitstream, 3 and 4 in
// SendBitstreamFlagsLow, 5 here, 6 and 7 in SendBitstreamFlagsHigh. A new flag has to avoid all of
// these.
constexpr uint32_t kFlagStatus = 1u << 5;

// The mapping goes from device to type only. Types repeat, for example 97 for both 0x10266401 and
// 0x10668200, so a type does not identify a device.
struct DeviceBitfileType {
    uint32_t deviceID;
    uint32_t type;
};

// The kind of design each device loads, by device ID (ascending).
constexpr DeviceBitfileType kBitfileTypes[] = {
    {0x10244800, 22}, {0x10266400, 27}, {0x10266401, 97}, {0x10280300, 28}, {0x10293000, 23}, {0x10294700, 24},
    {0x10294900, 29}, {0x10322950, 30}, {0x10352300, 31}, {0x10378800, 32}, {0x10402100, 33}, {0x10416000, 35},
    {0x10478300, 37}, {0x10478350, 38}, {0x10518400, 39}, {0x10518450, 40}, {0x10538200, 41}, {0x10565400, 42},
    {0x10634500, 43}, {0x10646700, 44}, {0x10646701, 45}, {0x10646702, 46}, {0x10646703, 47}, {0x10646705, 49},
    {0x10646706, 53}, {0x10646707, 79}, {0x10668200, 97}, {0x10710800, 50}, {0x10710850, 51}, {0x10710851, 52},
    {0x10710852, 80}, {0x10756600, 54}, {0x10767400, 55}, {0x10798400, 56}, {0x10798401, 57}, {0x10798402, 59},
    {0x10798403, 62}, {0x10798404, 64}, {0x10798405, 67}, {0x10798406, 68}, {0x10798407, 69}, {0x10798408, 70},
    {0x10798409, 71}, {0x1079840A, 72}, {0x1079840B, 73}, {0x1079840C, 74}, {0x1079840D, 75}, {0x1079840E, 76},
    {0x1079840F, 77}, {0x10798410, 78}, {0x10798420, 89}, {0x10832400, 58}, {0x10832401, 60}, {0x10832402, 63},
    {0x10832403, 65}, {0x10879000, 61}, {0x10920600, 66}, {0x10922400, 88}, {0x10922401, 81}, {0x10922402, 82},
    {0x10922403, 83}, {0x10922404, 84}, {0x10922405, 85}, {0x10922406, 86}, {0x10922407, 87}, {0x10922499, 90},
    {0x10958500, 92}, {0x10958501, 91}, {0x10958511, 96}, {0x11001400, 93}, {0x11056500, 94}, {0x11059700, 94},
};

// Binary search, so kBitfileTypes has to stay in ascending order; an entry out of place could be
// missed. A device that is not listed gives type 0.
uint32_t BitfileTypeOf(HXR5DeviceID deviceID) {
    const auto* end = std::end(kBitfileTypes);
    const auto* at = std::lower_bound(std::begin(kBitfileTypes), end, uint32_t(deviceID),
                                      [](const DeviceBitfileType& e, uint32_t id) { return e.deviceID < id; });
    // lower_bound returns the first entry not below the ID, which need not be a match: 0x10266402
    // lands on 0x10280300, and the equality test turns that into 0. The end check has to come
    // before the entry is read.
    return at != end && at->deviceID == uint32_t(deviceID) ? at->type : 0;
}

}  // namespace

// The one way out for the messages built below. Without a remote client it returns false, and the
// short circuit keeps the null pointer from being used.
bool CHXR5DriverInterface::HXR5Message(HXR5MessageHeader* message) {
    return _remoteClient && _remoteClient->HXR5Message(message);
}

// True means that the message was answered, not that the bytes moved; the caller must also look at
// message.fStatus, which can report a timeout. The byte count is separate from the buffer's size,
// so a transfer may use only part of the buffer.
bool CHXR5DriverInterface::MailTransfer(uint32_t selector, const HXR5Buffer& data, uint32_t byteCount,
                                        uint32_t direction, uint32_t pollDelay, uint32_t timeout,
                                        HXR5MailboxMessage& message) {
    message.fSelector = selector;
    message.fBuffer.Set(data.GetHostPointer(), data.GetByteCount());
    message.fByteCount = byteCount;
    message.fDirection = direction;
    message.fPollDelay = pollDelay;
    message.fTimeout = timeout;
    message.fStatus = 0;  // so a stale status is never taken for this transfer's
    return HXR5Message(&message.fHeader);
}

// Sets the channel and the command only. A reused message therefore still carries the buffer and
// argument of its earlier use.
bool CHXR5DriverInterface::SendStreamChannelMessage(uint32_t stream, uint32_t command,
                                                    HXR5StreamChannelMessage& message) {
    message.fChannel = stream;
    message.fCommand = command;
    return HXR5Message(&message.fHeader);
}

// Like the plain channel message, but it also fills in the payload buffer and the argument, so
// nothing of those is left from an earlier use.
bool CHXR5DriverInterface::SendStreamChannelBufferMessage(uint32_t stream, const HXR5Buffer& payload, uint64_t value,
                                                          uint32_t command, HXR5StreamChannelMessage& message) {
    message.fChannel = stream;
    message.fBuffer.Set(payload.GetHostPointer(), payload.GetByteCount());
    message.fCommand = command;
    message.fArgument = value;
    return HXR5Message(&message.fHeader);
}

// Sends the bitstream and keeps a tally in one register: attempts in the upper 16 bits, successful
// loads in the lower 16. From 0x00030002, a success gives 0x00040003 and a failure 0x00040002.
bool CHXR5DriverInterface::LoadBitstream(const HXR5Buffer& bitstream, bool first, bool second) {
    // The shifts bind tighter than the ors, so first becomes bit 1 and second bit 2. With first
    // false and second true the flags are 1 | 4 = 5.
    HXR5BitstreamMessage message(bitstream, kFlagLoad | uint32_t(first) << 1 | uint32_t(second) << 2);
    uint32_t counts = 0;
    // An unreadable tally restarts from 0 and does not stop the load.
    if (!ReadRegister(kVRegDynFirmwareUpdateCounts, counts))
        counts = 0;
    const bool ok = HXR5Message(&message.fHeader);
    const uint32_t attempts = ((counts >> 16) + 1) & 0xFFFF;
    // The mask makes the count wrap within its own half. Without it, 0xFFFF loads plus one would
    // carry into the attempts.
    const uint32_t loads = ((counts & 0xFFFF) + (ok ? 1 : 0)) & 0xFFFF;
    // The tally is written after failures too, and the result of this write does not affect the
    // return value, which reports the load alone.
    WriteRegister(kVRegDynFirmwareUpdateCounts, attempts << 16 | loads);
    return ok;
}

// A request without data: a becomes bit 3 and b bit 4, so both set give 0x18.
bool CHXR5DriverInterface::SendBitstreamFlagsLow(bool a, bool b) {
    HXR5BitstreamMessage message(HXR5Buffer(), uint32_t(a) << 3 | uint32_t(b) << 4);
    return HXR5Message(&message.fHeader);
}

// Here a becomes bit 6 and b bit 7, giving 0xC0 for both. Bit 5 between the two pairs is the
// status request.
bool CHXR5DriverInterface::SendBitstreamFlagsHigh(bool a, bool b) {
    HXR5BitstreamMessage message(HXR5Buffer(), uint32_t(a) << 6 | uint32_t(b) << 7);
    return HXR5Message(&message.fHeader);
}

// Clears the vector before sending, so after a failure the caller finds it empty and not filled
// with old words.
bool CHXR5DriverInterface::GetBitstreamStatus(std::vector<uint32_t>& status) {
    status.clear();
    status.reserve(6);
    HXR5BitstreamMessage message(HXR5Buffer(), kFlagStatus);
    if (!HXR5Message(&message.fHeader))
        return false;
    status.assign(std::begin(message.fStatus), std::end(message.fStatus));
    return true;
}

// The requested type is ignored; the type reported comes from the board ID. The record is cleared
// even when the call returns false for a remote device or one without a bitstream header in flash.
bool CHXR5DriverInterface::DriverGetBitFileInformation(HXR5BitFileInfo& info, HXR5BitfileType) {
    info.Clear();
    if (IsRemote() || !HXR5DeviceFeatureFlashBitfileHeader(_boardID))
        return false;
    ReadFlashBitfileHeader(info);  // without a header the texts stay empty
    info.bitFileType = BitfileTypeOf(_boardID);
    info.checksum = 0;
    info.structVersion = 0;
    info.structSize = HXR5BitFileInfo::kSize;
    info.whichFPGA = 0;
    // Has to follow the header read, which supplies the name being extended. With no header the
    // name is just ".bit".
    info.AppendToDesignName(".bit");
    return true;
}

bool CHXR5DriverInterface::GetBuildInformation(BuildInformation& info) {
    std::memset(info.bytes, 0, sizeof info.bytes);
    return false;
}

// The limit is a number of register reads, not a time, as there is no pause between them. A failed
// read uses up a try just as a busy answer does, and zero tries give false.
bool CHXR5DriverInterface::WaitForFlashIdle(uint32_t tries) {
    for (uint32_t i = 0; i < tries; ++i) {
        uint32_t status = 0;
        if (ReadRegister(kRegVexoxFlashControlStatus, status) && (status & kControllerBusy) == 0)
            return true;
    }
    return false;
}

// Reads one word in three steps: write the address, issue the read command, then poll until the
// controller is no longer busy. If the tries run out, word is left untouched.
bool CHXR5DriverInterface::ReadFlashWord(uint32_t address, uint32_t& word, uint32_t tries) {
    // The address has to be in place before the command uses it; if writing it fails, the command
    // is not sent.
    if (!WriteRegister(kRegVexoxFlashAddress, address) || !WriteRegister(kRegVexoxFlashControlStatus, kCommandReadWord))
        return false;
    for (uint32_t i = 0; i < tries; ++i) {
        uint32_t status = 0;
        // The data register is read only after the busy bit has cleared, since before that the
        // word is not ready.
        if (ReadRegister(kRegVexoxFlashControlStatus, status) && (status & kControllerBusy) == 0)
            return ReadRegister(kRegVexoxFlashDOUT, word);
    }
    return false;
}

// Fills info only when the whole header has been read and parsed; each earlier exit leaves the
// caller's record as it was.
bool CHXR5DriverInterface::ReadFlashBitfileHeader(HXR5BitFileInfo& info) {
    if (!IsDeviceReady(false))
        return false;
    const uint32_t version = HXR5DeviceVersionSPIFlash(_boardID);
    // With flash version 4 the read goes ahead only if the access register reads exactly 1.
    if (version == 4) {
        uint32_t access = 0;
        if (!ReadRegister(kRegIPFlashAccess, access) || access != 1)
            return false;
    }
    // Selects bank 0, with the bank number passed through the address register.
    // GetPackageInformation leaves bank 1 selected, so the bank cannot be taken for granted. The
    // wait must finish before the address register is used again for words.
    if (version >= 3 && version <= 5) {
        WriteRegister(kRegVexoxFlashAddress, 0);
        WriteRegister(kRegVexoxFlashControlStatus, kCommandWriteBank);
        if (!WaitForFlashIdle(kFlashBusyPolls))
            return false;
    }
    std::vector<uint32_t> words;
    if (!ReadFlashWords(0, kFlashHeaderBytes / 4, words))
        return false;
    CHXR5Bitfile bitfile;
    // The parser returns an error text, so an empty string means success.
    if (!bitfile.ParseHeaderFromBuffer(reinterpret_cast<const uint8_t*>(words.data()), kFlashHeaderBytes).empty())
        return false;
    info.SetHeaderFields(bitfile.GetDate(), bitfile.GetTime(), bitfile.GetDesignName(), bitfile.GetPartName(),
                         bitfile.GetProgramStreamLength());
    return true;
}

// Addresses count bytes, hence the step of 4: 64 words from 0xF40000 end with the one at 0xF400FC.
// Stops at the first failure, leaving the words read so far followed by zeros.
bool CHXR5DriverInterface::ReadFlashWords(uint32_t firstAddress, uint32_t count, std::vector<uint32_t>& words) {
    words.assign(count, 0);
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadFlashWord(firstAddress + 4 * i, words[i], kFlashBusyPolls))
            return false;
    return true;
}

bool CHXR5DriverInterface::ReadAxiSpiFlashPartition(uint32_t, uint32_t, std::vector<uint8_t>&) { return false; }

// Splits the package text at spaces and picks four words by position. The output is written only
// after all checks have passed, so a false return leaves info unchanged.
bool CHXR5DriverInterface::GetPackageInformation(PackageInformation& info) {
    if (!IsDeviceReady(false) || !IsSupported(kFeatureIPVideo))
        return false;
    uint32_t deviceID = uint32_t(_boardID);
    ReadRegister(kRegBoardID, deviceID);
    std::string text;
    if (CHXR5AxiSpiFlash::DeviceHasAxiSpiFlash(HXR5DeviceID(deviceID))) {
        std::vector<uint8_t> bytes;
        if (!ReadAxiSpiFlashPartition(kPackagePartition, kPackageTextBytes, bytes) || bytes.size() < kPackageTextBytes)
            return false;
        const char* chars = reinterpret_cast<const char*>(bytes.data());
        text.assign(chars, strnlen(chars, kPackageTextBytes));
    } else {
        // The package text lies in bank 1, so the bank is switched first; the word addresses that
        // follow are relative to it.
        WriteRegister(kRegVexoxFlashAddress, 1);
        WriteRegister(kRegVexoxFlashControlStatus, kCommandWriteBank);
        if (!WaitForFlashIdle(kFlashBusyPolls))
            return false;
        std::vector<uint32_t> words;
        if (!ReadFlashWords(kPackageTextAddress, kPackageTextBytes / 4, words))
            return false;
        const char* chars = reinterpret_cast<const char*>(words.data());
        // The text ends at the first zero byte, or after 256 bytes if there is none, so it needs
        // no terminator in flash.
        text.assign(chars, strnlen(chars, kPackageTextBytes));
    }
    const std::vector<std::string> parts = ZOKString::Split(text, " ");
    // The highest position used below is 7, so at least eight words are needed.
    if (parts.size() < 8)
        return false;
    info.first = parts[4];
    info.second = parts[7];
    info.third = parts[1];
    info.fourth = parts[2];
    // Only spaces separate words, so a line feed can sit inside one: "w2\nx" becomes "w2x".
    ZOKString::Replace(info.fourth, "\n", "");
    return true;
}
