// TestTempDir: a fresh folder for one test, deleted with everything in it
// when the test ends (also on failure). Tests only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

class TestTempDir {
public:
    TestTempDir() {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string.
        std::string pattern = (std::filesystem::temp_directory_path() / "zok-test-XXXXXX").string();
        // On failure the path stays empty, which the destructor takes as nothing to delete.
        if (::mkdtemp(pattern.data()) != nullptr)
            dir = pattern;
    }
    ~TestTempDir() {
        // With an error code a failed removal does not throw out of the destructor.
        std::error_code ignored;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    TestTempDir(const TestTempDir&) = delete;
    TestTempDir& operator=(const TestTempDir&) = delete;

    const std::string& path() const { return dir; }
    std::string file(const std::string& name) const { return dir + "/" + name; }
    std::string write(const std::string& name, const std::string& content) const {
        const std::string target = file(name);
        // The temporary stream closes at the end of this statement, so the content is flushed
        // before the path is returned.
        std::ofstream(target, std::ios::binary) << content;
        return target;
    }
    std::string read(const std::string& name) const {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string dir;
};
