// Interrupts and waits per video channel: each channel's output and input
// vertical-interrupt kinds and field-ID bits come from fixed tables, and the
// operations hand the kinds to the driver interface's interrupt, event and
// wait operations.
#include <array>

#include "chxr5_card_video.h"

namespace {

// Sizes the four tables below, which a channel value indexes directly. std::array fills missing
// initializers with zeros, so raising this without adding rows compiles, and the new channels
// silently get kind 0, which is output 1's, and bit 0 of register 0.
constexpr uint32_t kChannels = 8;

// The kinds are not consecutive (output 1 is kind 0, outputs 2 to 8 are 34 to 40), so a channel's
// kind has to be looked up and cannot be computed by adding the channel number.
constexpr std::array<HXR5InterruptKind, kChannels> kOutputVerticalKinds = {eOutput1, eOutput2, eOutput3, eOutput4,
                                                                           eOutput5, eOutput6, eOutput7, eOutput8};
// Entries must keep channel order. Each kind listed here and in the output table also has its bit
// set in the mask below, so a changed entry needs a matching mask.
constexpr std::array<HXR5InterruptKind, kChannels> kInputVerticalKinds = {eInput1, eInput2, eInput3, eInput4,
                                                                          eInput5, eInput6, eInput7, eInput8};

// Bit n set: kind n is a vertical interrupt, which the card keeps enabled.
constexpr uint64_t kVerticalKindMask = 0x1FDE300000Dull;

// Where a channel's field ID lies: a set bit means field 1.
struct FieldBit {
    uint32_t registerNumber;
    // Used as a shift count on a 32-bit register word, so it must stay below 32.
    uint32_t bit;
};

// Outputs 1 to 4 report in kRegStatus and 5 to 8 in kRegStatus2; output 1's bit 23 stands apart
// from the run 5, 3, 1 of the next three.
constexpr std::array<FieldBit, kChannels> kOutputFieldBits = {{{kRegStatus, 23},
                                                               {kRegStatus, 5},
                                                               {kRegStatus, 3},
                                                               {kRegStatus, 1},
                                                               {kRegStatus2, 9},
                                                               {kRegStatus2, 7},
                                                               {kRegStatus2, 5},
                                                               {kRegStatus2, 3}}};
// Only the first two inputs are in kRegStatus. Input 3 has the same bit number as input 1, 21, but
// in kRegStatus2, so register and bit must be changed together.
constexpr std::array<FieldBit, kChannels> kInputFieldBits = {{{kRegStatus, 21},
                                                              {kRegStatus, 19},
                                                              {kRegStatus2, 21},
                                                              {kRegStatus2, 19},
                                                              {kRegStatus2, 17},
                                                              {kRegStatus2, 15},
                                                              {kRegStatus2, 13},
                                                              {kRegStatus2, 11}}};

// A single status bit yields 0 or 1, so 2 cannot be mistaken for a field that was read.
constexpr uint32_t kFieldUnknown = 2;

// The unsigned cast turns a negative value into a large one, so one comparison refuses both ends.
// It has to run before a table is indexed.
bool IsChannel(HXR5Channel channel) { return uint32_t(channel) < kChannels; }

// The channel's field ID from its status bit; 2 and false when it cannot be read.
bool ReadFieldID(CHXR5CardVideo& card, const std::array<FieldBit, kChannels>& bits, HXR5Channel channel,
                 uint32_t& fieldID) {
    // Set before the checks, so that both failure paths leave the unknown value and not the
    // caller's old one.
    fieldID = kFieldUnknown;
    uint32_t status = 0;
    // The order matters: || stops at a bad channel, before bits[channel] is evaluated.
    if (!IsChannel(channel) || !card.ReadRegister(bits[channel].registerNumber, status))
        return false;
    // For output 2 (kRegStatus, bit 5) a status of 0x20 gives 0x20 >> 5 = 1, field 1.
    fieldID = (status >> bits[channel].bit) & 1;
    return true;
}

// Up to repeatCount waits of one field each; the last wait's result.
bool WaitForVertical(CHXR5CardVideo& card, const std::array<HXR5InterruptKind, kChannels>& kinds, HXR5Channel channel,
                     uint16_t repeatCount) {
    // A repeat count of 0 is a failure and not an empty success: nothing was waited for.
    if (!IsChannel(channel) || repeatCount == 0)
        return false;
    bool result = false;
    // With 3 repeats and a time-out on the second wait, two waits are made and the result is
    // false; the third is not tried.
    for (uint16_t i = 0; i < repeatCount; ++i)
        if (!(result = card.WaitForInterrupt(kinds[channel], CHXR5CardVideo::kWaitFieldMs)))
            break;
    return result;
}

// One wait, a look at the field (a failed read never matches), and one more
// wait when it is not the one asked for.
bool WaitForField(CHXR5CardVideo& card, const std::array<HXR5InterruptKind, kChannels>& kinds,
                  const std::array<FieldBit, kChannels>& bits, uint32_t fieldID, HXR5Channel channel) {
    // The result is kept and not acted on yet: the field is read even after a time-out, and a
    // second wait can still succeed.
    const bool waited = WaitForVertical(card, kinds, channel, 1);
    uint32_t now = kFieldUnknown;
    // The return value can be ignored, because a failed read leaves 2 in now.
    ReadFieldID(card, bits, channel, now);
    // The field is not read again after the second wait, so true then means that an interrupt
    // came, not that the field was confirmed. The call can last two field time-outs. A bad channel
    // fails in both waits and gives false.
    return now == fieldID ? waited : WaitForVertical(card, kinds, channel, 1);
}

}  // namespace

