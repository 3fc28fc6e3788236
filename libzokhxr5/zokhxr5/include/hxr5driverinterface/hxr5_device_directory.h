// HXR5DeviceDirectory: where a driver interface looks up the devices that a
// local device specification names (serial number, model name, device ID)
// and the virtual device that an index without a physical card stands for.
// The device scanner installs itself as the process's directory; a program
// that does not link the scanner has none, and such opens find nothing.
// Install and Get are safe from any thread; an installed directory must
// live until the process ends.
#pragma once

#include <cstdint>
#include <string>

class CHXR5DriverInterface;
class HXR5DeviceSpecParser;

class HXR5DeviceDirectory {
public:
    virtual ~HXR5DeviceDirectory();

    // Opens the device on the first listed device that the parsed local
    // specification names by serial number, model name or device ID; false
    // (the device left closed) when none matches or the open fails.
    virtual bool OpenListed(const HXR5DeviceSpecParser& parser, CHXR5DriverInterface& device) = 0;
    // The URL and device index of the virtual device listed at that index;
    // false when the index lists none.
    virtual bool FindVirtualDevice(uint32_t index, std::string& url, uint32_t& deviceIndex) = 0;

    // The process's directory; null when none is installed.
    static HXR5DeviceDirectory* Get();
    static void Install(HXR5DeviceDirectory* directory);
};
