/*
 * Creates symbolic links with targets of chosen lengths and checks that ReadLink returns them
 * whole, and that a missing link leaves the output alone.
 */
#include "zok_file_system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

TEST(ZOKFileSystem, ReadLinkNeverCutsALongTargetShort) {
    std::random_device rd;
    const fs::path link = fs::temp_directory_path() / ("zoklink-" + std::to_string(rd()) + std::to_string(rd()));
    // 255, 256 and 257 surround the initial 256-byte buffer; 3000 needs four doublings, to 4096.
    // The targets need not exist.
    for (size_t length : {size_t(1), size_t(255), size_t(256), size_t(257), size_t(3000)}) {
        const std::string target = "/" + std::string(length - 1, 'p');
        std::error_code ec;
        fs::remove(link, ec);
        fs::create_symlink(target, link);
        std::string read = "stale";
        EXPECT_EQ(ZOKFileSystem::ReadLink(link.string(), read), ZOK_STATUS_SUCCESS) << length;
        EXPECT_EQ(read, target) << length;
        fs::remove(link);
    }
    std::string unchanged = "kept";
    // The last pass of the loop removed the link.
    EXPECT_EQ(ZOKFileSystem::ReadLink(link.string(), unchanged), ZOK_STATUS_NOT_FOUND);
    EXPECT_EQ(unchanged, "kept");
}

}  // namespace
