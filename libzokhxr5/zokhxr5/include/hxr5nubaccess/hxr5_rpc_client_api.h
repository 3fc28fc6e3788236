// HXR5RPCClientAPI: the interface of a remote or virtual device's client
// object, which a plug-in library makes through its export "CreateClient".
// The driver interface keeps one client per open remote device and sends it
// every register access, DMA transfer, interrupt wait, AutoCirculate command,
// driver message and capability question. The order of the virtual operations
// is the contract with plug-ins (clients are built inside them and called by
// place), so operations are only ever appended. A client is used by the
// threads that use its device; the caller owns it and deletes it through the
// virtual destructor. Plug-in code behind a client may throw; what CreateClient
// returns never lets an exception out.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>

#include "hxr5_auto_circulate_command.h"
#include "hxr5_buffer.h"
#include "hxr5_dictionary.h"
#include "hxr5_message_header.h"

class HXR5RPCClientAPI {
public:
    virtual ~HXR5RPCClientAPI() = default;

    // A text about the remote side (the driver's GetRemoteText); may be empty.
    virtual std::string HXR5GetRemoteText() { return ""; }
    // Kept for its place; the library never calls it.
    virtual bool HXR5Reserved1() { return false; }

    virtual std::string HXR5GetDescription() = 0;
    virtual std::ostream& HXR5Print(std::ostream& out) = 0;
    virtual bool HXR5Connect() = 0;
    virtual bool HXR5Disconnect() = 0;
    virtual bool HXR5IsConnected() = 0;
    virtual HXR5Dictionary HXR5GetConnectParams() = 0;

    // Kept for their places; the library never calls them.
    virtual bool HXR5Reserved2() { return false; }
    virtual bool HXR5Reserved3() { return false; }
    virtual bool HXR5Reserved4() { return false; }
    virtual bool HXR5Reserved5() { return false; }

    virtual bool HXR5ReadRegister(uint32_t registerNumber, uint32_t& value, uint32_t mask, uint32_t shift) = 0;
    virtual bool HXR5WriteRegister(uint32_t registerNumber, uint32_t value, uint32_t mask, uint32_t shift) = 0;
    virtual bool HXR5AutoCirculate(HXR5AutoCirculateCommand& command) = 0;
    // timeout in milliseconds.
    virtual bool HXR5WaitForInterrupt(uint32_t kind, uint32_t timeoutMs) = 0;
    // Offsets and pitches in bytes; 0 segments for a plain transfer.
    virtual bool HXR5DMATransfer(uint32_t engine, bool isRead, uint32_t frameNumber, HXR5Buffer& hostBuffer,
                                 uint32_t cardOffset, uint32_t segmentCount, uint32_t hostPitch, uint32_t cardPitch,
                                 bool synchronous) = 0;
    // A complete driver message, header first.
    virtual bool HXR5Message(HXR5MessageHeader* message) = 0;
    // Capability questions (HXR5FeatureID, HXR5QuantityID, item-list kinds):
    // true when the client answered.
    virtual bool HXR5GetBoolParam(uint32_t feature, bool& value) = 0;
    virtual bool HXR5GetNumericParam(uint32_t quantity, uint32_t& value) = 0;
    virtual bool HXR5GetSupportedItems(uint32_t kind, std::set<uint32_t>& items) = 0;

    // Loads and validates the plug-in the parameters name (HXR5PluginLoader;
    // the parameters gain the loader's entries) and asks its factory for a
    // client. Null when the plug-in is not found, not valid, has no factory or
    // makes none. The plug-in stays loaded while the client lives.
    static HXR5RPCClientAPI* CreateClient(HXR5Dictionary& params);
};

// The plug-in exports, as the library calls them.
using HXR5CreateClientFunction = HXR5RPCClientAPI* (*)(uint32_t* utilization, HXR5Dictionary& params,
                                                       uint32_t clientSDKVersion);
using HXR5GetRegistrationInfoFunction = bool (*)(uint32_t clientSDKVersion, HXR5Dictionary& info);
