// The virtual-device file readers on folders of the test's own: the records
// and URLs of both forms, the files that are skipped or end the folder, and
// the refusal of files and folders others may write.
#include "chxr5_virtual_device_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "hxr5_folders.h"
#include "hxr5_vdev_file_system.h"
#include "temp_dir_test_support.h"
#include "zok_report_catcher_test_support.h"

namespace {

// A fresh folder of the test's own (mode 0700), removed with its files.
class Folder : public TestTempDir {
public:
    const std::string& Path() const { return path(); }
    // The mode is set with chmod after the file exists, so it holds exactly as given whatever
    // umask the test runs under. The permission test depends on that for its 0664 and 0646 files.
    std::string Write(const std::string& name, const std::string& text, mode_t mode = 0644) const {
        const std::string written = write(name, text);
        ::chmod(written.c_str(), mode);
        return written;
    }
};

// The folder path as the files' URLs carry it: the temporary folder's path
// holds letters, digits and '-' only, so every '/' becomes "%2F".
std::string Encoded(const std::string& folder) {
    // For example, "/tmp/a-1" gives "%2Ftmp%2Fa-1". Any other character that needs encoding would
    // pass through unchanged, so the result matches the readers' URLs only while folder names keep
    // to that set.
    std::string out;
    for (char c : folder)
        out += c == '/' ? std::string("%2F") : std::string(1, c);
    return out;
}

// A list that already holds n records (the physical cards).
std::vector<HXR5DeviceInfo> ListOf(size_t n) {
    // The records get indexes 0 to n - 1, so the first virtual device added behind them is
    // expected to take index n.
    std::vector<HXR5DeviceInfo> list(n);
    for (size_t i = 0; i < n; ++i)
        list[i].deviceIndex = uint32_t(i);
    return list;
}

// Each test gets a fresh folder and a fresh report catcher, so files and reports of one test
// cannot reach the counts of another.
class VirtualDeviceFilesTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal assertion in SetUp keeps the test body from running, so no test writes files
        // under an empty path.
        ASSERT_FALSE(folder.Path().empty());
        catcher.Enable(ZOK_DebugUnit_Plugins);
    }
    // How many reports carry the text, or 1 when there is no debug log to look at.
    int Reported(const std::string& text) const { return catcher.Ready() ? catcher.Count(text) : 1; }

    Folder folder;
    ZOKReportCatcher catcher;
};

// The members of an urlspec file: "urlspec" and n - 1 more.
std::string Members(int n) {
    // Members(3) gives {"urlspec": "0", "k1": 1, "k2": 2}. The count n includes "urlspec" itself,
    // which is why 32 members mean 31 unknown keys.
    std::string text = "{\"urlspec\": \"0\"";
    for (int i = 1; i < n; ++i)
        text += ", \"k" + std::to_string(i) + "\": " + std::to_string(i);
    return text + "}";
}

// A top-level list of n zeros.
std::string ArrayOf(int n) {
    // ArrayOf(3) gives [0,0,0]. The first zero is written without a comma, so n below 1 still
    // yields one element.
    std::string text = "[0";
    for (int i = 1; i < n; ++i)
        text += ",0";
    return text + "]";
}

}  // namespace

