#include "hxr5_sim_driver.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "hxr5_device_id.h"
#include "hxr5_frame_arithmetic.h"
#include "hxr5_guid.h"
#include "hxr5_register_names.h"
#include "hxr5_sim_auto_circulate.h"
#include "hxr5_sim_buffer_lock.h"
#include "hxr5_sim_bus.h"
#include "hxr5_sim_mapping.h"
#include "hxr5_sim_messages.h"
#include "hxr5_sim_register_hooks.h"
#include "hxr5_sim_request.h"
#include "hxr5_sim_user_memory.h"

namespace {

constexpr uint32_t kFlagGet = 1;
constexpr uint32_t kFlagSet = 2;
constexpr uint32_t kHeaderSize = 24;
constexpr uint32_t kCountRequestKind = 12;  // eGetIntCount
constexpr uint32_t kP2PReply = 80;

uint32_t Flags(const HXR5SimRequest& r) { return r.U32(20); }

// Bytes of one frame buffer at the card's current geometry and format
// (registers 0 and 1), as the card lays frames out in its memory; 0 when the
// card's lock is not free.
uint64_t FrameSize(HXR5SimCard& card) {
    HXR5SimCard::Guard guard(card);
    if (!guard.Held())
        return 0;
    HXR5SimRegisterFile& registers = card.RegistersLocked();
    const uint32_t global = registers.Peek(kRegGlobalControl);
    const uint32_t channel = registers.Peek(kRegCh1Control);
    const auto geometry = static_cast<HXR5FrameGeometry>((global >> 3) & 0xF);
    const auto format = static_cast<HXR5FrameBufferFormat>(((channel >> 6) & 1) << 4 | ((channel >> 1) & 0xF));
    const uint32_t size =
        HXR5DeviceFrameBufferSize(static_cast<HXR5DeviceID>(card.Shared().profile.deviceID), geometry, format);
    return size ? size : 0x800000;
}

// Whether [start, start + span) lies in the card's frame memory.
bool InFrameMemory(HXR5SimCard& card, uint64_t start, uint64_t span) {
    return start <= card.FrameMemorySize() && span <= card.FrameMemorySize() - start;
}

// Whether `segments` blocks of `count` bytes, `pitch` apart from `start` on,
// all end by `limit`; without forming a product or sum that could wrap.
bool SegmentsFit(uint64_t start, uint64_t count, uint64_t segments, uint64_t pitch, uint64_t limit) {
    if (start > limit || count > limit - start)
        return false;
    if (segments <= 1 || pitch == 0)
        return true;
    return segments - 1 <= (limit - start - count) / pitch;
}

// Moves count bytes between host memory and frame memory at `start`.
uint32_t Move(HXR5SimCard& card, bool toHost, uint64_t host, uint64_t start, uint32_t count) {
    uint8_t* memory = card.FrameMemory() + start;
    return static_cast<uint32_t>(toHost ? HXR5SimUserMemory::CopyOut(host, memory, count)
                                        : HXR5SimUserMemory::CopyIn(memory, host, count));
}

uint32_t Register(HXR5SimRequest& r) {
    const uint32_t number = r.U32(24);
    r.detail = number;
    if (Flags(r) == kFlagGet) {
        uint32_t value = 0;
        const uint32_t error = r.card.ReadRegister(number, value, r.U32(32), r.U32(36));
        if (error == 0)
            r.SetU32(28, value);
        return error;
    }
    return r.card.WriteRegister(number, r.U32(28), r.U32(32), r.U32(36));
}

uint32_t MapMemory(HXR5SimRequest& r) {
    const uint32_t area = r.record[40];
    r.detail = area;
    std::lock_guard<std::mutex> lock(r.handle.lock);
    std::vector<HXR5SimHandle::Mapping>& mappings = r.handle.mappings;
    if (Flags(r) == kFlagSet) {
        const uint64_t address = r.U64(24);
        const auto it = std::find_if(mappings.begin(), mappings.end(),
                                     [&](const HXR5SimHandle::Mapping& m) { return m.address == address; });
        if (it == mappings.end() || it->area != area)
            return EINVAL;
        HXR5SimMapping::Unmap(it->address, it->length);
        mappings.erase(it);
        return 0;
    }
    HXR5SimCardShared& s = r.card.Shared();
    uint64_t address = 0;
    uint64_t length = 0;
    int error = 0;
    switch (area) {
    case 0:
        length = s.frameMemorySize;
        error = HXR5SimMapping::MapShared(r.card.Descriptor(), s.frameMemoryOffset, length, address);
        break;
    case 1:
        length = HXR5SimRegisterFile::DenseValueBytes();
        error = HXR5SimMapping::MapShared(r.card.Descriptor(), s.denseValuesOffset, length, address);
        break;
    case 2:
        // A copy as the flash reads at the time of the request.
        length = s.flashSize;
        error = HXR5SimMapping::MapPrivate(length, address);
        if (error == 0) {
            HXR5SimCard::Guard guard(r.card);
            if (guard.Held()) {
                r.card.ReadFlashLocked(0, reinterpret_cast<void*>(address), static_cast<uint32_t>(length));
            } else {
                HXR5SimMapping::Unmap(address, length);
                return guard.Error();
            }
        }
        break;
    default: return EINVAL;
    }
    if (error != 0)
        return static_cast<uint32_t>(error);
    mappings.push_back({address, length, area});
    r.SetU64(24, address);
    r.SetU32(32, static_cast<uint32_t>(std::min<uint64_t>(length, 0xFFFFFFFF)));
    return 0;
}

uint32_t InterruptControl(HXR5SimRequest& r) {
    const uint32_t kind = r.U32(28);
    r.detail = kind;
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    return r.card.SetInterruptEnabledLocked(kind, Flags(r) == kFlagGet);
}

// The engines that move frame data: the card's four (1 to 4) and 7, the
// engine the card's streaming transfers name.
bool IsTransferEngine(uint32_t engine) { return (engine >= 1 && engine <= 4) || engine == 7; }

// Engine 0 is the driver's page-lock service (lock, unlock, map host memory);
// the transfer engines move data between host memory and frame memory; the
// card has no other.
uint32_t Dma(HXR5SimRequest& r) {
    const uint32_t engine = r.U32(24);
    const uint64_t host = r.U64(32);
    const uint32_t frame = r.U32(40);
    const uint32_t count = r.U32(44);
    const uint32_t offset = r.U32(48);
    r.detail = engine;
    if (engine == 0) {
        if (Flags(r) == kFlagSet) {
            r.SetU32(48, 0);
            return HXR5SimBufferLock::Unlock(r.handle, host);
        }
        uint32_t pages = 0;
        const uint32_t error = HXR5SimBufferLock::Lock(r.handle, host, count, pages);
        r.SetU32(48, pages);
        return error;
    }
    if (!IsTransferEngine(engine))
        return EINVAL;
    const uint64_t frameSize = FrameSize(r.card);
    if (frameSize == 0)
        return HXR5SimMutexGuard::kNotTaken;
    const uint64_t start = uint64_t(frame) * frameSize + offset;
    if (!InFrameMemory(r.card, start, count))
        return ERANGE;
    return Move(r.card, Flags(r) == kFlagGet, host, start, count);
}

uint32_t DmaSegments(HXR5SimRequest& r) {
    const uint32_t engine = r.U32(24);
    const uint64_t host = r.U64(32);
    const uint32_t frame = r.U32(40);
    const uint32_t count = r.U32(44);  // bytes of each segment
    const uint32_t offset = r.U32(48);
    const uint32_t segments = r.U32(72);
    const uint32_t hostPitch = r.U32(76);
    const uint32_t cardPitch = r.U32(80);
    r.detail = engine;
    if (!IsTransferEngine(engine) || segments == 0)
        return EINVAL;
    const uint64_t frameSize = FrameSize(r.card);
    if (frameSize == 0)
        return HXR5SimMutexGuard::kNotTaken;
    const uint64_t start = uint64_t(frame) * frameSize + offset;
    if (!SegmentsFit(start, count, segments, cardPitch, r.card.FrameMemorySize()))
        return ERANGE;
    if (!SegmentsFit(host, count, segments, hostPitch, UINT64_MAX))
        return EFAULT;
    for (uint32_t i = 0; i < segments; ++i)
        if (const uint32_t error = Move(r.card, Flags(r) == kFlagGet, host + uint64_t(i) * hostPitch,
                                        start + uint64_t(i) * cardPitch, count))
            return error;
    return 0;
}

// FNV-1a of the bus name: marks target descriptions of this bus.
uint32_t BusTag(const std::string& bus) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : bus)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// Peer-to-peer: a target request describes a region of this card's frame
// memory (+56 card uid, +64 byte address, +72 size, +76 bus tag; size 0: the
// rest of the frame from the offset on); a transfer
// copies this card's frame region into the target described.
uint32_t DmaPeerToPeer(HXR5SimRequest& r) {
    const uint32_t frame = r.U32(32);
    const uint32_t frameOffset = r.U32(36);
    const uint32_t videoSize = r.U32(40);
    const uint32_t segments = std::max<uint32_t>(r.U32(44), 1);
    const uint32_t hostPitch = r.U32(48);
    const uint32_t cardPitch = r.U32(52);
    r.detail = r.U32(24);
    const uint64_t frameSize = FrameSize(r.card);
    if (frameSize == 0)
        return HXR5SimMutexGuard::kNotTaken;
    const uint64_t start = uint64_t(frame) * frameSize + frameOffset;
    const std::string& bus = r.handle.bus;
    if (Flags(r) == kFlagGet) {
        // A target of no size describes the rest of its frame.
        if (videoSize == 0 && frameOffset > frameSize)
            return ERANGE;
        const uint64_t size = videoSize != 0 ? videoSize : frameSize - frameOffset;
        if (size > 0xFFFFFFFF || !InFrameMemory(r.card, start, size))
            return ERANGE;
        r.SetU64(56, r.card.Uid());
        r.SetU64(64, start);
        r.SetU32(72, static_cast<uint32_t>(size));
        r.SetU32(76, BusTag(bus));
        HXR5SimCard::Guard guard(r.card);
        if (!guard.Held())
            return guard.Error();
        if (r.card.Shared().shortP2PReply)
            r.replySize = kP2PReply - 1;
        return 0;
    }
    const uint64_t targetUid = r.U64(56);
    const uint64_t targetStart = r.U64(64);
    const uint32_t targetSize = r.U32(72);
    if (r.U32(76) != BusTag(bus))
        return ENODEV;
    std::unique_ptr<HXR5SimBus> onBus;
    if (HXR5SimBus::Open(bus, false, onBus) != 0)
        return ENODEV;
    std::shared_ptr<HXR5SimCard> target;
    for (const HXR5SimBus::Member& m : onBus->Members())
        if (m.uid == targetUid)
            HXR5SimCard::Open(m.objectName, target);
    if (!target || target->IsRemoved())
        return ENODEV;
    // One block of videoSize, or `segments` blocks of videoSize at the two
    // pitches (source: card pitch, target: host pitch), all inside the
    // target's described region.
    if (!SegmentsFit(start, videoSize, segments, cardPitch, r.card.FrameMemorySize()) ||
        !InFrameMemory(*target, targetStart, targetSize) || !SegmentsFit(0, videoSize, segments, hostPitch, targetSize))
        return ERANGE;
    for (uint32_t i = 0; i < segments; ++i)
        std::memmove(target->FrameMemory() + targetStart + uint64_t(i) * hostPitch,
                     r.card.FrameMemory() + start + uint64_t(i) * cardPitch, videoSize);
    return 0;
}

