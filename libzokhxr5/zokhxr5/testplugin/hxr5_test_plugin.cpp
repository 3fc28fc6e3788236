// The test plug-in: its registration and a client serving a device in
// memory. Variants (compile definitions) report another vendor or SDK
// version, lack registration keys or the client factory, or mark that they ran.
#include "hxr5_test_plugin.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "hxr5_rpc_client_api.h"

#ifndef HXR5_TEST_PLUGIN_VENDOR
#define HXR5_TEST_PLUGIN_VENDOR HXR5TestPlugin::kVendor
#endif
#ifndef HXR5_TEST_PLUGIN_SDK
#define HXR5_TEST_PLUGIN_SDK "v18.0.0"
#endif

namespace {

using namespace HXR5TestPlugin;

// Base 0 lets a parameter be written in decimal, in hex with 0x or in octal with a leading 0; text
// that is no number gives 0.
uint32_t Number(const std::string& text) { return uint32_t(std::strtoul(text.c_str(), nullptr, 0)); }

// Keeps the device as a map of 32-bit registers. An entry that was never written reads as 0,
// because operator[] creates it. Most calls do no work beyond leaving a count or their argument in
// one of the kRegister... entries, where a test reads it back through HXR5ReadRegister.
class TestClient : public HXR5RPCClientAPI {
public:
    TestClient(uint32_t* utilization, const HXR5Dictionary& params)
        : mUtilization(utilization), mParams(params), mConnected(params.hasKey("connected")) {
        mRegisters[50] = params.hasKey("boardid") ? Number(params.valueForKey("boardid")) : kDefaultBoardID;
        Count(+1);
    }
    // A client that already gave its count back through kRegisterDropUtilization must not do so
    // twice, or the counter would fall below the number of living clients.
    ~TestClient() override {
        if (!mDropped)
            Count(-1);
    }

    std::string HXR5GetRemoteText() override { return "test device at '" + mParams.valueForKey("host") + "'"; }
    std::string HXR5GetDescription() override { return mParams.valueForKey("description"); }
    std::ostream& HXR5Print(std::ostream& out) override {
        return out << "test client '" << mParams.valueForKey("host") << "'";
    }
    // With "connectfail" the && stops before the assignment, so a client that began as connected
    // stays so although the call fails.
    bool HXR5Connect() override { return !mParams.hasKey("connectfail") && (mConnected = true); }
    bool HXR5Disconnect() override {
        if (mParams.hasKey("disconnectfail"))
            return false;
        mConnected = false;
        return true;
    }
    bool HXR5IsConnected() override { return mConnected; }
    HXR5Dictionary HXR5GetConnectParams() override { return mParams; }

