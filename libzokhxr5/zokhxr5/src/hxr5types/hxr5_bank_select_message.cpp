/*
 * Builds a bank-select message holding its own copies of two register records, the bank select and
 * the target, and reads target records back by index.
 */
#include "hxr5_bank_select_message.h"

#include <cstring>

HXR5BankSelectMessage::HXR5BankSelectMessage(const HXR5RegisterInfo& bankSelect, const HXR5RegisterInfo& target,
                                             bool write)
    : fHeader(HXR5_TYPE_BANK_SELECT, kSize), fIsWrite(write ? 1 : 0) {
    // A failed allocation raises no error here: the descriptor just stays empty.
    if (fBankSelect.Allocate(sizeof(HXR5RegisterInfo)))
        std::memcpy(fBankSelect.GetHostPointer(), &bankSelect, sizeof(HXR5RegisterInfo));
    if (fRegInfos.Allocate(sizeof(HXR5RegisterInfo)))
        std::memcpy(fRegInfos.GetHostPointer(), &target, sizeof(HXR5RegisterInfo));
}

HXR5RegisterInfo HXR5BankSelectMessage::GetRegInfo(uint32_t index) const {
    // The index is cut to 16 bits before the range check, so 0x10000 reads slot 0. With no record
    // at that slot, the default record is returned.
    const uint16_t slot = static_cast<uint16_t>(index);
    HXR5RegisterInfo info;
    if (!fRegInfos.IsProvided() || slot >= fRegInfos.GetByteCount() / sizeof(HXR5RegisterInfo))
        return info;
    std::memcpy(&info, static_cast<const uint8_t*>(fRegInfos.GetHostPointer()) + slot * sizeof(HXR5RegisterInfo),
                sizeof(info));
    return info;
}
