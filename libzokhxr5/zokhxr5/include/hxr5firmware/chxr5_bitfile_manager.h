// CHXR5BitfileManager: a catalogue of BIT files, added one by one or from a
// folder, with the design name, UserID values, role and device of each, and
// the configuration data of the file that matches a request, read from disk
// once per entry and kept. It takes no lock: callers of the process-wide
// instance keep to one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hxr5_buffer.h"
#include "hxr5_device_id.h"

// One catalogued bitstream file.
struct HXR5BitfileCatalogEntry {
    std::string path;         // as it was passed to AddFile
    std::string designName;   // the name proper, without parameters
    uint32_t designID;        // 1 to 254
    uint32_t designVersion;   // 0 to 254
    uint32_t bitfileID;       // 0 to 254
    uint32_t bitfileVersion;  // 0 to 254
    uint32_t flags;           // exactly one role: kFlagTandem, kFlagPartial or kFlagClear
    HXR5DeviceID deviceID;    // never 0

    static constexpr uint32_t kFlagTandem = 1;
    static constexpr uint32_t kFlagPartial = 2;
    static constexpr uint32_t kFlagClear = 4;
};

class CHXR5BitfileManager {
public:
    // The bitfile version that asks for the newest catalogued one.
    static constexpr uint32_t kAnyVersion = 255;

    CHXR5BitfileManager();
    virtual ~CHXR5BitfileManager();
    CHXR5BitfileManager(const CHXR5BitfileManager&) = delete;
    CHXR5BitfileManager& operator=(const CHXR5BitfileManager&) = delete;

    // The process-wide manager, built on first use and kept to the end.
    static CHXR5BitfileManager& Instance();

    // Catalogues one BIT file; false (with a debug report) when it is missing,
    // does not open, or its UserID values, role or device do not qualify.
    virtual bool AddFile(const std::string& path);
    // Catalogues every "*.bit" file of a folder in its listing order, skipping
    // those AddFile refuses; false when the folder is missing or lists none.
    virtual bool AddDirectory(const std::string& directory);
    // Forgets every entry and cached bitstream.
    virtual void Clear();
    virtual size_t BitfileCount() const;
    virtual const std::vector<HXR5BitfileCatalogEntry>& GetCatalogue() const;
    // Copies into output the configuration data of the first entry with these
    // IDs, bitfile version (kAnyVersion: the newest) and a role in flagMask.
    virtual bool GetBitStream(HXR5Buffer& output, uint32_t designID, uint32_t designVersion, uint32_t bitfileID,
                              uint32_t bitfileVersion, uint32_t flagMask);

    // Makes sure the cache holds entry index's configuration data.
    bool ReadBitstream(size_t index);

private:
    std::vector<HXR5BitfileCatalogEntry> fCatalogue;  // in the order of adding
    std::vector<HXR5Buffer> fBitstreams;              // element i: data of entry i once read; may be shorter
};
