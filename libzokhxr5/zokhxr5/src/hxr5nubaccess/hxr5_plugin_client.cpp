/*
 * Passes each operation to the wrapped client inside a try block, so that no exception from
 * plug-in code reaches the caller. Operations that return a value share one helper and give false,
 * an empty text or an empty dictionary on an exception; printing and destruction have their own
 * handlers. A caller cannot tell such a failure from a plug-in that returned the same value
 * itself.
 */
#include "hxr5_plugin_client.h"

#include <utility>

namespace {

// Runs a call into plug-in code; an exception from it gives fallback.
template <typename Result, typename Call>
Result Guarded(Result fallback, Call&& call) {
    try {
        // The result is built inside the try, so an exception while copying or moving it is caught
        // as well.
        return std::forward<Call>(call)();
    } catch (...) {
        return fallback;
    }
}

}  // namespace

// The client must not be null: the operations below dereference it without a check, and catching
// exceptions does not help against that.
HXR5PluginClient::HXR5PluginClient(HXR5RPCClientAPI* client, const HXR5PluginPtr& plugin)
    : mClient(client), mPlugin(plugin) {}

HXR5PluginClient::~HXR5PluginClient() {
    // Destructors are noexcept by default, so an exception leaving this one would end the program.
    try {
        delete mClient;
    } catch (...) {
    }
    // mPlugin goes after this body: the library may be freed only now.
}

std::string HXR5PluginClient::HXR5GetRemoteText() {
    return Guarded(std::string(), [&] { return mClient->HXR5GetRemoteText(); });
}
std::string HXR5PluginClient::HXR5GetDescription() {
    return Guarded(std::string(), [&] { return mClient->HXR5GetDescription(); });
}
std::ostream& HXR5PluginClient::HXR5Print(std::ostream& out) {
    // Written without the helper because the stream must be returned either way. Text sent before
    // an exception stays in the stream, and exceptions thrown by the stream itself are swallowed
    // too.
    try {
        mClient->HXR5Print(out);
    } catch (...) {
    }
    return out;
}
bool HXR5PluginClient::HXR5Connect() {
    return Guarded(false, [&] { return mClient->HXR5Connect(); });
}
bool HXR5PluginClient::HXR5Disconnect() {
    return Guarded(false, [&] { return mClient->HXR5Disconnect(); });
}
bool HXR5PluginClient::HXR5IsConnected() {
    return Guarded(false, [&] { return mClient->HXR5IsConnected(); });
}
HXR5Dictionary HXR5PluginClient::HXR5GetConnectParams() {
    return Guarded(HXR5Dictionary(), [&] { return mClient->HXR5GetConnectParams(); });
}
// value goes to the plug-in by reference, so after an exception it holds whatever the plug-in had
// written by then. Use it only when the result is true.
bool HXR5PluginClient::HXR5ReadRegister(uint32_t registerNumber, uint32_t& value, uint32_t mask, uint32_t shift) {
    return Guarded(false, [&] { return mClient->HXR5ReadRegister(registerNumber, value, mask, shift); });
}
bool HXR5PluginClient::HXR5WriteRegister(uint32_t registerNumber, uint32_t value, uint32_t mask, uint32_t shift) {
    return Guarded(false, [&] { return mClient->HXR5WriteRegister(registerNumber, value, mask, shift); });
}
bool HXR5PluginClient::HXR5AutoCirculate(HXR5AutoCirculateCommand& command) {
    return Guarded(false, [&] { return mClient->HXR5AutoCirculate(command); });
}
bool HXR5PluginClient::HXR5WaitForInterrupt(uint32_t kind, uint32_t timeoutMs) {
    return Guarded(false, [&] { return mClient->HXR5WaitForInterrupt(kind, timeoutMs); });
}
bool HXR5PluginClient::HXR5DMATransfer(uint32_t engine, bool isRead, uint32_t frameNumber, HXR5Buffer& hostBuffer,
                                       uint32_t cardOffset, uint32_t segmentCount, uint32_t hostPitch,
                                       uint32_t cardPitch, bool synchronous) {
    // Capturing by reference is enough here, since the helper runs the call before this function
    // returns and keeps no copy of it.
    return Guarded(false, [&] {
        return mClient->HXR5DMATransfer(engine, isRead, frameNumber, hostBuffer, cardOffset, segmentCount, hostPitch,
                                        cardPitch, synchronous);
    });
}
// The pointer is handed on unchecked; what a null message means is up to the wrapped client.
bool HXR5PluginClient::HXR5Message(HXR5MessageHeader* message) {
    return Guarded(false, [&] { return mClient->HXR5Message(message); });
}
bool HXR5PluginClient::HXR5GetBoolParam(uint32_t feature, bool& value) {
    return Guarded(false, [&] { return mClient->HXR5GetBoolParam(feature, value); });
}
bool HXR5PluginClient::HXR5GetNumericParam(uint32_t quantity, uint32_t& value) {
    return Guarded(false, [&] { return mClient->HXR5GetNumericParam(quantity, value); });
}
// An exception part way through can leave some items already added to the set, even though the
// result is false.
bool HXR5PluginClient::HXR5GetSupportedItems(uint32_t kind, std::set<uint32_t>& items) {
    return Guarded(false, [&] { return mClient->HXR5GetSupportedItems(kind, items); });
}
