// Register work handed to the driver as one message, so that it happens in
// one exchange: a banked register access, a batch of writes, blocks of
// virtual data, and the SDI receivers' statistics. Where the driver does not
// take the message, the same registers are read and written one by one.
#include <algorithm>
#include <sstream>

#include "chxr5_card_status.h"
#include "hxr5_bank_select_message.h"
#include "hxr5_hex.h"
#include "hxr5_register_info_printers.h"
#include "hxr5_virtual_data_message.h"
#include "hxr5_write_registers_message.h"
#include "zok_debug.h"

namespace {

// Of each SDI receiver's register block: status, CRC counts, frame count
// (low, high), frame reference count (low, high).
constexpr uint32_t kRXSDIRegistersRead = 6;

bool WriteInfo(CHXR5CardStatus& card, const HXR5RegisterInfo& info) {
    return card.WriteRegister(info.fRegNum, info.fRegValue, info.fRegMask, info.fRegShift);
}

// A read-a-register-through-the-mailbox-lock request: true when the driver granted it.
bool AskMailBoxLock(CHXR5CardStatus& card, uint32_t registerNumber) {
    // Reading the register is itself the request, and its value is the answer. A failed read
    // counts as not granted.
    uint32_t granted = 0;
    return card.ReadRegister(registerNumber, granted) && granted != 0;
}

}  // namespace

bool CHXR5CardStatus::BankSelectReadRegister(const HXR5RegisterInfo& bankSelect, HXR5RegisterInfo& target) {
    HXR5BankSelectMessage message(bankSelect, target, false);
    // When the driver takes the message, the target with its value comes back as entry 0 of the
    // message's register list. The count is checked first, so an empty list leaves the target as
    // it was.
    if (HXR5Message(&message.fHeader)) {
        if (message.fRegInfos.GetByteCount() > 0)
            target = message.GetRegInfo(0);
        return true;
    }
    // The bank must be selected before the target is read. If selecting fails, the read is skipped
    // and the target keeps its value.
    return WriteInfo(*this, bankSelect) &&
           ReadRegister(target.fRegNum, target.fRegValue, target.fRegMask, target.fRegShift);
}

bool CHXR5CardStatus::BankSelectWriteRegister(const HXR5RegisterInfo& bankSelect, const HXR5RegisterInfo& target) {
    HXR5BankSelectMessage message(bankSelect, target, true);
    if (HXR5Message(&message.fHeader))
        return true;
    // The same order holds for writing: without the bank selected, the target is not written.
    return WriteInfo(*this, bankSelect) && WriteInfo(*this, target);
}

bool CHXR5CardStatus::WriteRegisters(const HXR5RegisterInfoList& registers) {
    // Being open is checked before the list, so an empty list succeeds on an open card without
    // contacting the driver but fails on a closed one.
    if (!IsOpen())
        return false;
    if (registers.empty())
        return true;
    HXR5WriteRegistersMessage message(registers);
    if (!HXR5Message(&message.fHeader)) {
        // One write each; the failed ones are listed in the message as the driver would.
        auto* failed = static_cast<uint16_t*>(message.outBadRegIndexes.GetHostPointer());
        const size_t slots = message.outBadRegIndexes.GetByteCount() / sizeof(uint16_t);
        message.numFailures = 0;
        // A failure does not end the loop. The write comes first in the condition, so it is made
        // even when the index list is full; the slot check only guards the array. If the second of
        // three writes fails, numFailures is 1 and failed[0] is 1.
        for (size_t i = 0; i < registers.size(); ++i)
            if (!WriteInfo(*this, registers[i]) && message.numFailures < slots)
                failed[message.numFailures++] = uint16_t(i);
    }
    if (message.numFailures == 0)
        return true;
    std::ostringstream text;
    text << "0x" << HXR5Hex(reinterpret_cast<uintptr_t>(this), 16)
         << "::CHXR5Card::WriteRegisters: Failed: setRegsParams: " << message;
    ZOKDebug::Report(ZOK_DebugUnit_VideoGeneric, ZOK_DebugSeverity_Error, __FILE__, __LINE__, text.str());
    return false;
}

