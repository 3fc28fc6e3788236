// CHXR5VirtualDeviceFiles: the readers of the virtual-device files ("*.vdev",
// JSON) that add devices to the device scanner's list, one record of the
// software device per usable file, with the URL it is opened by. Two folders
// with two forms: the virtual-devices folder (files naming a device
// specification, "urlspec") and the "virtualdevices" folder of the user
// persistence store (files naming a plug-in). The files choose which plug-ins
// load and which hosts are contacted: a file that group or others may write
// is refused, and a process running as root reads only its own system folder,
// which must belong to root and be writable by nobody else. Static only; the
// scanner calls the readers with its lock held; the folder setting is safe
// from any thread.
#pragma once

#include <string>
#include <vector>

#include "hxr5_device_info.h"

class CHXR5VirtualDeviceFiles {
public:
    CHXR5VirtualDeviceFiles() = delete;

    // The longest file read (bytes); a longer one is refused.
    static constexpr uint64_t kMaxFileBytes = 1 << 20;
    // An urlspec file with more members is skipped.
    static constexpr size_t kMaxMembers = 32;
    // A file whose values are nested deeper is not read (as one that is not JSON).
    static constexpr int kMaxDepth = 64;

    // The folders, without a trailing separator; empty when none is known.
    // By default the system information's "ZOK Virtual Devices Path" and
    // "User Persistence Store Path" + "virtualdevices"; for a process running
    // as root "System Persistence Store Path" and the same + "virtualdevices",
    // never a user's folder.
    static std::string VDevFolder();
    static std::string CP2Folder();
    // The process's own configuration may name other folders; an empty text
    // goes back to the default.
    static void SetFolders(const std::string& vdevFolder, const std::string& cp2Folder);

    // Append one record per usable file of the folder, indexes counting on
    // from the list's size. False when the folder is empty, cannot be listed
    // or is refused, or when a file cannot be opened or is not valid JSON (the
    // files after it are not read then). A file with a bad member is reported
    // and skipped. rootOnly: the folder and its files must belong to root.
    static bool ReadVDevFolder(const std::string& folder, bool rootOnly, std::vector<HXR5DeviceInfo>& list);
    static bool ReadCP2Folder(const std::string& folder, bool rootOnly, std::vector<HXR5DeviceInfo>& list);
};
