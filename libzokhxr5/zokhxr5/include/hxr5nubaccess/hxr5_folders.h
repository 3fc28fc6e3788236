// The folders in which the device library looks for plug-ins and for
// virtual-device files, as the system information names them. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "zok_system_info.h"

std::string HXR5GetPluginsFolder(bool keepTrailingSeparator);
std::string HXR5GetVDevFolder(bool keepTrailingSeparator);

// The value of a folder key of `info`; without keepTrailingSeparator one
// trailing "/" or "\" is removed. Empty when the key has no value.
std::string HXR5FolderFromSystemInfo(const ZOKSystemInfo& info, int32_t key, bool keepTrailingSeparator);
