/*
 * Answers yes/no questions about a device model, one function per question, each taking an
 * HXR5DeviceID. The data sits in one macro list that pairs a function name with a string of device
 * rows, and the list is expanded twice: first into constants parsed from the strings, then into
 * the functions that read them. A call turns the ID into its row number and looks that row up in
 * the constant, so the answers hold only while the row numbering and the strings agree. The flash
 * bank question stands apart and is worked out from the device's SPI flash version.
 */
#include "hxr5_device_features.h"

#include "hxr5_device_quantities.h"
#include "hxr5_device_table.h"

namespace {

// Each table and the devices (rows D1..D75) for which it answers true.
#define HXR5_FEATURE_TABLES(X)                                                                                     \
    X(HXR5DeviceFeature0, "all but D27, D32")                                                                      \
    X(HXR5DeviceFeature1, "all")                                                                                   \
    X(HXR5DeviceFeature2, "D6")                                                                                    \
    X(HXR5DeviceFeature3, "D6, D8")                                                                                \
    X(HXR5DeviceFeatureSDI3GbTo3Ga, "D13-D21, D24-D26, D28-D32, D34-D69, D73-D75")                                 \
    X(HXR5DeviceFeature5, "all but D1-D12, D19, D22, D23, D27, D33, D52, D55, D70-D72")                            \
    X(HXR5DeviceFeatureTsiMux, "D13, D15, D17-D19, D25, D26, D28-D31, D33, D34, D73-D75")                          \
    X(HXR5DeviceFeatureChannelGlobalControls, "all but D1-D7, D9, D10, D12, D14, D16, D20-D24, D29, D32, D57")     \
    X(HXR5DeviceFeatureAnalogAudioIn, "D2-D4, D6, D8-D10, D13-D16, D28-D31, D57, D68, D69, D75")                   \
    X(HXR5DeviceFeature10, "D2, D3, D9")                                                                           \
    X(HXR5DeviceFeature11, "D2-D4, D6, D8-D10, D15, D16, D75")                                                     \
    X(HXR5DeviceFeatureAudio96k, "D2-D4, D6, D8, D10-D18, D20, D21, D24, D27-D30, D57, D73-D75")                   \
    X(HXR5DeviceFeatureAudioDelay, "all but D1-D12, D27, D33")                                                     \
    X(HXR5DeviceFeature17, "D2, D3, D6, D8, D9, D15, D16, D34-D51, D54, D58-D66, D75")                             \
    X(HXR5DeviceFeatureCustomAnc, "D13-D21, D24-D26, D28-D75")                                                     \
    X(HXR5DeviceFeature21, "D2, D3, D6-D8, D10, D11, D13-D16, D20-D26, D28-D32, D34, D37, D54, D57, D68-D72, D75") \
    X(HXR5DeviceFeature22, "all but D1-D5, D7, D9, D11, D12, D19, D22, D23, D25, D27, D30, D33, D55")              \
    X(HXR5DeviceFeature23, "D2-D4, D6, D8-D10, D12, D14, D16")                                                     \
    X(HXR5DeviceFeatureEnhancedCSC, "D17, D18, D38-D50, D58-D74")                                                  \
    X(HXR5DeviceFeature25, "all but D1, D27, D33")                                                                 \
    X(HXR5DeviceFeature27, "D6, D8, D10, D14-D16, D20-D26, D31, D34-D51, D54, D58-D66, D75")                       \
    X(HXR5DeviceFeature28, "D2-D4, D6, D9, D10, D12, D14, D16")                                                    \
    X(HXR5DeviceFeature30, "D2, D3, D6, D10, D14, D16")                                                            \
    X(HXR5DeviceFeature31, "all but D12, D20, D21, D24-D27, D33, D38-D50, D56, D58-D66, D70-D72")                  \
    X(HXR5DeviceFeature32,                                                                                         \
      "all but D5, D6, D8, D9, D12, D15, D16, D20, D21, D24-D27, D33, D38-D50, D56-D66, D70-D72, D75")             \
    X(HXR5DeviceFeature33, "D10, D12-D70, D73-D75")                                                                \
    X(HXR5DeviceFeatureIndependentChannelMode, "all but D1-D12, D14, D16, D27, D32, D56")                          \
    X(HXR5DeviceFeaturePCMControl, "all but D1-D12, D19, D22, D23, D27, D33")                                      \
    X(HXR5DeviceFeatureSDIInputAudioDetect, "D15, D17, D18, D32, D34-D55, D58-D75")                                \
    X(HXR5DeviceFeatureUartBaudRate, "D13-D18, D28, D34-D37, D51-D55, D57, D67-D69, D73-D75")                      \
    X(HXR5DeviceFeature43, "all but D1, D5, D11, D19, D27, D33")                                                   \
    X(HXR5DeviceFeature45, "all but D1-D4, D12, D19, D27, D36, D51-D53, D55, D56, D67")                            \
    X(HXR5DeviceFeature46, "all but D27, D33")                                                                     \
    X(HXR5DeviceFeatureSDIErrorChecks, "D17, D18, D32, D35, D36, D51-D55, D67-D69, D73, D74")                      \
    X(HXR5DeviceFeatureAudioBuffersAtMemoryTop, "D8, D11, D13-D75")                                                \
    X(HXR5DeviceFeature50, "all but D1-D4, D7, D9, D12, D19, D22, D23, D25-D27, D31-D33, D38-D50, D56, D58-D66")   \
    X(HXR5DeviceFeature51, "all but D1-D4, D7, D9, D12, D19, D22, D23, D27, D32, D33, D38-D50, D56, D58-D66")      \
    X(HXR5DeviceFeature52, "D10, D12-D14, D28-D31, D57")                                                           \
    X(HXR5DeviceFeature53, "all but D1, D4, D12, D19, D27, D33, D35-D37, D51-D56, D67")                            \
    X(HXR5DeviceFeature54, "all but D12")                                                                          \
    X(HXR5DeviceFeature55, "D10-D75")                                                                              \
    X(HXR5DeviceFeatureBiDirectionalSDI,                                                                           \
      "D8, D11, D13, D15, D17, D18, D20, D21, D24, D25, D28, D30, D34-D55, D57-D69, D73-D75")                      \
    X(HXR5DeviceFeature58, "D6, D8, D10-D27, D32, D75")                                                            \
    X(HXR5DeviceFeature59, "D6, D8-D27, D31, D32, D57, D75")                                                       \
    X(HXR5DeviceFeature60, "D2-D4, D6, D8-D10, D12-D16, D20-D34, D37-D50, D54, D57-D66, D68-D70, D75")             \
    X(HXR5DeviceFeatureSDIRelays, "D11")                                                                           \
    X(HXR5DeviceFeatureFlashBitfileHeader, "D1-D69, D73-D75")                                                      \
    X(HXR5DeviceFeature63, "D6, D8-D19, D27-D69, D73-D75")                                                         \
    X(HXR5DeviceFeature69, "D4, D10, D12-D14, D28-D31, D56, D57")                                                  \
    X(HXR5DeviceFeatureFrameSizeOverride, "D6, D10, D11, D13-D75")                                                 \
    X(HXR5DeviceFeature74, "D13, D14, D28-D32, D57")                                                               \
    X(HXR5DeviceFeature75, "D19")                                                                                  \
    X(HXR5DeviceFeatureHDMIHDROut, "D13, D15, D20-D26, D28-D31, D34-D51, D54, D56-D66, D68, D69, D71, D72, D75")   \
    X(HXR5DeviceFeature79, "D22, D23")                                                                             \
    X(HXR5DeviceFeatureChannelTsiMode, "D35-D56, D58-D72")                                                         \
    X(HXR5DeviceFeatureSDI12G, "D28, D34-D56, D58-D72")                                                            \
    X(HXR5DeviceFeatureS2110, "D24-D26, D30, D31, D70-D72")                                                        \
    X(HXR5DeviceFeatureQuadQuadMode, "D35-D37, D51-D54, D67")                                                      \
    X(HXR5DeviceFeatureAudio192k, "D28, D34-D51, D57-D66, D68-D72")                                                \
    X(HXR5DeviceFeature86, "D33")                                                                                  \
    X(HXR5DeviceFeatureFramePulse, "D28")                                                                          \
    X(HXR5DeviceFeatureExtraChannel, "D34-D38, D51, D57, D58, D66")                                                \
    X(HXR5DeviceFeature91, "D15, D17, D18, D28, D34-D51, D53-D75")                                                 \
    X(HXR5DeviceFeatureIPVideo, "D20-D26, D29-D31")                                                                \
    X(HXR5DeviceFeatureAudioSlaveMode64Ch, "D17, D18, D34-D38, D51, D58, D66, D73, D74")                           \
    X(HXR5DeviceFeature94, "D15, D17, D18, D34-D56, D58-D69, D73-D75")                                             \
    X(HXR5DeviceFeatureFailsafeBitfileFlag, "D34-D56, D58-D72")                                                    \
    X(HXR5DeviceFeatureBitfileDateTime, "all but D1-D12, D19, D27")                                                \
    X(HXR5DeviceFeature97, "D4, D13, D14, D34")                                                                    \
    X(HXR5DeviceFeatureBidirectionalAnalogAudio, "D28-D30, D57")                                                   \
    X(HXR5DeviceFeature101, "D4, D10, D13, D14, D28-D31, D57")                                                     \
    X(HXR5DeviceFeature102, "D10, D13, D14, D28-D31, D57")                                                         \
    X(HXR5DeviceFeature103, "D56")                                                                                 \
    X(HXR5DeviceFeature105, "D28-D31, D33-D70, D73, D74")                                                          \
    X(HXR5DeviceFeatureBreakoutBoard, "D68, D69")                                                                  \
    X(HXR5DeviceFeature110, "D68-D72")                                                                             \
    X(HXR5DeviceFeatureIDSwitch, "D67-D69")                                                                        \
    X(HXR5DeviceFeaturePWMFan, "D67-D72")                                                                          \
    X(HXR5DeviceFeatureIPAddressRegs, "D70-D72")                                                                   \
    X(HXR5DeviceKind0, "all but D12, D23, D26, D31, D56")

// Turns one list entry into a constant named k plus the function name, so HXR5DeviceFeature3 gives
// kHXR5DeviceFeature3. Because the constant is constexpr, HXR5ParseDeviceRows runs at build time,
// and a string that it cannot evaluate as a constant expression stops the build. The strings hold
// row numbers and not device IDs: a device inserted in the middle of the rows would shift the
// meaning of the higher numbers in the strings, while one added after the last row leaves the
// existing numbers as they are.
#define HXR5_DEFINE_ROWS(name, devices) constexpr HXR5DeviceRows k##name = HXR5ParseDeviceRows(devices);
// Expanded inside the unnamed namespace, which keeps the parsed rows private to this source file,
// and ahead of the functions, whose bodies name these constants. The strings come in two styles
// that need different care when a row is added: "D6, D8" names the devices that answer true, while
// "all but D27, D32" names those that answer false, so a new device has to be weighed against both
// kinds.
HXR5_FEATURE_TABLES(HXR5_DEFINE_ROWS)
#undef HXR5_DEFINE_ROWS

}  // namespace

