// HXR5DeviceSpecParser: turns one device specification (a local card by serial
// number, model name, device ID or index, optionally behind "hxr5local://", or
// a plug-in URL scheme://host[:port][/path][?query], or a bare IPv4 address
// with an optional port) into a dictionary of results, the query's parameters,
// an ordered list of error texts and the position where parsing stopped. It
// parses once, in its constructor, never throws, and is then only read. One
// thread at a time per object; objects share no state.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "hxr5_dictionary.h"

class HXR5DeviceSpecParser {
public:
    // Result keys.
    static constexpr const char* kScheme = "scheme";
    static constexpr const char* kDeviceSerial = "deviceserial";
    static constexpr const char* kDeviceModel = "devicemodel";
    static constexpr const char* kDeviceID = "deviceid";
    static constexpr const char* kDeviceIndex = "deviceindex";
    static constexpr const char* kHost = "host";
    static constexpr const char* kPort = "port";
    static constexpr const char* kResourcePath = "resourcePath";
    static constexpr const char* kQuery = "query";
    // The scheme of every local form and of a bare IPv4 address.
    static constexpr const char* kLocalScheme = "hxr5local";
    static constexpr const char* kAddressScheme = "hxr5nubrpclib";

    // An empty specification gives no results and no errors.
    explicit HXR5DeviceSpecParser(const std::string& specification);

    const std::string& Specification() const { return mSpecification; }
    bool HasErrors() const { return !mErrors.empty(); }
    const std::vector<std::string>& Errors() const { return mErrors; }
    const HXR5Dictionary& ResultDictionary() const { return mResults; }
    // The query's parameters as written (no decoding, no case change).
    const HXR5Dictionary& QueryParams() const { return mQueryParams; }
    HXR5Dictionary Results() const { return mResults; }
    // Character index where parsing stopped; errors point here.
    uint64_t Position() const { return mPosition; }

    // The scheme result is "hxr5local" or "hxr5".
    bool IsLocalDevice() const;
    bool HasSchemeEntry() const { return mResults.hasKey(kScheme); }
    // The device ID result as a number; 0 when absent.
    uint32_t DeviceIDValue() const;
    // The index result; 0 when absent. An index above 65535 is a parse error
    // and reads as 65535 here, never as a smaller card number.
    uint16_t DeviceIndexValue() const;
    std::string DeviceModelValue() const { return mResults.valueForKey(kDeviceModel); }

    // One line: "local device serial '...'", "device 'nub' host '...' port 80" and
    // so on; detailed adds a line break and the results as a table.
    std::ostream& Print(std::ostream& out, bool detailed = false) const;
    std::string InfoString() const;
    // "0 errors", or the count, the specification, a caret under the position
    // and the error texts, one a line.
    std::ostream& PrintErrors(std::ostream& out) const;

    // Adds the parameters of params' "query" entry ("?k=v&flag...") to out:
    // keys lower-cased, values URL-decoded, later keys replacing earlier ones;
    // out is not cleared first. Always true.
    static bool ParseQueryParams(const HXR5Dictionary& params, HXR5Dictionary& out);

private:
    void Parse();
    void TakeSerialNumber(const std::string& serial, size_t start, size_t end);
    void TakeIndex(const std::string& digits, size_t start, size_t end);
    void ParseURL(const std::string& scheme, size_t schemeEnd);
    void AddError(const std::string& text) { mErrors.push_back(text); }

    std::string mSpecification;
    std::vector<std::string> mErrors;
    HXR5Dictionary mResults;
    HXR5Dictionary mQueryParams;
    uint64_t mPosition = 0;
};
