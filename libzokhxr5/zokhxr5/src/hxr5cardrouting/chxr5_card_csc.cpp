// CHXR5CardRouting: the colour-space converters' settings: method, matrix select, RGB
// range, custom coefficients in their 11-bit and 13-bit forms, alpha from the
// key input and the key sync status. All of it lives in the converters'
// registers; nothing is logged.
#include "chxr5_card_routing.h"

namespace {

// The five coefficient registers of converters 1..8 (coefficients 1-2, 3-4,
// 5-6, 7-8, 9-10).
constexpr uint32_t kCoefficientRegisters[5][8] = {
    {142, 147, 291, 296, 347, 460, 465, 470}, {143, 148, 292, 297, 348, 461, 466, 471},
    {144, 149, 293, 298, 349, 462, 467, 472}, {145, 150, 294, 299, 350, 463, 468, 473},
    {146, 151, 295, 300, 351, 464, 469, 474},
};

// The enhanced block of converter index i starts at 5120 + 64 i; its Mode
// register (offset 0) holds the method in bits 28-29: 0 basic, 2 enhanced, 3 enhanced quad.
constexpr uint32_t kEnhancedBase = 5120;
constexpr uint32_t kEnhancedStride = 64;
constexpr uint32_t kMethodMask = 0x30000000;
constexpr uint32_t kMethodShift = 28;
constexpr uint32_t kMethodFieldEnhanced = 2;
constexpr uint32_t kMethodFieldQuad = 3;

// First coefficient register: bit 28 key sync fail, 29 alpha from key, 30
// matrix select, 31 custom coefficients. Second: bit 31 RGB range.
constexpr uint32_t kKeySyncFailBit = 28;
constexpr uint32_t kAlphaFromKeyBit = 29;
constexpr uint32_t kMatrixSelectBit = 30;
constexpr uint32_t kCustomCoefficientsBit = 31;
constexpr uint32_t kRGBRangeBit = 31;
constexpr uint32_t kRGBRangeUnread = 2;

// Coefficient fields: the first of a pair in bits 0-10 (11-bit) or 0-12
// (13-bit, packed), the second in bits 16-26 or 14-26.
struct CoefficientField {
    uint32_t mask;
    uint32_t shift;
};
constexpr CoefficientField k11Bit[2] = {{0x000007FF, 0}, {0x07FF0000, 16}};
constexpr CoefficientField k13Bit[2] = {{0x00001FFF, 0}, {0x07FFC000, 14}};

uint32_t ModeRegister(uint32_t index) { return kEnhancedBase + kEnhancedStride * index; }

// The 13-bit form of a pair's first coefficient: its upper 11 bits in bits
// 0-10, its lower 2 bits in bits 11-12.
uint32_t Pack13(uint32_t c) { return ((c & 3) << 11) | (c >> 2); }
uint32_t Unpack13(uint32_t field) { return ((field & 0x7FF) << 2) | ((field >> 11) & 3); }

uint32_t Bit(uint32_t bit) { return 1u << bit; }

bool HasConverters(HXR5DeviceID deviceID) { return HXR5DeviceCountCSCs(deviceID) != 0; }

}  // namespace

bool CHXR5CardRouting::SetCSCMethod(HXR5CSCMethod method, HXR5Channel converter) {
    if (IsInvalidChannel(converter) || !HasConverters(_boardID))
        return false;
    if (!HXR5DeviceFeatureEnhancedCSC(_boardID))
        return method == HXR5_CSC_METHOD_BASIC;
    uint32_t field = 0;
    switch (method) {
    case HXR5_CSC_METHOD_BASIC: field = 0; break;
    case HXR5_CSC_METHOD_ENHANCED: field = kMethodFieldEnhanced; break;
    case HXR5_CSC_METHOD_ENHANCED_QUAD:
        if (converter != HXR5_CHANNEL1 && converter != HXR5_CHANNEL5)
            return false;  // only a group's leader runs its group
        field = kMethodFieldQuad;
        break;
    default: return false;
    }
    return WriteRegister(ModeRegister(converter), field, kMethodMask, kMethodShift);
}

HXR5CSCMethod CHXR5CardRouting::GetCSCMethod(HXR5Channel converter) {
    HXR5CSCMethod method = HXR5_CSC_METHOD_UNKNOWN;
    GetCSCMethod(method, converter);
    return method;
}

bool CHXR5CardRouting::GetCSCMethod(HXR5CSCMethod& method, HXR5Channel converter) {
    method = HXR5_CSC_METHOD_UNKNOWN;
    if (IsInvalidChannel(converter) || !HasConverters(_boardID))
        return false;
    method = HXR5_CSC_METHOD_BASIC;
    if (!HXR5DeviceFeatureEnhancedCSC(_boardID))
        return true;
    // A leader in enhanced quad runs its whole group.
    const uint32_t leader = converter < HXR5_CHANNEL5 ? HXR5_CHANNEL1 : HXR5_CHANNEL5;
    uint32_t field = 0;
    if (!ReadRegister(ModeRegister(leader), field, kMethodMask, kMethodShift))
        return false;
    if (field == kMethodFieldQuad) {
        method = HXR5_CSC_METHOD_ENHANCED_QUAD;
        return true;
    }
    if (!ReadRegister(ModeRegister(converter), field, kMethodMask, kMethodShift))
        return false;
    if (field & kMethodFieldEnhanced)
        method = HXR5_CSC_METHOD_ENHANCED;
    return true;
}

