#include "hxr5_sim_messages.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "hxr5_message_header.h"
#include "hxr5_message_kind.h"
#include "hxr5_register_names.h"
#include "hxr5_sim_auto_circulate.h"
#include "hxr5_sim_buffer_lock.h"
#include "hxr5_sim_designs.h"
#include "hxr5_sim_register_hooks.h"
#include "hxr5_sim_transfer.h"
#include "hxr5_sim_user_memory.h"

namespace {

constexpr uint32_t kStatusDone = 1;
constexpr uint32_t kStatusTimedOut = 8;
// The largest batches a message may carry.
constexpr uint32_t kMaxReadRegisters = 1u << 20;
constexpr uint32_t kMaxWriteRegisters = 1u << 16;  // failed indexes are 16 bits
constexpr uint32_t kMaxBitstreamBytes = 256u << 20;

uint32_t Words(uint32_t bytes) { return static_cast<uint32_t>((uint64_t(bytes) + 3) / 4); }

// 'mail': one whole block into the host's send FIFO or out of its receive
// FIFO within the time-out, or nothing at all.
uint32_t Mail(HXR5SimRequest& r) {
    const HXR5SimBufferField buffer = HXR5SimBufferField::At(r, 40);
    const uint32_t count = r.U32(64);
    const uint32_t direction = r.U32(68);
    const int64_t timeoutNs = int64_t(r.U32(76)) * 100;
    if (direction != 1 && direction != 2)
        return EINVAL;
    if (count > buffer.byteCount)
        return EINVAL;  // a block larger than its buffer
    const uint32_t words = Words(count);
    if (words > r.card.FifoLocked(direction == 1).Depth())
        return EMSGSIZE;
    // The bytes go straight between the caller's buffer and the ring, the
    // last word's padding cleared for a send.
    const auto pieces = [](const HXR5SimFifo::Runs& runs) {
        return HXR5SimUserMemory::Pieces{runs.first, uint64_t(runs.firstCount) * 4, runs.second};
    };
    uint32_t result = 0;
    if (direction == 1) {
        if (count > 0)
            result = r.card.PutWordsFrom(true, words, timeoutNs, [&](const HXR5SimFifo::Runs& runs) {
                (runs.secondCount > 0 ? runs.second[runs.secondCount - 1] : runs.first[runs.firstCount - 1]) = 0;
                return static_cast<uint32_t>(HXR5SimUserMemory::CopyIn(pieces(runs), buffer.address, count));
            });
    } else if (count > 0) {
        result = r.card.TakeWordsInto(false, words, timeoutNs, [&](const HXR5SimFifo::Runs& runs) {
            return static_cast<uint32_t>(HXR5SimUserMemory::CopyOut(buffer.address, pieces(runs), count));
        });
    }
    if (result == ETIMEDOUT) {
        r.SetU32(80, kStatusTimedOut);
        return 0;
    }
    if (result != 0)
        return result;
    r.SetU32(80, kStatusDone);
    return 0;
}

// 'regR': reads each requested register; a register that fails is left out
// of the reply.
uint32_t ReadRegisters(HXR5SimRequest& r) {
    const uint32_t count = r.U32(32);
    const HXR5SimBufferField numbers = HXR5SimBufferField::At(r, 40);
    const HXR5SimBufferField outNumbers = HXR5SimBufferField::At(r, 72);
    const HXR5SimBufferField outValues = HXR5SimBufferField::At(r, 96);
    const uint64_t bytes = uint64_t(count) * 4;
    if (count > kMaxReadRegisters || numbers.byteCount < bytes || outNumbers.byteCount < bytes ||
        outValues.byteCount < bytes)
        return EINVAL;
    std::vector<uint32_t> requested(count);
    if (const int error = HXR5SimUserMemory::CopyIn(requested.data(), numbers.address, bytes))
        return static_cast<uint32_t>(error);
    std::vector<uint32_t> read;
    std::vector<uint32_t> values;
    {
        HXR5SimCard::Guard guard(r.card);
        if (!guard.Held())
            return guard.Error();
        for (const uint32_t number : requested) {
            uint32_t value = 0;
            if (r.card.ReadRegisterLocked(number, value, 0xFFFFFFFF, 0) == 0) {
                read.push_back(number);
                values.push_back(value);
            }
        }
    }
    if (const int error = HXR5SimUserMemory::CopyOut(outNumbers.address, read.data(), read.size() * 4))
        return static_cast<uint32_t>(error);
    if (const int error = HXR5SimUserMemory::CopyOut(outValues.address, values.data(), values.size() * 4))
        return static_cast<uint32_t>(error);
    r.SetU32(64, static_cast<uint32_t>(read.size()));
    return 0;
}

// 'regW': every write in order; the indexes of the failed ones are reported.
uint32_t WriteRegisters(HXR5SimRequest& r) {
    const uint32_t count = r.U32(32);
    const HXR5SimBufferField infos = HXR5SimBufferField::At(r, 40);
    const HXR5SimBufferField bad = HXR5SimBufferField::At(r, 72);
    if (count > kMaxWriteRegisters || infos.byteCount < uint64_t(count) * 16 || bad.byteCount < uint64_t(count) * 2)
        return EINVAL;
    std::vector<uint32_t> records(uint64_t(count) * 4);
    if (const int error = HXR5SimUserMemory::CopyIn(records.data(), infos.address, uint64_t(count) * 16))
        return static_cast<uint32_t>(error);
    std::vector<uint16_t> failed;
    {
        HXR5SimCard::Guard guard(r.card);
        if (!guard.Held())
            return guard.Error();
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t* info = &records[uint64_t(i) * 4];
            if (r.card.WriteRegisterLocked(info[0], info[1], info[2], info[3]) != 0)
                failed.push_back(static_cast<uint16_t>(i));
        }
    }
    if (const int error = HXR5SimUserMemory::CopyOut(bad.address, failed.data(), failed.size() * 2))
        return static_cast<uint32_t>(error);
    r.SetU32(64, static_cast<uint32_t>(failed.size()));
    return 0;
}

