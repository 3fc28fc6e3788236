/*
 * Keeps one process-wide list of the cards found through a device port, each with the capabilities
 * it reports, and opens a caller's card from it. ScanHardware tries the port's indexes in rising
 * order, fills a record for each card that opens and has an ID, then has the virtual device
 * folders read into the same list. The Find calls and GetDeviceAtIndex rescan first and open the
 * first record that matches. The count, the unreadable devices and, unless a rescan is asked for,
 * GetDeviceInfoAtIndex answer from the last scan.
 */
#include "chxr5_device_scanner.h"

#include <vector>

#include "chxr5_card.h"
#include "chxr5_virtual_device_files.h"
#include "hxr5_device_port.h"
#include "hxr5_guid.h"
#include "hxr5_register_numbers.h"
#include "hxr5_routing_types.h"
#include "hxr5_vdev_file_system.h"
#include "zok_auto_lock.h"
#include "zok_string.h"

namespace {

// The list and its lock, made on first use and kept to the end of the process.
std::vector<HXR5DeviceInfo>& DeviceList() {
    // Not deleted, so code that runs during static destruction can still use the list.
    static auto* list = new std::vector<HXR5DeviceInfo>();
    return *list;
}

// The devices of the last rescan that are listed but do not open.
std::vector<HXR5UnreadableDevice>& UnreadableList() {
    static auto* list = new std::vector<HXR5UnreadableDevice>();
    return *list;
}

// Guards both lists. The same thread must be able to take it again, because the lookups hold it
// while they call ScanHardware, which locks it too.
ZOKLock& ScannerLock() {
    static auto* lock = new ZOKLock();
    return *lock;
}

// Bit 21 of kRegAud1Control: the card has AES audio inputs.
constexpr uint32_t kAESInputBit = 0x200000;

// The capability answers of the record, each asked of the card.
struct QuantityField {
    // A pointer to member lets one loop fill different fields, so a further capability of this
    // kind needs only a row in a table.
    uint16_t HXR5DeviceInfo::*field;
    HXR5QuantityID quantity;
};
struct FeatureField {
    bool HXR5DeviceInfo::*field;
    HXR5FeatureID feature;
};

// Answers from this table are narrowed to 16 bits when stored. quantity2010 is not in it, as
// SetVideoAttributes assigns that one without narrowing.
constexpr QuantityField kVideoQuantities[] = {
    {&HXR5DeviceInfo::countSDIInputs, kCountSDIInputs},
    {&HXR5DeviceInfo::countSDIOutputs, kCountSDIOutputs},
    {&HXR5DeviceInfo::countAnalogVideoInputs, kCountAnalogVideoInputs},
    {&HXR5DeviceInfo::countAnalogVideoOutputs, kCountAnalogVideoOutputs},
    {&HXR5DeviceInfo::countHDMIInputs, kCountHDMIInputs},
    {&HXR5DeviceInfo::countHDMIOutputs, kCountHDMIOutputs},
    {&HXR5DeviceInfo::quantity2031, kQuantity2031},
    {&HXR5DeviceInfo::quantity2034, kQuantity2034},
    {&HXR5DeviceInfo::quantity2037, kQuantity2037},
    {&HXR5DeviceInfo::quantity2022, kQuantity2022},
    {&HXR5DeviceInfo::quantity2002, kQuantity2002},
    {&HXR5DeviceInfo::quantity2008, kQuantity2008},
    {&HXR5DeviceInfo::countUARTs, kCountUARTs},
};

// The LTC flags are not in this table because they are derived from counts and not from features.
constexpr FeatureField kVideoFeatures[] = {
    {&HXR5DeviceInfo::feature30, kFeature30},
    {&HXR5DeviceInfo::feature44, kFeature44},
    {&HXR5DeviceInfo::feature23, kFeature23},
    {&HXR5DeviceInfo::feature42, kFeature42},
    {&HXR5DeviceInfo::feature28, kFeature28},
    {&HXR5DeviceInfo::feature43, kFeature43},
    {&HXR5DeviceInfo::feature53, kFeature53},
    {&HXR5DeviceInfo::feature22, kFeature22},
    {&HXR5DeviceInfo::hasLUT, kFeatureLUT},
    {&HXR5DeviceInfo::hasCSC, kFeatureCSC},
    {&HXR5DeviceInfo::feature45, kFeature45},
    {&HXR5DeviceInfo::feature17, kFeature17},
    {&HXR5DeviceInfo::feature3, kFeature3},
    {&HXR5DeviceInfo::hasChannelGlobalControls, kFeatureChannelGlobalControls},
    {&HXR5DeviceInfo::hasQuadQuadMode, kFeatureQuadQuadMode},
    {&HXR5DeviceInfo::hasSDI3GbTo3Ga, kFeatureSDI3GbTo3Ga},
    {&HXR5DeviceInfo::feature41, kFeature41},
    {&HXR5DeviceInfo::hasSDI12G, kFeatureSDI12G},
    {&HXR5DeviceInfo::isIPVideoDevice, kFeatureIPVideo},
    {&HXR5DeviceInfo::hasBiDirectionalSDI, kFeatureBiDirectionalSDI},
    {&HXR5DeviceInfo::feature32, kFeature32},
    {&HXR5DeviceInfo::feature51, kFeature51},
    {&HXR5DeviceInfo::feature50, kFeature50},
    {&HXR5DeviceInfo::hasIndependentChannelMode, kFeatureIndependentChannelMode},
};

constexpr QuantityField kAudioQuantities[] = {
    {&HXR5DeviceInfo::quantity2015, kQuantity2015}, {&HXR5DeviceInfo::countAESAudioInputs, kCountAESAudioInputs},
    {&HXR5DeviceInfo::quantity2023, kQuantity2023}, {&HXR5DeviceInfo::quantity2027, kQuantity2027},
    {&HXR5DeviceInfo::quantity2016, kQuantity2016}, {&HXR5DeviceInfo::countAESAudioOutputs, kCountAESAudioOutputs},
    {&HXR5DeviceInfo::quantity2024, kQuantity2024}, {&HXR5DeviceInfo::quantity2028, kQuantity2028},
};

}  // namespace

