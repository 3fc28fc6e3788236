// Stream ownership: who owns the device's video streams lives in the driver's
// virtual registers; these operations take, share, hand over and give back
// that ownership with register reads and writes alone. The driver decides a
// race: it refuses a code write while another live process owns the stream.
#include "chxr5_driver_interface.h"

#include "hxr5_hex.h"
#include "zok_debug.h"
#include "zok_process.h"
#include "zok_time.h"

#define DI_REPORT(severity, text) Report((severity), __FILE__, __LINE__, (text))

namespace {

// The owner as the driver keeps it.
struct Owner {
    uint32_t code = 0;
    uint32_t pid = 0;
};

// Reads the owner's code and process id; false when either read fails.
bool ReadOwner(CHXR5DriverInterface& device, Owner& owner) {
    return device.ReadRegister(kVRegApplicationCode, owner.code) && device.ReadRegister(kVRegApplicationPID, owner.pid);
}

// Up to kStreamAttempts code writes, kStreamRetryMs apart; true at the first that the driver takes.
bool WriteCodeWithRetries(CHXR5DriverInterface& device, uint32_t appCode) {
    for (uint32_t attempt = 0; attempt < CHXR5DriverInterface::kStreamAttempts; ++attempt) {
        if (device.WriteRegister(kVRegApplicationCode, appCode))
            return true;
        ZOKTime::Sleep(CHXR5DriverInterface::kStreamRetryMs);
    }
    return false;
}

}  // namespace

void CHXR5DriverInterface::WarnWhenAgentAbsent(const char* method, uint32_t appCode, int32_t pid) {
    uint32_t initialized = 1;
    if (!ReadRegister(kVRegServicesInitialized, initialized) || initialized != 0 || appCode == kAgentApplicationCode)
        return;
    DI_REPORT(ZOK_DebugSeverity_Warning,
              std::string("CHXR5DriverInterface::") + method + ": " + HXR5DeviceIDToString(GetDeviceID(), false) + "-" +
                  std::to_string(GetIndexNumber()) + " uninitialized by ZOKAgent, requesting app " + HXR5Hex8(appCode) +
                  ", pid=" + std::to_string(pid));
}

bool CHXR5DriverInterface::AcquireStreamForApplication(uint32_t appCode, int32_t pid) {
    WarnWhenAgentAbsent("AcquireStreamForApplication", appCode, pid);
    if (!WriteCodeWithRetries(*this, appCode)) {
        Owner owner;
        if (!ReadOwner(*this, owner) || ZOKProcess::IsValid(owner.pid))
            return false;  // a live owner is never displaced
        ReleaseStreamForApplication(owner.code, int32_t(owner.pid));
        if (!WriteCodeWithRetries(*this, appCode))
            return false;
    }
    return WriteRegister(kVRegApplicationPID, uint32_t(pid));
}

bool CHXR5DriverInterface::AcquireStreamForApplicationWithReference(uint32_t appCode, int32_t pid) {
    WarnWhenAgentAbsent("AcquireStreamForApplicationWithReference", appCode, pid);
    Owner owner;
    if (!ReadOwner(*this, owner))
        return false;
    if (!ZOKProcess::IsValid(owner.pid))
        ReleaseStreamForApplication(owner.code, int32_t(owner.pid));
    for (uint32_t round = 0; round < kStreamAttempts; ++round) {
        if (!ReadOwner(*this, owner))
            return false;
        if (owner.pid == 0) {
            if (!WriteRegister(kVRegApplicationCode, appCode))
                return false;
            WriteRegister(kVRegAcquireLinuxReferenceCount, 0);
            WriteRegister(kVRegAcquireLinuxReferenceCount, 1);
            return WriteRegister(kVRegApplicationPID, uint32_t(pid));
        }
        if (owner.code == appCode && owner.pid == uint32_t(pid))
            return WriteRegister(kVRegAcquireLinuxReferenceCount, 1);
        ZOKTime::Sleep(kStreamRetryMs);
    }
    return false;
}

bool CHXR5DriverInterface::ReleaseStreamForApplication(uint32_t, int32_t pid) {
    if (!WriteRegister(kVRegReleaseApplication, uint32_t(pid)))
        return false;
    WriteRegister(kVRegAcquireLinuxReferenceCount, 0);
    return true;
}

bool CHXR5DriverInterface::ReleaseStreamForApplicationWithReference(uint32_t appCode, int32_t pid) {
    Owner owner;
    uint32_t references = 0;
    if (!ReadOwner(*this, owner) || !ReadRegister(kVRegAcquireLinuxReferenceCount, references))
        return false;
    if (owner.code != appCode || owner.pid != uint32_t(pid))
        return false;
    if (references == 0)
        return true;
    if (references == 1)
        return ReleaseStreamForApplication(appCode, pid);
    return WriteRegister(kVRegReleaseLinuxReferenceCount, 1);
}

bool CHXR5DriverInterface::SetStreamingApplication(uint32_t appCode, int32_t pid) {
    if (!WriteRegister(kVRegForceApplicationCode, appCode))
        return false;
    return WriteRegister(kVRegForceApplicationPID, uint32_t(pid));
}

bool CHXR5DriverInterface::GetStreamingApplication(uint32_t& appCode, int32_t& pid) {
    if (!ReadRegister(kVRegApplicationCode, appCode))
        return false;
    uint32_t value = 0;
    if (!ReadRegister(kVRegApplicationPID, value))
        return false;
    pid = int32_t(value);
    return true;
}
