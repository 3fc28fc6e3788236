// ZOKSystemInfo: questions about the host (model, firmware, name, boot time,
// operating system, processor, memory, graphics) and the folders where the
// library keeps its data, each a text value under a fixed key with a label.
// One thread at a time; callers make a short-lived object for each question.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zok_status.h"

class ZOKSystemInfoImpl;

// Keys; the numbers are part of the interface.
enum ZOKSystemInfoKey : int32_t {
    ZOK_SystemInfo_SystemModel = 0,
    ZOK_SystemInfo_SystemBios = 1,
    ZOK_SystemInfo_SystemName = 2,
    ZOK_SystemInfo_SystemBootTime = 3,
    ZOK_SystemInfo_OSProductName = 4,
    ZOK_SystemInfo_OSVersion = 5,
    ZOK_SystemInfo_OSBuild = 6,
    ZOK_SystemInfo_OSKernelVersion = 7,
    ZOK_SystemInfo_CPUType = 8,
    ZOK_SystemInfo_CPUNumCores = 9,
    ZOK_SystemInfo_MemoryTotal = 10,
    ZOK_SystemInfo_MemoryUsed = 11,
    ZOK_SystemInfo_MemoryFree = 12,
    ZOK_SystemInfo_GPUType = 13,
    ZOK_SystemInfo_UserHomePath = 14,
    ZOK_SystemInfo_UserPersistencePath = 15,
    ZOK_SystemInfo_SystemPersistencePath = 16,
    ZOK_SystemInfo_ApplicationsPath = 17,
    ZOK_SystemInfo_UtilitiesPath = 18,
    ZOK_SystemInfo_FirmwarePath = 19,
    ZOK_SystemInfo_PluginsPath = 20,
    ZOK_SystemInfo_VirtualDevicesPath = 21,
    ZOK_SystemInfo_KeyCount = 22,
};

// Section bits for the constructor and Rescan; they may be combined.
enum ZOKSystemInfoSection : int32_t {
    ZOK_SystemInfo_Processor = 0x01,
    ZOK_SystemInfo_Graphics = 0x02,
    ZOK_SystemInfo_Memory = 0x04,
    ZOK_SystemInfo_OS = 0x08,
    ZOK_SystemInfo_Folders = 0x10,
    ZOK_SystemInfo_System = 0x20,
    ZOK_SystemInfo_All = 0x3F,
};

// Memory units: 1 KB, 2 MB, 3 GB; any other value counts bytes.
enum ZOKSystemInfoMemoryUnit : int32_t {
    ZOK_SystemInfo_Bytes = 0,
    ZOK_SystemInfo_KB = 1,
    ZOK_SystemInfo_MB = 2,
    ZOK_SystemInfo_GB = 3,
};

using ZOKLabelValuePairs = std::vector<std::pair<std::string, std::string>>;

void AppendLabelValuePair(ZOKLabelValuePairs& pairs, const std::string& label, const std::string& value);

// "v18.0.0.1053 (<9 digits of the commit>)", or with detailed set
// "HXR5 SDK version 18.0.0.1053 built <UTC time> from <commit>".
std::string HXR5GetSDKVersionString(bool detailed = false);

class ZOKSystemInfo {
public:
    ZOKSystemInfo(int32_t memoryUnit = ZOK_SystemInfo_MB, int32_t sections = ZOK_SystemInfo_All);
    // Takes ownership of impl (a source other than this host's, for tests).
    ZOKSystemInfo(ZOKSystemInfoImpl* impl, int32_t sections);
    virtual ~ZOKSystemInfo();
    ZOKSystemInfo(const ZOKSystemInfo&) = delete;
    ZOKSystemInfo& operator=(const ZOKSystemInfo&) = delete;

    // Refreshes the given sections; the others keep their values.
    // ZOK_STATUS_FAIL when no section bit is given.
    virtual ZOKStatus Rescan(int32_t sections);
    virtual ZOKStatus GetValue(int32_t key, std::string& value) const;
    virtual ZOKStatus GetLabel(int32_t key, std::string& label) const;
    // Pairs of keys 0 to 21 that have a label and a value; ZOK_STATUS_FAIL
    // when the list is empty afterwards.
    virtual ZOKStatus GetLabelValuePairs(ZOKLabelValuePairs& pairs, bool clearFirst = true) const;
    // The "HOST INFO" table; a wrap width of 0 never wraps.
    virtual std::string ToString(uint64_t valueWrapWidth, uint64_t gapWidth) const;
    virtual ZOKStatus ToString(std::string& text) const;

    // Aligned label/value table; a pair with an empty value after the first is a heading.
    static std::string FormatLabelValueList(const ZOKLabelValuePairs& pairs, uint64_t valueWrapWidth,
                                            uint64_t gapWidth);

private:
    std::unique_ptr<ZOKSystemInfoImpl> impl_;
};
