// HXR5DeviceID: the 32-bit model identifier a card reports in its board-ID
// register, the 75 IDs the library knows with their row numbers D1..D75
// (ascending order), model names, and the FPGA bitfile kinds with their texts.
// Every function here is pure and may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Any 32-bit value may be held; values not listed are unknown models.
enum HXR5DeviceID : uint32_t {
    DEVICE_ID_MAGLEN1 = 0x10244800,                  // D1
    DEVICE_ID_TIBUWQI = 0x10266400,                  // D2
    DEVICE_ID_TIBUWQIDVI = 0x10266401,               // D3
    DEVICE_ID_UXEXPRESS = 0x10280300,                // D4
    DEVICE_ID_MAGLEN22 = 0x10293000,                 // D5
    DEVICE_ID_TIBU3G = 0x10294700,                   // D6
    DEVICE_ID_MAGLEN3G = 0x10294900,                 // D7
    DEVICE_ID_TIBU3GQUAD = 0x10322950,               // D8
    DEVICE_ID_TIBUWQEPLUS = 0x10352300,              // D9
    DEVICE_ID_UXXT = 0x10378800,                     // D10
    DEVICE_ID_MAGLEN24 = 0x10402100,                 // D11
    DEVICE_ID_VHOP = 0x10416000,                     // D12
    DEVICE_ID_UX4K = 0x10478300,                     // D13
    DEVICE_ID_UX4KUFC = 0x10478350,                  // D14
    DEVICE_ID_TIBU4 = 0x10518400,                    // D15
    DEVICE_ID_TIBU4UFC = 0x10518450,                 // D16
    DEVICE_ID_MAGLEN88 = 0x10538200,                 // D17
    DEVICE_ID_MAGLEN44 = 0x10565400,                 // D18
    DEVICE_ID_MAGLENHEVC = 0x10634500,               // D19
    DEVICE_ID_TIBUIP_2022 = 0x10646700,              // D20
    DEVICE_ID_TIBUIP_4CH_2SFP = 0x10646701,          // D21
    DEVICE_ID_TIBUIP_1RX_1TX_1SFP_J2K = 0x10646702,  // D22
    DEVICE_ID_TIBUIP_2TX_1SFP_J2K = 0x10646703,      // D23
    DEVICE_ID_TIBUIP_1RX_1TX_2110 = 0x10646705,      // D24
    DEVICE_ID_TIBUIP_2110 = 0x10646706,              // D25
    DEVICE_ID_TIBUIP_2110_RGB12 = 0x10646707,        // D26
    DEVICE_ID_MAGLENVQN = 0x10668200,                // D27
    DEVICE_ID_UX4KPLUS = 0x10710800,                 // D28
    DEVICE_ID_UXIP_2022 = 0x10710850,                // D29
    DEVICE_ID_UXIP_2110 = 0x10710851,                // D30
    DEVICE_ID_UXIP_2110_RGB12 = 0x10710852,          // D31
    DEVICE_ID_TIBU1 = 0x10756600,                    // D32
    DEVICE_ID_TIBUHDMI = 0x10767400,                 // D33
    DEVICE_ID_TIBU5 = 0x10798400,                    // D34
    DEVICE_ID_TIBU5_8KMK = 0x10798401,               // D35
    DEVICE_ID_TIBU5_8K = 0x10798402,                 // D36
    DEVICE_ID_TIBU5_2X4K = 0x10798403,               // D37
    DEVICE_ID_TIBU5_3DLUT = 0x10798404,              // D38
    DEVICE_ID_TIBU5_OE1 = 0x10798405,                // D39
    DEVICE_ID_TIBU5_OE2 = 0x10798406,                // D40
    DEVICE_ID_TIBU5_OE3 = 0x10798407,                // D41
    DEVICE_ID_TIBU5_OE4 = 0x10798408,                // D42
    DEVICE_ID_TIBU5_OE5 = 0x10798409,                // D43
    DEVICE_ID_TIBU5_OE6 = 0x1079840A,                // D44
    DEVICE_ID_TIBU5_OE7 = 0x1079840B,                // D45
    DEVICE_ID_TIBU5_OE8 = 0x1079840C,                // D46
    DEVICE_ID_TIBU5_OE9 = 0x1079840D,                // D47
    DEVICE_ID_TIBU5_OE10 = 0x1079840E,               // D48
    DEVICE_ID_TIBU5_OE11 = 0x1079840F,               // D49
    DEVICE_ID_TIBU5_OE12 = 0x10798410,               // D50
    DEVICE_ID_TIBU5_8K_MV_TX = 0x10798420,           // D51
    DEVICE_ID_MAGLEN44_8KMK = 0x10832400,            // D52
    DEVICE_ID_MAGLEN44_8K = 0x10832401,              // D53
    DEVICE_ID_MAGLEN44_2X4K = 0x10832402,            // D54
    DEVICE_ID_MAGLEN44_PLNR = 0x10832403,            // D55
    DEVICE_ID_VHOP_PRO = 0x10879000,                 // D56
    DEVICE_ID_UXX3 = 0x10920600,                     // D57
    DEVICE_ID_TAVU_3DLUT = 0x10922400,               // D58
    DEVICE_ID_TAVU_OE1 = 0x10922401,                 // D59
    DEVICE_ID_TAVU_OE2 = 0x10922402,                 // D60
    DEVICE_ID_TAVU_OE3 = 0x10922403,                 // D61
    DEVICE_ID_TAVU_OE4 = 0x10922404,                 // D62
    DEVICE_ID_TAVU_OE5 = 0x10922405,                 // D63
    DEVICE_ID_TAVU_OE6 = 0x10922406,                 // D64
    DEVICE_ID_TAVU_OE7 = 0x10922407,                 // D65
    DEVICE_ID_TAVU_DIAGS = 0x10922499,               // D66
    DEVICE_ID_TIBUXM = 0x10958500,                   // D67
    DEVICE_ID_TIBUX = 0x10958501,                    // D68
    DEVICE_ID_TIBUX_4CH = 0x10958511,                // D69
    DEVICE_ID_TIBUIP_25G = 0x11001400,               // D70
    DEVICE_ID_ZQ25_R = 0x11033300,                   // D71
    DEVICE_ID_ZQ25_T = 0x11033310,                   // D72
    DEVICE_ID_MAGLEN88_GEN3 = 0x11056500,            // D73
    DEVICE_ID_MAGLEN44_GEN3 = 0x11059700,            // D74
    DEVICE_ID_SOFTWARE = 0x534F4654,                 // D75
    DEVICE_ID_NOTFOUND = 0xFFFFFFFF,
};

