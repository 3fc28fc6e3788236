/*
 * Fills the trailer with the SDK version and the closing tag, and prints both, the version raw and
 * as four decimal parts. A wrong tag is shown in hexadecimal.
 */
#include "hxr5_message_trailer.h"

#include "hxr5_hex.h"

HXR5MessageTrailer::HXR5MessageTrailer() : fRawVersion(HXR5_RAW_SDK_VERSION), fTrailerTag(HXR5_TRAILER_TAG) {}

std::ostream& operator<<(std::ostream& out, const HXR5MessageTrailer& trailer) {
    out << "[";
    if (trailer.IsValid())
        out << HXR5FourCCToString(trailer.fTrailerTag);
    else
        out << "BAD-" << HXR5Hex(trailer.fTrailerTag, 8);
    out << " rawVers=0x" << HXR5Hex(trailer.fRawVersion, 8) << " clientSDK=" << trailer.GetMajor() << "."
        << trailer.GetMinor() << "." << trailer.GetPoint() << "." << trailer.GetBuild() << "]";
    // Keeps the caller's later output from inheriting number formatting.
    return HXR5ResetStream(out);
}