// Both lists are emptied before the search, so records of cards since removed do not stay.
void CHXR5DeviceScanner::ScanHardware(const std::shared_ptr<HXR5DevicePort>& port) {
    ZOKAutoLock guard(&ScannerLock());
    std::vector<HXR5DeviceInfo>& list = DeviceList();
    std::vector<HXR5UnreadableDevice>& unreadable = UnreadableList();
    list.clear();
    unreadable.clear();
    // The bound is the largest index that fits the 16 bits OpenOn passes to the card; the break
    // below can end the loop sooner.
    for (uint32_t index = 0; index <= 0xFFFF; ++index) {
        CHXR5Card card(index, std::string(), port);
        if (!card.IsOpen()) {
            // The end of the driver's list, or a device there that does not
            // open: only the latter is skipped, so that one card that cannot
            // be read does not hide the cards behind it.
            const std::shared_ptr<HXR5DevicePort>& through = card.GetDevicePort();
            HXR5DeviceInterfaceMember member;
            // Reaching the push below means the port lists this index and has filled member. With
            // members 0, 1 and 2 of which 1 does not open, 0 and 2 get records, 1 goes to the
            // unreadable list and index 3 ends the scan.
            if (index >= CHXR5DriverInterface::kMaxDeviceIndex || !through ||
                through->GetInterfaceMember(HXR5_DRIVER_INTERFACE_GUID, index, member) != HXR5DevicePort::kSuccess)
                break;
            unreadable.push_back({index, member.instanceID, card.GetLastPortError()});
            continue;
        }
        const HXR5DeviceID deviceID = card.CHXR5DriverInterface::GetDeviceID();
        // A card that opens but reports no ID appears in neither list.
        if (deviceID == DEVICE_ID_NOTFOUND)
            continue;
        HXR5DeviceInfo info;
        info.deviceID = deviceID;
        // This is the port's index and not the position in the list: when card 1 is skipped, card
        // 2 is the list's second entry but keeps index 2.
        info.deviceIndex = index;
        card.GetSerialNumberString(info.serialNumber);
        uint32_t bryiv = 0;
        // True only if the parameter can be read and is not 0; a failed read gives the ordinary
        // name.
        const bool display = card.GetBoolParam(kFeatureBRYIVProduct, bryiv) && bryiv != 0;
        // The index at the end tells cards of the same model apart.
        info.displayName = HXR5DeviceIDToString(deviceID, display) + " - " + std::to_string(index);
        SetVideoAttributes(info, card);
        SetAudioAttributes(info, card);
        list.push_back(std::move(info));
        // Closed only after both attribute calls, which put their questions to the open card.
        card.CHXR5DriverInterface::Close();
    }
    // The results are not looked at, so whatever the folders give, the physical cards found above
    // stay listed.
    GetVDevList(list);
    GetCP2DevList(list);
}

