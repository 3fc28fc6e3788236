// A full /dev/shm refuses a card when it is made, instead of handing out an
// object whose pages cannot all be had: touched later, such a page would
// look like an object cut short. Run with the tool in a mount namespace of
// its own, over a small tmpfs of its own at /dev/shm. Needs root and the
// unshare tool; skips otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "hxr5_sim_test_support.h"

namespace {

// What a shell script writes (standard output and error) and its exit
// code, run in a mount namespace of its own whose /dev/shm is a tmpfs of
// `size`; exit code 99 when that could not be set up.
HXR5SimToolResult InSmallShm(const std::string& size, const std::string& lines) {
    const std::string script = "mount --make-rprivate / && mount -t tmpfs -o size=" + size +
                               ",mode=1777 hxr5sim-test /dev/shm || exit 99\n" + lines;
    const std::string path = "/tmp/hxr5sim-small-shm-" + std::to_string(::getpid()) + ".sh";
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return {};
    std::fputs(script.c_str(), file);
    std::fclose(file);
    const HXR5SimToolResult result = HXR5SimRunShell("timeout -k 5 60 unshare -m sh " + path + " 2>&1");
    std::remove(path.c_str());
    return result;
}

TEST(HXR5SimSharedObjectRootTest, AFullShmRefusesACardWhenItIsMade) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "small /dev/shm test skipped: needs root";
    if (InSmallShm("1m", "true").exitCode != 0)
        GTEST_SKIP() << "small /dev/shm test skipped: needs unshare and a mount namespace with a tmpfs of its own";

    // 16 MiB: a card of the default size (32 MiB of frame memory, 32 MiB of
    // flash) does not fit; one of 64 KiB each does, and is whole.
    const std::string tool = std::string("'") + HXR5SIM_EXE + "' --bus full";
    const std::string lines[] = {
        tool + " create; echo \"default: $?\"",
        "echo \"objects: $(ls -A /dev/shm | wc -l)\"",
        tool + " push 0 1 2 3; echo \"push: $?\"",
        tool + " create --frame-memory 65536 --flash-size 65536; echo \"small: $?\"",
        tool + " push 0 0xAB 0xCD && " + tool + " reg read 0 0x100002",
        tool + " create --frame-memory 16777216 --flash-size 65536; echo \"large: $?\"",
        tool + " list | wc -l",
    };
    std::string script;
    for (const std::string& line : lines)
        script += line + "\n";
    const HXR5SimToolResult r = InSmallShm("16m", script);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("hxr5sim: cannot create the card: cannot make the card's shared object zokhxr5sim.full.card-"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(": /dev/shm has no room for its 66 MiB (No space left on device)\ndefault: 1\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("objects: 0\n"), std::string::npos) << "a create that fails leaves nothing behind\n" << r.out;
    EXPECT_EQ(r.out.find("damaged"), std::string::npos) << "no card was cut short\n" << r.out;
    EXPECT_NE(r.out.find("push: 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("small: 0\n0x000000AB\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("no room for its 18 MiB (No space left on device)\nlarge: 1\n1\n"), std::string::npos)
        << "the large card left the small one alone\n"
        << r.out;
}

}  // namespace
