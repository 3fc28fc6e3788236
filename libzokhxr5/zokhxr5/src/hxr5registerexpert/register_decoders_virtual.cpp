/*
 * Turns breakout board, LED and virtual register values into text. The board and LED decoders
 * first ask whether the model has the needed feature and return a fixed notice if not; the rest
 * ignore the model. Fields are cut out with RegBits, mostly by way of Nibble for the board
 * registers, and collected line by line in a RegisterTextLines. DecodeVDevReady is the one decoder
 * here that reaches beyond its arguments, to look up a register name.
 */
#include "register_decoders_virtual.h"

#include "hxr5_device_features.h"
#include "register_expert.h"
#include "register_text.h"

namespace {

const char* const kNoBreakoutBoard = "Device does not support a breakout board";

// Field k of the value: bits 4k to 4k + 3.
uint32_t Nibble(uint32_t value, unsigned k) { return RegBits(value, 4 * k, 4 * k + 3); }

// Input or output n takes nibble n - 1, so the upper 16 bits are never read. Nibbles print in
// decimal: 0xF0A0 gives 0, 10, 0 and 15.
std::string GPILines(uint32_t value, const char* prefix, const char* suffix) {
    RegisterTextLines lines;
    for (unsigned n = 1; n <= 4; ++n)
        lines.Add(std::string(prefix) + std::to_string(n) + suffix, Nibble(value, n - 1));
    return lines.Text();
}

}  // namespace

std::string DecodeBOBStatus(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    if (!HXR5DeviceFeatureBreakoutBoard(deviceID))
        return kNoBreakoutBoard;
    RegisterTextLines lines;
    // Any set bit in the nibble counts, not just the lowest, and here nonzero means the board is
    // absent.
    lines.Add("Break Out Board: ", Nibble(value, 0) != 0 ? "Disconnected" : "Connected");
    lines.Add("ADAV801 Initialization: ", Nibble(value, 1) != 0 ? "Complete" : "In Progress");
    lines.Add("ADAV801 DIR Locked(Debug): ", Nibble(value, 2));
    return lines.Text();
}

std::string DecodeBOBGPIIn(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    return HXR5DeviceFeatureBreakoutBoard(deviceID) ? GPILines(value, "GPI In ", ": ") : kNoBreakoutBoard;
}

std::string DecodeBOBGPIInInterruptControl(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    return HXR5DeviceFeatureBreakoutBoard(deviceID) ? GPILines(value, "GPI In ", " Int: ") : kNoBreakoutBoard;
}

std::string DecodeBOBGPIOut(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    return HXR5DeviceFeatureBreakoutBoard(deviceID) ? GPILines(value, "GPI Out ", " Int: ") : kNoBreakoutBoard;
}

std::string DecodeBOBAudioControl(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    // Indexed by the register code, so the order must stay as it is even though the levels do not
    // rise steadily: code 2 is +12dBu and code 3 is +15dBu.
    static constexpr const char* kLevels[] = {"+24dBu", "+18dBu", "+12dBu", "+15dBu"};
    if (!HXR5DeviceFeatureBreakoutBoard(deviceID))
        return kNoBreakoutBoard;
    const uint32_t level = Nibble(value, 1);
    RegisterTextLines lines;
    lines.Add("ADC/DAC Re-init: ", Nibble(value, 0));
    // The nibble can reach 15 but the table has four entries. Codes 4 to 15 leave the text after
    // the label blank instead of reading past the table.
    lines.Add("Analog Level Control: ", level < 4 ? kLevels[level] : "");
    lines.Add("Analog Select: ", Nibble(value, 2));
    return lines.Text();
}

std::string DecodeLEDControl(uint32_t, uint32_t value, HXR5DeviceID deviceID) {
    // The gate is the ID switch feature, not the breakout board, although the notice is the same;
    // the tests expect this text.
    if (!HXR5DeviceFeatureIDSwitch(deviceID))
        return kNoBreakoutBoard;
    RegisterTextLines lines;
    lines.Add("Blue: ", RegBits(value, 0, 7));
    lines.Add("Green: ", RegBits(value, 8, 15));
    lines.Add("Red: ", RegBits(value, 16, 23));
    return lines.Text();
}

std::string DecodeDriverVersion(uint32_t, uint32_t value, HXR5DeviceID) {
    static constexpr const char* kNames[] = {"Release", "Beta", "Alpha", "Development"};
    static constexpr const char* kLetters[] = {"", "b", "a", "d"};
    const uint32_t build = RegBits(value, 0, 9);
    const uint32_t point = RegBits(value, 10, 15);
    const uint32_t minor = RegBits(value, 16, 21);
    const uint32_t major = RegBits(value, 22, 28);
    // Two bits give 0 to 3, which always fits the four-entry tables, so no range check is needed.
    // Bit 29 belongs to no field.
    const uint32_t type = RegBits(value, 30, 31);
    std::string version = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(point);
    // A release shows three numbers only. 0x44020445 has type 1 and build 69, so it becomes
    // 16.2.1b69.
    if (type != 0)
        version += kLetters[type] + std::to_string(build);
    RegisterTextLines lines;
    lines.Add("Driver Version: ", version);
    lines.Add("Major Version: ", major);
    lines.Add("Minor Version: ", minor);
    lines.Add("Point Version: ", point);
    lines.Add("Build Type: ", kNames[type]);
    lines.Add("Build Number: ", build);
    return lines.Text();
}

std::string DecodeDriverType(uint32_t, uint32_t, HXR5DeviceID) { return "(Normal)"; }

std::string DecodeVDevReady(uint32_t, uint32_t value, HXR5DeviceID) {
    if (value == 0)
        return std::string();
    // The value is itself a register number, and the text names that register.
    return "VDev will set " + RegisterExpert::GetRegisterName(value) + " when 'IsReady'";
}

std::string DecodeFourCC(uint32_t, uint32_t value, HXR5DeviceID) {
    std::string text = "'";
    // The highest byte comes first, so 0x41424344 reads 'ABCD'. The shift must be signed, because
    // the loop ends when it reaches -8.
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Bytes from 0x80 up turn negative where char is signed and exceed 0x7E where it is not;
        // both ways they become '?'.
        const char c = static_cast<char>((value >> shift) & 0xFF);
        // Printable in the C locale: 0x20 to 0x7E.
        text += (c >= 0x20 && c <= 0x7E) ? c : '?';
    }
    return text + "'";
}

std::string DecodeDMAXferRate(uint32_t, uint32_t value, HXR5DeviceID) {
    // The cast lets a negative rate show as such: 0xFFFFFFFF prints -1. The three units are equal,
    // so one number serves them.
    return std::to_string(static_cast<int32_t>(value)) + " [MB/sec] [kB/ms] [B/us]";
}

std::string DecodeDynFWUpdateCounts(uint32_t, uint32_t value, HXR5DeviceID) {
    RegisterTextLines lines;
    lines.Add("# attempts: ", RegBits(value, 16, 31));
    lines.Add("# successes: ", RegBits(value, 0, 15));
    return lines.Text();
}
