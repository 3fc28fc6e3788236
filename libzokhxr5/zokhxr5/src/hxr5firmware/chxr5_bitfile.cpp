/*
 * Opens a bitfile, has the header object parse a fixed-size block from its start, and then answers
 * questions about the design or copies the program data or the whole file into a caller's buffer.
 * Open and ParseHeaderFromBuffer both reset the object first, and a header parsed from memory
 * leaves no file to read from. Constant tables tie device IDs to design names and to (design ID,
 * bitfile ID) pairs; the static lookups and the compatibility test work from them. Failures end up
 * in fLastError and, when there is text, in the debug log.
 */
#include "chxr5_bitfile.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

#include "hxr5_hex.h"
#include "hxr5_supported_values.h"
#include "zok_debug.h"
#include "zok_file.h"

namespace {

// Serves two tables read in opposite directions: kDesignNames goes from ID to name, and
// kExtraDesignKeys from name to ID, so one ID may fill several rows there.
struct DesignRow {
    HXR5DeviceID id;
    const char* name;
};

// The maker's design name of each device ID.
constexpr DesignRow kDesignNames[] = {
    {DEVICE_ID_MAGLEN1, "maglen1pcie"},
    {DEVICE_ID_TIBUWQI, "top_lurn"},
    {DEVICE_ID_UXEXPRESS, "plivot_00_pcie"},
    {DEVICE_ID_MAGLEN22, "top_m22"},
    {DEVICE_ID_TIBU3G, "p3g_top"},
    {DEVICE_ID_MAGLEN3G, "maglen1_3gpcie"},
    {DEVICE_ID_TIBU3GQUAD, "p3g_quad"},
    {DEVICE_ID_TIBUWQEPLUS, "wqe_12_pcie"},
    {DEVICE_ID_UXXT, "top_ux_tx"},
    {DEVICE_ID_MAGLEN24, "maglen24_quad"},
    {DEVICE_ID_VHOP, "v_hop_top"},
    {DEVICE_ID_UX4K, "ux_xt_4k"},
    {DEVICE_ID_UX4KUFC, "ux_xt_4k_ufc"},
    {DEVICE_ID_TIBU4, "tibu_4_quad"},
    {DEVICE_ID_TIBU4UFC, "tibu_4_ufc"},
    {DEVICE_ID_MAGLEN88, "maglen_88"},
    {DEVICE_ID_MAGLEN44, "maglen_44"},
    {DEVICE_ID_MAGLENHEVC, "maglen_hevc"},
    {DEVICE_ID_TIBUIP_2110, "tibuip_s2110"},
    {DEVICE_ID_TIBUIP_2110_RGB12, "tibuip_s2110_RGB12"},
    {DEVICE_ID_MAGLENVQN, "maglen_vq_n"},
    {DEVICE_ID_UX4KPLUS, "ux4kp"},
    {DEVICE_ID_UXIP_2022, "uxip_s2022"},
    {DEVICE_ID_UXIP_2110, "uxip_s2110"},
    {DEVICE_ID_UXIP_2110_RGB12, "uxip_s2110_RGB12"},
    {DEVICE_ID_TIBU1, "tibu1"},
    {DEVICE_ID_TIBUHDMI, "tibu_hdmi_4rx"},
    {DEVICE_ID_TIBU5, "tibu5"},
    {DEVICE_ID_TIBU5_8KMK, "tibu5_8k_mk"},
    {DEVICE_ID_TIBU5_8K, "tibu5_8k"},
    {DEVICE_ID_TIBU5_2X4K, "tibu5_12bit"},
    {DEVICE_ID_TIBU5_3DLUT, "tibu5_3d_lut"},
    {DEVICE_ID_TIBU5_OE1, "tibu5_oe_cfg1"},
    {DEVICE_ID_TIBU5_OE2, "tibu5_oe_cfg2"},
    {DEVICE_ID_TIBU5_OE3, "tibu5_oe_cfg3"},
    {DEVICE_ID_TIBU5_OE4, "tibu5_oe_cfg4"},
    {DEVICE_ID_TIBU5_OE5, "tibu5_oe_cfg5"},
    {DEVICE_ID_TIBU5_OE6, "tibu5_oe_cfg6"},
    {DEVICE_ID_TIBU5_OE7, "tibu5_oe_cfg7"},
    {DEVICE_ID_TIBU5_OE8, "tibu5_oe_cfg8"},
    {DEVICE_ID_TIBU5_OE9, "tibu5_oe_cfg9"},
    {DEVICE_ID_TIBU5_OE10, "tibu5_oe_cfg10"},
    {DEVICE_ID_TIBU5_OE11, "tibu5_oe_cfg11"},
    {DEVICE_ID_TIBU5_OE12, "tibu5_oe_cfg12"},
    {DEVICE_ID_TIBU5_8K_MV_TX, "tibu5_8k_mv_tx"},
    {DEVICE_ID_MAGLEN44_8KMK, "m44_12g_8k_mk"},
    {DEVICE_ID_MAGLEN44_8K, "m44_12g_8k"},
    {DEVICE_ID_MAGLEN44_2X4K, "m44_12g_2x4k"},
    {DEVICE_ID_MAGLEN44_PLNR, "m44_12g_plnr"},
    {DEVICE_ID_VHOP_PRO, "v_hop_pro"},
    {DEVICE_ID_UXX3, "uxx3"},
    {DEVICE_ID_TAVU_3DLUT, "tavu_3dlut"},
    {DEVICE_ID_TAVU_OE1, "tavu_oe_cfg1"},
    {DEVICE_ID_TAVU_OE2, "tavu_oe_cfg2"},
    {DEVICE_ID_TAVU_OE3, "tavu_oe_cfg3"},
    {DEVICE_ID_TAVU_OE4, "tavu_oe_cfg4"},
    {DEVICE_ID_TAVU_OE5, "tavu_oe_cfg5"},
    {DEVICE_ID_TAVU_OE6, "tavu_oe_cfg6"},
    {DEVICE_ID_TAVU_OE7, "tavu_oe_cfg7"},
    {DEVICE_ID_TAVU_DIAGS, "tavu_diags"},
    {DEVICE_ID_TIBUXM, "tibuxm"},
    {DEVICE_ID_TIBUX, "tibux"},
    {DEVICE_ID_TIBUX_4CH, "tibux_4ch"},
    {DEVICE_ID_MAGLEN88_GEN3, "maglen_88_gen3"},
    {DEVICE_ID_MAGLEN44_GEN3, "maglen_44_gen3"},
};
// Pins the row count, so a row added or lost by accident stops the build; change the number
// together with the table.
static_assert(std::size(kDesignNames) == 65);

// The lookups compare these bytes with 32-bit values without narrowing them, so a design ID of 257
// matches nothing instead of wrapping to 1.
struct UserIDRow {
    uint8_t designID;
    uint8_t bitfileID;
    HXR5DeviceID id;
};

// (design ID, bitfile ID) of the UserID scheme, ascending.
constexpr UserIDRow kUserIDTable[] = {
    {1, 0, DEVICE_ID_TIBU5},           {1, 1, DEVICE_ID_TIBU5_8KMK},    {1, 2, DEVICE_ID_TIBU5_8K},
    {1, 3, DEVICE_ID_TIBU5_2X4K},      {1, 4, DEVICE_ID_TIBU5_3DLUT},   {1, 5, DEVICE_ID_TIBU5_OE1},
    {1, 32, DEVICE_ID_TIBU5_8K_MV_TX}, {2, 0, DEVICE_ID_MAGLEN44_8KMK}, {2, 1, DEVICE_ID_MAGLEN44_8K},
    {2, 2, DEVICE_ID_MAGLEN44_2X4K},   {2, 3, DEVICE_ID_MAGLEN44_PLNR}, {3, 3, DEVICE_ID_TIBU5_2X4K},
    {3, 4, DEVICE_ID_TIBU5_3DLUT},     {3, 5, DEVICE_ID_TIBU5_OE1},     {3, 6, DEVICE_ID_TIBU5_OE2},
    {3, 7, DEVICE_ID_TIBU5_OE3},       {3, 8, DEVICE_ID_TIBU5_OE4},     {3, 9, DEVICE_ID_TIBU5_OE5},
    {3, 10, DEVICE_ID_TIBU5_OE6},      {3, 11, DEVICE_ID_TIBU5_OE7},    {3, 12, DEVICE_ID_TIBU5_OE8},
    {3, 13, DEVICE_ID_TIBU5_OE9},      {3, 14, DEVICE_ID_TIBU5_OE10},   {3, 15, DEVICE_ID_TIBU5_OE11},
    {3, 16, DEVICE_ID_TIBU5_OE12},     {3, 17, DEVICE_ID_TAVU_OE1},     {3, 18, DEVICE_ID_TAVU_OE2},
    {3, 19, DEVICE_ID_TAVU_OE3},       {3, 20, DEVICE_ID_TAVU_OE4},     {3, 21, DEVICE_ID_TAVU_OE5},
    {3, 22, DEVICE_ID_TAVU_OE6},       {3, 23, DEVICE_ID_TAVU_OE7},     {3, 24, DEVICE_ID_TAVU_3DLUT},
};
// A device may stand under two design IDs, such as DEVICE_ID_TIBU5_OE1 at (1, 5) and (3, 5). Such
// pairs share their bitfile ID, which lets BitfileIDForDeviceID stop at the first row.
static_assert(std::size(kUserIDTable) == 33);

// Names the design-name lookup takes beside the devices' own.
constexpr DesignRow kExtraDesignKeys[] = {
    {DEVICE_ID_TIBU5_8K, "tibu5_12g"},      {DEVICE_ID_MAGLEN44_8KMK, "m44_12g"},
    {DEVICE_ID_TIBU3GQUAD, "p3g_quad_p2p"}, {DEVICE_ID_TIBU3GQUAD, "P3G_quad_p2p"},
    {DEVICE_ID_TIBU3G, "p3g_p2p"},          {DEVICE_ID_TIBU3G, "P3G_p2p"},
    {DEVICE_ID_MAGLEN88, "maglen88"},       {DEVICE_ID_MAGLEN88, "MAGLEN88"},
    {DEVICE_ID_MAGLENVQN, "gulven"},        {DEVICE_ID_MAGLENVQN, "GULVEN"},
};

// A family of devices that accept each other's designs and some more names.
struct CompatibilityGroup {
    std::vector<HXR5DeviceID> devices;
    // Compared exactly, case included. A device's own name may be left out, since
    // IsCompatibleWithDevice tries that before the groups: DEVICE_ID_TIBU3G takes "p3g_top" that
    // way and "p3g_quad" from here.
    std::vector<std::string> names;
};

std::vector<CompatibilityGroup> BuildCompatibilityGroups() {
    // Gives an empty string for an ID without a row in kDesignNames, so an ID used below needs a
    // row there or its entry shrinks to the bare suffix.
    const auto name = [](HXR5DeviceID id) { return CHXR5Bitfile::DesignNameForDeviceID(id); };
    const auto namesOf = [&](const std::vector<HXR5DeviceID>& ids, const char* suffix) {
        std::vector<std::string> names;
        for (HXR5DeviceID id : ids)
            names.push_back(name(id) + suffix);
        return names;
    };
    std::vector<CompatibilityGroup> groups = {
        {{DEVICE_ID_TIBU3G}, {"p3g_quad", "P3G_p2p"}},
        {{DEVICE_ID_TIBU3GQUAD}, {"p3g_top", "P3G_quad_p2p"}},
        {{DEVICE_ID_UX4K, DEVICE_ID_UX4KUFC}, {"ux_xt_4k", "ux_xt_4k_ufc"}},
        {{DEVICE_ID_TIBU4, DEVICE_ID_TIBU4UFC}, {"tibu_4_quad", "tibu_4_ufc"}},
        {{DEVICE_ID_MAGLEN88}, {"MAGLEN88", "maglen88_top"}},
        {{DEVICE_ID_MAGLEN44}, {"maglen_446"}},
        {{DEVICE_ID_MAGLENVQN}, {"GULVEN"}},
        {{DEVICE_ID_TIBUHDMI}, {"Maglen_HDMI_4Rx_Top"}},
    };
    const std::vector<HXR5DeviceID> m44 = {DEVICE_ID_MAGLEN44_8KMK, DEVICE_ID_MAGLEN44_8K, DEVICE_ID_MAGLEN44_2X4K,
                                           DEVICE_ID_MAGLEN44_PLNR};
    std::vector<std::string> m44Names = namesOf(m44, "");
    // Not the own name of a device in kDesignNames, so it has to be added by hand for the four
    // devices to accept it.
    m44Names.push_back("m44_12g");
    groups.push_back({m44, m44Names});
    const std::vector<HXR5DeviceID> tibux = {DEVICE_ID_TIBUXM, DEVICE_ID_TIBUX, DEVICE_ID_TIBUX_4CH};
    groups.push_back({tibux, namesOf(tibux, "")});

    // The Tibu 5 and Tavu family.
    std::vector<HXR5DeviceID> tibu5 = {DEVICE_ID_TIBU5, DEVICE_ID_TIBU5_8KMK, DEVICE_ID_TIBU5_8K, DEVICE_ID_TIBU5_2X4K,
                                       DEVICE_ID_TIBU5_3DLUT};
    // Relies on the enum values from OE1 to OE12 being consecutive; a value inserted between them
    // would join the family too. The same holds for the other ID loops here.
    for (uint32_t id = DEVICE_ID_TIBU5_OE1; id <= DEVICE_ID_TIBU5_OE12; ++id)
        tibu5.push_back(HXR5DeviceID(id));
    tibu5.push_back(DEVICE_ID_TIBU5_8K_MV_TX);
    tibu5.push_back(DEVICE_ID_TAVU_3DLUT);
    for (uint32_t id = DEVICE_ID_TAVU_OE1; id <= DEVICE_ID_TAVU_OE7; ++id)
        tibu5.push_back(HXR5DeviceID(id));
    tibu5.push_back(DEVICE_ID_TAVU_DIAGS);
    // Of the OE designs just OE1 is accepted family-wide under its plain name; the others get in
    // with the "_tprom" suffix. So "tibu5_oe_cfg3" fits DEVICE_ID_TIBU5_OE3 through the own-name
    // check but not DEVICE_ID_TIBU5, while "tibu5_oe_cfg3_tprom" fits both.
    std::vector<std::string> tibu5Names = namesOf({DEVICE_ID_TIBU5, DEVICE_ID_TIBU5_8KMK, DEVICE_ID_TIBU5_8K,
                                                   DEVICE_ID_TIBU5_3DLUT, DEVICE_ID_TIBU5_2X4K, DEVICE_ID_TIBU5_OE1},
                                                  "");
    tibu5Names.push_back("tibu5_12g");
    std::vector<HXR5DeviceID> tprom;
    for (uint32_t id = DEVICE_ID_TIBU5_OE2; id <= DEVICE_ID_TIBU5_OE12; ++id)
        tprom.push_back(HXR5DeviceID(id));
    for (HXR5DeviceID id : {DEVICE_ID_TIBU5, DEVICE_ID_TIBU5_8KMK, DEVICE_ID_TIBU5_8K_MV_TX, DEVICE_ID_TIBU5_8K,
                            DEVICE_ID_TIBU5_3DLUT, DEVICE_ID_TIBU5_2X4K, DEVICE_ID_TIBU5_OE1})
        tprom.push_back(id);
    for (uint32_t id = DEVICE_ID_TAVU_OE1; id <= DEVICE_ID_TAVU_OE7; ++id)
        tprom.push_back(HXR5DeviceID(id));
    tprom.push_back(DEVICE_ID_TAVU_3DLUT);
    const std::vector<std::string> tpromNames = namesOf(tprom, "_tprom");
    tibu5Names.insert(tibu5Names.end(), tpromNames.begin(), tpromNames.end());
    groups.push_back({tibu5, tibu5Names});
    return groups;
}

// A case-sensitive substring search over the whole text; it does not split the text into
// parameters.
bool Contains(const std::string& text, const char* flag) { return text.find(flag) != std::string::npos; }

const char kSourceName[] = "hxr5bitfile.cpp";

}  // namespace

