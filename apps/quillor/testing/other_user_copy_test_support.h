// TestOtherUserCopy: copies of files (an executable and the libraries it
// loads) in a fresh folder that another user may enter and read, for a test
// that runs a program as that user. The build itself may lie where only its
// owner may enter (a checkout inside a folder of mode 0700, or in root's home),
// and a program run as another user could not reach it there. Tests only.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "temp_dir_test_support.h"

class TestOtherUserCopy {
public:
    // Copies each file (its name kept) for the user uid of group gid.
    TestOtherUserCopy(uid_t uid, gid_t gid, const std::vector<std::string>& files) {
        if (dir.path().empty()) {
            why = "cannot make a temporary folder";
            return;
        }
        if (::chmod(dir.path().c_str(), 0755) != 0) {
            why = "cannot open " + dir.path() + " to other users";
            return;
        }
        for (std::filesystem::path p = dir.path(); !p.empty(); p = p.parent_path()) {
            if (!mayEnter(p.string(), uid, gid)) {
                why = "user " + std::to_string(uid) + " may not enter " + p.string() +
                      ", which holds the temporary folder " + dir.path() +
                      " (set TMPDIR to a folder every user may enter)";
                return;
            }
            if (p == p.root_path())
                break;
        }
        for (const std::string& file : files) {
            const std::string copy = dir.file(std::filesystem::path(file).filename().string());
            std::error_code error;
            std::filesystem::copy_file(file, copy, error);
            if (error || ::chmod(copy.c_str(), 0755) != 0) {
                why = "cannot copy " + file + " to " + copy + ": " + error.message();
                return;
            }
        }
    }

    // Empty when the copies are there for the user, else why not.
    const std::string& reason() const { return why; }
    const std::string& folder() const { return dir.path(); }
    std::string file(const std::string& name) const { return dir.file(name); }

private:
    // Whether the user may search the folder, by its mode bits (the user
    // taken without supplementary groups).
    static bool mayEnter(const std::string& folder, uid_t uid, gid_t gid) {
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        if (uid == 0)
            return true;
        if (st.st_uid == uid)
            return (st.st_mode & S_IXUSR) != 0;
        if (st.st_gid == gid)
            return (st.st_mode & S_IXGRP) != 0;
        return (st.st_mode & S_IXOTH) != 0;
    }

    TestTempDir dir;
    std::string why;
};
