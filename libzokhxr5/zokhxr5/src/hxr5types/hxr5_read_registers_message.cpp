/*
 * Builds the request that asks the driver for a set of registers and turns its reply into values.
 * SetRegisterNumbers sizes one request buffer and two reply buffers alike. After the driver has
 * filled the reply and fNumRegsRead, GetRegisterValueMap checks that count before pairing numbers
 * with values, and GetRegisterValues passes the pairs to a caller's list.
 */
#include "hxr5_read_registers_message.h"

#include "hxr5_register_list.h"

HXR5ReadRegistersMessage::HXR5ReadRegistersMessage(const HXR5RegisterInfoList& registers)
    : fHeader(HXR5_TYPE_READ_REGISTERS, kSize), numRegs(static_cast<uint32_t>(registers.size())), fNumRegsRead(0) {
    // The set drops duplicates, so numRegs may end up below registers.size(): 5, 3, 5 gives 2.
    SetRegisterNumbers(HXR5RegisterNumberSet(registers));
}

bool HXR5ReadRegistersMessage::SetRegisterNumbers(const std::set<uint32_t>& registerNumbers) {
    numRegs = static_cast<uint32_t>(registerNumbers.size());
    fNumRegsRead = 0;
    // Widened to 64 bits because 0x40000000 registers times 4 would wrap to 0 in 32 bits and pass
    // the limit check.
    const uint64_t bytes = uint64_t(numRegs) * 4;
    if (bytes > 0xFFFFFFFFull)
        return false;
    const uint32_t byteCount = static_cast<uint32_t>(bytes);
    if (!fRegNumbers.Allocate(byteCount) || !fOutRegNumbers.Allocate(byteCount) || !fOutValues.Allocate(byteCount))
        return false;
    // An empty request leaves the buffers unprovided yet counts as success, so this must come
    // before the IsProvided check.
    if (registerNumbers.empty())
        return true;
    if (!fRegNumbers.IsProvided())
        return false;
    // Allocate leaves the bytes zero, so every slot starts as a zero word.
    uint32_t* numbers = static_cast<uint32_t*>(fRegNumbers.GetHostPointer());
    uint32_t written = 0;
    for (const uint32_t number : registerNumbers)
        numbers[written++] = number;
    return uint64_t(written) * 4 == fRegNumbers.GetByteCount();
}

bool HXR5ReadRegistersMessage::GetRegisterValueMap(HXR5RegisterValueMap& values) const {
    values.clear();
    if (!fOutRegNumbers.IsProvided() || fNumRegsRead == 0 || fNumRegsRead > numRegs)
        return false;
    if (!fOutValues.IsProvided() || fOutValues.GetByteCount() != fOutRegNumbers.GetByteCount())
        return false;
    // The driver's count is checked against the buffers too: a count within
    // numRegs may still exceed what the buffers hold.
    if (uint64_t(fNumRegsRead) * 4 > fOutRegNumbers.GetByteCount())
        return false;
    const uint32_t* numbers = static_cast<const uint32_t*>(fOutRegNumbers.GetHostPointer());
    const uint32_t* read = static_cast<const uint32_t*>(fOutValues.GetHostPointer());
    for (uint32_t i = 0; i < fNumRegsRead; ++i)
        values[numbers[i]] = read[i];
    return true;
}

bool HXR5ReadRegistersMessage::GetRegisterValues(HXR5RegisterInfoList& registers) const {
    HXR5RegisterValueMap values;
    if (!GetRegisterValueMap(values))
        return false;
    if (registers.empty()) {
        for (const auto& [number, value] : values)
            registers.emplace_back(number, value);
        return true;
    }
    // One missing register makes the result false, but the others are still updated and the
    // missing one keeps its old value.
    bool allFound = true;
    for (HXR5RegisterInfo& info : registers) {
        const auto it = values.find(info.fRegNum);
        if (it == values.end())
            allFound = false;
        else
            info.fRegValue = it->second;
    }
    return allFound;
}
