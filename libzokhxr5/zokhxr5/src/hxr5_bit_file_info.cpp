/*
 * Fills a fixed-layout bitfile record from a parsed bitfile and reads its text fields back as
 * strings. Text goes in through one helper that cuts and zero-pads it, so a date, time or part
 * name that fills its field exactly has no terminator, while the design name keeps its last byte
 * for one.
 */
#include "hxr5_bit_file_info.h"

#include <cstddef>
#include <cstring>

#include "chxr5_bitfile.h"

static_assert(sizeof(HXR5BitFileInfo) == HXR5BitFileInfo::kSize);
static_assert(offsetof(HXR5BitFileInfo, numBytes) == 12);
static_assert(offsetof(HXR5BitFileInfo, dateStr) == 16);
static_assert(offsetof(HXR5BitFileInfo, timeStr) == 32);
static_assert(offsetof(HXR5BitFileInfo, designNameStr) == 48);
static_assert(offsetof(HXR5BitFileInfo, bitFileType) == 148);
static_assert(offsetof(HXR5BitFileInfo, partNameStr) == 152);
static_assert(offsetof(HXR5BitFileInfo, whichFPGA) == 168);
static_assert(offsetof(HXR5BitFileInfo, reserved) == 172);

namespace {

// Copies at most size bytes of text and pads with NULs.
void PutText(char* field, uint32_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

}  // namespace

void HXR5BitFileInfo::Clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }

void HXR5BitFileInfo::SetHeaderFields(const CHXR5Bitfile& bitfile) {
    PutText(dateStr, sizeof dateStr, bitfile.GetDate());
    PutText(timeStr, sizeof timeStr, bitfile.GetTime());
    PutText(designNameStr, sizeof designNameStr - 1, bitfile.GetDesignName());
    designNameStr[sizeof designNameStr - 1] = '\0';
    PutText(partNameStr, sizeof partNameStr, bitfile.GetPartName());
    numBytes = bitfile.GetProgramStreamLength();
}

void HXR5BitFileInfo::AppendToDesignName(const std::string& text) {
    // FieldText stops at the first NUL, so the suffix lands directly after the current name;
    // whatever exceeds the field less its terminator is cut.
    const std::string name = FieldText(designNameStr, sizeof designNameStr) + text;
    PutText(designNameStr, sizeof designNameStr - 1, name);
    designNameStr[sizeof designNameStr - 1] = '\0';
}

std::string HXR5BitFileInfo::FieldText(const char* field, uint32_t size) {
    // The search is limited to size bytes because a full field has no NUL; the whole field is then
    // the text.
    const void* nul = std::memchr(field, 0, size);
    return std::string(field, nul ? static_cast<const char*>(nul) - field : size);
}
