/*
 * Keeps a catalogue of bitfiles that passed the checks in AddFile and hands out their program data
 * by ID, version and role. Adding a file reads its header only; GetBitStream picks an entry, and
 * ReadBitstream loads its data on first use. The catalogue and the cache are parallel vectors
 * sharing one index, so entries are appended and the two are cleared together. No lock is taken
 * here, so callers on several threads must take turns.
 */
#include "chxr5_bitfile_manager.h"

#include "chxr5_bitfile.h"
#include "hxr5_hex.h"
#include "zok_debug.h"
#include "zok_file.h"

namespace {

const char kSourceName[] = "hxr5bitfilemanager.cpp";

// The line number logged is the one in this helper, so the operation name is what identifies the
// source of a message.
void Report(int32_t severity, const char* operation, const std::string& text) {
    ZOKDebug::Report(ZOK_DebugUnit_Firmware, severity, kSourceName, __LINE__,
                     std::string("CHXR5BitfileManager::") + operation + ": " + text);
}

void Fail(const char* operation, const std::string& text) { Report(ZOK_DebugSeverity_Error, operation, text); }

// The role of a design text: the first of tandem, clear, partial found.
uint32_t RoleOf(const CHXR5Bitfile& bitfile) {
    if (bitfile.IsTandem())
        return HXR5BitfileCatalogEntry::kFlagTandem;
    if (bitfile.IsClear())
        return HXR5BitfileCatalogEntry::kFlagClear;
    if (bitfile.IsPartial())
        return HXR5BitfileCatalogEntry::kFlagPartial;
    // No role, as for a design text with just COMPRESS=TRUE; AddFile refuses such a file.
    return 0;
}

}  // namespace

CHXR5BitfileManager::CHXR5BitfileManager() = default;

CHXR5BitfileManager::~CHXR5BitfileManager() { Clear(); }

// Constructed on the first call, once even if threads race for it. Other managers may exist beside
// it, each with its own catalogue.
CHXR5BitfileManager& CHXR5BitfileManager::Instance() {
    static CHXR5BitfileManager manager;
    return manager;
}

// Appends an entry only after every check has passed, so a refused file leaves the catalogue as it
// was. Paths are not compared with earlier ones: adding a file twice makes two entries.
bool CHXR5BitfileManager::AddFile(const std::string& path) {
    if (!ZOKFile::PathExists(path)) {
        Fail("AddFile", "Bitfile path '" + path + "' not found");
        return false;
    }
    CHXR5Bitfile bitfile;
    if (!bitfile.Open(path)) {
        Fail("AddFile", "Bitfile '" + path + "' failed to open");
        return false;
    }
    // Filled by position, so the order must follow the fields of the struct.
    const HXR5BitfileCatalogEntry entry = {path,
                                           bitfile.GetDesignName(),
                                           bitfile.GetDesignID(),
                                           bitfile.GetDesignVersion(),
                                           bitfile.GetBitfileID(),
                                           bitfile.GetBitfileVersion(),
                                           RoleOf(bitfile),
                                           bitfile.GetDeviceID()};
    const std::string forFile = " for bitfile '" + path + "'";
    // A file without a UserID has design ID 0 and is stopped here, whatever its design name.
    if (entry.designID < 1 || entry.designID > 254) {
        Fail("AddFile", "Invalid design ID " + HXR5Hex8(entry.designID) + forFile);
        return false;
    }
    if (entry.designVersion == 255) {
        Fail("AddFile", "Invalid design version " + HXR5Hex8(entry.designVersion) + forFile);
        return false;
    }
    if (entry.bitfileID == 255) {
        Fail("AddFile", "Invalid bitfile ID " + HXR5Hex8(entry.bitfileID) + forFile);
        return false;
    }
    // In a request, kAnyVersion asks for the newest version, so no entry may carry that number as
    // its own. Version 0 is allowed.
    if (entry.bitfileVersion == 255) {
        Fail("AddFile", "Invalid bitfile version " + HXR5Hex8(entry.bitfileVersion) + forFile);
        return false;
    }
    if (entry.flags == 0) {
        Fail("AddFile", "No flags set" + forFile);
        return false;
    }
    if (entry.deviceID == 0) {
        Fail("AddFile", "Device ID is zero" + forFile);
        return false;
    }
    fCatalogue.push_back(entry);
    Report(ZOK_DebugSeverity_Notice, "AddFile", "Bitfile '" + path + "' successfully added to bitfile manager");
    return true;
}

