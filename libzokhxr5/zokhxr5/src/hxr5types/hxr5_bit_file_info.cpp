/*
 * Fills a fixed-layout record with the text fields and program length of a bitfile header. The
 * asserts pin the offsets, and the text goes through PutText, which overwrites the whole field.
 * The design name keeps its last byte for a NUL, while date, time and part name may fill their
 * fields with none, so FieldText reads with a size limit. SetHeaderFields leaves bitFileType,
 * whichFPGA and reserved alone, so a new record needs Clear first.
 */
#include "hxr5_bit_file_info.h"

#include <cstddef>
#include <cstring>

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

void HXR5BitFileInfo::SetHeaderFields(const std::string& date, const std::string& time, const std::string& designName,
                                      const std::string& partName, uint32_t programLength) {
    PutText(dateStr, sizeof dateStr, date);
    PutText(timeStr, sizeof timeStr, time);
    // One byte less than the field, so at most 99 characters are stored and the last byte is left
    // for the NUL.
    PutText(designNameStr, sizeof designNameStr - 1, designName);
    designNameStr[sizeof designNameStr - 1] = '\0';
    PutText(partNameStr, sizeof partNameStr, partName);
    numBytes = programLength;
}

void HXR5BitFileInfo::AppendToDesignName(const std::string& text) {
    // The old name is copied out first because PutText zeroes the field before writing. Text that
    // does not fit is cut off.
    const std::string name = FieldText(designNameStr, sizeof designNameStr) + text;
    PutText(designNameStr, sizeof designNameStr - 1, name);
    designNameStr[sizeof designNameStr - 1] = '\0';
}

std::string HXR5BitFileInfo::FieldText(const char* field, uint32_t size) {
    // Without a NUL within size bytes, the whole field is the text.
    const void* nul = std::memchr(field, 0, size);
    return std::string(field, nul ? static_cast<const char*>(nul) - field : size);
}
