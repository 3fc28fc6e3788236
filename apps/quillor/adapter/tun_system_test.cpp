/*
 * Checks the library loader against a real shared object beside the test executable: relative
 * paths are refused, a known entry point is found, and a missing name or file is reported.
 */
#include "tun_system.h"

#include <gtest/gtest.h>

#include "zok_file.h"
#include "zok_file_system.h"

TEST(TunSystemTest, LoadsByAbsolutePathOnly) {
    std::string executable;
    std::string directory;
    ASSERT_TRUE(ZOK_SUCCESS(ZOKFile::GetExecutablePath(executable)));
    ASSERT_TRUE(ZOK_SUCCESS(ZOKFile::GetDirectoryName(executable, directory)));
    std::string error;
    // A bare or relative name would be looked for along a search path.
    for (const char* relative : {"libzoktun_fake.so", "./libzoktun_fake.so", ""}) {
        EXPECT_EQ(TunSystem::loadLibrary(relative, error), nullptr) << relative;
        EXPECT_EQ(error, "not an absolute path");
    }
    // Built from the executable's own directory, so the working folder does not matter.
    void* library = TunSystem::loadLibrary(directory + ZOKFileSystem::kPathSeparator + "libzoktun_fake.so", error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_NE(TunSystem::lookup(library, "WintunCreateAdapter"), nullptr);
    EXPECT_EQ(TunSystem::lookup(library, "WintunNoSuchEntry"), nullptr);
    EXPECT_NE(TunSystem::lastError(), 0u);
    TunSystem::freeLibrary(library);
    // A successful load leaves error as it was, so the loop's text would otherwise satisfy the
    // last check.
    error.clear();
    EXPECT_EQ(TunSystem::loadLibrary(directory + "/no-such-library.so", error), nullptr);
    EXPECT_FALSE(error.empty());
}
