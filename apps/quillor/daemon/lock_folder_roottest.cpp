// The lock folder as root and as another user finds it, each run in a private
// mount namespace whose /run and /tmp are fresh: an unsafe folder stops the
// start (the lock never lands in the working folder instead), a safe one is
// made and used.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "daemon_process_test_support.h"
#include "other_user_copy_test_support.h"
#include "temp_dir_test_support.h"

#ifdef QUILLOR_EXE

namespace {

// Why the cases cannot run here, or empty.
std::string missingForMounts() {
    if (::geteuid() != 0)
        return "needs root";
    for (const char* tool : {"unshare", "mount", "setpriv"})
        if (std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) != 0)
            return std::string("needs ") + tool;
    if (std::system("unshare -m true >/dev/null 2>&1") != 0)
        return "needs mount namespaces";
    return {};
}

struct Case {
    const char* what;
    const char* setup;   // shell lines run in the namespace before quillor
    const char* runAs;   // "root", or "nobody" (uid 65534)
    const char* env;     // "VAR=value" for quillor, or ""
    bool starts;         // runs (and stops on SIGTERM) or refuses with exit 1
    const char* output;  // part of its output
};

}  // namespace

TEST(LockFolderRoot, UnsafeFoldersStopTheStartSafeOnesAreUsed) {
    const std::string why = missingForMounts();
    if (!why.empty())
        GTEST_SKIP() << "lock-folder root test skipped: " << why;
    const Case cases[] = {
        {"root: /run/quillor made", "", "root", "", true, "Lockfile /run/quillor/quillor.lockfile written"},
        {"root: /run/quillor writable by all", "mkdir -m 0777 /run/quillor", "root", "", false,
         "/run/quillor is not a directory owned by user 0 and writable by it alone"},
        {"root: /run/quillor of another user", "mkdir -m 0755 /run/quillor && chown 65534 /run/quillor", "root", "",
         false, "/run/quillor is not a directory owned by user 0"},
        {"root: /run/quillor a link", "mkdir -m 0700 /tmp/elsewhere && ln -s /tmp/elsewhere /run/quillor", "root", "",
         false, "/run/quillor is not a directory (a link is not followed)"},
        {"root: TMPDIR writable by all", "mkdir -m 1777 /tmp/shared", "root", "TMPDIR=/tmp/shared", false,
         "TMPDIR: /tmp/shared is not a directory owned by user 0"},
        {"user: XDG_RUNTIME_DIR writable by all", "mkdir -m 0777 /run/user-open", "nobody",
         "XDG_RUNTIME_DIR=/run/user-open", false, "XDG_RUNTIME_DIR: /run/user-open is not a directory owned by user"},
        {"user: XDG_RUNTIME_DIR of its own", "mkdir -m 0700 /run/user-own && chown 65534 /run/user-own", "nobody",
         "XDG_RUNTIME_DIR=/run/user-own", true, "Lockfile /run/user-own/quillor.lockfile written"},
        {"user: a folder of its own in /tmp", "", "nobody", "", true, "Lockfile /tmp/quillor-65534/quillor.lockfile"},
        {"user: a planted folder in /tmp", "mkdir -m 0777 /tmp/quillor-65534", "nobody", "", false,
         "/tmp/quillor-65534 is not a directory owned by user 65534"},
    };
    // A copy of the executable and the adapter library beside it, in a folder
    // the other user may enter wherever the build lies.
    const std::filesystem::path bin = std::filesystem::path(QUILLOR_EXE).parent_path();
    const TestOtherUserCopy copy(65534, 65534, {QUILLOR_EXE, (bin / "libzoktun.so").string()});
    if (!copy.reason().empty())
        GTEST_SKIP() << "lock-folder root test skipped: " << copy.reason();
    const std::string exeDir = std::filesystem::weakly_canonical(copy.folder()).string();
    const std::string exe = exeDir + "/" + std::filesystem::path(QUILLOR_EXE).filename().string();
    if (exeDir.rfind("/run/", 0) == 0)
        GTEST_SKIP() << "lock-folder root test skipped: the temporary folder lies under /run, which this test "
                        "replaces";
    const bool exeUnderTmp = exeDir.rfind("/tmp/", 0) == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestTempDir work;
        ASSERT_EQ(::chmod(work.path().c_str(), 0777), 0);  // the other user's working folder too
        // Fresh /run and /tmp for this run only; then quillor without the
        // TMPDIR the test process gives, as the case's user.
        const std::string user =
            std::string(c.runAs) == "root" ? "" : "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        // A copy inside /tmp is carried over into the fresh /tmp, at its own path.
        const std::string keep =
            exeUnderTmp ? "mkdir /run/.build && mount --bind \"$2\" /run/.build && mount -t tmpfs tmpfs /tmp && "
                          "mkdir -p \"$2\" && mount --bind /run/.build \"$2\" && umount /run/.build && "
                          "rmdir /run/.build && "
                        : "mount -t tmpfs tmpfs /tmp && ";
        const std::string script = std::string("mount --make-rprivate / && mount -t tmpfs tmpfs /run && ") + keep +
                                   (c.setup[0] ? std::string(c.setup) + " && " : "") + "exec " + user +
                                   "env -u TMPDIR " + c.env + " \"$1\" -t tcp -n 0";
        auto p = std::make_unique<TestDaemonProcess>(
            "/usr/bin/unshare", std::vector<std::string>{"-m", "sh", "-c", script, "sh", exe, exeDir}, work.path(),
            work.path());
        ASSERT_TRUE(p->started());
        if (c.starts) {
            ASSERT_TRUE(p->waitFor("Server::init: OK")) << p->output();
            p->signal(SIGTERM);
            EXPECT_EQ(p->wait(), 0) << p->output();
        } else {
            EXPECT_EQ(p->wait(), 1) << p->output();
            EXPECT_NE(p->output().find("quillor does not start"), std::string::npos) << p->output();
        }
        EXPECT_NE(p->output().find(c.output), std::string::npos) << p->output();
        EXPECT_FALSE(std::filesystem::exists(work.file("quillor.lockfile")));
    }
}

#endif  // QUILLOR_EXE
