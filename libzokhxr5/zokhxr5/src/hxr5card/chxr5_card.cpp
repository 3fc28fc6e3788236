// CHXR5Card: construction, which opens the card and caches channel 1's frame
// figures, and the close on destruction.
#include "chxr5_card.h"

#include "hxr5_frame_arithmetic.h"
#include "zok_string.h"

CHXR5Card::CHXR5Card(std::shared_ptr<HXR5DevicePort> port) : CHXR5CardStreaming(std::move(port)), _capabilities(this) {
    _isOpen = false;
}

CHXR5Card::CHXR5Card(uint32_t index, const std::string& specification, std::shared_ptr<HXR5DevicePort> port)
    : CHXR5CardStreaming(std::move(port)), _capabilities(this) {
    std::string trimmed = specification;
    ZOKString::Strip(trimmed, ZOKString::WhiteSpace());
    _isOpen = false;
    // An index beyond 16 bits must not wrap onto a card that exists.
    const uint16_t index16 = index > 0xFFFF ? uint16_t(0xFFFF) : uint16_t(index);
    // A specification of nothing but white space counts as empty and opens by index; with any
    // other text the index is ignored.
    const bool opened = trimmed.empty() ? CHXR5DriverInterface::Open(index16) : CHXR5DriverInterface::Open(trimmed);
    if (opened)
        CacheFrameFigures();
}

CHXR5Card::~CHXR5Card() {
    // A card that was never opened, or failed to open, is not closed.
    if (_isOpen)
        CHXR5DriverInterface::Close();
}

void CHXR5Card::CacheFrameFigures() {
    // With the override on, the frame size is read from the card and handed to SetFrameSize;
    // otherwise size and count are worked out from channel 1's geometry and format.
    if (GetFrameSizeOverride()) {
        HXR5FrameSize code = HXR5FrameSize(16);
        GetFrameSize(HXR5_CHANNEL1, code);
        SetFrameSize(code);
        return;
    }
    // The invalid starting values give the lookups below a defined input even if a read leaves its
    // argument alone.
    HXR5FrameGeometry geometry = HXR5_FG_INVALID;
    HXR5FrameBufferFormat format = HXR5_FBF_INVALID;
    GetFrameGeometry(geometry, HXR5_CHANNEL1);
    GetFrameBufferFormat(HXR5_CHANNEL1, format);
    const HXR5DeviceID deviceID = GetDeviceID();
    _frameBufferSize = HXR5DeviceFrameBufferSize(deviceID, geometry, format);
    _numFrameBuffers = HXR5DeviceCountVideoFramesForFormat(deviceID, geometry, format);
}
