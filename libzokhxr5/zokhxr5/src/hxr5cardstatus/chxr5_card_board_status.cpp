// CHXR5CardStatus: what the card reports on itself: firmware build date and time,
// revision and user ID, die temperature and core voltage, the PCI device ID
// and flash state the driver keeps, the force-reload bit, and programming a
// new main bitstream into its flash.
#include <cstdio>
#include <sstream>

#include "chxr5_card_status.h"
#include "hxr5_hex.h"
#include "hxr5_main_flash_programmer.h"
#include "zok_debug.h"

namespace {

constexpr uint32_t kFlashProgramBit9 = 1u << 9;
// A bit number, as WriteBit expects, whereas the constant above is a ready-made mask.
constexpr uint32_t kForceReloadBit = 8;

// Four-bit BCD digits from the most significant down, as a number.
uint32_t BCD(uint32_t value, uint32_t firstShift, uint32_t digits) {
    // BCD(0x20240315, 28, 4) takes the digits at shifts 28, 24, 20 and 16 and returns 2024. The
    // first shift must be at least 4 * (digits - 1), or the unsigned subtraction wraps round.
    uint32_t number = 0;
    for (uint32_t i = 0; i < digits; ++i)
        number = number * 10 + ((value >> (firstShift - 4 * i)) & 0xF);
    return number;
}

}  // namespace

bool CHXR5CardStatus::GetPCIDeviceID(uint32_t& id) { return ReadField(kVRegPCIDeviceID, 0xFFFFFFFF, 0, id); }

bool CHXR5CardStatus::GetFlashProgramRegister(uint32_t& value) {
    return ReadField(kRegFlashProgramReg, 0xFFFFFFFF, 0, value);
}

bool CHXR5CardStatus::IsFlashProgramBit9Set() {
    uint32_t value = 0;
    return GetFlashProgramRegister(value) && (value & kFlashProgramBit9) != 0;
}

bool CHXR5CardStatus::ProgramMainFlash(const std::string& bitfilePath, bool requestHostAccess, bool quiet) {
    // This text is reported when there is no programmer. Otherwise Program is handed the string to
    // put its own reason in.
    std::string error = "no flash programmer is part of this program";
    HXR5MainFlashProgrammer* programmer = HXR5MainFlashProgrammer::Get();
    if (programmer &&
        programmer->Program(GetIndexNumber(), GetDevicePort(), bitfilePath, requestHostAccess, quiet, error))
        return true;
    std::ostringstream text;
    text << "0x" << HXR5Hex(reinterpret_cast<uintptr_t>(this), 16) << "::CHXR5Card::ProgramMainFlash: " << error;
    ZOKDebug::Report(ZOK_DebugUnit_UserGeneric, ZOK_DebugSeverity_Error, __FILE__, __LINE__, text.str());
    return false;
}

bool CHXR5CardStatus::GetFlashStatus(HXR5FlashStatus& status) {
    // The results of the three reads are ignored on purpose of the contract: a field whose read
    // fails keeps the default set here, and the method still returns true.
    status = HXR5FlashStatus();
    ReadField(kVRegFlashSize, 0xFFFFFFFF, 0, status.size);
    ReadField(kVRegFlashStatus, 0xFFFFFFFF, 0, status.status);
    ReadField(kVRegFlashState, 0xFFFFFFFF, 0, status.state);
    return true;
}

bool CHXR5CardStatus::ReadRegister4000B(uint32_t& value) {
    value = 0;
    // The checks run left to right, so a closed card or a device without IP video never has the
    // register read, and the value stays 0.
    return IsOpen() && IsSupported(kFeatureIPVideo) && ReadField(kRegIPDevice4000B, 0xFFFFFFFF, 0, value);
}

bool CHXR5CardStatus::GetFirmwareRevision(uint16_t& revision) {
    revision = 0;
    uint32_t value = 0;
    // The revision is the second byte of the register: 0x4A00 gives 0x4A.
    if (!IsOpen() || !ReadField(kRegDMAControl, 0xFF00, 8, value))
        return false;
    revision = uint16_t(value);
    return true;
}

