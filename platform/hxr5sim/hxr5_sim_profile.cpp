/*
 * Turns a preset name or a device ID, plus the caller's options, into the plain description from
 * which a simulated card is created. Build resets the spec, resolves the device, checks the
 * options, then fills the identity record, the register list and the flash contents, taking the
 * serial words from EncodeSerial, the flash type from HasAxiSpiFlash and the bitstream header from
 * BitHeader. Helpers for routing and LUTs append to the same register list. Nothing here touches a
 * live card: behaviour is only selected, by the hook number stored with a register. Failures are
 * reported as false with a text in error.
 */
#include "hxr5_sim_profile.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hxr5_axi_spi_registers.h"
#include "hxr5_device_features.h"
#include "hxr5_device_id.h"
#include "hxr5_device_quantities.h"
#include "hxr5_register_names.h"
#include "hxr5_sim_flash.h"
#include "hxr5_sim_lut_memory.h"
#include "hxr5_sim_register_hooks.h"
#include "hxr5_sim_routing.h"
#include "zok_log_text.h"

namespace {

// Used as a read-only mask: with every bit set, a write to the register changes nothing.
constexpr uint32_t kAll = 0xFFFFFFFF;
constexpr uint16_t kPciVendor = 0x5A4B;  // "ZK"
constexpr uint64_t kMaxFrameMemory = 4ull << 30;
constexpr uint64_t kMaxFlash = 256ull << 20;
constexpr uint32_t kProgramLength = 0x00400000;
// The date and time go into the profile, the bitfile record, the flash header and the package
// text, so one pair of constants keeps all four in agreement.
constexpr const char* kFirmwareDate = "2023/05/01";
constexpr const char* kFirmwareTime = "12:00:00";
constexpr const char* kPartName = "xcku040ffva1156";
// The package text of IP-video devices lies at this flash offset within bank 1.
constexpr uint32_t kPackageOffset = 0xF40000;

const std::vector<HXR5SimProfile::Preset> kPresets = {
    {"mailbox", 0x11001400, 93, "the tunnel daemon's card: mailbox, serial in registers 54-57, bitfile record"},
    {"flash-header", 0x10518400, 39, "installed bitstream's BIT header in flash, read through the flash registers"},
    {"ip-video", 0x10646706, 53, "IP-video device: ready registers from 0x40000, package text in flash"},
    {"legacy", 0x10266400, 27, "older card: 64-bit serial in registers 54-55, flash header without banks"},
};

// The devices whose flash sits behind the AXI SPI core (the simulator's own
// list: the card answers the way these devices are built, whatever the
// library believes).
constexpr uint32_t kAxiSpiFlashDevices[] = {
    0x10710850,  // DEVICE_ID_UXIP_2022
    0x10710851,  // DEVICE_ID_UXIP_2110
    0x10710852,  // DEVICE_ID_UXIP_2110_RGB12
    0x10958500,  // DEVICE_ID_TIBUXM
    0x10958501,  // DEVICE_ID_TIBUX
    0x10958511,  // DEVICE_ID_TIBUX_4CH
    0x11001400,  // DEVICE_ID_TIBUIP_25G
};

void Put(HXR5SimCardSpec& spec, uint32_t number, uint32_t value, uint32_t readOnly = 0,
         uint16_t hook = kHXR5SimHookNone) {
    spec.registers.push_back({number, value, readOnly, hook});
}

// Fills a fixed-size text field: the rest is zeroed and text that is too long is cut, so the field
// ends in a NUL in either case. The size must be at least 1, because size - 1 would wrap around at
// 0.
void CopyText(char* to, size_t size, const std::string& text) {
    std::memset(to, 0, size);
    std::memcpy(to, text.data(), std::min(text.size(), size - 1));
}

// Stores the value in the host's byte order; memcpy also allows a target that is not aligned to 4
// bytes.
void PutU32(uint8_t* at, uint32_t value) { std::memcpy(at, &value, 4); }

// Reads a whole 32-bit number in C notation: base 0 takes "0x10518400" as hex, plain digits as
// decimal and a leading 0 as octal. On failure value keeps its old content.
bool ParseNumber(const std::string& text, uint32_t& value) {
    // strtoull would accept an empty text as 0, with end already at the NUL, so it has to be
    // refused beforehand.
    if (text.empty())
        return false;
    char* end = nullptr;
    const unsigned long long parsed = std::strtoull(text.c_str(), &end, 0);
    // Trailing characters leave end short of the NUL. Numbers too large even for 64 bits come back
    // as the largest unsigned long long, so the range check catches them as well.
    if (*end != '\0' || parsed > 0xFFFFFFFFull)
        return false;
    value = static_cast<uint32_t>(parsed);
    return true;
}

// The byte is taken as unsigned, so characters above 127 fail the range test instead of turning
// negative. Zero is refused because it is also what the unused bytes of a serial word hold.
bool SerialByteAllowed(bool registerForm, unsigned char c) {
    if (registerForm)
        return c >= 1 && c <= 127 && c != '.';
    return c == ' ' || c == '-' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

const std::vector<HXR5SimProfile::Preset>& HXR5SimProfile::Presets() { return kPresets; }

// Picks the device's serial form first, since it decides the capacity, the allowed characters and
// the word order. The words are cleared before any check, so a refused serial leaves four zeros,
// and an empty one succeeds with the same result.
bool HXR5SimProfile::EncodeSerial(uint32_t deviceID, const std::string& serial, uint32_t words[4], std::string& error) {
    const HXR5DeviceID id = static_cast<HXR5DeviceID>(deviceID);
    const bool ipRegisters = HXR5DeviceFeatureIPAddressRegs(id);
    const bool registerForm = ipRegisters || HXR5DeviceVersionSPIFlash(id) >= 6;
    const size_t capacity = registerForm ? 16 : 8;
    for (int i = 0; i < 4; ++i)
        words[i] = 0;
    // This limit also keeps the packing loop within bounds: 16 characters give i / 4 of at most 3,
    // and 8 characters give at most 1, so the short form never touches words 2 and 3.
    if (serial.size() > capacity) {
        error = "serial '" + ZOKLogText::Escape(serial) + "' is longer than the " + std::to_string(capacity) +
                " characters this device holds";
        return false;
    }
    for (unsigned char c : serial)
        if (!SerialByteAllowed(registerForm, c)) {
            error = "serial '" + ZOKLogText::Escape(serial) + "' holds a character this device cannot report";
            return false;
        }
    // Register order of the device's read-back, as word indexes 0..3 = registers 54..57.
    static constexpr int kIPOrder[4] = {0, 1, 2, 3};
    static constexpr int kFlashOrder[4] = {2, 3, 0, 1};
    // The 64-bit form reads 55 as the high and 54 as the low word.
    const int* order = registerForm && !ipRegisters ? kFlashOrder : kIPOrder;
    // Four characters fill one word, the first in the lowest byte. "QX0001" becomes 0x30305851 and
    // 0x00003130 in the plain order. In the flash order "ABCDEFGHIJ" puts ABCD in words[2], EFGH
    // in words[3] and IJ in words[0].
    for (size_t i = 0; i < serial.size(); ++i)
        words[order[i / 4]] |= uint32_t(static_cast<unsigned char>(serial[i])) << (8 * (i % 4));
    return true;
}

// Only exact IDs match, so a neighbouring ID such as 0x11001401 gets the flash controller alone.
bool HXR5SimProfile::HasAxiSpiFlash(uint32_t deviceID) {
    for (const uint32_t device : kAxiSpiFlashDevices)
        if (device == deviceID)
            return true;
    return false;
}

// Appends the parts strictly in sequence, because a reader finds each field only by stepping over
// the length of the one before it. The first tag lies at byte 13, right after the preamble.
std::vector<uint8_t> HXR5SimProfile::BitHeader(const std::string& design, const std::string& part,
                                               const std::string& date, const std::string& time,
                                               uint32_t programLength) {
    std::vector<uint8_t> bytes = {0x00, 0x09, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x0F, 0xF0, 0x00, 0x00, 0x01};
    auto field = [&bytes](char tag, const std::string& text) {
        // The length counts the NUL and is stored high byte first in 16 bits: "top_design" has 10
        // characters and is written as 00 0B.
        const size_t length = text.size() + 1;  // with its NUL
        bytes.push_back(static_cast<uint8_t>(tag));
        bytes.push_back(static_cast<uint8_t>(length >> 8));
        bytes.push_back(static_cast<uint8_t>(length & 0xFF));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    };
    field('a', design);
    field('b', part);
    field('c', date);
    field('d', time);
    bytes.push_back('e');
    // The last field has no 16-bit length, just the 32-bit program length, high byte first:
    // 0x00400000 becomes 00 40 00 00.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(programLength >> shift));
    const uint8_t sync[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0x99, 0x55, 0x66};
    bytes.insert(bytes.end(), sync, sync + sizeof(sync));
    return bytes;
}

// The spec is meaningful only when this returns true. It is reset at the start, and a refused
// serial leaves it partly filled.
bool HXR5SimProfile::Build(const Options& options, HXR5SimCardSpec& spec, std::string& error) {
    spec = HXR5SimCardSpec();
    const Preset* preset = nullptr;
    uint32_t deviceID = 0;
    for (const Preset& p : kPresets)
        if (options.preset == p.name)
            preset = &p;
    if (!preset) {
        if (!ParseNumber(options.preset, deviceID)) {
            error = "unknown profile '" + options.preset + "' (a preset name or a device ID)";
            return false;
        }
        // A number that equals a preset's device ID selects that preset too, so "0x10518400" gives
        // the same card as "flash-header". For other IDs preset stays null, and the record gets
        // the name "device" and bitfile type 0.
        for (const Preset& p : kPresets)
            if (p.deviceID == deviceID)
                preset = &p;
    } else {
        deviceID = preset->deviceID;
    }
    if (options.fifoDepth < 1 || options.fifoDepth > HXR5SimProfile::kMaxFifoDepth) {
        error = "FIFO depth must be 1 to " + std::to_string(HXR5SimProfile::kMaxFifoDepth) + " words";
        return false;
    }
    if (options.frameMemorySize < 4096 || options.frameMemorySize > kMaxFrameMemory ||
        options.frameMemorySize % 4096 != 0) {
        error = "frame memory must be whole 4 KiB pages, up to 4 GiB";
        return false;
    }
    if (options.flashSize < 4096 || options.flashSize > kMaxFlash || options.flashSize % 4096 != 0) {
        error = "flash must be whole 4 KiB pages, up to 256 MiB";
        return false;
    }
    // The base is a byte address while registers are numbered in 32-bit words, so it must divide
    // evenly by 4 further down.
    if (options.mailboxBase % 4 != 0) {
        error = "the mailbox base must be a multiple of 4";
        return false;
    }
    // Written as a negated range so that a NaN rate is refused too: each comparison with NaN is
    // false.
    if (!(options.tickHz >= 0 && options.tickHz <= 100000)) {
        error = "the tick rate must be 0 to 100000 Hz";
        return false;
    }
    if (options.traceCapacity == 0 || options.traceCapacity > 65536) {
        error = "the trace keeps 1 to 65536 requests";
        return false;
    }

    HXR5SimProfileRecord& p = spec.profile;
    CopyText(p.preset, sizeof(p.preset), preset ? preset->name : "device");
    p.deviceID = deviceID;
    p.driverVersion = options.driverVersion;
    if (!EncodeSerial(deviceID, options.serial, p.serialWords, error))
        return false;
    p.serialDelayMs = options.serialDelayMs;
    p.pciVendor = kPciVendor;
    // The PCI device number keeps only the low half of the ID, 0x8400 for 0x10518400; the
    // subsystem field carries all 32 bits.
    p.pciDevice = static_cast<uint16_t>(deviceID & 0xFFFF);
    p.pciSubsystem = deviceID;
    p.slot = options.slot;
    p.mailboxBase = options.mailboxBase;
    p.flashID = options.flashID & 0xFFFFFF;
    CopyText(p.firmwareDate, sizeof(p.firmwareDate), kFirmwareDate);
    CopyText(p.firmwareTime, sizeof(p.firmwareTime), kFirmwareTime);

    const HXR5DeviceID id = static_cast<HXR5DeviceID>(deviceID);
    const std::string model = HXR5DeviceIDToString(id, false);
    const std::string design = "hxr5sim_" + model;
    // The bitfile-information record that the driver answers with.
    uint8_t* info = p.bitFileInfo;
    // The offsets in this record are fixed and the fields from 8 on adjoin: the name takes bytes
    // 48 to 147, the type 148 to 151 and the part name 152 to 167. Changing one width would shift
    // what a reader finds behind it.
    PutU32(info + 8, sizeof(p.bitFileInfo));
    PutU32(info + 12, kProgramLength);
    CopyText(reinterpret_cast<char*>(info + 16), 16, kFirmwareDate);
    CopyText(reinterpret_cast<char*>(info + 32), 16, kFirmwareTime);
    CopyText(reinterpret_cast<char*>(info + 48), 100, design + ".bit");
    PutU32(info + 148, preset ? preset->bitfileType : 0);
    CopyText(reinterpret_cast<char*>(info + 152), 16, kPartName);

    spec.fifoDepth = options.fifoDepth;
    spec.sparseCapacity = 32768;
    spec.traceCapacity = options.traceCapacity;
    spec.frameMemorySize = options.frameMemorySize;
    spec.flashSize = options.flashSize;
    // The period is in nanoseconds, so 50 Hz gives 20000000. A rate of 0 adds no ticker.
    if (options.tickHz > 0)
        spec.tickers.push_back({0, static_cast<uint64_t>(std::llround(1e9 / options.tickHz))});

    Put(spec, kRegBoardID, deviceID, kAll);
    Put(spec, kVRegDriverVersion, options.driverVersion, kAll);
    for (uint32_t i = 0; i < 4; ++i)
        Put(spec, kHXR5SimRegSerial54 + i, p.serialWords[i], kAll, kHXR5SimHookSerial);
    Put(spec, kRegLineCount, 0, kAll, kHXR5SimHookLineCount);
    Put(spec, kRegStatus, 0, kAll, kHXR5SimHookFieldStatus);
    Put(spec, kRegStatus2, 0, kAll, kHXR5SimHookFieldStatus);
    // The flash controller's registers exist on every card, including those that also get the AXI
    // SPI core below.
    Put(spec, kRegVexoxFlashControlStatus, 0, 0, kHXR5SimHookFlashControl);
    Put(spec, kRegVexoxFlashDIN, 0, 0, kHXR5SimHookFlashDataIn);
    Put(spec, kRegVexoxFlashDOUT, 0, kAll);
    spec.flashBusyReads = options.flashBusyReads;
    spec.axiSpiFlash = HasAxiSpiFlash(deviceID);
    if (spec.axiSpiFlash) {
        // A 4-byte-address NOR of 256 KiB sectors: manufacturer 0x01, capacity
        // code by size (0x18 16 MiB, 0x19 32 MiB, 0x20 64 MiB), uniform sectors.
        const uint8_t capacity = options.flashSize > (32ull << 20)   ? 0x20
                                 : options.flashSize > (16ull << 20) ? 0x19
                                                                     : 0x18;
        const uint8_t ident[6] = {0x01, 0x02, capacity, 0x4D, 0x00, 0x80};
        std::memcpy(spec.spiID, ident, sizeof(ident));
        spec.flashSectorBytes = 256u << 10;
        Put(spec, HXR5AxiSpiRegisters::kControl, 0, 0, kHXR5SimHookSpiControl);
        Put(spec, HXR5AxiSpiRegisters::kStatus, 0, kAll, kHXR5SimHookSpiStatus);
        Put(spec, HXR5AxiSpiRegisters::kTransmit, 0, 0, kHXR5SimHookSpiTransmit);
        Put(spec, HXR5AxiSpiRegisters::kReceive, 0, kAll, kHXR5SimHookSpiReceive);
        Put(spec, HXR5AxiSpiRegisters::kSlaveSelect, 0, 0, kHXR5SimHookSpiSelect);
    } else {
        spec.flashSectorBytes = HXR5SimFlash::SectorBytesOfChip(p.flashID);
        // A chip ID for which the lookup gives 0 falls back to 64 KiB, so the sector size is never
        // left at zero.
        if (spec.flashSectorBytes == 0)
            spec.flashSectorBytes = 64u << 10;
    }
    spec.designUserID = options.designUserID;
    // With a UserID of 0 neither register is defined, which marks a design without partial
    // bitstreams.
    if (options.designUserID != 0) {
        Put(spec, kRegFirmwareUserID, options.designUserID, kAll);
        Put(spec, kVRegBaseFirmwareDeviceID, deviceID, kAll);
    }
    Put(spec, kHXR5SimRegReady, HXR5DeviceFeatureIPAddressRegs(id) ? 1 : 0);
    Put(spec, kVRegServicesInitialized, 1);
    Put(spec, kVRegApplicationCode, 0, 0, kHXR5SimHookStreamCode);
    Put(spec, kVRegReleaseApplication, 0, 0, kHXR5SimHookStreamRelease);
    Put(spec, kVRegForceApplicationPID, 0, 0, kHXR5SimHookStreamForcePid);
    Put(spec, kVRegForceApplicationCode, 0, 0, kHXR5SimHookStreamForceCode);
    Put(spec, kVRegAcquireLinuxReferenceCount, 0, 0, kHXR5SimHookReferenceAcquire);
    Put(spec, kVRegReleaseLinuxReferenceCount, 0, 0, kHXR5SimHookReferenceRelease);
    // The mailbox lock is worked by reading: a read of the acquire register answers 1 when the
    // lock is granted and 0 while another live process holds it. Writes are therefore masked off.
    Put(spec, kVRegMailBoxAcquire, 0, kAll, kHXR5SimHookMailboxLockAcquire);
    Put(spec, kVRegMailBoxRelease, 0, kAll, kHXR5SimHookMailboxLockRelease);
    Put(spec, kVRegMailBoxAbort, 0, kAll, kHXR5SimHookMailboxLockAbort);
    // From here on the base is a register number: the default 0x400000 becomes 0x100000, and the
    // mailbox offsets are added in words.
    const uint32_t mailbox = options.mailboxBase / 4;
    Put(spec, mailbox + kHXR5SimMailboxWrData, 0, 0, kHXR5SimHookMailboxWrite);
    Put(spec, mailbox + kHXR5SimMailboxRdData, 0, kAll, kHXR5SimHookMailboxRead);
    Put(spec, mailbox + kHXR5SimMailboxStatus, 0, kAll, kHXR5SimHookMailboxStatus);
    Put(spec, mailbox + kHXR5SimMailboxControl, 0, 0, kHXR5SimHookMailboxControl);
    if (HXR5DeviceFeatureIPAddressRegs(id)) {
        // The slot makes the last octet differ between cards on one bus: slot 3 ends in 13.
        Put(spec, kHXR5SimRegWebAddress, 0xC0A86400 + 10 + options.slot, kAll);  // 192.168.100.10 + slot
        Put(spec, kHXR5SimRegWebAddress + 1, 0, kAll);
    }
    if (HXR5DeviceFeatureIPVideo(id)) {
        Put(spec, kHXR5SimRegIPFlashAccess, 1, kAll);
        Put(spec, kHXR5SimRegIPState, 2, kAll);
        Put(spec, kHXR5SimRegIPReady, 1, kAll);
        Put(spec, kHXR5SimRegIPValid, 4, kAll);
        // The driver places each frame's ancillary regions: field 1 16 KiB and
        // field 2 8 KiB before the end of the frame, 8 KiB each.
        Put(spec, kVRegAncField1Offset, 0x4000);
        Put(spec, kVRegAncField2Offset, 0x2000);
        const std::string package =
            "ZOKPKG " + model + " 18.0.0 built " + kFirmwareDate + " at " + kFirmwareTime + " pkg-1.0\n";
        // The sum is 0x1F40000, which fits the default 32 MiB flash. On a flash too small for it
        // the text is left out and Build still succeeds.
        const uint64_t at = uint64_t(kFlashBankBytes) + kPackageOffset;
        if (at + 256 <= options.flashSize) {
            std::vector<uint8_t> text(256, 0);
            // Copying at most 255 of the 256 zeroed bytes keeps a NUL at the end.
            std::memcpy(text.data(), package.data(), std::min<size_t>(package.size(), 255));
            spec.flash.push_back({at, text});
        }
    }
    HXR5SimRouting::AddRegisters(deviceID, options.routeROM, spec.registers);
    spec.lutVersion = HXR5DeviceVersionLUT(id);
    spec.lutCount = HXR5DeviceCountLUTs(id);
    HXR5SimLutMemory::AddRegisters(spec.lutVersion, spec.lutCount, spec.registers);
    // The header sits at offset 0, far below the package text, so the two flash entries cannot
    // overlap.
    if (HXR5DeviceFeatureFlashBitfileHeader(id))
        spec.flash.push_back({0, BitHeader(design + ";UserID=0x" + "01020304", kPartName, kFirmwareDate, kFirmwareTime,
                                           kProgramLength)});
    return true;
}