// 'bnkS': the bank-select write and the target access as one step.
uint32_t BankSelect(HXR5SimRequest& r) {
    const bool write = r.U32(32) != 0;
    const HXR5SimBufferField bank = HXR5SimBufferField::At(r, 40);
    const HXR5SimBufferField target = HXR5SimBufferField::At(r, 64);
    if (bank.byteCount < 16 || target.byteCount < 16)
        return EINVAL;
    uint32_t bankInfo[4];
    uint32_t targetInfo[4];
    if (const int error = HXR5SimUserMemory::CopyIn(bankInfo, bank.address, 16))
        return static_cast<uint32_t>(error);
    if (const int error = HXR5SimUserMemory::CopyIn(targetInfo, target.address, 16))
        return static_cast<uint32_t>(error);
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    if (const uint32_t error = r.card.WriteRegisterLocked(bankInfo[0], bankInfo[1], bankInfo[2], bankInfo[3]))
        return error;
    if (write)
        return r.card.WriteRegisterLocked(targetInfo[0], targetInfo[1], targetInfo[2], targetInfo[3]);
    if (const uint32_t error = r.card.ReadRegisterLocked(targetInfo[0], targetInfo[1], targetInfo[2], targetInfo[3]))
        return error;
    return static_cast<uint32_t>(HXR5SimUserMemory::CopyOut(target.address + 4, &targetInfo[1], 4));
}

// 'vdat': tagged blocks of driver-held data, up to kHXR5SimVirtualDataBytes each.
uint32_t VirtualData(HXR5SimRequest& r) {
    const uint32_t tag = r.U32(32);
    const bool write = r.U32(36) != 0;
    const HXR5SimBufferField buffer = HXR5SimBufferField::At(r, 40);
    if (buffer.byteCount > kHXR5SimVirtualDataBytes)
        return E2BIG;
    std::vector<uint8_t> bytes(buffer.byteCount, 0);
    if (write)
        if (const int error = HXR5SimUserMemory::CopyIn(bytes.data(), buffer.address, bytes.size()))
            return static_cast<uint32_t>(error);
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    HXR5SimVirtualData* slot = nullptr;
    HXR5SimVirtualData* spare = nullptr;
    for (HXR5SimVirtualData& v : r.card.Shared().virtualData) {
        if (v.used && v.tag == tag)
            slot = &v;
        else if (!v.used && !spare)
            spare = &v;
    }
    if (write) {
        if (!slot)
            slot = spare;
        if (!slot)
            return ENOSPC;
        slot->used = 1;
        slot->tag = tag;
        slot->byteCount = buffer.byteCount;
        std::memcpy(slot->bytes, bytes.data(), bytes.size());
        return 0;
    }
    if (!slot)
        return ENOENT;
    std::memcpy(bytes.data(), slot->bytes, std::min(slot->byteCount, buffer.byteCount));
    return static_cast<uint32_t>(HXR5SimUserMemory::CopyOut(buffer.address, bytes.data(), bytes.size()));
}

