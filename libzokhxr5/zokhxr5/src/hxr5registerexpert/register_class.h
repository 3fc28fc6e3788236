// Register classes and access modes of the register database. A class is a
// plain string ("kRegClass_Audio"); the tables name the 32 known classes by
// RegisterClassID. Constant data, any thread.
#pragma once

#include <cstdint>
#include <string>

// clang-format off
#define HXR5_REGISTER_CLASSES(X) \
    X(ReadOnly) X(WriteOnly) \
    X(Channel1) X(Channel2) X(Channel3) X(Channel4) X(Channel5) X(Channel6) X(Channel7) X(Channel8) \
    X(Input) X(Output) X(Routing) X(XptROM) X(Info) X(Interrupt) X(Timecode) X(Audio) X(AES) X(VPID) \
    X(HDMI) X(HDR) X(DMA) X(Anc) X(Aux) X(SDIError) X(CSC) X(LUT) X(Mixer) X(HXR7FrameStore) \
    X(Virtual) X(IP)
// clang-format on

#define HXR5_REGISTER_CLASS_ID(name) name,
enum class RegisterClassID : uint8_t {
    None,  // an empty class slot: adds nothing
    HXR5_REGISTER_CLASSES(HXR5_REGISTER_CLASS_ID) Count
};
#undef HXR5_REGISTER_CLASS_ID

constexpr size_t kNumRegisterClasses = static_cast<size_t>(RegisterClassID::Count) - 1;

// "kRegClass_Audio"; "" for None and outside the enumeration.
const std::string& RegisterClassName(RegisterClassID id);
// The class of channel 1 to 8 (Channel1 ...); None for any other number.
RegisterClassID RegisterChannelClass(uint32_t channel);

// How a table marks a register's access; read-only and write-only add their class.
enum RegisterAccess : uint32_t {
    kRegAccess_ReadOnly = 1,
    kRegAccess_WriteOnly = 2,
    kRegAccess_ReadWrite = 3,
};
