// ZOKAncillaryList: the card's device ancillary buffers (GUMP packets of one
// field back to back) and HDMI auxiliary buffers.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "zok_ancillary_data_factory.h"
#include "zok_ancillary_list.h"

namespace {

// Packets whose location byte carries no location are listed here.
constexpr ZOKAncDataLoc kDeviceDefaultLocation(ZOKAncDataLink_A, ZOKAncDataStream_1, ZOKAncDataChannel_Y, 9, 0);

// The first failure of a walk; later ones do not replace it.
void Keep(ZOKStatus& first, ZOKStatus status) {
    if (ZOK_SUCCESS(first) && ZOK_FAILURE(status))
        first = status;
}

// The bytes the writer gives a packet. It encodes the payload before it
// writes (a line-21 caption is drawn on 720 samples, a time code packet from
// its digits), so a copy of the packet is encoded and measured.
ZOKStatus TransmitPacketSize(const ZOKAncillaryData& packet, uint32_t& size) {
    size = 0;
    std::unique_ptr<ZOKAncillaryData> copy;
    try {
        copy.reset(packet.Clone());
    } catch (const std::bad_alloc&) {
    }
    if (!copy)
        return ZOK_STATUS_FAIL;
    copy->EncodePayload();
    return copy->GetRawPacketSize(size);
}

// The largest multiple of 8 bytes of a buffer, zeroed.
void ZeroFill(HXR5Buffer& buffer) {
    if (buffer.IsProvided())
        std::memset(buffer.GetHostPointer(), 0, buffer.GetByteCount() & ~7u);
}

}  // namespace

ZOKStatus ZOKAncillaryList::AddReceivedAncillaryData(const uint8_t* data, uint32_t byteCount, uint32_t frameID) {
    return AddReceivedAncillaryData(HXR5Buffer(data, byteCount), frameID);
}

ZOKStatus ZOKAncillaryList::AddReceivedAncillaryData(const HXR5Buffer& buffer, uint32_t frameID) {
    if (!buffer.IsProvided())
        return ZOK_STATUS_NULL;
    const uint8_t* at = static_cast<const uint8_t*>(buffer.GetHostPointer());
    uint32_t remaining = buffer.GetByteCount();
    ZOKStatus failure = ZOK_STATUS_SUCCESS;
    bool cutShort = false;
    // Raw lines come in pieces of 255 bytes with one location: they are
    // joined here and given their class once whole, so that it decodes the line.
    std::vector<std::unique_ptr<ZOKAncillaryData>> rawLines;
    ZOKAncillaryData work;

    const auto keep = [&](ZOKAncillaryData* packet) {
        packet->SetBufferFormat(ZOKAncBufferFormat_SDI);
        if (packet->GetDC() == 0) {
            delete packet;
            return;
        }
        if (frameID != 0 && packet->GetFrameID() == 0)
            packet->SetFrameID(frameID);
        Keep(failure, Store(packet));
    };

    while (remaining > 0) {
        uint32_t consumed = 0;
        const ZOKStatus status = work.InitWithReceivedData(at, remaining, kDeviceDefaultLocation, consumed);
        if (ZOK_FAILURE(status)) {
            Keep(failure, status);
            cutShort = true;
            break;
        }
        if (consumed == 0)
            break;  // no packet starts here: the zero fill after the last one
        at += consumed;
        remaining -= std::min(consumed, remaining);

        if (work.IsRaw()) {
            const uint64_t key = LocationKey(work);
            const auto same = std::find_if(rawLines.begin(), rawLines.end(),
                                           [&](const auto& line) { return LocationKey(*line) == key; });
            if (same != rawLines.end()) {
                Keep(failure, (*same)->AppendPayload(work));
            } else {
                try {
                    rawLines.emplace_back(new ZOKAncillaryData(work));
                } catch (const std::bad_alloc&) {
                    Keep(failure, ZOK_STATUS_FAIL);
                }
            }
            continue;
        }
        if (!work.IsDigital())
            continue;
        ZOKAncillaryData* packet =
            ZOKAncillaryDataFactory::CreateForType(ZOKAncillaryDataFactory::RecognizeType(&work), &work);
        if (!packet) {
            Keep(failure, ZOK_STATUS_FAIL);
            continue;
        }
        keep(packet);
    }

    // A walk cut short may have lost pieces of a line: its raw lines are dropped.
    if (!rawLines.empty() && !cutShort) {
        for (auto it = rawLines.rbegin(); it != rawLines.rend(); ++it) {
            ZOKAncillaryData* packet = ZOKAncillaryDataFactory::CreateForType(AnalogTypeForLine(it->get()), it->get());
            if (!packet) {
                Keep(failure, ZOK_STATUS_FAIL);
                continue;
            }
            keep(packet);
        }
        SortListByLocation();
    }
    return failure;
}

