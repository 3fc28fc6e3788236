// CHXR5DriverInterface for a remote device: attaching the client a signed
// plug-in makes, the base I/O operations that go to it, and the remote
// description.
#include <sstream>
#include <vector>

#include "chxr5_driver_interface.h"
#include "hxr5_device_spec_parser.h"
#include "hxr5_plugin_loader.h"
#include "hxr5_rpc_client_api.h"
#include "hxr5_secret_keys.h"
#include "zok_debug.h"
#include "zok_string.h"

// A macro and not a function, so that __FILE__ and __LINE__ name the place that reports.
#define DI_REPORT(severity, text) Report((severity), __FILE__, __LINE__, (text))

namespace {

// Calls through the pointer, so CloseRemote must take this text before it deletes the client.
std::string Printed(HXR5RPCClientAPI* client) {
    std::ostringstream out;
    client->HXR5Print(out);
    return out.str();
}

}  // namespace

void CHXR5DriverInterface::DeleteRemoteClient() {
    delete _remoteClient;
    _remoteClient = nullptr;
}

// Success leaves _remoteClient set and _isOpen true. The client must be connected and its board ID
// register must read as something other than 0 and 0xFFFFFFFF; a failure at either stage deletes
// the client made here.
bool CHXR5DriverInterface::OpenRemote(const HXR5DeviceSpecParser& parser) {
    // Sockets need no start-up here; the plug-in's transport opens its own.
    if (parser.Specification().empty() || parser.HasErrors()) {
        std::ostringstream errors;
        parser.PrintErrors(errors);
        DI_REPORT(ZOK_DebugSeverity_Error,
                  "CHXR5DriverInterface::OpenRemote: Bad parser: " + HXR5HideSecretsInQuery(errors.str()));
        return false;
    }
    if (parser.IsLocalDevice()) {
        DI_REPORT(ZOK_DebugSeverity_Error,
                  "CHXR5DriverInterface::OpenRemote: Parser infers local device: " + parser.InfoString());
        return false;
    }
    HXR5Dictionary params = parser.Results();
    DI_REPORT(ZOK_DebugSeverity_Debug, "CHXR5DriverInterface::OpenRemote: Opening " + parser.InfoString());
    HXR5RPCClientAPI* client = HXR5RPCClientAPI::CreateClient(params);
    // A null client ends the open with no report from this function.
    if (!client)
        return false;
    // Quoted in the reports with the values of secret parameters hidden.
    const std::string specification = HXR5HideSecretsInQuery(parser.Specification());
    // A client that is already connected is not asked to connect again. On failure only the local
    // pointer holds it, so it is deleted here before CloseRemote clears _isOpen.
    if (!client->HXR5IsConnected() && !client->HXR5Connect()) {
        DI_REPORT(ZOK_DebugSeverity_Error,
                  "CHXR5DriverInterface::OpenRemote: Failed to connect/open '" + specification + "'");
        delete client;
        CloseRemote();
        return false;
    }
    // ReadRegister sends its request through _remoteClient, so the member has to be set before the
    // board ID can be read.
    _remoteClient = client;
    uint32_t boardID = 0;
    if (ReadRegister(kRegBoardID, boardID, 0xFFFFFFFF, 0)) {
        _boardID = HXR5DeviceID(boardID);
        // Both values count as no device: a read that succeeds but gives 0 or 0xFFFFFFFF makes
        // _isOpen false, and the ID just stored is replaced by DEVICE_ID_NOTFOUND below.
        _isOpen = boardID != 0 && boardID != 0xFFFFFFFF;
    }
    if (!_isOpen) {
        DI_REPORT(ZOK_DebugSeverity_Error, "CHXR5DriverInterface::OpenRemote: Failed to open '" + specification + "'");
        // With the client deleted first, CloseRemote takes its early return: no HXR5Disconnect and
        // no closing reports.
        DeleteRemoteClient();
        CloseRemote();
        _boardID = DEVICE_ID_NOTFOUND;
        return false;
    }
    return true;
}

// The result tells whether there was a client to close, not whether the disconnect worked: after a
// failed HXR5Disconnect the client is deleted all the same and the result is true.
bool CHXR5DriverInterface::CloseRemote() {
    if (!_remoteClient) {
        _isOpen = false;
        return false;
    }
    DI_REPORT(ZOK_DebugSeverity_Debug, "CHXR5DriverInterface::CloseRemote: Closing remote: " + Printed(_remoteClient));
    if (_remoteClient->HXR5Disconnect())
        DI_REPORT(ZOK_DebugSeverity_Info,
                  "CHXR5DriverInterface::CloseRemote: Remote closed: " + Printed(_remoteClient));
    else
        DI_REPORT(ZOK_DebugSeverity_Error,
                  "CHXR5DriverInterface::CloseRemote: Remote close (HXR5Disconnect) failed: " + Printed(_remoteClient));
    DeleteRemoteClient();
    _isOpen = false;
    return true;
}