CHXR5Bitfile::CHXR5Bitfile() : fFileSize(0), fValid(false) {}

CHXR5Bitfile::~CHXR5Bitfile() { Close(); }

// Returns true only if the header parsed without being marked invalid, and then leaves the stream
// open for the later reads. Because of the Close at the start, a failed call keeps no header
// values from the file before.
bool CHXR5Bitfile::Open(const std::string& path) {
    Close();
    int64_t size = 0;
    // An unknown size counts as 0, which makes ReadStream refuse a non-empty read later instead of
    // trusting the length in the header.
    fFileSize = ZOKFile::GetFileSize(path, size) == ZOK_STATUS_SUCCESS ? size : 0;
    fFileStream.open(path, std::ios::in | std::ios::binary);
    if (!fFileStream.is_open()) {
        SetLastError("Unable to open bitfile '" + path + "'");
        return false;
    }
    if (!fHeaderBuffer.Allocate(kHeaderBufferSize)) {
        SetLastError("Unable to allocate " + std::to_string(kHeaderBufferSize) + "-byte header buffer");
        return false;
    }
    fFileStream.read(static_cast<char*>(fHeaderBuffer.GetHostPointer()), kHeaderBufferSize);
    // A file shorter than the header block is refused here, even if its actual header would have
    // fitted. The short read also sets the stream's failure flags, hence the clear.
    if (fFileStream.gcount() != std::streamsize(kHeaderBufferSize)) {
        fFileStream.clear();
        SetLastError("Read failure in bitfile '" + path + "'");
        return false;
    }
    std::ostringstream errors;
    fValid = fHeader.ParseHeader(fHeaderBuffer, errors);
    SetLastError(errors.str());
    return fValid;
}