    bool HXR5ReadRegister(uint32_t number, uint32_t& value, uint32_t mask, uint32_t shift) override {
        std::lock_guard<std::mutex> guard(mLock);
        // Counted before the value is fetched, so a read of kRegisterReads includes itself: the
        // first read of a new client returns 1.
        ++mRegisters[kRegisterReads];
        // Shifting a 32-bit value by 32 or more is undefined in C++, so such a shift yields 0 and
        // a failed call.
        value = shift > 31 ? 0 : (mRegisters[number] & mask) >> shift;
        return shift <= 31;
    }
    bool HXR5WriteRegister(uint32_t number, uint32_t value, uint32_t mask, uint32_t shift) override {
        if (shift > 31)
            return false;
        std::lock_guard<std::mutex> guard(mLock);
        // Works once per client; mDropped then also keeps the destructor from counting down again.
        // The write itself still goes on to be stored like any other.
        if (number == kRegisterDropUtilization && !mDropped) {
            mDropped = true;
            Count(-1);
        }
        uint32_t& stored = mRegisters[number];
        // Only bits under the mask change. With 0xFF stored, value 3, mask 0xF0 and shift 4 leave
        // 0x0F | 0x30 = 0x3F.
        stored = (stored & ~mask) | ((value << shift) & mask);
        return true;
    }
    bool HXR5AutoCirculate(HXR5AutoCirculateCommand& command) override {
        return Note(kRegisterLastAutoCirculate, command.fCommand);
    }
    bool HXR5WaitForInterrupt(uint32_t kind, uint32_t) override { return Note(kRegisterLastInterrupt, kind); }
    bool HXR5DMATransfer(uint32_t, bool isRead, uint32_t, HXR5Buffer& host, uint32_t, uint32_t, uint32_t, uint32_t,
                         bool) override {
        std::lock_guard<std::mutex> guard(mLock);
        ++mRegisters[kRegisterTransfers];
        // A read fills the whole host buffer with one fixed byte, so a test can tell that the
        // transfer reached it; a write is only counted.
        if (isRead && host.GetHostPointer())
            std::memset(host.GetHostPointer(), 0xA5, host.GetByteCount());
        return true;
    }
    bool HXR5Message(HXR5MessageHeader* message) override {
        if (!message)
            return false;
        std::lock_guard<std::mutex> guard(mLock);
        ++mRegisters[kRegisterMessages];
        mRegisters[kRegisterLastMessageType] = message->fType;
        return true;
    }
    // Without a matching parameter the call fails and leaves the value as it was, so "not
    // answered" differs from an answer of 0. The numeric and item questions follow the same rule.
    bool HXR5GetBoolParam(uint32_t feature, bool& value) override {
        const std::string key = "bool" + std::to_string(feature);
        if (!mParams.hasKey(key))
            return false;
        value = mParams.valueForKey(key) == "1";
        return true;
    }
    bool HXR5GetNumericParam(uint32_t quantity, uint32_t& value) override {
        const std::string key = "num" + std::to_string(quantity);
        if (!mParams.hasKey(key))
            return false;
        value = Number(mParams.valueForKey(key));
        return true;
    }
    bool HXR5GetSupportedItems(uint32_t kind, std::set<uint32_t>& items) override {
        const std::string key = "items" + std::to_string(kind);
        if (!mParams.hasKey(key))
            return false;
        items.clear();
        std::string list = mParams.valueForKey(key);
        // Splits at '_': "1_5" gives 1 from position 0, then 5 from position 2. For the last item
        // find returns npos, which min cuts to the list's size, and start then passes the end. An
        // empty list succeeds with no items.
        for (size_t start = 0; start < list.size();) {
            const size_t comma = std::min(list.find('_', start), list.size());
            items.insert(Number(list.substr(start, comma - start)));
            start = comma + 1;
        }
        return true;
    }

private:
    // Takes mLock itself, and std::mutex is not recursive, so a caller must not hold it already.
    bool Note(uint32_t number, uint32_t value) {
        std::lock_guard<std::mutex> guard(mLock);
        mRegisters[number] = value;
        return true;
    }
    void Count(int delta) {
        // The counter lies outside the client, so it is changed atomically; mLock guards only this
        // client's registers. A delta of -1 becomes 0xFFFFFFFF, and adding that wraps round to one
        // less.
        if (mUtilization)
            std::atomic_ref<uint32_t>(*mUtilization).fetch_add(uint32_t(delta));
    }

    uint32_t* mUtilization;
    HXR5Dictionary mParams;
    bool mConnected;
    bool mDropped = false;
    std::mutex mLock;
    std::map<uint32_t, uint32_t> mRegisters;
};

#ifdef HXR5_TEST_PLUGIN_SWAPPED
// This library must never run: the tests swap it in after its good twin was checked.
__attribute__((constructor)) void MarkThatItRan() { setenv(kSwappedRanVariable, "1", 1); }
#endif

}  // namespace

extern "C" __attribute__((visibility("default"))) bool GetRegistrationInfo(uint32_t, HXR5Dictionary& info) {
    info.insert("Vendor", HXR5_TEST_PLUGIN_VENDOR);
    info.insert("CommonName", kCommonName);
    info.insert("OrgUnit", kOrgUnit);
    info.insert("LongName", kLongName);
    info.insert("Description", "Registers and messages of a device kept in memory");
    info.insert("Copyright", "Copyright (c) ZOK, for tests only");
    info.insert("HXR5SDKVersion", HXR5_TEST_PLUGIN_SDK);
#ifndef HXR5_TEST_PLUGIN_WITHOUT_NAMES
    info.insert("ShortName", kShortName);
    info.insert("Version", "1.0");
#endif
    return true;
}

#ifndef HXR5_TEST_PLUGIN_WITHOUT_FACTORY
// The caller gets a client made with new. With "nullclient" it returns before one is constructed,
// so the utilization counter stays unchanged.
extern "C" __attribute__((visibility("default"))) HXR5RPCClientAPI* CreateClient(uint32_t* utilization,
                                                                                 HXR5Dictionary& params, uint32_t) {
    if (params.hasKey("nullclient"))
        return nullptr;
    return new TestClient(utilization, params);
}
#endif