uint32_t Event(HXR5SimRequest& r) {
    if (Flags(r) == kFlagGet && r.U32(32) == kCountRequestKind) {
        const uint32_t kind = r.U32(36);
        r.detail = kind;
        uint32_t count = 0;
        HXR5SimCard::Guard guard(r.card);
        if (!guard.Held())
            return guard.Error();
        const uint32_t error = r.card.InterruptCountLocked(kind, count);
        if (error == 0)
            r.SetU32(36, count);
        return error;
    }
    const uint64_t event = r.U64(24);
    const uint32_t kind = r.U32(32);
    r.detail = kind;
    if (kind >= kHXR5SimInterruptKinds || event == 0)
        return EINVAL;
    return Flags(r) == kFlagGet ? r.handle.sink.Subscribe(r.handle, kind, event)
                                : r.handle.sink.Unsubscribe(r.handle, kind, event);
}

// AutoCirculate: the engine keeps one ring per crosspoint; Dispatch counts
// the records taken.
bool IsAutoCirculate(uint32_t id) { return (id >= 6 && id <= 9) || id == 12 || (id >= 14 && id <= 16) || id == 18; }

// Counts a taken AutoCirculate record, and for those with a channel, the channel's command.
void CountAutoCirculate(HXR5SimRequest& r, uint32_t id) {
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return;
    HXR5SimCardShared& s = r.card.Shared();
    ++s.autoCirculateRecords;
    const bool hasChannel = id != 9 && id != 12 && id != 14;
    if (HXR5SimAutoCirculateChannel* c = hasChannel ? HXR5SimAutoCirculate::RingLocked(r.card, r.U32(28)) : nullptr) {
        ++c->commands;
        c->lastCommand = r.U32(24);
    }
}

