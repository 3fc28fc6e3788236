/*
 * Packs a list of register writes into one driver message and prints that message with its
 * failures. The constructor copies the records into one allocated buffer and zeroes a second,
 * which holds a 16-bit slot per record for the indexes of failed writes. The printer follows those
 * indexes back to the records.
 */
#include "hxr5_write_registers_message.h"

#include <cstring>

HXR5WriteRegistersMessage::HXR5WriteRegistersMessage(const HXR5RegisterInfoList& registers)
    : fHeader(HXR5_TYPE_WRITE_REGISTERS, kSize), numRegs(static_cast<uint32_t>(registers.size())), numFailures(0) {
    // Buffer sizes are 32-bit, so with 16-byte records 268,435,455 is the largest count whose byte
    // total still fits.
    if (registers.size() > 0xFFFFFFFFull / sizeof(HXR5RegisterInfo))
        return;  // too many for one message: both buffers stay empty
    const uint32_t count = numRegs;
    if (inRegInfos.Allocate(count * uint32_t(sizeof(HXR5RegisterInfo))) &&
        outBadRegIndexes.Allocate(count * uint32_t(sizeof(uint16_t))) && count) {
        std::memcpy(inRegInfos.GetHostPointer(), registers.data(), count * sizeof(HXR5RegisterInfo));
        std::memset(outBadRegIndexes.GetHostPointer(), 0, count * sizeof(uint16_t));
    }
}

std::ostream& operator<<(std::ostream& out, const HXR5WriteRegistersMessage& message) {
    out << message.fHeader << ": numRegs=" << message.numRegs << " inRegInfos=" << message.inRegInfos
        << " numFailures=" << message.numFailures << " outBadRegIndexes=" << message.outBadRegIndexes << ": "
        << message.fTrailer;
    const uint32_t records = message.inRegInfos.GetByteCount() / sizeof(HXR5RegisterInfo);
    const uint32_t slots = message.outBadRegIndexes.GetByteCount() / sizeof(uint16_t);
    // Failure lines need both buffers, at least one record and slot, and a nonzero failure count.
    if (!message.outBadRegIndexes.IsProvided() || !message.inRegInfos.IsProvided() || records == 0 || slots == 0 ||
        message.numFailures == 0)
        return out;
    out << std::endl;
    const uint8_t* slotBytes = static_cast<const uint8_t*>(message.outBadRegIndexes.GetHostPointer());
    const uint8_t* recordBytes = static_cast<const uint8_t*>(message.inRegInfos.GetHostPointer());
    for (uint32_t i = 0; i < slots; ++i) {
        uint16_t index;
        std::memcpy(&index, slotBytes + i * sizeof(uint16_t), sizeof(index));
        // The index comes from the driver; skipping one past the last record keeps the copy below
        // inside the record buffer.
        if (index >= records)
            continue;
        HXR5RegisterInfo info;
        std::memcpy(&info, recordBytes + size_t(index) * sizeof(HXR5RegisterInfo), sizeof(info));
        out << "Failure " << i << ":\t" << info << std::endl;
    }
    return out;
}
