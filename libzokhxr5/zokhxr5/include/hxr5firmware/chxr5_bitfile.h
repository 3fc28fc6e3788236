// CHXR5Bitfile: the library's handle on one FPGA bitstream. It opens a BIT file
// (or parses a header held in memory), answers what the header says, reads the
// configuration data or the whole file into a buffer and keeps a last-error
// text. Its static tables tie designs to device IDs; they may be used from any
// thread, an object by one thread at a time.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "hxr5_bitfile_header_parser.h"
#include "hxr5_buffer.h"
#include "hxr5_device_id.h"

class CHXR5Bitfile {
public:
    CHXR5Bitfile();
    virtual ~CHXR5Bitfile();
    CHXR5Bitfile(const CHXR5Bitfile&) = delete;
    CHXR5Bitfile& operator=(const CHXR5Bitfile&) = delete;

    // Opens the file and parses its first 512 bytes; true when the header is valid.
    virtual bool Open(const std::string& path);
    // Closes the file, clears the header and the last error; invalid afterwards.
    virtual void Close();
    // Parses a header held in memory (a file stays closed); returns the last
    // error, empty on success.
    virtual std::string ParseHeaderFromBuffer(const HXR5Buffer& header);
    virtual std::string ParseHeaderFromBuffer(const uint8_t* bytes, uint32_t byteCount);

    virtual const std::string& GetDate() const;
    virtual const std::string& GetTime() const;
    virtual std::string GetDesignName() const;  // the name proper, without parameters
    virtual const std::string& GetPartName() const;
    virtual const std::string& GetLastError() const;

    // Flags of the design text (plain substring search, with case).
    virtual bool IsTandem() const;
    virtual bool IsPartial() const;
    virtual bool IsClear() const;
    virtual bool IsCompress() const;

    virtual uint32_t GetDesignID() const;
    virtual uint32_t GetDesignVersion() const;
    virtual uint32_t GetBitfileID() const;
    virtual uint32_t GetBitfileVersion() const;
    virtual uint32_t GetUserID() const;

    virtual bool IsCompatibleWithDevice(HXR5DeviceID deviceID) const;
    // By the UserID table when the UserID is neither 0 nor 0xFFFFFFFF, else by
    // the design name; DEVICE_ID_NOTFOUND without an entry.
    virtual HXR5DeviceID GetDeviceID() const;

    // Program length when valid, else 0.
    virtual uint32_t GetProgramStreamLength() const;
    // File size noted by Open when valid, else 0 (may exceed 32 bits).
    virtual uint64_t GetFileStreamLength() const;
    // Read the configuration data / the whole file into output; the number of
    // bytes read, 0 on failure (with the reason as last error). An empty or
    // owning output is sized as needed; one that refers to caller memory must
    // be large enough.
    virtual uint32_t GetProgramByteStream(HXR5Buffer& output);
    virtual uint32_t GetFileByteStream(HXR5Buffer& output);

    // Reports a non-empty text to the debug log; sets the last error to it, or
    // with append adds it on a new line.
    virtual void SetLastError(const std::string& text, bool append = false);

    // Byte offset in the file where the configuration data begins (valid headers).
    uint32_t GetProgramStreamOffset() const { return fHeader.fProgramOffset; }
    // The parsed header, as the last Open or ParseHeaderFromBuffer left it.
    const HXR5BitfileHeaderParser& GetHeader() const { return fHeader; }

    // The maker's design name of a device; empty for a device without one.
    static std::string DesignNameForDeviceID(HXR5DeviceID deviceID);
    // The device of a design name (exact, with case); DEVICE_ID_NOTFOUND when none.
    static HXR5DeviceID DeviceIDForDesignName(const std::string& designName);
    // The device of a (design ID, bitfile ID) pair of the UserID scheme.
    static HXR5DeviceID DeviceIDForBitfileIDs(uint32_t designID, uint32_t bitfileID);
    // The bitfile ID of the first UserID-table entry for the device; 0 when none.
    static uint32_t BitfileIDForDeviceID(HXR5DeviceID deviceID);

    // Bytes of a file read by Open for its header.
    static constexpr uint32_t kHeaderBufferSize = 512;

private:
    // Shared tail of the two byte-stream reads: size the output, seek, read.
    uint32_t ReadStream(HXR5Buffer& output, uint64_t offset, uint64_t length, const char* what);

    std::ifstream fFileStream;        // the open BIT file, raw bytes
    HXR5Buffer fHeaderBuffer;         // owned; kHeaderBufferSize bytes while a file is open
    HXR5BitfileHeaderParser fHeader;  // the parsed header
    std::string fLastError;           // texts joined with line feeds
    int64_t fFileSize;                // bytes, as the file system reported at Open
    bool fValid;                      // the last Open or ParseHeaderFromBuffer succeeded
};
