/*
 * Turns raw values of board and SDI registers into readable text, one "label: value" line per
 * field. The decoders share one signature, so callers can hold them in a table, and they leave
 * unnamed the arguments they don't use. Most collect their lines in a local RegisterTextLines and
 * return its text; nothing is kept between calls. Decoders for optional hardware test the device's
 * capability before they format fields, and return a fixed note or an empty string if it is
 * absent. Bit ranges are given as lowest and highest bit, both included.
 */
#include "register_decoders_board.h"

#include <algorithm>

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_register_names.h"
#include "register_text.h"

namespace {

// Shared by the relay and both watchdog decoders, so that a device without relays gives the same
// text for each of them.
const char* const kNoRelays = "(SDI bypass relays not supported)";

// These helpers turn one bit into a word, the first word for a set bit. They suit fields where 1
// means yes; a field with the opposite sense needs its own RegPick.
const char* YesNo(uint32_t value, unsigned bit) { return RegPick(RegBit(value, bit), "Y", "N"); }
const char* Enabled(uint32_t value, unsigned bit) { return RegPick(RegBit(value, bit), "Enabled", "Disabled"); }
const char* Thru(uint32_t value, unsigned bit) { return RegPick(RegBit(value, bit), "Thru Device", "Device Bypassed"); }

}  // namespace

std::string DecodeSDIOutputControl(uint32_t, uint32_t value, HXR5DeviceID) {
    // Indexed by a 3-bit field, so it must keep eight entries: the lookup has no range check.
    // Codes 6 and 7 have no name here and show as their own number.
    static constexpr const char* kStandards[] = {"1080i", "720p", "480i", "576i", "1080p", "1556i", "6", "7"};
    RegisterTextLines lines;
    lines.Add("Video Standard: ", kStandards[RegBits(value, 0, 2)]);
    lines.Add("2Kx1080 mode: ", RegPick(RegBit(value, 3), "2048x1080", "1920x1080"));
    lines.Add("HBlank RGB Range: Black=", RegPick(RegBit(value, 7), "0x40", "0x04"));
    lines.Add("12G enable: ", YesNo(value, 17));
    lines.Add("6G enable: ", YesNo(value, 16));
    lines.Add("3G enable: ", YesNo(value, 24));
    lines.Add("3G mode: ", RegPick(RegBit(value, 25), "b", "a"));
    lines.Add("VPID insert enable: ", YesNo(value, 26));
    lines.Add("VPID overwrite enable: ", YesNo(value, 27));
    // The system number is 1 plus three bits that aren't adjacent or in rising order: bit 30
    // counts 1, bit 28 counts 2 and bit 18 counts 4. For example 0x10040000 gives 1 + 0 + 2 + 4 =
    // 7. Data stream 2 uses the neighbouring bits 31, 29 and 19 with the same weights.
    lines.Add("DS 1 audio source: AudSys",
              1 + RegBits(value, 30, 30) + 2 * RegBits(value, 28, 28) + 4 * RegBits(value, 18, 18));
    lines.Add("DS 2 audio source: AudSys",
              1 + RegBits(value, 31, 31) + 2 * RegBits(value, 29, 29) + 4 * RegBits(value, 19, 19));
    return lines.Text();
}

std::string DecodeSDIOutTimingCtrl(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    // Each offset is 13 bits wide. Bits 13-15 and 29-30 belong to no field and are left out of the
    // text.
    lines.Add("Horz Offset: ", HexText0x(RegBits(value, 0, 12), 4));
    lines.Add("Vert Offset: ", HexText0x(RegBits(value, 16, 28), 4));
    lines.Add("E-E Timing Override: ", Enabled(value, 31));
    return lines.Text();
}

std::string DecodeSDITransmitCtrl(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    // A bidirectional connector can be counted as an input or an output, so the larger count
    // covers them all; adding the two would list connectors twice.
    const uint32_t count = std::max(HXR5DeviceCountSDIInputs(deviceID), HXR5DeviceCountSDIOutputs(deviceID));
    if (!HXR5DeviceFeatureBiDirectionalSDI(deviceID))
        return "(Bi-directional SDI not supported)";
    // Reached only by devices that do have bidirectional SDI. Without it the loop would add no
    // line and the result would be empty.
    if (count == 0)
        return "(No SDI inputs or outputs)";
    RegisterTextLines lines;
    for (uint32_t k = 1; k <= count; ++k) {
        // Connectors 1-4 are bits 28-31, 5-8 bits 24-27; beyond 8 there is no bit.
        const bool transmit = k <= 4 ? RegBit(value, 27 + k) : k <= 8 ? RegBit(value, 19 + k) : false;
        lines.Add("SDI " + std::to_string(k) + ": ", transmit ? "Output/Transmit" : "Input/Receive");
    }
    return lines.Text();
}