// The stream flags are cleared outside the condition, so those left by a failed open go as well.
void CHXR5Bitfile::Close() {
    if (fFileStream.is_open())
        fFileStream.close();
    fFileStream.clear();
    fHeaderBuffer.Deallocate();
    fHeader.Clear();
    fLastError.clear();
    fFileSize = 0;
    fValid = false;
}

// Drops a file that was open. Afterwards the header values can be queried and the program length
// is known, but GetFileStreamLength gives 0 and GetProgramByteStream fails for want of a file. The
// result is the parser's error text, empty if it wrote none.
std::string CHXR5Bitfile::ParseHeaderFromBuffer(const HXR5Buffer& header) {
    Close();
    std::ostringstream errors;
    fValid = fHeader.ParseHeader(header, errors);
    SetLastError(errors.str());
    return fLastError;
}

std::string CHXR5Bitfile::ParseHeaderFromBuffer(const uint8_t* bytes, uint32_t byteCount) {
    return ParseHeaderFromBuffer(HXR5Buffer(bytes, byteCount));
}

const std::string& CHXR5Bitfile::GetDate() const { return fHeader.fDate; }
const std::string& CHXR5Bitfile::GetTime() const { return fHeader.fTime; }
std::string CHXR5Bitfile::GetDesignName() const { return fHeader.DesignName(); }
const std::string& CHXR5Bitfile::GetPartName() const { return fHeader.fPartName; }
const std::string& CHXR5Bitfile::GetLastError() const { return fLastError; }