bool CHXR5CardRouting::SetCSCMatrixSelect(uint32_t value, HXR5Channel converter) {
    if (IsInvalidChannel(converter))
        return false;
    return WriteRegister(kCoefficientRegisters[0][converter], value, Bit(kMatrixSelectBit), kMatrixSelectBit);
}

bool CHXR5CardRouting::GetCSCMatrixSelect(uint32_t& value, HXR5Channel converter) {
    if (IsInvalidChannel(converter))
        return false;
    return ReadField(kCoefficientRegisters[0][converter], Bit(kMatrixSelectBit), kMatrixSelectBit, value);
}

bool CHXR5CardRouting::SetCSCRGBRange(uint32_t value, HXR5Channel converter) {
    if (value > 1 || IsInvalidChannel(converter))
        return false;
    return WriteRegister(kCoefficientRegisters[1][converter], value, Bit(kRGBRangeBit), kRGBRangeBit);
}

bool CHXR5CardRouting::GetCSCRGBRange(uint32_t& value, HXR5Channel converter) {
    value = kRGBRangeUnread;
    if (IsInvalidChannel(converter))
        return false;
    return ReadField(kCoefficientRegisters[1][converter], Bit(kRGBRangeBit), kRGBRangeBit, value);
}

bool CHXR5CardRouting::SetCSCUseCustomCoeffs(uint32_t value, HXR5Channel converter) {
    if (IsInvalidChannel(converter))
        return false;
    return WriteRegister(kCoefficientRegisters[0][converter], value, Bit(kCustomCoefficientsBit),
                         kCustomCoefficientsBit);
}

bool CHXR5CardRouting::GetCSCUseCustomCoeffs(uint32_t& value, HXR5Channel converter) {
    if (IsInvalidChannel(converter))
        return false;
    return ReadRegister(kCoefficientRegisters[0][converter], value, Bit(kCustomCoefficientsBit),
                        kCustomCoefficientsBit);
}

bool CHXR5CardRouting::SetCSCMakeAlphaFromKey(bool on, HXR5Channel converter) {
    if (IsInvalidChannel(converter))
        return false;
    return WriteRegister(kCoefficientRegisters[0][converter], on ? 1 : 0, Bit(kAlphaFromKeyBit), kAlphaFromKeyBit);
}

bool CHXR5CardRouting::GetCSCMakeAlphaFromKey(uint32_t& value, HXR5Channel converter) {
    if (IsInvalidChannel(converter))
        return false;
    return ReadRegister(kCoefficientRegisters[0][converter], value, Bit(kAlphaFromKeyBit), kAlphaFromKeyBit);
}

bool CHXR5CardRouting::GetCSCVideoKeySyncFail(bool& fail, HXR5Channel converter) {
    fail = false;
    if (IsInvalidChannel(converter))
        return false;
    uint32_t bit = 0;
    const bool read = ReadRegister(kCoefficientRegisters[0][converter], bit, Bit(kKeySyncFailBit), kKeySyncFailBit);
    fail = read && bit == 1;
    return read;
}

bool CHXR5CardRouting::SetCSCCustomCoefficients(const HXR5CSCCoefficientSet& coefficients, HXR5Channel converter) {
    if (IsInvalidChannel(converter))
        return false;
    for (uint32_t i = 0; i < HXR5CSCCoefficientSet::kCount; ++i) {
        const CoefficientField& f = k11Bit[i % 2];
        if (!WriteRegister(kCoefficientRegisters[i / 2][converter], coefficients[i], f.mask, f.shift))
            return false;
    }
    return true;
}

bool CHXR5CardRouting::GetCSCCustomCoefficients(HXR5CSCCoefficientSet& coefficients, HXR5Channel converter) {
    if (IsInvalidChannel(converter))
        return false;
    for (uint32_t i = 0; i < HXR5CSCCoefficientSet::kCount; ++i) {
        const CoefficientField& f = k11Bit[i % 2];
        if (!ReadRegister(kCoefficientRegisters[i / 2][converter], coefficients[i], f.mask, f.shift))
            return false;
    }
    return true;
}

bool CHXR5CardRouting::SetCSCCustomCoefficientsExt(const HXR5CSCCoefficientSet& coefficients, HXR5Channel converter) {
    if (IsInvalidChannel(converter))
        return false;
    for (uint32_t i = 0; i < HXR5CSCCoefficientSet::kCount; ++i) {
        const CoefficientField& f = k13Bit[i % 2];
        const uint32_t value = i % 2 == 0 ? Pack13(coefficients[i]) : coefficients[i];
        if (!WriteRegister(kCoefficientRegisters[i / 2][converter], value, f.mask, f.shift))
            return false;
    }
    return true;
}

// The first coefficient of each pair is unpacked, so that what was written reads back.
bool CHXR5CardRouting::GetCSCCustomCoefficientsExt(HXR5CSCCoefficientSet& coefficients, HXR5Channel converter) {
    if (IsInvalidChannel(converter))
        return false;
    for (uint32_t i = 0; i < HXR5CSCCoefficientSet::kCount; ++i) {
        const CoefficientField& f = k13Bit[i % 2];
        uint32_t field = 0;
        if (!ReadRegister(kCoefficientRegisters[i / 2][converter], field, f.mask, f.shift))
            return false;
        coefficients[i] = i % 2 == 0 ? Unpack13(field) : field;
    }
    return true;
}
