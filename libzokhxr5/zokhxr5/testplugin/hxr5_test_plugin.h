// The test plug-in the device library's tests build, sign and load: the names
// its registration reports (which the test certificates carry) and the
// registers through which its client shows what reached it. Its client
// serves a device in memory; the device parameters (query options of the
// device URL) steer it:
//   boardid=N        register 50 (default 0x11001400)
//   connected        the client is connected from the start
//   connectfail, disconnectfail   HXR5Connect / HXR5Disconnect fail
//   description=T    its description
//   nullclient       the factory makes no client
//   boolN=0|1, numN=V, itemsN=a_b   answers to capability questions N
#pragma once

#include <cstdint>

namespace HXR5TestPlugin {

constexpr const char* kVendor = "ZOK Test Vendor";
constexpr const char* kCommonName = "ZOK Test Signing CA";
constexpr const char* kOrgUnit = "Remote Devices";
constexpr const char* kShortName = "ZOKTest";
constexpr const char* kLongName = "ZOK Test Remote Device";

constexpr uint32_t kDefaultBoardID = 0x11001400;

// Registers of the client beyond those a card has.
constexpr uint32_t kRegisterReads = 0x7000;            // register reads so far
constexpr uint32_t kRegisterMessages = 0x7001;         // driver messages so far
constexpr uint32_t kRegisterLastMessageType = 0x7002;  // the last message's kind
constexpr uint32_t kRegisterLastAutoCirculate = 0x7003;
constexpr uint32_t kRegisterLastInterrupt = 0x7004;
constexpr uint32_t kRegisterTransfers = 0x7005;  // DMA transfers so far
// A write lowers the utilization counter while the client still lives, as a
// plug-in with that fault would.
constexpr uint32_t kRegisterDropUtilization = 0x7006;

// Set in the environment by the library variant that must never run.
constexpr const char* kSwappedRanVariable = "HXR5_TEST_PLUGIN_SWAPPED_RAN";

}  // namespace HXR5TestPlugin
