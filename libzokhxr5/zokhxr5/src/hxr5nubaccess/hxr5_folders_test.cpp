/*
 * Checks the trimming of trailing separators with a made-up source of folder paths, then calls the
 * two public functions against the host the test runs on. The second part can assert little, since
 * that host may have no such folders configured.
 */
#include "hxr5_folders.h"

#include <gtest/gtest.h>

#include "zok_system_info_impl.h"

namespace {

// System information whose folder keys hold given texts.
class FolderSource : public ZOKSystemInfoImpl {
public:
    FolderSource(const std::string& plugins, const std::string& vdevs)
        : ZOKSystemInfoImpl(ZOK_SystemInfo_MB), plugins_(plugins), vdevs_(vdevs) {}
    // Stores the texts under the keys the lookups ask for, so the lookup code runs unchanged on
    // them.
    ZOKStatus Rescan(int32_t) override {
        values[ZOK_SystemInfo_PluginsPath] = plugins_;
        values[ZOK_SystemInfo_VirtualDevicesPath] = vdevs_;
        return ZOK_STATUS_SUCCESS;
    }

private:
    std::string plugins_, vdevs_;
};

}  // namespace

TEST(HXR5Folders, TrailingSeparator) {
    const ZOKSystemInfo info(new FolderSource("C:\\zok\\plugins\\", "/var/lib/zok/vdevs//"), ZOK_SystemInfo_Folders);
    EXPECT_EQ(HXR5FolderFromSystemInfo(info, ZOK_SystemInfo_PluginsPath, false), "C:\\zok\\plugins");
    EXPECT_EQ(HXR5FolderFromSystemInfo(info, ZOK_SystemInfo_PluginsPath, true), "C:\\zok\\plugins\\");
    // Only one separator is removed, so the doubled one leaves a single slash.
    EXPECT_EQ(HXR5FolderFromSystemInfo(info, ZOK_SystemInfo_VirtualDevicesPath, false), "/var/lib/zok/vdevs/");
    const ZOKSystemInfo empty(new FolderSource("", ""), ZOK_SystemInfo_Folders);
    // An empty path has no last character to inspect and must come back empty.
    EXPECT_EQ(HXR5FolderFromSystemInfo(empty, ZOK_SystemInfo_PluginsPath, false), "");
}

TEST(HXR5Folders, ThisHostsFolders) {
    const std::string plugins = HXR5GetPluginsFolder(true);
    const std::string vdevs = HXR5GetVDevFolder(false);
    // Comparable only if the host reports a path with a trailing slash; otherwise there is nothing
    // to trim.
    if (!plugins.empty() && plugins.back() == '/') {
        EXPECT_EQ(HXR5GetPluginsFolder(false), plugins.substr(0, plugins.size() - 1));
    }
    EXPECT_TRUE(vdevs.empty() || vdevs.back() != '/');
}