// Refused files are logged by AddFile and skipped; the result is true even if none was added. The
// order in which the paths arrive becomes the catalogue order, which decides between entries of
// equal version.
bool CHXR5BitfileManager::AddDirectory(const std::string& directory) {
    if (ZOKFile::FileExists(directory) != ZOK_STATUS_SUCCESS) {
        Fail("AddDirectory", "Bitfile directory '" + directory + "' not found");
        return false;
    }
    std::vector<std::string> paths;
    if (ZOKFile::ReadDirectory(directory, "*.bit", paths) != ZOK_STATUS_SUCCESS) {
        Fail("AddDirectory", "ReadDirectory '" + directory + "' failed");
        return false;
    }
    size_t added = 0;
    for (const std::string& path : paths)
        added += AddFile(path) ? 1 : 0;
    Report(ZOK_DebugSeverity_Notice, "AddDirectory",
           std::to_string(added) + " bitfile(s) added from directory '" + directory + "'");
    return true;
}

// Both vectors must go together: a cached bitstream left behind would be served for whichever file
// is next added at its index.
void CHXR5BitfileManager::Clear() {
    if (!fCatalogue.empty() || !fBitstreams.empty())
        Report(ZOK_DebugSeverity_Notice, "Clear",
               std::to_string(fCatalogue.size()) + " bitfile(s), " + std::to_string(fBitstreams.size()) +
                   " cached bitstream(s) cleared");
    fBitstreams.clear();
    fCatalogue.clear();
}

size_t CHXR5BitfileManager::BitfileCount() const { return fCatalogue.size(); }

// The reference follows the live catalogue; references to its elements may dangle after the next
// AddFile or Clear.
const std::vector<HXR5BitfileCatalogEntry>& CHXR5BitfileManager::GetCatalogue() const { return fCatalogue; }

// The IDs and the design version must match exactly, while one shared bit between the entry's
// flags and flagMask is enough, so a mask of 0 finds nothing. On failure the output is left
// untouched.
bool CHXR5BitfileManager::GetBitStream(HXR5Buffer& output, uint32_t designID, uint32_t designVersion,
                                       uint32_t bitfileID, uint32_t bitfileVersion, uint32_t flagMask) {
    // The catalogue size stands for "none" in both indices.
    size_t selected = fCatalogue.size();
    size_t newest = fCatalogue.size();
    for (size_t i = 0; i < fCatalogue.size(); ++i) {
        const HXR5BitfileCatalogEntry& entry = fCatalogue[i];
        if (entry.designID != designID || entry.designVersion != designVersion || entry.bitfileID != bitfileID ||
            (entry.flags & flagMask) == 0)
            continue;
        if (entry.bitfileVersion == bitfileVersion) {
            selected = i;
            break;
        }
        // The strict comparison keeps the earliest of equal versions: with 3, 7 and 7 in the
        // catalogue, the first 7 is the newest.
        if (newest == fCatalogue.size() || entry.bitfileVersion > fCatalogue[newest].bitfileVersion)
            newest = i;
    }
    if (selected == fCatalogue.size() && bitfileVersion == kAnyVersion)
        selected = newest;
    const std::string notFound = "No bitstream found for designID=" + HXR5Hex8(designID) +
                                 " designVers=" + HXR5Hex8(designVersion) + " bitfileID=" + HXR5Hex8(bitfileID) +
                                 " bitfileVers=" + HXR5Hex8(bitfileVersion);
    // An entry whose file can't be read is also reported as not found, after ReadBitstream has
    // logged the cause.
    if (selected == fCatalogue.size() || !ReadBitstream(selected)) {
        Fail("GetBitStream", notFound);
        return false;
    }
    output = fBitstreams[selected];
    return true;
}

bool CHXR5BitfileManager::ReadBitstream(size_t index) {
    if (index >= fCatalogue.size()) {
        Fail("ReadBitstream", "Index " + std::to_string(index) + " is not below the " +
                                  std::to_string(fCatalogue.size()) + " catalogued bitfile(s)");
        return false;
    }
    // A slot may exist without data, because growing the cache for a higher index creates empty
    // ones below it.
    if (index < fBitstreams.size() && fBitstreams[index].IsProvided())
        return true;
    const std::string& path = fCatalogue[index].path;
    CHXR5Bitfile bitfile;
    if (!bitfile.Open(path)) {
        Fail("ReadBitstream", "Bitfile '" + path + "' failed to open");
        return false;
    }
    HXR5Buffer data;
    const uint32_t bytes = bitfile.GetProgramByteStream(data);
    if (bytes == 0) {
        Fail("ReadBitstream", "GetProgramByteStream failed for bitfile '" + path + "'");
        return false;
    }
    // Room for the whole catalogue at once: a buffer is copied when the vector moves.
    fBitstreams.reserve(fCatalogue.size());
    // Grows and never shrinks: resizing for index 0 while index 2 is cached would throw that one
    // away.
    if (fBitstreams.size() < index + 1)
        fBitstreams.resize(index + 1);
    fBitstreams[index] = data;
    Report(ZOK_DebugSeverity_Debug, "ReadBitstream",
           "Cached " + std::to_string(bytes) + "-byte bitstream for '" + path + "' at index " + std::to_string(index));
    return true;
}