// Takes no lock itself; ScanHardware passes the shared list while holding the scanner lock.
bool CHXR5DeviceScanner::GetVDevList(std::vector<HXR5DeviceInfo>& list) {
    return CHXR5VirtualDeviceFiles::ReadVDevFolder(CHXR5VirtualDeviceFiles::VDevFolder(),
                                                   HXR5VDevFileSystem::RunsAsRoot(), list);
}

bool CHXR5DeviceScanner::GetCP2DevList(std::vector<HXR5DeviceInfo>& list) {
    return CHXR5VirtualDeviceFiles::ReadCP2Folder(CHXR5VirtualDeviceFiles::CP2Folder(),
                                                  HXR5VDevFileSystem::RunsAsRoot(), list);
}

// Does not scan, so the count is 0 until a first scan has run.
uint64_t CHXR5DeviceScanner::GetNumDevices() {
    ZOKAutoLock guard(&ScannerLock());
    return DeviceList().size();
}

// Returns a copy, which the caller can go on reading while another thread rescans.
std::vector<HXR5UnreadableDevice> CHXR5DeviceScanner::GetUnreadableDevices() {
    ZOKAutoLock guard(&ScannerLock());
    return UnreadableList();
}

bool CHXR5DeviceScanner::OpenOn(const HXR5DeviceInfo& info, CHXR5Card& card) {
    if (info.isVirtual) {
        // Opened by its URL, the card still answers with the record's index.
        if (!card.Open(info.url))
            return false;
        card.SetIndexNumber(uint16_t(info.deviceIndex));
        return true;
    }
    // The cast loses nothing for a scanned card, since the scan stops at 0xFFFF.
    return card.Open(static_cast<uint16_t>(info.deviceIndex));
}

// The first record that matches decides: if it does not open, the result is false and later
// matches are not tried.
template <typename Match>
bool CHXR5DeviceScanner::FindAndOpen(CHXR5Card& card, Match match) {
    // Closed before the search, so a lookup that finds nothing does not leave the card on its
    // former device.
    card.Close();
    // Held from the scan until the card is open, so another thread's scan cannot change the list
    // while the loop walks through it.
    ZOKAutoLock guard(&ScannerLock());
    ScanHardware(card.GetDevicePort());
    for (const HXR5DeviceInfo& info : DeviceList())
        if (match(info))
            return OpenOn(info, card);
    return false;
}

// Compares the stored index, so gaps left by skipped cards do not shift the result.
bool CHXR5DeviceScanner::GetDeviceAtIndex(uint32_t index, CHXR5Card& card) {
    return FindAndOpen(card, [&](const HXR5DeviceInfo& info) { return info.deviceIndex == index; });
}

// The comparison is exact and respects case; an empty serial matches the first record that has
// none.
bool CHXR5DeviceScanner::FindDeviceBySerial(const std::string& serial, CHXR5Card& card) {
    return FindAndOpen(card, [&](const HXR5DeviceInfo& info) { return info.serialNumber == serial; });
}

// With several cards of one model the first in the list is opened; the others are reached by index
// or serial number.
bool CHXR5DeviceScanner::FindDeviceByID(HXR5DeviceID deviceID, CHXR5Card& card) {
    return FindAndOpen(card, [&](const HXR5DeviceInfo& info) { return info.deviceID == deviceID; });
}

// Part of the display name is enough and case is ignored. An empty name is found in any text, so
// it picks the first record.
bool CHXR5DeviceScanner::FindDeviceByName(const std::string& name, CHXR5Card& card) {
    card.Close();
    ZOKAutoLock guard(&ScannerLock());
    ScanHardware(card.GetDevicePort());
    // A copy, because Lower changes its argument in place.
    std::string wanted = name;
    ZOKString::Lower(wanted);
    // The second text is tried only when the wanted name is exactly "ux4kplus"; any other name
    // leaves after the first pass. The whole list is searched for the first text before the
    // second, so a card shown under the wanted name wins.
    for (const std::string& text : {wanted, std::string("quev bryiv")}) {
        for (const HXR5DeviceInfo& info : DeviceList()) {
            std::string shown = info.displayName;
            if (ZOKString::Lower(shown).find(text) != std::string::npos)
                return OpenOn(info, card);
        }
        // The device 0x10710800 shows its display form when it is a BryIV product.
        if (wanted != "ux4kplus")
            break;
    }
    return false;
}