bool CHXR5CardVideo::EnableInterrupt(HXR5InterruptKind kind) { return ConfigureInterrupt(true, kind); }

bool CHXR5CardVideo::EnableOutputInterrupt(HXR5Channel channel) {
    return IsChannel(channel) && EnableInterrupt(kOutputVerticalKinds[channel]);
}

bool CHXR5CardVideo::EnableInputInterrupt(const HXR5ChannelSet& channels) {
    // Channels that succeeded stay enabled when another one fails: with 1, 3 and 6 where 3 is
    // refused, 1 and 6 are on and the result is false. An empty set gives true.
    return ForEachChannel(channels, [this](HXR5Channel c) { return EnableInputInterrupt(c); });
}

bool CHXR5CardVideo::EnableInputInterrupt(HXR5Channel channel) {
    return IsChannel(channel) && EnableInterrupt(kInputVerticalKinds[channel]);
}

bool CHXR5CardVideo::DisableInterrupt(HXR5InterruptKind kind) {
    // The range check also keeps the shift count below the mask's 64 bits. eInput4 is kind 25,
    // whose mask bit is set, so the call reports success and sends no request; a kind out of range
    // falls through to the driver, which decides.
    if (kind < kHXR5NumInterruptKinds && ((kVerticalKindMask >> kind) & 1) != 0)
        return true;
    return ConfigureInterrupt(false, kind);
}

bool CHXR5CardVideo::DisableOutputInterrupt(HXR5Channel channel) {
    return IsChannel(channel) && DisableInterrupt(kOutputVerticalKinds[channel]);
}

bool CHXR5CardVideo::DisableInputInterrupt(const HXR5ChannelSet& channels) {
    return ForEachChannel(channels, [this](HXR5Channel c) { return DisableInputInterrupt(c); });
}

bool CHXR5CardVideo::DisableInputInterrupt(HXR5Channel channel) {
    // All the table's kinds are in the mask, so a valid channel gives true with the interrupt
    // still enabled, and only a bad channel gives false.
    return IsChannel(channel) && DisableInterrupt(kInputVerticalKinds[channel]);
}

bool CHXR5CardVideo::ReadVideoInterruptControl(uint32_t& control, uint32_t& control2) {
    // If the second read fails, control already holds the new value while the result is false, so
    // callers must check the result before using the pair.
    return ReadRegister(kRegVidIntControl, control) && ReadRegister(kRegVidIntControl2, control2);
}

bool CHXR5CardVideo::SubscribeEvent(HXR5InterruptKind kind) {
    // The kind indexes _eventHandles, so the range check must come first.
    return kind < kHXR5NumInterruptKinds && ConfigureSubscription(true, kind, _eventHandles[kind]);
}

bool CHXR5CardVideo::SubscribeOutputVerticalEvent(const HXR5ChannelSet& channels) {
    return ForEachChannel(channels, [this](HXR5Channel c) { return SubscribeOutputVerticalEvent(c); });
}

bool CHXR5CardVideo::SubscribeOutputVerticalEvent(HXR5Channel channel) {
    return IsChannel(channel) && SubscribeEvent(kOutputVerticalKinds[channel]);
}