// These four are independent and several can be true for one file; where a single role is needed,
// the bitfile manager ranks them.
bool CHXR5Bitfile::IsTandem() const { return Contains(fHeader.fDesignText, "TANDEM=TRUE"); }
bool CHXR5Bitfile::IsPartial() const { return Contains(fHeader.fDesignText, "PARTIAL=TRUE"); }
bool CHXR5Bitfile::IsClear() const { return Contains(fHeader.fDesignText, "CLEAR=TRUE"); }
bool CHXR5Bitfile::IsCompress() const { return Contains(fHeader.fDesignText, "COMPRESS=TRUE"); }

// The four IDs are the bytes of the UserID from high to low: 0x01000302 means design 1, design
// version 0, bitfile 3, bitfile version 2.
uint32_t CHXR5Bitfile::GetDesignID() const { return fHeader.fDesignID; }
uint32_t CHXR5Bitfile::GetDesignVersion() const { return fHeader.fDesignVersion; }
uint32_t CHXR5Bitfile::GetBitfileID() const { return fHeader.fBitfileID; }
uint32_t CHXR5Bitfile::GetBitfileVersion() const { return fHeader.fBitfileVersion; }
uint32_t CHXR5Bitfile::GetUserID() const { return fHeader.fUserID; }

// Partial and clear bitfiles are turned down whatever their design name. Otherwise the device's
// own name is enough, and failing that the device and the name must stand in the same group.
bool CHXR5Bitfile::IsCompatibleWithDevice(HXR5DeviceID deviceID) const {
    if (IsPartial() || IsClear())
        return false;
    const std::string design = GetDesignName();
    if (design == DesignNameForDeviceID(deviceID))
        return true;
    static const std::vector<CompatibilityGroup> groups = BuildCompatibilityGroups();
    for (const CompatibilityGroup& group : groups) {
        if (std::find(group.devices.begin(), group.devices.end(), deviceID) != group.devices.end() &&
            std::find(group.names.begin(), group.names.end(), design) != group.names.end())
            return true;
    }
    return false;
}

