// CHXR5CardCore: identity and texts, firmware identity, and the index checks
// that the register-level areas run first.
#include "chxr5_card_core.h"

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_hex.h"
#include "hxr5_text_helpers.h"
#include "zok_string.h"
#include "zok_system_info.h"

namespace {

// The most significant byte becomes the first number, so a value with 0x0A on top gives a text
// whose first number is 10.
std::string WebAddressText(uint32_t value) {
    return "http://" + std::to_string(value >> 24) + "." + std::to_string((value >> 16) & 0xFF) + "." +
           std::to_string((value >> 8) & 0xFF) + "." + std::to_string(value & 0xFF);
}

bool IsOneOf(HXR5DeviceID id, std::initializer_list<uint32_t> ids) {
    for (uint32_t candidate : ids)
        if (uint32_t(id) == candidate)
            return true;
    return false;
}

}  // namespace

// The second argument picks another name for a UX4KPLUS that reports itself as a BRYIV product.
// GetDeviceIDText passes false and so does not make that distinction.
std::string CHXR5CardCore::GetModelName() {
    const HXR5DeviceID deviceID = GetDeviceID();
    const bool display = deviceID == DEVICE_ID_UX4KPLUS && IsSupported(kFeatureBRYIVProduct);
    return HXR5DeviceIDToString(deviceID, display);
}

std::string CHXR5CardCore::GetDeviceIDText() { return HXR5DeviceIDToString(GetDeviceID(), false); }

// The address of this object in memory, which tells apart several objects opened on the same card.
std::string CHXR5CardCore::AddressText() const {
    std::string digits = HXR5Hex(reinterpret_cast<uintptr_t>(this), 16);
    return "0x" + ZOKString::Lower(digits);
}

// Joins model and index as "model - index". A remote device whose model is only a placeholder
// takes its name from the connect parameters: "Unknown" with a vdevname of "Studio" and a
// vdevindex of 3 gives "Studio - 3".
std::string CHXR5CardCore::GetDisplayName() {
    std::string model = GetModelName();
    std::string index = std::to_string(GetIndexNumber());
    if (IsRemote()) {
        // A virtual device shows the name and index its file gave it.
        HXR5Dictionary params;
        GetConnectParams(params);
        static const char* const kNoModel[] = {"Software", "ZOK Device", "(Not Found)", "Unknown", "???"};
        for (const char* text : kNoModel)
            if (model == text) {
                // vdevname wins; ShortName serves only when it is empty.
                model = params.valueForKey("vdevname").empty() ? params.valueForKey("ShortName")
                                                               : params.valueForKey("vdevname");
                break;
            }
        // The index is replaced on its own, even if the model name was a real one and stayed.
        if (!params.valueForKey("vdevindex").empty())
            index = params.valueForKey("vdevindex");
    }
    return model + " - " + index;
}

// Builds a text such as "Model 'serial' on 'host' at index 0". The serial and host parts are left
// out when they can't be had, and a closed card gives an empty text.
std::string CHXR5CardCore::GetDescription() {
    if (!IsOpen())
        return std::string();
    if (IsRemote())
        return CHXR5WinDriverInterface::GetDescription();
    std::string systemName;
    ZOKSystemInfo info(ZOK_SystemInfo_MB, ZOK_SystemInfo_System);
    if (info.GetValue(ZOK_SystemInfo_SystemName, systemName) != ZOK_STATUS_SUCCESS)
        systemName.clear();
    std::string description = GetModelName();
    std::string serial;
    // Both checks are needed: GetSerialNumberString can return true with an empty text, and can
    // return false with "INVALID?" in it.
    if (GetSerialNumberString(serial) && !serial.empty())
        description += " '" + serial + "'";
    if (!systemName.empty())
        description += " on '" + systemName + "'";
    return description + " at index " + std::to_string(GetIndexNumber());
}

