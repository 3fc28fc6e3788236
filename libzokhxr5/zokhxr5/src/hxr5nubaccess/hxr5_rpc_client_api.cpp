/*
 * Creates a client through a plug-in's CreateClient function and wraps it, so the caller deals
 * with one interface and gets null on failure.
 */
#include "hxr5_rpc_client_api.h"

#include <new>
#include <sstream>

#include "hxr5_plugin_client.h"
#include "hxr5_plugin_loader.h"
#include "hxr5_plugin_support.h"
#include "hxr5_secret_keys.h"
#include "zok_debug.h"

HXR5RPCClientAPI* HXR5RPCClientAPI::CreateClient(HXR5Dictionary& params) {
    HXR5PluginLoader loader(params);
    auto factory = reinterpret_cast<HXR5CreateClientFunction>(loader.getFunctionAddress("CreateClient"));
    if (!factory)
        return nullptr;
    HXR5RPCClientAPI* made = nullptr;
    try {
        made = factory(loader.getUtilizationCounter(), params, kHXR5ClientSDKVersion);
    } catch (...) {
        made = nullptr;  // a plug-in's exception never passes into the library
    }
    // The wrapper takes the loader's plug-in as well as the client, since the loader itself ends
    // with this function.
    HXR5RPCClientAPI* client = made ? new (std::nothrow) HXR5PluginClient(made, loader.plugin()) : nullptr;
    const std::string self = "HXR5RPCClientAPI::CreateClient: 'CreateClient' ";
    if (!client) {
        // Reached with a client when only the wrapper's allocation failed; nobody else would
        // delete it. An exception from its destructor is swallowed, as with the factory.
        if (made) {
            try {
                delete made;
            } catch (...) {
            }
        }
        std::ostringstream text;
        HXR5HideSecrets(params).print(text << self << "returned NULL client instance from: ", true);
        ZOK_DEBUG_REPORT(ZOK_DebugUnit_RPCClient, ZOK_DebugSeverity_Error, text.str());
        return nullptr;
    }
    ZOK_DEBUG_REPORT(ZOK_DebugUnit_RPCClient, ZOK_DebugSeverity_Info,
                     self + "created client instance " + HXR5AddressText(client));
    return client;
}
