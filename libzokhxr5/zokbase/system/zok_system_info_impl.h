// ZOKSystemInfoImpl: the platform half of ZOKSystemInfo. It reads the host's
// own sources (Linux: /etc, /proc, /sys, the user database) and fills the
// value table; missing sources leave empty values, never an error.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "zok_status.h"

class ZOKSystemInfoImpl {
public:
    // sourceRoot is prepended to every system file read ("" for this host);
    // tests point it at a tree of their own.
    explicit ZOKSystemInfoImpl(int32_t memoryUnit, const std::string& sourceRoot = "");
    virtual ~ZOKSystemInfoImpl() = default;
    ZOKSystemInfoImpl(const ZOKSystemInfoImpl&) = delete;
    ZOKSystemInfoImpl& operator=(const ZOKSystemInfoImpl&) = delete;

    // ZOK_STATUS_SUCCESS when at least one section bit was given.
    virtual ZOKStatus Rescan(int32_t sections);

    std::map<int32_t, std::string> labels;
    std::map<int32_t, std::string> values;
    int32_t memoryUnit;

    // Composition rules of the values, shared by every platform.
    // "<manufacturer> <product> (<family>)", each separator only after a non-empty text.
    static std::string JoinSystemModel(const std::string& manufacturer, const std::string& product,
                                       const std::string& family);
    static std::string JoinBios(const std::string& vendor, const std::string& version, const std::string& date);
    // bytes / unit divisor, truncated, a blank and the unit's name ("16384 MB").
    static std::string MemoryText(uint64_t bytes, int32_t memoryUnit);

private:
    std::string root_;
};
