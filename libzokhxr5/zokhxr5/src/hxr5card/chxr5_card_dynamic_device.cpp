// CHXR5Card: dynamic reconfiguration. A card whose design takes partial
// bitstreams becomes another device by a clear bitstream of the running
// design and a partial one of the target, both from the process-wide
// bitstream manager. The card keeps no state of its own: every question
// reads the card and the catalogue afresh.
#include <set>
#include <vector>

#include "chxr5_bitfile.h"
#include "chxr5_bitfile_manager.h"
#include "chxr5_card.h"
#include "hxr5_hex.h"
#include "zok_debug.h"

namespace {

const char kSourceName[] = "hxr5dynamicdevice";
// The status word that names the running design (its bitstream version).
constexpr size_t kDesignStatusWord = 3;

// Always returns false, so that a check can report and leave in one statement. The prefix is
// fixed, which makes this a helper for LoadDynamicDevice alone, and __LINE__ is the line in here,
// so the message text has to tell the failures apart.
bool Fail(const std::string& message) {
    ZOKDebug::Report(ZOK_DebugUnit_Firmware, ZOK_DebugSeverity_Error, kSourceName, __LINE__,
                     "CHXR5Card::LoadDynamicDevice: " + message);
    return false;
}

}  // namespace

bool CHXR5Card::ReadDesignStatusWord(uint32_t& word) {
    std::vector<uint32_t> status;
    // The word has index 3, so at least four are needed. On failure the caller's word is left
    // untouched.
    if (!IsOpen() || !GetBitstreamStatus(status) || status.size() <= kDesignStatusWord)
        return false;
    word = status[kDesignStatusWord];
    return true;
}

// Splits the UserID into four bytes: 0x03010501 is design 3, version 1, bitfile 5, version 1. When
// the register cannot be read or holds 0, the design comes from the top two bytes of the status
// word and the bitfile from the device ID.
CHXR5Card::DesignValues CHXR5Card::CurrentDesignValues(uint32_t statusWord) {
    DesignValues values;
    uint32_t userID = 0;
    if (GetFirmwareUserID(userID) && userID != 0) {
        values.designID = userID >> 24;
        values.designVersion = (userID >> 16) & 0xFF;
        values.bitfileID = (userID >> 8) & 0xFF;
        values.bitfileVersion = userID & 0xFF;
        return values;
    }
    values.designID = statusWord >> 24;
    values.designVersion = (statusWord >> 16) & 0xFF;
    values.bitfileID = CHXR5Bitfile::BitfileIDForDeviceID(GetDeviceID());
    // Neither the status word nor the device ID tells the bitfile version, so the manager is asked
    // for any.
    values.bitfileVersion = CHXR5BitfileManager::kAnyVersion;
    return values;
}

bool CHXR5Card::IsReconfigurable() {
    uint32_t word = 0;
    // A status word that reads as 0 means that no reconfigurable design is running.
    return ReadDesignStatusWord(word) && word != 0;
}

bool CHXR5Card::HasLoadedDynamicFirmware() {
    if (!IsReconfigurable())
        return false;
    uint32_t counts = 0;
    // A failed read counts as nothing loaded.
    if (!ReadRegister(kVRegDynFirmwareUpdateCounts, counts))
        counts = 0;
    // The low half counts successful loads and the high half attempts: 0x00020001 is two attempts
    // with one success, and still answers true.
    return (counts & 0xFFFF) != 0;
}

HXR5DeviceID CHXR5Card::GetBaseFirmwareDeviceID() {
    uint32_t id = 0;
    if (!IsReconfigurable() || !ReadRegister(kVRegBaseFirmwareDeviceID, id))
        return DEVICE_ID_NOTFOUND;
    return HXR5DeviceID(id);
}

