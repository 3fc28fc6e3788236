// ZOKAncillaryList: packets in the VANC rows of a frame buffer (10-bit or
// 8-bit YCbCr 4:2:2, chroma and luma samples interleaved).
#include <cstring>
#include <set>
#include <sstream>

#include "hxr5_pixel_helpers.h"
#include "zok_anc_report.h"
#include "zok_ancillary_data_factory.h"
#include "zok_ancillary_list.h"

namespace {

// FillUp alone uses this, to pad word counts up to what 10-bit packing needs; the 8-bit paths
// never pad.
constexpr uint16_t kFill = 0x40;  // the 10-bit black-level word rows are filled up with

// The fixed prefix names GetVANCTransmitData, so only that method should report through here. Its
// callers test active first, which spares them building text nobody reads.
void Report(int32_t severity, const std::string& text) {
    ZOKDebug::Report(ZOK_DebugUnit_ZOKAncList, severity, __FILE__, __LINE__,
                     "ZOKAncillaryList::GetVANCTransmitData: " + text);
}

// Chooses how packets lie in a row: consecutive samples when true, every other sample when false.
// A match on either the standard or the video format is enough.
bool IsStandardDefinition(const HXR5RasterDescriptor& raster) {
    const uint32_t format = raster.GetVideoFormat();
    return raster.GetStandard() == 2 || raster.GetStandard() == 3 || (format >= 32 && format <= 37);
}

// At least 12 words and a whole number of groups of 12 (four packed words).
void FillUp(std::vector<uint16_t>& words) {
    // Rounds up and so never drops a word: 0 or 11 words become 12, and 13 become 24.
    size_t size = words.size() < 12 ? 12 : words.size();
    size = (size + 11) / 12 * 12;
    words.resize(size, kFill);
}

}  // namespace

// Takes the words of one channel, rewrites them as GUMP bytes, lets the packet class parse those
// and stores a typed packet. One call yields at most one packet; words after it are ignored.
ZOKStatus ZOKAncillaryList::AddVANCData(const std::vector<uint16_t>& words, const ZOKAncDataLoc& location,
                                        uint32_t frameID) {
    // Has to precede the reads of words[0] to words[2] below.
    if (words.size() < ZOKAncillaryData::kGUMPOverhead)
        return ZOK_STATUS_RANGE;
    // The flag must stand at index 0 with all ten bits exact; no search is made for a packet
    // further along the row.
    if (words[0] != 0x000 || words[1] != 0x3FF || words[2] != 0x3FF)
        return ZOK_STATUS_FAIL;
    // The GUMP form of the packet the words begin with.
    std::vector<uint8_t> bytes;
    try {
        bytes.reserve(words.size());
    } catch (const std::bad_alloc&) {
        return ZOK_STATUS_MEMORY;
    }
    uint8_t locationByte = uint8_t(0x80 | ((location.lineNumber >> 7) & 0x0F));
    if (location.channel == ZOKAncDataChannel_Y)
        locationByte |= 0x20;
    if ((location.horizOffset & 0x0FFF) == kZOKAncHOffsetAnyHanc)
        locationByte |= 0x10;
    bytes.push_back(0xFF);
    bytes.push_back(locationByte);
    bytes.push_back(uint8_t(location.lineNumber & 0x7F));
    // Three header bytes have replaced the three flag words, so byte i still matches word i. The
    // cast drops bits 8 and 9, turning 0x161 into 0x61.
    for (size_t i = 3; i < words.size(); ++i)
        bytes.push_back(uint8_t(words[i]));

    ZOKAncillaryData work;
    uint32_t consumed = 0;
    const uint32_t size = bytes.size() > UINT32_MAX ? UINT32_MAX : uint32_t(bytes.size());
    const ZOKStatus status = work.InitWithReceivedData(bytes.data(), size, location, consumed);
    if (ZOK_FAILURE(status))
        return status;
    // Set before the factory runs, because the typed packet is created from work.
    work.SetBufferFormat(ZOKAncBufferFormat_FBVANC);
    ZOKAncillaryData* packet =
        ZOKAncillaryDataFactory::CreateForType(ZOKAncillaryDataFactory::RecognizeType(&work), &work);
    if (!packet)
        return ZOK_STATUS_FAIL;
    // A packet without payload is freed here and never stored, yet the caller gets success.
    if (packet->GetDC() == 0) {
        delete packet;
        return ZOK_STATUS_SUCCESS;
    }
    if (ZOK_FAILURE(Store(packet)))
        return ZOK_STATUS_FAIL;
    // A frameID of 0 means none was given, and packets with DID 0 are left unstamped as well.
    if (frameID != 0 && packet->GetDID() != 0)
        packet->SetFrameID(frameID);
    return ZOK_STATUS_SUCCESS;
}

