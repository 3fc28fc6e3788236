// HXR5PluginClient: the client CreateClient hands out: it forwards every
// operation to the client a plug-in made, turns a plug-in's exception into a
// failed operation, and holds a share of that plug-in until the plug-in's
// client is deleted, so the plug-in's code stays loaded exactly as long as
// it may still run (whatever its utilization counter says). Same threading
// as the client it wraps.
#pragma once

#include "hxr5_plugin.h"
#include "hxr5_rpc_client_api.h"

class HXR5PluginClient : public HXR5RPCClientAPI {
public:
    // Takes ownership of client; plugin is the plug-in that made it.
    HXR5PluginClient(HXR5RPCClientAPI* client, const HXR5PluginPtr& plugin);
    ~HXR5PluginClient() override;
    HXR5PluginClient(const HXR5PluginClient&) = delete;
    HXR5PluginClient& operator=(const HXR5PluginClient&) = delete;

    std::string HXR5GetRemoteText() override;
    std::string HXR5GetDescription() override;
    std::ostream& HXR5Print(std::ostream& out) override;
    bool HXR5Connect() override;
    bool HXR5Disconnect() override;
    bool HXR5IsConnected() override;
    HXR5Dictionary HXR5GetConnectParams() override;
    bool HXR5ReadRegister(uint32_t registerNumber, uint32_t& value, uint32_t mask, uint32_t shift) override;
    bool HXR5WriteRegister(uint32_t registerNumber, uint32_t value, uint32_t mask, uint32_t shift) override;
    bool HXR5AutoCirculate(HXR5AutoCirculateCommand& command) override;
    bool HXR5WaitForInterrupt(uint32_t kind, uint32_t timeoutMs) override;
    bool HXR5DMATransfer(uint32_t engine, bool isRead, uint32_t frameNumber, HXR5Buffer& hostBuffer,
                         uint32_t cardOffset, uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                         bool synchronous) override;
    bool HXR5Message(HXR5MessageHeader* message) override;
    bool HXR5GetBoolParam(uint32_t feature, bool& value) override;
    bool HXR5GetNumericParam(uint32_t quantity, uint32_t& value) override;
    bool HXR5GetSupportedItems(uint32_t kind, std::set<uint32_t>& items) override;

    // The plug-in's own client.
    HXR5RPCClientAPI* inner() const { return mClient; }

private:
    HXR5RPCClientAPI* mClient;  // owned; deleted before the plug-in share goes
    HXR5PluginPtr mPlugin;
};
