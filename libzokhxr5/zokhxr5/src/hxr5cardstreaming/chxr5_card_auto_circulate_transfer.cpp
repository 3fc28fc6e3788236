// CHXR5CardStreaming: the per-frame AutoCirculate transfer. Around the driver's 'xfer'
// message it spreads the output time codes, presets and afterwards picks the
// input time codes, and on ST 2110 devices makes sure the ancillary buffers
// exist and are large enough and hands them to the ancillary conversion.
// Reports go to the AutoCirculate unit.
#include "chxr5_card_streaming.h"
#include "hxr5_auto_circulate_transfer_message.h"
#include "hxr5_hex.h"
#include "zok_debug.h"

namespace {

constexpr uint32_t kAbsentInputAncBytes = 2048;  // ancillary buffer of a capture the caller gave none
constexpr uint32_t kTimeCodeFlag = 0x20000;      // bit 17 of an LTC1 time code chosen as the default

// Source-select values of kVRegRP188SourceSelect with an index of their own.
constexpr uint32_t kSourceVITC = 1;
constexpr uint32_t kSourceVITC2 = 2;
constexpr uint32_t kSourceLTC1 = 254;

bool IsTransferCrosspoint(HXR5Crosspoint crosspoint) {
    return crosspoint <= HXR5CROSSPOINT_INPUT2 ||
           (crosspoint >= HXR5CROSSPOINT_CHANNEL3 && crosspoint <= HXR5CROSSPOINT_INPUT8);
}

// The IP I/O boxes keep a device-form copy of the packets beside the RTP data.
bool IsMonitorBox(HXR5DeviceID device) { return device == DEVICE_ID_UXIP_2110 || device == DEVICE_ID_UXIP_2110_RGB12; }

// One ancillary buffer of a playout on an ST 2110 device: what the caller
// gave, kept to hand back after the transfer, and whether the buffer is ours.
struct SavedAncBuffer {
    HXR5Buffer saved;
    bool release = false;
};

}  // namespace

