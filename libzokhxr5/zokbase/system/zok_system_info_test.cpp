/*
 * Tests the host information from the inside out: the table layout and composition rules on fixed
 * input, then whole ZOKSystemInfo objects, then the registry and the version text. Whole objects
 * are checked in two ways, against the tools and files of the machine the test runs on, and
 * against a FakeHost tree whose path is given to ZOKSystemInfoImpl or ZOKRegistry as the source
 * root. Scans happen in the constructor or in Rescan, so files and environment variables must be
 * in place before that point.
 */
#include "zok_system_info.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "zok_registry.h"
#include "zok_system_info_impl.h"

namespace {

namespace fs = std::filesystem;

// Whether text has the shape: '9' stands for a decimal digit, 'x' for a
// lower-case hexadecimal digit, every other character for itself.
bool HasShape(const std::string& text, const std::string& shape) {
    // Equal lengths come first, so that one index is valid in both strings. The shape "99-xx" fits
    // "12-af" but neither "12-AF" nor "12-a".
    if (text.size() != shape.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        const bool ok = shape[i] == '9' ? digit : shape[i] == 'x' ? digit || (c >= 'a' && c <= 'f') : c == shape[i];
        if (!ok)
            return false;
    }
    return true;
}

// A private tree of system files, removed again by the destructor.
class FakeHost {
public:
    // mkdtemp writes the finished name into templ, which is then copied into root. On failure root
    // stays empty.
    FakeHost() {
        char templ[] = "/tmp/zok-sysinfo-XXXXXX";
        root = ::mkdtemp(templ) ? templ : "";
    }
    ~FakeHost() {
        // The error code form of remove_all reports failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        if (!root.empty())
            fs::remove_all(root, ec);
    }
    // path has to begin with a slash, as it is appended to root directly. Missing folders are made
    // and an existing file is replaced; the temporary stream closes at the end of its statement,
    // so the text can be read as soon as Write returns.
    void Write(const std::string& path, const std::string& text) const {
        fs::create_directories(fs::path(root + path).parent_path());
        std::ofstream(root + path) << text;
    }
    std::string root;
};

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    // The old value is copied before setenv, which may invalidate the pointer from getenv. had_
    // tells an unset variable from one set to empty text, so the destructor can restore either
    // state. name is kept as a pointer and must outlive the object.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        const char* old = ::getenv(name);
        had_ = old != nullptr;
        old_ = old ? old : "";
        ::setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    std::string old_;
};

std::string Value(const ZOKSystemInfo& info, int32_t key) {
    std::string v = "not set";
    info.GetValue(key, v);
    return v;
}

