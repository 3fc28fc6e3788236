/*
 * Translates register numbers, interrupt kinds and device IDs into their enumerator names.
 * Registers and interrupts are looked up by position in constant tables, whereas device IDs are
 * sparse and go through a row search. Compile-time checks tie each table's size and order to the
 * constants it relies on, so a misplaced or missing entry stops the build. An unknown value gives
 * an empty string, not a null pointer.
 */
#include "hxr5_register_names.h"

#include "hxr5_enum_text.h"

#include <iterator>

namespace {

// True when each row's value equals its position. This is what lets a lookup use the value as an
// index without comparing it to the row it lands on.
template <size_t N>
constexpr bool RowsAreIndexed(const HXR5EnumRow (&rows)[N]) {
    for (size_t i = 0; i < N; ++i) {
        if (rows[i].value != static_cast<int64_t>(i))
            return false;
    }
    return true;
}

// Entry n is the name of register n.
#define HXR5_REGISTER_NAME(name, number) #name,
// The register list macro applies the given macro to each of its entries, here turning the name
// into text and dropping the number. The order of the list alone therefore decides which number a
// name answers to.
constexpr const char* kRegisterNames[] = {HXR5_REGISTERS_0_TO_511(HXR5_REGISTER_NAME)};
#undef HXR5_REGISTER_NAME
// HXR5RegisterNumberToName checks its argument against kHXR5NumRegisterNames, so a shorter table
// would let it read past the end.
static_assert(std::size(kRegisterNames) == kHXR5NumRegisterNames);

// Expands the same list a second time, keeping the numbers instead of the names. The result serves
// only the compile-time order check below.
#define HXR5_REGISTER_NUMBER(name, number) number,
constexpr uint32_t kRegisterNumbers[] = {HXR5_REGISTERS_0_TO_511(HXR5_REGISTER_NUMBER)};
#undef HXR5_REGISTER_NUMBER

// Compares each listed number with its position. If the list ran 4, 6, 5, position 5 would hold 6
// and the build would stop; otherwise registers 5 and 6 would silently swap names.
constexpr bool NumbersAreIndexes() {
    for (size_t i = 0; i < std::size(kRegisterNumbers); ++i) {
        if (kRegisterNumbers[i] != i)
            return false;
    }
    return true;
}
static_assert(NumbersAreIndexes(), "the list of registers 0 to 511 is out of order");

// Row n is interrupt kind n.
constexpr HXR5EnumRow kInterruptNames[] = {
    HXR5_ENUM_ROW(eOutput1, ""),
    HXR5_ENUM_ROW(eInterruptMask, ""),
    HXR5_ENUM_ROW(eInput1, ""),
    HXR5_ENUM_ROW(eInput2, ""),
    HXR5_ENUM_ROW(eAudio, ""),
    HXR5_ENUM_ROW(eAudioInWrap, ""),
    HXR5_ENUM_ROW(eAudioOutWrap, ""),
    HXR5_ENUM_ROW(eDMA1, ""),
    HXR5_ENUM_ROW(eDMA2, ""),
    HXR5_ENUM_ROW(eDMA3, ""),
    HXR5_ENUM_ROW(eDMA4, ""),
    HXR5_ENUM_ROW(eChangeEvent, ""),
    HXR5_ENUM_ROW(eGetIntCount, ""),
    HXR5_ENUM_ROW(eWrapRate, ""),
    HXR5_ENUM_ROW(eUart1Tx, ""),
    HXR5_ENUM_ROW(eUart1Rx, ""),
    HXR5_ENUM_ROW(eAuxVerticalInterrupt, ""),
    HXR5_ENUM_ROW(ePushButtonChange, ""),
    HXR5_ENUM_ROW(eLowPower, ""),
    HXR5_ENUM_ROW(eDisplayFIFO, ""),
    HXR5_ENUM_ROW(eSATAChange, ""),
    HXR5_ENUM_ROW(eTemp1High, ""),
    HXR5_ENUM_ROW(eTemp2High, ""),
    HXR5_ENUM_ROW(ePowerButtonChange, ""),
    HXR5_ENUM_ROW(eInput3, ""),
    HXR5_ENUM_ROW(eInput4, ""),
    HXR5_ENUM_ROW(eUart2Tx, ""),
    HXR5_ENUM_ROW(eUart2Rx, ""),
    HXR5_ENUM_ROW(eHDMIRxV2HotplugDetect, ""),
    HXR5_ENUM_ROW(eInput5, ""),
    HXR5_ENUM_ROW(eInput6, ""),
    HXR5_ENUM_ROW(eInput7, ""),
    HXR5_ENUM_ROW(eInput8, ""),
    HXR5_ENUM_ROW(eInterruptMask2, ""),
    HXR5_ENUM_ROW(eOutput2, ""),
    HXR5_ENUM_ROW(eOutput3, ""),
    HXR5_ENUM_ROW(eOutput4, ""),
    HXR5_ENUM_ROW(eOutput5, ""),
    HXR5_ENUM_ROW(eOutput6, ""),
    HXR5_ENUM_ROW(eOutput7, ""),
    HXR5_ENUM_ROW(eOutput8, ""),
};
// Both checks are needed: the size must match the bound used by HXR5InterruptEnumToName, and the
// order must match because the kind is used directly as the index. A new kind has to be added at
// its own value's position.
static_assert(std::size(kInterruptNames) == kHXR5NumInterruptKinds);
static_assert(RowsAreIndexed(kInterruptNames));

// Device IDs are large and scattered, so this table is ordered by value and not indexed by it. A
// new row belongs where its numeric ID falls, whatever its name.
constexpr HXR5EnumRow kDeviceIDNames[] = {
    HXR5_ENUM_ROW(DEVICE_ID_MAGLEN1, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUWQI, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUWQIDVI, ""),
    HXR5_ENUM_ROW(DEVICE_ID_UXEXPRESS, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLEN22, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU3G, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLEN3G, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU3GQUAD, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUWQEPLUS, ""),
    HXR5_ENUM_ROW(DEVICE_ID_UXXT, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLEN24, ""),
    HXR5_ENUM_ROW(DEVICE_ID_VHOP, ""),
    HXR5_ENUM_ROW(DEVICE_ID_UX4K, ""),
    HXR5_ENUM_ROW(DEVICE_ID_UX4KUFC, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU4, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU4UFC, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLEN88, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLEN44, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLENHEVC, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUIP_2022, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUIP_4CH_2SFP, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUIP_1RX_1TX_1SFP_J2K, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUIP_2TX_1SFP_J2K, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUIP_1RX_1TX_2110, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUIP_2110, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUIP_2110_RGB12, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLENVQN, ""),
    HXR5_ENUM_ROW(DEVICE_ID_UX4KPLUS, ""),
    HXR5_ENUM_ROW(DEVICE_ID_UXIP_2022, ""),
    HXR5_ENUM_ROW(DEVICE_ID_UXIP_2110, ""),
    HXR5_ENUM_ROW(DEVICE_ID_UXIP_2110_RGB12, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU1, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUHDMI, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_8KMK, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_8K, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_2X4K, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_3DLUT, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_OE1, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_OE2, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_OE3, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_OE4, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_OE5, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_OE6, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_OE7, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_OE8, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_OE9, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_OE10, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_OE11, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_OE12, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBU5_8K_MV_TX, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLEN44_8KMK, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLEN44_8K, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLEN44_2X4K, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLEN44_PLNR, ""),
    HXR5_ENUM_ROW(DEVICE_ID_VHOP_PRO, ""),
    HXR5_ENUM_ROW(DEVICE_ID_UXX3, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TAVU_3DLUT, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TAVU_OE1, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TAVU_OE2, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TAVU_OE3, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TAVU_OE4, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TAVU_OE5, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TAVU_OE6, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TAVU_OE7, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TAVU_DIAGS, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUXM, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUX, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUX_4CH, ""),
    HXR5_ENUM_ROW(DEVICE_ID_TIBUIP_25G, ""),
    HXR5_ENUM_ROW(DEVICE_ID_ZQ25_R, ""),
    HXR5_ENUM_ROW(DEVICE_ID_ZQ25_T, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLEN88_GEN3, ""),
    HXR5_ENUM_ROW(DEVICE_ID_MAGLEN44_GEN3, ""),
    HXR5_ENUM_ROW(DEVICE_ID_SOFTWARE, ""),
    HXR5_ENUM_ROW(DEVICE_ID_NOTFOUND, ""),
};
// The table has exactly one row more than the count of known IDs, so adding a device means
// updating the ID list and this table together.
static_assert(std::size(kDeviceIDNames) == kHXR5NumKnownDeviceIDs + 1);
// Rows must stay in ascending order: for example 0x534F4654 for DEVICE_ID_SOFTWARE comes before
// 0xFFFFFFFF for DEVICE_ID_NOTFOUND.
static_assert(HXR5EnumRowsSorted(kDeviceIDNames));

}  // namespace

// Register 511 is the last with a name; 512 and above fail the bound and give an empty string. The
// returned text is a constant that callers must not free.
const char* HXR5RegisterNumberToName(uint32_t registerNumber) {
    return registerNumber < kHXR5NumRegisterNames ? kRegisterNames[registerNumber] : "";
}

// The unsigned parameter makes one comparison enough, since a negative value converted to it
// becomes huge and fails the bound.
const char* HXR5InterruptEnumToName(uint32_t kind) {
    return kind < kHXR5NumInterruptKinds ? kInterruptNames[kind].name : "";
}

// The search returns null for an ID without a row, which is turned into an empty string so that
// callers can print the result directly.
const char* HXR5DeviceIDToEnumName(HXR5DeviceID deviceID) {
    const HXR5EnumRow* row = HXR5FindEnumRow(kDeviceIDNames, deviceID);
    return row != nullptr ? row->name : "";
}
