// The driver interface's device I/O beyond registers and messages, where no
// transport carries it: nothing reaches a device. A remote device's client
// carries the plain and segmented transfers, the waits and AutoCirculate
// (chxr5_driver_interface_remote.cpp).
#include "chxr5_driver_interface.h"

bool CHXR5DriverInterface::ConfigureInterrupt(bool, HXR5InterruptKind) { return false; }

bool CHXR5DriverInterface::DmaTransfer(uint32_t, uint32_t, bool, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                       uint32_t, CHANNEL_P2P_STRUCT*&) {
    return false;
}

// Nothing is mapped or locked here: mapping fails, undoing succeeds.
bool CHXR5DriverInterface::MapFrameBuffers() { return false; }
bool CHXR5DriverInterface::UnmapFrameBuffers() { return true; }
bool CHXR5DriverInterface::MapRegisters() { return false; }
bool CHXR5DriverInterface::UnmapRegisters() { return true; }
bool CHXR5DriverInterface::MapVexo2Flash() { return false; }
bool CHXR5DriverInterface::UnmapVexo2Flash() { return true; }
bool CHXR5DriverInterface::UnlockAllHostBuffers() { return false; }
bool CHXR5DriverInterface::UnlockHostBuffer(uint64_t) { return false; }
bool CHXR5DriverInterface::LockHostBuffer(uint64_t, uint32_t) { return false; }
