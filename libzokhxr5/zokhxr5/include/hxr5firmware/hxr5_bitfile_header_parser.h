// HXR5BitfileHeaderParser: reads the header of a Xilinx BIT bitstream from a
// byte buffer (preamble, design, part, date, time and program-length fields,
// the UserID parameter of the design text, where the configuration data
// begins) and keeps what it found. Every ParseHeader starts afresh; owners read
// the fields directly. One thread at a time.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "hxr5_buffer.h"

class HXR5BitfileHeaderParser {
public:
    HXR5BitfileHeaderParser();
    ~HXR5BitfileHeaderParser();

    // Empties the texts; UserID, program length, the four IDs and valid to 0.
    void Clear();

    // Parses the buffer from offset 0. On failure exactly one message goes to
    // errors (and to the debug log) and the fields reached so far stay.
    bool ParseHeader(const HXR5Buffer& header, std::ostream& errors);

    // The design name proper: the leading letters, digits and underscores of
    // the design text; empty when it starts with another character.
    std::string DesignName() const;

    // Steps of ParseHeader, each writing its message to errors on failure.
    // SetDesignName keeps rawDesign as the design text even when it fails.
    bool SetDesignName(const std::string& rawDesign, std::ostream& errors);
    bool SetTime(const std::string& time, std::ostream& errors);

    std::string fDate;         // yyyy/mm/dd, 10 characters once parsed
    std::string fTime;         // hh:mm:ss, 8 characters once parsed
    std::string fPartName;     // at most 128 characters
    std::string fDesignText;   // the whole design field (name and parameters), at most 128 characters
    uint32_t fUserID;          // value of the UserID parameter; 0 without one
    uint32_t fProgramOffset;   // byte offset of the configuration data in the buffer
    uint32_t fProgramLength;   // bytes of configuration data, from field 'e'
    uint32_t fDesignID;        // UserID bits 31-24
    uint32_t fDesignVersion;   // UserID bits 23-16
    uint32_t fBitfileID;       // UserID bits 15-8
    uint32_t fBitfileVersion;  // UserID bits 7-0
    bool fValid;               // the whole header parsed and the sync word was found
};