// The UserID a bitstream's configuration data writes into the FPGA's
// USR_ACCESS register: the word after the AXSS write packet 0x3001A001
// (big-endian words, as the data lies in a BIT file). False when there is none.
bool ConfigurationUserID(const std::vector<uint8_t>& data, uint32_t& userID) {
    constexpr uint8_t kAxssWrite[4] = {0x30, 0x01, 0xA0, 0x01};
    for (size_t at = 0; at + 8 <= data.size(); at += 4)
        if (std::memcmp(data.data() + at, kAxssWrite, 4) == 0) {
            userID = uint32_t(data[at + 4]) << 24 | uint32_t(data[at + 5]) << 16 | uint32_t(data[at + 6]) << 8 |
                     data[at + 7];
            return true;
        }
    return false;
}

// A load into a card whose design takes partial bitstreams: a clear one
// (flag bit 1) empties the reconfigurable region; a partial one after it
// must carry a UserID of the running design ID and version, and the card
// becomes the device of its (design ID, bitfile ID). Anything else fails
// with EIO and leaves the card as it was.
uint32_t Reconfigure(HXR5SimCard& card, uint32_t flags, const std::vector<uint8_t>& data) {
    HXR5SimDesignShared& d = card.Shared().design;
    if (d.userID == 0)
        return 0;
    if (flags & 2) {
        d.cleared = 1;
        return 0;
    }
    uint32_t userID = 0;
    if (d.cleared == 0 || !ConfigurationUserID(data, userID) || (userID >> 16) != (d.userID >> 16))
        return EIO;
    const uint32_t device = HXR5SimDesigns::DeviceOf(userID >> 24, (userID >> 8) & 0xFF);
    if (device == HXR5SimDesigns::kNoDevice)
        return EIO;
    HXR5SimRegisterFile::Cell cell;
    if (!card.RegistersLocked().Find(kRegBoardID, true, cell) ||
        !card.RegistersLocked().Find(kRegFirmwareUserID, true, cell))
        return ENOSPC;
    card.DefineRegisterLocked(kRegBoardID, device, 0xFFFFFFFF, kHXR5SimHookNone);
    card.DefineRegisterLocked(kRegFirmwareUserID, userID, 0xFFFFFFFF, kHXR5SimHookNone);
    d.userID = userID;
    d.cleared = 0;
    return 0;
}

// 'btst': loads (flag bit 0, with data) are counted; a status request (bit 5)
// answers six words: loads, the last flags, the last load's byte count, the
// running design's ID and version (bits 31-16; 0 for a card that takes no
// partial bitstreams), 0, 0.
uint32_t Bitstream(HXR5SimRequest& r) {
    const HXR5SimBufferField buffer = HXR5SimBufferField::At(r, 32);
    const uint32_t flags = r.U32(56);
    std::vector<uint8_t> data;
    if (flags & 1) {
        if (buffer.address == 0 || buffer.byteCount == 0)
            return EINVAL;
        if (buffer.byteCount > kMaxBitstreamBytes)
            return EMSGSIZE;
        data.resize(buffer.byteCount);
        if (const int error = HXR5SimUserMemory::CopyIn(data.data(), buffer.address, data.size()))
            return static_cast<uint32_t>(error);
    }
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    HXR5SimCardShared& s = r.card.Shared();
    if (flags & 1) {
        if (const uint32_t error = Reconfigure(r.card, flags, data))
            return error;
        ++s.bitstreamLoads;
        s.bitstreamBytes = buffer.byteCount;
    }
    if (flags & 32) {
        const uint32_t status[6] = {
            s.bitstreamLoads, s.bitstreamFlags, s.bitstreamBytes, s.design.userID & 0xFFFF0000, 0, 0};
        for (uint32_t i = 0; i < 6; ++i)
            r.SetU32(64 + 4 * i, status[i]);
    }
    s.bitstreamFlags = flags;
    return 0;
}

// 'stch': taken and answered with status 0.
uint32_t StreamChannel(HXR5SimRequest& r) {
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    HXR5SimCardShared& s = r.card.Shared();
    ++s.streamMessages;
    s.lastStream = r.U32(32);
    s.lastStreamCommand = r.U32(36);
    r.SetU32(40, 0);
    return 0;
}

