// Fuzz target (libFuzzer) over the bitstream header readers: the BIT header
// parser on a buffer of outside bytes, the bitstream object's view of it and
// the bitfile information record filled from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "chxr5_bitfile.h"
#include "hxr5_bit_file_info.h"
#include "hxr5_bitfile_header_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HXR5BitfileHeaderParser parser;
    std::ostringstream errors;
    const bool ok = parser.ParseHeader(HXR5Buffer(data, uint32_t(size)), errors);
    // Exactly one message on failure, none on success; a valid header lies inside the buffer.
    if (ok != errors.str().empty())
        std::abort();
    if (ok && (!parser.fValid || parser.fProgramOffset >= size || parser.fDate.size() != 10 ||
               parser.fTime.size() != 8 || parser.fDesignText.size() > 128))
        std::abort();
    parser.DesignName();

    CHXR5Bitfile bitfile;
    const std::string error = bitfile.ParseHeaderFromBuffer(data, uint32_t(size));
    if (error.empty() != ok)
        std::abort();
    bitfile.GetDeviceID();
    bitfile.IsCompatibleWithDevice(DEVICE_ID_TAVU_OE3);
    HXR5Buffer out;
    bitfile.GetProgramByteStream(out);
    bitfile.GetFileByteStream(out);
    HXR5BitFileInfo info;
    info.Clear();
    info.SetHeaderFields(bitfile.GetDate(), bitfile.GetTime(), bitfile.GetDesignName(), bitfile.GetPartName(),
                         bitfile.GetProgramStreamLength());
    info.AppendToDesignName(".bit");
    return 0;
}
