// The card's public interface, checked from its header alone: every
// operation of the card's list is declared, and every older form an adapter
// gives, with the argument types it takes. Nothing runs: it compiles or fails.
#include "chxr5_card.h"

#include <type_traits>

namespace {

// A using-declaration of a name the card does not declare fails to compile.
struct EveryOperationIsDeclared : CHXR5Card {
    using CHXR5Card::CanForceReload;
    using CHXR5Card::CanStartAudioOnVBI;
    using CHXR5Card::DMABufferLock;
    using CHXR5Card::DMABufferUnlock;
    using CHXR5Card::FindVideoFormat;
    using CHXR5Card::GetAudioOutputEmbedderState;
    using CHXR5Card::GetAudioOutputMonitorSource;
    using CHXR5Card::GetBaseFrameBufferSize;
    using CHXR5Card::GetBitfileDateTimeString;
    using CHXR5Card::GetBitfileInfoString;
    using CHXR5Card::GetBreakoutBoardKind;
    using CHXR5Card::GetCapabilities;
    using CHXR5Card::GetDescription;
    using CHXR5Card::GetDeviceIDText;
    using CHXR5Card::GetDisplayName;
    using CHXR5Card::GetDriverVersionComponents;
    using CHXR5Card::GetDriverVersionString;
    using CHXR5Card::GetFirmwareRevision;
    using CHXR5Card::GetFirmwareRevisionString;
    using CHXR5Card::GetFrameBufferSize;
    using CHXR5Card::GetFrameBufferSizeFor;
    using CHXR5Card::GetFrameCountForFormat;
    using CHXR5Card::GetFrameCountForFormatLessTwo;
    using CHXR5Card::GetFrameCountLessAudio;
    using CHXR5Card::GetFrameCountLessTwo;
    using CHXR5Card::GetInstalledBitfileInfo;
    using CHXR5Card::GetInterruptCount;
    using CHXR5Card::GetLastFrameBufferIndex;
    using CHXR5Card::GetLastFrameForFormat;
    using CHXR5Card::GetLTCInputEnable;
    using CHXR5Card::GetModelName;
    using CHXR5Card::GetMoreWebAddresses;
    using CHXR5Card::GetNumAvailableFrames;
    using CHXR5Card::GetNumFrameBuffers;
    using CHXR5Card::GetRemoteText;
    using CHXR5Card::GetReservedValue;
    using CHXR5Card::GetSecondWebAddress;
    using CHXR5Card::GetSerialNumber;
    using CHXR5Card::GetSerialNumberString;
    using CHXR5Card::GetStatusLowBits;
    using CHXR5Card::GetStreamingApplication;
    using CHXR5Card::GetVReg10270;
    using CHXR5Card::GetWebAddress;
    using CHXR5Card::HasAudioMixer;
    using CHXR5Card::HasCrosspointROM;
    using CHXR5Card::HasIPAddressRegisters;
    using CHXR5Card::IsAudioInputStopped;
    using CHXR5Card::IsAudioOutputStopped;
    using CHXR5Card::IsBRYIVProduct;
    using CHXR5Card::IsConversionModeSupported;
    using CHXR5Card::IsFailsafeBitfileLoaded;
    using CHXR5Card::IsFeature108Set;
    using CHXR5Card::IsFrameBufferFormatSupported;
    using CHXR5Card::IsInputSourceSupported;
    using CHXR5Card::IsInvalidChannel;
    using CHXR5Card::IsInvalidHDMIInputIndex;
    using CHXR5Card::IsInvalidSDIInputIndex;
    using CHXR5Card::IsInvalidSDIOutputIndex;
    using CHXR5Card::IsIPDevice;
    using CHXR5Card::IsItem16Supported;
    using CHXR5Card::IsMRSupported;
    using CHXR5Card::IsOpen;
    using CHXR5Card::IsRemote;
    using CHXR5Card::IsRemoteConnected;
    using CHXR5Card::IsValidChannel;
    using CHXR5Card::IsVideoFormatSupported;
    using CHXR5Card::IsWidgetSupported;
    using CHXR5Card::QueryStreamingApplication;
    using CHXR5Card::ReadAudioLastIn;
    using CHXR5Card::ReadAudioLastOut;
    using CHXR5Card::ReadGlobalControl;
    using CHXR5Card::ReadInput56StatusRegister;
    using CHXR5Card::ReadInput78StatusRegister;
    using CHXR5Card::ReadInputStatus2Register;
    using CHXR5Card::ReadInputStatusRegister;
    using CHXR5Card::ReadRegisterArray;
    using CHXR5Card::ReadReserved54;
    using CHXR5Card::ReadReserved55;
    using CHXR5Card::ReadSDI5678Input3GStatusRegister;
    using CHXR5Card::ReadSDIInput3GStatus2Register;
    using CHXR5Card::ReadSDIInput3GStatusRegister;
    using CHXR5Card::ReadStatus2Register;
    using CHXR5Card::ReadStatusRegister;
    using CHXR5Card::SetAncFieldOffsetsIfSupported;
    using CHXR5Card::SetAudioInputStopped;
    using CHXR5Card::SetAudioOutputEmbedderState;
    using CHXR5Card::SetAudioOutputMonitorSource;
    using CHXR5Card::SetAudioOutputStopped;
    using CHXR5Card::SetLTCInputEnable;
    using CHXR5Card::SetRegisterWriteMode;
    using CHXR5Card::SetVANCEnable;
    using CHXR5Card::SetVANCModeLegacy;
    using CHXR5Card::SetVReg10270;
    using CHXR5Card::WriteGlobalControl;
};

// The forms that share a name with another operation: each must be there
// with its own argument types.
using C = CHXR5Card;
// The cast picks the one overload whose type is exactly Signature, so a missing or altered form
// stops the compile on its own line. Return type, const and reference marks all count: a const
// member function would not match these non-const types. Default arguments are not part of a
// function's type, so nothing is checked about them. Once the cast compiles the asserted trait is
// true, and the cast is the real test.
#define ZOK_DECLARED(Signature, name) \
    static_assert(std::is_member_function_pointer_v<decltype(static_cast<Signature>(&C::name))>)
// The buffer is taken as const void*. A form with plain void* would still accept many calls but
// has another type, so the cast rejects it. Both bools must be spelled out, even where a caller
// could leave them to defaults.
ZOK_DECLARED(bool (C::*)(const void*, uint32_t, bool, bool), DMABufferLock);
ZOK_DECLARED(bool (C::*)(const void*, uint32_t), DMABufferUnlock);
// The set is taken by const reference. Passing it by value would look the same at a call site but
// is a different type here.
ZOK_DECLARED(bool (C::*)(const HXR5ChannelSet&, bool, bool), SetVANCEnable);
ZOK_DECLARED(bool (C::*)(HXR5VANCMode, uint32_t, uint32_t, HXR5Channel), SetVANCModeLegacy);
// The reference and pointer forms are separate overloads, so GetVReg10270(v) and GetVReg10270(&v)
// both have to compile. One does not stand in for the other.
ZOK_DECLARED(bool (C::*)(uint32_t&), GetVReg10270);
ZOK_DECLARED(bool (C::*)(uint32_t*), GetVReg10270);
// Without the int32_t form a signed argument would still convert to uint32_t without an error, so
// an ordinary call could not show that the overload is gone. The exact cast can.
ZOK_DECLARED(bool (C::*)(uint32_t), SetVReg10270);
ZOK_DECLARED(bool (C::*)(int32_t), SetVReg10270);
// The audio system comes second in both forms and only the first argument differs. The same holds
// for the ReadAudioLastIn pair, so a change to one of the four declarations should be carried to
// the others.
ZOK_DECLARED(bool (C::*)(uint32_t&, HXR5AudioSystem), ReadAudioLastOut);
ZOK_DECLARED(bool (C::*)(uint32_t*, HXR5AudioSystem), ReadAudioLastOut);
ZOK_DECLARED(bool (C::*)(uint32_t&, HXR5AudioSystem), ReadAudioLastIn);
ZOK_DECLARED(bool (C::*)(uint32_t*, HXR5AudioSystem), ReadAudioLastIn);
// One form takes the two enum types and the other two plain integers, in the same order: pair
// first, then system. Swapping the enums in the declaration would fail here, while swapping the
// integers could not be noticed.
ZOK_DECLARED(bool (C::*)(HXR5AudioChannelPair, HXR5AudioSystem), SetAudioOutputMonitorSource);
ZOK_DECLARED(bool (C::*)(int32_t, int32_t), SetAudioOutputMonitorSource);
ZOK_DECLARED(bool (C::*)(HXR5AudioChannelPair&, HXR5AudioSystem&), GetAudioOutputMonitorSource);
ZOK_DECLARED(bool (C::*)(HXR5AudioChannelPair*, HXR5AudioSystem*), GetAudioOutputMonitorSource);
// The setters take the bool by value and the queries fill a bool&, so a query's return value is
// separate from the state it reads. Dropping the & from a query would break its line.
ZOK_DECLARED(bool (C::*)(HXR5AudioSystem, bool), SetAudioOutputStopped);
ZOK_DECLARED(bool (C::*)(HXR5AudioSystem, bool&), IsAudioOutputStopped);
ZOK_DECLARED(bool (C::*)(HXR5AudioSystem, bool), SetAudioInputStopped);
ZOK_DECLARED(bool (C::*)(HXR5AudioSystem, bool&), IsAudioInputStopped);
ZOK_DECLARED(bool (C::*)(uint32_t, bool&), GetAudioOutputEmbedderState);
ZOK_DECLARED(bool (C::*)(uint32_t, bool*), GetAudioOutputEmbedderState);
// An output can be given as a number or as an HXR5Channel. Both overloads have to stay, since each
// cast accepts its own first argument type alone.
ZOK_DECLARED(bool (C::*)(uint32_t, bool), SetAudioOutputEmbedderState);
ZOK_DECLARED(bool (C::*)(HXR5Channel, bool), SetAudioOutputEmbedderState);
// Three forms share this name: enum with channel, two integers, and a pointer to a const mode. The
// const matters, because it lets callers pass the address of a mode they may not change.
ZOK_DECLARED(bool (C::*)(HXR5RegWriteMode, HXR5Channel), SetRegisterWriteMode);
ZOK_DECLARED(bool (C::*)(int32_t, int32_t), SetRegisterWriteMode);
ZOK_DECLARED(bool (C::*)(const HXR5RegWriteMode*, HXR5Channel), SetRegisterWriteMode);
// With both overloads present, true selects the bool form and an int32_t variable selects the
// integer form. Removing either would leave such calls compiling through a conversion.
ZOK_DECLARED(bool (C::*)(bool), SetLTCInputEnable);
ZOK_DECLARED(bool (C::*)(int32_t), SetLTCInputEnable);
ZOK_DECLARED(bool (C::*)(bool&), GetLTCInputEnable);
ZOK_DECLARED(bool (C::*)(bool*), GetLTCInputEnable);
ZOK_DECLARED(bool (C::*)(uint32_t, uint32_t), SetAncFieldOffsetsIfSupported);
// The two pointers differ in signedness and do not convert to each other, so a caller who swaps
// them gets a compile error. Changing either type would break existing callers.
ZOK_DECLARED(bool (C::*)(uint32_t*, int32_t*), QueryStreamingApplication);
ZOK_DECLARED(bool (C::*)(uint32_t, uint32_t*, HXR5RegisterInfo*), ReadRegisterArray);

#undef ZOK_DECLARED

}  // namespace