// Turns the same entry into the function that callers use. The ID becomes a row first, and
// Contains answers for that row: 0x10294700 is row 6, so HXR5DeviceFeature3 with "D6, D8" gives
// true, while 0x10294900 is row 7 and gives false. An ID of no known device maps to row 0.
// Contains has to answer false for row 0 even in the "all" and "all but" tables, or an unknown
// device would seem to have nearly everything. The devices parameter is there because the list
// passes two arguments to X.
#define HXR5_DEFINE_TABLE(name, devices) \
    bool name(HXR5DeviceID deviceID) { return k##name.Contains(HXR5DeviceIDToRow(deviceID)); }
// Expanded outside the unnamed namespace so that the functions have external linkage and other
// source files can call them. Since both expansions read the same list, a function cannot end up
// with another table's rows. A new table takes one new X entry and a declaration that its callers
// can see. Each line of the list but the last must end in a backslash, because the macro ends at
// the first line without one.
HXR5_FEATURE_TABLES(HXR5_DEFINE_TABLE)
#undef HXR5_DEFINE_TABLE

bool HXR5DeviceFeatureFlashBankSelect(HXR5DeviceID deviceID) {
    // Taken from the flash version and not from a row list, so a device whose SPI flash version
    // changes gets its new answer here with no string to edit.
    const uint16_t version = HXR5DeviceVersionSPIFlash(deviceID);
    // Both ends count: 3 and 6 give true, 2 and 7 give false. A version of 0 lies below the range
    // and gives false too, and a later version 7 would answer false until the upper end is raised.
    // For an unknown device to answer false, as it does in the tables, its version has to lie
    // outside 3 to 6.
    return version >= 3 && version <= 6;
}
