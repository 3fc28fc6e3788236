// Interrupts and events through the kernel driver: enabling a kind, a port
// event per subscribed kind that the driver signals, the driver's counts, and
// the waits on those events.
#include "chxr5_win_driver_interface.h"
#include "hxr5_interrupt_ioctls.h"
#include "zok_debug.h"
#include "zok_time.h"

#define WDI_REPORT(text) Report(ZOK_DebugSeverity_Error, __FILE__, __LINE__, (text))

namespace {

// The first slot past those WaitStatistic returns (2 to 15), so the time of count requests never
// mixes with that of waits.
constexpr uint32_t kStatInterruptCount = 16;

// The timing statistic of a wait on a kind.
uint32_t WaitStatistic(HXR5InterruptKind kind) {
    // Thirteen kinds have a slot of their own. The rest share 15, so a wait on eAudio and one on
    // eOutput2 add to the same statistic.
    switch (kind) {
    case eInput1: return 2;
    case eInput2: return 3;
    case eInput3: return 4;
    case eInput4: return 5;
    case eInput5: return 6;
    case eInput6: return 7;
    case eInput7: return 8;
    case eInput8: return 9;
    case eOutput1: return 10;
    case eUart1Rx: return 11;
    case eUart1Tx: return 12;
    case eUart2Rx: return 13;
    case eUart2Tx: return 14;
    default: return 15;
    }
}

const char* YesNo(bool yes) { return yes ? "Y" : "N"; }

}  // namespace

bool CHXR5WinDriverInterface::ConfigureInterrupt(bool enable, HXR5InterruptKind kind) {
    // A remote device is refused here, whereas subscribing and waiting hand it to the base class.
    if (IsRemote() || !IsOpen())
        return false;
    HXR5InterruptControlIoctl record(enable, kind);
    const uint32_t error = SendRecord(record.header, sizeof record, sizeof record);
    if (error == HXR5DevicePort::kSuccess)
        return true;
    WDI_REPORT("CHXR5WinDriverInterface::ConfigureInterrupt: interruptType=" + std::to_string(kind) +
               " enable=" + YesNo(enable) + " failed: " + ErrorText(error));
    return false;
}

bool CHXR5WinDriverInterface::ConfigureSubscription(bool subscribe, HXR5InterruptKind kind, EventHandle& slot) {
    if (!IsOpen() && !IsRemote())
        return false;
    // The base class runs before any request, so what it does stands even when the driver then
    // refuses. Its result counts only for a remote device.
    const bool booked = CHXR5DriverInterface::ConfigureSubscription(subscribe, kind, slot);
    if (IsRemote())
        return booked;
    // A local copy: the slot takes a new event only once the driver has accepted it.
    EventHandle event = slot;
    if (subscribe && event != HXR5DevicePort::kNoEvent)
        return true;  // one event per kind
    if (!subscribe && event == HXR5DevicePort::kNoEvent)
        return true;
    uint32_t error = HXR5DevicePort::kSuccess;
    if (subscribe)
        error = _port->CreateEvent(event);
    // When no event could be created the request is skipped, and the creation error falls through
    // to the report below.
    if (error == HXR5DevicePort::kSuccess) {
        HXR5EventIoctl record = HXR5EventIoctl::Subscription(subscribe, event, kind);
        error = SendRecord(record.header, sizeof record, sizeof record);
    }
    if (error == HXR5DevicePort::kSuccess) {
        if (subscribe) {
            slot = event;
        } else {
            // Closed only after the driver has accepted the unsubscription, so it is not left
            // signalling a closed event.
            _port->CloseEvent(event);
            slot = HXR5DevicePort::kNoEvent;
        }
        return true;
    }
    // Undoes a failed subscription. A failed unsubscription keeps event and slot, because the
    // driver may still signal the event and the caller can try again.
    if (subscribe) {
        if (event != HXR5DevicePort::kNoEvent)
            _port->CloseEvent(event);
        slot = HXR5DevicePort::kNoEvent;
    }
    WDI_REPORT("CHXR5WinDriverInterface::ConfigureSubscription: interruptType=" + std::to_string(kind) +
               " subscribe=" + YesNo(subscribe) + " failed: " + ErrorText(error));
    return false;
}

bool CHXR5WinDriverInterface::GetInterruptCount(HXR5InterruptKind kind, uint32_t& count) {
    if (IsRemote() || !IsOpen())
        return false;
    HXR5EventIoctl record = HXR5EventIoctl::CountRequest(kind);
    ZOKDebug::StatTimerStart(kStatInterruptCount);
    const uint32_t error = SendRecord(record.header, sizeof record, sizeof record);
    ZOKDebug::StatTimerStop(kStatInterruptCount);
    if (error == HXR5DevicePort::kSuccess) {
        // Written on success only; a failed request leaves the caller's value as it was.
        count = record.value;
        return true;
    }
    WDI_REPORT("CHXR5WinDriverInterface::GetInterruptCount: interruptType=" + std::to_string(kind) +
               " failed: " + ErrorText(error));
    return false;
}

bool CHXR5WinDriverInterface::WaitForInterrupt(HXR5InterruptKind kind, uint32_t timeoutMs) {
    if (IsRemote())
        return CHXR5DriverInterface::WaitForInterrupt(kind, timeoutMs);
    if (!IsOpen() || kind >= kHXR5NumInterruptKinds)
        return false;
    const EventHandle event = GetInterruptEvent(kind);
    // The sleep takes a signed count: uncapped, a time-out of 0xFFFFFFFF would become -1, so
    // anything above 0x7FFFFFFF sleeps 0x7FFFFFFF ms.
    if (event == HXR5DevicePort::kNoEvent) {
        // Never subscribed: a polling caller keeps its pace.
        ZOKTime::Sleep(int32_t(timeoutMs > 0x7FFFFFFF ? 0x7FFFFFFF : timeoutMs));
        return false;
    }
    const uint32_t statistic = WaitStatistic(kind);
    ZOKDebug::StatTimerStart(statistic);
    const HXR5DevicePort::WaitResult result = _port->WaitEvent(event, timeoutMs);
    ZOKDebug::StatTimerStop(statistic);
    if (result != HXR5DevicePort::WaitResult::Signalled)
        return false;
    // Counts signalled waits on this object, apart from the driver's own count that
    // GetInterruptCount fetches.
    BumpEventCount(kind);
    return true;
}

int CHXR5WinDriverInterface::GetInterruptEventDescriptor(HXR5InterruptKind kind) {
    // The descriptor belongs to the event, so it is of no use once an unsubscription has closed
    // that event.
    const EventHandle event = GetInterruptEvent(kind);
    if (event == HXR5DevicePort::kNoEvent || !_port)
        return -1;
    return _port->GetEventDescriptor(event);
}