// Number of known device IDs (rows D1..D75, the software device included).
constexpr size_t kHXR5NumKnownDeviceIDs = 75;

// The known IDs in row order (D1 first), followed by DEVICE_ID_NOTFOUND as an
// end entry that readers skip.
extern const HXR5DeviceID kHXR5KnownDeviceIDs[kHXR5NumKnownDeviceIDs + 1];

// True for exactly the 75 known IDs (a value between two of them is unknown).
bool HXR5DeviceIDIsKnown(HXR5DeviceID deviceID);

// Row number 1..75 of a known ID (D1..D75), 0 for any other value.
uint32_t HXR5DeviceIDToRow(HXR5DeviceID deviceID);

// The ID at row 1..75, DEVICE_ID_NOTFOUND for any other row.
HXR5DeviceID HXR5DeviceIDFromRow(uint32_t row);

// The model's display name (forDisplay) or short name. Short names are
// distinct (also ignoring case), use only letters, digits and '_' and begin
// with a letter. DEVICE_ID_NOTFOUND gives "ZOK Device" / "(Not Found)",
// DEVICE_ID_SOFTWARE "Software", any unknown value "Unknown" / "???".
std::string HXR5DeviceIDToString(HXR5DeviceID deviceID, bool forDisplay);

// The kind of FPGA design a card can load; 1..21, 25, 26, 34 and 48 are gaps.
enum HXR5BitfileType : uint32_t {
    HXR5_BITFILE_TYPE_INVALID = 0,
    HXR5_BITFILE_MAGLEN1_MAIN = 22,
    HXR5_BITFILE_MAGLEN22_MAIN = 23,
    HXR5_BITFILE_TIBU3G_MAIN = 24,
    HXR5_BITFILE_WQI_MAIN = 27,
    HXR5_BITFILE_UXEXPRESS_MAIN = 28,
    HXR5_BITFILE_MAGLEN3G_MAIN = 29,
    HXR5_BITFILE_TIBU3G_QUAD = 30,
    HXR5_BITFILE_TIBUWQE_PLUS = 31,
    HXR5_BITFILE_UXXT_MAIN = 32,
    HXR5_BITFILE_MAGLEN24_MAIN = 33,
    HXR5_BITFILE_VHOP_MAIN = 35,
    HXR5_BITFILE_WQI_T_MAIN = 36,
    HXR5_BITFILE_UX4K_MAIN = 37,
    HXR5_BITFILE_UX4KUFC_MAIN = 38,
    HXR5_BITFILE_TIBU4_MAIN = 39,
    HXR5_BITFILE_TIBU4UFC_MAIN = 40,
    HXR5_BITFILE_MAGLEN88 = 41,
    HXR5_BITFILE_MAGLEN44 = 42,
    HXR5_BITFILE_MAGLENHEVC = 43,
    HXR5_BITFILE_TIBUIP_2022 = 44,
    HXR5_BITFILE_TIBUIP_4CH_2SFP = 45,
    HXR5_BITFILE_TIBUIP_1RX_1TX_1SFP_J2K = 46,
    HXR5_BITFILE_TIBUIP_2TX_1SFP_J2K = 47,
    HXR5_BITFILE_TIBUIP_1RX_1TX_2110 = 49,
    HXR5_BITFILE_UX4KPLUS_MAIN = 50,
    HXR5_BITFILE_UXIP_2022 = 51,
    HXR5_BITFILE_UXIP_2110 = 52,
    HXR5_BITFILE_TIBUIP_2110 = 53,
    HXR5_BITFILE_TIBU1 = 54,
    HXR5_BITFILE_TIBUHDMI = 55,
    HXR5_BITFILE_TIBU5_MAIN = 56,
    HXR5_BITFILE_TIBU5_8KMK_MAIN = 57,
    HXR5_BITFILE_MAGLEN44_8KMK_MAIN = 58,
    HXR5_BITFILE_TIBU5_8K_MAIN = 59,
    HXR5_BITFILE_MAGLEN44_8K_MAIN = 60,
    HXR5_BITFILE_VHOP_PRO_MAIN = 61,
    HXR5_BITFILE_TIBU5_2X4K_MAIN = 62,
    HXR5_BITFILE_MAGLEN44_2X4K_MAIN = 63,
    HXR5_BITFILE_TIBU5_3DLUT_MAIN = 64,
    HXR5_BITFILE_MAGLEN44_PLNR_MAIN = 65,
    HXR5_BITFILE_UXX3_MAIN = 66,
    HXR5_BITFILE_TIBU5_OE1_MAIN = 67,
    HXR5_BITFILE_TIBU5_OE2_MAIN = 68,
    HXR5_BITFILE_TIBU5_OE3_MAIN = 69,
    HXR5_BITFILE_TIBU5_OE4_MAIN = 70,
    HXR5_BITFILE_TIBU5_OE5_MAIN = 71,
    HXR5_BITFILE_TIBU5_OE6_MAIN = 72,
    HXR5_BITFILE_TIBU5_OE7_MAIN = 73,
    HXR5_BITFILE_TIBU5_OE8_MAIN = 74,
    HXR5_BITFILE_TIBU5_OE9_MAIN = 75,
    HXR5_BITFILE_TIBU5_OE10_MAIN = 76,
    HXR5_BITFILE_TIBU5_OE11_MAIN = 77,
    HXR5_BITFILE_TIBU5_OE12_MAIN = 78,
    HXR5_BITFILE_TIBUIP_2110_RGB12 = 79,
    HXR5_BITFILE_UXIP_2110_RGB12 = 80,
    HXR5_BITFILE_TAVU_OE1_MAIN = 81,
    HXR5_BITFILE_TAVU_OE2_MAIN = 82,
    HXR5_BITFILE_TAVU_OE3_MAIN = 83,
    HXR5_BITFILE_TAVU_OE4_MAIN = 84,
    HXR5_BITFILE_TAVU_OE5_MAIN = 85,
    HXR5_BITFILE_TAVU_OE6_MAIN = 86,
    HXR5_BITFILE_TAVU_OE7_MAIN = 87,
    HXR5_BITFILE_TAVU_3DLUT_MAIN = 88,
    HXR5_BITFILE_TIBU5_8K_MV_TX_MAIN = 89,
    HXR5_BITFILE_TAVU_DIAGS_MAIN = 90,
    HXR5_BITFILE_TIBUX = 91,
    HXR5_BITFILE_TIBUXM = 92,
    HXR5_BITFILE_TIBUIP_25G = 93,
    HXR5_BITFILE_MAGLEN44_GEN3 = 94,
    HXR5_BITFILE_MAGLEN88_GEN3 = 95,
    HXR5_BITFILE_TIBUX_4CH = 96,
    HXR5_BITFILE_NUMBITFILETYPES = 97,
};

// The design's display name (forDisplay) or enumerator name; 0 gives
// "(Invalid)", 97 "(Illegal)" as display text, every value that is not a
// kind "(bad bitfile type)" in both forms.
std::string HXR5BitfileTypeToString(HXR5BitfileType type, bool forDisplay);
