// CHXR5CardVideo: single bits and fields of the global, DMA, analog-output,
// extended channel and DC1 registers, the LEDs, the line counter, the
// serial ports' settings, the PCI device-ID groups, and the crosspoints and
// legal connections of the card's signal routing.
#include <algorithm>
#include <array>

#include "chxr5_card_video.h"
#include "hxr5_routing_helpers.h"

namespace {

// Three bits, 16 to 18, so the register can hold codes 0 to 7 although only the first three stand
// for a rate.
constexpr uint32_t kUARTBaudRateMask = 0x70000;
constexpr uint32_t kUARTBaudRateShift = 16;
// Bit 13 takes precedence: while it is set, bit 12 has no say. With both clear the parity is odd.
constexpr uint32_t kUARTNoParityBit = 13;
constexpr uint32_t kUARTEvenParityBit = 12;

// Baud-rate codes 0, 1, 2.
constexpr std::array<uint32_t, 3> kUARTBaudRates = {38400, 19200, 9600};

// The groups overlap: group B holds the whole of group A and 60171 besides, so a card can belong
// to both.
constexpr uint32_t kPCIDeviceIDsGroupA[] = {56071, 56072, 60172, 60173, 60174};
constexpr uint32_t kPCIDeviceIDsGroupB[] = {56071, 56072, 60171, 60172, 60173, 60174};

// Gathers into out the union of the crosspoints of the card's widgets. It serves inputs and
// outputs alike: the caller passes the matching lookup and naming functions. Second streams are
// recognised solely by "DS2" in the crosspoint's name, so changing those name strings would change
// the result.
template <typename Set, typename Name>
void CollectCrosspoints(CHXR5CardVideo& card, Set& out, bool (*widgetXpts)(HXR5WidgetID, Set&), Name name) {
    out.clear();
    // The second data streams of frame stores count only with the interleave
    // multiplexer or quad-quad mode.
    const bool secondStreams = card.IsSupported(kFeatureTsiMux) || card.IsSupported(kFeatureQuadQuadMode);
    for (uint32_t widget : card.GetSupportedItems(kHXR5ItemWidgets)) {
        // A fresh set per widget, so a lookup that adds nothing contributes nothing and cannot
        // repeat the previous widget's crosspoints.
        Set xpts;
        widgetXpts(HXR5WidgetID(widget), xpts);
        // Widget type 0 is the frame store. Other widgets keep their DS2 crosspoints whatever the
        // card supports.
        const bool frameStore = GetWidgetType(HXR5WidgetID(widget)) == HXR5WidgetType(0);
        for (auto xpt : xpts)
            if (secondStreams || !frameStore || name(xpt, false).find("DS2") == std::string::npos)
                out.insert(xpt);
    }
}

}  // namespace

// This bit shares its register with bit 23 and the LED field, so the write must leave the other
// bits as they are.
bool CHXR5CardVideo::SetGlobalControlBit27(bool on) { return WriteBit(kRegGlobalControl, 27, on); }
bool CHXR5CardVideo::GetGlobalControlBit27(bool& on) {
    // Cleared first, so that a failed read reports false instead of the caller's old value.
    on = false;
    return ReadBit(kRegGlobalControl, 27, on);
}
bool CHXR5CardVideo::SetGlobalControlBit23(bool on) { return WriteBit(kRegGlobalControl, 23, on); }
bool CHXR5CardVideo::GetGlobalControlBit23(bool& on) {
    on = false;
    return ReadBit(kRegGlobalControl, 23, on);
}

// Channel 2 (index 1) has its own register; every other channel uses channel 1's.
bool CHXR5CardVideo::SetChannelControlExtendedBit2(HXR5Channel channel, bool on) {
    // Because the register is shared, setting the bit for channel 4 also changes what channels 1
    // and 3 read back. An invalid channel is refused before the register is chosen.
    return !IsInvalidChannel(channel) &&
           WriteBit(channel == HXR5_CHANNEL2 ? kRegCh2ControlExtended : kRegCh1ControlExtended, 2, on);
}
// For an invalid channel nothing is read and the caller's value stays as it was.
bool CHXR5CardVideo::GetChannelControlExtendedBit2(HXR5Channel channel, bool& on) {
    return !IsInvalidChannel(channel) &&
           ReadBit(channel == HXR5_CHANNEL2 ? kRegCh2ControlExtended : kRegCh1ControlExtended, 2, on);
}