bool CHXR5CardVideo::SubscribeInputVerticalEvent(const HXR5ChannelSet& channels) {
    return ForEachChannel(channels, [this](HXR5Channel c) { return SubscribeInputVerticalEvent(c); });
}

bool CHXR5CardVideo::SubscribeInputVerticalEvent(HXR5Channel channel) {
    return IsChannel(channel) && SubscribeEvent(kInputVerticalKinds[channel]);
}

bool CHXR5CardVideo::UnsubscribeEvent(HXR5InterruptKind kind) {
    return kind < kHXR5NumInterruptKinds && ConfigureSubscription(false, kind, _eventHandles[kind]);
}

bool CHXR5CardVideo::UnsubscribeInputVerticalEvent(const HXR5ChannelSet& channels) {
    return ForEachChannel(channels, [this](HXR5Channel c) { return UnsubscribeInputVerticalEvent(c); });
}

bool CHXR5CardVideo::UnsubscribeInputVerticalEvent(HXR5Channel channel) {
    return IsChannel(channel) && UnsubscribeEvent(kInputVerticalKinds[channel]);
}

bool CHXR5CardVideo::UnsubscribeOutputVerticalEvent(const HXR5ChannelSet& channels) {
    return ForEachChannel(channels, [this](HXR5Channel c) { return UnsubscribeOutputVerticalEvent(c); });
}

bool CHXR5CardVideo::UnsubscribeOutputVerticalEvent(HXR5Channel channel) {
    return IsChannel(channel) && UnsubscribeEvent(kOutputVerticalKinds[channel]);
}

bool CHXR5CardVideo::GetOutputVerticalInterruptCount(uint32_t& count, HXR5Channel channel) {
    // Cleared first, so a refused channel leaves 0 and not a stale count.
    count = 0;
    return IsChannel(channel) && GetInterruptCount(kOutputVerticalKinds[channel], count);
}

bool CHXR5CardVideo::GetInputVerticalInterruptCount(uint32_t& count, HXR5Channel channel) {
    count = 0;
    return IsChannel(channel) && GetInterruptCount(kInputVerticalKinds[channel], count);
}

bool CHXR5CardVideo::GetOutputVerticalEventCount(uint32_t& count, HXR5Channel channel) {
    count = 0;
    return IsChannel(channel) && GetInterruptEventCount(kOutputVerticalKinds[channel], count);
}

bool CHXR5CardVideo::GetInputVerticalEventCount(uint32_t& count, HXR5Channel channel) {
    count = 0;
    return IsChannel(channel) && GetInterruptEventCount(kInputVerticalKinds[channel], count);
}

bool CHXR5CardVideo::SetOutputVerticalEventCount(uint32_t count, HXR5Channel channel) {
    return IsChannel(channel) && SetInterruptEventCount(kOutputVerticalKinds[channel], count);
}

bool CHXR5CardVideo::SetInputVerticalEventCount(uint32_t count, HXR5Channel channel) {
    return IsChannel(channel) && SetInterruptEventCount(kInputVerticalKinds[channel], count);
}

bool CHXR5CardVideo::GetOutputFieldID(HXR5Channel channel, uint32_t& fieldID) {
    return ReadFieldID(*this, kOutputFieldBits, channel, fieldID);
}

bool CHXR5CardVideo::GetInputFieldID(HXR5Channel channel, uint32_t& fieldID) {
    return ReadFieldID(*this, kInputFieldBits, channel, fieldID);
}

bool CHXR5CardVideo::WaitForOutputVerticalInterrupt(HXR5Channel channel, uint16_t repeatCount) {
    return WaitForVertical(*this, kOutputVerticalKinds, channel, repeatCount);
}

bool CHXR5CardVideo::WaitForInputVerticalInterrupt(HXR5Channel channel, uint16_t repeatCount) {
    return WaitForVertical(*this, kInputVerticalKinds, channel, repeatCount);
}

bool CHXR5CardVideo::WaitForOutputFieldID(uint32_t fieldID, HXR5Channel channel) {
    // Kinds and field bits must come from the same direction; mixing them would wait on one signal
    // and judge the field of another.
    return WaitForField(*this, kOutputVerticalKinds, kOutputFieldBits, fieldID, channel);
}

bool CHXR5CardVideo::WaitForInputFieldID(uint32_t fieldID, HXR5Channel channel) {
    return WaitForField(*this, kInputVerticalKinds, kInputFieldBits, fieldID, channel);
}