// The control record: three words at +32, eight bytes at +44; the extended
// init: six words at +32, eight bytes at +72.
HXR5SimAutoCirculate::Command CommandOf(const HXR5SimRequest& r, uint32_t words, size_t bytesAt) {
    HXR5SimAutoCirculate::Command command{r.U32(24), r.U32(28), {}, {}};
    for (uint32_t i = 0; i < words; ++i)
        command.words[i] = r.U32(32 + 4 * i);
    std::memcpy(command.bytes, r.record.data() + bytesAt, sizeof command.bytes);
    return command;
}

uint32_t AutoCirculateControl(HXR5SimRequest& r) {
    r.detail = r.U32(24);
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    return HXR5SimAutoCirculate::RunLocked(r.card, CommandOf(r, 3, 44));
}

uint32_t AutoCirculateInitEx(HXR5SimRequest& r) {
    r.detail = r.U32(24);
    if (r.U32(24) != HXR5SimAutoCirculate::kInit)
        return EINVAL;
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    return HXR5SimAutoCirculate::RunLocked(r.card, CommandOf(r, 6, 72));
}

uint32_t AutoCirculateStatus(HXR5SimRequest& r) {
    r.detail = r.U32(24);
    if (r.U32(24) != 4)
        return EINVAL;
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    if (!HXR5SimAutoCirculate::RingLocked(r.card, r.U32(28)))
        return EINVAL;
    std::fill(r.record.begin() + 32, r.record.end(), 0);
    r.SetU32(32, r.U32(28));
    return HXR5SimAutoCirculate::StatusLocked(r.card, r);
}

