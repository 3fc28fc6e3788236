// Numbers of the kernel driver's virtual registers (from 10000 on) that the
// device library itself reads and writes. The driver keeps them; they are
// read and written with the same register requests as the card's registers.
#pragma once

#include <cstdint>

// clang-format off
#define HXR5_VIRTUAL_REGISTERS(X) \
    X(kVRegDriverVersion, 10000) \
    X(kVRegGlobalAudioPlaybackMode, 10003) \
    X(kVRegVDevReadyRegNum, 10011) \
    X(kVRegInputSelect, 10020) \
    X(kVRegRestoreHardwareProcampRegisters, 10054) \
    X(kVRegRP188SourceSelect, 10165) \
    X(kVRegDynFirmwareUpdateCounts, 10643)
// clang-format on

#define HXR5_VIRTUAL_REGISTER_ENUMERATOR(name, number) name = number,
enum HXR5VirtualRegisterNumber : uint32_t { HXR5_VIRTUAL_REGISTERS(HXR5_VIRTUAL_REGISTER_ENUMERATOR) };
#undef HXR5_VIRTUAL_REGISTER_ENUMERATOR
