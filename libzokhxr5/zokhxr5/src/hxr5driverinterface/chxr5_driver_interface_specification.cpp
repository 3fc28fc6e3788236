// CHXR5DriverInterface: opening by a device specification, and the virtual
// devices that an index without a physical card may name.
#include "chxr5_driver_interface.h"
#include "hxr5_device_directory.h"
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
    // The directory (the device scanner) finds the device and opens this
    // object on it; an index opens directly.
    const HXR5Dictionary& results = parser.ResultDictionary();
    HXR5DeviceDirectory* directory = HXR5DeviceDirectory::Get();
    if (results.hasKey(HXR5DeviceSpecParser::kDeviceSerial) || results.hasKey(HXR5DeviceSpecParser::kDeviceModel) ||
        results.hasKey(HXR5DeviceSpecParser::kDeviceID)) {
        if (directory)
            directory->OpenListed(parser, *this);
    } else if (results.hasKey(HXR5DeviceSpecParser::kDeviceIndex)) {
        Open(parser.DeviceIndexValue());
    }
    if (IsOpen())
        return true;
    DI_REPORT(ZOK_DebugSeverity_Error, "CHXR5DriverInterface::Open: Failed to open " + parser.InfoString());
    return false;
}

bool CHXR5DriverInterface::OpenVirtualDevice(uint16_t index) {
    HXR5DeviceDirectory* directory = HXR5DeviceDirectory::Get();
    std::string url;
    uint32_t deviceIndex = 0;
    if (!directory || !directory->FindVirtualDevice(index, url, deviceIndex))
        return false;
    if (++tVirtualDeviceNesting > kMaxVirtualDeviceNesting) {
        --tVirtualDeviceNesting;
        DI_REPORT(ZOK_DebugSeverity_Error, "CHXR5DriverInterface::Open: Failed: 32 '.vdev' bounces -- limit exceeded");
        return false;
    }
    const bool opened = Open(url);
    --tVirtualDeviceNesting;
    if (!opened)
        return false;
    SetIndexNumber(uint16_t(deviceIndex));
    return true;
}

uint32_t CHXR5DriverInterface::VirtualDeviceNesting() { return tVirtualDeviceNesting; }
