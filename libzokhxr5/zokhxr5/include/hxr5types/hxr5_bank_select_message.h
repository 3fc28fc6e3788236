// HXR5BankSelectMessage ('bnkS', 96 bytes): a read or write of a register that
// sits behind a bank-select register. Owns both 16-byte record buffers; on a
// read the driver returns the value in the target record.
#pragma once

#include "hxr5_buffer.h"
#include "hxr5_message_header.h"
#include "hxr5_message_trailer.h"
#include "hxr5_register_info.h"

struct HXR5BankSelectMessage {
    static constexpr uint32_t kSize = 96;

    HXR5BankSelectMessage(const HXR5RegisterInfo& bankSelect, const HXR5RegisterInfo& target, bool write);
    HXR5BankSelectMessage(const HXR5BankSelectMessage&) = delete;
    HXR5BankSelectMessage& operator=(const HXR5BankSelectMessage&) = delete;

    // Record `index` of the target buffer; {0, 0, 0xFFFFFFFF, 0} when there is none.
    HXR5RegisterInfo GetRegInfo(uint32_t index = 0) const;

    HXR5MessageHeader fHeader;
    uint32_t fIsWrite;       // 1 write, 0 read
    uint8_t fPad36[4];       // not written
    HXR5Buffer fBankSelect;  // owned: the bank-select register's record
    HXR5Buffer fRegInfos;    // owned: the target register's record
    HXR5MessageTrailer fTrailer;
};

static_assert(std::is_standard_layout_v<HXR5BankSelectMessage>);
static_assert(offsetof(HXR5BankSelectMessage, fIsWrite) == 32);
static_assert(offsetof(HXR5BankSelectMessage, fBankSelect) == 40);
static_assert(offsetof(HXR5BankSelectMessage, fRegInfos) == 64);
static_assert(offsetof(HXR5BankSelectMessage, fTrailer) == 88);
static_assert(sizeof(HXR5BankSelectMessage) == HXR5BankSelectMessage::kSize);
