// CHXR5DriverInterface: opening by a device specification, and the virtual
// devices that an index without a physical card may name.
#include "chxr5_card.h"
#include "chxr5_device_scanner.h"
#include "chxr5_driver_interface.h"
#include "hxr5_device_spec_parser.h"
#include "hxr5_secret_keys.h"
#include "zok_debug.h"

#define DI_REPORT(severity, text) Report((severity), __FILE__, __LINE__, (text))

namespace {

// How many virtual-device opens this thread has in progress, one inside
// another (a virtual device's URL may name a further virtual device).
thread_local uint32_t tVirtualDeviceNesting = 0;
constexpr uint32_t kMaxVirtualDeviceNesting = 32;

}  // namespace

bool CHXR5DriverInterface::Open(const std::string& specification) {
    Close();
    const HXR5DeviceSpecParser parser(specification);
    if (parser.HasErrors()) {
        DI_REPORT(ZOK_DebugSeverity_Error, "CHXR5DriverInterface::Open: Bad device specification '" +
                                               HXR5HideSecretsInQuery(specification) + "': " + parser.Errors().front());
        return false;
    }
    if (!parser.IsLocalDevice()) {
        if (!OpenRemote(parser))
            return false;
        FinishOpen();
        return true;
    }
    // The scanner finds the card (its lock held until the scratch card is
    // open), then this object opens the same index.
    CHXR5Card scratch;
    const HXR5Dictionary& results = parser.ResultDictionary();
    bool found = false;
    if (results.hasKey(HXR5DeviceSpecParser::kDeviceSerial))
        found =
            CHXR5DeviceScanner::FindDeviceBySerial(results.valueForKey(HXR5DeviceSpecParser::kDeviceSerial), scratch);
    else if (results.hasKey(HXR5DeviceSpecParser::kDeviceModel))
        found = CHXR5DeviceScanner::FindDeviceByName(results.valueForKey(HXR5DeviceSpecParser::kDeviceModel), scratch);
    else if (results.hasKey(HXR5DeviceSpecParser::kDeviceID))
        found = CHXR5DeviceScanner::FindDeviceByID(HXR5DeviceID(parser.DeviceIDValue()), scratch);
    else if (results.hasKey(HXR5DeviceSpecParser::kDeviceIndex))
        Open(parser.DeviceIndexValue());
    if (found)
        Open(scratch.GetIndexNumber());
    if (IsOpen())
        return true;
    DI_REPORT(ZOK_DebugSeverity_Error, "CHXR5DriverInterface::Open: Failed to open " + parser.InfoString());
    return false;
}

bool CHXR5DriverInterface::OpenVirtualDevice(uint16_t index) {
    HXR5DeviceInfo record;
    if (!CHXR5DeviceScanner::GetDeviceInfoAtIndex(index, record, false) || !record.isVirtual)
        return false;
    if (++tVirtualDeviceNesting > kMaxVirtualDeviceNesting) {
        --tVirtualDeviceNesting;
        DI_REPORT(ZOK_DebugSeverity_Error, "CHXR5DriverInterface::Open: Failed: 32 '.vdev' bounces -- limit exceeded");
        return false;
    }
    const bool opened = Open(record.url);
    --tVirtualDeviceNesting;
    if (!opened)
        return false;
    SetIndexNumber(uint16_t(record.deviceIndex));
    return true;
}

uint32_t CHXR5DriverInterface::VirtualDeviceNesting() { return tVirtualDeviceNesting; }
