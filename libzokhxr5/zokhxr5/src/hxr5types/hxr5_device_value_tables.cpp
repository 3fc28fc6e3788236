/*
 * Decides whether a device supports a given pixel format, video format, widget, input source,
 * conversion mode or timecode index. The first five are looked up in per-device value sets, which
 * are built from the group texts while compiling and read by device row at run time. Timecode
 * indexes have no list of their own: a small table maps each index to a connector, and the answer
 * follows from the device's SDI and LTC connector counts, plus a feature check for some indexes.
 * Input and output differ there only in which counts are passed in.
 */
#include "hxr5_device_value_tables.h"

#include "hxr5_device_features.h"
#include "hxr5_device_quantities.h"
#include "hxr5_device_value_sets.h"

#include <iterator>

namespace {

// Each table lists groups of devices (rows D1..D75) with the values they support.

constexpr HXR5DeviceGroupText kPixelFormatGroups[] = {
    {"D1", "0, 1, 5"},
    {"D2, D3, D6, D8, D10, D14, D16, D27", "0-7, 9, 11-13, 15, 16"},
    {"D4, D12", "0, 1, 5, 9, 11"},
    {"D5, D7", "0-7, 12, 13, 15"},
    {"D9", "0-7, 9, 11-13, 15"},
    {"D11, D29-D31, D33", "0-7, 12, 13, 15, 16"},
    {"D13, D15, D20-D26, D57, D75", "0-7, 12, 13, 15, 16, 24, 25"},
    {"D17, D18, D73, D74", "0-7, 10, 12, 13, 15, 16, 21, 23, 26, 27"},
    {"D19", "0, 1, 5, 28-31"},
    {"D28, D35, D36, D51-D53, D68-D70", "0-7, 12, 13, 15-17, 21"},
    {"D32", "0-8, 12, 13, 15, 16"},
    {"D34, D37, D54", "0-7, 10, 12, 13, 15-17, 21, 23, 26, 27"},
    {"D38-D50, D56, D58-D67, D71, D72", "0-7, 12, 13, 15-17"},
    {"D55", "0, 1, 5, 10, 23, 26, 27"},
};

// A device may stand in one group only, or the build fails, so giving one device an extra format
// means taking it out of its group and adding a group for it. Formats between the ranges are
// unsupported: D1 has 1-12 and 15-17, so 13 and 14 are refused.
constexpr HXR5DeviceGroupText kVideoFormatGroups[] = {
    {"D1", "1-12, 15-17, 28-30, 32, 33"},
    {"D2, D3, D10, D14, D16", "1-30, 32-35"},
    {"D4", "1-12, 17, 28-30, 32, 33"},
    {"D5, D7", "1-21, 23-30, 32-35"},
    {"D6", "1-30, 32-37, 110-114"},
    {"D8, D11", "1-21, 23-30, 32, 33, 80-93, 96, 97, 112, 113"},
    {"D9, D12", "1-17, 26-30, 32, 33"},
    {"D13, D15, D17-D19, D28, D34, D73-D75", "1-20, 23-30, 32, 33, 36, 37, 80-93, 96, 97, 100-107, 110-116"},
    {"D20", "1-21, 23-30, 32-35, 112, 113"},
    {"D21, D24", "1-21, 23-30, 32-35, 110-116"},
    {"D22, D23", "1-5, 8-14, 17, 23-26, 32, 33, 35, 110-116"},
    {"D25, D26, D30, D31", "1-17, 23-30, 32, 33, 36, 37, 80-93, 96, 97, 100-107, 110-116"},
    {"D27", "1-5, 8-14, 17-20, 23-26, 32, 33, 80-93, 96, 97, 100-107, 110-116"},
    {"D29", "1-21, 23-30, 32, 33, 35, 112, 113"},
    {"D32", "1-20, 23-30, 32, 33, 36, 37, 110-114"},
    {"D33", "1-5, 8-14, 17-20, 23-26, 32, 33, 83-85, 89-93, 96, 97, 100-107, 110-116"},
    {"D35-D37, D51-D54", "1-20, 23-30, 32, 33, 36, 37, 110-116, 200-212, 250-264, 350-357, 400-409"},
    {"D38-D50, D58-D66", "1-20, 23-30, 110-116, 200-212, 250-264"},
    {"D55", "1-20, 23-30, 32, 33, 36, 37, 80-93, 96, 97, 100-107, 110-116, 200-212, 250-264"},
    {"D56", "1-17, 23-30, 32, 33, 36, 37, 110-116, 203-207, 210-212, 253-257, 260-264"},
    {"D57", "1-20, 23-30, 32, 33, 36, 37, 110-116"},
    {"D67-D69", "1-17, 23-30, 32, 33, 36, 37, 110-116, 200-212, 250-264"},
    {"D70", "1-5, 8-14, 17, 23-26, 110-116, 203-207, 210-212, 253-257, 260-264"},
    {"D71, D72", "1-5, 8-14, 17, 23-26, 32, 33, 110-116, 203-207, 210-212, 253-257, 260-264"},
};

// Widget numbers listed here also decide counts elsewhere: the numeric query for quantity 2048 is
// tested to give 4 for D13, which lists 94-97, and 2 for D31, which lists only 94 and 95.
constexpr HXR5DeviceGroupText kWidgetGroups[] = {
    {"D1", "0, 1, 10, 16, 46"},
    {"D2, D3", "0, 1, 4-11, 16, 17, 31, 32, 34-36, 38, 46"},
    {"D4", "0, 8-10, 16, 32, 34-36, 39, 46"},
    {"D5", "0, 1, 4, 5, 12, 13, 20, 21, 38, 46, 48"},
    {"D6", "0, 1, 4-7, 12, 13, 20, 21, 25, 26, 29, 30, 32, 35, 36, 38, 39, 46, 48"},
    {"D7", "0, 1, 4, 5, 12, 20, 38, 46"},
    {"D8", "0-7, 12-15, 20-23, 25, 26, 29, 30, 32, 35, 38, 39, 46, 48, 50-57"},
    {"D9", "0, 1, 4, 6, 10, 16, 17, 31, 32, 36, 38, 39, 46"},
    {"D10", "0, 1, 4-7, 12, 13, 20, 21, 25, 26, 29, 30, 32, 34-36, 38, 39, 46"},
    {"D11", "0-7, 12-15, 20-23, 25, 26, 29, 30, 38, 46, 48, 50-57"},
    {"D12", "0, 16, 35, 39, 46"},
    {"D13", "0-7, 12-15, 20-23, 25, 26, 29, 30, 38, 46, 48, 50-64, 94-97"},
    {"D14", "0, 1, 4-7, 12, 13, 20, 21, 25, 26, 29, 30, 36, 38, 39, 46, 48, 60-63, 92, 93"},
    {"D15, D75", "0-7, 12-15, 20-23, 25, 26, 29, 30, 32, 38, 46, 48, 50-57, 59, 61, 62, 64, 94-97"},
    {"D16", "0, 1, 4-7, 12, 13, 20, 21, 25, 26, 29, 30, 32, 36, 38, 39, 46, 48, 63, 93"},
    {"D17, D73", "0-7, 12-15, 20-23, 25, 26, 29, 30, 38, 46, 48, 50-57, 61-63, 65-91, 94-97"},
    {"D18, D74", "0-7, 12-15, 20-23, 25, 26, 29, 30, 38, 46, 48, 50-57, 94-97"},
    {"D19", "0-5, 12-15, 38, 46, 48, 56, 57, 69-72, 86-91, 94-97"},
    {"D20, D21", "0-7, 12-15, 20-23, 25, 26, 29, 30, 38, 46, 48, 50-57, 61, 62, 93"},
    {"D22", "0-7, 12, 20, 38, 46, 48, 93"},
    {"D23", "0-7, 20, 21, 38, 46, 48, 93"},
    {"D24", "0-7, 12-15, 20-23, 25, 26, 29, 30, 38, 46, 48, 50-57, 93"},
    {"D25", "0-7, 12-15, 20-23, 29, 30, 38, 46, 48, 50, 51, 54-57, 59, 64, 94-97"},
    {"D26", "0, 1, 4-7, 20-23, 29, 30, 46, 50, 51, 54-57, 59, 94-97"},
    {"D27", "0-7, 50, 51, 56-58, 64"},
    {"D28", "0-7, 13-15, 20, 21, 23, 25, 26, 29, 30, 38, 46, 48, 50-57, 60-64, 94-98, 108, 114, 118"},
    {"D29, D30", "0-7, 12-15, 20-23, 25, 26, 29, 30, 38, 46, 48, 50-57, 60-64, 94-97, 118"},
    {"D31", "0, 1, 4-7, 20-23, 29, 30, 46, 50, 51, 54-57, 60-63, 94, 95, 118"},
    {"D32", "0, 1, 4-7, 12, 20, 25, 29, 38, 46"},
    {"D33", "0-7, 46, 50, 51, 56, 57, 61, 62, 80-85, 94-97, 114-117"},
    {"D34", "0-7, 13-15, 20, 21, 23, 25, 26, 29, 30, 38, 46, 48, 50-57, 61, 62, 64, 94-98, 108, 118"},
    {"D35", "0-5, 38, 46, 98-101, 106-109, 118, 124"},
    {"D36", "0-3, 25, 26, 29, 30, 46, 52-55, 98-101, 106-109, 118, 124"},
    {"D37", "0, 1, 4-7, 25, 26, 29, 30, 38, 46, 52-55, 98-101, 106-109, 118, 124"},
    {"D38, D58, D66", "0, 1, 4-7, 25, 29, 30, 38, 50, 51, 56, 57, 98, 99, 106, 107, 118, 125"},
    {"D39-D50, D59-D65", "0, 1, 4, 5, 25, 30, 38, 56, 57, 98, 99, 106, 107, 118, 127"},
    {"D51", "0-3, 25, 29, 30, 46, 54, 55, 98, 106-109, 118, 124"},
    {"D52", "0-5, 38, 46, 48, 56, 57, 98-101, 106-109, 124"},
    {"D53", "0-3, 25, 26, 29, 30, 46, 52-55, 98-101, 106-109, 124"},
    {"D54", "0, 1, 4-7, 25, 26, 29, 30, 38, 46, 52-55, 98-101, 106-109, 124"},
    {"D55", "0-3, 46, 98-101, 106"},
    {"D56", "0, 4, 6, 29, 46, 106, 119"},
    {"D57", "0-7, 12-15, 20-23, 25, 26, 29, 30, 38, 46, 48, 50-59"},
    {"D67", "0-5, 25, 26, 29, 30, 38, 46, 56, 98, 99, 106, 107, 119, 128"},
    {"D68", "0, 1, 4-7, 25, 26, 29, 30, 38, 46, 56, 98, 99, 106, 107, 119, 128"},
    {"D69", "0-7, 25, 26, 29, 30, 38, 46, 50, 51, 56, 57, 98, 99, 106, 107, 119, 128"},
    {"D70", "0-7, 25, 26, 29, 30, 38, 46, 48, 50-57, 98-101, 106-109"},
    {"D71", "0-7, 25, 26, 29, 30, 38, 46, 48, 50-57, 73, 74, 86, 87, 98-103, 106-109, 120, 121"},
    {"D72", "0-7, 25, 26, 29, 30, 38, 46, 48, 50-57, 86, 87, 98-101, 106-109, 120, 121"},
};

// These lists agree with the input counts in the quantity tables and should change together with
// them. The number of values from 5 to 12 equals HXR5DeviceCountSDIInputs, so D17 has eight and
// D71 has six (5-10). Values 1-4 match HXR5DeviceCountHDMIInputs in the same way, with four for
// D33, and value 0 appears just for the devices with an analog video input. "none" gives an empty
// set, the same answer as leaving the device out, but shows that it was considered.
constexpr HXR5DeviceGroupText kInputSourceGroups[] = {
    {"D1, D7, D22, D32, D51", "5"},
    {"D2, D3", "0, 1, 5"},
    {"D4", "1, 5"},
    {"D5, D6, D16, D38-D50, D58-D66", "5, 6"},
    {"D8, D11, D15, D18-D21, D24, D25, D29, D30, D34-D37, D52-D55, D70, D72, D74, D75", "5-8"},
    {"D9", "0, 5"},
    {"D10, D14, D67-D69", "1, 5, 6"},
    {"D12, D23, D26, D31, D56", "none"},
    {"D13, D28, D57", "1, 5-8"},
    {"D17, D73", "5-12"},
    {"D27", "1"},
    {"D33", "1-4"},
    {"D71", "5-10"},
};

// Only devices with a nonzero HXR5DeviceCountUpDownConverters are listed; a device left out
// supports no mode at all.
constexpr HXR5DeviceGroupText kConversionModeGroups[] = {
    {"D2, D3, D10", "0-26"},
    {"D4, D9", "0-3, 12"},
    {"D6, D14, D16", "0-29"},
};

// The template argument is the number of values a set can hold, so it must exceed the highest
// value listed: 32 here, because D19 reaches 31. Parse is consteval, so a device in two groups is
// a build error.
constexpr auto kPixelFormats = HXR5DeviceValueSets<32>::Parse(kPixelFormatGroups);
// The highest format listed is 409, so 410-414 fit the set but no device has them.
constexpr auto kVideoFormats = HXR5DeviceValueSets<415>::Parse(kVideoFormatGroups);
constexpr auto kWidgets = HXR5DeviceValueSets<129>::Parse(kWidgetGroups);
constexpr auto kInputSources = HXR5DeviceValueSets<13>::Parse(kInputSourceGroups);
constexpr auto kConversionModes = HXR5DeviceValueSets<30>::Parse(kConversionModeGroups);

// The connector a timecode index belongs to.
enum class TCConnector { None, SDI, LTC };

// Describes what a device must have for one timecode index to be usable. With connector None the
// number is not looked at.
struct TCSource {
    TCConnector connector;
    uint32_t number;  // 1-based connector number
    bool secondVITC;  // needs feature 77
};

// By HXR5TCIndex value 0..26.
constexpr TCSource kTCSources[] = {
    {TCConnector::None, 0, false},  // default
    {TCConnector::SDI, 1, false},  {TCConnector::SDI, 2, false}, {TCConnector::SDI, 3, false},
    {TCConnector::SDI, 4, false},                                 // VITC 1..4
    {TCConnector::SDI, 1, false},  {TCConnector::SDI, 2, false},  // embedded LTC 1, 2
    {TCConnector::LTC, 1, false},  {TCConnector::LTC, 2, false},  // analog LTC 1, 2
    {TCConnector::SDI, 5, false},  {TCConnector::SDI, 6, false}, {TCConnector::SDI, 7, false},
    {TCConnector::SDI, 8, false},  // VITC 5..8
    {TCConnector::SDI, 3, false},  {TCConnector::SDI, 4, false}, {TCConnector::SDI, 5, false},
    {TCConnector::SDI, 6, false},  {TCConnector::SDI, 7, false}, {TCConnector::SDI, 8, false},  // embedded LTC 3..8
    {TCConnector::SDI, 1, true},   {TCConnector::SDI, 2, true},  {TCConnector::SDI, 3, true},
    {TCConnector::SDI, 4, true},   {TCConnector::SDI, 5, true},  {TCConnector::SDI, 6, true},
    {TCConnector::SDI, 7, true},   {TCConnector::SDI, 8, true},  // second VITC 1..8
};
// Ties the row count to the enumeration: 27 rows for values 0 to 26. A new index without a row
// stops the build, but the order is not checked, so each row must stay at the position of its
// enumeration value.
static_assert(std::size(kTCSources) == HXR5_TCINDEX_INVALID);

// The caller passes the counts, so one function serves both inputs and outputs. A connector is
// present when the count reaches its 1-based number. D71 has six SDI inputs, so index 10 (SDI 6)
// is supported as input and index 11 (SDI 7) is not.
bool SupportsTCIndex(HXR5DeviceID deviceID, HXR5TCIndex index, uint32_t sdiCount, uint32_t ltcCount) {
    // Must come before the array access; it also turns away HXR5_TCINDEX_INVALID, which equals the
    // row count.
    if (index >= std::size(kTCSources))
        return false;
    const TCSource& source = kTCSources[index];
    // Indexes 1 and 19 both need SDI connector 1, but 19 also needs this feature. Passing the
    // check is not enough: the connector count is still tested below.
    if (source.secondVITC && !HXR5DeviceFeatureAudioDelay(deviceID))
        return false;
    switch (source.connector) {
    // Index 0 needs no connector, so it is supported even for an unknown device, whose counts are
    // both 0.
    case TCConnector::None: return true;
    case TCConnector::SDI: return sdiCount >= source.number;
    case TCConnector::LTC: return ltcCount >= source.number;
    }
    // Reached only if connector holds none of the three enumerators; the function still has to
    // return something then.
    return false;
}

}  // namespace