bool CHXR5CardStatus::WriteVirtualData(uint32_t tag, const void* data, uint32_t byteCount) {
    HXR5VirtualDataMessage message(tag, data, byteCount, true);
    // There is no register fall-back for virtual data, so the driver's answer is the result.
    return HXR5Message(&message.fHeader);
}

bool CHXR5CardStatus::ReadVirtualData(uint32_t tag, void* data, uint32_t byteCount) {
    HXR5VirtualDataMessage message(tag, data, byteCount, false);
    return HXR5Message(&message.fHeader);
}

bool CHXR5CardStatus::AcquireMailBoxLock() { return AskMailBoxLock(*this, kVRegMailBoxAcquire); }

bool CHXR5CardStatus::ReleaseMailBoxLock() { return AskMailBoxLock(*this, kVRegMailBoxRelease); }

bool CHXR5CardStatus::AbortMailBoxLock() { return AskMailBoxLock(*this, kVRegMailBoxAbort); }

bool CHXR5CardStatus::GetSDIStatistics(HXR5SDIStatisticsMessage& statistics) {
    // Clearing first means that an early failure, or an input the device lacks, leaves zeros
    // instead of old data.
    statistics.Clear();
    if (!IsOpen() || !IsSupported(kFeatureSDIErrorChecks))
        return false;
    if (HXR5Message(&statistics.fHeader))
        return true;
    // Limited by the device's inputs and by the records in the message, whichever is fewer.
    const uint32_t inputs = std::min<uint32_t>(GetNumSupported(kCountSDIInputs), HXR5SDIStatisticsMessage::kNumInputs);
    HXR5RegisterInfoList registers;
    // The order of this list is the layout decoded below: six registers for each input, so input i
    // starts at 6 * i, then the clock's low and high words last. Eight inputs make 50 entries.
    for (uint32_t input = 0; input < inputs; ++input)
        for (uint32_t i = 0; i < kRXSDIRegistersRead; ++i)
            registers.emplace_back(kSDIInputErrorRegisters[input] + i);
    registers.emplace_back(kRegRXSDIFreeRunningClockLow);
    registers.emplace_back(kRegRXSDIFreeRunningClockHigh);
    // No record has been filled yet, so a failed read leaves the statistics cleared.
    if (!ReadRegisters(registers))
        return false;
    // The high word is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. High 0x12 and low 0xDEADBEEF give 0x12DEADBEEF.
    const uint64_t clock =
        uint64_t(registers[registers.size() - 1].fRegValue) << 32 | registers[registers.size() - 2].fRegValue;
    for (uint32_t input = 0; input < inputs; ++input) {
        HXR5SDIInputStatistics* record = statistics.GetInputRecordPointer(input);
        if (!record)
            continue;
        const HXR5RegisterInfo* block = &registers[kRXSDIRegistersRead * input];
        const uint32_t status = block[0].fRegValue;
        const uint32_t crc = block[1].fRegValue;
        // For example, status 0x01110010 means an unlock tally of 16, locked, VPID A valid, VPID B
        // not valid and a TRS error.
        record->fUnlockTally = status & 0xFFFF;
        record->fLocked = (status >> 16) & 1;
        record->fTRSError = (status >> 24) & 1;
        record->fVPIDValidA = (status >> 20) & 1;
        record->fVPIDValidB = (status >> 21) & 1;
        record->fCRCTallyA = uint16_t(crc & 0xFFFF);
        record->fCRCTallyB = uint16_t(crc >> 16);
        record->fFrameRefClockCount = uint64_t(block[5].fRegValue) << 32 | block[4].fRegValue;
        // Every input gets the same clock value, taken from the one list of reads.
        record->fGlobalClockCount = clock;
    }
    return true;
}
