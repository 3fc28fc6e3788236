/*
 * Turns folders of "*.vdev" JSON files into records of virtual devices, whose settings travel in
 * the record's url. Two file forms are read, one built around a 'urlspec' and one around a
 * 'plugin', each by its own reader. A reader checks and lists the folder, parses the files in name
 * order, and appends a record for each accepted file to the caller's list, numbering on from the
 * list's size. A faulty file is either skipped or ends the reading, depending on the fault. The
 * folders come from overrides kept under a lock, or else from the system, depending on whether the
 * process runs as root.
 */
#include "chxr5_virtual_device_files.h"

#include <algorithm>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "hxr5_device_spec_parser.h"
#include "hxr5_folders.h"
#include "hxr5_text_helpers.h"
#include "hxr5_vdev_file_system.h"
#include "zok_debug.h"
#include "zok_file.h"
#include "zok_string.h"
#include "zok_system_info.h"

namespace {

using Json = nlohmann::json;

// Overrides of the two folders. An optional without a value means that none is set and the folder
// is worked out anew on each call. The lock guards both members.
struct Folders {
    std::mutex lock;
    std::optional<std::string> vdev;
    std::optional<std::string> cp2;
};

// Created on first use, which the language makes thread-safe, so it can also be called while other
// static objects are still being built.
Folders& TheFolders() {
    static Folders* folders = new Folders;  // never destroyed: used until the process ends
    return *folders;
}

// Added to the system's folder only; an override is used as it was given, without this part.
constexpr const char* kCP2Subfolder = "virtualdevices";

// Reports of one reader: "CHXR5DeviceScanner::<reader>: <text>".
class Reporter {
public:
    explicit Reporter(const char* reader) : mPrefix(std::string("CHXR5DeviceScanner::") + reader + ": ") {}
    void operator()(int32_t severity, const std::string& text) const {
        // File and line are those of this call for every report, so the reader's name in the
        // prefix is what tells where a report comes from.
        ZOKDebug::Report(ZOK_DebugUnit_Plugins, severity, __FILE__, __LINE__, mPrefix + text);
    }

private:
    std::string mPrefix;
};

// The "*.vdev" paths of a folder the process may read from; false, with the
// reason reported, when there are none to read.
bool ListFiles(const Reporter& report, const std::string& folder, bool rootOnly, std::vector<std::string>& paths) {
    paths.clear();
    // No folder is known, which is not an error and goes unreported.
    if (folder.empty())
        return false;
    std::string detail;
    // The folder is checked before it is listed, so no path from a refused folder gets as far as
    // being opened.
    const HXR5VDevFileSystem::Refusal refusal = HXR5VDevFileSystem::CheckFolder(folder, rootOnly, detail);
    if (refusal == HXR5VDevFileSystem::Refusal::CannotRead)
        return false;  // no folder: nothing declared
    if (refusal != HXR5VDevFileSystem::Refusal::None) {
        report(ZOK_DebugSeverity_Error, "Folder '" + folder +
                                            "' refused: " + HXR5VDevFileSystem::RefusalText(refusal, 0) +
                                            (rootOnly ? " (a process running as root reads root's files only)" : ""));
        return false;
    }
    if (ZOKFile::ReadDirectory(folder, "*.vdev", paths) != ZOK_STATUS_SUCCESS)
        return false;
    // In name order, so that a device keeps its index from one scan to the next.
    std::sort(paths.begin(), paths.end());
    return true;
}

// Skip leaves out one file and goes on with the next. Stop ends the whole reader with false, while
// records appended from earlier files stay in the list.
enum class FileOutcome { Parsed, Skip, Stop };

// Reads and parses one file; Stop when it cannot be opened or is not JSON,
// Skip when it is refused.
FileOutcome ParseFile(const Reporter& report, const std::string& path, bool rootOnly, Json& document) {
    std::string text, detail;
    const HXR5VDevFileSystem::Refusal refusal =
        HXR5VDevFileSystem::ReadFile(path, rootOnly, CHXR5VirtualDeviceFiles::kMaxFileBytes, text, detail);
    // A file that was listed but cannot be opened ends the reading, unlike the refusals below,
    // which cost only the file itself.
    if (refusal == HXR5VDevFileSystem::Refusal::CannotRead) {
        report(ZOK_DebugSeverity_Error, "Unable to open '" + path + "'");
        return FileOutcome::Stop;
    }
    if (refusal != HXR5VDevFileSystem::Refusal::None) {
        report(ZOK_DebugSeverity_Error,
               "File '" + path +
                   "' refused: " + HXR5VDevFileSystem::RefusalText(refusal, CHXR5VirtualDeviceFiles::kMaxFileBytes));
        return FileOutcome::Skip;
    }
    // Values nested deeper than any file needs are refused while parsing:
    // printing such a value again would recurse once per level.
    struct TooDeep {};
    try {
        // The parser runs this at its parse events with the current depth. Throwing ends the parse
        // at once, while returning true keeps the value. A depth of exactly kMaxDepth is still
        // accepted.
        document = Json::parse(text, [](int depth, Json::parse_event_t, Json&) {
            if (depth > CHXR5VirtualDeviceFiles::kMaxDepth)
                throw TooDeep();
            return true;
        });
    } catch (const TooDeep&) {
        report(ZOK_DebugSeverity_Error, "Invalid JSON in '" + path + "': values nested deeper than " +
                                            std::to_string(CHXR5VirtualDeviceFiles::kMaxDepth) + " levels");
        return FileOutcome::Stop;
    } catch (const Json::parse_error& e) {
        // Only a parse_error carries the byte position. It derives from Json::exception, so its
        // handler must stand before the general one.
        report(ZOK_DebugSeverity_Error, "Invalid JSON at byte " + std::to_string(e.byte) + " in '" + path +
                                            "': " + e.what() + ", exceptionID " + std::to_string(e.id));
        return FileOutcome::Stop;
    } catch (const Json::exception& e) {
        // A number too large for any type the library holds.
        report(ZOK_DebugSeverity_Error,
               "Invalid JSON in '" + path + "': " + e.what() + ", exceptionID " + std::to_string(e.id));
        return FileOutcome::Stop;
    }
    // A document that is just null counts as an object without members.
    if (document.is_null())
        document = Json::object();
    // Because of that replacement, a file holding just null is later reported as lacking its
    // required parameter and not as "not a JSON object".
    return FileOutcome::Parsed;
}

// A null member counts as absent, so "name": null behaves as if the key were not there. The order
// matters: at() throws for a key that is missing.
bool Present(const Json& object, const char* key) { return object.contains(key) && !object.at(key).is_null(); }

// The member's text: true when it is absent, null or a string; false (a
// member of the wrong type) otherwise.
bool TextMember(const Json& object, const char* key, std::string& text) {
    // Cleared first, so the caller gets an empty text and not an old one when the member is absent
    // or has the wrong type.
    text.clear();
    if (!Present(object, key))
        return true;
    // Checked beforehand because get throws for a value that is not a string.
    if (!object.at(key).is_string())
        return false;
    text = object.at(key).get<std::string>();
    return true;
}

std::string ExpectedText(const char* key) { return std::string("invalid '") + key + "' value -- expected a string"; }

// Takes off one separator at most: "/a/b/" becomes "/a/b". Cutting the folder off a path in
// MakeVDevRecord counts on a folder without one.
std::string WithoutSeparator(std::string folder) {
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

// The folder named by the system information key, then the sub-folder when given.
std::string FolderOf(int32_t key, const char* subfolder) {
    const ZOKSystemInfo info(ZOK_SystemInfo_MB, ZOK_SystemInfo_Folders);
    std::string folder = HXR5FolderFromSystemInfo(info, key, true);
    // An unknown folder must stay empty. With the sub-folder added, it would become
    // "/virtualdevices", a real path at the root of the file system.
    if (folder.empty() || !subfolder)
        return WithoutSeparator(folder);
    // Makes sure of one separator in between: "/p" and "/p/" both give "/p/virtualdevices".
    if (folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder + subfolder;
}

// The fields common to both file forms. isVirtual is what the device directory checks before it
// hands out a record's url.
HXR5DeviceInfo SoftwareRecord(size_t index) {
    HXR5DeviceInfo record;
    record.deviceID = DEVICE_ID_SOFTWARE;
    record.deviceIndex = uint32_t(index);
    record.isVirtual = true;
    return record;
}

// The record of one urlspec file; false (reported) when the file is skipped.
bool MakeVDevRecord(const Reporter& report, const std::string& folder, const std::string& path, const Json& document,
                    size_t index, HXR5DeviceInfo& record) {
    const std::string file = "File '" + path + "': ";
    // Done before the unknown keys are collected, which keeps that warning short. Arrays are
    // counted too, so a long one is reported here and a short one as not being an object.
    if ((document.is_object() || document.is_array()) && document.size() > CHXR5VirtualDeviceFiles::kMaxMembers) {
        report(ZOK_DebugSeverity_Error, file + "more than 32 keys");
        return false;
    }
    if (!document.is_object()) {
        report(ZOK_DebugSeverity_Error, file + "not a JSON object");
        return false;
    }
    std::vector<std::string> unknown;
    // Unknown keys only lead to a warning; the file is still used.
    for (const auto& member : document.items())
        if (member.key() != "name" && member.key() != "disabled" && member.key() != "urlspec")
            unknown.push_back(member.key());
    if (!unknown.empty())
        report(ZOK_DebugSeverity_Warning, file + "ignored " + std::to_string(unknown.size()) + " unknown key(s): '" +
                                              ZOKString::Join(unknown, "', '") + "'");
    if (!Present(document, "urlspec")) {
        report(ZOK_DebugSeverity_Error, file + "missing required 'urlspec' parameter");
        return false;
    }
    std::string urlspec, name;
    if (!TextMember(document, "urlspec", urlspec)) {
        report(ZOK_DebugSeverity_Error, file + ExpectedText("urlspec"));
        return false;
    }
    // Comes after the 'urlspec' checks, so a disabled file without a valid 'urlspec' is reported
    // as an error. An absent or null 'disabled' means enabled.
    if (Present(document, "disabled")) {
        const Json& disabled = document.at("disabled");
        // Only a JSON boolean will do; the string "true" is refused and not read as a yes.
        if (!disabled.is_boolean()) {
            report(ZOK_DebugSeverity_Error,
                   file + "invalid 'disabled' value -- expected boolean 'true' or 'false' value");
            return false;
        }
        if (disabled.get<bool>()) {
            report(ZOK_DebugSeverity_Notice, file + "explicitly 'disabled'");
            return false;
        }
    }
    if (!TextMember(document, "name", name)) {
        report(ZOK_DebugSeverity_Error, file + ExpectedText("name"));
        return false;
    }

    // Written only after all checks have passed, so a skipped file leaves the caller's record
    // untouched.
    record = SoftwareRecord(index);
    // Decides how the added parameters are joined on: with "&" behind a query such as "?a=1", with
    // "?" when there is none.
    const bool hasQuery = !HXR5DeviceSpecParser(urlspec).QueryParams().empty();
    std::string fileName = path;
    const size_t at = fileName.find(folder);
    // Removes the folder and the separator behind it: for "/v" and "/v/a.vdev" three characters go
    // and "a.vdev" remains.
    if (at != std::string::npos)
        fileName.erase(at, folder.size() + 1);
    // The paths were listed by "*.vdev", so the five characters are there to remove: "a.vdev"
    // gives "a".
    const std::string baseName = fileName.substr(0, fileName.size() - 5);  // without ".vdev"
    record.virtualName = name.empty() ? baseName : name;
    // The 'urlspec' goes in as written. The added values are encoded, so that a "&" in a name does
    // not begin another parameter.
    record.url = urlspec + (hasQuery ? "&" : "?") + "vdevfpath=" + UrlEncode(folder) +
                 "&vdevfname=" + UrlEncode(fileName) + "&vdevname=" + UrlEncode(record.virtualName) +
                 "&vdevindex=" + std::to_string(index);
    // Without a 'name', a file called just ".vdev" has an empty base name, and its record then
    // gets no display name.
    if (!record.virtualName.empty())
        record.displayName = record.virtualName + " - " + std::to_string(index);
    return true;
}

// The record of one plug-in file; false (reported) when the file is skipped.
bool MakeCP2Record(const Reporter& report, const std::string& path, const Json& document, size_t index,
                   HXR5DeviceInfo& record) {
    const std::string file = "File: '" + path + "' ";
    if (!document.is_object()) {
        report(ZOK_DebugSeverity_Error, file + "not a JSON object");
        return false;
    }
    if (!Present(document, "plugin")) {
        report(ZOK_DebugSeverity_Error, file + "missing required 'plugin' parameter");
        return false;
    }
    std::string plugin, name, host;
    // Pairs each key with the variable that receives its text, so one loop checks all three and
    // the first wrong type skips the file.
    const std::pair<const char*, std::string*> texts[] = {{"plugin", &plugin}, {"name", &name}, {"host", &host}};
    for (const auto& [key, text] : texts)
        if (!TextMember(document, key, *text)) {
            report(ZOK_DebugSeverity_Error, file + ExpectedText(key));
            return false;
        }
    if (Present(document, "urlspec"))
        report(ZOK_DebugSeverity_Warning, file + "'urlspec' parameter ignored");

    record = SoftwareRecord(index);
    // Without a 'name' both names stay empty; the file name does not stand in for it as it does
    // for urlspec files.
    if (Present(document, "name")) {
        record.displayName = name + " - " + std::to_string(index);
        record.virtualName = name;
    }
    record.url = plugin + "://" + (host.empty() ? std::string("localhost") : host) + "/";
    std::vector<std::string> params;
    // Members other than these three are passed on as url parameters. The library keeps its
    // members sorted by key, so they follow that order and not the file's.
    for (const auto& member : document.items()) {
        if (member.key() == "plugin" || member.key() == "name" || member.key() == "host")
            continue;
        // dump gives JSON text for any type: 5 stays 5, while a string comes with its quotes,
        // which are cut off next. An empty string is nothing but quotes, so the search finds no
        // other character and the value becomes empty.
        std::string value = member.value().dump();
        const size_t first = value.find_first_not_of('"');
        value =
            first == std::string::npos ? std::string() : value.substr(first, value.find_last_not_of('"') + 1 - first);
        params.push_back(member.key() + "=" + UrlEncode(value));
    }
    // Added last, and only for a named device, so the url carries the same name and index as the
    // record.
    if (!record.displayName.empty())
        params.push_back("displayname=" + UrlEncode(record.displayName));
    if (!params.empty())
        record.url += "?" + ZOKString::Join(params, "&");
    return true;
}

// Runs a record maker; a refusal of the JSON library skips the file with a report.
template <typename Maker>
bool Guarded(const Reporter& report, const std::string& file, Maker maker) {
    // Only the JSON library's exceptions become a skipped file; others pass through to the caller.
    // The record may be half filled by then, so it must not be used after false.
    try {
        return maker();
    } catch (const Json::exception& e) {
        report(ZOK_DebugSeverity_Error, file + e.what());
        return false;
    }
}

}  // namespace

std::string CHXR5VirtualDeviceFiles::VDevFolder() {
    {
        // The inner block releases the lock before the system is asked for its folders.
        Folders& f = TheFolders();
        std::lock_guard<std::mutex> guard(f.lock);
        if (f.vdev)
            return *f.vdev;
    }
    // A root process looks in the system-wide folder and not in the one of a user.
    if (HXR5VDevFileSystem::RunsAsRoot())
        return FolderOf(ZOK_SystemInfo_SystemPersistencePath, nullptr);
    return WithoutSeparator(HXR5GetVDevFolder(false));
}

std::string CHXR5VirtualDeviceFiles::CP2Folder() {
    {
        Folders& f = TheFolders();
        std::lock_guard<std::mutex> guard(f.lock);
        if (f.cp2)
            return *f.cp2;
    }
    // Both cases use the same sub-folder and differ only in whether the system's or the user's
    // folder holds it.
    return FolderOf(
        HXR5VDevFileSystem::RunsAsRoot() ? ZOK_SystemInfo_SystemPersistencePath : ZOK_SystemInfo_UserPersistencePath,
        kCP2Subfolder);
}

// Each call sets both folders, and an empty text removes that override, so changing one alone
// means passing the other again.
void CHXR5VirtualDeviceFiles::SetFolders(const std::string& vdevFolder, const std::string& cp2Folder) {
    Folders& f = TheFolders();
    std::lock_guard<std::mutex> guard(f.lock);
    f.vdev = vdevFolder.empty() ? std::nullopt : std::optional<std::string>(WithoutSeparator(vdevFolder));
    f.cp2 = cp2Folder.empty() ? std::nullopt : std::optional<std::string>(WithoutSeparator(cp2Folder));
}

bool CHXR5VirtualDeviceFiles::ReadVDevFolder(const std::string& folder, bool rootOnly,
                                             std::vector<HXR5DeviceInfo>& list) {
    const Reporter report("GetVDevList");
    std::vector<std::string> paths;
    if (!ListFiles(report, folder, rootOnly, paths))
        return false;
    // Numbering goes on from the records already there: with two in the list, the first file
    // becomes index 2.
    size_t index = list.size();
    for (const std::string& path : paths) {
        report(ZOK_DebugSeverity_Debug, path);
        Json document;
        const FileOutcome outcome = ParseFile(report, path, rootOnly, document);
        // The list is not rolled back, so after false it may hold records from files read before
        // this one.
        if (outcome == FileOutcome::Stop)
            return false;
        HXR5DeviceInfo record;
        // Skip is tested first, so that no record is made from a document that was not filled.
        if (outcome == FileOutcome::Skip || !Guarded(report, "File '" + path + "': ", [&] {
                return MakeVDevRecord(report, folder, path, document, index, record);
            }))
            continue;
        list.push_back(std::move(record));
        // Moves on only with an appended record, so here the index stays equal to the size of the
        // list and skipped files leave no gap.
        ++index;
    }
    // Reached when the files have been gone through to the end, even if each one was skipped.
    return true;
}

bool CHXR5VirtualDeviceFiles::ReadCP2Folder(const std::string& folder, bool rootOnly,
                                            std::vector<HXR5DeviceInfo>& list) {
    const Reporter report("GetCP2DevList");
    std::vector<std::string> paths;
    if (!ListFiles(report, folder, rootOnly, paths))
        return false;
    size_t index = list.size();
    for (const std::string& path : paths) {
        Json document;
        const FileOutcome outcome = ParseFile(report, path, rootOnly, document);
        if (outcome == FileOutcome::Stop)
            return false;
        // A refused file goes on before the index is taken and uses none up.
        if (outcome == FileOutcome::Skip)
            continue;
        // Every file that parses uses up an index, also one skipped below.
        HXR5DeviceInfo record;
        // With an empty list and three files of which the second lacks 'plugin', the records get
        // the indexes 0 and 2. The index can thus run ahead of the position in the list.
        const size_t recordIndex = index++;
        if (Guarded(report, "File: '" + path + "' ",
                    [&] { return MakeCP2Record(report, path, document, recordIndex, record); }))
            list.push_back(std::move(record));
    }
    return true;
}