// Capture tasks are taken and the caller's record answered as it came.
template <uint32_t kCommand>
uint32_t AutoCirculateRecord(HXR5SimRequest& r) {
    r.detail = r.U32(24);
    if (r.U32(24) != kCommand)
        return EINVAL;
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    return HXR5SimAutoCirculate::RingLocked(r.card, r.U32(28)) ? 0 : EINVAL;
}

// Frame stamps: the caller's record at +40 comes back with the time stamps of
// the ring's frame +32 at its +24 (the rest as it came).
constexpr size_t kFrameStampRecordAt = 40;
constexpr size_t kFrameStampTimesAt = kFrameStampRecordAt + 24;

template <uint32_t kCommand>
uint32_t AutoCirculateFrameStamp(HXR5SimRequest& r) {
    if (const uint32_t error = AutoCirculateRecord<kCommand>(r))
        return error;
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    HXR5SimAutoCirculate::StampLocked(r.card, *HXR5SimAutoCirculate::RingLocked(r.card, r.U32(28)), r.U32(32),
                                      r.record.data() + kFrameStampTimesAt);
    return 0;
}

// Transfers carry no channel; they are counted and answered with a zero status.
template <uint32_t kCommand>
uint32_t AutoCirculateTransfer(HXR5SimRequest& r) {
    r.detail = r.U32(24);
    if (r.U32(24) != kCommand)
        return EINVAL;
    r.record.assign(160, 0);
    return 0;
}

uint32_t BitFileInfo(HXR5SimRequest& r) {
    HXR5SimCard::Guard guard(r.card);
    if (!guard.Held())
        return guard.Error();
    uint8_t* info = r.card.Shared().profile.bitFileInfo;
    if (Flags(r) == kFlagGet) {
        std::memcpy(r.record.data() + kHeaderSize, info, sizeof(r.card.Shared().profile.bitFileInfo));
        std::memset(r.record.data() + 1132, 0, 4);
    } else {
        std::memcpy(info, r.record.data() + kHeaderSize, sizeof(r.card.Shared().profile.bitFileInfo));
    }
    return 0;
}

struct RecordKind {
    uint32_t id;
    uint32_t requestSize;
    uint32_t replySize;
    uint32_t flags;  // bit 1: flags 1 allowed, bit 2: flags 2 allowed
    uint32_t (*handle)(HXR5SimRequest&);
};

constexpr uint32_t kGet = 1u << kFlagGet;
constexpr uint32_t kSet = 1u << kFlagSet;

