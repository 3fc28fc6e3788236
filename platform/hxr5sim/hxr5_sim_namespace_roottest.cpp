// A simulated card is one card across network namespaces: the hxr5sim tool
// run inside a namespace of its own sees and changes the registers and
// FIFOs that this process sees. Needs root and the ip tool; skips otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "hxr5_sim_far_side.h"
#include "hxr5_sim_test_support.h"

namespace {

class HXR5SimNamespace {
public:
    HXR5SimNamespace() {
        if (::geteuid() != 0) {
            reason = "needs root";
            return;
        }
        if (std::system("ip netns list >/dev/null 2>&1") != 0) {
            reason = "needs the ip tool with network namespaces";
            return;
        }
        name = "hxr5sim-" + std::to_string(::getpid());
        if (std::system(("ip netns add " + name).c_str()) != 0) {
            reason = "cannot create network namespace " + name;
            name.clear();
        }
    }
    ~HXR5SimNamespace() {
        if (!name.empty())
            std::system(("ip netns del " + name).c_str());
    }
    // The tool inside the namespace, bounded in time.
    HXR5SimToolResult Tool(const std::string& bus, const std::string& arguments) const {
        return HXR5SimRunTool(bus, arguments, "timeout 60 ip netns exec " + name + " ");
    }
    std::string reason;
    std::string name;
};

TEST(HXR5SimNamespaceTest, ToolInAnotherNetworkNamespaceSeesTheSameCard) {
    HXR5SimNamespace ns;
    if (!ns.reason.empty())
        GTEST_SKIP() << "namespace test skipped: " << ns.reason;
    HXR5SimTestBus bus;
    ASSERT_EQ(bus.Add(), 0) << bus.error;
    std::shared_ptr<HXR5SimCard> card = bus.Card(0);
    ASSERT_EQ(card->WriteRegister(300, 0x1234), 0u);
    EXPECT_EQ(ns.Tool(bus.name, "reg read 0 300").out, "0x00001234\n");
    ASSERT_EQ(ns.Tool(bus.name, "reg write 0 301 0x4321").exitCode, 0);
    uint32_t value = 0;
    ASSERT_EQ(card->ReadRegister(301, value), 0u);
    EXPECT_EQ(value, 0x4321u);

    ASSERT_EQ(ns.Tool(bus.name, "push 0 0xAAAA 0xBBBB").exitCode, 0);
    EXPECT_EQ(card->FifoCount(false), 2u);
    ASSERT_EQ(card->WriteRegister(0x100000, 0xCCCC), 0u);
    EXPECT_EQ(ns.Tool(bus.name, "pop 0 1").out, "0x0000CCCC\n");
    EXPECT_NE(ns.Tool(bus.name, "list").out.find("0x11001400"), std::string::npos);
}

}  // namespace