// A UserID of zero or all ones counts as not set, and the design name decides. Once it is set
// there is no way back to the name: "tibu5_8k" with 0x01000302 gives DEVICE_ID_TIBU5_2X4K by the
// pair (1, 3), and with 0x7F000000 it gives DEVICE_ID_NOTFOUND.
HXR5DeviceID CHXR5Bitfile::GetDeviceID() const {
    const uint32_t userID = GetUserID();
    if (userID != 0 && userID != 0xFFFFFFFF)
        return DeviceIDForBitfileIDs(GetDesignID(), GetBitfileID());
    return DeviceIDForDesignName(GetDesignName());
}

uint32_t CHXR5Bitfile::GetProgramStreamLength() const { return fValid ? fHeader.fProgramLength : 0; }

uint64_t CHXR5Bitfile::GetFileStreamLength() const { return fValid ? uint64_t(fFileSize) : 0; }

uint32_t CHXR5Bitfile::GetProgramByteStream(HXR5Buffer& output) {
    if (!fHeader.fValid) {
        SetLastError("No header info");
        return 0;
    }
    if (!fValid) {
        SetLastError("File not open/ready");
        return 0;
    }
    return ReadStream(output, fHeader.fProgramOffset, fHeader.fProgramLength, "prog ");
}

uint32_t CHXR5Bitfile::GetFileByteStream(HXR5Buffer& output) {
    const uint64_t n = GetFileStreamLength();
    if (n == 0) {
        SetLastError("fileStreamLength is zero");
        return 0;
    }
    // ReadStream narrows the length to 32 bits, so a file of 4294967296 bytes would turn into a
    // read of 0 bytes without this check.
    if (n > 0xFFFFFFFFu) {
        SetLastError("File size " + std::to_string(n) + " bytes is above the 4 GiB a buffer can hold");
        return 0;
    }
    return ReadStream(output, 0, n, "");
}

