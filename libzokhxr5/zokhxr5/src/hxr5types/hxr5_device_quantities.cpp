/*
 * Answers questions of the form "what number does this device have for this quantity" from tables
 * that are parsed from text while compiling. One macro list holds a function name, a return type
 * and a value text per table, and it is expanded twice: first into constexpr tables private to
 * this file, then into the public functions that read them. At run time a call turns the device ID
 * into a row with HXR5DeviceIDToRow and reads one array element, so no text is parsed then. An ID
 * that maps to row 0 gets 0 from each table, whatever "the others" says.
 */
#include "hxr5_device_quantities.h"

#include "hxr5_device_table.h"

namespace {

// Each table, its width and its value per device row D1..D75.
#define HXR5_QUANTITY_TABLES(X)                                                                                        \
    X(HXR5DeviceSizeFrameMemory, uint32_t,                                                                             \
      "0x8000000: D9, D12; 0xC000000: D10; 0x10000000: D1-D4, D7; 0x20000000: D5, D6, D8, D11, D27; 0x37800000: "      \
      "D13-D16, D20-D26, D75; 0x40000000: D17-D19, D32, D56, D57, D71-D74; 0x78000000: D68, D69; 0x80000000: "         \
      "D28-D31, D33, D34, D70; 0xF8000000: the others")                                                                \
    X(HXR5DeviceQuantity2001, uint16_t, "2: D2-D4, D6, D8-D10, D15, D16, D75; 0: the others")                          \
    X(HXR5DeviceQuantity2002, uint16_t, "1: D2, D3, D6, D9, D10, D14, D16; 0: the others")                             \
    X(HXR5DeviceVersionHDMI, uint32_t,                                                                                 \
      "0: D1, D5, D7, D9, D11, D17-D19, D32, D52-D55, D70, D73, D74; 1: D2-D4, D6, D8, D10, D12; 2: D13, D15, D21, "   \
      "D25-D27, D57, D75; 3: D14, D16, D20, D22-D24; 5: D67-D69; 6: D71, D72; 4: the others")                          \
    X(HXR5DeviceVersionLUT, uint32_t,                                                                                  \
      "0: D19, D35, D52, D53, D55, D67; 1: D1-D16, D20-D25, D27, D57, D75; 3: D70-D72; 2: the others")                 \
    X(HXR5DeviceCountMaxAudioChannels, uint16_t, "8: D2-D4, D9, D12; 16: the others")                                  \
    X(HXR5DeviceMaxRegisterNumber, uint32_t,                                                                           \
      "151: D1; 235: D2-D4, D12; 239: D9; 251: D7; 255: D5, D6, D10; 313: D11; 319: D8; 358: D16; 375: D14; 511: the " \
      "others")                                                                                                        \
    X(HXR5DeviceQuantity2007, uint32_t, "0x1FFFFF: all")                                                               \
    X(HXR5DeviceQuantity2008, uint32_t, "3: D2, D3, D5; 2: the others")                                                \
    X(HXR5DeviceQuantity2009, uint32_t,                                                                                \
      "1: D4, D12, D56; 4: D8, D11, D13, D15, D18, D20, D21, D24-D28, D31, D33-D37, D51-D55, D57, D67, D69-D72, D74, " \
      "D75; 8: D17, D19, D29, D30, D73; 2: the others")                                                                \
    X(HXR5DeviceQuantity2010, uint32_t, "0x80000: D1, D5, D7, D32; 0x10000: the others")                               \
    X(HXR5DeviceCountUpDownConverters, uint32_t, "1: D2-D4, D6, D9, D10; 2: D14, D16; 0: the others")                  \
    X(HXR5DeviceQuantity2012, uint16_t, "1: D13, D15, D21, D27-D31, D34-D51, D54, D58-D66, D75; 0: the others")        \
    X(HXR5DeviceCountAESAudioInputs, uint16_t,                                                                         \
      "2: D2-D4, D9, D27; 8: D34-D51, D54, D58-D66, D68, D69; 16: D6, D8, D15, D16, D22, D23, D75; 0: the others")     \
    X(HXR5DeviceCountAESAudioOutputs, uint16_t,                                                                        \
      "2: D2-D4, D9; 8: D34-D51, D54, D58-D66, D68, D69; 16: D6, D8, D14-D16, D75; 0: the others")                     \
    X(HXR5DeviceQuantity2015, uint16_t, "2: D2, D3, D9, D68, D69; 8: D28-D30, D57; 0: the others")                     \
    X(HXR5DeviceQuantity2016, uint16_t, "2: D2-D4, D9, D68, D69; 8: D10, D13, D14, D27-D31, D57; 0: the others")       \
    X(HXR5DeviceCountAnalogVideoInputs, uint16_t, "1: D2, D3, D9; 0: the others")                                      \
    X(HXR5DeviceCountAnalogVideoOutputs, uint16_t, "1: D2-D4, D6, D8-D10, D15, D16, D75; 0: the others")               \
    X(HXR5DeviceCountAudioSystems, uint16_t,                                                                           \
      "1: D1-D4, D7, D9, D12, D27, D38-D50, D56, D58-D66; 2: D5, D6, D10, D14, D16, D32, D37, D54, D68; 6: D71; 8: "   \
      "D17, D73; 4: the others")                                                                                       \
    X(HXR5DeviceQuantity2020, uint16_t, "1: D2, D3, D6, D10, D14, D16; 0: the others")                                 \
    X(HXR5DeviceCountCSCs, uint16_t,                                                                                   \
      "0: D1, D4, D12, D36, D51, D53, D55; 1: D9, D56; 2: D2, D3, D5-D7, D10, D16, D22, D23, D32, D35, D37, D54; 3: "  \
      "D14, D67, D68; 5: D13, D15, D20, D21, D28-D31, D34, D75; 8: D17, D33, D73; 4: the others")                      \
    X(HXR5DeviceQuantity2022, uint16_t, "1: D2-D4, D6, D9, D10, D14, D16; 0: the others")                              \
    X(HXR5DeviceQuantity2023, uint16_t, "0: D12, D26, D27, D31, D33; 8: D2-D4, D9; 16: the others")                    \
    X(HXR5DeviceQuantity2024, uint16_t, "0: D19, D27, D33; 8: D2-D4, D9, D12; 16: the others")                         \
    X(HXR5DeviceCountFrameStores, uint16_t,                                                                            \
      "1: D4, D12, D56; 4: D8, D11, D13, D15, D18, D20-D25, D27-D30, D33-D36, D51-D53, D55, D57, D67, D69-D72, D74, "  \
      "D75; 8: D17, D19, D73; 2: the others")                                                                          \
    X(HXR5DeviceQuantity2027, uint16_t, "8: D2-D4, D10, D13, D14, D27, D28, D33, D57, D67-D69; 0: the others")         \
    X(HXR5DeviceQuantity2028, uint16_t,                                                                                \
      "0: D1, D5, D7, D9, D11, D17-D19, D27, D32, D33, D52-D55, D70, D73, D74; 8: the others")                         \
    X(HXR5DeviceCountHDMIInputs, uint16_t, "1: D2-D4, D10, D13, D14, D27, D28, D57, D67-D69; 4: D33; 0: the others")   \
    X(HXR5DeviceCountHDMIOutputs, uint16_t,                                                                            \
      "0: D1, D5, D7, D9, D11, D17-D19, D27, D32, D33, D52-D55, D70, D73, D74; 2: D71, D72; 1: the others")            \
    X(HXR5DeviceCountLUTs, uint16_t,                                                                                   \
      "1: D9, D56; 2: D2, D3, D6, D10, D16, D22, D23, D32, D37, D54, D68; 3: D14; 4: D8, D11, D18, D24-D27, D38, "     \
      "D57, D58, D66, D69-D72, D74; 5: D13, D15, D20, D21, D28-D31, D34, D75; 8: D17, D33, D73; 0: the others")        \
    X(HXR5DeviceCountMixers, uint16_t,                                                                                 \
      "0: D1, D4, D12, D26, D27, D31, D33, D36, D51, D53, D55, D56; 2: D5, D6, D8, D11, D13-D16, D18, D20-D25, "       \
      "D28-D30, D34, D52, D57, D70, D74, D75; 4: D17, D19, D71-D73; 1: the others")                                    \
    X(HXR5DeviceQuantity2034, uint16_t, "1: D2-D4, D6, D9, D10, D14-D16, D75; 0: the others")                          \
    X(HXR5DeviceCountReferenceInputs, uint16_t, "0: D12, D26, D27, D31, D33, D38-D50, D56, D58-D66; 1: the others")    \
    X(HXR5DeviceCountUARTs, uint16_t,                                                                                  \
      "1: D1-D4, D7, D9, D10, D13-D18, D28, D32, D34-D37, D51-D55, D57, D68, D69, D73-D75; 2: D5, D6, D8, D11; 0: "    \
      "the others")                                                                                                    \
    X(HXR5DeviceCountSDIInputs, uint16_t,                                                                              \
      "0: D12, D23, D26, D27, D31, D33, D56; 1: D1-D4, D7, D9, D22, D32, D51; 4: D8, D11, D13, D15, D18-D21, D24, "    \
      "D25, D28-D30, D34-D37, D52-D55, D57, D70, D72, D74, D75; 6: D71; 8: D17, D73; 2: the others")                   \
    X(HXR5DeviceCountSDIOutputs, uint16_t,                                                                             \
      "0: D27, D33; 1: D1-D4, D7, D12, D22, D32, D55, D56; 3: D14; 4: D8, D11, D15, D18, D20, D21, D24-D26, D34-D37, " \
      "D51-D54, D57, D70-D72, D74, D75; 5: D13, D28-D31; 8: D17, D19, D73; 2: the others")                             \
    X(HXR5DeviceQuantity2040, uint16_t, "2: D21-D23; 4: D20, D24-D26, D29-D31; 0: the others")                         \
    X(HXR5DeviceQuantity2041, uint16_t, "2: D21; 0: the others")                                                       \
    X(HXR5DeviceCountLTCInputs, uint16_t,                                                                              \
      "1: D1-D4, D7, D10, D13, D14, D19, D28-D32, D57, D68, D69; 2: D5, D6, D8, D11, D15-D18, D34-D37, D51-D55, D67, " \
      "D73-D75; 0: the others")                                                                                        \
    X(HXR5DeviceCountLTCOutputs, uint16_t,                                                                             \
      "1: D2-D4, D10, D13, D14, D17, D18, D28, D57, D68, D69, D73, D74; 2: D5, D6, D8, D11, D15, D16, D34-D37, "       \
      "D51-D54, D75; 0: the others")                                                                                   \
    X(HXR5DeviceVersionSPIFlash, uint16_t,                                                                             \
      "0: D5, D70-D72; 1: D1-D4, D7; 2: D6, D8-D12; 3: D13-D19, D27, D32, D33, D56, D57, D75; 4: D20-D26; 6: "         \
      "D67-D69, D73, D74; 5: the others")                                                                              \
    X(HXR5DeviceQuantity2050, uint16_t,                                                                                \
      "0: D5, D33; 1: D1-D4, D6-D27, D32, D56, D57, D73-D75; 2: D28-D31; 3: the others")                               \
    X(HXR5DeviceCountExtraIPAddresses, uint16_t, "2: D70-D72; 0: the others")

// Parse is consteval, so a throw inside it stops the build instead of reaching a caller. That
// covers a group without a colon, a device listed twice, a device left without a value, a bad
// digit and a value too wide for the type. The type therefore limits what the text may hold:
// 0x80000 in HXR5DeviceQuantity2010 would not compile as uint16_t, whose highest value is 65535.
// Hex digits must be upper case, because ParseValue accepts only 0-9 and A-F after "0x". The k
// prefix keeps the table's name apart from the function of the same name.
#define HXR5_DEFINE_VALUES(name, type, values) \
    constexpr HXR5DeviceTable<type> k##name = HXR5DeviceTable<type>::Parse(values);
// Adjacent string pieces are joined before Parse sees them, so a text may break anywhere, even
// inside "the others", if the blanks are kept. Groups are read left to right, and "the others"
// takes the rows not yet assigned. It must come last: a device named after it would count as
// listed twice. In HXR5DeviceCountHDMIInputs the first group gives 1 to 12 devices, the second
// gives 4 to D33, and the remaining 62 get 0, which adds up to the required 75. Commas inside the
// quotes do not split the macro arguments.
HXR5_QUANTITY_TABLES(HXR5_DEFINE_VALUES)
#undef HXR5_DEFINE_VALUES

}  // namespace

// These functions stand outside the unnamed namespace because other source files call them by
// name, while the tables they read stay private. A result of 0 has two meanings:
// HXR5DeviceCountLUTs gives 0 for D1, which is listed that way through "the others", and also 0
// for an unknown ID. A caller who must tell these apart has to check the ID separately. The return
// type comes from the list, so changing it there means changing the declaration too, since C++
// functions cannot differ by return type alone.
#define HXR5_DEFINE_TABLE(name, type, values) \
    type name(HXR5DeviceID deviceID) { return k##name(deviceID); }
// This expansion has to follow the first one, because each function body names a k constant that
// must already exist. The value text is passed again but not used here. Both expansions read the
// same list, so a new entry yields its table and its function together and neither can be
// forgotten; only the declaration for callers is written by hand. For HXR5DeviceQuantity2041 the
// result is a uint16_t function returning kHXR5DeviceQuantity2041(deviceID), which gives 2 for
// D21, and 0 for the other rows and for unknown IDs.
HXR5_QUANTITY_TABLES(HXR5_DEFINE_TABLE)
#undef HXR5_DEFINE_TABLE