bool CHXR5CardVideo::GetLineCount(uint32_t& count) { return ReadField(kRegLineCount, 0xFFFFFFFF, 0, count); }

// A failed read of the ID counts as not belonging to the group, so false does not prove that the
// card has another ID.
bool CHXR5CardVideo::HasPCIDeviceIDGroupB() {
    uint32_t id = 0;
    return GetPCIDeviceID(id) && std::find(std::begin(kPCIDeviceIDsGroupB), std::end(kPCIDeviceIDsGroupB), id) !=
                                     std::end(kPCIDeviceIDsGroupB);
}
bool CHXR5CardVideo::HasPCIDeviceIDGroupA() {
    uint32_t id = 0;
    return GetPCIDeviceID(id) && std::find(std::begin(kPCIDeviceIDsGroupA), std::end(kPCIDeviceIDsGroupA), id) !=
                                     std::end(kPCIDeviceIDsGroupA);
}

// Bits 16 to 19 of the global control register: a value of 0xA is stored as 0xA0000.
bool CHXR5CardVideo::SetLEDState(uint32_t value) { return WriteRegister(kRegGlobalControl, value, 0xF0000, 16); }
bool CHXR5CardVideo::GetLEDState(uint32_t& value) { return ReadField(kRegGlobalControl, 0xF0000, 16, value); }

bool CHXR5CardVideo::SetDMAControlBit4(bool on) { return WriteBit(kRegDMAControl, 4, on); }
// The pointer is tested first, so a null pointer returns false without a register access.
bool CHXR5CardVideo::GetDMAControlBit4(bool* on) { return on != nullptr && ReadBit(kRegDMAControl, 4, *on); }
bool CHXR5CardVideo::GetDMAControlBit5(bool* on) { return on != nullptr && ReadBit(kRegDMAControl, 5, *on); }

// The field is five bits wide and higher bits of the value are cut off: 0x3F is stored as 0x1F.
bool CHXR5CardVideo::SetAnalogOutControlLowBits(uint32_t value) {
    return WriteRegister(kRegAnalogOutControl, value, 0x1F, 0);
}
bool CHXR5CardVideo::GetAnalogOutControlLowBits(uint32_t& value) {
    return ReadField(kRegAnalogOutControl, 0x1F, 0, value);
}
// Only the low byte of the value reaches bits 24 to 31, so 0x1C5 is stored as 0xC5.
bool CHXR5CardVideo::SetAnalogOutControlHighByte(uint32_t value) {
    return WriteRegister(kRegAnalogOutControl, value, 0xFF000000, 24);
}
bool CHXR5CardVideo::GetAnalogOutControlHighByte(uint32_t& value) {
    return ReadField(kRegAnalogOutControl, 0xFF000000, 24, value);
}

bool CHXR5CardVideo::GetRouteROMConnections(HXR5ConnectionMultimap& connections) {
    // Cleared before the feature test, so a refused call does not leave connections of another
    // card behind.
    connections.clear();
    if (!IsSupported(kFeatureCrosspointROM))
        return false;
    HXR5RegisterInfoList registers;
    // The steps depend on each other: the list names the ROM registers, the read fills in their
    // values, and the conversion turns these into connections. The first failure ends the chain.
    return ListRouteROMRegisters(registers) && ReadRegisters(registers) &&
           RouteROMRegistersToConnections(registers, connections);
}

bool CHXR5CardVideo::GetSupportedInputCrosspoints(HXR5InputCrosspointSet& inputs) {
    CollectCrosspoints(*this, inputs, &GetWidgetInputs, &HXR5InputCrosspointIDToString);
    return true;
}

bool CHXR5CardVideo::GetSupportedOutputCrosspoints(HXR5OutputCrosspointSet& outputs) {
    CollectCrosspoints(*this, outputs, &GetWidgetOutputs, &HXR5OutputCrosspointIDToString);
    return true;
}