// 'sdiS': the eight receivers' records, from their registers.
uint32_t SDIStatistics(HXR5SimRequest& r) {
    const HXR5SimBufferField buffer = HXR5SimBufferField::At(r, 32);
    if (buffer.byteCount < 8 * 32)
        return EINVAL;
    uint8_t records[8 * 32] = {};
    {
        HXR5SimCard::Guard guard(r.card);
        if (!guard.Held())
            return guard.Error();
        HXR5SimRegisterFile& registers = r.card.RegistersLocked();
        const uint64_t clock = uint64_t(registers.Peek(kRegRXSDIFreeRunningClockHigh)) << 32 |
                               registers.Peek(kRegRXSDIFreeRunningClockLow);
        for (uint32_t input = 0; input < 8; ++input) {
            const uint32_t base = kHXR5SimRegSDIReceivers + 8 * input;
            const uint32_t status = registers.Peek(base);
            const uint32_t crc = registers.Peek(base + 1);
            const uint64_t reference = uint64_t(registers.Peek(base + 5)) << 32 | registers.Peek(base + 4);
            uint8_t* record = records + 32 * input;
            const uint16_t crcA = static_cast<uint16_t>(crc & 0xFFFF);
            const uint16_t crcB = static_cast<uint16_t>(crc >> 16);
            const uint32_t unlocks = status & 0xFFFF;
            std::memcpy(record + 0, &crcA, 2);
            std::memcpy(record + 2, &crcB, 2);
            std::memcpy(record + 4, &unlocks, 4);
            std::memcpy(record + 8, &reference, 8);
            std::memcpy(record + 16, &clock, 8);
            record[24] = (status >> 24) & 1;
            record[25] = (status >> 16) & 1;
            record[26] = (status >> 20) & 1;
            record[27] = (status >> 21) & 1;
        }
    }
    return static_cast<uint32_t>(HXR5SimUserMemory::CopyOut(buffer.address, records, sizeof(records)));
}

// 'stat': the AutoCirculate ring of the crosspoint at +32, as the status record reports it.
uint32_t AutoCirculateStatus(HXR5SimRequest& r) {
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    return HXR5SimAutoCirculate::StatusLocked(r.card, r);
}

// 'stmp': the time stamps of frame +40 (u32) of channel +32 (s64), at +48.
uint32_t FrameStamp(HXR5SimRequest& r) {
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    const HXR5SimAutoCirculateChannel* ring = HXR5SimAutoCirculate::ChannelRingLocked(r.card, r.U64(32));
    if (!ring)
        return EINVAL;
    HXR5SimAutoCirculate::StampLocked(r.card, *ring, r.U32(40), r.record.data() + 48);
    return 0;
}

struct Handler {
    uint32_t kind;
    uint32_t (*handle)(HXR5SimRequest&);
};

// The other streaming kinds ('xfer', 'bflk') take their places here as they are built.
const Handler kHandlers[] = {
    {HXR5_TYPE_MAILBOX, Mail},
    {HXR5_TYPE_READ_REGISTERS, ReadRegisters},
    {HXR5_TYPE_WRITE_REGISTERS, WriteRegisters},
    {HXR5_TYPE_BANK_SELECT, BankSelect},
    {HXR5_TYPE_VIRTUAL_DATA, VirtualData},
    {HXR5_TYPE_BITSTREAM, Bitstream},
    {HXR5_TYPE_STREAM_CHANNEL, StreamChannel},
    {HXR5_TYPE_SDI_STATISTICS, SDIStatistics},
    {HXR5_TYPE_AC_STATUS, AutoCirculateStatus},
    {HXR5_TYPE_AC_FRAME_STAMP, FrameStamp},
    {HXR5_TYPE_AC_TRANSFER, HXR5SimTransfer::Handle},
    {HXR5_TYPE_BUFFER_LOCK, HXR5SimBufferLock::Message},
};

}  // namespace

bool HXR5SimMessages::IsHandled(uint32_t kind) {
    for (const Handler& h : kHandlers)
        if (h.kind == kind)
            return true;
    return false;
}

uint32_t HXR5SimMessages::Handle(HXR5SimRequest& r) {
    if (r.record.size() < sizeof(HXR5MessageHeader))
        return EINVAL;
    const uint32_t kind = r.U32(4);
    r.detail = kind;
    if (r.U32(16) != r.record.size())
        return EINVAL;  // the header's size must be the request's
    std::string error;
    const ZOKStatus status = HXR5MessageKind::Validate(r.record.data(), r.record.size(), error);
    if (status == ZOK_STATUS_UNSUPPORTED)
        return EOPNOTSUPP;
    if (status < 0)
        return EINVAL;
    if (const uint32_t fault = r.card.Fault(kHXR5SimFaultMessage, kind))
        return fault;
    for (const Handler& h : kHandlers)
        if (h.kind == kind) {
            r.replySize = static_cast<uint32_t>(r.record.size());
            return h.handle(r);
        }
    return EOPNOTSUPP;
}