// Like the four functions after it, this returns false for an unknown device and for a value
// beyond the set, so callers need not check either first.
bool HXR5DeviceSupportsFrameBufferFormat(HXR5DeviceID deviceID, HXR5FrameBufferFormat format) {
    return kPixelFormats.Contains(deviceID, format);
}

bool HXR5DeviceSupportsVideoFormat(HXR5DeviceID deviceID, HXR5VideoFormat format) {
    return kVideoFormats.Contains(deviceID, format);
}

bool HXR5DeviceSupportsWidget(HXR5DeviceID deviceID, HXR5WidgetID widget) {
    return kWidgets.Contains(deviceID, widget);
}

bool HXR5DeviceSupportsInputSource(HXR5DeviceID deviceID, HXR5InputSource source) {
    return kInputSources.Contains(deviceID, source);
}

// D9 lists "0-3, 12", so mode 12 is supported there while mode 4 is not.
bool HXR5DeviceSupportsConversionMode(HXR5DeviceID deviceID, HXR5ConversionMode mode) {
    return kConversionModes.Contains(deviceID, mode);
}

// The counts come from the quantity tables, so a change there changes these answers too. D14 has
// one LTC input: index 7 (LTC 1) is supported and index 8 (LTC 2) is not.
bool HXR5DeviceSupportsInputTCIndex(HXR5DeviceID deviceID, HXR5TCIndex index) {
    return SupportsTCIndex(deviceID, index, HXR5DeviceCountSDIInputs(deviceID), HXR5DeviceCountLTCInputs(deviceID));
}

// The answer can differ from the input side for the same index. D19 has four SDI inputs but eight
// SDI outputs, so index 9 (SDI 5) is output only; it has one LTC input and no LTC output, so index
// 7 is input only.
bool HXR5DeviceSupportsOutputTCIndex(HXR5DeviceID deviceID, HXR5TCIndex index) {
    return SupportsTCIndex(deviceID, index, HXR5DeviceCountSDIOutputs(deviceID), HXR5DeviceCountLTCOutputs(deviceID));
}