// The outputs are zeroed before the read, so a failure leaves no old numbers behind. A register
// value of 0 counts as no version.
bool CHXR5CardCore::GetDriverVersionComponents(uint16_t& major, uint16_t& minor, uint16_t& point, uint16_t& build) {
    major = minor = point = build = 0;
    uint32_t raw = 0;
    if (!ReadRegister(kVRegDriverVersion, raw) || raw == 0)
        return false;
    const DriverVersion version(raw);
    major = version.major;
    minor = version.minor;
    point = version.point;
    build = version.build;
    return true;
}

std::string CHXR5CardCore::GetDriverVersionString() {
    uint16_t major = 0, minor = 0, point = 0, build = 0;
    uint32_t raw = 0;
    // The register is read again because the four components don't carry the marker held in its
    // top two bits.
    if (!GetDriverVersionComponents(major, minor, point, build) || !ReadRegister(kVRegDriverVersion, raw))
        return std::string();
    // Indexed by raw >> 30, which can only be 0 to 3, so the table must keep four entries. A 1
    // there gives a text like "17.0.1b5".
    static const char* const kMarkers[] = {".", "b", "a", "d"};
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(point) + kMarkers[raw >> 30] +
           std::to_string(build);
}

// A failed read gives 0, which callers can't tell from a register that holds 0.
uint32_t CHXR5CardCore::ReadReserved54() {
    uint32_t value = 0;
    return ReadRegister(kRegReserved54, value) ? value : 0;
}

uint32_t CHXR5CardCore::ReadReserved55() {
    uint32_t value = 0;
    return ReadRegister(kRegReserved55, value) ? value : 0;
}

uint64_t CHXR5CardCore::GetSerialNumber() { return uint64_t(ReadReserved55()) << 32 | ReadReserved54(); }

// Two layouts. Cards with IP address registers, or with a flash version of 6 or more, hold the
// serial as text across four registers; the others hold a 64-bit number that is converted and may
// get a product digit in front. If the flash version can't be had, the call fails and leaves
// serial as it was.
bool CHXR5CardCore::GetSerialNumberString(std::string& serial) {
    uint32_t flashVersion = 0;
    if (!GetNumericParam(kVersionSPIFlash, flashVersion))
        return false;
    const HXR5DeviceID deviceID = GetDeviceID();
    const bool ipAddressRegisters = HXR5DeviceFeatureIPAddressRegs(deviceID);
    if (ipAddressRegisters || flashVersion >= 6) {
        // The serial text in four words, from the least significant byte on.
        static const uint32_t kIPOrder[] = {kRegReserved54, kRegReserved55, kRegReserved56, kRegReserved57};
        static const uint32_t kFlashOrder[] = {kRegReserved56, kRegReserved57, kRegReserved54, kRegReserved55};
        serial.clear();
        // Both layouts use the same four registers, but flash version 6 and up without IP address
        // registers starts with the upper pair.
        for (uint32_t reg : ipAddressRegisters ? kIPOrder : kFlashOrder) {
            // Starts at 0 so that a failed read adds no characters.
            uint32_t word = 0;
            ReadRegister(reg, word);
            // A word of all ones holds no text.
            if (word == 0xFFFFFFFF)
                continue;
            // 0x34333231 yields "1234". Zero bytes, dots and bytes above 127 are dropped.
            for (int shift = 0; shift < 32; shift += 8) {
                const uint32_t byte = (word >> shift) & 0xFF;
                if (byte >= 1 && byte <= 127 && byte != '.')
                    serial += char(byte);
            }
        }
        return true;
    }
    serial = HXR5SerialNumberToString(GetSerialNumber());
    if (serial.empty()) {
        // The text is for display only; the false result is what marks the serial as unusable.
        serial = "INVALID?";
        return false;
    }
    if (deviceID == DEVICE_ID_UX4KPLUS)
        serial = "5" + serial;
    else if (IsOneOf(deviceID, {DEVICE_ID_UXIP_2022, DEVICE_ID_UXIP_2110, DEVICE_ID_UXIP_2110_RGB12}))
        serial = "6" + serial;
    else if (deviceID == DEVICE_ID_UXX3)
        serial = "7" + serial;
    return true;
}