ZOKStatus ZOKAncillaryList::AddReceivedAuxiliaryData(const HXR5Buffer& buffer, uint32_t frameID) {
    if (!buffer.IsProvided())
        return ZOK_STATUS_NULL;
    const uint8_t* at = static_cast<const uint8_t*>(buffer.GetHostPointer());
    uint32_t remaining = buffer.GetByteCount();
    ZOKStatus failure = ZOK_STATUS_SUCCESS;
    ZOKAncillaryData work;
    while (remaining > 0) {
        uint32_t consumed = 0;
        const ZOKStatus status = work.InitAuxWithReceivedData(at, remaining, consumed);
        if (consumed == 0) {
            Keep(failure, status);
            break;
        }
        at += consumed;
        remaining -= std::min(consumed, remaining);
        if (ZOK_FAILURE(status)) {
            // A refused packet (its length does not fit) is passed over.
            Keep(failure, status);
            continue;
        }
        ZOKAncillaryData* packet = ZOKAncillaryDataFactory::CreateForType(ZOKAncDataType_HDMI_Aux, &work);
        if (!packet) {
            Keep(failure, ZOK_STATUS_FAIL);
            continue;
        }
        packet->SetBufferFormat(ZOKAncBufferFormat_HDMI);
        if (packet->GetDC() == 0) {
            delete packet;
            continue;
        }
        if (frameID != 0 && packet->GetFrameID() == 0)
            packet->SetFrameID(frameID);
        Keep(failure, Store(packet));
    }
    return failure;
}

ZOKStatus ZOKAncillaryList::GetTransmitDataSizes(bool progressive, uint32_t f2StartLine, uint32_t& f1ByteCount,
                                                 uint32_t& f2ByteCount) const {
    f1ByteCount = f2ByteCount = 0;
    for (const ZOKAncillaryData* p : fPackets) {
        if (!p)
            return ZOK_STATUS_NULL;
        uint32_t size = 0;
        const ZOKStatus status = TransmitPacketSize(*p, size);
        if (status != ZOK_STATUS_SUCCESS)
            return status;
        (IsField2Packet(*p, progressive, f2StartLine) ? f2ByteCount : f1ByteCount) += size;
    }
    return ZOK_STATUS_SUCCESS;
}

ZOKStatus ZOKAncillaryList::GetDeviceTransmitData(bool progressive, uint32_t f2StartLine, uint8_t* f1Data,
                                                  uint32_t f1ByteCount, uint8_t* f2Data, uint32_t f2ByteCount) {
    HXR5Buffer f1(f1Data, f1ByteCount);
    HXR5Buffer f2(f2Data, f2ByteCount);
    return GetDeviceTransmitData(f1, f2, progressive, f2StartLine);
}

ZOKStatus ZOKAncillaryList::GetDeviceTransmitData(HXR5Buffer& f1Buffer, HXR5Buffer& f2Buffer, bool progressive,
                                                  uint32_t f2StartLine) {
    ZeroFill(f1Buffer);
    ZeroFill(f2Buffer);
    SortListByLocation();
    struct Out {
        uint8_t* at;
        uint32_t remaining;
    } outs[2] = {
        {static_cast<uint8_t*>(f1Buffer.GetHostPointer()), f1Buffer.IsProvided() ? f1Buffer.GetByteCount() : 0},
        {static_cast<uint8_t*>(f2Buffer.GetHostPointer()), f2Buffer.IsProvided() ? f2Buffer.GetByteCount() : 0},
    };
    ZOKStatus result = ZOK_STATUS_SUCCESS;
    for (ZOKAncillaryData* p : fPackets) {
        if (!p)
            return ZOK_STATUS_NULL;
        Out& out = outs[IsField2Packet(*p, progressive, f2StartLine) ? 1 : 0];
        if (!out.at || out.remaining == 0)
            continue;
        uint32_t written = 0;
        const ZOKStatus status = p->GenerateTransmitData(out.at, out.remaining, written);
        if (ZOK_FAILURE(status))
            return status;
        out.at += written;
        out.remaining -= written;
        result = status;
    }
    return result;
}