bool CHXR5CardStreaming::AutoCirculateTransfer(uint32_t channel, HXR5AutoCirculateTransferMessage& transfer) {
    static constexpr const char* kMethod = "CHXR5Card::AutoCirculateTransfer";
    HXR5Crosspoint crosspoint = HXR5CROSSPOINT_INVALID;
    if (!GetAutoCirculateCrosspoint(channel, crosspoint) || !IsTransferCrosspoint(crosspoint))
        return false;
    const bool playout = crosspoint == HXR5ChannelToOutputCrosspoint(HXR5Channel(channel));
    uint32_t taskFilter = 2;
    if (uint32_t value = 0; GetVReg10270(value))
        taskFilter = value;

    // Time codes: a capture starts with every index invalid; a playout
    // spreads the single time code, then the DEFAULT entry, over all indexes
    // (the second-VITC ones only for interlaced standards).
    HXR5FrameStamp& stamp = transfer.fTransferStatus.fFrameStamp;
    if (!playout) {
        stamp.fInTimecodes.Fill(HXR5RP188::kInvalid);
    } else {
        bool progressive = false;
        if (!IsProgressiveStandard(progressive, HXR5Channel(channel)))
            progressive = false;
        // The caller's DEFAULT entry, before the single time code covers it.
        HXR5RP188 fallback;
        if (transfer.acOutputTimeCodes.GetByteCount() >= sizeof(HXR5RP188))
            fallback = *static_cast<const HXR5RP188*>(transfer.acOutputTimeCodes.GetHostPointer());
        if (transfer.fOutputTimeCode.IsValid())
            transfer.SetOutputTimeCodes(transfer.fOutputTimeCode, !progressive);
        if (fallback.IsValid())
            transfer.SetOutputTimeCodes(fallback, !progressive);
    }

    // Ancillary buffers of ST 2110 devices.
    const bool s2110 = IsSupported(kFeatureS2110);
    HXR5Buffer* ancBuffers[2] = {&transfer.fAncBuffer, &transfer.fAncBuffer2};
    SavedAncBuffer saved[2];
    if (s2110 && playout) {
        uint32_t f1 = 0;
        uint32_t f2 = 0;
        uint32_t sizes[2] = {0, 0};
        if (GetAncRegionOffsetFromEnd(f1, HXR5_AncRgn_Field1) && GetAncRegionOffsetFromEnd(f2, HXR5_AncRgn_Field2)) {
            sizes[0] = f1 > f2 ? f1 - f2 : f2 - f1;
            sizes[1] = f2;
        }
        if (IsMonitorBox(GetDeviceID())) {
            uint32_t f1Mon = 0;
            uint32_t f2Mon = 0;
            const bool read = GetAncRegionOffsetFromEnd(f1Mon, HXR5_AncRgn_MonField1) &&
                              GetAncRegionOffsetFromEnd(f2Mon, HXR5_AncRgn_MonField2);
            if (read && sizes[1] != 0 && f2Mon < f2 && f2 < f1Mon && f1Mon < f1) {
                sizes[0] = f1 - f2;
                sizes[1] = f2;
            } else {
                sizes[0] = sizes[1] = 0;
                if (ZOKDebug::IsActive(ZOK_DebugUnit_Anc2110Xmit))
                    ZOKDebug::Report(ZOK_DebugUnit_Anc2110Xmit, ZOK_DebugSeverity_Warning, __FILE__, __LINE__,
                                     StreamLogPrefix(kMethod) +
                                         ": UxIP 2110 playout anc rgns disordered (offsets from bottom): F2Mon=" +
                                         HXR5Hex(f2Mon, 8) + " F2=" + HXR5Hex(f2, 8) + " F1Mon=" + HXR5Hex(f1Mon, 8) +
                                         " F1=" + HXR5Hex(f1, 8));
            }
            for (int i = 0; i < 2; ++i) {
                saved[i].saved = *ancBuffers[i];
                if (ancBuffers[i]->GetByteCount() < sizes[i] && ancBuffers[i]->Allocate(sizes[i]))
                    ancBuffers[i]->CopyFrom(saved[i].saved, 0, 0, saved[i].saved.GetByteCount());
            }
        } else {
            for (int i = 0; i < 2; ++i) {
                if (ancBuffers[i]->IsProvided())
                    saved[i].saved = *ancBuffers[i];
                else
                    saved[i].release = ancBuffers[i]->Allocate(sizes[i]);
            }
        }
        S2110DeviceAncToXferBuffers(channel, transfer);  // reports its own failures
    } else if (s2110) {
        for (int i = 0; i < 2; ++i)
            if (!ancBuffers[i]->IsProvided())
                saved[i].release = ancBuffers[i]->Allocate(kAbsentInputAncBytes);
    }

    transfer.fCrosspoint = crosspoint;
    const bool ok = HXR5Message(&transfer.fHeader);

    if (ok && !playout && s2110)
        S2110DeviceAncFromXferBuffers(channel, transfer);  // reports its own failures
    if (ok && !playout && taskFilter == 1) {
        // The DEFAULT input time code: the source that kVRegRP188SourceSelect
        // names, of SDI input 1 or 2 as kVRegInputSelect says.
        uint32_t inputSelect = 0;
        const uint32_t second = ReadRegister(kVRegInputSelect, inputSelect) && inputSelect == 1 ? 1 : 0;
        uint32_t source = 0;
        if (!ReadRegister(kVRegRP188SourceSelect, source))
            source = 0;
        uint32_t index = HXR5_TCINDEX_SDI1_LTC + second;
        if (source == kSourceVITC)
            index = HXR5_TCINDEX_SDI1 + second;
        else if (source == kSourceVITC2)
            index = HXR5_TCINDEX_SDI1_2 + second;
        else if (source == kSourceLTC1)
            index = HXR5_TCINDEX_LTC1;
        HXR5RP188 chosen;
        transfer.GetInputTimeCode(chosen, index);
        if (index == HXR5_TCINDEX_LTC1 && chosen.fLow != 0 && chosen.fLow != HXR5RP188::kInvalid && chosen.fHigh != 0 &&
            chosen.fHigh != HXR5RP188::kInvalid)
            chosen.fDBB |= kTimeCodeFlag;
        stamp.SetInputTimecode(HXR5_TCINDEX_DEFAULT, chosen);
    }
    // The caller gets back the ancillary buffers it passed in, with their
    // size and bytes, also when the transfer failed: the conversion rewrote
    // them in the card's form.
    for (int i = 0; i < 2; ++i) {
        if (saved[i].saved.IsProvided())
            *ancBuffers[i] = saved[i].saved;
        if (saved[i].release)
            ancBuffers[i]->Deallocate();
    }

    const std::string n = std::to_string(channel + 1);
    ReportAC(ok ? ZOK_DebugSeverity_Debug : ZOK_DebugSeverity_Error, kMethod, __LINE__,
             ok ? ": Transfer successful for Ch" + n : ": Transfer failed on Ch" + n);
    return ok;
}
