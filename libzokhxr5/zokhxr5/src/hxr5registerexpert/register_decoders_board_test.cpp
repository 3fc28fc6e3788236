/*
 * Checks the board and SDI decoders against exact expected text, both through golden rows and
 * through direct comparisons. Much of the output depends on what a device can do, so the tests
 * look up a device by capability with DeviceWhere and don't name a model. Decoders that ignore the
 * device, or for which it makes no difference here, get kUnknownDevice. In a golden row the number
 * before the expected text is a line index from 0, and -1 stands for the whole text. No test
 * depends on another.
 */
#include "register_decoders_board.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_register_names.h"
#include "register_decoder_test_support.h"
#include "register_text.h"

namespace {

// Neither decoder here looks at the device, so one placeholder device serves for all rows. The
// first row fixes the full line order, which the single-line rows then rely on.
TEST(BoardDecoders, SDIOutput) {
    ExpectGoldens({
        {DecodeSDIOutputControl, 129, 0, kUnknownDevice, -1,
         "Video Standard: 1080i\n2Kx1080 mode: 1920x1080\nHBlank RGB Range: Black=0x04\n12G enable: N\n"
         "6G enable: N\n3G enable: N\n3G mode: a\nVPID insert enable: N\nVPID overwrite enable: N\n"
         "DS 1 audio source: AudSys1\nDS 2 audio source: AudSys1"},
        {DecodeSDIOutputControl, 477, 0x50040000, kUnknownDevice, 9, "DS 1 audio source: AudSys8"},
        {DecodeSDIOutputControl, 129, 0x20000000, kUnknownDevice, 10, "DS 2 audio source: AudSys3"},
        {DecodeSDIOutputControl, 129, 0x00000006, kUnknownDevice, 0, "Video Standard: 6"},
        {DecodeSDIOutputControl, 129, 0x00000002, kUnknownDevice, 0, "Video Standard: 480i"},
        {DecodeSDIOutputControl, 129, 0x00000088, kUnknownDevice, 1, "2Kx1080 mode: 2048x1080"},
        {DecodeSDIOutputControl, 129, 0x00000088, kUnknownDevice, 2, "HBlank RGB Range: Black=0x40"},
        {DecodeSDIOutputControl, 129, 0x00020000, kUnknownDevice, 3, "12G enable: Y"},
        {DecodeSDIOutputControl, 129, 0x02000000, kUnknownDevice, 6, "3G mode: b"},
        {DecodeSDIOutTimingCtrl, 14, 0x80010020, kUnknownDevice, -1,
         "Horz Offset: 0x0020\nVert Offset: 0x0001\nE-E Timing Override: Enabled"},
        {DecodeSDIOutTimingCtrl, 478, 0x6000E000, kUnknownDevice, -1,
         "Horz Offset: 0x0000\nVert Offset: 0x0000\nE-E Timing Override: Disabled"},
        {DecodeSDIOutTimingCtrl, 14, 0x1FFF1FFF, kUnknownDevice, 1, "Vert Offset: 0x1FFF"},
    });
}

// Covers decoders that refuse devices without the hardware, so it needs a device on each side of
// both capabilities: bidirectional SDI and bypass relays.
TEST(BoardDecoders, TransmitRelaysAndWatchdog) {
    // At least 5 outputs are required because rows below read line index 4, SDI 5. That connector
    // is also the first whose bit comes from the second group, bits 24-27, so a smaller device
    // would leave that group untested.
    const HXR5DeviceID bidirectional = DeviceWhere(
        [](HXR5DeviceID d) { return HXR5DeviceFeatureBiDirectionalSDI(d) && HXR5DeviceCountSDIOutputs(d) >= 5; },
        "with 5 or more bidirectional SDI connectors");
    const HXR5DeviceID oneWay =
        DeviceWhere([](HXR5DeviceID d) { return !HXR5DeviceFeatureBiDirectionalSDI(d); }, "without bidirectional SDI");
    const HXR5DeviceID relays = DeviceWhere(HXR5DeviceFeatureSDIRelays, "with bypass relays");
    const HXR5DeviceID noRelays =
        DeviceWhere([](HXR5DeviceID d) { return !HXR5DeviceFeatureSDIRelays(d); }, "without bypass relays");

    // Calculated as in the decoder, from the larger of the two counts, since the chosen device is
    // known only by its capabilities.
    const size_t connectors =
        std::max(HXR5DeviceCountSDIInputs(bidirectional), HXR5DeviceCountSDIOutputs(bidirectional));
    // A value of 0 still gives a line for each connector, with the direction as input; connectors
    // aren't dropped when their bit is clear.
    EXPECT_EQ(TextLines(DecodeSDITransmitCtrl(256, 0, bidirectional)).size(), connectors);
    // All bits clear and all bits set must give the same note, which shows that the capability is
    // tested before the value matters.
    for (uint32_t value : {0u, 0xFFFFFFFFu}) {
        EXPECT_EQ(DecodeSDITransmitCtrl(256, value, oneWay), "(Bi-directional SDI not supported)");
        EXPECT_EQ(DecodeRelayCtrlStat(310, value, noRelays), "(SDI bypass relays not supported)");
        EXPECT_EQ(DecodeWatchdogTimeout(311, value, noRelays), "(SDI bypass relays not supported)");
        EXPECT_EQ(DecodeWatchdogKick(312, value, noRelays), "(SDI bypass relays not supported)");
    }
    // The values 0x10000000 and 0x01000000 tell the two connector groups apart: bit 28 is SDI 1
    // and bit 24 is SDI 5. The relay value 0x1333 sets exactly the seven bits that are decoded: 0,
    // 1, 4, 5, 8, 9 and 12. The timeout 0x80000000 shows a negative decimal beside positive times:
    // 2147483648 x 8 / 1000 is 17179869.184 us, printed with six significant digits.
    ExpectGoldens({
        {DecodeSDITransmitCtrl, 256, 0x10000000, bidirectional, 0, "SDI 1: Output/Transmit"},
        {DecodeSDITransmitCtrl, 256, 0x10000000, bidirectional, 1, "SDI 2: Input/Receive"},
        {DecodeSDITransmitCtrl, 256, 0x80000000, bidirectional, 3, "SDI 4: Output/Transmit"},
        {DecodeSDITransmitCtrl, 256, 0x01000000, bidirectional, 4, "SDI 5: Output/Transmit"},
        {DecodeSDITransmitCtrl, 256, 0x01000000, bidirectional, 0, "SDI 1: Input/Receive"},

        {DecodeRelayCtrlStat, 310, 0, relays, -1,
         "SDI1-SDI2 Relay Control: Device Bypassed\nSDI3-SDI4 Relay Control: Device Bypassed\n"
         "SDI1-SDI2 Relay Watchdog: Disabled\nSDI3-SDI4 Relay Watchdog: Disabled\n"
         "SDI1-SDI2 Relay Position: Device Bypassed\nSDI3-SDI4 Relay Position: Device Bypassed\n"
         "Watchdog Timer Status: Device Bypassed"},
        {DecodeRelayCtrlStat, 310, 0x00001333, relays, -1,
         "SDI1-SDI2 Relay Control: Thru Device\nSDI3-SDI4 Relay Control: Thru Device\n"
         "SDI1-SDI2 Relay Watchdog: Enabled\nSDI3-SDI4 Relay Watchdog: Enabled\n"
         "SDI1-SDI2 Relay Position: Thru Device\nSDI3-SDI4 Relay Position: Thru Device\n"
         "Watchdog Timer Status: Thru Device"},
        // 125 000 ticks of 8 ns are 1000 us, 1 ms.
        {DecodeWatchdogTimeout, 311, 125000, relays, -1,
         "Watchdog Timeout [8-ns ticks]: 0x0001E848 (125000)\nWatchdog Timeout [usec]: 1000\n"
         "Watchdog Timeout [msec]: 1"},
        {DecodeWatchdogTimeout, 311, 0x80000000, relays, -1,
         "Watchdog Timeout [8-ns ticks]: 0x80000000 (-2147483648)\nWatchdog Timeout [usec]: 1.71799e+07\n"
         "Watchdog Timeout [msec]: 17179.9"},
    });
    // The expected text is built from the same constants and HexText0x, so it follows a change of
    // the kick values. What is tested is which constant belongs to which register, and the wording
    // around it.
    EXPECT_EQ(DecodeWatchdogKick(kRegSDIWatchdogKick1, kHXR5SDIWatchdogKick1Value, relays),
              HexText0x(kHXR5SDIWatchdogKick1Value, 8) + " (Normal)");
    EXPECT_EQ(DecodeWatchdogKick(kRegSDIWatchdogKick2, kHXR5SDIWatchdogKick2Value, relays),
              HexText0x(kHXR5SDIWatchdogKick2Value, 8) + " (Normal)");
    // Any value other than the second kick value would do here. The text must show both the value
    // read and the value expected.
    EXPECT_EQ(DecodeWatchdogKick(kRegSDIWatchdogKick2, 0x0000ABCD, relays),
              "0x0000ABCD (Not expected, should be " + HexText0x(kHXR5SDIWatchdogKick2Value, 8) + ")");
    // The two registers expect different values.
    EXPECT_NE(DecodeWatchdogKick(kRegSDIWatchdogKick1, kHXR5SDIWatchdogKick2Value, relays),
              DecodeWatchdogKick(kRegSDIWatchdogKick2, kHXR5SDIWatchdogKick2Value, relays));
}

// Covers the date and time, board ID, firmware, CPLD and status decoders. Several rows sit on the
// edge of a validity check, where a changed comparison would show first.
TEST(BoardDecoders, Identity) {
    // The date rows fail one condition each: year 2015, month 13, day 0. The time rows reject hour
    // 24 and minute 60, and 0xFF000102 shows that the top byte is ignored for a valid time. The
    // second board ID row passes another ID as the device, yet the result follows the value. In
    // '?\?\?' the backslashes keep two question marks and the quote from forming a trigraph; the
    // string itself is three question marks. The two CPLD rows differ in the PCB line, which is
    // absent when bits 28-31 are 0.
    ExpectGoldens({
        {DecodeBitfileDateTime, 88, 0x20210315, kUnknownDevice, -1, "Bitfile Date: 03/15/2021"},
        {DecodeBitfileDateTime, 88, 0x20150315, kUnknownDevice, -1, "Bitfile Date: 0x20150315"},
        {DecodeBitfileDateTime, 88, 0x20211315, kUnknownDevice, -1, "Bitfile Date: 0x20211315"},
        {DecodeBitfileDateTime, 88, 0x20210100, kUnknownDevice, -1, "Bitfile Date: 0x20210100"},
        {DecodeBitfileDateTime, 89, 0x00235959, kUnknownDevice, -1, "Bitfile Time: 23:59:59"},
        {DecodeBitfileDateTime, 89, 0xFF000102, kUnknownDevice, -1, "Bitfile Time: 00:01:02"},
        {DecodeBitfileDateTime, 89, 0x00240000, kUnknownDevice, -1, "Bitfile Time: 0x00240000"},
        {DecodeBitfileDateTime, 89, 0x00006000, kUnknownDevice, -1, "Bitfile Time: 0x00006000"},
        {DecodeBitfileDateTime, 90, 0x20210315, kUnknownDevice, -1, ""},
        {DecodeBoardID, 50, 0xFFFFFFFF, kUnknownDevice, -1,
         "HXR5DeviceID: DEVICE_ID_NOTFOUND\nDevice Name: '(Not Found)'\nRetail Device Name: 'ZOK Device'"},
        {DecodeBoardID, 10640, 0x534F4654, HXR5DeviceID(0xFFFFFFFF), -1,
         "HXR5DeviceID: DEVICE_ID_SOFTWARE\nDevice Name: 'Software'"},
        {DecodeBoardID, 50, 0x12345678, kUnknownDevice, -1,
         "HXR5DeviceID: \nDevice Name: '?\?\?'\nRetail Device Name: 'Unknown'"},
        {DecodeFWUserID, 195, 0, kUnknownDevice, -1, ""},
        {DecodeFWUserID, 195, 0x01020304, kUnknownDevice, -1,
         "Current Design ID: 0x0001\nCurrent Design Version: 0x0002\nCurrent Bitfile ID: 0x0003\n"
         "Current Bitfile Version: 0x0004"},
        {DecodeCPLDVersion, 63, 0x00000110, kUnknownDevice, -1,
         "CPLD Version: 0\nFailsafe Bitfile Loaded: Yes\nForce Reload: Y"},
        {DecodeCPLDVersion, 63, 0x30000002, kUnknownDevice, -1,
         "CPLD Version: 2\nFailsafe Bitfile Loaded: No\nForce Reload: N\nPCB Version: 0x03"},
        {DecodeCanDoStatus, 67, 0, kUnknownDevice, -1,
         "Has CanConnect Xpt Route ROM: N\nAudioSystems can start on VBI: N"},
        {DecodeCanDoStatus, 67, 3, kUnknownDevice, -1,
         "Has CanConnect Xpt Route ROM: Y\nAudioSystems can start on VBI: Y"},
    });
}

// Covers the ID switches, fan and system monitor, each with a device chosen for the capability
// that its decoder asks about.
TEST(BoardDecoders, SwitchesFanAndSystemMonitor) {
    const HXR5DeviceID switches = DeviceWhere(HXR5DeviceFeatureIDSwitch, "with ID switches");
    const HXR5DeviceID fan = DeviceWhere(HXR5DeviceFeaturePWMFan, "with a PWM fan");
    // The decoder takes the IP address capability as the sign of the 16-bit temperature format, so
    // the test selects by that same capability.
    const HXR5DeviceID sixteenBit = DeviceWhere(HXR5DeviceFeatureIPAddressRegs, "with the 16-bit die temperature");
    const HXR5DeviceID tenBit =
        DeviceWhere([](HXR5DeviceID d) { return !HXR5DeviceFeatureIPAddressRegs(d); }, "with the 10-bit reading");
    // The unknown device has neither switches nor fan. The two decoders answer differently: the
    // switch decoder with a note, the fan decoders with an empty string, even though the fields
    // they would show are set.
    EXPECT_EQ(DecodeIDSwitchStatus(262176, 0xF0000000, kUnknownDevice), "(ID Switch not supported)");
    EXPECT_EQ(DecodePWMFanControl(262145, 0x1FF, kUnknownDevice), "");
    EXPECT_EQ(DecodePWMFanMonitor(262177, 0x1FF, kUnknownDevice), "");
    // The two temperature formats can't share a value: 0x5540A800 is 57.58 C on a 10-bit device,
    // but its low half, 43008, would be 336 C when divided by 128. Voltages under 10 carry an
    // extra space after the label, because the number is padded to five characters. In the fan
    // rows bit 8 has opposite senses, enabled for control but stopped for the monitor.
    ExpectGoldens({
        {DecodeIDSwitchStatus, 262176, 0x90000000, switches, -1,
         "Switch 1: Enabled\nSwitch 2: Disabled\nSwitch 3: Disabled\nSwitch 4: Enabled"},
        {DecodePWMFanControl, 262145, 0x000001FF, fan, -1, "Fan Speed: 255\nFan Control Enabled: Enabled"},
        {DecodePWMFanControl, 262145, 0x00000010, fan, -1, "Fan Speed: 16\nFan Control Enabled: Disabled"},
        {DecodePWMFanMonitor, 262177, 0x00000180, fan, -1, "Tach Period: 128\nFan Status: Stopped"},
        {DecodePWMFanMonitor, 262177, 0x00000007, fan, -1, "Tach Period: 7\nFan Status: Running"},
        // Code 672 (bits 15..6): 672 x 503.975 / 1024 - 273.15 = 57.5836 C, 135.6505 F;
        // bits 31..22 = 341: 341 / 1024 x 3 = 0.99902 V.
        {DecodeSysmonVccIntDieTemp, 119, 0x5540A800, tenBit, -1,
         "Die Temperature: 57.58 Celcius  (135.65 Fahrenheit)\nCore Voltage:  1.00 Volts DC"},
        {DecodeSysmonVccIntDieTemp, 119, 0x5540A800, kUnknownDevice, 0,
         "Die Temperature: 57.58 Celcius  (135.65 Fahrenheit)"},
        // 6400 / 128 = 50 C, 122 F.
        {DecodeSysmonVccIntDieTemp, 119, 0x00001900, sixteenBit, -1,
         "Die Temperature: 50.00 Celcius  (122.00 Fahrenheit)\nCore Voltage:  0.00 Volts DC"},
    });
}

}  // namespace
