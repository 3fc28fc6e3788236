// HXR5BitFileInfo: the 1108-byte bitfile information record that the kernel
// driver's bitfile-information request carries and that device access fills
// from the header of the bitstream installed in flash. Plain data with a fixed
// layout; texts are NUL-padded and need no NUL when they fill their field.
#pragma once

#include <cstdint>
#include <string>

struct HXR5BitFileInfo {
    uint32_t checksum;        // 0
    uint32_t structVersion;   // 0
    uint32_t structSize;      // kSize
    uint32_t numBytes;        // program length in bytes
    char dateStr[16];         // yyyy/mm/dd
    char timeStr[16];         // hh:mm:ss
    char designNameStr[100];  // design name, NUL-terminated
    uint32_t bitFileType;     // HXR5BitfileType
    char partNameStr[16];     // FPGA part name
    uint32_t whichFPGA;       // 0
    uint8_t reserved[936];    // 0

    static constexpr uint32_t kSize = 1108;

    // All bytes 0.
    void Clear();
    // The header fields of a parsed bitstream: date, time, design name (the
    // name proper, at most 99 characters), part name and program length. The
    // other fields are left as they are.
    void SetHeaderFields(const std::string& date, const std::string& time, const std::string& designName,
                         const std::string& partName, uint32_t programLength);
    // Appends text to the design name, keeping at most 99 characters and a NUL.
    void AppendToDesignName(const std::string& text);

    // A text field up to its first NUL or its end.
    static std::string FieldText(const char* field, uint32_t size);
};