// The DC1 getters report the bit of a word that starts at 0, read or not.
bool CHXR5CardVideo::SetDC1Bit(uint32_t bit, bool on) { return WriteBit(kRegDC1, bit, on); }
bool CHXR5CardVideo::GetDC1Bit(uint32_t bit, bool& on) {
    uint32_t word = 0;
    // Mask and shift isolate the bit, so the word ends up as 0 or 1. The bit number must be below
    // 32 for the shift to be defined; the wrappers below pass 0 to 3.
    const bool ok = ReadRegister(kRegDC1, word, 1u << bit, bit);
    on = word != 0;
    return ok;
}
bool CHXR5CardVideo::SetDC1Bit0(bool on) { return SetDC1Bit(0, on); }
bool CHXR5CardVideo::GetDC1Bit0(bool& on) { return GetDC1Bit(0, on); }
bool CHXR5CardVideo::SetDC1Bit1(bool on) { return SetDC1Bit(1, on); }
bool CHXR5CardVideo::GetDC1Bit1(bool& on) { return GetDC1Bit(1, on); }
bool CHXR5CardVideo::SetDC1Bit2(bool on) { return SetDC1Bit(2, on); }
bool CHXR5CardVideo::GetDC1Bit2(bool& on) { return GetDC1Bit(2, on); }
bool CHXR5CardVideo::SetDC1Bit3(bool on) { return SetDC1Bit(3, on); }
bool CHXR5CardVideo::GetDC1Bit3(bool& on) { return GetDC1Bit(3, on); }

// The port must exist on the card and also have an entry in the register table, since callers
// index the table with it right after this test.
bool CHXR5CardVideo::IsValidUART(uint32_t port) {
    return port < GetNumSupported(kCountUARTs) && port < kUARTControlRegisters.size();
}

// Parity codes are 0 for none, 1 for odd and 2 for even. None only sets bit 13 and leaves bit 12
// alone, which is harmless because bit 13 overrides it.
bool CHXR5CardVideo::SetUARTParity(uint32_t port, uint32_t parity) {
    if (!IsSupported(kFeatureUartBaudRate) || !IsValidUART(port))
        return false;
    const uint32_t control = kUARTControlRegisters[port];
    if (parity == 0)
        return WriteBit(control, kUARTNoParityBit, true);
    if (parity != 1 && parity != 2)
        return false;
    uint32_t value = 0;
    // Odd and even change two bits, so the register is read, both are cleared and the result goes
    // back in one write. This keeps the baud-rate field and the other bits: even parity turns
    // 0xFFFF0FFF into 0xFFFF1FFF.
    if (!ReadField(control, 0xFFFFFFFF, 0, value))
        return false;
    value &= ~(1u << kUARTNoParityBit | 1u << kUARTEvenParityBit);
    if (parity == 2)
        value |= 1u << kUARTEvenParityBit;
    return WriteRegister(control, value);
}

bool CHXR5CardVideo::GetUARTParity(uint32_t port, uint32_t& parity) {
    // 255 is outside the parity codes and stays in place when the call fails.
    parity = 255;
    if (!IsValidUART(port))
        return false;
    uint32_t value = 0;
    // Without the feature the register is not read and the value stays 0, which decodes below as
    // odd parity.
    if (IsSupported(kFeatureUartBaudRate) && !ReadField(kUARTControlRegisters[port], 0xFFFFFFFF, 0, value))
        return false;
    parity = (value >> kUARTNoParityBit) & 1 ? 0 : (value >> kUARTEvenParityBit) & 1 ? 2 : 1;
    return true;
}

bool CHXR5CardVideo::SetUARTBaudRate(uint32_t port, uint32_t baud) {
    if (!IsSupported(kFeatureUartBaudRate) || !IsValidUART(port))
        return false;
    // The position in the table is the register code: 19200 is found at index 1 and written as
    // 0x10000. A rate that is not listed is refused before the register is touched.
    const auto code = std::find(kUARTBaudRates.begin(), kUARTBaudRates.end(), baud);
    if (code == kUARTBaudRates.end())
        return false;
    return WriteRegister(kUARTControlRegisters[port], uint32_t(code - kUARTBaudRates.begin()), kUARTBaudRateMask,
                         kUARTBaudRateShift);
}

bool CHXR5CardVideo::GetUARTBaudRate(uint32_t port, uint32_t& baud) {
    baud = 0;
    if (!IsValidUART(port))
        return false;
    // Code 0 stands when the feature is missing, so such a port reports 38400.
    uint32_t code = 0;
    if (IsSupported(kFeatureUartBaudRate) &&
        !ReadField(kUARTControlRegisters[port], kUARTBaudRateMask, kUARTBaudRateShift, code))
        return false;
    // Codes 3 to 7 fit the field but have no rate; the call fails and baud keeps the 0 set at the
    // start.
    if (code >= kUARTBaudRates.size())
        return false;
    baud = kUARTBaudRates[code];
    return true;
}