// A register value of 0 means no address is set. The call then returns false and leaves address
// alone, as it does on a card without these registers.
bool CHXR5CardCore::ReadWebAddress(uint32_t registerNumber, std::string& address) {
    if (!HasIPAddressRegisters())
        return false;
    uint32_t value = 0;
    ReadRegister(registerNumber, value);
    if (value == 0)
        return false;
    address = WebAddressText(value);
    return true;
}

bool CHXR5CardCore::GetWebAddress(std::string& address) { return ReadWebAddress(kRegWebAddress, address); }

bool CHXR5CardCore::GetSecondWebAddress(std::string& address) { return ReadWebAddress(kRegSecondWebAddress, address); }

// Appends to the list without clearing it and returns how many were added. The first register that
// reads 0, or can't be read, ends the search, so later ones are not looked at.
uint32_t CHXR5CardCore::GetMoreWebAddresses(std::list<std::string>& addresses) {
    if (!HasIPAddressRegisters())
        return 0;
    const uint32_t count = HXR5DeviceCountExtraIPAddresses(GetDeviceID());
    uint32_t appended = 0;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t value = 0;
        ReadRegister(kRegMoreWebAddresses + i, value);
        if (value == 0)
            break;
        addresses.push_back(WebAddressText(value));
        ++appended;
    }
    return appended;
}

// The field has four bits, so 0xFFFF can't be a reading and marks a failed read.
uint16_t CHXR5CardCore::GetStatusLowBits() {
    uint32_t bits = 0;
    return ReadRegister(kRegStatus, bits, 0xF, 0) ? uint16_t(bits) : uint16_t(0xFFFF);
}

// Bit 27 of the audio control register tells whether a board is attached, and the device decides
// which code stands for each case. The result is 0 for a closed card, a failed read or a device
// not listed.
uint32_t CHXR5CardCore::GetBreakoutBoardKind() {
    uint32_t control = 0;
    if (!IsOpen() || !ReadRegister(kRegAud1Control, control))
        return 0;
    const bool attached = (control & (1u << 27)) != 0;
    const HXR5DeviceID id = _boardID;
    if (id == DEVICE_ID_TIBUWQI)
        return attached ? 6 : 1;
    if (id == DEVICE_ID_TIBUWQEPLUS)
        return attached ? 4 : 1;
    if (IsOneOf(id, {DEVICE_ID_TIBU3G, DEVICE_ID_TIBU3GQUAD, DEVICE_ID_UX4K, DEVICE_ID_TIBU4, DEVICE_ID_TIBU4UFC,
                     DEVICE_ID_TIBU5, DEVICE_ID_TIBU5_8KMK, DEVICE_ID_TIBU5_8K, DEVICE_ID_TIBU5_2X4K,
                     DEVICE_ID_TIBU5_3DLUT, DEVICE_ID_TIBU5_OE1, DEVICE_ID_TIBU5_8K_MV_TX}))
        return attached ? 8 : 2;
    // These two take the answer from feature 108 instead of bit 27, yet the control register must
    // still have been read above.
    if (IsOneOf(id, {DEVICE_ID_TIBUX, DEVICE_ID_TIBUX_4CH}))
        return IsSupported(kFeature108) ? 9 : 0;
    return 0;
}

// The revision is one byte, 0 to 255, which leaves 0xFFFF free to mark a failed read.
uint16_t CHXR5CardCore::GetFirmwareRevision() {
    uint32_t revision = 0;
    return ReadRegister(kRegDMAControl, revision, 0xFF00, 8) ? uint16_t(revision) : uint16_t(0xFFFF);
}