// The new record goes behind the two existing ones and takes the list's old size, 2, as its index.
// That number shows up three times: in deviceIndex, at the end of the display name and as
// vdevindex in the URL. Without a "name" member, the file name less its extension serves as the
// name.
TEST_F(VirtualDeviceFilesTest, UrlspecFilesAddRecordsAfterTheListedDevices) {
    folder.Write("studio.vdev", R"({"urlspec": "hxr5local://1"})");
    std::vector<HXR5DeviceInfo> list = ListOf(2);
    ASSERT_TRUE(CHXR5VirtualDeviceFiles::ReadVDevFolder(folder.Path(), false, list));
    ASSERT_EQ(list.size(), 3u);
    const HXR5DeviceInfo& r = list[2];
    EXPECT_EQ(r.deviceID, DEVICE_ID_SOFTWARE);
    EXPECT_TRUE(r.isVirtual);
    EXPECT_EQ(r.deviceIndex, 2u);
    EXPECT_EQ(r.displayName, "studio - 2");
    EXPECT_EQ(r.virtualName, "studio");
    // The specification has no query, so the first added parameter is joined with '?'. The file
    // parameters follow in a fixed order, and the comparison is of the whole string, so a changed
    // order fails here too.
    EXPECT_EQ(r.url, "hxr5local://1?vdevfpath=" + Encoded(folder.Path()) +
                         "&vdevfname=studio.vdev&vdevname=studio&vdevindex=2");
    EXPECT_TRUE(r.serialNumber.empty());
    EXPECT_FALSE(r.hasLUT || r.countSDIInputs != 0);

    // A specification with a query of its own gets '&'; the name is encoded.
    Folder other;
    other.Write("cam.vdev", R"({"urlspec": "zokrpc://h?x=1", "name": "Cam A"})");
    // Emptying the list makes the next index start again at 0, as the expected "vdevindex=0" and
    // "Cam A - 0" show.
    list.clear();
    ASSERT_TRUE(CHXR5VirtualDeviceFiles::ReadVDevFolder(other.Path(), false, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].url,
              "zokrpc://h?x=1&vdevfpath=" + Encoded(other.Path()) + "&vdevfname=cam.vdev&vdevname=Cam%20A&vdevindex=0");
    EXPECT_EQ(list[0].displayName, "Cam A - 0");
}

// Each row gives a file's text, whether it must yield a record, and the report expected for it. A
// report does not imply a skipped file: unknown keys are reported while the record is still made.
TEST_F(VirtualDeviceFilesTest, UrlspecFilesWithBadMembersAreReportedAndSkipped) {
    struct Case {
        const char* what;
        std::string text;
        bool record;
        std::string report;  // after "CHXR5DeviceScanner::GetVDevList: File '<path>': "
    };
    // The first rows pin the limit from both sides: 32 members pass and 33 do not. Unknown keys
    // are listed in text order, not numeric or file order, so 'k10' comes before 'k2' and 'alpha'
    // before 'zeta'. A list of 33 elements gets the key-count report, while a short list is
    // reported as not being an object. A null "disabled" counts as not disabled, and a null
    // "urlspec" as missing.
    const Case cases[] = {
        {"33 members", Members(33), false, "more than 32 keys"},
        {"32 members", Members(32), true,
         "ignored 31 unknown key(s): 'k1', 'k10', 'k11', 'k12', 'k13', 'k14', "
         "'k15', 'k16', 'k17', 'k18', 'k19', 'k2', 'k20', 'k21', 'k22', 'k23', "
         "'k24', 'k25', 'k26', 'k27', 'k28', 'k29', 'k3', 'k30', 'k31', 'k4', "
         "'k5', 'k6', 'k7', 'k8', 'k9'"},
        {"array of 33", ArrayOf(33), false, "more than 32 keys"},
        {"unknown keys", R"({"zeta": 1, "urlspec": "0", "alpha": 2})", true,
         "ignored 2 unknown key(s): 'alpha', 'zeta'"},
        {"disabled false", R"({"urlspec": "0", "disabled": false})", true, ""},
        {"disabled null", R"({"urlspec": "0", "disabled": null})", true, ""},
        {"disabled text", R"({"urlspec": "0", "disabled": "no"})", false,
         "invalid 'disabled' value -- expected boolean 'true' or 'false' value"},
        {"disabled", R"({"urlspec": "0", "disabled": true})", false, "explicitly 'disabled'"},
        {"no urlspec", R"({"name": "x"})", false, "missing required 'urlspec' parameter"},
        {"null urlspec", R"({"urlspec": null})", false, "missing required 'urlspec' parameter"},
        {"null document", "null", false, "missing required 'urlspec' parameter"},
        {"urlspec a number", R"({"urlspec": 5})", false, "invalid 'urlspec' value -- expected a string"},
        {"name a list", R"({"urlspec": "0", "name": ["x"]})", false, "invalid 'name' value -- expected a string"},
        {"a number", "42", false, "not a JSON object"},
        {"a short list", "[1]", false, "not a JSON object"},
    };
    for (const Case& c : cases) {
        // A folder for each row gives each file a path of its own. The path is part of the report
        // text, so a count of exactly 1 cannot be met by another row's report.
        Folder each;
        const std::string path = each.Write("dev.vdev", c.text);
        std::vector<HXR5DeviceInfo> list;
        // The reader must return true even when the file is skipped: a bad member costs that file
        // only, unlike the broken JSON of the next test, which ends the folder.
        EXPECT_TRUE(CHXR5VirtualDeviceFiles::ReadVDevFolder(each.Path(), false, list)) << c.what;
        EXPECT_EQ(list.size(), c.record ? 1u : 0u) << c.what;
        // An empty report text means that no report is looked for; it does not check that there
        // was none.
        if (!c.report.empty()) {
            EXPECT_EQ(Reported("CHXR5DeviceScanner::GetVDevList: File '" + path + "': " + c.report), 1) << c.what;
        }
    }
}

// Five kinds of failure are covered: a syntax error, a number out of range, nesting that is too
// deep, a link to nothing, and a folder that is missing or unnamed. In each of them the reader
// returns false, whereas a skipped file leaves the result true.
TEST_F(VirtualDeviceFilesTest, AFileThatIsNotJsonOrCannotBeOpenedEndsTheFolder) {
    // Files are read in name order: the one before the bad file is listed.
    folder.Write("a.vdev", R"({"urlspec": "0"})");
    // The comma before the closing brace is the error. Counting from 1, the opening brace is byte
    // 1, "urlspec" with its quotes 2 to 10, the colon 11, the space 12, "0" with its quotes 13 to
    // 15, the comma 16 and the brace 17, hence "byte 17" in the expected report.
    const std::string bad = folder.Write("b.vdev", "{\"urlspec\": \"0\",}");
    folder.Write("c.vdev", R"({"urlspec": "1"})");
    std::vector<HXR5DeviceInfo> list;
    EXPECT_FALSE(CHXR5VirtualDeviceFiles::ReadVDevFolder(folder.Path(), false, list));
    // Returning false does not undo earlier work: the record from a.vdev stays in the list, and
    // c.vdev, which is valid, is never added.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].virtualName, "a");
    if (catcher.Ready()) {
        bool named = false;
        // rfind with position 0 is a test for "starts with". Only the start of the report and the
        // exception number are compared, so the wording between them may change.
        for (const auto& r : catcher.Reports())
            named |=
                r.severity == ZOK_DebugSeverity_Error &&
                r.text.rfind("CHXR5DeviceScanner::GetVDevList: Invalid JSON at byte 17 in '" + bad + "': ", 0) == 0 &&
                r.text.find(", exceptionID 101") != std::string::npos;
        EXPECT_TRUE(named);
    }

    // A number past what the JSON library holds is not JSON it can read.
    Folder huge;
    // 1E400 is valid JSON grammar but beyond a double, whose largest value is about 1.8E308. The
    // expected report therefore gives no byte position, unlike the one for the syntax error.
    const std::string overflow = huge.Write("n.vdev", R"({"urlspec": "0", "name": 1E400})");
    list.clear();
    EXPECT_FALSE(CHXR5VirtualDeviceFiles::ReadVDevFolder(huge.Path(), false, list));
    EXPECT_TRUE(list.empty());
    if (catcher.Ready()) {
        bool named = false;
        for (const auto& r : catcher.Reports())
            named |= r.text.rfind("CHXR5DeviceScanner::GetVDevList: Invalid JSON in '" + overflow + "': ", 0) == 0;
        EXPECT_TRUE(named);
    }

    // Nesting past any use is refused before it can exhaust the stack.
    Folder deep;
    // The brackets are balanced, so the text is well-formed and only its depth of more than 200000
    // levels can be the reason for the refusal.
    const std::string nested =
        deep.Write("d.vdev", R"({"plugin": "x", "a": )" + std::string(200000, '[') + std::string(200000, ']') + "}");
    list.clear();
    EXPECT_FALSE(CHXR5VirtualDeviceFiles::ReadCP2Folder(deep.Path(), false, list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Reported("CHXR5DeviceScanner::GetCP2DevList: Invalid JSON in '" + nested +
                       "': values nested deeper than 64 levels"),
              1);

    Folder dangling;
    const std::string link = dangling.Path() + "/gone.vdev";
    // The link is listed in the folder under its own name, but opening it fails because its target
    // does not exist. This reaches the "Unable to open" report without relying on permissions,
    // which would not stop a test run as root.
    ASSERT_EQ(::symlink((dangling.Path() + "/nothing").c_str(), link.c_str()), 0);
    list.clear();
    EXPECT_FALSE(CHXR5VirtualDeviceFiles::ReadCP2Folder(dangling.Path(), false, list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Reported("CHXR5DeviceScanner::GetCP2DevList: Unable to open '" + link + "'"), 1);

    // No folder: nothing declared, nothing reported.
    EXPECT_FALSE(CHXR5VirtualDeviceFiles::ReadVDevFolder("", false, list));
    EXPECT_FALSE(CHXR5VirtualDeviceFiles::ReadVDevFolder(folder.Path() + "/missing", false, list));
}

TEST_F(VirtualDeviceFilesTest, PluginFilesAddRecordsWithTheirParameters) {
    folder.Write("a.vdev", R"({"plugin": "rpcdev", "name": "Cam", "port": 9000})");
    folder.Write("b.vdev", R"({"name": "no plug-in"})");
    folder.Write("c.vdev", R"({"plugin": "nub", "host": "studio", "label": "a b", "opts": {"k": [1, 2]},
                              "urlspec": "0"})");
    folder.Write("d.vdev", R"({"plugin": "nub", "host": ""})");
    std::vector<HXR5DeviceInfo> list = ListOf(2);
    ASSERT_TRUE(CHXR5VirtualDeviceFiles::ReadCP2Folder(folder.Path(), false, list));
    ASSERT_EQ(list.size(), 5u);
    // A file without "host" gets localhost. The remaining members become query parameters, and the
    // name is sent as the display name, with its index, in percent-encoded form.
    EXPECT_EQ(list[2].url, "rpcdev://localhost/?port=9000&displayname=Cam%20-%202");
    EXPECT_EQ(list[2].displayName, "Cam - 2");
    EXPECT_EQ(list[2].virtualName, "Cam");
    EXPECT_TRUE(list[2].isVirtual);
    EXPECT_EQ(list[2].deviceID, DEVICE_ID_SOFTWARE);
    // The file without a plug-in used up index 3.
    EXPECT_EQ(list[3].deviceIndex, 4u);
    // The parameters come in key order, and the nested object is written as compact JSON,
    // {"k":[1,2]}, before it is encoded. "urlspec" does not shape this URL and is reported as
    // ignored, yet it is still passed on as an ordinary parameter.
    EXPECT_EQ(list[3].url, "nub://studio/?label=a%20b&opts=%7B%22k%22%3A%5B1%2C2%5D%7D&urlspec=0");
    EXPECT_TRUE(list[3].displayName.empty());
    // An empty "host" is treated like an absent one.
    EXPECT_EQ(list[4].url, "nub://localhost/");
    const std::string prefix = "CHXR5DeviceScanner::GetCP2DevList: File: '" + folder.Path();
    EXPECT_EQ(Reported(prefix + "/b.vdev' missing required 'plugin' parameter"), 1);
    EXPECT_EQ(Reported(prefix + "/c.vdev' 'urlspec' parameter ignored"), 1);

    Folder typed;
    const std::string path = typed.Write("x.vdev", R"({"plugin": 7})");
    list.clear();
    // A "plugin" of the wrong type skips the file and reports it, but the folder still counts as
    // read.
    EXPECT_TRUE(CHXR5VirtualDeviceFiles::ReadCP2Folder(typed.Path(), false, list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(
        Reported("CHXR5DeviceScanner::GetCP2DevList: File: '" + path + "' invalid 'plugin' value -- expected a string"),
        1);
}

// For files, the group or others bit alone is enough for refusal, even with rootOnly false, and
// the remaining files are still read. For folders, the checks apply only with rootOnly true, and a
// refusal ends the read with false.
TEST_F(VirtualDeviceFilesTest, FilesAndFoldersOthersMayWriteAreRefused) {
    const std::string shared = folder.Write("shared.vdev", R"({"urlspec": "0"})", 0664);
    folder.Write("world.vdev", R"({"plugin": "nub"})", 0646);
    folder.Write("own.vdev", R"({"urlspec": "1"})", 0644);
    std::vector<HXR5DeviceInfo> list;
    EXPECT_TRUE(CHXR5VirtualDeviceFiles::ReadVDevFolder(folder.Path(), false, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].virtualName, "own");
    EXPECT_EQ(Reported("CHXR5DeviceScanner::GetVDevList: File '" + shared + "' refused: writable by group or others"),
              1);

    // Root's readers take only root's folder, writable by nobody else.
    list.clear();
    ::chmod(folder.Path().c_str(), 0770);
    // CheckFolder tests the owner before the mode. The folder belongs to the user running the
    // test, so an ordinary user gets the owner's refusal, and only root reaches the one for mode
    // 0770.
    const std::string why = HXR5VDevFileSystem::RunsAsRoot() ? "writable by group or others" : "not owned by root";
    EXPECT_FALSE(CHXR5VirtualDeviceFiles::ReadCP2Folder(folder.Path(), true, list));
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(Reported("CHXR5DeviceScanner::GetCP2DevList: Folder '" + folder.Path() + "' refused: " + why +
                       " (a process running as root reads root's files only)"),
              1);
    // The default folders depend on the effective user, so each run can check only the branch that
    // matches its own.
    if (HXR5VDevFileSystem::RunsAsRoot()) {
        const ZOKSystemInfo info(ZOK_SystemInfo_MB, ZOK_SystemInfo_Folders);
        const std::string system = HXR5FolderFromSystemInfo(info, ZOK_SystemInfo_SystemPersistencePath, false);
        EXPECT_EQ(CHXR5VirtualDeviceFiles::VDevFolder(), system);
        EXPECT_EQ(CHXR5VirtualDeviceFiles::CP2Folder(), system + "/virtualdevices");
    } else {
        EXPECT_EQ(CHXR5VirtualDeviceFiles::VDevFolder(), HXR5GetVDevFolder(false));
    }
}