// Control, watchdog and position each use a pair of bits, with SDI1-SDI2 in the lower one. Control
// is in bits 0-1 and position in bits 8-9, so the two can differ in one reading.
std::string DecodeRelayCtrlStat(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    if (!HXR5DeviceFeatureSDIRelays(deviceID))
        return kNoRelays;
    RegisterTextLines lines;
    lines.Add("SDI1-SDI2 Relay Control: ", Thru(value, 0));
    lines.Add("SDI3-SDI4 Relay Control: ", Thru(value, 1));
    lines.Add("SDI1-SDI2 Relay Watchdog: ", Enabled(value, 4));
    lines.Add("SDI3-SDI4 Relay Watchdog: ", Enabled(value, 5));
    lines.Add("SDI1-SDI2 Relay Position: ", Thru(value, 8));
    lines.Add("SDI3-SDI4 Relay Position: ", Thru(value, 9));
    lines.Add("Watchdog Timer Status: ", Thru(value, 12));
    return lines.Text();
}

std::string DecodeWatchdogTimeout(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    if (!HXR5DeviceFeatureSDIRelays(deviceID))
        return kNoRelays;
    // The value is made a double before it is multiplied. In 32 bits the product would wrap from
    // 0x20000000 ticks on, and that value would come out as 0.
    const double microseconds = static_cast<double>(value) * 8.0 / 1000.0;
    RegisterTextLines lines;
    // The decimal number in brackets is the signed reading of the value, so it turns negative from
    // 0x80000000 on. The times below come from the unsigned value.
    lines.Add("Watchdog Timeout [8-ns ticks]: ",
              HexText0x(value, 8) + " (" + std::to_string(static_cast<int32_t>(value)) + ")");
    lines.Add("Watchdog Timeout [usec]: ", DefaultDoubleText(microseconds));
    lines.Add("Watchdog Timeout [msec]: ", DefaultDoubleText(microseconds / 1000.0));
    return lines.Text();
}

std::string DecodeWatchdogKick(uint32_t regNum, uint32_t value, HXR5DeviceID deviceID) {
    if (!HXR5DeviceFeatureSDIRelays(deviceID))
        return kNoRelays;
    const uint32_t expected = regNum == kRegSDIWatchdogKick1 ? kHXR5SDIWatchdogKick1Value : kHXR5SDIWatchdogKick2Value;
    // The whole 32-bit value has to match; a difference in any bit gives the longer text with the
    // expected value.
    if (value == expected)
        return HexText0x(value, 8) + " (Normal)";
    return HexText0x(value, 8) + " (Not expected, should be " + HexText0x(expected, 8) + ")";
}

// Date and time are packed as binary-coded decimal: the hex digits are the decimal digits. That is
// why the limits are written in hex and the fields are printed as hex without conversion, so
// 0x20230704 becomes 07/04/2023.
std::string DecodeBitfileDateTime(uint32_t regNum, uint32_t value, HXR5DeviceID) {
    if (regNum == kRegBitfileDate) {
        const uint32_t year = RegBits(value, 16, 31);
        const uint32_t month = RegBits(value, 8, 15);
        const uint32_t day = RegBits(value, 0, 7);
        // Years up to and including 2015 fail the test, as does a month or day of 0. A failing
        // value is shown raw, so the reader still sees what the register held.
        if (year > 0x2015 && month >= 0x01 && month <= 0x12 && day >= 0x01 && day <= 0x31)
            return "Bitfile Date: " + HexText(month, 2) + "/" + HexText(day, 2) + "/" + HexText(year, 4);
        return "Bitfile Date: " + HexText0x(value, 8);
    }
    if (regNum == kRegBitfileTime) {
        const uint32_t hours = RegBits(value, 16, 23);
        const uint32_t minutes = RegBits(value, 8, 15);
        const uint32_t seconds = RegBits(value, 0, 7);
        // The top byte isn't part of the time and doesn't affect the test, but it does appear when
        // the raw value is shown.
        if (hours < 0x24 && minutes < 0x60 && seconds < 0x60)
            return "Bitfile Time: " + HexText(hours, 2) + ":" + HexText(minutes, 2) + ":" + HexText(seconds, 2);
        return "Bitfile Time: " + HexText0x(value, 8);
    }
    return std::string();
}