// Returns the bytes read, with 0 meaning failure. The caller must pass a length that fits 32 bits.
// A non-empty 'what' selects the wording for program data and goes into the messages, so it
// carries its own trailing space. The checks run from cheap to costly: open file, range, buffer,
// seek, read. With offset 100 and length 1000 the file must have at least 1100 bytes.
uint32_t CHXR5Bitfile::ReadStream(HXR5Buffer& output, uint64_t offset, uint64_t length, const char* what) {
    const bool program = what[0] != '\0';
    const uint32_t n = uint32_t(length);
    const std::string seekFailed =
        program ? "Seek failed to offset " + HXR5Hex8(uint32_t(offset)) + " (" + std::to_string(offset) + ")"
                : std::string("Seek failed to offset 0");
    // Without an open file (a header parsed from memory) nothing can be read;
    // nothing is allocated either.
    if (!fFileStream.is_open()) {
        SetLastError(seekFailed);
        return 0;
    }
    // The length comes from the file: it must fit the file before any memory
    // is set aside for it.
    if (offset + length > uint64_t(fFileSize)) {
        SetLastError("Program of " + std::to_string(length) + " bytes at offset " + std::to_string(offset) +
                     " runs past the end of the " + std::to_string(fFileSize) + "-byte file");
        return 0;
    }
    // A buffer that is large enough is used as it is and keeps its size, so the caller must go by
    // the returned count and not by the buffer's.
    if (output.GetByteCount() < n) {
        // Only a buffer that is empty or owns its memory may be reallocated. Memory lent by the
        // caller is never swapped for other memory; if it is too small, the read fails.
        if (!output.IsProvided() || output.OwnsMemory()) {
            if (!output.Allocate(n)) {
                SetLastError("Buffer reallocation failed, requested size = " + std::to_string(n) + " " + what +
                             "bytes");
                return 0;
            }
        } else {
            SetLastError("Provided buffer size " + std::to_string(output.GetByteCount()) + " < " + std::to_string(n) +
                         (program ? " prog bytes" : ""));
            return 0;
        }
    }
    // Flags left by an earlier read would make the seek fail.
    fFileStream.clear();
    fFileStream.seekg(std::streamoff(offset));
    if (!fFileStream) {
        fFileStream.clear();
        SetLastError(seekFailed);
        return 0;
    }
    fFileStream.read(static_cast<char*>(output.GetHostPointer()), std::streamsize(n));
    if (fFileStream.gcount() != std::streamsize(n)) {
        // Must be taken before the clear, which wipes the flag that tells a short file from an I/O
        // error.
        const bool eof = fFileStream.eof();
        fFileStream.clear();
        SetLastError(std::string(eof ? "Unexpected EOF reading " : "I/O error reading ") + what + HXR5Hex8(n) + " (" +
                     std::to_string(n) + ") bytes");
        return 0;
    }
    return n;
}