bool CHXR5CardStatus::GetBitfileDateTime(std::string& date, std::string& time) {
    date.clear();
    time.clear();
    uint16_t year = 0, month = 0, day = 0, hours = 0, minutes = 0, seconds = 0;
    // Both parts must be read and be in range before either string is written, so a failure leaves
    // both empty.
    if (!GetBitfileDate(year, month, day) || !GetBitfileTime(hours, minutes, seconds))
        return false;
    char text[32];
    std::snprintf(text, sizeof(text), "%04u/%02u/%02u", unsigned(year), unsigned(month), unsigned(day));
    date = text;
    std::snprintf(text, sizeof(text), "%02u:%02u:%02u", unsigned(hours), unsigned(minutes), unsigned(seconds));
    time = text;
    return true;
}

bool CHXR5CardStatus::GetBitfileDate(uint16_t& year, uint16_t& month, uint16_t& day) {
    year = month = day = 0;
    uint32_t value = 0;
    if (!IsSupported(kFeatureBitfileDateTime) || !ReadField(kRegBitfileDate, 0xFFFFFFFF, 0, value))
        return false;
    // Four digits of year, then two each of month and day: 0x20240315 gives 2024, 3 and 15.
    year = uint16_t(BCD(value, 28, 4));
    month = uint16_t(BCD(value, 12, 2));
    day = uint16_t(BCD(value, 4, 2));
    // Values out of range stay in the arguments. Zeros come back only when the feature is absent
    // or the read fails, so callers must go by the return value.
    return year >= 2011 && month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

bool CHXR5CardStatus::GetBitfileTime(uint16_t& hours, uint16_t& minutes, uint16_t& seconds) {
    hours = minutes = seconds = 0;
    uint32_t value = 0;
    if (!IsSupported(kFeatureBitfileDateTime) || !ReadField(kRegBitfileTime, 0xFFFFFFFF, 0, value))
        return false;
    // The time fills the low six digits and the top byte is ignored: 0x00095901 gives 9, 59 and 1.
    hours = uint16_t(BCD(value, 20, 2));
    minutes = uint16_t(BCD(value, 12, 2));
    seconds = uint16_t(BCD(value, 4, 2));
    return hours <= 23 && minutes <= 59 && seconds <= 59;
}

bool CHXR5CardStatus::GetFirmwareUserID(uint32_t& id) {
    id = 0;
    return IsOpen() && ReadField(kRegFirmwareUserID, 0xFFFFFFFF, 0, id);
}

bool CHXR5CardStatus::GetDieTemperature(double& value, HXR5TemperatureScale scale) {
    value = 0;
    uint32_t word = 0;
    if (!ReadField(kRegSysmonVccIntDieTemp, 0xFFFFFFFF, 0, word))
        return false;
    // The sensor kind decides the layout. With IP address registers the low 16 bits count 1/128
    // degree, so 5120 is 40 degrees. Otherwise ten bits from bit 6 are scaled to kelvin and
    // shifted to Celsius: 640 gives about 41.83.
    const double celsius = IsSupported(kFeatureIPAddressRegs) ? (word & 0xFFFF) * 0.0078125
                                                              : ((word >> 6) & 0x3FF) * 503.975 / 1024.0 - 273.15;
    const double kelvin = celsius + 273.15;
    switch (scale) {
    case HXR5_TEMPERATURE_CELSIUS: value = celsius; return true;
    case HXR5_TEMPERATURE_FAHRENHEIT: value = celsius * 9.0 / 5.0 + 32.0; return true;
    case HXR5_TEMPERATURE_KELVIN: value = kelvin; return true;
    case HXR5_TEMPERATURE_RANKINE: value = kelvin * 9.0 / 5.0; return true;
    // An unknown scale leaves the 0 set at the top, even though the register was read.
    default: return false;
    }
}

bool CHXR5CardStatus::GetCoreVoltage(double& volts) {
    volts = 0;
    uint32_t word = 0;
    if (!ReadField(kRegSysmonVccIntDieTemp, 0xFFFFFFFF, 0, word))
        return false;
    // The voltage shares its register with the temperature and takes the top ten bits: 341 gives
    // about 0.999 volts.
    volts = (word >> 22) * 3.0 / 1024.0;
    return true;
}

bool CHXR5CardStatus::SetForceReload(bool on) {
    bool canReload = false;
    // The bit is written only after the capability query has succeeded and answered yes; otherwise
    // the register is left alone.
    return CanForceReload(canReload) && canReload && WriteBit(kRegCPLDVersion, kForceReloadBit, on);
}