std::string DecodeBoardID(uint32_t, uint32_t value, HXR5DeviceID) {
    // The cast accepts any number, so a value that matches no known device still reaches the name
    // lookups, and the text then holds whatever they return for it.
    const HXR5DeviceID board = HXR5DeviceID(value);
    const std::string shortName = HXR5DeviceIDToString(board, false);
    const std::string displayName = HXR5DeviceIDToString(board, true);
    RegisterTextLines lines;
    lines.Add("HXR5DeviceID: ", HXR5DeviceIDToEnumName(board));
    lines.Add("Device Name: '", shortName + "'");
    // The retail line appears only if it adds something, so the result has two or three lines.
    if (displayName != shortName)
        lines.Add("Retail Device Name: '", displayName + "'");
    return lines.Text();
}

std::string DecodeFWUserID(uint32_t, uint32_t value, HXR5DeviceID) {
    // Zero gives no text at all, rather than four lines of zeros. Otherwise the four bytes are
    // listed from the highest down, each padded to four hex digits.
    if (value == 0)
        return std::string();
    RegisterTextLines lines;
    lines.Add("Current Design ID: ", HexText0x(RegBits(value, 24, 31), 4));
    lines.Add("Current Design Version: ", HexText0x(RegBits(value, 16, 23), 4));
    lines.Add("Current Bitfile ID: ", HexText0x(RegBits(value, 8, 15), 4));
    lines.Add("Current Bitfile Version: ", HexText0x(RegBits(value, 0, 7), 4));
    return lines.Text();
}

std::string DecodeCPLDVersion(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    lines.Add("CPLD Version: ", RegBits(value, 0, 1));
    lines.Add("Failsafe Bitfile Loaded: ", RegPick(RegBit(value, 4), "Yes", "No"));
    lines.Add("Force Reload: ", YesNo(value, 8));
    // A PCB version of 0 is left out, so callers can't count on a fixed number of lines.
    if (RegBits(value, 28, 31) != 0)
        lines.Add("PCB Version: ", HexText0x(RegBits(value, 28, 31), 2));
    return lines.Text();
}

std::string DecodeCanDoStatus(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    lines.Add("Has CanConnect Xpt Route ROM: ", YesNo(value, 0));
    lines.Add("AudioSystems can start on VBI: ", YesNo(value, 1));
    return lines.Text();
}

std::string DecodeIDSwitchStatus(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    if (!HXR5DeviceFeatureIDSwitch(deviceID))
        return "(ID Switch not supported)";
    RegisterTextLines lines;
    // Switches 1 to 4 are bits 28 to 31, the lowest bit first.
    for (unsigned k = 1; k <= 4; ++k)
        lines.Add("Switch " + std::to_string(k) + ": ", Enabled(value, 27 + k));
    return lines.Text();
}

std::string DecodePWMFanControl(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    // A device without this fan yields an empty string, unlike the relay and ID switch decoders,
    // which return a note. The monitor decoder below does the same.
    if (!HXR5DeviceFeaturePWMFan(deviceID))
        return std::string();
    RegisterTextLines lines;
    lines.Add("Fan Speed: ", RegBits(value, 0, 7));
    lines.Add("Fan Control Enabled: ", Enabled(value, 8));
    return lines.Text();
}

std::string DecodePWMFanMonitor(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    if (!HXR5DeviceFeaturePWMFan(deviceID))
        return std::string();
    RegisterTextLines lines;
    lines.Add("Tach Period: ", RegBits(value, 0, 7));
    // A set bit means the fan has stopped, so the word for 1 is the alarming one.
    lines.Add("Fan Status: ", RegPick(RegBit(value, 8), "Stopped", "Running"));
    return lines.Text();
}

std::string DecodeSysmonVccIntDieTemp(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    // The capability picks the format of the low half. With it, all 16 bits count in steps of
    // 1/128 degree. Without it, only the upper 10 bits hold the code: 614 gives 614 x 503.975 /
    // 1024 - 273.15, about 29.04 C. Reading one format as the other gives a plausible but wrong
    // number.
    const double celsius = HXR5DeviceFeatureIPAddressRegs(deviceID)
                               ? static_cast<double>(RegBits(value, 0, 15)) / 128.0
                               : static_cast<double>(RegBits(value, 6, 15)) * 503.975 / 1024.0 - 273.15;
    const double fahrenheit = celsius * 9.0 / 5.0 + 32.0;
    // The voltage is a 10-bit fraction of 3 volts in both formats: code 512 is 1.5 V, and the
    // largest code, 1023, stays just below 3 V.
    const double volts = static_cast<double>(RegBits(value, 22, 31)) / 1024.0 * 3.0;
    RegisterTextLines lines;
    lines.Add("Die Temperature: ",
              FixedDoubleText(celsius, 2, 5) + " Celcius  (" + FixedDoubleText(fahrenheit, 2, 5) + " Fahrenheit)");
    lines.Add("Core Voltage: ", FixedDoubleText(volts, 2, 5) + " Volts DC");
    return lines.Text();
}