// Returns what the command prints on standard output, without the line breaks at the end; other
// trailing blanks stay. A command that cannot be started gives empty text, and the exit status is
// not looked at.
std::string Command(const char* command) {
    std::string out;
    if (FILE* p = ::popen(command, "r")) {
        char buffer[512];
        // A line longer than the buffer arrives in several reads, which simply join up again.
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

TEST(ZOKSystemInfoFormat, Tables) {
    // The blanks in the expected texts follow from the longest label: "System Name" has 11
    // characters, the colon makes 12 and the gap of 3 makes 15, so "HOST INFO:" with its 10
    // characters is followed by 5 blanks.
    const struct {
        const char* name;
        ZOKLabelValuePairs pairs;
        uint64_t wrap;
        std::string text;
    } cases[] = {
        {"title and host",
         {{"HOST INFO", ""}, {"System Name", "myhost"}},
         0,
         "HOST INFO:     \nSystem Name:   myhost\n"},
        {"CR LF splits", {{"A", "one\r\ntwo"}}, 0, "A:   one\n     two\n"},
        {"lone CR and LF", {{"A", "x\ry\nz"}}, 0, "A:   x\n     y\n     z\n"},
        {"trailing LF", {{"A", "one\n"}}, 0, "A:   one\n     \n"},
        {"wrap of 4", {{"Label", "0123456789"}}, 4, "Label:   0123\n         4567\n         89\n"},
        {"heading", {{"T", "v"}, {"Head", ""}, {"Key", "w"}}, 0, "T:      v\n\nHead    \nKey:    w\n"},
        {"empty list", {}, 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZOKSystemInfo::FormatLabelValueList(c.pairs, c.wrap, 3), c.text) << c.name;
}

TEST(ZOKSystemInfoImpl, CompositionRules) {
    EXPECT_EQ(ZOKSystemInfoImpl::JoinSystemModel("Maker", "Box", ""), "Maker Box ()");
    EXPECT_EQ(ZOKSystemInfoImpl::JoinSystemModel("Maker", "Box", "Line"), "Maker Box (Line)");
    EXPECT_EQ(ZOKSystemInfoImpl::JoinSystemModel("", "", ""), "");
    EXPECT_EQ(ZOKSystemInfoImpl::JoinBios("Vendor", "1.2", "01/02/2020"), "Vendor 1.2, 01/02/2020");
    EXPECT_EQ(ZOKSystemInfoImpl::JoinBios("", "", ""), "");
    // 17179869184 bytes are 16 times 1024 cubed, hence 16 GB or 16384 MB. Units 7 and -1 lie on
    // either side of the known range and must both fall back to bytes.
    const struct {
        int32_t unit;
        uint64_t bytes;
        const char* text;
    } memory[] = {
        {2, 17179869184ull, "16384 MB"},
        {1, 2047, "1 KB"},
        {3, 17179869184ull, "16 GB"},
        {0, 5, "5 B"},
        {7, 5, "5 B"},
        {-1, 5, "5 B"},
    };
    for (const auto& m : memory)
        EXPECT_EQ(ZOKSystemInfoImpl::MemoryText(m.bytes, m.unit), m.text);
}

TEST(ZOKSystemInfo, SectionsAndKeys) {
    // Only the folders are scanned, so the system name has no entry at all; the lookup must fail
    // and also wipe the "x" already in v.
    ZOKSystemInfo folders(2, ZOK_SystemInfo_Folders);
    std::string v = "x";
    EXPECT_EQ(folders.GetValue(ZOK_SystemInfo_SystemName, v), ZOK_STATUS_FAIL);
    EXPECT_EQ(v, "");
    EXPECT_EQ(Value(folders, ZOK_SystemInfo_PluginsPath), "/var/lib/ZOK/hxr5/");
    EXPECT_EQ(Value(folders, ZOK_SystemInfo_FirmwarePath), "/var/lib/ZOK/hxr5/Firmware/");
    EXPECT_EQ(Value(folders, ZOK_SystemInfo_SystemPersistencePath), "/var/lib/ZOK/");
    EXPECT_EQ(Value(folders, ZOK_SystemInfo_ApplicationsPath), "/opt/ZOK/linux/Applications/");
    EXPECT_EQ(folders.GetLabel(21, v), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(v, "ZOK Virtual Devices Path");
    // 22 is the key count, one past the last key.
    EXPECT_EQ(folders.GetLabel(22, v), ZOK_STATUS_FAIL);

    // With no section the object has labels but no values, so no pair can be formed and clearing
    // removes the old one as well.
    ZOKSystemInfo none(2, 0);
    ZOKLabelValuePairs pairs{{"old", "pair"}};
    EXPECT_EQ(none.GetLabelValuePairs(pairs, true), ZOK_STATUS_FAIL);
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(none.Rescan(0), ZOK_STATUS_FAIL);
    EXPECT_EQ(none.Rescan(ZOK_SystemInfo_Processor), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(none.Rescan(0), ZOK_STATUS_FAIL);
    EXPECT_NE(Value(none, ZOK_SystemInfo_CPUNumCores), "not set");  // kept from the earlier rescan
    EXPECT_EQ(none.GetLabelValuePairs(pairs, true), ZOK_STATUS_SUCCESS);
    // The two pairs come from the processor section; the refused Rescan(0) after it removed
    // neither.
    EXPECT_EQ(pairs.size(), 2u);

    const std::string table = none.ToString(0, 3);
    EXPECT_EQ(table.rfind("HOST INFO:", 0), 0u);
    // "CPU Num Cores" is the longest label in this table, so just its colon and the gap of 3 stand
    // before the value.
    EXPECT_NE(table.find("CPU Num Cores:   "), std::string::npos);
}

// The values agree with what the host's own tools and files say.
TEST(ZOKSystemInfo, AgreesWithThisHost) {
    ZOKSystemInfo info(2, ZOK_SystemInfo_All);
    EXPECT_EQ(Value(info, ZOK_SystemInfo_SystemName), Command("hostname"));
    // nproc obeys the two OpenMP variables when they are set, so they are taken out of its
    // environment to get the plain count.
    EXPECT_EQ(Value(info, ZOK_SystemInfo_CPUNumCores), Command("env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc"));

    // The shell itself reads the file, which resolves quotes and escapes. A host without a pretty
    // name skips the check; otherwise the value carries one blank at its end.
    const std::string pretty = Command(". /etc/os-release 2>/dev/null && printf %s \"$PRETTY_NAME\"");
    if (!pretty.empty()) {
        EXPECT_EQ(Value(info, ZOK_SystemInfo_OSProductName), pretty + " ");
    }
    const std::string totalKb = Command("awk '/^MemTotal:/ {print $2}' /proc/meminfo");
    // Must stop the test here, since stoull throws on empty text.
    ASSERT_FALSE(totalKb.empty());
    // Whole-number division of kB by 1024 truncates just as MemoryText does, so the two agree on
    // totals that are not whole megabytes.
    EXPECT_EQ(Value(info, ZOK_SystemInfo_MemoryTotal), std::to_string(std::stoull(totalKb) / 1024) + " MB");
    // The build and its update revision: the kernel's release and build number ("#1 SMP ...").
    EXPECT_EQ(Value(info, ZOK_SystemInfo_OSBuild),
              Command("uname -r") + "." + Command("uname -v | sed -n 's/^#\\([0-9]*\\).*/\\1/p'"));
    // The boot time differs from machine to machine, so only its form is checked.
    EXPECT_TRUE(HasShape(Value(info, ZOK_SystemInfo_SystemBootTime), "9999-99-99 99:99:99"));

    // Every key of a scanned section has a value but key 7, which never has
    // one and so is left out of the list.
    ZOKLabelValuePairs pairs;
    EXPECT_EQ(info.GetLabelValuePairs(pairs), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(pairs.size(), 21u);
    std::string kernel = "not set";
    EXPECT_EQ(info.GetValue(ZOK_SystemInfo_OSKernelVersion, kernel), ZOK_STATUS_FAIL);
    EXPECT_EQ(kernel, "");
    for (const auto& [label, value] : pairs)
        EXPECT_NE(label, "OS Kernel Version");
}

TEST(ZOKSystemInfo, ReadsAFakeHostsFiles) {
    FakeHost host;
    // With an empty root the writes below would go to the host's own paths.
    ASSERT_FALSE(host.root.empty());
    host.Write("/sys/class/dmi/id/sys_vendor", "Maker\n");
    host.Write("/sys/class/dmi/id/product_name", "Box 9\n");
    host.Write("/sys/class/dmi/id/bios_vendor", "FW Inc.\n");
    host.Write("/sys/class/dmi/id/bios_version", "2.1\n");
    host.Write("/sys/class/dmi/id/bios_date", "03/04/2021\n");
    // Two processors with different names: the first model name is the one expected as CPU type.
    host.Write("/proc/cpuinfo",
               "processor\t: 0\nmodel name\t: Test CPU @ 3.00GHz\n\nprocessor\t: 1\nmodel name\t: Other\n");
    // Free memory is taken from MemAvailable, not MemFree: 4194304 kB are 4096 MB. Used is total
    // less available, 16384 - 4096 = 12288 MB.
    host.Write("/proc/meminfo", "MemTotal:       16777216 kB\nMemFree:  1 kB\nMemAvailable:    4194304 kB\n");
    host.Write("/proc/uptime", "100.25 200.00\n");
    host.Write("/proc/sys/kernel/osrelease", "6.1.0-test\n");
    // The number after "#" becomes the last part of the build, giving "6.1.0-test.27" together
    // with the release above.
    host.Write("/proc/sys/kernel/version", "#27 SMP test\n");
    host.Write("/etc/os-release", "NAME=\"Test OS\"\nPRETTY_NAME=\"Test OS 12 (cat)\"\nVERSION_ID=\"12\"\n");
    // card0 and card1 have the same driver and id and must give one entry. The connector folder
    // card0-HDMI-A-1 adds none, and card2, which has no PCI_ID, shows its driver name alone.
    host.Write("/sys/class/drm/card0/device/uevent", "DRIVER=gpu0\nPCI_ID=1234:5678\n");
    host.Write("/sys/class/drm/card0-HDMI-A-1/status", "connected\n");
    host.Write("/sys/class/drm/card1/device/uevent", "DRIVER=gpu0\nPCI_ID=1234:5678\n");
    host.Write("/sys/class/drm/card2/device/uevent", "DRIVER=other\n");

    // The info object takes ownership of the impl and deletes it; unit 2 makes the memory values
    // MB.
    ZOKSystemInfo info(new ZOKSystemInfoImpl(2, host.root), ZOK_SystemInfo_All);
    const struct {
        int32_t key;
        const char* value;
    } expected[] = {
        {ZOK_SystemInfo_SystemModel, "Maker Box 9 ()"},
        {ZOK_SystemInfo_SystemBios, "FW Inc. 2.1, 03/04/2021"},
        {ZOK_SystemInfo_OSProductName, "Test OS 12 (cat) "},
        {ZOK_SystemInfo_OSVersion, "12"},
        {ZOK_SystemInfo_OSBuild, "6.1.0-test.27"},
        {ZOK_SystemInfo_CPUType, "Test CPU @ 3.00GHz"},
        {ZOK_SystemInfo_MemoryTotal, "16384 MB"},
        {ZOK_SystemInfo_MemoryUsed, "12288 MB"},
        {ZOK_SystemInfo_MemoryFree, "4096 MB"},
        {ZOK_SystemInfo_GPUType, "gpu0 [1234:5678], other"},
    };
    for (const auto& e : expected)
        EXPECT_EQ(Value(info, e.key), e.value) << "key " << e.key;
}

TEST(ZOKSystemInfo, MissingSourcesGiveEmptyValues) {
    FakeHost host;  // an empty tree
    ZOKSystemInfo info(new ZOKSystemInfoImpl(2, host.root), ZOK_SystemInfo_All);
    for (int32_t key : {0, 1, 3, 5, 8, 10, 11, 12, 13})
        EXPECT_EQ(Value(info, key), "") << "key " << key;
    // Without an os-release file the product name falls back to "Linux", with the same blank at
    // its end as a name that was read.
    EXPECT_EQ(Value(info, ZOK_SystemInfo_OSProductName), "Linux ");
    EXPECT_EQ(Value(info, ZOK_SystemInfo_OSBuild), ".0") << "an empty build and update revision 0";

    // The total has more digits than 64 bits can hold and must read as missing, not as a wrapped
    // number.
    host.Write("/proc/meminfo", "MemTotal: 99999999999999999999999 kB\nMemAvailable: junk\n");
    host.Write("/proc/uptime", "garbage\n");
    // The same object reads the changed files again, and unreadable numbers do not turn the status
    // into a failure.
    EXPECT_EQ(info.Rescan(ZOK_SystemInfo_All), ZOK_STATUS_SUCCESS);
    EXPECT_EQ(Value(info, ZOK_SystemInfo_MemoryTotal), "");
    EXPECT_EQ(Value(info, ZOK_SystemInfo_SystemBootTime), "");
}

TEST(ZOKSystemInfo, FoldersOfTheProcesssOwnUser) {
    FakeHost home;
    {
        // HOME must be set before the object below scans, and is restored at the end of the block.
        // The slash added here must be gone from the reported home path, or the paths built on it
        // would hold two.
        ScopedEnv env("HOME", (home.root + "/").c_str());
        ZOKSystemInfo info(2, ZOK_SystemInfo_Folders);
        EXPECT_EQ(Value(info, ZOK_SystemInfo_UserHomePath), home.root);
        EXPECT_EQ(Value(info, ZOK_SystemInfo_UserPersistencePath), home.root + "/.local/share/ZOK/");
        EXPECT_EQ(Value(info, ZOK_SystemInfo_VirtualDevicesPath), home.root + "/.local/share/ZOK/");
    }
    {
        // Without a home folder the process has no user store: the user's
        // folders are empty, never the system's store.
        ScopedEnv env("HOME", (home.root + "/missing").c_str());
        // The folder named by HOME was never made under home.root, so the scan meets a home that
        // does not exist.
        ZOKSystemInfo info(2, ZOK_SystemInfo_Folders);
        for (int32_t key :
             {ZOK_SystemInfo_UserHomePath, ZOK_SystemInfo_UserPersistencePath, ZOK_SystemInfo_VirtualDevicesPath})
            EXPECT_EQ(Value(info, key), "") << "key " << key;
        EXPECT_EQ(Value(info, ZOK_SystemInfo_SystemPersistencePath), "/var/lib/ZOK/");
    }
}

TEST(ZOKRegistry, MissingAndOversizedValues) {
    FakeHost host;
    const std::string bios = "HARDWARE\\DESCRIPTION\\System\\BIOS";
    // 127 characters and the terminator fill the 128-byte limit exactly. The 128 characters of the
    // product name would need 129, so that value reads as empty and is not cut short.
    host.Write("/sys/class/dmi/id/sys_vendor", std::string(127, 'a') + "\n");
    host.Write("/sys/class/dmi/id/product_name", std::string(128, 'b') + "\n");
    host.Write("/proc/sys/kernel/osrelease", "42\n");
    // ReadDword takes the update revision from the number after "#", here 315, while the current
    // build is the release text read as a decimal number.
    host.Write("/proc/sys/kernel/version", "#315 SMP PREEMPT_DYNAMIC\n");
    const ZOKRegistry reg(host.root);
    EXPECT_EQ(reg.ReadString(ZOK_Registry_LocalMachine, bios, "SystemManufacturer"), std::string(127, 'a'));
    EXPECT_EQ(reg.ReadString(ZOK_Registry_LocalMachine, bios, "SystemProductName"), "");
    EXPECT_EQ(reg.ReadString(ZOK_Registry_LocalMachine, bios, "NoSuchValue"), "");
    // The same path and name exist under the local machine root, so this shows that the root takes
    // part in the lookup.
    EXPECT_EQ(reg.ReadString(ZOK_Registry_CurrentUser, bios, "SystemManufacturer"), "");
    EXPECT_EQ(reg.ReadDword(ZOK_Registry_LocalMachine, bios, "NoSuchValue"), 0u);
    EXPECT_EQ(
        reg.ReadDword(ZOK_Registry_LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "CurrentBuild"),
        42u);
    EXPECT_EQ(reg.ReadDword(ZOK_Registry_LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "UBR"), 315u);
    EXPECT_EQ(ReadRegistryString(ZOK_Registry_CurrentUser, "Volatile Environment", "USERNAME"), "");
}

TEST(HXR5GetSDKVersionString, ShortAndDetailedForms) {
    const std::string brief = HXR5GetSDKVersionString(false);
    // The fixed parts of both shapes contain no 9 and no lower-case x, so they match only
    // themselves. The short form shows 9 digits of the commit and the detailed form all 40;
    // "unknown" is accepted in place of either.
    EXPECT_TRUE(HasShape(brief, "v18.0.0.1053 (xxxxxxxxx)") || brief == "v18.0.0.1053 (unknown)") << brief;
    const std::string detailed = HXR5GetSDKVersionString(true);
    const std::string lead = "HXR5 SDK version 18.0.0.1053 built 9999-99-99T99:99:99Z from ";
    EXPECT_TRUE(HasShape(detailed, lead + std::string(40, 'x')) || HasShape(detailed, lead + "unknown")) << detailed;
}

}  // namespace