// Without rescan the port argument is not used. When no record has the index, info keeps what the
// caller had in it.
bool CHXR5DeviceScanner::GetDeviceInfoAtIndex(uint32_t index, HXR5DeviceInfo& info, bool rescan,
                                              const std::shared_ptr<HXR5DevicePort>& port) {
    ZOKAutoLock guard(&ScannerLock());
    if (rescan)
        ScanHardware(port);
    for (const HXR5DeviceInfo& record : DeviceList())
        if (record.deviceIndex == index) {
            info = record;
            return true;
        }
    return false;
}

void CHXR5DeviceScanner::SetVideoAttributes(HXR5DeviceInfo& info, CHXR5Card& card) {
    card.GetSerialNumberString(info.serialNumber);
    // Derived from the card's set of widgets: the flag is true when the first 3G output widget is
    // among them.
    info.has3GSDIOutput = card.GetSupportedItems(kHXR5ItemWidgets).count(HXR5_Wgt3GSDIOut1) != 0;
    for (const QuantityField& q : kVideoQuantities)
        info.*q.field = static_cast<uint16_t>(card.GetNumSupported(q.quantity));
    for (const FeatureField& f : kVideoFeatures)
        info.*f.field = card.IsSupported(f.feature);
    // The record keeps only whether LTC is present, so a count of 2 and a count of 1 both become
    // true.
    info.hasLTCInputs = card.GetNumSupported(kCountLTCInputs) != 0;
    info.hasLTCOutputs = card.GetNumSupported(kCountLTCOutputs) != 0;
    info.quantity2010 = card.GetNumSupported(kQuantity2010);
}

void CHXR5DeviceScanner::SetAudioAttributes(HXR5DeviceInfo& info, CHXR5Card& card) {
    // Emptied first because the code below appends; a record filled twice would otherwise hold
    // each entry twice.
    info.audioSampleRates.clear();
    info.audioChannelCounts.clear();
    info.audioBitDepths.clear();
    info.audioSources.clear();
    info.audioOutputs.clear();
    const uint32_t audioSystems = card.GetNumSupported(kCountAudioSystems);
    // For a card without audio systems the five lists stay empty and countAudioSystems keeps its
    // earlier value.
    if (audioSystems != 0) {
        // The result of the read is not checked; starting from 0 means a read that leaves control
        // alone adds no AES source.
        uint32_t control = 0;
        card.ReadRegister(kRegAud1Control, control);
        // 48000 Hz, 32 bits and the SDI source are listed for any card with an audio system; the
        // other rates and sources depend on the card's answers.
        info.audioSampleRates.push_back(48000);
        if (card.IsSupported(kFeatureAudio96k))
            info.audioSampleRates.push_back(96000);
        info.audioBitDepths.push_back(32);
        info.audioSources.push_back(HXR5DeviceInfo::kAudioSourceSDI);
        if (control & kAESInputBit)
            info.audioSources.push_back(HXR5DeviceInfo::kAudioSourceAES);
        if (card.IsSupported(kFeatureAnalogAudioIn))
            info.audioSources.push_back(HXR5DeviceInfo::kAudioSourceAnalog);
        info.audioOutputs.push_back(HXR5DeviceInfo::kAudioOutput);
        // Counts are appended in rising order, so a card with the 2 and 8 channel features gets
        // {2, 8}.
        for (const auto& [feature, channels] :
             {std::pair{kFeatureAudio2Channels, 2u}, {kFeatureAudio6Channels, 6u}, {kFeatureAudio8Channels, 8u}})
            if (card.IsSupported(feature))
                info.audioChannelCounts.push_back(channels);
        info.countAudioSystems = static_cast<uint16_t>(audioSystems);
    }
    // Outside the check above, so these fields are filled even when the card reports no audio
    // system.
    for (const QuantityField& q : kAudioQuantities)
        info.*q.field = static_cast<uint16_t>(card.GetNumSupported(q.quantity));
}
