#include "hxr5_write_registers_message.h"

#include <cstring>

HXR5WriteRegistersMessage::HXR5WriteRegistersMessage(const HXR5RegisterInfoList& registers)
    : fHeader(HXR5_TYPE_WRITE_REGISTERS, kSize), fNumRegs(static_cast<uint32_t>(registers.size())), fNumFailures(0) {
    if (registers.size() > 0xFFFFFFFFull / sizeof(HXR5RegisterInfo))
        return;  // too many for one message: both buffers stay empty
    const uint32_t count = fNumRegs;
    if (fInRegInfos.Allocate(count * uint32_t(sizeof(HXR5RegisterInfo))) &&
        fOutBadRegIndexes.Allocate(count * uint32_t(sizeof(uint16_t))) && count) {
        std::memcpy(fInRegInfos.GetHostPointer(), registers.data(), count * sizeof(HXR5RegisterInfo));
        std::memset(fOutBadRegIndexes.GetHostPointer(), 0, count * sizeof(uint16_t));
    }
}

std::ostream& operator<<(std::ostream& out, const HXR5WriteRegistersMessage& message) {
    out << message.fHeader << ": numRegs=" << message.fNumRegs << " inRegInfos=" << message.fInRegInfos
        << " numFailures=" << message.fNumFailures << " outBadRegIndexes=" << message.fOutBadRegIndexes << ": "
        << message.fTrailer;
    const uint32_t records = message.fInRegInfos.GetByteCount() / sizeof(HXR5RegisterInfo);
    const uint32_t slots = message.fOutBadRegIndexes.GetByteCount() / sizeof(uint16_t);
    if (!message.fOutBadRegIndexes.IsProvided() || !message.fInRegInfos.IsProvided() || records == 0 || slots == 0 ||
        message.fNumFailures == 0)
        return out;
    out << std::endl;
    const uint8_t* slotBytes = static_cast<const uint8_t*>(message.fOutBadRegIndexes.GetHostPointer());
    const uint8_t* recordBytes = static_cast<const uint8_t*>(message.fInRegInfos.GetHostPointer());
    for (uint32_t i = 0; i < slots; ++i) {
        uint16_t index;
        std::memcpy(&index, slotBytes + i * sizeof(uint16_t), sizeof(index));
        if (index >= records)
            continue;
        HXR5RegisterInfo info;
        std::memcpy(&info, recordBytes + size_t(index) * sizeof(HXR5RegisterInfo), sizeof(info));
        out << "Failure " << i << ":\t" << info << std::endl;
    }
    return out;
}