// Validates its input, sorts the list, writes digital packets row by row and then raw lines into
// rows still free. The sort changes the order of the caller's list.
ZOKStatus ZOKAncillaryList::GetVANCTransmitData(HXR5Buffer& frameBuffer, const HXR5RasterDescriptor& raster) {
    const bool active = ZOKDebug::IsActive(ZOK_DebugUnit_ZOKAncList);
    if (!frameBuffer.IsProvided()) {
        if (active)
            Report(ZOK_DebugSeverity_Error, "ZOK_STATUS_NULL: null frame buffer");
        return ZOK_STATUS_NULL;
    }
    if (raster.GetLines() == 0 || raster.GetPixelsPerLine() == 0 || raster.GetNumPlanes() == 0 ||
        raster.GetBytesPerLine(0) == 0 || (raster.GetBitsY() == 0 && raster.GetBitsC() == 0)) {
        if (active)
            Report(ZOK_DebugSeverity_Error, "ZOK_STATUS_BAD_PARAM: Invalid format descriptor");
        return ZOK_STATUS_BAD_PARAM;
    }
    if (raster.GetFirstActiveLine() == 0) {
        if (active)
            Report(ZOK_DebugSeverity_Error, "ZOK_STATUS_BAD_PARAM: Not a VANC geometry");
        return ZOK_STATUS_BAD_PARAM;
    }
    const HXR5FrameBufferFormat format = raster.GetPixelFormat();
    if (format != HXR5_FBF_10BIT_YCBCR && format != HXR5_FBF_8BIT_YCBCR) {
        if (active) {
            std::ostringstream text;
            text << "ZOK_STATUS_UNSUPPORTED: unsupported pixel format: " << raster;
            Report(ZOK_DebugSeverity_Error, text.str());
        }
        return ZOK_STATUS_UNSUPPORTED;
    }
    // Comes after the checks above, so a bad buffer or raster is refused even when there is
    // nothing to write.
    if (IsEmpty()) {
        if (active)
            Report(ZOK_DebugSeverity_Warning, "List is empty");
        return ZOK_STATUS_SUCCESS;
    }
    SortListByLocation();
    const bool sd = IsStandardDefinition(raster);
    const bool tenBit = format == HXR5_FBF_10BIT_YCBCR;
    // Samples (8-bit: bytes) of one row; every packet must fit them.
    const size_t rowSamples = size_t(2) * raster.GetPixelsPerLine();
    uint8_t* const frame = static_cast<uint8_t*>(frameBuffer.GetHostPointer());
    // The start of a row when the whole row lies in the buffer, else null.
    const auto rowAddress = [&](uint32_t row) -> uint8_t* {
        // Computed in 64 bits so that a large row number times the row size cannot wrap and pass
        // the test.
        const uint64_t end = (uint64_t(row) + 1) * raster.GetBytesPerLine(0);
        if (end > frameBuffer.GetByteCount() || (!tenBit && rowSamples > raster.GetBytesPerLine(0)))
            return nullptr;
        return static_cast<uint8_t*>(raster.GetWriteableRowAddress(frame, row, 0));
    };

    ZOKAncillaryList written, failed;
    std::set<uint32_t> usedRows;
    std::vector<uint16_t> words, samples;
    for (uint32_t row = 0; row < raster.GetFirstActiveLine(); ++row) {
        uint32_t line = 0;
        bool field2 = false;
        if (!raster.RowToLineNumber(row, line, field2))
            continue;
        for (ZOKAncillaryData* p : fPackets) {
            if (!p)
                break;
            // A digital packet whose line matches no VANC row ends up in neither result list and
            // does not affect the returned status.
            if (!p->IsDigital() || !p->IsVanc() || p->GetLocationLineNumber() != line)
                continue;
            if (p->GetLocationDataChannel() > ZOKAncDataChannel_Y) {
                if (active)
                    Report(ZOK_DebugSeverity_Warning,
                           "Skipped packet with invalid data channel " + p->GetDataLocation().AsString(true));
                continue;
            }
            words.clear();
            bool ok = ZOK_SUCCESS(p->GenerateTransmitData(words));
            const size_t luma = p->IsLumaChannel() ? 1 : 0;
            // SD fills the row from its first sample; HD uses every other sample.
            const size_t needed = sd ? words.size() : 2 * words.size();
            // With 1920 pixels a row has 3840 samples, so an HD packet may have up to 1920 words.
            ok = ok && needed <= rowSamples;
            if (ok && !tenBit) {
                uint8_t* out = rowAddress(row);
                ok = out != nullptr;
                // Word 3 of an HD luma packet goes to byte 7 and of a chroma packet to byte 6; the
                // other channel's bytes keep their content. Only the low eight bits are stored, so
                // the flag word 0x3FF becomes 0xFF.
                for (size_t i = 0; ok && i < words.size(); ++i)
                    out[sd ? i : 2 * i + luma] = uint8_t(words[i]);
            } else if (ok && sd) {
                FillUp(words);
                // Checked again because the filling may have lengthened the words beyond the size
                // tested above.
                ok = words.size() <= rowSamples &&
                     HXR5Pack10BitYUVLineFromUWords(words, frameBuffer, raster, uint16_t(row));
            } else if (ok) {
                // Packing writes both channels, so the row is read first, changed on one channel
                // and written back. This lets a C and a Y packet share a row.
                ok = HXR5Unpack10BitYUVLineToUWords(samples, frameBuffer, raster, uint16_t(row)) &&
                     samples.size() >= needed;
                for (size_t i = 0; ok && i < words.size(); ++i)
                    samples[2 * i + luma] = words[i] & 0x3FF;
                if (ok) {
                    FillUp(samples);
                    ok = HXR5Pack10BitYUVLineFromUWords(samples, frameBuffer, raster, uint16_t(row));
                }
            }
            // A row counts as used only after a successful write, so a failed digital packet
            // leaves it open to a raw line.
            if (ok)
                usedRows.insert(row);
            (ok ? written : failed).AddAncillaryData(p);
        }
    }

    for (ZOKAncillaryData* p : fPackets) {
        if (!p)
            break;
        if (!p->IsRaw())
            continue;
        uint32_t row = 0;
        // The order matters: row is meaningful only once LineNumberToRow has succeeded. Rows with
        // a digital packet are refused, so digital data wins over raw wherever both name one line.
        bool ok = sd && raster.LineNumberToRow(p->GetLocationLineNumber(), row) && usedRows.count(row) == 0 &&
                  p->GetDC() <= rowSamples;
        if (ok && !tenBit) {
            uint8_t* out = rowAddress(row);
            ok = out != nullptr;
            if (ok && p->GetDC())
                std::memcpy(out, p->GetPayloadPointer(), p->GetDC());
        } else if (ok) {
            words.clear();
            ok = ZOK_SUCCESS(p->GenerateTransmitData(words)) &&
                 HXR5Pack10BitYUVLineFromUWords(words, frameBuffer, raster, uint16_t(row));
        }
        // A second raw packet for the same line now fails: the first raw line stays, whereas among
        // digital packets the later one overwrites.
        if (ok)
            usedRows.insert(row);
        (ok ? written : failed).AddAncillaryData(p);
    }

    if (active) {
        if (!failed.IsEmpty()) {
            std::ostringstream text;
            failed.Print(text, true);
            Report(ZOK_DebugSeverity_Warning, "FAILURES: " + text.str());
        }
        if (!written.IsEmpty()) {
            std::ostringstream text;
            written.Print(text, true);
            Report(ZOK_DebugSeverity_Debug, "SUCCESSES: " + text.str());
        }
    }
    // Failure is returned only if something failed and nothing was written; a mixed result counts
    // as success and shows up only in the reports.
    return written.IsEmpty() && !failed.IsEmpty() ? ZOK_STATUS_FAIL : ZOK_STATUS_SUCCESS;
}