// Lowercase hex without leading zeros: 0x1F gives "1f". A failed read shows as "ffff".
std::string CHXR5CardCore::GetFirmwareRevisionString() {
    static const char kDigits[] = "0123456789abcdef";
    uint32_t value = GetFirmwareRevision();
    std::string text;
    // The body runs once before the test so that revision 0 gives "0" and not an empty text.
    do {
        text.insert(text.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// Clears all outputs before the first check, so every failure leaves empty texts and a length of
// 0.
bool CHXR5CardCore::GetInstalledBitfileInfo(uint32_t& programLength, std::string& date, std::string& time) {
    date.clear();
    time.clear();
    programLength = 0;
    if (!IsOpen())
        return false;
    HXR5BitFileInfo info;
    info.Clear();
    if (!DriverGetBitFileInformation(info))
        return false;
    date = HXR5BitFileInfo::FieldText(info.dateStr, sizeof info.dateStr);
    time = HXR5BitFileInfo::FieldText(info.timeStr, sizeof info.timeStr);
    programLength = info.numBytes;
    return true;
}

std::string CHXR5CardCore::GetBitfileDateTimeString(uint32_t selector) {
    uint32_t length = 0;
    std::string date, time;
    // Only selector 0 has an answer; the check comes first, so other values don't reach the
    // driver.
    if (selector != 0 || !GetInstalledBitfileInfo(length, date, time))
        return "Unavailable";
    return date + " at " + time;
}

std::string CHXR5CardCore::GetBitfileInfoString(const HXR5BitFileInfo& info) {
    const std::string when = HXR5BitFileInfo::FieldText(info.dateStr, sizeof info.dateStr) + " " +
                             HXR5BitFileInfo::FieldText(info.timeStr, sizeof info.timeStr) + " ";
    // The bitfile type alone doesn't tell the BRYIV product from a plain UX4KPLUS, so the card is
    // asked as well.
    if (info.bitFileType == HXR5_BITFILE_UX4KPLUS_MAIN && IsSupported(kFeatureBRYIVProduct))
        return when + "BryIV";
    return when + HXR5BitfileTypeToString(HXR5BitfileType(info.bitFileType), true);
}

// The result says whether the question could be answered, and loaded holds the answer. A false
// result therefore does not mean that the failsafe bitfile is absent.
bool CHXR5CardCore::IsFailsafeBitfileLoaded(bool& loaded) {
    loaded = false;
    if (!IsSupported(kFeatureFailsafeBitfileFlag))
        return false;
    uint32_t bit = 0;
    if (!ReadRegister(kRegCPLDVersion, bit, 0x10, 4))
        return false;
    loaded = bit != 0;
    return true;
}

bool CHXR5CardCore::CanForceReload(bool& canReload) {
    canReload = false;
    if (!IsSupported(kFeature94))
        return false;
    uint32_t bits = 0;
    if (!ReadRegister(kRegCPLDVersion, bits, 0x3, 0))
        return false;
    // Only both low bits set together, a value of 3, rules a reload out; 0, 1 and 2 allow it.
    canReload = bits != 3;
    return true;
}

// Checks against the highest channel the library knows, not against how many this card has.
// Channels are unsigned, so no lower bound is needed.
bool CHXR5CardCore::IsInvalidChannel(uint32_t channel) { return channel > HXR5_CHANNEL8; }

bool CHXR5CardCore::IsValidChannel(uint32_t channel) { return !IsInvalidChannel(channel); }

// Indexes start at 0, so a card with four inputs accepts 0 to 3, and a count of 0 makes every
// index invalid.
bool CHXR5CardCore::IsInvalidSDIInputIndex(uint32_t index) {
    return uint16_t(index) >= uint16_t(GetNumSupported(kCountSDIInputs));
}

bool CHXR5CardCore::IsInvalidHDMIInputIndex(uint32_t index) {
    return uint16_t(index) >= uint16_t(GetNumSupported(kCountHDMIInputs));
}

bool CHXR5CardCore::IsInvalidSDIOutputIndex(uint32_t index) {
    if (uint16_t(index) < uint16_t(GetNumSupported(kCountSDIOutputs)))
        return false;
    // The monitor output counts as SDI output 5 (index 4).
    return !(index == 4 && GetSupportedItems(kHXR5ItemWidgets).count(HXR5_WgtSDIMonOut1) != 0);
}
