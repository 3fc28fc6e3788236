/*
 * Checks the breakout board, LED and virtual register decoders against fixed texts. Where a
 * feature decides the result, DeviceWhere supplies a model with or without it, and kUnknownDevice
 * stands for a model with no features. The other decoders ignore the model and get kNoDevice.
 * Expected texts go through ExpectGoldens, with index -1 for the whole text and a count from 0 for
 * a single line.
 */
#include "register_decoders_virtual.h"

#include <gtest/gtest.h>

#include "hxr5_device_features.h"
#include "register_decoder_test_support.h"

namespace {

TEST(BreakoutBoxDecoders, ByFeature) {
    const HXR5DeviceID board = DeviceWhere(HXR5DeviceFeatureBreakoutBoard, "with a breakout board");
    const HXR5DeviceID noBoard =
        DeviceWhere([](HXR5DeviceID d) { return !HXR5DeviceFeatureBreakoutBoard(d); }, "without a breakout board");
    const char* const kNotice = "Device does not support a breakout board";
    // The five decoders share one signature, so they can be looped over as function pointers. One
    // register number does for them all because they ignore it.
    for (auto decoder :
         {DecodeBOBStatus, DecodeBOBGPIIn, DecodeBOBGPIInInterruptControl, DecodeBOBGPIOut, DecodeBOBAudioControl}) {
        EXPECT_EQ(decoder(13952, 0, noBoard), kNotice);
        EXPECT_EQ(decoder(13952, 0xFFFFFFFF, kUnknownDevice), kNotice);
    }
    // Different digits in each nibble expose a swapped field: 0x8421 must read 1, 2, 4, 8 from the
    // lowest nibble up, and the 0xFFFF above it must not show. In 0x00000A37 the level code is 3,
    // giving +15dBu, while code 5 in 0x00000050 lies outside the table and leaves the label bare.
    ExpectGoldens({
        {DecodeBOBStatus, 13952, 0, board, -1,
         "Break Out Board: Connected\nADAV801 Initialization: In Progress\nADAV801 DIR Locked(Debug): 0"},
        {DecodeBOBStatus, 13952, 0x00000321, board, -1,
         "Break Out Board: Disconnected\nADAV801 Initialization: Complete\nADAV801 DIR Locked(Debug): 3"},
        {DecodeBOBGPIIn, 13953, 0xFFFF8421, board, -1, "GPI In 1: 1\nGPI In 2: 2\nGPI In 3: 4\nGPI In 4: 8"},
        {DecodeBOBGPIInInterruptControl, 13954, 0x0000F0A0, board, -1,
         "GPI In 1 Int: 0\nGPI In 2 Int: 10\nGPI In 3 Int: 0\nGPI In 4 Int: 15"},
        {DecodeBOBGPIOut, 13955, 0x00001234, board, -1,
         "GPI Out 1 Int: 4\nGPI Out 2 Int: 3\nGPI Out 3 Int: 2\nGPI Out 4 Int: 1"},
        {DecodeBOBAudioControl, 13956, 0x00000A37, board, -1,
         "ADC/DAC Re-init: 7\nAnalog Level Control: +15dBu\nAnalog Select: 10"},
        {DecodeBOBAudioControl, 13956, 0x00000050, board, 1, "Analog Level Control: "},
        {DecodeBOBAudioControl, 13956, 0x00000010, board, 1, "Analog Level Control: +18dBu"},
        {DecodeBOBAudioControl, 13956, 0x00000020, board, 1, "Analog Level Control: +12dBu"},
    });
}

TEST(LEDDecoder, ByFeature) {
    const HXR5DeviceID switches = DeviceWhere(HXR5DeviceFeatureIDSwitch, "with ID switches");
    // The second row sets only the top byte, which belongs to no colour, so the three values stay
    // 0.
    ExpectGoldens({
        {DecodeLEDControl, 13892, 0x00FF8001, switches, -1, "Blue: 1\nGreen: 128\nRed: 255"},
        {DecodeLEDControl, 14020, 0xFF000000, switches, -1, "Blue: 0\nGreen: 0\nRed: 0"},
        {DecodeLEDControl, 13895, 0x00FF8001, kUnknownDevice, -1, "Device does not support a breakout board"},
    });
}

TEST(VirtualDecoders, Goldens) {
    ExpectGoldens({
        {DecodeDriverVersion, 10000, 0x44020445, kNoDevice, -1,
         "Driver Version: 16.2.1b69\nMajor Version: 16\nMinor Version: 2\nPoint Version: 1\nBuild Type: Beta\n"
         "Build Number: 69"},
        {DecodeDriverVersion, 10000, 0, kNoDevice, -1,
         "Driver Version: 0.0.0\nMajor Version: 0\nMinor Version: 0\nPoint Version: 0\nBuild Type: Release\n"
         "Build Number: 0"},
        // A release build shows its build number only on the last line; bit 29 changes nothing.
        {DecodeDriverVersion, 10000, 0x2442082A, kNoDevice, -1,
         "Driver Version: 17.2.2\nMajor Version: 17\nMinor Version: 2\nPoint Version: 2\nBuild Type: Release\n"
         "Build Number: 42"},
        {DecodeDriverVersion, 10000, 0xFFFFFFFF, kNoDevice, -1,
         "Driver Version: 127.63.63d1023\nMajor Version: 127\nMinor Version: 63\nPoint Version: 63\n"
         "Build Type: Development\nBuild Number: 1023"},
        {DecodeDriverVersion, 10000, 0x80400000, kNoDevice, 0, "Driver Version: 1.0.0a0"},
        {DecodeDriverType, 10010, 0, kNoDevice, -1, "(Normal)"},
        {DecodeDriverType, 10010, 0xFFFFFFFF, kNoDevice, -1, "(Normal)"},
        {DecodeVDevReady, 10011, 0, kNoDevice, -1, ""},
        {DecodeFourCC, 10185, 0x41424344, kNoDevice, -1, "'ABCD'"},
        {DecodeFourCC, 10185, 0x41420043, kNoDevice, -1, "'AB?C'"},
        {DecodeFourCC, 10185, 0, kNoDevice, -1, "'?\?\?\?'"},
        {DecodeFourCC, 10185, 0x807F207E, kNoDevice, -1, "'?? ~'"},
        {DecodeDMAXferRate, 10608, 1500, kNoDevice, -1, "1500 [MB/sec] [kB/ms] [B/us]"},
        {DecodeDMAXferRate, 10623, 0xFFFFFFFF, kNoDevice, -1, "-1 [MB/sec] [kB/ms] [B/us]"},
        {DecodeDynFWUpdateCounts, 10643, 0x00030002, kNoDevice, -1, "# attempts: 3\n# successes: 2"},
        {DecodeDynFWUpdateCounts, 10643, 0xFFFFFFFF, kNoDevice, -1, "# attempts: 65535\n# successes: 65535"},
    });
}

}  // namespace