// Text that is not empty is also logged, with the line number of this function and not of the
// caller. Appending puts a newline between the old and the new text; in other cases the text
// replaces the old one, so an empty text resets the error.
void CHXR5Bitfile::SetLastError(const std::string& text, bool append) {
    if (!text.empty())
        ZOKDebug::Report(ZOK_DebugUnit_Firmware, ZOK_DebugSeverity_Error, kSourceName, __LINE__, text);
    if (append && !text.empty()) {
        if (!fLastError.empty())
            fLastError += "\n";
        fLastError += text;
    } else {
        fLastError = text;
    }
}

std::string CHXR5Bitfile::DesignNameForDeviceID(HXR5DeviceID deviceID) {
    for (const DesignRow& row : kDesignNames) {
        if (row.id == deviceID)
            return row.name;
    }
    return "";
}

HXR5DeviceID CHXR5Bitfile::DeviceIDForDesignName(const std::string& designName) {
    // Built once, safely against concurrent first callers, and only read after.
    static const std::map<std::string, HXR5DeviceID> table = [] {
        std::map<std::string, HXR5DeviceID> keys;
        // Own names enter the table just for supported devices, whereas the extra keys below are
        // added without that test and, coming last, would win over an equal name.
        for (HXR5DeviceID id : HXR5GetSupportedDeviceIDs(kHXR5DeviceKindAll)) {
            const std::string name = DesignNameForDeviceID(id);
            if (!name.empty())
                keys[name] = id;
        }
        for (const DesignRow& row : kExtraDesignKeys)
            keys[row.name] = row.id;
        return keys;
    }();
    // The match is case-sensitive, which is why the extra keys hold both "gulven" and "GULVEN".
    const auto found = table.find(designName);
    return found == table.end() ? DEVICE_ID_NOTFOUND : found->second;
}

HXR5DeviceID CHXR5Bitfile::DeviceIDForBitfileIDs(uint32_t designID, uint32_t bitfileID) {
    for (const UserIDRow& row : kUserIDTable) {
        if (row.designID == designID && row.bitfileID == bitfileID)
            return row.id;
    }
    return DEVICE_ID_NOTFOUND;
}

// Zero is also a real bitfile ID, as for DEVICE_ID_TIBU5 at (1, 0), so the result alone does not
// tell whether the device is in the table.
uint32_t CHXR5Bitfile::BitfileIDForDeviceID(HXR5DeviceID deviceID) {
    for (const UserIDRow& row : kUserIDTable) {
        if (row.id == deviceID)
            return row.bitfileID;
    }
    return 0;
}
