// The device scanner as the process's device directory: a driver interface
// opened by a local device specification, or on an index that only a virtual
// device fills, looks the device up in the scanner's list.
#include "chxr5_card.h"
#include "chxr5_device_scanner.h"
#include "hxr5_device_directory.h"
#include "hxr5_device_spec_parser.h"

namespace {

class ScannerDirectory : public HXR5DeviceDirectory {
public:
    bool OpenListed(const HXR5DeviceSpecParser& parser, CHXR5DriverInterface& device) override {
        // The scanner opens a scratch card on the match through the device's
        // own port (its lock held until that card is open); the device opens
        // the same index while the scratch card is still open.
        const auto* transport = dynamic_cast<const CHXR5WinDriverInterface*>(&device);
        CHXR5Card scratch(transport ? transport->GetDevicePort() : nullptr);
        const HXR5Dictionary& results = parser.ResultDictionary();
        bool found = false;
        if (results.hasKey(HXR5DeviceSpecParser::kDeviceSerial))
            found = CHXR5DeviceScanner::FindDeviceBySerial(results.valueForKey(HXR5DeviceSpecParser::kDeviceSerial),
                                                           scratch);
        else if (results.hasKey(HXR5DeviceSpecParser::kDeviceModel))
            found =
                CHXR5DeviceScanner::FindDeviceByName(results.valueForKey(HXR5DeviceSpecParser::kDeviceModel), scratch);
        else if (results.hasKey(HXR5DeviceSpecParser::kDeviceID))
            found = CHXR5DeviceScanner::FindDeviceByID(HXR5DeviceID(parser.DeviceIDValue()), scratch);
        return found && device.Open(scratch.GetIndexNumber());
    }

    bool FindVirtualDevice(uint32_t index, std::string& url, uint32_t& deviceIndex) override {
        HXR5DeviceInfo record;
        if (!CHXR5DeviceScanner::GetDeviceInfoAtIndex(index, record, false) || !record.isVirtual)
            return false;
        url = record.url;
        deviceIndex = record.deviceIndex;
        return true;
    }
};

// Never destroyed: a directory must outlive every open, also those of static destructors.
bool InstallScannerDirectory() {
    HXR5DeviceDirectory::Install(new ScannerDirectory);
    return true;
}

const bool gInstalled = InstallScannerDirectory();

}  // namespace

// Referenced by the link of every program that uses the device library, so
// that this file, and with it the directory, is part of the program.
extern "C" const bool hxr5_device_scanner_directory_linked = gInstalled;
