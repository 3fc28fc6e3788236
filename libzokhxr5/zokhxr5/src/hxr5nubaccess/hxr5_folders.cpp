/*
 * Reads folder paths from the system information and, unless told otherwise, drops one trailing
 * separator of either the slash or the backslash kind.
 */
#include "hxr5_folders.h"

std::string HXR5FolderFromSystemInfo(const ZOKSystemInfo& info, int32_t key, bool keepTrailingSeparator) {
    std::string folder;
    // A failed lookup gives an empty path, whatever it may have left in the string.
    if (info.GetValue(key, folder) < 0)
        folder.clear();
    // The emptiness test must precede back(), which is undefined on an empty string.
    if (!keepTrailingSeparator && !folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

std::string HXR5GetPluginsFolder(bool keepTrailingSeparator) {
    const ZOKSystemInfo info(ZOK_SystemInfo_MB, ZOK_SystemInfo_Folders);
    return HXR5FolderFromSystemInfo(info, ZOK_SystemInfo_PluginsPath, keepTrailingSeparator);
}

std::string HXR5GetVDevFolder(bool keepTrailingSeparator) {
    const ZOKSystemInfo info(ZOK_SystemInfo_MB, ZOK_SystemInfo_Folders);
    return HXR5FolderFromSystemInfo(info, ZOK_SystemInfo_VirtualDevicesPath, keepTrailingSeparator);
}