bool CHXR5DriverInterface::WriteRegister(uint32_t registerNumber, uint32_t value, uint32_t mask, uint32_t shift) {
    return IsRemote() && _remoteClient->HXR5WriteRegister(registerNumber, value, mask, shift);
}

// When the object is not remote, value keeps what the caller put in it, so check the result before
// using it.
bool CHXR5DriverInterface::ReadRegister(uint32_t registerNumber, uint32_t& value, uint32_t mask, uint32_t shift) {
    return IsRemote() && _remoteClient->HXR5ReadRegister(registerNumber, value, mask, shift);
}

bool CHXR5DriverInterface::DmaTransfer(uint32_t engine, bool isRead, uint32_t frameNumber, uint64_t hostAddress,
                                       uint32_t cardOffset, uint32_t byteCount, bool synchronous) {
    return DmaTransfer(engine, isRead, frameNumber, hostAddress, cardOffset, byteCount, 0, 0, 0, synchronous);
}

bool CHXR5DriverInterface::DmaTransfer(uint32_t engine, bool isRead, uint32_t frameNumber, uint64_t hostAddress,
                                       uint32_t cardOffset, uint32_t byteCount, uint32_t segmentCount,
                                       uint32_t hostPitch, uint32_t cardPitch, bool synchronous) {
    if (!_remoteClient)
        return false;
    // The caller's memory, referred to and not owned.
    HXR5Buffer host(reinterpret_cast<void*>(uintptr_t(hostAddress)), byteCount);
    return _remoteClient->HXR5DMATransfer(engine, isRead, frameNumber, host, cardOffset, segmentCount, hostPitch,
                                          cardPitch, synchronous);
}

bool CHXR5DriverInterface::WaitForInterrupt(HXR5InterruptKind kind, uint32_t timeoutMs) {
    return _remoteClient && _remoteClient->HXR5WaitForInterrupt(kind, timeoutMs);
}

bool CHXR5DriverInterface::AutoCirculate(HXR5AutoCirculateCommand& command) {
    // Frame stamps, pre-roll, transfers, timed starts and capture tasks need
    // the kernel driver's memory access: a remote device has none of them.
    switch (command.fCommand) {
    // Only these commands reach the client. HXR5_AC_CMD_TRANSFER, for one, falls to the default
    // and returns false without a call, even on a connected device.
    case HXR5_AC_CMD_INIT:
    case HXR5_AC_CMD_START:
    case HXR5_AC_CMD_STOP:
    case HXR5_AC_CMD_PAUSE:
    case HXR5_AC_CMD_GET_STATUS:
    case HXR5_AC_CMD_FLUSH:
    case HXR5_AC_CMD_ABORT:
    case HXR5_AC_CMD_SET_ACTIVE_FRAME: return IsRemote() && _remoteClient->HXR5AutoCirculate(command);
    default: return false;
    }
}

bool CHXR5DriverInterface::IsRemoteConnected() const { return IsRemote() && _remoteClient->HXR5IsConnected(); }

std::string CHXR5DriverInterface::GetRemoteText() const {
    return IsRemote() ? _remoteClient->HXR5GetRemoteText() : std::string();
}

// The caller's earlier entries in params are lost in either case; without a remote client it comes
// back empty, with false.
bool CHXR5DriverInterface::GetConnectParams(HXR5Dictionary& params) const {
    params = IsRemote() ? _remoteClient->HXR5GetConnectParams() : HXR5Dictionary();
    return IsRemote();
}

// The client's own description wins. Otherwise the text is built from the connect parameters: a
// name, quoted if it is the long one, then at most one further detail.
std::string CHXR5DriverInterface::GetDescription() {
    if (!IsRemote())
        return std::string();
    const std::string description = _remoteClient->HXR5GetDescription();
    if (!description.empty())
        return description;
    HXR5Dictionary params;
    GetConnectParams(params);
    std::vector<std::string> parts;
    if (params.hasKey("LongName"))
        parts.push_back("\"" + params.valueForKey("LongName") + "\"");
    else if (params.hasKey("ShortName"))
        parts.push_back(params.valueForKey("ShortName"));
    // The order is the preference: the first key present supplies the detail and ends the loop, so
    // Vendor counts only when the other two are missing.
    for (const char* key : {"Description", HXR5PluginLoader::kRightsNoticeKey, "Vendor"})
        if (params.hasKey(key)) {
            parts.push_back(params.valueForKey(key));
            break;
        }
    return ZOKString::Join(parts, ", ");
}