// Returns an empty set for any failure, without a report. The set also merges several versions of
// one partial design into a single device.
std::set<HXR5DeviceID> CHXR5Card::GetLoadableDeviceSet() {
    std::set<HXR5DeviceID> devices;
    uint32_t word = 0;
    if (!IsOpen() || GetDeviceID() == HXR5DeviceID(0) || !ReadDesignStatusWord(word) || word == 0)
        return devices;
    const DesignValues current = CurrentDesignValues(word);
    if (current.designID == 0)
        return devices;
    CHXR5BitfileManager& manager = CHXR5BitfileManager::Instance();
    HXR5Buffer clear;
    // Without a clear bitstream for the running design no switch can start, so nothing is offered,
    // however many partial ones there are.
    if (!manager.GetBitStream(clear, current.designID, current.designVersion, current.bitfileID, current.bitfileVersion,
                              HXR5BitfileCatalogEntry::kFlagClear) ||
        !clear.IsProvided())
        return devices;
    for (const HXR5BitfileCatalogEntry& entry : manager.GetCatalogue()) {
        // Partial bitstreams fit only the design and version they were built for; the bitfile ID
        // may differ, as it names the target.
        if (entry.designID != current.designID || entry.designVersion != current.designVersion ||
            (entry.flags & HXR5BitfileCatalogEntry::kFlagPartial) == 0)
            continue;
        // A partial design the UserID table does not know names no device: it is not offered.
        const HXR5DeviceID device = CHXR5Bitfile::DeviceIDForBitfileIDs(entry.designID, entry.bitfileID);
        if (device != DEVICE_ID_NOTFOUND)
            devices.insert(device);
    }
    return devices;
}

std::vector<HXR5DeviceID> CHXR5Card::GetLoadableDeviceList() {
    const std::set<HXR5DeviceID> devices = GetLoadableDeviceSet();
    return std::vector<HXR5DeviceID>(devices.begin(), devices.end());
}

// Builds the whole set again on each call, so a caller with many IDs to test does better to fetch
// the set once.
bool CHXR5Card::IsLoadableDevice(HXR5DeviceID deviceID) { return GetLoadableDeviceSet().count(deviceID) != 0; }

// All checks and both fetches come before the first write, so a refused target or a missing
// bitstream leaves the card as it was. After that there is no way back: a failed partial write
// leaves the clear one in place.
bool CHXR5Card::LoadDynamicDevice(HXR5DeviceID target) {
    if (!IsOpen())
        return Fail("Device not open");
    if (GetDeviceID() == HXR5DeviceID(0))
        return Fail("Current device ID is zero");
    const std::string name = GetDisplayName();
    uint32_t word = 0;
    if (!ReadDesignStatusWord(word))
        return Fail("Unable to read current bitstream status for " + name);
    if (word == 0)
        return Fail("Bitstream version is zero for " + name);
    const DesignValues current = CurrentDesignValues(word);
    if (current.designID == 0)
        return Fail("Current design ID is zero for " + name);
    // Only a device of the loadable set: a target whose partial bitstream is
    // not in the catalogue for this design never reaches the card.
    if (target == DEVICE_ID_NOTFOUND || !IsLoadableDevice(target))
        return Fail("Device " + HXR5Hex8(uint32_t(target)) + " is not loadable on " + name);
    CHXR5BitfileManager& manager = CHXR5BitfileManager::Instance();
    HXR5Buffer clear;
    if (!manager.GetBitStream(clear, current.designID, current.designVersion, current.bitfileID, current.bitfileVersion,
                              HXR5BitfileCatalogEntry::kFlagClear) ||
        !clear.IsProvided())
        return Fail("GetBitStream 'clear' failed for " + name);
    HXR5Buffer partial;
    // Looked up under the running design but with the target's bitfile ID, in any version, of
    // which the manager gives the newest.
    if (!manager.GetBitStream(partial, current.designID, current.designVersion,
                              CHXR5Bitfile::BitfileIDForDeviceID(target), CHXR5BitfileManager::kAnyVersion,
                              HXR5BitfileCatalogEntry::kFlagPartial) ||
        !partial.IsProvided())
        return Fail("GetBitStream 'partial' failed for " + name);
    // The clear bitstream must go first, and the partial one is not tried if it fails.
    if (!LoadBitstream(clear, true, true))
        return Fail("BitstreamWrite failed writing 'clear' bitstream for " + name);
    if (!LoadBitstream(partial, false, true))
        return Fail("BitstreamWrite failed writing 'partial' bitstream for " + name);
    ZOKDebug::Report(ZOK_DebugUnit_Firmware, ZOK_DebugSeverity_Notice, kSourceName, __LINE__,
                     "CHXR5Card::LoadDynamicDevice: " + name + " dynamically changed to '" +
                         HXR5DeviceIDToString(target, false) + "' (0x" + HXR5Hex(uint32_t(target), 8) + ")");
    return true;
}

// The manager is shared by the process, so a file added through one card is there for the others
// too.
bool CHXR5Card::AddBitfile(const std::string& path) { return CHXR5BitfileManager::Instance().AddFile(path); }

bool CHXR5Card::AddBitfileDirectory(const std::string& directory) {
    return CHXR5BitfileManager::Instance().AddDirectory(directory);
}