const RecordKind kRecords[] = {
    {0, 40, 40, kGet | kSet, Register},
    {2, 48, 48, kGet | kSet, MapMemory},
    {3, 32, 32, kGet | kSet, InterruptControl},
    {5, 80, 80, kGet | kSet, Dma},
    {6, 56, 56, kSet, AutoCirculateControl},
    {7, 112, 112, kGet, AutoCirculateStatus},
    {8, 168, 168, kGet, AutoCirculateFrameStamp<5>},
    {9, 360, 160, kGet, AutoCirculateTransfer<8>},
    {11, 40, 40, kGet | kSet, Event},
    {12, 880, 160, kGet, AutoCirculateTransfer<11>},
    {13, 88, 88, kGet | kSet, DmaSegments},
    {14, 920, 160, kGet, AutoCirculateTransfer<12>},
    {15, 208, 208, kGet, AutoCirculateFrameStamp<13>},
    {16, 208, 208, kSet, AutoCirculateRecord<14>},
    {17, 1136, 1136, kGet | kSet, BitFileInfo},
    {18, 88, 88, kSet, AutoCirculateInitEx},
    {19, 80, 80, kGet | kSet, DmaPeerToPeer},
};

const RecordKind* FindRecord(uint32_t controlCode) {
    if (controlCode < HXR5SimDriver::kRecordBase || (controlCode - HXR5SimDriver::kRecordBase) % 4 != 0)
        return nullptr;
    const uint32_t id = (controlCode - HXR5SimDriver::kRecordBase) / 4;
    for (const RecordKind& k : kRecords)
        if (k.id == id)
            return &k;
    return nullptr;
}

// Checks the request against its kind and runs the handler.
uint32_t Dispatch(HXR5SimRequest& r, uint32_t outSize) {
    if (r.card.IsRemoved())
        return ENODEV;
    if (const uint32_t fault = r.card.Fault(kHXR5SimFaultControlCode, r.controlCode))
        return fault;
    if (r.controlCode == HXR5SimDriver::kMessageCode) {
        if (outSize < r.record.size())
            return EINVAL;
        return HXR5SimMessages::Handle(r);
    }
    const RecordKind* kind = FindRecord(r.controlCode);
    if (!kind)
        return ENOTTY;
    r.detail = kind->id;
    if (r.record.size() != kind->requestSize || outSize != kind->replySize)
        return EINVAL;
    HXR5Guid guid;
    std::memcpy(guid.bytes, r.record.data(), 16);
    const uint32_t flags = Flags(r);
    if (!(guid == HXR5_DRIVER_INTERFACE_GUID) || r.U32(16) != kind->id || flags > 2 ||
        (kind->flags & (1u << flags)) == 0)
        return EINVAL;
    r.replySize = kind->replySize;
    const uint32_t error = kind->handle(r);
    if (error == 0 && IsAutoCirculate(kind->id))
        CountAutoCirculate(r, kind->id);
    return error;
}

}  // namespace

uint64_t HXR5SimDriver::FrameBytes(HXR5SimCard& card) { return FrameSize(card); }

uint32_t HXR5SimDriver::IoControl(HXR5SimHandle& handle, uint32_t controlCode, const void* in, uint32_t inSize,
                                  void* out, uint32_t outSize, uint32_t& bytesReturned) {
    bytesReturned = 0;
    HXR5SimCard& card = *handle.card;
    if ((inSize > 0 && !in) || (outSize > 0 && !out))
        return EFAULT;
    HXR5SimRequest request{handle, card, controlCode, {}};
    if (inSize > 0)
        request.record.assign(static_cast<const uint8_t*>(in), static_cast<const uint8_t*>(in) + inSize);
    // The trace keeps the request as sent, also when the reply lands on it (in == out).
    uint8_t sent[kHXR5SimTraceRequestBytes];
    const uint32_t kept = std::min<uint32_t>(inSize, kHXR5SimTraceRequestBytes);
    if (kept > 0)
        std::memcpy(sent, request.record.data(), kept);
    uint32_t error = card.IsDamaged() ? HXR5SimCard::kDamaged : Dispatch(request, outSize);
    // A request during which the card's object was found cut short worked on lost pages.
    if (card.IsDamaged())
        error = HXR5SimCard::kDamaged;
    if (error == 0 && (request.replySize > outSize || request.replySize > request.record.size()))
        error = EINVAL;
    if (error == 0) {
        std::memcpy(out, request.record.data(), request.replySize);
        bytesReturned = request.replySize;
    }
    HXR5SimCard::Guard guard(card);
    if (guard.Held())
        card.TraceLocked(controlCode, kept > 0 ? sent : nullptr, inSize, outSize, bytesReturned, error, request.detail);
    return error;
}

void HXR5SimDriver::Release(HXR5SimHandle& handle) {
    std::lock_guard<std::mutex> lock(handle.lock);
    for (const HXR5SimHandle::Mapping& m : handle.mappings)
        HXR5SimMapping::Unmap(m.address, m.length);
    handle.mappings.clear();
    handle.lockedBuffers.clear();
    handle.lockMode = {};
}
