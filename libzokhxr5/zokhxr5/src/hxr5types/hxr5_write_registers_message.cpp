/*
 * Builds a register-write message with its own copy of the register list and a zeroed array for
 * the indexes of failed writes.
 */
#include "hxr5_write_registers_message.h"

#include <cstring>

HXR5WriteRegistersMessage::HXR5WriteRegistersMessage(const HXR5RegisterInfoList& registers)
    : fHeader(HXR5_TYPE_WRITE_REGISTERS, kSize), numRegs(static_cast<uint32_t>(registers.size())), numFailures(0) {
    // Keeps the byte count computed below from wrapping in 32 bits.
    if (registers.size() > 0xFFFFFFFFull / sizeof(HXR5RegisterInfo))
        return;  // too many for one message: both buffers stay empty
    const uint32_t count = numRegs;
    // Testing count last skips the copy for an empty list.
    if (inRegInfos.Allocate(count * uint32_t(sizeof(HXR5RegisterInfo))) &&
        outBadRegIndexes.Allocate(count * uint32_t(sizeof(uint16_t))) && count) {
        std::memcpy(inRegInfos.GetHostPointer(), registers.data(), count * sizeof(HXR5RegisterInfo));
        std::memset(outBadRegIndexes.GetHostPointer(), 0, count * sizeof(uint16_t));
    }
}
